#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWebSocket;
class QWebSocketServer;

// A stand-in for the dictation service on 127.0.0.1, on the caller's thread. A client whose
// URL is not signed with the secret is closed at once; an accepted one has its frames
// recorded, and each frame it sends is answered with the next scripted result frame.
class FakeSpeechService : public QObject
{
    Q_OBJECT

public:
    FakeSpeechService(const QString &apiKey, const QString &apiSecret);
    ~FakeSpeechService() override;

    // Listens on 127.0.0.1:port (0: a free port).
    bool start(quint16 port = 0);
    quint16 port() const;

    void setResults(const QStringList &frames) { m_results = frames; }
    QStringList frames() const { return m_frames; }
    int acceptedClients() const { return m_accepted; }
    int refusedClients() const { return m_refused; }
    bool clientConnected() const;

    // Whether url carries the authorization of the key and secret for its date and host.
    static bool signatureValid(const QUrl &url, const QString &apiKey, const QString &apiSecret);
    // A result frame of the service: words, status and code.
    static QString resultFrame(const QStringList &words, int status, int code = 0);

private:
    void onNewConnection();

    QWebSocketServer *m_server = nullptr;
    QWebSocket *m_client = nullptr;
    QString m_apiKey;
    QString m_apiSecret;
    QStringList m_results;
    QStringList m_frames;
    int m_accepted = 0;
    int m_refused = 0;
};
