#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body that the network layer may read once. Qt 5 sends a request again when
// its connection drops before the answer begins, also a POST the service may already
// have acted on; once a byte of this body has been read (an empty body: at once) it
// refuses to start over, and Qt then ends the request with ContentReSendError instead of
// sending it a second time.
class SendOnceDevice : public QIODevice
{
    Q_OBJECT

public:
    SendOnceDevice(const QByteArray &bytes, QObject *parent);
    // Reads from inner, which must be open for reading; inner becomes a child of this.
    SendOnceDevice(QIODevice *inner, QObject *parent);

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;
    bool reset() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    QIODevice *m_inner = nullptr;
    bool m_started = false;
};
