#include "PlatformSingleInstance.h"

#include "InstanceHandoffBlock.h"

#include <QDataStream>
#include <QDateTime>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSystemSemaphore>
#include <cstring>
#include <unistd.h>

namespace {
QString withUid(const char *name)
{
    return QString::fromLatin1(name) + QLatin1Char('-') + QString::number(::getuid());
}
constexpr int ConnectTimeoutMs = 1000;
} // namespace

PlatformSingleInstance::PlatformSingleInstance(QObject *parent)
    : QObject(parent)
{
}

PlatformSingleInstance::~PlatformSingleInstance()
{
    release();
}

QString PlatformSingleInstance::semaphoreKey() { return withUid("InkVane_Key"); }
QString PlatformSingleInstance::blockKey() { return withUid("InkVane_One"); }
QString PlatformSingleInstance::serverName() { return withUid("inkvane_UserInfo"); }

bool PlatformSingleInstance::firstInstanceAnswers()
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    return socket.waitForConnected(ConnectTimeoutMs);
}

bool PlatformSingleInstance::acquire()
{
    QSystemSemaphore semaphore(semaphoreKey(), 1, QSystemSemaphore::Open);
    semaphore.acquire();
    m_block = std::make_unique<QSharedMemory>(blockKey());
    m_first = m_block->create(InstanceHandoffBlock::Size, QSharedMemory::ReadWrite);
    if (!m_first && m_block->error() == QSharedMemory::AlreadyExists && !firstInstanceAnswers()) {
        // A System V block outlives a killed process; the last detach removes it.
        QSharedMemory stale(blockKey());
        if (stale.attach())
            stale.detach();
        m_first = m_block->create(InstanceHandoffBlock::Size, QSharedMemory::ReadWrite);
    }
    if (m_first) {
        std::memset(m_block->data(), 0, InstanceHandoffBlock::Size);
        listen();
    } else {
        m_block.reset();
    }
    semaphore.release();
    return m_first;
}

bool PlatformSingleInstance::listen()
{
    QLocalServer::removeServer(serverName());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName())) {
        qWarning("single instance: cannot listen on %s: %s", qPrintable(serverName()),
                 qPrintable(m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->bytesAvailable() >= 8) {
                    QDataStream in(socket);
                    in.setByteOrder(QDataStream::LittleEndian);
                    qint32 wParam = 0;
                    qint32 lParam = 0;
                    in >> wParam >> lParam;
                    emit messageReceived(wParam, lParam);
                }
            });
        }
    });
    return true;
}

void PlatformSingleInstance::handOver(const QStringList &paths, bool handOver)
{
    QSharedMemory block(blockKey());
    if (block.attach(QSharedMemory::ReadWrite)) {
        block.lock();
        InstanceHandoffBlock::write(static_cast<char *>(block.data()), paths, handOver);
        block.unlock();
    }
    if (!handOver)
        return;
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(ConnectTimeoutMs))
        return;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint32(2000) << qint32(2001);
    socket.write(message);
    socket.waitForBytesWritten(ConnectTimeoutMs);
    socket.disconnectFromServer();
}

QStringList PlatformSingleInstance::takeHandover()
{
    QSharedMemory block(blockKey());
    if (!block.attach(QSharedMemory::ReadWrite))
        return {};
    block.lock();
    char *data = static_cast<char *>(block.data());
    const QStringList paths = InstanceHandoffBlock::readPaths(data);
    InstanceHandoffBlock::markTaken(data, QDateTime::currentSecsSinceEpoch());
    block.unlock();
    return paths;
}

void PlatformSingleInstance::release()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_block.reset();
    m_first = false;
}
