#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QThread;

// The thread of a fake server: its worker (with the worker's sockets) lives there, its
// server listens on 127.0.0.1 only, and the owner reaches the worker by blocking calls.
class LoopbackServerThread
{
public:
    explicit LoopbackServerThread(const QString &name);
    ~LoopbackServerThread();
    LoopbackServerThread(const LoopbackServerThread &) = delete;
    LoopbackServerThread &operator=(const LoopbackServerThread &) = delete;

    // Takes the worker, moves it to a new thread and there makes server (the worker's
    // child) listen on 127.0.0.1:port (0: a free port).
    bool start(QObject *worker, QTcpServer *server, quint16 port);
    quint16 port() const { return m_port; }
    bool isRunning() const { return m_worker != nullptr; }

    // Runs call on the worker's thread and returns when it has run.
    template <typename Worker, typename Call>
    void call(Call call) const
    {
        auto *worker = static_cast<Worker *>(m_worker);
        QMetaObject::invokeMethod(m_worker, [worker, &call] { call(worker); }, Qt::BlockingQueuedConnection);
    }

private:
    QString m_name;
    std::unique_ptr<QThread> m_thread;
    QObject *m_worker = nullptr;
    quint16 m_port = 0;
};
