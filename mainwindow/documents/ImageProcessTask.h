#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QRunnable>

#include <functional>

// A picture's load as background work on the global thread pool, which deletes the task after
// its run. start() hands one to the pool and gives the future that ends once its callable
// returned, so that its asker can await it before anything the callable writes into goes.
class ImageProcessTask : public QRunnable
{
public:
    explicit ImageProcessTask(std::function<void()> work);
    void run() override;

    static QFuture<void> start(std::function<void()> work);

private:
    std::function<void()> m_work;
    QFutureInterface<void> m_done;
};
