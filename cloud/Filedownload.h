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
// anything else is an error. The file never grows past the size the answer declares, nor
// into the disk's last FreeRoomReserveBytes (an answer of a declared size that does not fit
// is refused before a byte is written); a part file larger than the file declared, and
// whatever a full disk cut, is thrown away. Made and run on one thread; only stop()
// crosses threads.
class Filedownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int InactivityTimeoutMs = 60000;
    static constexpr int MaxRedirects = 10;
    // Room a download leaves free on its disk.
    static constexpr qint64 FreeRoomReserveBytes = 64LL * 1024 * 1024;
    // The error text of a transfer whose bytes could not be written to disk, a full disk too.
    static const QString WriteFailedText;
    // Tests shorten the inactivity time-out; 0 restores the default.
    static void setInactivityTimeoutForTesting(int ms);
    // Tests give the free room of the disk; -1: the disk's own again.
    static void setFreeRoomForTesting(qint64 bytes);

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
    // Ends the answer with error and throws the part file away; diskFull: for want of room.
    void discard(int error, bool diskFull);
    // Whether the answer of its declared size fits the disk; sets the size the file may reach.
    bool fitsTheDisk(qint64 declaredEnd);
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
    bool m_discardPart = false;
    // The size the file may reach with this answer (-1: not yet known), and whether the
    // disk's room sets it rather than the answer's declared size.
    qint64 m_capBytes = -1;
    bool m_capIsRoom = false;
    int m_failure = QNetworkReply::NoError; // set when we end the reply ourselves
    Step m_step = Step::Done;
    qint64 m_answerStart = 0; // where the current answer's bytes begin in the file
};
