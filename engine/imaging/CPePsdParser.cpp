/*
 * Turns the flattened picture at the end of a layered file into a QImageEx. openPsd reads the
 * whole file into m_data and takes geometry, depth and mode from its 26-byte header; startReadData
 * then steps over three length-prefixed sections and hands the offset behind them to
 * readComposite, which decodes the samples. openPsd has to succeed first, since the later steps
 * rely on the header fields it stored. Failures go through fail(), which keeps the message and
 * drops the picture, so mergedImage() is null after a failed call.
 */
#include "CPePsdParser.h"

#include "ImageLimits.h"

#include <QFile>
#include <QtDebug>

#include <climits>
#include <cstring>

namespace {

constexpr int kHeaderSize = 26;
constexpr int kModeGrey = 1;
constexpr int kModeRgb = 3;
constexpr int kMaxChannels = 56;
// The longest run one PackBits code can give.
constexpr qint64 kPackedRun = 128;
// The flattened picture of the largest file worth reading whole.
constexpr qint64 kMaxFileSize = qint64(2) << 30;

// Big-endian, read byte by byte, so neither the alignment of p nor the host's byte order matters.
// The casts come before the shifts because a uchar would otherwise be shifted as a signed int.
quint32 be32(const uchar *p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }
quint16 be16(const uchar *p) { return quint16((p[0] << 8) | p[1]); }

// Unpacks one PackBits row into exactly out.size() bytes.
bool unpackRow(const uchar *in, qint64 length, QByteArray &out)
{
    qint64 i = 0;
    int o = 0;
    const int size = out.size();
    char *dst = out.data();
    while (i < length && o < size) {
        // The code byte is signed: 0..127 copies the next n + 1 bytes, -1..-127 repeats the next
        // byte 1 - n times, -128 does nothing. So 0xFE is -2 and writes its byte three times.
        const int n = static_cast<signed char>(in[i++]);
        if (n >= 0) {
            // Both ends are checked before copying: a run that crosses the end of the input or of
            // the row fails the row.
            if (i + n + 1 > length || o + n + 1 > size)
                return false;
            std::memcpy(dst + o, in + i, size_t(n + 1));
            i += n + 1;
            o += n + 1;
        } else if (n != -128) {
            if (i >= length || o + 1 - n > size)
                return false;
            std::memset(dst + o, in[i++], size_t(1 - n));
            o += 1 - n;
        }
    }
    // Codes that run out early fail the row. Input left over after a full row is ignored, as the
    // caller advances by the table's length.
    return o == size;
}

} // namespace

bool CPePsdParser::fail(const QString &error)
{
    // A later success does not clear the text, so errorString() is meaningful only after a false
    // return.
    m_error = error;
    m_merged.reset();
    return false;
}

bool CPePsdParser::openPsd(const QString &path)
{
    m_merged.reset();
    m_data.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Could not open %1: %2").arg(path, file.errorString()));
    if (file.size() > kMaxFileSize)
        return fail(QStringLiteral("File too large: %1 bytes").arg(file.size()));
    m_data = file.readAll();
    // Past this test 26 bytes are present, which covers the fixed offsets read below, the last
    // being bytes 24 and 25.
    if (m_data.size() < kHeaderSize || !m_data.startsWith("8BPS"))
        return fail(QStringLiteral("Not a layered picture file"));
    const auto *p = reinterpret_cast<const uchar *>(m_data.constData());
    if (be16(p + 4) != 1)
        return fail(QStringLiteral("Unsupported version %1").arg(be16(p + 4)));
    m_channels = be16(p + 12);
    // Clamped because a value above INT_MAX would turn negative as an int; clamped, it reaches the
    // size check as a huge side.
    m_height = int(qMin<quint32>(be32(p + 14), INT_MAX));
    m_width = int(qMin<quint32>(be32(p + 18), INT_MAX));
    m_depth = be16(p + 22);
    m_mode = be16(p + 24);
    if (m_channels < 1 || m_channels > kMaxChannels)
        return fail(QStringLiteral("Bad channel count %1").arg(m_channels));
    if (!ImageLimits::allowed(m_width, m_height)) {
        const QString refusal = ImageLimits::refusal(path, m_width, m_height);
        qWarning().noquote() << refusal;
        return fail(refusal);
    }
    return true;
}

bool CPePsdParser::startReadData(bool)
{
    if (m_data.size() < kHeaderSize)
        return fail(QStringLiteral("No file open"));
    // Tested here and not in openPsd, so a file in another mode still opens and fails only when
    // its pixels are asked for.
    if ((m_mode != kModeGrey && m_mode != kModeRgb) || (m_depth != 8 && m_depth != 16))
        return fail(QStringLiteral("Unsupported colour mode %1 at %2 bits").arg(m_mode).arg(m_depth));
    qint64 offset = kHeaderSize;
    // Colour mode data, image resources, layer and mask information: skipped whole.
    for (int section = 0; section < 3; ++section) {
        if (offset + 4 > m_data.size())
            return fail(QStringLiteral("Could not read section %1 length").arg(section));
        const qint64 length = be32(reinterpret_cast<const uchar *>(m_data.constData()) + offset);
        offset += 4;
        // Compared with the bytes left, in 64 bits: a length can be close to 4 GiB, and offset
        // never passes the end.
        if (length > m_data.size() - offset)
            return fail(QStringLiteral("Section %1 of %2 bytes; %3 left").arg(section).arg(length).arg(m_data.size() - offset));
        offset += length;
    }
    return readComposite(m_data, offset);
}

bool CPePsdParser::readComposite(const QByteArray &data, qint64 offset)
{
    const auto *base = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    if (offset + 2 > size)
        return fail(QStringLiteral("No flattened picture"));
    const int compression = be16(base + offset);
    offset += 2;
    const int colourChannels = m_mode == kModeRgb ? 3 : 1;
    if (m_channels < colourChannels)
        return fail(QStringLiteral("Too few channels: %1").arg(m_channels));
    // The first channel after the colour ones is taken as alpha and further ones are not shown:
    // RGB with 5 channels uses 4.
    const bool alpha = m_channels > colourChannels;
    const int used = colourChannels + (alpha ? 1 : 0);
    const int bytesPerSample = m_depth / 8;
    const qint64 rowBytes = qint64(m_width) * bytesPerSample;
    // Counts the rows of all channels, also the unused ones, because the row table has an entry
    // for each.
    const qint64 rows = qint64(m_channels) * m_height;

    // The data must be there before the picture is allocated: raw rows whole, packed rows
    // at least their shortest form (two bytes per run of 128).
    const qint64 left = size - offset;
    if (compression != 0 && compression != 1)
        return fail(QStringLiteral("Unsupported compression %1").arg(compression));
    if (compression == 0 && rows * rowBytes > left)
        return fail(QStringLiteral("Picture data of %1 bytes; %2 left").arg(rows * rowBytes).arg(left));
    if (compression == 1) {
        if (rows * 2 > left)
            return fail(QStringLiteral("Row table of %1 bytes; %2 left").arg(rows * 2).arg(left));
        // A 300-byte row needs (300 + 127) / 128 = 3 runs, so at least 6 packed bytes.
        const qint64 shortestRow = 2 * ((rowBytes + kPackedRun - 1) / kPackedRun);
        qint64 packed = 0;
        for (qint64 r = 0; r < rows; ++r)
            packed += be16(base + offset + 2 * r);
        if (packed > left - rows * 2 || packed < rows * shortestRow)
            return fail(QStringLiteral("Packed rows of %1 bytes; %2 left").arg(packed).arg(left - rows * 2));
    }

    QImage image(m_width, m_height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return fail(QStringLiteral("Out of memory"));
    // Opaque black: store() replaces only its own channel's bits, so alpha stays 255 when the file
    // has no alpha channel.
    image.fill(0xFF000000);

    // Channels are stored one after another, so each pixel is put together over several calls. For
    // RGB the shift 16 - 8 * channel gives 16, 8 and 0: red, green, blue.
    auto store = [&](int channel, int y, const uchar *row) {
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < m_width; ++x) {
            const uint v = row[qint64(x) * bytesPerSample]; // the high byte of 16-bit samples
            QRgb px = out[x];
            if (channel == colourChannels)
                px = (px & 0x00FFFFFF) | (v << 24);
            else if (colourChannels == 1)
                px = (px & 0xFF000000) | (v << 16) | (v << 8) | v;
            else
                px = (px & ~(0xFFu << (16 - 8 * channel))) | (v << (16 - 8 * channel));
            out[x] = px;
        }
    };

    if (compression == 0) {
        for (int c = 0; c < used; ++c)
            for (int y = 0; y < m_height; ++y)
                store(c, y, base + offset + (qint64(c) * m_height + y) * rowBytes);
    } else if (compression == 1) {
        const uchar *counts = base + offset;
        offset += rows * 2;
        // Exactly one unpacked row long; unpackRow takes its target length from this size.
        QByteArray row(int(rowBytes), Qt::Uninitialized);
        for (int c = 0; c < m_channels; ++c) {
            for (int y = 0; y < m_height; ++y) {
                // The table runs channel by channel: at height 100, row 5 of channel 2 is entry
                // 205, at byte 410.
                const qint64 length = be16(counts + 2 * (qint64(c) * m_height + y));
                if (length > size - offset)
                    return fail(QStringLiteral("Row of %1 bytes; %2 left").arg(length).arg(size - offset));
                // Rows of unused channels are not unpacked; only their length moves the offset.
                if (c < used) {
                    if (!unpackRow(base + offset, length, row))
                        return fail(QStringLiteral("Bad packed row %1 of channel %2").arg(y).arg(c));
                    store(c, y, reinterpret_cast<const uchar *>(row.constData()));
                }
                offset += length;
            }
        }
    }
    m_merged = std::make_unique<QImageEx>(image);
    return true;
}
