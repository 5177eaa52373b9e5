#pragma once

#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QUrl>
#include <QVariantMap>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <map>

class Filedownload;

// One queued or running download, run on a pool thread. The controller deletes it.
class DownloadTask : public QObject, public QRunnable
{
    Q_OBJECT

public:
    using FinishedCallback = std::function<void(bool, int, QString &)>;
    using ErrorCallback = std::function<void(int, const QString &, QString &)>;
    using ProgressCallback = std::function<void(qint64, qint64, QString &)>;
    // The answer's bytes so far and its length, after the bytes the file held before it.
    using HeldProgressCallback = std::function<void(qint64 held, qint64 received, qint64 total)>;

    DownloadTask();
    ~DownloadTask() override;

    void setFileName(const QString &filePath) { m_fileName = filePath; }
    void setUrl(const QUrl &url) { m_url = url; }
    void setRequestHeaders(const std::map<QString, QString> &headers) { m_headers = headers; }
    void setFinishedCallback(FinishedCallback callback) { m_finished = std::move(callback); }
    void setErrorCallback(ErrorCallback callback) { m_error = std::move(callback); }
    void setProgressCallback(ProgressCallback callback) { m_progress = std::move(callback); }
    void setHeldProgressCallback(HeldProgressCallback callback) { m_heldProgress = std::move(callback); }
    void addParams(const QVariantMap &params) { m_params.append(params); }
    QList<QVariantMap> params() const { return m_params; }
    QString fileName() const { return m_fileName; }

    // Returns once the worker has left the transfer; no callback follows. A task not yet
    // started never transfers.
    void stop();
    void run() override;

    // Called by the transfer on the worker thread; silent once stopped.
    void reportFinished(bool success, int received);
    void reportError(int error, const QString &text);
    void reportProgress(qint64 received, qint64 total, qint64 held = 0);

signals:
    void taskFinished(const QString &filename);

private:
    FinishedCallback m_finished;
    ErrorCallback m_error;
    ProgressCallback m_progress;
    HeldProgressCallback m_heldProgress;
    QUrl m_url;
    QString m_fileName;
    std::map<QString, QString> m_headers;
    Filedownload *m_download = nullptr;
    QList<QVariantMap> m_params;

    std::atomic<bool> m_stopped{false};
    QMutex m_runMutex;
    QWaitCondition m_left;
    bool m_running = false;
};
