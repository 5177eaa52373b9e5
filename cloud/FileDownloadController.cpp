/*
 * Runs downloads in a thread pool, at most one listed task per file path. Two maps under m_mutex
 * share the work: m_tasks finds the current task of a path, while m_owned holds each task by
 * serial number until it is deleted. A path can therefore be free again while its old task is
 * still winding down. addTask() starts a task, its callbacks report from the worker thread, and
 * onTaskEnded() deletes it.
 */
#include "FileDownloadController.h"

#include "DownloadTask.h"


namespace {
FileDownloadController *theController = nullptr;

QString textOf(const QVariantMap &params, const char *key)
{
    return params.value(QLatin1String(key)).toString();
}
} // namespace

FileDownloadController::FileDownloadController()
{
    m_pool.setMaxThreadCount(MaxParallel);
}

FileDownloadController::~FileDownloadController()
{
    stopAllTasks();
    if (theController == this)
        theController = nullptr;
}

FileDownloadController *FileDownloadController::instance()
{
    if (!theController)
        theController = new FileDownloadController;
    return theController;
}

void FileDownloadController::addTask(const QString &filePath, const QString &url, const QVariantMap &params)
{
    DownloadTask *task = nullptr;
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        // A path already listed is left to its present task, and the new call's params are
        // dropped.
        if (!m_accepting || m_tasks.count(filePath))
            return;
        task = new DownloadTask;
        serial = ++m_nextSerial;
        m_tasks[filePath] = task;
        m_owned[serial] = task;
        task->setRequestHeaders(m_headers);
    }
    task->setFileName(filePath);
    // The path is released before the signals go out, so a receiver can add it again. The task
    // itself is still alive, because it is deleted only after taskFinished, which follows this
    // callback.
    task->setFinishedCallback([this](bool, int, QString &path) {
        DownloadTask *done = takeTask(path);
        const QList<QVariantMap> all = done ? done->params() : QList<QVariantMap>();
        for (const QVariantMap &map : all)
            emit downloadTest(path, textOf(map, "obj_id"), textOf(map, "imageType"), textOf(map, "strId"));
    });
    task->setUrl(QUrl(url, QUrl::TolerantMode));
    task->setErrorCallback([this](int error, const QString &, QString &path) {
        if (takeTask(path))
            emit downloadFailed(path, error);
    });
    task->setProgressCallback([](qint64, qint64, QString &) {});
    task->setAutoDelete(false);
    // Emitted on the pool thread, the signal is queued to this object's thread, where the deletion
    // then takes place.
    connect(task, &DownloadTask::taskFinished, this, [this, serial] { onTaskEnded(serial); });
    task->addParams(params);
    m_pool.start(task, 0);
}

DownloadTask *FileDownloadController::takeTask(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_tasks.find(path);
    if (it == m_tasks.end())
        return nullptr;
    DownloadTask *task = it->second;
    m_tasks.erase(it);
    return task;
}

void FileDownloadController::stopTask(const QString &filePath)
{
    DownloadTask *task = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_tasks.find(filePath);
        if (it == m_tasks.end())
            return;
        task = it->second;
    }
    // Deleted only on this thread, so still alive here.
    task->stop();
    QMutexLocker lock(&m_mutex);
    auto it = m_tasks.find(filePath);
    // The entry may have changed during the wait, so only this very task is removed, not a
    // successor.
    if (it != m_tasks.end() && it->second == task)
        m_tasks.erase(it); // free for a new attempt that resumes the temporary file
}

void FileDownloadController::setRequestHeaders(const std::map<QString, QString> &headers)
{
    QMutexLocker lock(&m_mutex);
    m_headers = headers;
}

bool FileDownloadController::hasTask(const QString &filePath)
{
    QMutexLocker lock(&m_mutex);
    return m_tasks.count(filePath) > 0;
}

void FileDownloadController::taskFinished(const QString &filename)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_tasks.find(filename);
    if (it != m_tasks.end() && it->second == sender())
        m_tasks.erase(it);
}

void FileDownloadController::onTaskEnded(quint64 serial)
{
    DownloadTask *task = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // A queued end may arrive after stopAllTasks() has taken over the tasks. The serial is
        // then simply not found, whereas a pointer could already be dangling.
        auto it = m_owned.find(serial);
        if (it == m_owned.end())
            return;
        task = it->second;
        m_owned.erase(it);
        auto entry = m_tasks.find(task->fileName());
        if (entry != m_tasks.end() && entry->second == task)
            m_tasks.erase(entry);
    }
    delete task;
}

void FileDownloadController::stopAllTasks()
{
    std::map<quint64, DownloadTask *> owned;
    {
        QMutexLocker lock(&m_mutex);
        m_accepting = false;
        m_tasks.clear();
        // Emptying m_owned makes this function the sole owner, so a late onTaskEnded() deletes
        // nothing twice.
        owned.swap(m_owned);
    }
    // A task taken out of the queue never runs; the others are stopped where they are.
    for (const auto &entry : owned) {
        if (!m_pool.tryTake(entry.second))
            entry.second->stop();
    }
    // stop() returns before run() has ended, as taskFinished is still to be emitted, so the pool
    // must be idle before the tasks are deleted.
    m_pool.waitForDone();
    for (const auto &entry : owned)
        delete entry.second;
}
