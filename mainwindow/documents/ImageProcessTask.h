#pragma once

#include <QRunnable>

#include <functional>

// One piece of background work for the global thread pool, which deletes it after the run.
class ImageProcessTask : public QRunnable
{
public:
    explicit ImageProcessTask(std::function<void()> work);
    void run() override;

private:
    std::function<void()> m_work;
};
