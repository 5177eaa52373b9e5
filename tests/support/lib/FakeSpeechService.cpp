/*
 * Accepts WebSocket clients whose URL carries a valid HMAC signature and plays scripted result
 * frames back to them. Each new connection is checked by signatureValid() and then either closed
 * and counted as refused, or wired so that each text message is recorded and uses up one scripted
 * result. Everything runs in signal handlers on the owning thread, so the caller's event loop has
 * to run for anything to happen.
 */
#include "FakeSpeechService.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

FakeSpeechService::FakeSpeechService(const QString &apiKey, const QString &apiSecret)
    : m_server(new QWebSocketServer(QStringLiteral("fake-speech"), QWebSocketServer::NonSecureMode, this))
    , m_apiKey(apiKey)
    , m_apiSecret(apiSecret)
{
    connect(m_server, &QWebSocketServer::newConnection, this, &FakeSpeechService::onNewConnection);
}

FakeSpeechService::~FakeSpeechService() = default;

bool FakeSpeechService::start(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 FakeSpeechService::port() const
{
    return m_server->serverPort();
}

bool FakeSpeechService::clientConnected() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

// Recomputes the authorization from the URL's own host, date and path, and compares the whole
// text. The path is signed but the other query items are not. Base64 is applied twice: to the
// signature inside the text and to the text as a whole.
bool FakeSpeechService::signatureValid(const QUrl &url, const QString &apiKey, const QString &apiSecret)
{
    const QUrlQuery query(url);
    const QString date = query.queryItemValue(QStringLiteral("date"), QUrl::FullyDecoded);
    const QString host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    const QByteArray authorization =
        QByteArray::fromBase64(query.queryItemValue(QStringLiteral("authorization"), QUrl::FullyDecoded).toLatin1());
    const QString origin = QStringLiteral("host: %1\ndate: %2\nGET %3 HTTP/1.1").arg(host, date, url.path());
    const QByteArray signature =
        QMessageAuthenticationCode::hash(origin.toUtf8(), apiSecret.toUtf8(), QCryptographicHash::Sha256).toBase64();
    const QString expected =
        QStringLiteral("api_key=\"%1\", algorithm=\"hmac-sha256\", headers=\"host date request-line\", signature=\"%2\"")
            .arg(apiKey, QString::fromLatin1(signature));
    // A missing date is refused even if the signature over the empty value would match.
    return !date.isEmpty() && QString::fromUtf8(authorization) == expected;
}

// Gives each word its own "ws" entry: the words a and b become
// [{"cw":[{"w":"a"}]},{"cw":[{"w":"b"}]}]. With a non-zero code the frame holds only the code, and
// words and status are left out.
QString FakeSpeechService::resultFrame(const QStringList &words, int status, int code)
{
    QJsonArray ws;
    for (const QString &word : words)
        ws.append(QJsonObject{{QStringLiteral("cw"), QJsonArray{QJsonObject{{QStringLiteral("w"), word}}}}});
    QJsonObject root{{QStringLiteral("code"), code}};
    if (code == 0) {
        root.insert(QStringLiteral("data"),
                    QJsonObject{{QStringLiteral("status"), status},
                                {QStringLiteral("result"), QJsonObject{{QStringLiteral("ws"), ws}}}});
    }
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

void FakeSpeechService::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (!signatureValid(socket->requestUrl(), m_apiKey, m_apiSecret)) {
            ++m_refused;
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        ++m_accepted;
        // The latest accepted client is the one clientConnected() reports on. Earlier ones keep
        // their handlers and share the same frame log and result list.
        m_client = socket;
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &message) {
            m_frames.append(message);
            // Results are used once each, in order. When none are left, a message is still
            // recorded but gets no answer.
            if (!m_results.isEmpty())
                socket->sendTextMessage(m_results.takeFirst());
        });
    }
}
