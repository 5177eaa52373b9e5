#include "ImageProcessTask.h"

#include <QThreadPool>

ImageProcessTask::ImageProcessTask(std::function<void()> work)
    : m_work(std::move(work))
{
    setAutoDelete(true);
    m_done.reportStarted();
}

void ImageProcessTask::run()
{
    if (m_work)
        m_work();
    m_done.reportFinished();
}

QFuture<void> ImageProcessTask::start(std::function<void()> work)
{
    auto *task = new ImageProcessTask(std::move(work));
    QFuture<void> done = task->m_done.future();
    QThreadPool::globalInstance()->start(task);
    return done;
}
