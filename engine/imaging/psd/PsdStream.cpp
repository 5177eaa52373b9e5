/*
 * Reads big-endian values from memory at a moving position and keeps the first error. Reads go
 * through take(), which asks need() before it moves, so callers can read several values, get zeros
 * or empty ones after a failure, and test ok() once. PsdScope lays a declared length over the
 * stream and moves it to that end when closed.
 */
#include "PsdStream.h"

#include <cstring>

bool PsdStream::fail(const QString &error)
{
    // The sentence must not be empty, because ok() tests just that.
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool PsdStream::seek(qint64 pos)
{
    if (!ok())
        return false;
    // The position right behind the last byte is allowed; left() is 0 there.
    if (pos < 0 || pos > m_size)
        return fail(QStringLiteral("Seek to byte %1 of a %2-byte file").arg(pos).arg(m_size));
    m_pos = pos;
    return true;
}

bool PsdStream::need(qint64 bytes, const QString &what)
{
    if (!ok())
        return false;
    // Compared with what is left instead of added to the position, so a huge count cannot
    // overflow.
    if (bytes < 0 || bytes > left())
        return fail(QStringLiteral("%1: %2 bytes declared, %3 left").arg(what).arg(bytes).arg(left()));
    return true;
}

bool PsdStream::skip(qint64 bytes)
{
    if (!need(bytes, QStringLiteral("Skipped data")))
        return false;
    m_pos += bytes;
    return true;
}

const uchar *PsdStream::take(qint64 count)
{
    if (!need(count, QStringLiteral("Data at byte %1").arg(m_pos)))
        return nullptr;
    const uchar *p = m_data + m_pos;
    m_pos += count;
    return p;
}

quint8 PsdStream::u8()
{
    const uchar *p = take(1);
    return p ? p[0] : 0;
}

quint16 PsdStream::u16()
{
    const uchar *p = take(2);
    return p ? quint16((p[0] << 8) | p[1]) : 0;
}

quint32 PsdStream::u32()
{
    const uchar *p = take(4);
    // Widened before the shift, as a first byte of 128 or more would not fit a signed int.
    return p ? (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3] : 0;
}

quint64 PsdStream::u64()
{
    // Read in a statement of its own, since the operands of | have no fixed order.
    const quint64 high = u32();
    return (high << 32) | u32();
}

double PsdStream::f64()
{
    const quint64 bits = u64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray PsdStream::bytes(qint64 count)
{
    const uchar *p = take(count);
    return p ? QByteArray(reinterpret_cast<const char *>(p), int(count)) : QByteArray();
}

QByteArray PsdStream::pascal(int pad)
{
    const int length = u8();
    QByteArray text = bytes(length);
    const int used = 1 + length;
    // The length byte counts: 4 characters with a pad of 4 use 5 bytes, fill 8 and skip 3. The pad
    // must not be zero.
    const int padded = (used + pad - 1) / pad * pad;
    skip(padded - used);
    return text;
}

QString PsdStream::unicode()
{
    const quint32 count = u32();
    // Checked before the string is allocated, so a false count cannot claim memory.
    if (!need(qint64(count) * 2, QStringLiteral("Unicode text")))
        return QString();
    QString text(int(count), Qt::Uninitialized);
    for (quint32 i = 0; i < count; ++i)
        text[int(i)] = QChar(u16());
    // Writers end the text with a zero unit.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

PsdScope::PsdScope(PsdStream &stream, quint64 length, const QString &what)
    : m_stream(stream), m_what(what), m_end(stream.pos())
{
    // Compared unsigned, so that a length beyond qint64 is refused before the cast below. An inner
    // scope may pass its outer one's end; the outer close() then fails.
    if (length > quint64(stream.left())) {
        stream.fail(QStringLiteral("%1: %2 bytes declared, %3 left").arg(what).arg(length).arg(stream.left()));
        m_closed = true;
        return;
    }
    m_end = stream.pos() + qint64(length);
}

bool PsdScope::close()
{
    if (m_closed)
        return m_stream.ok();
    // Marked first, so the destructor does nothing after an explicit close().
    m_closed = true;
    if (!m_stream.ok())
        return false;
    if (m_stream.pos() > m_end)
        return m_stream.fail(QStringLiteral("%1 overran its declared end by %2 bytes").arg(m_what).arg(m_stream.pos() - m_end));
    return m_stream.seek(m_end);
}
