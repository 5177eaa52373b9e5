#pragma once

#include <QByteArray>
#include <QMutex>
#include <QNetworkRequest>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class QEventLoop;
class QNetworkReply;
class QWidget;

// Runs the slow start-up steps off the GUI thread once: the update check when the
// update prompt asks for it, then the automatic login with the saved token. Results
// reach the application only through the settings object.
class CStartUpThread : public QThread
{
    Q_OBJECT

public:
    CStartUpThread();
    ~CStartUpThread() override;

    void setMainWindow(QWidget *window);
    // Returns promptly: the reply in flight is aborted and dropped.
    void stop();
    void autoLogin();

    // Applies a login reply body to the settings; bodies of any shape are safe.
    static void applyLoginReply(const QByteArray &body);

protected:
    void run() override;

private:
    // Waits on this thread until the window's first frame is out; false once stopped.
    bool waitForFirstFrame();

    QNetworkRequest m_request;
    QMutex m_wakeLock;
    QWaitCondition m_wakeCondition;
    // Only tested for being set; never used from the thread.
    std::atomic<QWidget *> m_mainWindow{nullptr};
    std::atomic_bool m_stop{false};
    QMutex m_stopLock;
    // What stop() reaches across threads; guarded by the stop lock.
    QNetworkReply *m_reply = nullptr;
    QEventLoop *m_loop = nullptr;
};
