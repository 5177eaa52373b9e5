/*
 * Runs a fake server's worker on a thread of its own: start() moves it there and opens the port,
 * and the destructor queues its deletion there before stopping the thread.
 */
#include "LoopbackServerThread.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

LoopbackServerThread::LoopbackServerThread(const QString &name)
    : m_name(name)
{
}

LoopbackServerThread::~LoopbackServerThread()
{
    if (!m_thread)
        return;
    // The worker goes on its own thread as that thread finishes, with its sockets.
    QObject *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->deleteLater(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool LoopbackServerThread::start(QObject *worker, QTcpServer *server, quint16 port)
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(m_name);
    m_worker = worker;
    worker->moveToThread(m_thread.get());
    m_thread->start();
    bool listening = false;
    // Blocking keeps the captured locals alive while the worker's thread fills them, and means the
    // port is known on return.
    QMetaObject::invokeMethod(
        worker,
        [&] {
            listening = server->listen(QHostAddress::LocalHost, port);
            m_port = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}
