/*
 * Decides by a file lock which process of a user is the first, and carries a later process's paths
 * to it over a local socket. acquire() takes the lock and starts listening; where it returns
 * false, handOver() connects to that server and sends one fixed-size message. The first process
 * keeps the block of the last message, emits messageReceived, and gives the paths out through
 * takeHandover(). Lock and socket share one private folder, so both processes must arrive at the
 * same folder to meet.
 */
#include "PlatformSingleInstance.h"

#include "InstanceHandoffBlock.h"
#include "PlatformPaths.h"

#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint32 HandoverFirst = 2000;
constexpr qint32 HandoverSecond = 2001;
// Two qint32 values of 4 bytes each come before the block: with a block of 4096 bytes a message
// has 4104.
constexpr int MessageHeaderBytes = 8;
constexpr int MessageBytes = MessageHeaderBytes + InstanceHandoffBlock::Size;
// A first process that holds the lock may still be on its way to listening.
constexpr int AnswerWaitMs = 5000;
constexpr int ConnectRetryMs = 100;
constexpr int ConnectTimeoutMs = 1000;

QString withUid(const char *name)
{
    // For user id 1000, "inkvane" becomes "inkvane-1000".
    return QString::fromLatin1(name) + QLatin1Char('-') + QString::number(::getuid());
}

// A real folder (not a link) of this user's that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat status {};
    // lstat looks at a link itself, so a link to a folder fails S_ISDIR. Mode 0700 passes; 0750
    // does not, as one group bit is enough to refuse.
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The block of the last hand-over, kept by the first process until the window takes it.
QByteArray &receivedBlock()
{
    static QByteArray block;
    return block;
}

} // namespace

PlatformSingleInstance::PlatformSingleInstance(QObject *parent)
    : QObject(parent)
{
}

PlatformSingleInstance::~PlatformSingleInstance()
{
    release();
}

QString PlatformSingleInstance::privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    // The result of mkdir is not needed: the folder may exist from an earlier start, and the check
    // after it decides either way.
    const QString own = QDir::tempPath() + QLatin1Char('/') + withUid("inkvane");
    ::mkdir(QFile::encodeName(own).constData(), S_IRWXU);
    // Made by someone else first, or open to others: not ours to trust. The data folder is
    // the user's own, and a start that ran alone there would take another's work.
    if (isPrivateFolder(own))
        return own;
    const QString data = QDir::cleanPath(PlatformPaths::dataFolder());
    if (data.isEmpty() || !QDir().mkpath(data))
        return QString();
    const QString inData = data + QStringLiteral("/run");
    ::mkdir(QFile::encodeName(inData).constData(), S_IRWXU);
    return isPrivateFolder(inData) ? inData : QString();
}

QString PlatformSingleInstance::lockPath()
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + withUid("InkVane_Key") + QStringLiteral(".lock");
}

QString PlatformSingleInstance::serverName()
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + withUid("inkvane_UserInfo");
}

bool PlatformSingleInstance::acquire()
{
    // A lock still held from an earlier call would refuse the new one, since flock treats two
    // separate opens as rivals even within one process.
    release();
    const QString path = lockPath();
    if (path.isEmpty()) {
        qWarning("single instance: no private runtime folder; this start runs on its own");
        m_first = true;
        return true;
    }
    // O_CLOEXEC keeps the descriptor out of programs started from here, which would otherwise hold
    // the lock after this process ends. O_NOFOLLOW refuses a link in the lock file's place.
    m_lockFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (m_lockFd < 0) {
        qWarning("single instance: cannot open %s: %s", qPrintable(path), strerror(errno));
        m_first = true;
        return true;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return false;
    }
    m_first = true;
    receivedBlock().clear();
    // A failure to listen is only logged: the lock alone makes this process the first.
    listen();
    return true;
}

bool PlatformSingleInstance::listen()
{
    // Only the lock's holder gets here: a socket file left by a process that died is stale.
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
                // The socket may deliver a message in pieces, so nothing is read until a whole one
                // is there; several that arrived together are taken in turn.
                while (socket->bytesAvailable() >= MessageBytes) {
                    QDataStream in(socket);
                    // Must match the writer in handOver(): QDataStream is big-endian unless told
                    // otherwise.
                    in.setByteOrder(QDataStream::LittleEndian);
                    qint32 wParam = 0;
                    qint32 lParam = 0;
                    in >> wParam >> lParam;
                    // Stored before the signal, so that a directly connected slot can already call
                    // takeHandover(). A block not yet taken is replaced.
                    receivedBlock() = socket->read(InstanceHandoffBlock::Size);
                    emit messageReceived(wParam, lParam);
                }
            });
        }
    });
    return true;
}

bool PlatformSingleInstance::handOver(const QStringList &paths, bool handOver)
{
    if (!handOver)
        return true;
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out << HandoverFirst << HandoverSecond;
    }
    QByteArray block(InstanceHandoffBlock::Size, '\0');
    InstanceHandoffBlock::write(block.data(), paths, true);
    message += block;

    QLocalSocket socket;
    const QDeadlineTimer deadline(AnswerWaitMs);
    // The deadline is tested only after a failed attempt, so at least one is made, and the last
    // may run up to a second past the 5 seconds.
    for (;;) {
        socket.connectToServer(serverName());
        if (socket.waitForConnected(ConnectTimeoutMs))
            break;
        if (deadline.hasExpired()) {
            qWarning("single instance: the running process does not answer on %s", qPrintable(serverName()));
            return false;
        }
        QThread::msleep(ConnectRetryMs);
    }
    socket.write(message);
    // waitForBytesWritten also returns false when nothing is left to write, so an empty buffer
    // counts as sent.
    const bool sent = socket.waitForBytesWritten(ConnectTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    // Waiting on a socket that has already disconnected would only draw a warning from Qt.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(ConnectTimeoutMs);
    return sent;
}

QStringList PlatformSingleInstance::takeHandover()
{
    QByteArray &block = receivedBlock();
    if (block.size() != InstanceHandoffBlock::Size)
        return {};
    const QStringList paths = InstanceHandoffBlock::readPaths(block.constData());
    // block is a reference, so the mark lands in the kept block and not in a copy.
    InstanceHandoffBlock::markTaken(block.data(), QDateTime::currentSecsSinceEpoch());
    return paths;
}

void PlatformSingleInstance::release()
{
    // The server goes before the lock: once the lock is free another process may listen under the
    // same name, and a late close could remove its socket file.
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    m_first = false;
}
