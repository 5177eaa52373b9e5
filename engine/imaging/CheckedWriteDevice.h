#pragma once

#include <QIODevice>

// Passes an encoder's writes and seeks to an open device and remembers whether any of
// them fell short: some encoders (Qt's TIFF writer) go on past a failed write and report
// success, so their result alone does not say the bytes arrived.
class CheckedWriteDevice : public QIODevice
{
public:
    // target stays the caller's; it must outlive this device.
    explicit CheckedWriteDevice(QIODevice *target);

    bool failed() const { return m_failed; }

    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice *m_target;
    bool m_failed = false;
};
