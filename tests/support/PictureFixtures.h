#pragma once

// Pictures that Qt cannot write, made in the test: 16-bit colour PNGs with a
// transparency colour (libpng) and GIFs (giflib); cut and damaged copies of any file;
// and a heap that marks every new allocation, to find pixels a decoder never wrote.
// Tests that include this link PNG::PNG and GIF::GIF.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <gif_lib.h>
#include <malloc.h>
#include <png.h>

#include <cmath>
#include <vector>

namespace PictureFixtures {

struct DeepPixel
{
    quint16 r, g, b;
};

// The colour the transparency chunk names; its neighbour differs only in the low byte
// of red, so a reader that drops to 8 bits before keying makes it transparent too.
constexpr DeepPixel kKeyColour{0x2040, 0x8060, 0xC0A0};
constexpr DeepPixel kNearKeyColour{0x2041, 0x8060, 0xC0A0};

enum class DeepKind { Key, NearKey, Gradient };

inline DeepKind deepKind(int x, int y)
{
    const int cell = (x / 4 + y / 4) % 3;
    return cell == 0 ? DeepKind::Key : cell == 1 ? DeepKind::NearKey : DeepKind::Gradient;
}

inline DeepPixel deepPixel(int x, int y)
{
    switch (deepKind(x, y)) {
    case DeepKind::Key: return kKeyColour;
    case DeepKind::NearKey: return kNearKeyColour;
    case DeepKind::Gradient: break;
    }
    return {quint16(x * 2011 + y * 7), quint16(y * 1931 + 300), quint16((x * y * 97 + 5) & 0xFFFF)};
}

// What an 8-bit reading of the file shows at (x, y).
inline QRgb deepExpected(int x, int y)
{
    if (deepKind(x, y) == DeepKind::Key)
        return qRgba(0, 0, 0, 0);
    const DeepPixel p = deepPixel(x, y);
    auto to8 = [](quint16 v) { return int(std::lround(v / 257.0)); };
    return qRgb(to8(p.r), to8(p.g), to8(p.b));
}

// The first pixel of a decoded keyed 16-bit picture that differs from deepExpected (alpha
// exactly, colour by more than one step), as "(x, y): got, expected"; empty when none does.
inline QString deepMismatch(const QImage &decoded)
{
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb want = deepExpected(x, y);
            const QRgb got = argb.pixel(x, y);
            const bool near = qAlpha(got) == qAlpha(want)
                              && (qAlpha(want) == 0
                                  || (qAbs(qRed(got) - qRed(want)) <= 1 && qAbs(qGreen(got) - qGreen(want)) <= 1
                                      && qAbs(qBlue(got) - qBlue(want)) <= 1));
            if (!near)
                return QStringLiteral("(%1, %2): %3, expected %4").arg(x).arg(y).arg(got, 8, 16).arg(want, 8, 16);
        }
    }
    return QString();
}

namespace detail {
inline void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), int(length));
}
inline void noFlush(png_structp) {}
inline int appendGif(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}
} // namespace detail

// A 16-bit RGB PNG of deepPixel with a tRNS chunk for kKeyColour and a bKGD chunk.
inline QByteArray deepColourPng(int width, int height, bool interlaced, quint16 background)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::vector<png_byte>> rows(size_t(height), std::vector<png_byte>(size_t(width) * 6));
    std::vector<png_bytep> pointers;
    for (auto &row : rows)
        pointers.push_back(row.data());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const DeepPixel p = deepPixel(x, y);
            const quint16 samples[3] = {p.r, p.g, p.b};
            for (int c = 0; c < 3; ++c) {
                rows[size_t(y)][size_t(x * 6 + c * 2)] = png_byte(samples[c] >> 8);
                rows[size_t(y)][size_t(x * 6 + c * 2 + 1)] = png_byte(samples[c] & 0xFF);
            }
        }
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &out, detail::appendBytes, detail::noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_16 key{};
    key.red = kKeyColour.r;
    key.green = kKeyColour.g;
    key.blue = kKeyColour.b;
    png_set_tRNS(png, info, nullptr, 0, &key);
    png_color_16 back{};
    back.red = back.green = back.blue = background;
    png_set_bKGD(png, info, &back);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A GIF of the picture's pixels in four colours: black, red, green, blue by the nearest.
inline QByteArray gifBytes(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, detail::appendGif, &error);
    if (!gif)
        return QByteArray();
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject *map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, image.width(), image.height(), 2, 0, map);
    EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr);
    std::vector<GifPixelType> line(size_t(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            line[size_t(x)] = GifPixelType(qMax(r, qMax(g, b)) < 128 ? 0 : (r >= g && r >= b) ? 1 : (g >= b ? 2 : 3));
        }
        EGifPutLine(gif, line.data(), image.width());
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// The first part of a file, cut inside its pixel data.
inline QByteArray truncated(const QByteArray &bytes) { return bytes.left(bytes.size() * 3 / 5); }

// A file with a run of bytes in its pixel data overwritten.
inline QByteArray damaged(const QByteArray &bytes)
{
    QByteArray out = bytes;
    const int from = out.size() / 2;
    for (int i = from; i < qMin(out.size() - 8, from + 48); ++i)
        out[i] = char(uchar(out[i]) ^ 0x5C);
    return out;
}

// While alive, glibc fills every new heap block with kPoison (bar the smallest, which
// come from a per-thread cache): pixels a decoder never writes keep that value.
class PoisonedHeap
{
public:
    static constexpr int kPerturb = 0xA5;
    static constexpr uchar kPoison = uchar(~kPerturb & 0xFF);
    PoisonedHeap() { mallopt(M_PERTURB, kPerturb); }
    ~PoisonedHeap() { mallopt(M_PERTURB, 0); }
    PoisonedHeap(const PoisonedHeap &) = delete;
    PoisonedHeap &operator=(const PoisonedHeap &) = delete;
};

// Whether a row of the picture holds a run of poison bytes long enough not to be a
// pixel by chance.
inline bool holdsPoison(const QImage &image)
{
    constexpr int kRun = 8;
    const int rowBytes = int((qint64(image.width()) * image.depth() + 7) / 8);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        int run = 0;
        for (int i = 0; i < rowBytes; ++i) {
            run = row[i] == PoisonedHeap::kPoison ? run + 1 : 0;
            if (run >= kRun)
                return true;
        }
    }
    return false;
}

// A PNG whose header declares width x height; the pixel data is whatever a 1x1 picture holds.
inline QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_ARGB32).save(&buffer, "PNG");
    auto put32 = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put32(16, width);
    put32(20, height);
    // The header's checksum covers its type and data (bytes 12..28).
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png.at(i));
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return png;
}

} // namespace PictureFixtures
