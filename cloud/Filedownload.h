#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <map>

class DownloadTask;
class QFile;

// The HTTP transfer of one download on its worker thread, resumed through target +
// ".tmp": a 206 starting at the bytes held is appended, a 200 starts the file over,
// anything else is an error. Made and run on one thread; only stop() crosses threads.
class Filedownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int InactivityTimeoutMs = 60000;
    static constexpr int MaxRedirects = 10;
    // The error text of a transfer whose bytes could not be written to disk.
    static const QString WriteFailedText;
    // Tests shorten the inactivity time-out; 0 restores the default.
    static void setInactivityTimeoutForTesting(int ms);

    Filedownload();
    ~Filedownload() override;

    void setTask(DownloadTask *task, const QString &filePath);
    void setUrl(const QUrl &url);
    void setRequestHeaders(const std::map<QString, QString> &headers);
    // Runs the transfer to its end (blocking, with a local event loop).
    void download();
    // Any thread: ends the transfer soon, without a callback.
    void stop();

signals:
    void signStop();

public slots:
    void downloadFinished();
    void httpReadyRead();
    void networkReplyProgress(qint64 bytesRead, qint64 totalBytes);

private:
    enum class Step { Done, Redirect };

    void sendRequest();
    // Reads the status once the headers are in; false after aborting a bad answer.
    bool acceptAnswer();
    void fail(int error, const QString &text);
    void onIdle();

    QFile *m_file = nullptr;
    QString m_target = QStringLiteral("tmp.bin");
    QString m_temporary = m_target + QStringLiteral(".tmp");
    QNetworkReply *m_reply = nullptr;
    int m_received = 0;
    QUrl m_url;
    std::map<QString, QString> m_headers;
    DownloadTask *m_task = nullptr;

    std::atomic<bool> m_stopRequested{false};
    QTimer m_idle;
    int m_redirects = 0;
    bool m_answerChecked = false;
    bool m_discardBody = false;
    bool m_writeFailed = false;
    int m_failure = QNetworkReply::NoError; // set when we end the reply ourselves
    Step m_step = Step::Done;
    qint64 m_answerStart = 0; // where the current answer's bytes begin in the file
};
