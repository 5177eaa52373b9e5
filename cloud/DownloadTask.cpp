/*
 * Runs one transfer on a pool thread and lets another thread stop it. The transfer reports through
 * the report functions, which pass on to the callbacks until m_stopped is set; m_runMutex guards
 * m_download between run() and stop().
 */
#include "DownloadTask.h"

#include "Filedownload.h"

DownloadTask::DownloadTask() = default;

DownloadTask::~DownloadTask() = default;

void DownloadTask::stop()
{
    m_stopped = true;
    QMutexLocker lock(&m_runMutex);
    if (m_download)
        m_download->stop();
    // Must not be called from a callback on the worker thread, which would then wait for itself.
    while (m_running)
        m_left.wait(&m_runMutex);
}

void DownloadTask::run()
{
    {
        QMutexLocker lock(&m_runMutex);
        if (!m_stopped) {
            // Made here, so that its network access manager belongs to this thread.
            m_download = new Filedownload;
            m_download->setTask(this, m_fileName);
            m_download->setRequestHeaders(m_headers);
            m_download->setUrl(m_url);
            m_running = true;
        }
    }
    if (m_running) {
        m_download->download();
        // Deleted under the lock, so that stop() cannot reach a transfer that is gone.
        QMutexLocker lock(&m_runMutex);
        delete m_download;
        m_download = nullptr;
        m_running = false;
        m_left.wakeAll();
    }
    // Sent even for a stopped task, since the owner waits for it to delete the task.
    emit taskFinished(m_fileName);
}

void DownloadTask::reportFinished(bool success, int received)
{
    if (!m_stopped && m_finished)
        m_finished(success, received, m_fileName);
}

void DownloadTask::reportError(int error, const QString &text)
{
    if (!m_stopped && m_error)
        m_error(error, text, m_fileName);
}

void DownloadTask::reportProgress(qint64 received, qint64 total, qint64 held)
{
    if (!m_stopped && m_progress)
        m_progress(received, total, m_fileName);
    if (!m_stopped && m_heldProgress)
        m_heldProgress(held, received, total);
}
