/*
 * Packs one channel plane, a row at a time, into a single byte array, either raw, run-length
 * packed or deflated. The constructor chooses the method and sizes the buffer, each add() appends
 * at m_size, and finish() trims the buffer to m_size and moves it out. Rows must come from top to
 * bottom, because m_row places the run-length count and tells which row ends the zlib stream. One
 * object serves one plane, since finish() gives the buffer away.
 */
#include "PsdRowPacker.h"

#include <QtEndian>

#include <climits>
#include <cstring>
#include <zlib.h>

namespace {

constexpr qint64 kMaxBytes = INT_MAX - 64;

// Rows stored as differences from the sample to their left; floats are split into byte
// planes (all first bytes of the row, then all second ones...) first.
void predict(uchar *row, const PsdChannelCodec::Plane &plane, uchar *scratch)
{
    // With two samples ABCD and EFGH the scratch row is AEBFCGDH. The differences then run over
    // the whole row, across the plane borders too, so B is stored less E.
    if (plane.bytesPerSample == 4) {
        for (int x = 0; x < plane.width; ++x)
            for (int b = 0; b < 4; ++b)
                scratch[qint64(b) * plane.width + x] = row[4 * x + b];
        for (qint64 x = plane.rowBytes() - 1; x > 0; --x)
            row[x] = uchar(scratch[x] - scratch[x - 1]);
        row[0] = scratch[0];
    } else if (plane.bytesPerSample == 2) {
        // Keeps the original sample, as the one in the row is already overwritten. Differences
        // wrap: 3 after 5 is stored as 65534.
        quint16 last = 0;
        for (int x = 0; x < plane.width; ++x) {
            const quint16 v = qFromBigEndian<quint16>(row + 2 * x);
            qToBigEndian<quint16>(quint16(v - last), row + 2 * x);
            last = v;
        }
    } else {
        // From right to left, so that the left neighbour is still the original: 10, 12, 11 becomes
        // 10, 2, 255.
        for (qint64 x = plane.rowBytes() - 1; x > 0; --x)
            row[x] = uchar(row[x] - row[x - 1]);
    }
}

} // namespace

PsdRowPacker::PsdRowPacker(int compression, const PsdChannelCodec::Plane &plane)
    : m_compression(compression), m_plane(plane)
{
    // Room for the worst case; pages never written are never taken from the system.
    qint64 room = plane.bytes();
    if (compression == PsdChannelCodec::Rle) {
        room = tableBytes() + plane.height * PsdChannelCodec::packedRowBound(plane.rowBytes());
        // Packed rows start behind the table of counts, which add() fills in row by row.
        m_size = tableBytes();
    } else if (compression == PsdChannelCodec::Zip || compression == PsdChannelCodec::ZipPredicted) {
        // make_unique zeroes the struct, and null allocator fields make zlib use its own
        // allocator.
        m_zip = std::make_unique<z_stream_s>();
        deflateInit(m_zip.get(), Z_DEFAULT_COMPRESSION);
        room = qint64(deflateBound(m_zip.get(), uLong(plane.bytes())));
        // Prediction needs two rows: a copy of the input, then room for predict() to split it.
        m_scratch.resize(int(qMin(kMaxBytes, plane.rowBytes() * (compression == PsdChannelCodec::ZipPredicted ? 2 : 1))));
    } else {
        m_compression = PsdChannelCodec::Raw;
    }
    m_out = QByteArray(int(qMin(kMaxBytes, room)), Qt::Uninitialized);
}

PsdRowPacker::~PsdRowPacker()
{
    if (m_zip)
        deflateEnd(m_zip.get());
}

qint64 PsdRowPacker::tableBytes() const
{
    return m_compression == PsdChannelCodec::Rle ? qint64(m_plane.height) * (m_plane.wide ? 4 : 2) : 0;
}

void PsdRowPacker::add(const uchar *row)
{
    if (m_row >= m_plane.height || m_out.isEmpty())
        return;
    const qint64 rowBytes = m_plane.rowBytes();
    // Only planes past the byte array's reach lack the room; their rows are left out.
    const qint64 room = m_compression == PsdChannelCodec::Rle ? PsdChannelCodec::packedRowBound(rowBytes) : rowBytes;
    // Deflated rows are exempt, because deflateRow() enlarges the buffer itself.
    if (!m_zip && m_size + room > m_out.size())
        return;
    auto *out = reinterpret_cast<uchar *>(m_out.data());
    if (m_compression == PsdChannelCodec::Rle) {
        const qint64 written = PsdChannelCodec::packRow(row, rowBytes, out + m_size);
        m_size += written;
        // Row 3 of a wide plane has its count at byte 12, otherwise at byte 6.
        uchar *count = out + qint64(m_row) * (m_plane.wide ? 4 : 2);
        if (m_plane.wide)
            qToBigEndian<quint32>(quint32(written), count);
        else
            qToBigEndian<quint16>(quint16(written), count);
    } else if (m_zip) {
        // Only Z_FINISH makes zlib write the end of its stream.
        const bool last = m_row + 1 == m_plane.height;
        if (m_compression == PsdChannelCodec::ZipPredicted) {
            auto *copy = reinterpret_cast<uchar *>(m_scratch.data());
            std::memcpy(copy, row, size_t(rowBytes));
            predict(copy, m_plane, copy + rowBytes);
            row = copy;
        }
        deflateRow(row, rowBytes, last ? Z_FINISH : Z_NO_FLUSH);
    } else {
        std::memcpy(out + m_size, row, size_t(rowBytes));
        m_size += rowBytes;
    }
    ++m_row;
}

void PsdRowPacker::deflateRow(const uchar *row, qint64 length, int flush)
{
    z_stream_s &z = *m_zip;
    z.next_in = const_cast<Bytef *>(row);
    z.avail_in = uInt(length);
    for (;;) {
        // Taken anew on each pass, since a resize can move the buffer.
        z.next_out = reinterpret_cast<Bytef *>(m_out.data() + m_size);
        z.avail_out = uInt(m_out.size() - m_size);
        const int result = deflate(&z, flush);
        m_size = m_out.size() - z.avail_out;
        // Used-up input is enough for a middle row; the last one must also reach Z_STREAM_END, as
        // zlib may still hold output.
        if (result == Z_STREAM_ERROR || (z.avail_in == 0 && (flush != Z_FINISH || result == Z_STREAM_END)))
            return;
        if (z.avail_out == 0) {
            if (m_out.size() >= kMaxBytes)
                return;
            m_out.resize(int(qMin(kMaxBytes, qint64(m_out.size()) * 2)));
        }
    }
}

QByteArray PsdRowPacker::finish()
{
    // Without rows add() never finishes the stream, so an empty one is ended here.
    if (m_zip && m_plane.height == 0)
        deflateRow(nullptr, 0, Z_FINISH);
    m_out.resize(int(m_size));
    m_out.squeeze();
    return std::move(m_out);
}
