#pragma once

#include "FileDownloadControllerInterface.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <map>

class DownloadTask;

// The process-wide download service: at most MaxParallel resumable downloads at once on
// a pool of worker threads, each reported once (downloadTest or downloadFailed).
class FileDownloadController : public QObject, public FileDownloadControllerInterface
{
    Q_OBJECT

public:
    static constexpr int MaxParallel = 8;

    FileDownloadController();
    ~FileDownloadController() override;

    // The process-wide controller, made on first use (GUI thread only); whoever deletes
    // it ends it.
    static FileDownloadController *instance();

    void addTask(const QString &filePath, const QString &url, const QVariantMap &params) override;
    void stopTask(const QString &filePath) override;
    void setRequestHeaders(const std::map<QString, QString> &headers) override;
    bool hasTask(const QString &filePath) override;

    // Stops and removes every task and waits for the workers; later tasks are refused.
    void stopAllTasks();

signals:
    // Emitted on a worker thread.
    void downloadTest(QString fileName, const QString &objId, QString type, QString strId = QString());
    void downloadFailed(QString path, int error);

public slots:
    void taskFinished(const QString &filename);

private:
    void onTaskEnded(quint64 serial);
    // Takes the path's task out of the map; null when it is not there.
    DownloadTask *takeTask(const QString &path);

    QThreadPool m_pool;
    std::map<QString, QString> m_headers;
    std::map<QString, DownloadTask *> m_tasks;
    QMutex m_mutex;
    bool m_accepting = true;
    // Every task not yet deleted, by serial, so that a late report never reaches a
    // deleted one.
    std::map<quint64, DownloadTask *> m_owned;
    quint64 m_nextSerial = 0;
};
