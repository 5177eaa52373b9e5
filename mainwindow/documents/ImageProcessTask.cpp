#include "ImageProcessTask.h"

#include <utility>

ImageProcessTask::ImageProcessTask(std::function<void()> work)
    : m_work(std::move(work))
{
    setAutoDelete(true);
}

void ImageProcessTask::run()
{
    if (m_work)
        m_work();
}
