#pragma once

#include <QThread>

// The effect-preview worker thread. It runs an event loop until it is asked to stop;
// the preview jobs come with the effects.
class CImageWorker : public QThread
{
    Q_OBJECT
public:
    CImageWorker() = default;
    ~CImageWorker() override;

    // Interrupts, quits and waits; safe when the thread never ran.
    void stop();

signals:
    void notifyImageProcessing(int nPercent);

protected:
    void run() override;
};
