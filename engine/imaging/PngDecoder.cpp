/*
 * Decodes PNGs into ARGB32 through libpng, and inspects chunk headers without decoding. read()
 * owns the libpng structures, the picture and the row pointers, while decode() makes the calls
 * that can fail. An error in one of them goes through onError(), which stores the message and
 * jumps back to decode()'s setjmp, leaving the rows written so far in read()'s picture. The two
 * checks, wanted() and chunksFit(), start at the device's current position and return to it, so a
 * decode can follow directly.
 */
#include "PngDecoder.h"

#include "QImageEx.h"

#include <QColorSpace>
#include <QIODevice>
#include <QSysInfo>

#include <png.h>

#include <climits>
#include <csetjmp>
#include <vector>

namespace {

constexpr int kSignatureSize = 8;
constexpr int kChunkHeaderSize = 8;
constexpr int kChunkCrcSize = 4;
// Bounds the walk in wanted(); a file with no tRNS among this many chunks is left to Qt.
constexpr int kMaxChunksBeforeData = 4096;
// Counted from the file's start: 8 bytes of signature, 8 of chunk header, 4 each of width and
// height put the bit depth at 24 and the colour type at 25.
constexpr int kColourTypeOffset = 25;
constexpr int kBitDepthOffset = 24;
constexpr int kIhdrEnd = kSignatureSize + kChunkHeaderSize + 13 + kChunkCrcSize;
const char kSignature[] = "\x89PNG\r\n\x1a\n";
// The largest chunk length the format allows.
constexpr quint32 kMaxChunkLength = 0x7fffffffU;

quint32 bigEndian32(const QByteArray &bytes, int at)
{
    // Through uchar first, since a plain char may be signed and 0xFF would spread ones over the
    // higher bytes.
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 | quint32(uchar(bytes[at + 2])) << 8
           | quint32(uchar(bytes[at + 3]));
}

// What the callbacks share with decode(): readData() takes the device from it, onError() leaves
// its words in it.
struct ReadState
{
    QIODevice *device = nullptr;
    QString message;
};

void readData(png_structp png, png_bytep data, png_size_t length)
{
    auto *state = static_cast<ReadState *>(png_get_io_ptr(png));
    const qint64 got = state->device->read(reinterpret_cast<char *>(data), qint64(length));
    // libpng expects the full length or an error. png_error does not return, so a short read ends
    // the decode here.
    if (got != qint64(length))
        png_error(png, "the file ends early");
}

void onError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<ReadState *>(png_get_error_ptr(png));
    state->message = QString::fromLatin1(message);
    // libpng requires that an error handler never returns; the jump lands in decode().
    png_longjmp(png, 1);
}

// Warnings do not stop the decode and leave the message alone.
void onWarning(png_structp, png_const_charp) {}

// What the ancillary chunks say; Qt's reader reports the same.
void takeAncillary(png_structp png, png_infop info, QImage &image)
{
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    // With any other unit the two numbers give just the pixel's aspect ratio, not a resolution.
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER) {
        image.setDotsPerMeterX(int(xRes));
        image.setDotsPerMeterY(int(yRes));
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    double gamma = 0.0;
    int intent = 0;
    // The most exact description wins: an embedded profile, then the sRGB mark, then a bare gamma.
    // The file stores the encoding exponent, so it is inverted: 0.45455 becomes about 2.2.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength))
        image.setColorSpace(QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char *>(profile), int(profileLength))));
    else if (png_get_sRGB(png, info, &intent))
        image.setColorSpace(QColorSpace::SRgb);
    else if (png_get_gAMA(png, info, &gamma) && gamma > 0.0)
        image.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, float(1.0 / gamma)));
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i)
        image.setText(QString::fromLatin1(texts[i].key),
                      QString::fromUtf8(texts[i].text, int(texts[i].text_length)));
}

// The libpng part, with nothing between setjmp and longjmp that owns memory.
bool decode(png_structp png, png_infop info, ReadState &state, QImage &image, std::vector<png_bytep> &rows)
{
    // Reached a second time when libpng fails; the message is then set and image keeps what was
    // written.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &state, readData);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    // Clamped before the cast, because a side above INT_MAX could turn negative as an int and slip
    // past a size check.
    if (!QImageEx::sizeAllowed(QSize(int(qMin<png_uint_32>(width, INT_MAX)), int(qMin<png_uint_32>(height, INT_MAX))))) {
        state.message = QStringLiteral("the picture is too large");
        return false;
    }
    // Keyed on the full samples first, then scaled to 8 bits, in ARGB32's byte order.
    png_set_expand(png);
    // Brings grey pictures to three colour samples, so that each row has the four bytes a pixel
    // the buffer expects.
    png_set_gray_to_rgb(png);
    png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    // Opaque alpha for pictures that have none; those with alpha, or given it from tRNS, keep
    // theirs.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // ARGB32 is one 32-bit word a pixel, which lies in memory as B, G, R, A on little-endian
    // machines and as A, R, G, B on the others.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    // Lets png_read_image run all the passes of an interlaced picture. It must come before the
    // update below, which fixes the row layout for the transformations asked for.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image = QImage(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) {
        state.message = QStringLiteral("out of memory");
        return false;
    }
    // Rows a cut file never reaches stay transparent.
    image.fill(Qt::transparent);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.scanLine(int(y));
    png_read_image(png, rows.data());
    // A file cut behind its last row fails here: the pixels are complete, yet decode() returns
    // false and the ancillary data is not taken.
    png_read_end(png, nullptr);
    takeAncillary(png, info, image);
    return true;
}

} // namespace

bool PngDecoder::wanted(QIODevice *device)
{
    if (!device || device->isSequential())
        return false;
    const qint64 start = device->pos();
    const QByteArray head = device->read(kIhdrEnd);
    // The length is tested first, so the fixed offsets below are within head.
    bool deepColour = head.size() == kIhdrEnd && head.startsWith(QByteArray(kSignature, kSignatureSize))
                      && head.mid(kSignatureSize + 4, 4) == "IHDR" && uchar(head[kBitDepthOffset]) == 16
                      && uchar(head[kColourTypeOffset]) == PNG_COLOR_TYPE_RGB;
    bool transparent = false;
    // Walk the chunk headers up to the first image data, looking for tRNS.
    for (int i = 0; deepColour && i < kMaxChunksBeforeData; ++i) {
        const QByteArray header = device->read(kChunkHeaderSize);
        if (header.size() != kChunkHeaderSize)
            break;
        const QByteArray type = header.mid(4, 4);
        if (type == "tRNS")
            transparent = true;
        // tRNS has to come before the picture data, so nothing behind IDAT can change the answer.
        if (transparent || type == "IDAT" || type == "IEND")
            break;
        // Skips the data and its checksum. A 4-byte chunk whose header starts at 33 leaves the
        // device at 41, and the next header is at 41 + 4 + 4 = 49.
        const qint64 next = device->pos() + qint64(bigEndian32(header, 0)) + kChunkCrcSize;
        if (next > device->size() || !device->seek(next))
            break;
    }
    device->seek(start);
    return deepColour && transparent;
}

bool PngDecoder::chunksFit(QIODevice *device)
{
    if (!device || device->isSequential())
        return true;
    const qint64 start = device->pos();
    const qint64 size = device->size();
    bool fit = true;
    if (device->read(kSignatureSize) == QByteArray(kSignature, kSignatureSize)) {
        qint64 at = start + kSignatureSize;
        while (device->seek(at)) {
            const QByteArray header = device->read(kChunkHeaderSize);
            // Cut between chunks: what came before is read.
            if (header.size() != kChunkHeaderSize || header.mid(4, 4) == "IEND")
                break;
            const quint32 length = bigEndian32(header, 0);
            // Summed in 64 bits, so a huge length cannot wrap. A chunk at 33 claiming 1000 bytes
            // ends at 1045; in a 100-byte file that is refused, unless it is IDAT.
            at += kChunkHeaderSize + qint64(length) + kChunkCrcSize;
            if (length > kMaxChunkLength || (at > size && header.mid(4, 4) != "IDAT")) {
                fit = false;
                break;
            }
            // Picture data cut short: the rows it holds are read.
            if (at > size)
                break;
        }
    }
    device->seek(start);
    return fit;
}

QString PngDecoder::chunkRefusal(const QString &source)
{
    return QStringLiteral("image: refused %1: a part of it claims more bytes than the file holds").arg(source);
}

QImage PngDecoder::read(QIODevice *device, QString *error)
{
    ReadState state;
    state.device = device;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failed allocations, as info stays null when png is.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        if (error)
            *error = QStringLiteral("out of memory");
        return QImage();
    }
    QImage image;
    std::vector<png_bytep> rows;
    const bool whole = decode(png, info, state, image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    // An empty error means a whole picture; PictureRead relies on this to tell it from a partial
    // one.
    if (error)
        *error = whole ? QString() : state.message;
    return image;
}
