/*
 * Drives one dictation at a time from a signed WebSocket address to recognised text. Starting only
 * opens the socket; the microphone follows in onConnected, and its chunks go through an AudioInfo
 * sink straight back to the same socket. Replies pass through parseResult and leave as signals. A
 * last result, a service error, a socket error, a disconnect or the user's stop all end the
 * capture. The provider writes into a sink this object owns, so it is stopped before the sink is
 * destroyed.
 */
#include "CVoiceToTextController.h"

#include "AudioInfo.h"
#include "AudioInputProvider.h"
#include "CVDAppSetting.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QSettings>
#include <QUrl>
#include <QWebSocket>

namespace {

const QString ServicePath = QStringLiteral("/v2/iat");
const QString DictationGroup = QStringLiteral("Dictation");
constexpr int SampleRate = 8000;
constexpr int SampleBits = 16;

AudioFormat captureFormat()
{
    AudioFormat format;
    format.sampleRate = SampleRate;
    format.channels = 1;
    format.bitsPerSample = SampleBits;
    return format;
}

} // namespace

CVoiceToTextController::CVoiceToTextController(QObject *parent)
    : QObject(parent)
    , m_service(serviceFromSettings(CVDAppSetting::GetInstance()->getSettingPath()))
    , m_socket(std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::Version13))
    , m_provider(AudioInputProvider::createDefault())
{
    connect(m_socket.get(), &QWebSocket::connected, this, &CVoiceToTextController::onConnected);
    connect(m_socket.get(), &QWebSocket::disconnected, this, &CVoiceToTextController::onDisconnected);
    connect(m_socket.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &CVoiceToTextController::onError);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &CVoiceToTextController::onTextMessageReceived);
}

CVoiceToTextController::~CVoiceToTextController()
{
    // The capture goes first, while its sink and socket still exist.
    stopAudioCapture();
    // The socket can still signal while it is being destroyed, when the provider and the sink are
    // already gone, so no slot may be reached from then on.
    m_socket->disconnect(this);
}

CVoiceToTextController::Service CVoiceToTextController::serviceFromSettings(const QString &settingPath)
{
    QSettings ini(settingPath, QSettings::IniFormat);
    ini.beginGroup(DictationGroup);
    Service service;
    service.scheme = ini.value(QStringLiteral("Scheme"), QStringLiteral("wss")).toString();
    service.host = ini.value(QStringLiteral("Host")).toString();
    // QUrl takes -1 as no port given, which leaves the port out of the address and the scheme's
    // default in force.
    service.port = ini.value(QStringLiteral("Port"), -1).toInt();
    service.appId = ini.value(QStringLiteral("AppId")).toString();
    service.apiKey = ini.value(QStringLiteral("ApiKey")).toString();
    service.apiSecret = ini.value(QStringLiteral("ApiSecret")).toString();
    return service;
}

void CVoiceToTextController::setAudioInputProvider(std::unique_ptr<AudioInputProvider> provider)
{
    // The old provider has to be stopped while it is still alive, before the assignment below
    // destroys it.
    stopAudioCapture();
    m_provider = std::move(provider);
}

bool CVoiceToTextController::hasAudioInput() const
{
    return m_provider && m_provider->hasInputDevice();
}

// Signs host, date and request line with HMAC-SHA256, whose 32 bytes become 44 base64 characters.
// That signature and the API key form the authorization text, which is base64-encoded again as a
// whole. The secret itself never enters the address.
QString CVoiceToTextController::buildSignedUrl(const Service &service, const QDateTime &utc)
{
    // Day and month names have to be English whatever the user's locale. The same string is signed
    // and sent in the query, since a signature over any other text would not match.
    const QString date =
        QLocale(QLocale::English).toString(utc.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")) + QStringLiteral(" GMT");
    const QString origin = QStringLiteral("host: %1\ndate: %2\nGET %3 HTTP/1.1").arg(service.host, date, ServicePath);
    const QByteArray signature = QMessageAuthenticationCode::hash(origin.toUtf8(), service.apiSecret.toUtf8(),
                                                                  QCryptographicHash::Sha256)
                                     .toBase64();
    const QString authorizationOrigin =
        QStringLiteral("api_key=\"%1\", algorithm=\"hmac-sha256\", headers=\"host date request-line\", signature=\"%2\"")
            .arg(service.apiKey, QString::fromLatin1(signature));
    const QByteArray authorization = authorizationOrigin.toUtf8().toBase64();
    QUrl address;
    address.setScheme(service.scheme);
    address.setHost(service.host);
    address.setPort(service.port);
    address.setPath(ServicePath);
    // Both values are percent-encoded: a "+" of the base64 would otherwise read as a blank.
    return address.toString() + QStringLiteral("?authorization=")
           + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(authorization)))
           + QStringLiteral("&date=") + QString::fromLatin1(QUrl::toPercentEncoding(date))
           + QStringLiteral("&host=") + service.host;
}

// An unreadable message or one without a code comes back with valid false. A reply without a data
// object is valid but has hasData false, so an error code can still be read from it.
CVoiceToTextController::Result CVoiceToTextController::parseResult(const QString &message)
{
    Result result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return result;
    const QJsonObject root = document.object();
    if (!root.contains(QStringLiteral("code")))
        return result;
    result.valid = true;
    result.code = root.value(QStringLiteral("code")).toInt();
    const QJsonValue data = root.value(QStringLiteral("data"));
    result.hasData = data.isObject();
    if (!result.hasData)
        return result;
    const QJsonObject dataObject = data.toObject();
    result.status = dataObject.value(QStringLiteral("status")).toInt();
    const QJsonArray words =
        dataObject.value(QStringLiteral("result")).toObject().value(QStringLiteral("ws")).toArray();
    // Joins the pieces in order without separators: a first word holding "ab" and "c" and a second
    // holding "d" give "abcd".
    for (const QJsonValue &word : words) {
        for (const QJsonValue &candidate : word.toObject().value(QStringLiteral("cw")).toArray())
            result.text += candidate.toObject().value(QStringLiteral("w")).toString();
    }
    return result;
}

bool CVoiceToTextController::startXfRecognizerListening()
{
    if (!hasAudioInput())
        return false;
    // Opening is asynchronous, so true means only that a microphone exists and the attempt has
    // begun. Failure arrives later through onError.
    m_socket->open(QUrl(buildSignedUrl(m_service, QDateTime::currentDateTimeUtc()), QUrl::TolerantMode));
    return true;
}

void CVoiceToTextController::stopXfRecognizerListening()
{
    m_connected = false;
    stopAudioCapture();
    closeSocket();
}

void CVoiceToTextController::cancelXfRecognizerListening()
{
    stopXfRecognizerListening();
}

void CVoiceToTextController::onConnected()
{
    qInfo() << "CVoiceToTextController::onConnected";
    m_connected = true;
    startAudioCapture();
}

void CVoiceToTextController::onDisconnected()
{
    qInfo() << "CVoiceToTextController::onDisconnected";
    m_connected = false;
    stopAudioCapture();
}

void CVoiceToTextController::onError(QAbstractSocket::SocketError socketError)
{
    qWarning() << "CVoiceToTextController::onError = " << socketError;
    m_connected = false;
    stopAudioCapture();
    closeSocket();
}

void CVoiceToTextController::onTextMessageReceived(const QString &message)
{
    const Result result = parseResult(message);
    if (!result.valid)
        return;
    if (result.code != 0) {
        qWarning() << "root code=" << result.code;
        stopAudioCapture();
        closeSocket();
        return;
    }
    if (!result.hasData)
        return;
    // Text is passed on before the status is looked at, because the last result may carry words
    // too; listeners get those before recognizerEnd.
    if (!result.text.isEmpty())
        emit recognizerResult(result.text);
    if (result.status == LastResultStatus) {
        emit recognizerEnd();
        stopAudioCapture();
        closeSocket();
    }
}

bool CVoiceToTextController::startAudioCapture()
{
    if (!m_connected || !m_provider)
        return false;
    // Ends an earlier capture before its sink is replaced, as the provider may still be writing to
    // it.
    stopAudioCapture();
    m_audioDevice = std::make_unique<AudioInfo>(captureFormat(), m_socket.get(), m_service.appId);
    // The provider expects an open sink, and a QIODevice refuses writes while closed.
    m_audioDevice->open(QIODevice::WriteOnly);
    m_capturing = m_provider->start(m_audioDevice.get(), captureFormat());
    return m_capturing;
}

void CVoiceToTextController::stopAudioCapture()
{
    // The provider comes first because it holds a bare pointer to the sink. Several paths call
    // this more than once for one dictation, so it must also work with nothing running.
    if (m_provider)
        m_provider->stop();
    m_capturing = false;
    if (m_audioDevice) {
        m_audioDevice->close();
        m_audioDevice.reset();
    }
}

void CVoiceToTextController::closeSocket()
{
    // The close finishes later; onDisconnected then runs and finds the capture already stopped.
    m_socket->close(QWebSocketProtocol::CloseCode(NormalClose), QString());
}
