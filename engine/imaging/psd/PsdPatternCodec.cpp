#include "PsdPatternCodec.h"
#include "PsdBytes.h"

#include "ImageLimits.h"
#include "PsdChannelCodec.h"
#include "PsdFormat.h"
#include "PsdStream.h"

#include <QtEndian>

namespace {

constexpr quint32 kPatternVersion = 1;
constexpr quint32 kArrayVersion = 3;
constexpr quint32 kMaxArrayChannels = 24;
// Two more entries follow the colour channels: the user mask and the sheet mask.
constexpr int kMaskEntries = 2;
constexpr int kChannelHeader = 23; // depth, rectangle, second depth, compression
constexpr int kMinPatternBytes = 24;
constexpr int kModeIndexed = 2;
constexpr int kModeGrey = 1;
constexpr int kModeRgb = 3;

using PsdFormat::kPaletteBytes;
using PsdFormat::kPaletteColours;
using PsdBytes::put8;
using PsdBytes::put16;
using PsdBytes::put32;

void putRect(QByteArray &b, int width, int height)
{
    put32(b, 0);
    put32(b, 0);
    put32(b, quint32(height));
    put32(b, quint32(width));
}

QByteArray channelEntry(const QByteArray &plane, int width, int height)
{
    PsdChannelCodec::Plane p;
    p.width = width;
    p.height = height;
    const QByteArray packed = PsdChannelCodec::encode(PsdChannelCodec::Rle, plane, p);
    QByteArray b;
    put32(b, 1); // written
    put32(b, quint32(kChannelHeader + packed.size()));
    put32(b, 8);
    putRect(b, width, height);
    put16(b, 8);
    put8(b, PsdChannelCodec::Rle);
    return b + packed;
}

bool readPattern(PsdStream &s, qint64 end, PE_Pattern &pattern)
{
    if (s.u32() != kPatternVersion)
        return s.fail(QStringLiteral("Pattern version is not 1"));
    pattern.mode = int(s.u32());
    pattern.height = s.i16();
    pattern.width = s.i16();
    pattern.name = s.unicode();
    pattern.identifier = QString::fromLatin1(s.pascal(1));
    if (!s.ok())
        return false;
    if (pattern.mode != kModeGrey && pattern.mode != kModeRgb && pattern.mode != kModeIndexed)
        return s.fail(QStringLiteral("Pattern \"%1\" in colour mode %2").arg(pattern.name).arg(pattern.mode));
    if (pattern.mode == kModeIndexed) {
        const QByteArray table = s.bytes(kPaletteBytes);
        for (int i = 0; i < kPaletteColours && s.ok(); ++i)
            pattern.palette << qRgb(uchar(table[3 * i]), uchar(table[3 * i + 1]), uchar(table[3 * i + 2]));
    }
    if (s.u32() != kArrayVersion)
        return s.fail(QStringLiteral("Pattern \"%1\": picture version is not 3").arg(pattern.name));
    const quint32 length = s.u32();
    if (!s.ok() || qint64(length) > end - s.pos())
        return s.fail(QStringLiteral("Pattern \"%1\": picture of %2 bytes, %3 left").arg(pattern.name).arg(length).arg(end - s.pos()));
    const qint64 arrayEnd = s.pos() + length;
    const qint32 top = s.i32(), left = s.i32(), bottom = s.i32(), right = s.i32();
    const qint64 width = qint64(right) - left;
    const qint64 height = qint64(bottom) - top;
    const quint32 channels = s.u32();
    if (!s.ok())
        return false;
    if (width <= 0 || height <= 0 || !ImageLimits::allowed(width, height))
        return s.fail(QStringLiteral("Pattern \"%1\": %2 x %3 pixels is outside the picture limits").arg(pattern.name).arg(width).arg(height));
    if (channels > kMaxArrayChannels)
        return s.fail(QStringLiteral("Pattern \"%1\": %2 channels").arg(pattern.name).arg(channels));
    pattern.width = int(width);
    pattern.height = int(height);
    PsdChannelCodec::Plane plane;
    plane.width = int(width);
    plane.height = int(height);
    pattern.channels.clear();
    QByteArray alpha;
    for (int c = 0; c < int(channels) + kMaskEntries && s.ok() && s.pos() < arrayEnd; ++c) {
        if (s.u32() == 0)
            continue;
        const quint32 size = s.u32();
        if (size == 0)
            continue;
        if (size < quint32(kChannelHeader) || qint64(size) > arrayEnd - s.pos())
            return s.fail(QStringLiteral("Pattern \"%1\": channel of %2 bytes").arg(pattern.name).arg(size));
        const qint64 channelEnd = s.pos() + size;
        const quint32 depth = s.u32();
        const qint32 ct = s.i32(), cl = s.i32(), cb = s.i32(), cr = s.i32();
        s.u16();
        const int compression = s.u8();
        if (!s.ok())
            return false;
        if (depth != 8)
            return s.fail(QStringLiteral("Pattern \"%1\": %2-bit channels").arg(pattern.name).arg(depth));
        if (qint64(cr) - cl != width || qint64(cb) - ct != height)
            return s.fail(QStringLiteral("Pattern \"%1\": a channel of another size").arg(pattern.name));
        QByteArray samples;
        QString error;
        const qint64 dataLength = channelEnd - s.pos();
        const uchar *data = s.take(dataLength);
        if (!data || !PsdChannelCodec::decode(compression, data, dataLength, plane, samples, nullptr, error))
            return s.fail(QStringLiteral("Pattern \"%1\": %2").arg(pattern.name, error));
        if (c < int(channels))
            pattern.channels << samples;
        else if (alpha.isEmpty())
            alpha = samples;
    }
    if (!s.ok())
        return false;
    const int colours = pattern.mode == kModeRgb ? 3 : 1;
    if (pattern.channels.size() < colours)
        return s.fail(QStringLiteral("Pattern \"%1\" has %2 channels").arg(pattern.name).arg(pattern.channels.size()));
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return s.fail(QStringLiteral("Pattern \"%1\": no memory for its picture").arg(pattern.name));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const qint64 row = qint64(y) * width;
        for (int x = 0; x < image.width(); ++x) {
            const int a = alpha.isEmpty() ? 255 : uchar(alpha[int(row + x)]);
            const uchar v0 = uchar(pattern.channels[0][int(row + x)]);
            if (pattern.mode == kModeRgb) {
                line[x] = qRgba(v0, uchar(pattern.channels[1][int(row + x)]), uchar(pattern.channels[2][int(row + x)]), a);
            } else if (pattern.mode == kModeIndexed) {
                const QRgb p = pattern.palette.value(v0);
                line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), a);
            } else {
                line[x] = qRgba(v0, v0, v0, a);
            }
        }
    }
    pattern.image = image;
    s.seek(arrayEnd);
    return s.ok();
}

} // namespace

bool PsdPatternCodec::read(PsdStream &s, qint64 end, QVector<PE_Pattern> &patterns)
{
    while (s.ok() && end - s.pos() >= kMinPatternBytes) {
        const quint32 length = s.u32();
        if (!s.ok() || length < quint32(kMinPatternBytes) || qint64(length) > end - s.pos())
            return s.fail(QStringLiteral("Pattern of %1 bytes, %2 left").arg(length).arg(end - s.pos()));
        const qint64 patternEnd = s.pos() + length;
        PE_Pattern pattern;
        if (!readPattern(s, patternEnd, pattern))
            return false;
        patterns << pattern;
        // Each pattern is padded to four bytes.
        const qint64 next = (patternEnd + 3) / 4 * 4;
        s.seek(qMin(next, end));
    }
    return s.ok();
}

QByteArray PsdPatternCodec::write(const QVector<PE_Pattern> &patterns)
{
    QByteArray out;
    for (const PE_Pattern &pattern : patterns) {
        if (pattern.image.isNull())
            continue;
        const QImage image = pattern.image.convertToFormat(QImage::Format_ARGB32);
        const int w = image.width(), h = image.height();
        QByteArray planes[4];
        for (QByteArray &p : planes)
            p.resize(w * h);
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                planes[0][y * w + x] = char(qRed(line[x]));
                planes[1][y * w + x] = char(qGreen(line[x]));
                planes[2][y * w + x] = char(qBlue(line[x]));
                planes[3][y * w + x] = char(qAlpha(line[x]));
            }
        }
        QByteArray array;
        putRect(array, w, h);
        put32(array, 3);
        for (int c = 0; c < 4; ++c)
            array += channelEntry(planes[c], w, h);
        put32(array, 0); // no sheet mask

        QByteArray p;
        put32(p, kPatternVersion);
        put32(p, kModeRgb);
        put16(p, h);
        put16(p, w);
        put32(p, quint32(pattern.name.size() + 1));
        for (const QChar c : pattern.name)
            put16(p, c.unicode());
        put16(p, 0);
        const QByteArray id = pattern.identifier.toLatin1().left(255);
        put8(p, id.size());
        p += id;
        put32(p, kArrayVersion);
        put32(p, quint32(array.size()));
        p += array;
        put32(out, quint32(p.size()));
        out += p;
        while (out.size() % 4)
            out.append('\0');
    }
    return out;
}
