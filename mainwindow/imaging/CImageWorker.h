#pragma once

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QThread>

class CVDRootObject;

// Applies effect preview blocks to an image off the GUI thread. A newer block for the
// object being computed asks it to abandon the older one ("stopimgprocess"). The worker
// only calls the image's preview entry and its stop flag, which the engine makes safe
// to call from here.
class CImageWorker : public QThread {
    Q_OBJECT
public:
    CImageWorker() = default;
    ~CImageWorker() override;

    // GUI thread: hands a block over; starts the thread when it is not running.
    void process(CVDRootObject* object, const QByteArray& block);
    // GUI thread: returns once no run is going on.
    void waitFinished();
    // GUI thread, before the object goes away: a pending block for it is dropped and a
    // block being applied to it is stopped and waited for.
    void releaseTarget(CVDRootObject* object);

    // Interrupts, quits and waits; safe when the thread never ran.
    void stop();

signals:
    void notifyImageProcessing(int nPercent);

protected:
    void run() override;

private:
    static constexpr int RunStarted = 1;
    static constexpr int RunEnded = 100;

    mutable QMutex m_mutex;
    CVDRootObject* m_target = nullptr;
    QPointer<QObject> m_targetGuard;
    CVDRootObject* m_applying = nullptr;
    QByteArray m_block;
    bool m_dirty = false;
    bool m_running = false;
};
