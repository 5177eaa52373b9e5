#include "PsdPackedRows.h"

#include <QtEndian>

#include <climits>
#include <zlib.h>

PsdPackedRows::PsdPackedRows() = default;

PsdPackedRows::~PsdPackedRows() = default;

void PsdPackedRows::InflaterEnd::operator()(z_stream_s *z) const
{
    inflateEnd(z);
    delete z;
}

bool PsdPackedRows::open(int compression, const uchar *data, qint64 length, const PsdChannelCodec::Plane &plane,
                         QString &error, const uchar *counts)
{
    m_plane = plane;
    m_packed = compression == PsdChannelCodec::Rle;
    m_predicted = compression == PsdChannelCodec::ZipPredicted;
    m_starts.clear();
    m_inflater.reset();
    m_nextRow = 0;
    if (compression == PsdChannelCodec::Zip || m_predicted) {
        std::unique_ptr<z_stream_s, InflaterEnd> z(new z_stream_s{});
        if (inflateInit(z.get()) != Z_OK) {
            delete z.release();
            error = QStringLiteral("Could not start the ZIP decoder");
            return false;
        }
        z->next_in = const_cast<Bytef *>(data);
        z->avail_in = uInt(qMin<qint64>(length, UINT_MAX));
        m_inflater = std::move(z);
        m_scratch.resize(size_t(plane.rowBytes()));
        return true;
    }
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
    if (m_inflater)
        return inflatedRow(y, out, error);
    if (!m_packed)
        return m_rows + y * rowBytes;
    const qint64 start = m_starts[size_t(y)];
    if (!PsdChannelCodec::unpackRow(m_rows + start, m_starts[size_t(y) + 1] - start, out, rowBytes)) {
        error = QStringLiteral("Packed row %1 does not fill its %2 bytes").arg(y).arg(rowBytes);
        return nullptr;
    }
    return out;
}

// Never more than the plane is inflated: a bomb stops at the plane's size.
const uchar *PsdPackedRows::inflatedRow(int y, uchar *out, QString &error) const
{
    if (y != m_nextRow) {
        error = QStringLiteral("ZIP row %1 asked for before row %2").arg(y).arg(m_nextRow);
        return nullptr;
    }
    z_stream_s *z = m_inflater.get();
    const qint64 rowBytes = m_plane.rowBytes();
    z->next_out = out;
    z->avail_out = uInt(rowBytes);
    while (z->avail_out > 0) {
        const int result = inflate(z, Z_NO_FLUSH);
        const bool progressed = result == Z_OK || result == Z_STREAM_END;
        if (progressed && z->avail_out == 0)
            break;
        if (result == Z_OK)
            continue;
        const bool ranOut = result == Z_STREAM_END || (result == Z_BUF_ERROR && z->avail_in == 0);
        error = ranOut ? QStringLiteral("ZIP data gave %1 of %2 rows").arg(y).arg(m_plane.height)
                       : QStringLiteral("ZIP data damaged in row %1").arg(y);
        return nullptr;
    }
    if (m_predicted)
        PsdChannelCodec::undoRowPrediction(out, m_plane, m_scratch.data());
    ++m_nextRow;
    return out;
}
