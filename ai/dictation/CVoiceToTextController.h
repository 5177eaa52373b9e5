#pragma once

#include <QAbstractSocket>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class AudioInfo;
class AudioInputProvider;
class QWebSocket;

// Speech to prompt text: while the speech button is held the microphone streams, as 8000 Hz
// mono 16-bit PCM, to the dictation service over a signed WebSocket, and every recognised
// piece of text goes out by itself (the application instance passes both signals on through
// the pad controller).
class CVoiceToTextController : public QObject
{
    Q_OBJECT

public:
    // Where the service is and the credentials it signs with: installation settings, group
    // "Dictation"; never logged.
    struct Service {
        QString scheme;
        QString host;
        int port = -1;
        QString appId;
        QString apiKey;
        QString apiSecret;
    };
    // One result frame as far as the controller reads it.
    struct Result {
        bool valid = false; // JSON with a "code"
        int code = 0;
        bool hasData = false;
        int status = 0;
        QString text;
    };

    explicit CVoiceToTextController(QObject *parent = nullptr);
    ~CVoiceToTextController() override;

    Q_INVOKABLE bool startXfRecognizerListening();
    Q_INVOKABLE void stopXfRecognizerListening();
    Q_INVOKABLE void cancelXfRecognizerListening();

    bool hasAudioInput() const;
    bool isConnected() const { return m_connected; }
    bool isCapturing() const { return m_capturing; }
    Service service() const { return m_service; }
    void setService(const Service &service) { m_service = service; }
    void setAudioInputProvider(std::unique_ptr<AudioInputProvider> provider);

    static Service serviceFromSettings(const QString &settingPath);
    static QString buildSignedUrl(const Service &service, const QDateTime &utc);
    static Result parseResult(const QString &message);

    // The service's status of the last result of a dictation, and the close code used.
    static constexpr int LastResultStatus = 2;
    static constexpr int NormalClose = 1000;

signals:
    void recognizerResult(const QString &text);
    void recognizerEnd();

private slots:
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError socketError);
    void onTextMessageReceived(const QString &message);

private:
    bool startAudioCapture();
    // Stops the microphone and closes the sink, so nothing streams to a closed socket.
    void stopAudioCapture();
    void closeSocket();

    Service m_service;
    std::unique_ptr<QWebSocket> m_socket;
    std::unique_ptr<AudioInputProvider> m_provider;
    std::unique_ptr<AudioInfo> m_audioDevice;
    bool m_connected = false;
    bool m_capturing = false;
};
