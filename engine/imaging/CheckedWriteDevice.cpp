/*
 * Forwards reads, writes and seeks to the target device, while m_failed keeps a short write or
 * refused seek on record.
 */
#include "CheckedWriteDevice.h"

CheckedWriteDevice::CheckedWriteDevice(QIODevice *target)
    : m_target(target)
{
    // Unbuffered: every write reaches the target at once and its count is checked there.
    open(target->openMode() | QIODevice::Unbuffered);
    // Only this device's own position is set: the target is already there.
    if (!target->isSequential() && target->pos() != 0)
        QIODevice::seek(target->pos());
}

bool CheckedWriteDevice::isSequential() const { return m_target->isSequential(); }

qint64 CheckedWriteDevice::size() const { return m_target->size(); }

bool CheckedWriteDevice::seek(qint64 pos)
{
    // The target moves first; the own position follows only on success.
    if (!m_target->seek(pos)) {
        m_failed = true;
        return false;
    }
    return QIODevice::seek(pos);
}

qint64 CheckedWriteDevice::readData(char *data, qint64 maxSize) { return m_target->read(data, maxSize); }

qint64 CheckedWriteDevice::writeData(const char *data, qint64 size)
{
    const qint64 written = m_target->write(data, size);
    if (written != size)
        m_failed = true;
    return written;
}
