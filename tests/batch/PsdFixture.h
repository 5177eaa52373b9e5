#pragma once

#include <QByteArray>
#include <QVector>
#include <QtEndian>

// Layered files made in the tests: a header, empty sections and a flattened picture.
namespace PsdFixture {

inline QByteArray be16(int v)
{
    QByteArray b(2, 0);
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<quint32>(v, b.data());
    return b;
}

inline QByteArray header(int channels, int width, int height, int depth, int mode)
{
    return QByteArray("8BPS") + be16(1) + QByteArray(6, 0) + be16(channels) + be32(quint32(height))
           + be32(quint32(width)) + be16(depth) + be16(mode) + be32(0) + be32(0) + be32(0);
}

// One channel of solid samples, each row PackBits-packed as one run.
inline QByteArray packedRow(int width, int bytesPerSample, uchar value)
{
    QByteArray row;
    int left = width * bytesPerSample;
    while (left > 0) {
        const int run = qMin(left, 128);
        row += char(1 - run);
        row += char(value);
        left -= run;
    }
    return row;
}

// A flattened picture of solid channels, raw (0) or packed (1).
inline QByteArray composite(const QVector<uchar> &channels, int width, int height, int depth, int mode, int compression)
{
    const int bytes = depth / 8;
    QByteArray psd = header(channels.size(), width, height, depth, mode) + be16(compression);
    if (compression == 0) {
        for (uchar v : channels)
            psd += QByteArray(width * height * bytes, char(v));
        return psd;
    }
    QByteArray counts, data;
    for (uchar v : channels) {
        for (int y = 0; y < height; ++y) {
            const QByteArray row = packedRow(width, bytes, v);
            counts += be16(row.size());
            data += row;
        }
    }
    return psd + counts + data;
}

} // namespace PsdFixture
