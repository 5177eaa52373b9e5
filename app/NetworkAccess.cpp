#include "NetworkAccess.h"

#include "QueuedNetworkReply.h"
#include "SendOnceDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

constexpr int KindCount = int(NetworkAccess::Kind::Stream) + 1;

// Deadlines and waits a test set in place of a kind's own; 0: none set.
std::atomic<int> testDeadlines[KindCount];
std::atomic<int> testWaits[KindCount];
std::atomic<int> idleManagerMs{NetworkAccess::IdleManagerMs};

constexpr int MaxIdleManagers = NetworkAccess::MaxIdleManagers;
constexpr int MaxPerHost = NetworkAccess::MaxRequestsPerHost;
constexpr int MaxBackgroundPerHost = NetworkAccess::MaxBackgroundPerHost;
const char RefusalProperty[] = "inkvaneNetworkRefusal";

QString hostOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

void refuse(QNetworkReply *reply, QNetworkReply::NetworkError why)
{
    if (reply->isFinished() || reply->property(RefusalProperty).isValid())
        return;
    reply->setProperty(RefusalProperty, int(why));
    reply->abort();
}

// The managers and the requests of one thread. A manager carries one request at a time,
// so that the failure of one connection reaches no other request; the thread's requests
// share the cookie jar and take turns per host.
class NetworkManagerPool : public QObject
{
public:
    // Sends the request on manager and returns its reply.
    using Send = std::function<QNetworkReply *(QNetworkAccessManager *manager)>;

    explicit NetworkManagerPool(QObject *parent = nullptr)
        : QObject(parent)
        , m_jar(new QNetworkCookieJar(this))
    {
        m_sweep.setSingleShot(true);
        connect(&m_sweep, &QTimer::timeout, this, &NetworkManagerPool::sweep);
    }

    // Sends the request of reply now, or once its turn has come.
    void submit(QueuedNetworkReply *reply, Send send, const NetworkAccess::Limits &limits)
    {
        const QString host = hostOf(reply->url());
        const bool background = limits.background;
        QPointer<NetworkManagerPool> self(this);
        reply->setEndCallback([self, host, reply, background](bool started) {
            if (self)
                self->ended(host, reply, started, background);
        });
        Host &entry = m_hosts[host];
        const bool aheadOfIt = !entry.person.isEmpty() || (background && !entry.background.isEmpty());
        if (!aheadOfIt && hasTurn(entry, background)) {
            run(host, reply, send, background);
            return;
        }
        Waiting waiting{reply, std::move(send), QDeadlineTimer(QDeadlineTimer::Forever), nullptr};
        if (limits.waitMs > 0) {
            waiting.until = QDeadlineTimer(limits.waitMs);
            waiting.timer = new QTimer(reply);
            waiting.timer->setSingleShot(true);
            QObject::connect(waiting.timer, &QTimer::timeout, reply,
                             [reply] { refuse(reply, NetworkAccess::NoTurnError); });
            waiting.timer->start(limits.waitMs);
        }
        (background ? entry.background : entry.person).append(std::move(waiting));
    }

private:
    struct Waiting {
        QPointer<QueuedNetworkReply> reply;
        Send send;
        QDeadlineTimer until;
        QPointer<QTimer> timer;
    };
    struct Host {
        int running = 0;
        int runningBackground = 0;
        QList<Waiting> person;
        QList<Waiting> background;
        bool drainPending = false;
    };

    static bool hasTurn(const Host &host, bool background)
    {
        return host.running < MaxPerHost && (!background || host.runningBackground < MaxBackgroundPerHost);
    }

    void run(const QString &host, QueuedNetworkReply *reply, const Send &send, bool background)
    {
        Host &entry = m_hosts[host];
        ++entry.running;
        if (background)
            ++entry.runningBackground;
        QNetworkAccessManager *manager = take();
        QNetworkReply *inner = send(manager);
        QPointer<QNetworkAccessManager> guard(manager);
        auto handedBack = std::make_shared<bool>(false);
        connect(inner, &QNetworkReply::finished, this, [this, guard, inner, handedBack] {
            if (*handedBack || !guard)
                return;
            *handedBack = true;
            giveBack(guard, inner, inner->error() == QNetworkReply::NoError);
        });
        connect(inner, &QObject::destroyed, this, [this, guard, handedBack] {
            if (*handedBack || !guard)
                return;
            *handedBack = true;
            giveBack(guard, nullptr, false);
        });
        reply->start(inner);
    }

    void ended(const QString &host, QueuedNetworkReply *reply, bool started, bool background)
    {
        auto it = m_hosts.find(host);
        if (it == m_hosts.end())
            return;
        Host &entry = it->second;
        if (started) {
            --entry.running;
            if (background)
                --entry.runningBackground;
        } else {
            // It may be going away: never started, it leaves the queue.
            QList<Waiting> &queue = background ? entry.background : entry.person;
            for (int i = 0; i < queue.size(); ++i) {
                if (queue.at(i).reply == reply)
                    queue.removeAt(i--);
            }
        }
        // The next turns are given in a later turn of the event loop: requests given up in
        // this one (a burst of deadlines, an owner deleting its requests) leave the queue
        // first and are never sent.
        if (!entry.drainPending) {
            entry.drainPending = true;
            QMetaObject::invokeMethod(this, [this, host] { drain(host); }, Qt::QueuedConnection);
        }
    }

    // Gives the free turns of host to the requests waiting for them, the person's first.
    void drain(const QString &host)
    {
        auto it = m_hosts.find(host);
        if (it == m_hosts.end())
            return;
        it->second.drainPending = false;
        // Each step may end requests and come back here: the host is looked up again.
        for (;;) {
            it = m_hosts.find(host);
            if (it == m_hosts.end())
                return;
            Host &entry = it->second;
            const bool person = !entry.person.isEmpty() && hasTurn(entry, false);
            if (!person && (entry.background.isEmpty() || !hasTurn(entry, true)))
                break;
            Waiting next = (person ? entry.person : entry.background).takeFirst();
            if (!next.reply || next.reply->isFinished())
                continue;
            if (next.until.hasExpired()) {
                refuse(next.reply, NetworkAccess::NoTurnError);
                continue;
            }
            delete next.timer.data();
            run(host, next.reply, next.send, !person);
        }
        const Host &entry = it->second;
        if (entry.running == 0 && entry.person.isEmpty() && entry.background.isEmpty() && !entry.drainPending)
            m_hosts.erase(it);
    }

    QNetworkAccessManager *take()
    {
        while (!m_idle.isEmpty()) {
            QPointer<QNetworkAccessManager> manager = m_idle.takeLast().manager;
            if (manager)
                return manager;
        }
        auto *manager = new QNetworkAccessManager(this);
        manager->setCookieJar(m_jar);
        m_jar->setParent(this);
        return manager;
    }

    // The manager's request has ended; a clean end lets it carry the next one.
    void giveBack(QNetworkAccessManager *manager, QNetworkReply *reply, bool clean)
    {
        if (clean && m_idle.size() < MaxIdleManagers) {
            IdleManager idle{manager, {}};
            idle.since.start();
            m_idle.append(idle);
            if (!m_sweep.isActive() || m_sweep.remainingTime() > idleManagerMs.load())
                m_sweep.start(idleManagerMs.load());
            return;
        }
        // Its reply may outlive the request and still reach its manager.
        if (reply)
            connect(reply, &QObject::destroyed, manager, &QObject::deleteLater);
        else
            manager->deleteLater();
    }

    // Managers idle for IdleManagerMs go, with their threads and connections; the longest
    // idle ones are at the front.
    void sweep()
    {
        const int life = idleManagerMs.load();
        while (!m_idle.isEmpty() && (!m_idle.first().manager || m_idle.first().since.elapsed() >= life)) {
            if (QNetworkAccessManager *manager = m_idle.takeFirst().manager)
                manager->deleteLater();
        }
        if (!m_idle.isEmpty())
            m_sweep.start(int(qMax<qint64>(1, life - m_idle.first().since.elapsed())));
    }

    struct IdleManager {
        QPointer<QNetworkAccessManager> manager;
        QElapsedTimer since;
    };

    QNetworkCookieJar *m_jar;
    QList<IdleManager> m_idle;
    QTimer m_sweep;
    // A map: its entries stay where they are while others come and go.
    std::map<QString, Host> m_hosts;
};

NetworkManagerPool *pool()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // Gone with the application, never after it; made again for a later one.
        static QPointer<NetworkManagerPool> main;
        if (!main)
            main = new NetworkManagerPool(app);
        return main;
    }
    static QThreadStorage<NetworkManagerPool *> perThread;
    if (!perThread.hasLocalData())
        perThread.setLocalData(new NetworkManagerPool);
    return perThread.localData();
}

// An answer read whole, taken out of the reply as it arrives: Qt's own buffer stays small
// and never holds back the bytes that show an answer is over its limit.
class NetworkAnswerBuffer : public QObject
{
public:
    NetworkAnswerBuffer(QNetworkReply *reply, qint64 maxBytes)
        : QObject(reply)
    {
        connect(reply, &QNetworkReply::readyRead, this, [this, reply, maxBytes] {
            if (!reply->isOpen())
                return;
            bytes += reply->read(qMax<qint64>(0, maxBytes + 1 - bytes.size()));
            if (bytes.size() > maxBytes) {
                bytes.clear();
                refuse(reply, QNetworkReply::UnknownContentError);
            }
        });
    }

    QByteArray bytes;
};

// Bounds the answer while it arrives, whoever reads it and however it is framed, and the
// exchange by its deadline, counted from when it leaves the queue.
QNetworkReply *sendBounded(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                    const NetworkAccess::Limits &limits, const NetworkManagerPool::Send &send,
                    QObject *part = nullptr)
{
    NetworkManagerPool *owner = pool();
    auto *reply = new QueuedNetworkReply(operation, request, owner);
    if (part)
        part->setParent(reply);
    const qint64 maxBytes = limits.maxReplyBytes;
    if (maxBytes > 0) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
            const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && declared.toLongLong() > maxBytes)
                refuse(reply, QNetworkReply::UnknownContentError);
        });
    }
    if (maxBytes > 0 && limits.readWhole)
        new NetworkAnswerBuffer(reply, maxBytes);
    QPointer<QTimer> deadline;
    if (limits.deadlineMs > 0) {
        deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        deadline->setInterval(limits.deadlineMs);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply] { refuse(reply, QNetworkReply::TimeoutError); });
        QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    }
    // Counted as the bytes come, before the caller reads: Qt tells the progress only now and then.
    if (maxBytes > 0 && !limits.readWhole) {
        reply->setArrivalCheck([reply, maxBytes] {
            if (reply->received() > maxBytes)
                refuse(reply, QNetworkReply::UnknownContentError);
        });
    }
    owner->submit(reply, [send, deadline](QNetworkAccessManager *manager) {
        if (deadline)
            deadline->start();
        QNetworkReply *inner = send(manager);
        // Qt 5 passes the size on only to a request it has started: a POST starts in the
        // next turn of the event loop, and without the size its answer's bytes come as
        // fast as they arrive, a chunked answer whole before anyone hears of it. Set once
        // more after that turn and again with the header, it holds.
        const auto bound = [inner] { inner->setReadBufferSize(NetworkAccess::StreamBufferBytes); };
        bound();
        QMetaObject::invokeMethod(inner, bound, Qt::QueuedConnection);
        QObject::connect(inner, &QNetworkReply::metaDataChanged, inner, bound);
        return inner;
    }, limits);
    return reply;
}

} // namespace

NetworkAccess::Limits NetworkAccess::limits(Kind kind)
{
    const int row = qBound(0, int(kind), KindCount - 1);
    Limits limits = defaultLimits(Kind(row));
    if (const int deadline = testDeadlines[row].load())
        limits.deadlineMs = deadline;
    if (const int wait = testWaits[row].load())
        limits.waitMs = wait;
    return limits;
}

void NetworkAccess::setDeadlineForTesting(Kind kind, int ms)
{
    testDeadlines[qBound(0, int(kind), KindCount - 1)].store(qMax(0, ms));
}

void NetworkAccess::setWaitForTesting(Kind kind, int ms)
{
    testWaits[qBound(0, int(kind), KindCount - 1)].store(qMax(0, ms));
}

void NetworkAccess::setIdleManagerLifeForTesting(int ms)
{
    idleManagerMs = ms > 0 ? ms : IdleManagerMs;
}

void NetworkAccess::whenStarted(QNetworkReply *reply, QObject *context, std::function<void()> then)
{
    auto *queued = qobject_cast<QueuedNetworkReply *>(reply);
    if (!queued || queued->isStarted()) {
        then();
        return;
    }
    QObject::connect(queued, &QueuedNetworkReply::started, context, std::move(then));
}

QNetworkReply *NetworkAccess::get(const QNetworkRequest &request, const Limits &limits)
{
    return sendBounded(QNetworkAccessManager::GetOperation, request, limits,
                [request](QNetworkAccessManager *manager) { return manager->get(request); });
}

QNetworkReply *NetworkAccess::post(const QNetworkRequest &request, const QByteArray &body, const Limits &limits)
{
    return sendBounded(QNetworkAccessManager::PostOperation, request, limits, [request, body](QNetworkAccessManager *manager) {
        auto *device = new SendOnceDevice(body, nullptr);
        QNetworkReply *reply = manager->post(request, device);
        device->setParent(reply);
        return reply;
    });
}

QNetworkReply *NetworkAccess::post(const QNetworkRequest &request, QHttpMultiPart *multipart, const Limits &limits)
{
    // The multipart goes with the reply handed out, sent or not.
    QPointer<QHttpMultiPart> form(multipart);
    return sendBounded(
        QNetworkAccessManager::PostOperation, request, limits,
        [request, form](QNetworkAccessManager *manager) { return manager->post(request, form.data()); }, multipart);
}

QNetworkReply::NetworkError NetworkAccess::errorOf(const QNetworkReply *reply)
{
    const QVariant refusal = reply->property(RefusalProperty);
    return refusal.isValid() ? QNetworkReply::NetworkError(refusal.toInt()) : reply->error();
}

bool NetworkAccess::refused(const QNetworkReply *reply)
{
    return reply->property(RefusalProperty).isValid();
}

QByteArray NetworkAccess::body(QNetworkReply *reply)
{
    QByteArray bytes;
    // The buffer has no meta-object of its own for findChild to tell it by.
    for (QObject *child : reply->children()) {
        if (auto *buffer = dynamic_cast<NetworkAnswerBuffer *>(child))
            bytes = std::exchange(buffer->bytes, QByteArray());
    }
    if (reply->isOpen())
        bytes += reply->readAll();
    return bytes;
}
