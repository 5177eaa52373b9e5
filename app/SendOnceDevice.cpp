#include "SendOnceDevice.h"

SendOnceDevice::SendOnceDevice(const QByteArray &bytes, QObject *parent)
    : QIODevice(parent)
    , m_bytes(bytes)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

SendOnceDevice::SendOnceDevice(QIODevice *inner, QObject *parent)
    : QIODevice(parent)
    , m_inner(inner)
{
    m_inner->setParent(this);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SendOnceDevice::size() const
{
    return m_inner ? m_inner->size() : m_bytes.size();
}

bool SendOnceDevice::seek(qint64 pos)
{
    if (m_inner && !m_inner->seek(pos))
        return false;
    return QIODevice::seek(pos);
}

bool SendOnceDevice::reset()
{
    // Qt asks for a reset only to send the request again: an empty body has nothing to
    // read, so its request was whole once its header went out.
    if (m_started || size() == 0)
        return false;
    return QIODevice::reset();
}

qint64 SendOnceDevice::readData(char *data, qint64 maxSize)
{
    qint64 read = 0;
    if (m_inner) {
        read = m_inner->read(data, maxSize);
    } else {
        read = qBound<qint64>(0, qMin<qint64>(maxSize, m_bytes.size() - pos()), maxSize);
        if (read > 0)
            memcpy(data, m_bytes.constData() + pos(), size_t(read));
    }
    if (read > 0)
        m_started = true;
    return read;
}

qint64 SendOnceDevice::writeData(const char *, qint64)
{
    return -1;
}
