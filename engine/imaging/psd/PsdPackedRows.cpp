#include "PsdPackedRows.h"

#include <QtEndian>

bool PsdPackedRows::open(int compression, const uchar *data, qint64 length, const PsdChannelCodec::Plane &plane,
                         QString &error, const uchar *counts)
{
    m_plane = plane;
    m_packed = compression == PsdChannelCodec::Rle;
    m_starts.clear();
    if (!m_packed) {
        if (length < plane.bytes()) {
            error = QStringLiteral("Raw data of %1 bytes; %2 declared").arg(plane.bytes()).arg(length);
            return false;
        }
        m_rows = data;
        return true;
    }
    const int countBytes = plane.wide ? 4 : 2;
    if (!counts) {
        const qint64 table = qint64(plane.height) * countBytes;
        if (table > length) {
            error = QStringLiteral("Row table of %1 bytes; %2 declared").arg(table).arg(length);
            return false;
        }
        counts = data;
        data += table;
        length -= table;
    }
    m_rows = data;
    m_starts.resize(size_t(plane.height) + 1);
    qint64 offset = 0;
    for (int y = 0; y < plane.height; ++y) {
        const uchar *count = counts + qint64(y) * countBytes;
        const qint64 rowLength = plane.wide ? qint64(qFromBigEndian<quint32>(count)) : qFromBigEndian<quint16>(count);
        if (rowLength > length - offset) {
            error = QStringLiteral("Packed row %1 of %2 bytes; %3 left").arg(y).arg(rowLength).arg(length - offset);
            return false;
        }
        m_starts[size_t(y)] = offset;
        offset += rowLength;
    }
    m_starts[size_t(plane.height)] = offset;
    return true;
}

const uchar *PsdPackedRows::row(int y, uchar *out, QString &error) const
{
    const qint64 rowBytes = m_plane.rowBytes();
    if (!m_packed)
        return m_rows + y * rowBytes;
    const qint64 start = m_starts[size_t(y)];
    if (!PsdChannelCodec::unpackRow(m_rows + start, m_starts[size_t(y) + 1] - start, out, rowBytes)) {
        error = QStringLiteral("Packed row %1 does not fill its %2 bytes").arg(y).arg(rowBytes);
        return nullptr;
    }
    return out;
}
