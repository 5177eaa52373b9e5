#pragma once

#include "AudioFormat.h"

#include <QIODevice>
#include <QPointer>
#include <QString>

class QWebSocket;

// The capture's sink: every chunk written goes out at once as one audio frame on the
// dictation socket. Nothing can be read back.
class AudioInfo : public QIODevice
{
    Q_OBJECT

public:
    AudioInfo(const AudioFormat &format, QWebSocket *socket, const QString &appId, QObject *parent = nullptr);

    AudioFormat format() const { return m_format; }
    // The frame of one chunk, as the service reads it.
    static QByteArray audioFrame(const QString &appId, const QByteArray &chunk);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 length) override;

private:
    AudioFormat m_format;
    QPointer<QWebSocket> m_socket;
    QString m_appId;
};
