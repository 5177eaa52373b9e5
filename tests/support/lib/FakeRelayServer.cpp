/*
 * Relays framed JSON between TCP connections that have registered as users, and logs each frame it
 * takes in. The worker owns the server, the sockets and their receive buffers: bytes gather per
 * socket, read() cuts complete frames out of them, and serve() answers, forwards or drops. The
 * FakeRelayServer object holds the scripted settings, the log and a set of user names, which both
 * threads reach only under its mutex. Work on sockets asked for by a test goes to the worker
 * through the thread's call(). A connection has to register before others can reach it.
 */
#include "FakeRelayServer.h"

#include "LoopbackServerThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// The peer's side of the envelope, written apart from the application's reader so that
// the two check each other.
const QByteArray StartMarker = QByteArrayLiteral("&$#@js~^@[{:");
const QByteArray EndMarker = QByteArrayLiteral(":}]&$~js@#@");
// Used twice in write(): as the longest wait for a piece to be written and as the pause before the
// next one.
constexpr int PieceGapMs = 30;
constexpr int StatusOk = 200;
constexpr int DesktopPlatform = 1;

QByteArray frameOf(const QJsonObject &data)
{
    const QJsonObject top{{QStringLiteral("code"), 0},
                          {QStringLiteral("data"), data},
                          {QStringLiteral("timestamp"), double(QDateTime::currentSecsSinceEpoch())}};
    return StartMarker + QJsonDocument(top).toJson(QJsonDocument::Indented) + EndMarker;
}

// Builds the relay's own answer to a request. It echoes seqid and both users, so the requester can
// match it to what it sent, and names the request in "origmethod". There is no "method" key, which
// is also how serve() tells an answer from a request.
QByteArray answerTo(const QJsonObject &request, int status)
{
    const QString method = request.value(QStringLiteral("method")).toString();
    QJsonObject data{{QStringLiteral("platformfrom"), request.value(QStringLiteral("platformfrom"))},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("origmethod"), method},
                     {QStringLiteral("platformto"), DesktopPlatform},
                     {QStringLiteral("seqid"), request.value(QStringLiteral("seqid"))},
                     {QStringLiteral("userfrom"), request.value(QStringLiteral("userfrom"))},
                     {QStringLiteral("userto"), request.value(QStringLiteral("userto"))},
                     {QStringLiteral("uidfrom"), QString()}};
    if (method == QLatin1String("exchange")) {
        data.insert(QStringLiteral("ipaddr"), QString());
        data.insert(QStringLiteral("ipport"), 0);
    }
    return frameOf(data);
}

} // namespace

// Does the socket work of the relay. Its own tables are used without a lock, so calls into it from
// another thread have to go through LoopbackServerThread::call(); the owner's members need the
// owner's mutex.
class FakeRelayWorker : public QObject
{
public:
    explicit FakeRelayWorker(FakeRelayServer *owner)
        : m_owner(owner)
    {
        connect(m_server, &QTcpServer::newConnection, this, &FakeRelayWorker::accept);
    }

    ~FakeRelayWorker() override
    {
        // Sockets go before the tables their handlers touch.
        const QList<QTcpSocket *> sockets = findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets) {
            // Deleting a connected socket can emit disconnected, whose handler would change the
            // tables and the owner's user set in the middle of this teardown.
            socket->disconnect(this);
            delete socket;
        }
    }

    QTcpServer *server() const { return m_server; }

    // Only starts the close. The disconnected handler set in accept() then clears the tables; a
    // user without a connection is ignored.
    void drop(const QString &user)
    {
        if (QTcpSocket *socket = socketOf(user))
            socket->disconnectFromHost();
    }

    // Sends bytes in pieces cut at the scripted offsets, or whole when split is false. The offsets
    // are copied under the lock so that the waits below do not hold up the test's thread.
    void write(QTcpSocket *socket, const QByteArray &bytes, bool split = true)
    {
        QList<int> offsets;
        if (split) {
            QMutexLocker lock(&m_owner->m_mutex);
            offsets = m_owner->m_splitOffsets;
        }
        int from = 0;
        // The total size as last offset sends whatever remains after the scripted cuts; with no
        // cuts it makes a single write.
        offsets.append(bytes.size());
        for (int offset : qAsConst(offsets)) {
            // Clamping keeps unordered or oversized offsets harmless. For 10 bytes and offsets 4,
            // 2, 50, the pieces are bytes 0-3 and 4-9: the 2 becomes 4 and is skipped, and the 50
            // becomes 10.
            offset = qBound(from, offset, int(bytes.size()));
            if (offset == from)
                continue;
            socket->write(bytes.mid(from, offset - from));
            // The event loop does not run during this loop, so without this wait the pieces would
            // pile up in the socket's buffer and could leave together.
            socket->waitForBytesWritten(PieceGapMs);
            from = offset;
            if (from < bytes.size())
                QThread::msleep(PieceGapMs);
        }
    }

    QTcpSocket *socketOf(const QString &user) const
    {
        for (auto it = m_users.begin(); it != m_users.end(); ++it)
            if (it.value() == user && it.key())
                return it.key();
        return nullptr;
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The entry is taken out first, so the socketOf() check below finds only other
                // connections. If two sockets registered as the same user, the name stays in the
                // owner's set until the last of them closes.
                const QString user = m_users.take(socket);
                m_buffers.remove(socket);
                if (!user.isEmpty() && !socketOf(user)) {
                    QMutexLocker lock(&m_owner->m_mutex);
                    m_owner->m_users.remove(user);
                }
                // Deferred, because this runs inside a signal of the socket, and read() may still
                // ask for its state further up the stack.
                socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket *socket)
    {
        for (;;) {
            // Writing an answer waits for its bytes, and what arrives meanwhile raises no
            // readyRead of its own: it is taken here. Serving may have touched the table.
            QByteArray &buffer = m_buffers[socket];
            buffer.append(socket->readAll());
            const int start = buffer.indexOf(StartMarker);
            // The end marker is looked for only after the start marker, so a stray one in front
            // does not end a frame. An incomplete frame, even one cut inside a marker, stays
            // buffered until more bytes arrive.
            const int end = buffer.indexOf(EndMarker, qMax(start, 0));
            if (start < 0 || end < 0)
                return;
            const QByteArray frame = buffer.mid(start, end + EndMarker.size() - start);
            // Removed before serving, so the frame cannot be taken twice. Anything ahead of the
            // start marker goes too: with start 3 and end 50, the 11-byte end marker gives a
            // 58-byte frame and 61 bytes are removed.
            buffer.remove(0, end + EndMarker.size());
            serve(socket, frame);
            // Serving may have closed the connection and run the disconnected handler. Another
            // round would then create a new buffer entry for a socket that is about to be deleted.
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
    }

    // Decides what becomes of one frame: at most one of a reply to the sender or a target to
    // forward to is set. A body that is not valid JSON yields empty fields, and the frame is
    // logged without being forwarded.
    void serve(QTcpSocket *socket, const QByteArray &frame)
    {
        const QByteArray body = frame.mid(StartMarker.size(), frame.size() - StartMarker.size() - EndMarker.size());
        const QJsonObject data = QJsonDocument::fromJson(body).object().value(QStringLiteral("data")).toObject();
        FakeRelayFrame seen;
        seen.from = m_users.value(socket);
        seen.method = data.value(QStringLiteral("method")).toString();
        seen.status = data.value(QStringLiteral("status")).toInt();
        seen.seqid = data.value(QStringLiteral("seqid")).toString();
        seen.userfrom = data.value(QStringLiteral("userfrom")).toString();
        seen.userto = data.value(QStringLiteral("userto")).toString();
        seen.bytes = frame;

        int exchangeStatus = 0;
        int registerStatus = StatusOk;
        bool dropIt = false;
        {
            // The settings are copied in one go, so the lock is not held while sockets are written
            // to.
            QMutexLocker lock(&m_owner->m_mutex);
            exchangeStatus = m_owner->m_exchangeStatus;
            registerStatus = m_owner->m_registerStatus;
            // Answers have no method, and the setting is empty by default. Without the first test
            // each answer would match it and close its connection.
            dropIt = !seen.method.isEmpty() && seen.method == m_owner->m_dropOnMethod;
        }
        QByteArray reply;
        QTcpSocket *target = nullptr;
        if (dropIt) {
            socket->disconnectFromHost();
        } else if (seen.method == QLatin1String("register")) {
            if (registerStatus == StatusOk) {
                m_users.insert(socket, seen.userfrom);
                QMutexLocker lock(&m_owner->m_mutex);
                m_owner->m_users.insert(seen.userfrom);
            }
            reply = answerTo(data, registerStatus);
        } else if (seen.method == QLatin1String("unregister")) {
            if (m_users.take(socket) == seen.userfrom) {
                QMutexLocker lock(&m_owner->m_mutex);
                m_owner->m_users.remove(seen.userfrom);
            }
            reply = answerTo(data, StatusOk);
        } else if (seen.method == QLatin1String("exchange") && exchangeStatus != 0) {
            reply = answerTo(data, exchangeStatus);
        } else if (seen.method == QLatin1String("send") || seen.method == QLatin1String("exchange")) {
            // If that user has no connection the target stays null: the frame is logged as not
            // forwarded, and the sender gets no answer.
            target = socketOf(seen.userto);
        } else if (seen.method.isEmpty() && data.contains(QStringLiteral("status"))) {
            target = socketOf(seen.userfrom);
        }
        // Logged before anything goes out, so a peer that sees the result finds it logged.
        seen.forwarded = target != nullptr;
        {
            QMutexLocker lock(&m_owner->m_mutex);
            m_owner->m_frames.append(seen);
        }
        if (target)
            write(target, frame);
        if (!reply.isEmpty())
            write(socket, reply);
    }

    FakeRelayServer *m_owner;
    QTcpServer *m_server = new QTcpServer(this); // moves to the relay's thread with its owner
    // The user each socket registered as, used for routing. The owner's m_users repeats only the
    // names, for the test's thread to read.
    QHash<QTcpSocket *, QString> m_users;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

FakeRelayServer::FakeRelayServer()
    : m_thread(std::make_unique<LoopbackServerThread>(QStringLiteral("FakeRelayServer")))
{
}

FakeRelayServer::~FakeRelayServer() = default;

bool FakeRelayServer::start(quint16 port)
{
    auto *worker = new FakeRelayWorker(this);
    return m_thread->start(worker, worker->server(), port);
}

quint16 FakeRelayServer::port() const
{
    return m_thread->port();
}

void FakeRelayServer::setExchangeStatus(int status)
{
    QMutexLocker lock(&m_mutex);
    m_exchangeStatus = status;
}

void FakeRelayServer::setRegisterStatus(int status)
{
    QMutexLocker lock(&m_mutex);
    m_registerStatus = status;
}

void FakeRelayServer::setSplitOffsets(const QList<int> &offsets)
{
    QMutexLocker lock(&m_mutex);
    m_splitOffsets = offsets;
}

void FakeRelayServer::setDropOnMethod(const QString &method)
{
    QMutexLocker lock(&m_mutex);
    m_dropOnMethod = method;
}

void FakeRelayServer::dropConnection(const QString &user)
{
    m_thread->call<FakeRelayWorker>([&user](FakeRelayWorker *worker) { worker->drop(user); });
}

// Goes out in one write, whatever the split offsets are, and does not enter the frame log. Nothing
// is sent if the user has no connection.
void FakeRelayServer::inject(const QString &user, const QByteArray &bytes)
{
    m_thread->call<FakeRelayWorker>([&user, &bytes](FakeRelayWorker *worker) {
        if (QTcpSocket *socket = worker->socketOf(user))
            worker->write(socket, bytes, false);
    });
}

QList<FakeRelayFrame> FakeRelayServer::frames() const
{
    QMutexLocker lock(&m_mutex);
    return m_frames;
}

QStringList FakeRelayServer::registeredUsers() const
{
    QMutexLocker lock(&m_mutex);
    return m_users.values();
}

// Polls the log, which only grows, so count is the total since the server was made and not the
// number of new frames. Events are processed between polls because a client living on the calling
// thread could not send anything otherwise.
bool FakeRelayServer::waitForFrames(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (frames().size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool FakeRelayServer::waitForUsers(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (registeredUsers().size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
