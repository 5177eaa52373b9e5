/*
 * Reads and writes binary PPM (P6) with 8-bit samples, in bands of whole rows. Two buffers take
 * turns: while the device fills or drains one, the pool converts the other between three bytes a
 * pixel and Qt's 32-bit pixels. The calling thread waits for the running conversion before it
 * starts the next, so just one is under way at a time. The workers hold bare pointers or
 * references to the buffers and the picture, so read() and write() wait for the last of them
 * before returning.
 */
#include "PpmCodec.h"

#include "ImageLimits.h"
#include "LargeImage.h"
#include "fx/FxBands.h"

#include <QFuture>
#include <QIODevice>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A header longer than this (long comments) goes to Qt's reader.
constexpr int kHeaderPeek = 1024;
constexpr int kMaxSample = 255;
// Accepted while parsing the number; parseHeader() then turns down any maximum but 255.
constexpr int kLargestSampleField = 65535;
constexpr int kBytesPerPixel = 3;
// Rows move in bands of about this many bytes: one buffer that stays in the cache.
constexpr qint64 kBandBytes = qint64(1) << 20;

struct Header
{
    int width = 0;
    int height = 0;
    int dataStart = 0;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whitespace and comments; at least one, and something after them.
bool skipSeparators(const QByteArray &bytes, int &at)
{
    const int from = at;
    while (at < bytes.size()) {
        if (isSpace(bytes.at(at))) {
            ++at;
        } else if (bytes.at(at) == '#') {
            // Stops at the line end without taking it; the outer loop then skips it as whitespace.
            while (at < bytes.size() && bytes.at(at) != '\n' && bytes.at(at) != '\r')
                ++at;
        } else {
            break;
        }
    }
    return at > from && at < bytes.size();
}

bool number(const QByteArray &bytes, int &at, int limit, int &value)
{
    const int from = at;
    qint64 v = 0;
    while (at < bytes.size() && bytes.at(at) >= '0' && bytes.at(at) <= '9') {
        v = v * 10 + (bytes.at(at) - '0');
        // Checked after each digit, so v stays near limit and cannot overflow however many digits
        // follow.
        if (v > limit)
            return false;
        ++at;
    }
    value = int(v);
    // False when there was no digit at all, though value is then set to 0.
    return at > from;
}

bool parseHeader(const QByteArray &bytes, Header &header)
{
    if (bytes.size() < 2 || bytes.at(0) != 'P' || bytes.at(1) != '6')
        return false;
    int at = 2;
    int maxSample = 0;
    if (!skipSeparators(bytes, at) || !number(bytes, at, ImageLimits::kMaxSide, header.width)
        || !skipSeparators(bytes, at) || !number(bytes, at, ImageLimits::kMaxSide, header.height)
        || !skipSeparators(bytes, at) || !number(bytes, at, kLargestSampleField, maxSample))
        return false;
    // One whitespace byte ends the header; the samples follow.
    if (at >= bytes.size() || !isSpace(bytes.at(at)) || maxSample != kMaxSample)
        return false;
    // Just one byte is skipped, since the first sample may itself have the value of a space. With
    // "P6", "4 2" and "255" each ended by one newline, at is 10 and the samples start at 11.
    header.dataStart = at + 1;
    return ImageLimits::allowed(header.width, header.height);
}

int bandRows(qint64 rowBytes)
{
    // At least one row, even when a row is larger than a band. A width of 1000 gives 3000 bytes a
    // row and 349 rows. rowBytes must be above 0.
    return int(std::max<qint64>(1, kBandBytes / rowBytes));
}

qint64 readFully(QIODevice *device, uchar *into, qint64 want)
{
    qint64 got = 0;
    while (got < want) {
        // A device may return fewer bytes than asked before its end, so reading goes on until
        // nothing comes or an error is reported.
        const qint64 n = device->read(reinterpret_cast<char *>(into + got), want - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

quint32 word(const uchar *at)
{
    quint32 w;
    // Copied rather than read through a cast pointer, as rows of three-byte pixels need not start
    // on a word boundary.
    std::memcpy(&w, at, sizeof(w));
    return w;
}

void putWord(uchar *at, quint32 w)
{
    std::memcpy(at, &w, sizeof(w));
}

// Samples to pixels, four at a time from three little-endian words.
void unpackRow(const uchar *in, QRgb *out, int width)
{
    constexpr quint32 kOpaque = 0xff000000u;
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 4 * kBytesPerPixel) {
        const quint32 w0 = word(in), w1 = word(in + 4), w2 = word(in + 8);
        // Bytes 10 20 30 40 (hex) load as 0x40302010. The low three become 0xff102030, and the 40
        // left on top is the red of the next pixel.
        out[x] = kOpaque | (w0 & 0xff) << 16 | (w0 & 0xff00) | (w0 >> 16 & 0xff);
        out[x + 1] = kOpaque | (w0 >> 24) << 16 | (w1 & 0xff) << 8 | (w1 >> 8 & 0xff);
        out[x + 2] = kOpaque | (w1 >> 16 & 0xff) << 16 | (w1 >> 24) << 8 | (w2 & 0xff);
        out[x + 3] = kOpaque | (w2 >> 8 & 0xff) << 16 | (w2 >> 8 & 0xff00) | (w2 >> 24);
    }
    // The up to three pixels left over go byte by byte, so no word is read past the row's end.
    for (; x < width; ++x, in += kBytesPerPixel)
        out[x] = qRgb(in[0], in[1], in[2]);
}

bool rowOpaque(const QRgb *row, int width)
{
    return std::all_of(row, row + width, [](QRgb p) { return qAlpha(p) == 255; });
}

void packRow(const QImage &image, int y, uchar *out)
{
    const int width = image.width();
    // Already R, G, B in memory; only the pixels are copied, not the padding at the row's end.
    if (image.format() == QImage::Format_RGB888) {
        std::memcpy(out, image.constScanLine(y), size_t(width) * kBytesPerPixel);
        return;
    }
    const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    // Straight colour by Qt's own conversion, whose rounding the file then carries.
    QImage straight;
    if (image.format() == QImage::Format_ARGB32_Premultiplied && !rowOpaque(row, width)) {
        // Wraps the one row without copying it, then converts. An opaque row skips this, its
        // premultiplied and straight values being the same. straight is declared outside the block
        // because row points into it from here on.
        straight = QImage(image.constScanLine(y), width, 1, image.bytesPerLine(), image.format())
                       .convertToFormat(QImage::Format_ARGB32);
        row = reinterpret_cast<const QRgb *>(straight.constScanLine(0));
    }
    // Four pixels at a time as three little-endian words.
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 4 * kBytesPerPixel) {
        // The reverse of unpackRow(): 0xff102030 goes out as the bytes 10 20 30, and the red of p1
        // fills the fourth. Alpha is dropped.
        const quint32 p0 = row[x], p1 = row[x + 1], p2 = row[x + 2], p3 = row[x + 3];
        putWord(out, (p0 >> 16 & 0xff) | (p0 & 0xff00) | (p0 & 0xff) << 16 | (p1 >> 16 & 0xff) << 24);
        putWord(out + 4, (p1 >> 8 & 0xff) | (p1 & 0xff) << 8 | (p2 & 0xff0000) | (p2 >> 8 & 0xff) << 24);
        putWord(out + 8, (p2 & 0xff) | (p3 >> 8 & 0xff00) | (p3 & 0xff00) << 8 | (p3 & 0xff) << 24);
    }
    for (; x < width; ++x) {
        *out++ = uchar(qRed(row[x]));
        *out++ = uchar(qGreen(row[x]));
        *out++ = uchar(qBlue(row[x]));
    }
}

} // namespace

bool PpmCodec::wanted(QIODevice *device)
{
    Header header;
    // peek leaves the position alone, so read() can parse the same header again.
    return device && parseHeader(device->peek(kHeaderPeek), header);
}

QImage PpmCodec::read(QIODevice *device, QString *error)
{
    Header header;
    if (!device || !parseHeader(device->peek(kHeaderPeek), header) || device->skip(header.dataStart) != header.dataStart)
        return QImage();
    QImage image = newClearedImage(QSize(header.width, header.height), QImage::Format_RGB32);
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no memory for the picture");
        return image;
    }
    const qint64 rowBytes = qint64(header.width) * kBytesPerPixel;
    const int rowsPerBand = bandRows(rowBytes);
    const int width = header.width;
    uchar *pixels = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // One band converts on the pool while the next is read into the other buffer.
    std::vector<uchar> bands[2];
    // A picture lower than one band takes only the bytes it needs.
    for (std::vector<uchar> &band : bands)
        band.resize(size_t(std::min(rowsPerBand, header.height) * rowBytes));
    QFuture<void> converting;
    int y = 0;
    for (int k = 0; y < header.height; k ^= 1) {
        const qint64 want = std::min(rowsPerBand, header.height - y) * rowBytes;
        const qint64 got = readFully(device, bands[k].data(), want);
        // Only complete rows are converted: with 12 bytes a row, 30 bytes read make 2 rows and the
        // last 6 are dropped.
        const int whole = int(got / rowBytes);
        // The previous band may still be converting out of the other buffer, which the next round
        // overwrites. Waiting after the read rather than before it is what lets the two overlap.
        converting.waitForFinished();
        const uchar *from = bands[k].data();
        uchar *to = pixels + y * stride;
        // Captured by value, because from, to and whole belong to this round and are gone before
        // the worker is sure to finish.
        converting = QtConcurrent::run([=] {
            Fx::forRows(whole, nullptr, [=](int r) {
                unpackRow(from + r * rowBytes, reinterpret_cast<QRgb *>(to + r * stride), width);
            });
        });
        y += whole;
        if (got < want)
            break;
    }
    // The last band may still be on its way into the picture, also when the loop broke off early.
    converting.waitForFinished();
    if (y < header.height) {
        if (error)
            *error = QStringLiteral("the file ends at row %1 of %2").arg(y).arg(header.height);
        // With no full row there is no picture to hand out; otherwise the rows below y keep their
        // zero bytes.
        if (y == 0)
            return QImage();
    }
    return image;
}

bool PpmCodec::writable(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
        return true;
    default:
        return false;
    }
}

bool PpmCodec::write(QIODevice *device, const QImage &image)
{
    if (!device || !writable(image))
        return false;
    const QByteArray header = "P6\n" + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height())
                              + "\n255\n";
    if (device->write(header) != header.size())
        return false;
    const qint64 rowBytes = qint64(image.width()) * kBytesPerPixel;
    const int rowsPerBand = bandRows(rowBytes);
    const int height = image.height();
    // One band is written while the next packs on the pool into the other buffer.
    std::vector<uchar> bands[2];
    for (std::vector<uchar> &band : bands)
        band.resize(size_t(std::min(rowsPerBand, height) * rowBytes));
    // The row count is worked out before the task starts, and the last band gets only the rows
    // that remain.
    const auto pack = [&image, rowBytes, rowsPerBand, height](int first, uchar *into) {
        return QtConcurrent::run([&image, rowBytes, first, into, rows = std::min(rowsPerBand, height - first)] {
            Fx::forRows(rows, nullptr, [&](int r) { packRow(image, first + r, into + r * rowBytes); });
        });
    };
    // Started ahead of the loop, so that each round finds its own band already packed or being
    // packed.
    QFuture<void> packing = pack(0, bands[0].data());
    bool written = true;
    for (int y = 0, k = 0; written && y < height; y += rowsPerBand, k ^= 1) {
        packing.waitForFinished();
        // Started before the write below, so the next band packs while this one goes out. The last
        // round starts none.
        if (y + rowsPerBand < height)
            packing = pack(y + rowsPerBand, bands[k ^ 1].data());
        const qint64 bytes = std::min(rowsPerBand, height - y) * rowBytes;
        written = device->write(reinterpret_cast<const char *>(bands[k].data()), bytes) == bytes;
    }
    // After a failed write the next band can still be packing into a buffer that is about to be
    // freed.
    packing.waitForFinished();
    return written;
}
