/*
 * Turns the stored bytes of one image plane into samples and back. Decoding first sizes the output
 * to the whole plane, then copies it, unpacks it row by row or inflates it in one go, and for
 * predicted data finally undoes the differences within each row. Success means the plane was
 * filled completely; otherwise the error text says what fell short. Encoding hands the rows from
 * top to bottom to a PsdRowPacker. The row functions work on one row at a time and keep nothing
 * between calls.
 */
#include "PsdChannelCodec.h"

#include "PsdRowPacker.h"

#include <QtEndian>

#include <cstring>
#include <zlib.h>

namespace PsdChannelCodec {

namespace {

// The header byte sets this limit: a run of 128 is written as 1 - 128 = -127, and -128 is left
// over as a code that unpackRow skips.
constexpr int kLongestRun = 128;
// Two equal bytes cost as much packed as left in a literal stretch.
constexpr int kShortestRun = 3;

// A null pointer means the work cannot be cancelled. Relaxed order is enough because the flag
// guards no other data.
bool cancelled(const std::atomic_bool *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

void undoPrediction(QByteArray &out, const Plane &plane)
{
    uchar *p = reinterpret_cast<uchar *>(out.data());
    QByteArray scratch;
    // Only four-byte samples are regrouped through the scratch row; for other sizes it stays empty
    // and is not touched.
    if (plane.bytesPerSample == 4)
        scratch.resize(int(plane.rowBytes()));
    for (int y = 0; y < plane.height; ++y)
        undoRowPrediction(p + y * plane.rowBytes(), plane, reinterpret_cast<uchar *>(scratch.data()));
}

bool inflateAll(const uchar *data, qint64 length, QByteArray &out, QString &error)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = QStringLiteral("Could not start the ZIP decoder");
        return false;
    }
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(qMin<qint64>(length, UINT_MAX));
    // Never more than the plane: a bomb stops at the plane's size.
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    const qint64 produced = qint64(z.total_out);
    inflateEnd(&z);
    // A full output with Z_BUF_ERROR counts as success, so data beyond the plane is ignored. The
    // next check catches the opposite case: a stream that ends properly after 80 of 100 bytes.
    if (result != Z_STREAM_END && !(result == Z_BUF_ERROR && z.avail_out == 0)) {
        error = QStringLiteral("ZIP data damaged after %1 of %2 bytes").arg(produced).arg(out.size());
        return false;
    }
    if (produced != out.size()) {
        error = QStringLiteral("ZIP data gave %1 of %2 bytes").arg(produced).arg(out.size());
        return false;
    }
    return true;
}

} // namespace

// Floats are split into byte planes (all first bytes of the row, then all second ones...)
// before the differences.
void undoRowPrediction(uchar *row, const Plane &plane, uchar *scratch)
{
    // The sums must run over the whole row, across the plane borders, before the bytes are
    // regrouped. The copy is needed because regrouping in place would overwrite bytes still to be
    // read. With width 2, byte 2 of sample 1 comes from scratch[2 * 2 + 1]. The scratch row must
    // hold rowBytes().
    if (plane.bytesPerSample == 4) {
        for (qint64 x = 1; x < plane.rowBytes(); ++x)
            row[x] = uchar(row[x] + row[x - 1]);
        std::memcpy(scratch, row, size_t(plane.rowBytes()));
        for (int x = 0; x < plane.width; ++x)
            for (int b = 0; b < 4; ++b)
                row[4 * x + b] = scratch[qint64(b) * plane.width + x];
    } else if (plane.bytesPerSample == 2) {
        // Differences are taken between whole big-endian samples and wrap at 65536: 65535 followed
        // by a difference of 2 gives 1.
        quint16 last = 0;
        for (int x = 0; x < plane.width; ++x) {
            last = quint16(last + qFromBigEndian<quint16>(row + 2 * x));
            qToBigEndian<quint16>(last, row + 2 * x);
        }
    } else {
        for (qint64 x = 1; x < plane.rowBytes(); ++x)
            row[x] = uchar(row[x] + row[x - 1]);
    }
}

bool unpackRow(const uchar *in, qint64 length, uchar *out, qint64 size)
{
    qint64 i = 0;
    qint64 o = 0;
    while (i < length && o < size) {
        // A header from 0 to 127 copies that many bytes plus one; a negative one repeats the next
        // byte 1 - n times. So 02 41 42 43 FE 44 unpacks to 41 42 43 44 44 44.
        const int n = static_cast<signed char>(in[i++]);
        if (n >= 0) {
            if (i + n + 1 > length || o + n + 1 > size)
                return false;
            std::memcpy(out + o, in + i, size_t(n + 1));
            i += n + 1;
            o += n + 1;
        } else if (n != -128) {
            if (i >= length || o + 1 - n > size)
                return false;
            std::memset(out + o, in[i++], size_t(1 - n));
            o += 1 - n;
        }
    }
    // Input that ends early leaves the row short and fails; input left over once the row is full
    // is ignored.
    return o == size;
}

// Returns the packed length, which can exceed the input: 128 bytes without repeats take 129. The
// output needs room for that. For example, A B B C C C becomes 02 A B B FE C, the pair of B
// staying in the literal stretch.
qint64 packRow(const uchar *in, qint64 size, uchar *out)
{
    uchar *o = out;
    qint64 i = 0;
    while (i < size) {
        qint64 run = 1;
        while (i + run < size && run < kLongestRun && in[i + run] == in[i])
            ++run;
        if (run >= kShortestRun) {
            *o++ = uchar(1 - run);
            *o++ = in[i];
            i += run;
            continue;
        }
        // A literal stretch ends where a run begins.
        qint64 literal = qMin<qint64>(run, size - i);
        while (i + literal < size && literal < kLongestRun
               && !(i + literal + 2 < size && in[i + literal] == in[i + literal + 1] && in[i + literal] == in[i + literal + 2]))
            ++literal;
        *o++ = uchar(literal - 1);
        std::memcpy(o, in + i, size_t(literal));
        o += literal;
        i += literal;
    }
    return o - out;
}

void packRow(const uchar *in, qint64 size, QByteArray &out)
{
    // Kept as an offset, not a pointer, since the resize may move the buffer. The array grows to
    // the bound first and is then cut to the length really packed.
    const int before = out.size();
    out.resize(int(before + packedRowBound(size)));
    out.resize(int(before + packRow(in, size, reinterpret_cast<uchar *>(out.data()) + before)));
}

namespace {

bool unpackRows(const uchar *counts, const uchar *rows, qint64 length, const Plane &plane, QByteArray &out,
                const std::atomic_bool *cancel, QString &error)
{
    const int countBytes = plane.wide ? 4 : 2;
    qint64 offset = 0;
    uchar *dst = reinterpret_cast<uchar *>(out.data());
    for (int y = 0; y < plane.height; ++y) {
        if (cancelled(cancel)) {
            error = QStringLiteral("Cancelled");
            return false;
        }
        const uchar *count = counts + qint64(y) * countBytes;
        const qint64 rowLength = plane.wide ? qint64(qFromBigEndian<quint32>(count)) : qFromBigEndian<quint16>(count);
        // The offset never passes the length, so the difference cannot go negative, and a row
        // count is checked before its bytes are read.
        if (rowLength > length - offset) {
            error = QStringLiteral("Packed row %1 of %2 bytes; %3 left").arg(y).arg(rowLength).arg(length - offset);
            return false;
        }
        if (!unpackRow(rows + offset, rowLength, dst + y * plane.rowBytes(), plane.rowBytes())) {
            error = QStringLiteral("Packed row %1 does not fill its %2 bytes").arg(y).arg(plane.rowBytes());
            return false;
        }
        // Moves on by the declared count even when unpackRow filled the row with fewer bytes, so
        // the next row starts where the table says.
        offset += rowLength;
    }
    return true;
}

} // namespace

namespace {

// The plane's bytes, or false with the error when they cannot be had.
bool allocatePlane(const Plane &plane, QByteArray &out, QString &error)
{
    const qint64 total = plane.bytes();
    // A total beyond the int range changes in the cast, so the size comparison below fails and
    // reports it.
    out = QByteArray(int(total), Qt::Uninitialized);
    if (out.size() == total)
        return true;
    error = QStringLiteral("Out of memory for %1 bytes").arg(total);
    return false;
}

} // namespace

// For row counts stored apart from the packed rows; decode expects the table directly in front of
// them.
bool decodePackedRows(const uchar *counts, const uchar *rows, qint64 rowsLength, const Plane &plane, QByteArray &out,
                      const std::atomic_bool *cancel, QString &error)
{
    return allocatePlane(plane, out, error) && unpackRows(counts, rows, rowsLength, plane, out, cancel, error);
}

// The output is sized before the data is looked at, so a false return can leave it partly filled
// and the result must be checked first. Only the Rle case looks at the cancel flag.
bool decode(int compression, const uchar *data, qint64 length, const Plane &plane, QByteArray &out,
            const std::atomic_bool *cancel, QString &error)
{
    if (!allocatePlane(plane, out, error))
        return false;
    const qint64 total = plane.bytes();
    switch (compression) {
    case Raw:
        if (length < total) {
            error = QStringLiteral("Raw data of %1 bytes; %2 declared").arg(total).arg(length);
            return false;
        }
        std::memcpy(out.data(), data, size_t(total));
        return true;
    case Rle: {
        const int countBytes = plane.wide ? 4 : 2;
        // Three rows with two-byte counts make a table of 6 bytes; the packed rows start right
        // after it.
        const qint64 table = qint64(plane.height) * countBytes;
        if (table > length) {
            error = QStringLiteral("Row table of %1 bytes; %2 declared").arg(table).arg(length);
            return false;
        }
        return unpackRows(data, data + table, length - table, plane, out, cancel, error);
    }
    case Zip:
    case ZipPredicted:
        if (!inflateAll(data, length, out, error))
            return false;
        if (compression == ZipPredicted)
            undoPrediction(out, plane);
        return true;
    default:
        error = QStringLiteral("Unknown compression %1").arg(compression);
        return false;
    }
}

QByteArray encode(int compression, const QByteArray &samples, const Plane &plane)
{
    // Raw and unknown values return the samples unchanged. For the others, samples must hold
    // height times rowBytes() bytes.
    if (compression != Rle && compression != Zip && compression != ZipPredicted)
        return samples;
    const auto *in = reinterpret_cast<const uchar *>(samples.constData());
    PsdRowPacker packer(compression, plane);
    for (int y = 0; y < plane.height; ++y)
        packer.add(in + y * plane.rowBytes());
    return packer.finish();
}

} // namespace PsdChannelCodec
