/*
 * Runs preview blocks on a worker thread, with one pending slot guarded by the mutex. process
 * overwrites the slot, so of several blocks arriving during one computation only the last is
 * applied next. run empties the slot in a loop and clears m_running under the same lock that found
 * nothing to do.
 */
#include "CImageWorker.h"

#include "CVDRootObject.h"
#include "EngineCodes.h"

#include <QMutexLocker>

namespace {
const QString StopCommand = QStringLiteral("stopimgprocess");
constexpr int EffectProperty = SpecialProperty::CommandBlock;
} // namespace

CImageWorker::~CImageWorker() { stop(); }

void CImageWorker::stop()
{
    requestInterruption();
    quit();
    wait();
}

void CImageWorker::process(CVDRootObject* object, const QByteArray& block)
{
    QMutexLocker lock(&m_mutex);
    CVDRootObject* previous = m_target;
    m_target = object;
    m_targetGuard = dynamic_cast<QObject*>(object);
    m_block = block;
    m_dirty = true;
    if (!m_running) {
        // Decided under the lock: a finishing run either takes this block or has ended.
        m_running = true;
        lock.unlock();
        wait(); // a run that has just left its loop
        start(QThread::InheritPriority);
        return;
    }
    // Only a newer block for the same object interrupts the computation; after a change of object
    // the older one may finish.
    if (object && previous == object)
        object->execCommand(StopCommand, { true });
}

void CImageWorker::waitFinished() { wait(); }

void CImageWorker::releaseTarget(CVDRootObject* object)
{
    if (!object)
        return;
    bool busy = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_target == object) {
            m_target = nullptr;
            m_targetGuard.clear();
            m_dirty = false;
            m_block.clear();
        }
        busy = m_applying == object;
    }
    // The pending block was dropped first, so the loop cannot pick this object up again while the
    // wait lasts.
    if (!busy)
        return;
    object->execCommand(StopCommand, { true });
    waitFinished();
}

void CImageWorker::run()
{
    emit notifyImageProcessing(RunStarted);
    for (;;) {
        CVDRootObject* target = nullptr;
        QByteArray block;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_dirty || !m_target || !m_targetGuard) {
                m_dirty = false;
                m_applying = nullptr;
                m_running = false;
                break;
            }
            m_dirty = false;
            target = m_target;
            block = m_block;
            m_applying = target;
        }
        // Called without the lock, so process and releaseTarget can still get in and raise the
        // stop flag.
        target->SetSpecialProperty(EffectProperty, block, true);
        target->execCommand(StopCommand, { false });
    }
    emit notifyImageProcessing(RunEnded);
}
