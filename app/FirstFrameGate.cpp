#include "FirstFrameGate.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

FirstFrameGate::FirstFrameGate(QObject *parent) : QObject(parent) {}

FirstFrameGate *FirstFrameGate::instance()
{
    // A child of the application, so that its timer goes with the event loop's thread.
    static QPointer<FirstFrameGate> gate;
    if (!gate)
        gate = new FirstFrameGate(QCoreApplication::instance());
    return gate;
}

void FirstFrameGate::arm(int fallbackMs)
{
    if (m_armed && !m_open)
        return;
    m_armed = true;
    m_open = false;
    m_fallback.setSingleShot(true);
    connect(&m_fallback, &QTimer::timeout, this, &FirstFrameGate::open, Qt::UniqueConnection);
    m_fallback.start(fallbackMs);
}

void FirstFrameGate::whenOpen(QObject *context, std::function<void()> work)
{
    if (!work)
        return;
    if (isOpen()) {
        work();
        return;
    }
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, guard = QPointer<QObject>(context), work = std::move(work)]() mutable {
                if (guard)
                    whenOpen(guard, std::move(work));
            },
            Qt::QueuedConnection);
        return;
    }
    m_pending.append({context, std::move(work)});
}

void FirstFrameGate::open()
{
    if (isOpen())
        return;
    m_open = true;
    m_fallback.stop();
    // Work may ask for more work; it runs at once now that the gate is open.
    const QVector<Pending> pending = std::exchange(m_pending, {});
    for (const Pending &item : pending) {
        if (item.context)
            item.work();
    }
    emit opened();
}
