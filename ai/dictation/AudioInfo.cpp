/*
 * Turns each chunk of captured audio into one JSON text message on the dictation socket. A write
 * arrives in writeData, which has audioFrame wrap the bytes and sends the result at once, so
 * nothing is buffered here. The socket is only borrowed.
 */
#include "AudioInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

namespace {
// The service's reading of the stream: 8000 Hz 16-bit PCM, as the capture is asked for.
const QString AudioFormatName = QStringLiteral("audio/L16;rate=8000");
constexpr int EndOfSpeechMs = 10000;
} // namespace

AudioInfo::AudioInfo(const AudioFormat &format, QWebSocket *socket, const QString &appId, QObject *parent)
    : QIODevice(parent)
    , m_format(format)
    , m_socket(socket)
    , m_appId(appId)
{
}

// The samples travel as base64 because JSON cannot hold raw bytes: a 320-byte chunk, 20 ms of
// sound, becomes 428 characters.
QByteArray AudioInfo::audioFrame(const QString &appId, const QByteArray &chunk)
{
    // Every frame is a first frame: the end of the dictation comes from the service.
    const QJsonObject frame{
        {QStringLiteral("common"), QJsonObject{{QStringLiteral("app_id"), appId}}},
        {QStringLiteral("business"), QJsonObject{{QStringLiteral("language"), QStringLiteral("zh_cn")},
                                                 {QStringLiteral("domain"), QStringLiteral("iat")},
                                                 {QStringLiteral("accent"), QStringLiteral("mandarin")},
                                                 {QStringLiteral("ptt"), 0},
                                                 {QStringLiteral("vad_eos"), EndOfSpeechMs}}},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("status"), 0},
                                             {QStringLiteral("format"), AudioFormatName},
                                             {QStringLiteral("encoding"), QStringLiteral("raw")},
                                             {QStringLiteral("audio"), QString::fromLatin1(chunk.toBase64())}}},
    };
    return QJsonDocument(frame).toJson(QJsonDocument::Indented);
}

qint64 AudioInfo::readData(char *, qint64)
{
    return 0;
}

qint64 AudioInfo::writeData(const char *data, qint64 length)
{
    // The guarded pointer is null once the socket has been deleted, and the chunk is then dropped.
    // The full length is reported either way, so the capture sees a completed write.
    if (m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(audioFrame(m_appId, QByteArray(data, int(length)))));
    return length;
}
