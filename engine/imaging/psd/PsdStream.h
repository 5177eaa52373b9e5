#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A big-endian reader over bytes it does not own (a mapped file). Every read checks the
// bytes left; the first failure keeps its sentence and every later read fails too.
class PsdStream
{
public:
    PsdStream(const uchar *data, qint64 size) : m_data(data), m_size(size) {}

    bool ok() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    // Keeps the first sentence; always false.
    bool fail(const QString &error);

    qint64 pos() const { return m_pos; }
    qint64 size() const { return m_size; }
    qint64 left() const { return m_size - m_pos; }
    bool seek(qint64 pos);
    bool skip(qint64 bytes);
    // Fails naming `what` when fewer than `bytes` are left.
    bool need(qint64 bytes, const QString &what);

    quint8 u8();
    quint16 u16();
    quint32 u32();
    quint64 u64();
    qint16 i16() { return qint16(u16()); }
    qint32 i32() { return qint32(u32()); }
    double f64();
    // A section or channel length: 8 bytes in the large-document variant.
    quint64 length(bool wide) { return wide ? u64() : u32(); }
    QByteArray bytes(qint64 count);
    // Null when fewer than `count` bytes are left.
    const uchar *take(qint64 count);
    // Four characters, e.g. a signature or block key.
    QByteArray key() { return bytes(4); }
    // A Pascal string padded so that length byte and text fill a multiple of `pad`.
    QByteArray pascal(int pad);
    // A count of UTF-16 units, then the units.
    QString unicode();

private:
    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    QString m_error;
};

// A section, resource or block of declared length: short readers are moved to its end,
// overrunning ones fail. The length must fit the bytes left.
class PsdScope
{
public:
    PsdScope(PsdStream &stream, quint64 length, const QString &what);
    ~PsdScope() { close(); }
    PsdScope(const PsdScope &) = delete;
    PsdScope &operator=(const PsdScope &) = delete;

    qint64 end() const { return m_end; }
    qint64 left() const { return m_end - m_stream.pos(); }
    bool atEnd() const { return m_stream.pos() >= m_end; }
    bool close();

private:
    PsdStream &m_stream;
    QString m_what;
    qint64 m_end;
    bool m_closed = false;
};
