#include "NetworkAccess.h"

#include "QueuedNetworkReply.h"
#include "SendOnceDevice.h"

#include <QCoreApplication>
#include <QHash>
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
#include <memory>
#include <utility>

namespace {

constexpr qint64 KindMegabyte = 1024 * 1024;
constexpr int KindSecond = 1000;
constexpr int KindMinute = 60 * KindSecond;

// Every kind's largest answer and deadline, in the order of NetworkAccess::Kind.
constexpr NetworkAccess::Limits KindLimits[] = {
    {16 * KindMegabyte, 2 * KindMinute, true},    // Answer
    {1 * KindMegabyte, 45 * KindSecond, true},    // Check
    {16 * KindMegabyte, 10 * KindMinute, true},   // Upload
    {8 * KindMegabyte, 2 * KindMinute, true},     // Poll
    {256 * KindMegabyte, 30 * KindMinute, false}, // File
    {0, 0, false},                                // Stream
};
constexpr int KindCount = int(sizeof KindLimits / sizeof KindLimits[0]);
static_assert(KindCount == int(NetworkAccess::Kind::Stream) + 1, "one row per kind");

// Deadlines a test set in place of a kind's own; 0: none set.
std::atomic<int> testDeadlines[KindCount];

constexpr int MaxIdleManagers = NetworkAccess::MaxIdleManagers;
constexpr int MaxPerHost = NetworkAccess::MaxRequestsPerHost;
const char RefusalProperty[] = "inkvaneNetworkRefusal";

QString hostOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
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
    }

    // Sends the request of reply now, or once a request to its host has ended.
    void submit(QueuedNetworkReply *reply, Send send)
    {
        const QString host = hostOf(reply->url());
        QPointer<NetworkManagerPool> self(this);
        reply->setEndCallback([self, host, reply](bool started) {
            if (self)
                self->ended(host, reply, started);
        });
        if (m_running.value(host) < MaxPerHost)
            run(host, reply, send);
        else
            m_waiting[host].append({reply, std::move(send)});
    }

private:
    struct Waiting {
        QPointer<QueuedNetworkReply> reply;
        Send send;
    };

    void run(const QString &host, QueuedNetworkReply *reply, const Send &send)
    {
        ++m_running[host];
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

    void ended(const QString &host, QueuedNetworkReply *reply, bool started)
    {
        QList<Waiting> &queue = m_waiting[host];
        if (started) {
            if (--m_running[host] <= 0)
                m_running.remove(host);
        } else {
            // It may be going away: never started, it leaves the queue.
            for (int i = 0; i < queue.size(); ++i) {
                if (queue.at(i).reply == reply)
                    queue.removeAt(i--);
            }
        }
        while (m_running.value(host) < MaxPerHost && !queue.isEmpty()) {
            const Waiting next = queue.takeFirst();
            if (next.reply && !next.reply->isFinished())
                run(host, next.reply, next.send);
        }
        if (queue.isEmpty())
            m_waiting.remove(host);
    }

    QNetworkAccessManager *take()
    {
        while (!m_idle.isEmpty()) {
            QPointer<QNetworkAccessManager> manager = m_idle.takeLast();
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
            m_idle.append(manager);
            return;
        }
        // Its reply may outlive the request and still reach its manager.
        if (reply)
            connect(reply, &QObject::destroyed, manager, &QObject::deleteLater);
        else
            manager->deleteLater();
    }

    QNetworkCookieJar *m_jar;
    QList<QPointer<QNetworkAccessManager>> m_idle;
    QHash<QString, int> m_running;
    QHash<QString, QList<Waiting>> m_waiting;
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

void refuse(QNetworkReply *reply, QNetworkReply::NetworkError why)
{
    if (reply->isFinished() || reply->property(RefusalProperty).isValid())
        return;
    reply->setProperty(RefusalProperty, int(why));
    reply->abort();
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
// exchange by its deadline, counted from the call: a turn waited for is part of it.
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
    if (limits.deadlineMs > 0) {
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply] { refuse(reply, QNetworkReply::TimeoutError); });
        QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
        deadline->start(limits.deadlineMs);
    }
    const bool counted = maxBytes > 0 && !limits.readWhole;
    owner->submit(reply, [reply, send, counted, maxBytes](QNetworkAccessManager *manager) {
        QNetworkReply *inner = send(manager);
        // Qt 5 passes the size on only to a request it has started: a POST starts in the
        // next turn of the event loop, and without the size its answer's bytes come as
        // fast as they arrive, a chunked answer whole before anyone hears of it. Set once
        // more after that turn and again with the header, it holds.
        const auto bound = [inner] { inner->setReadBufferSize(NetworkAccess::StreamBufferBytes); };
        bound();
        QMetaObject::invokeMethod(inner, bound, Qt::QueuedConnection);
        QObject::connect(inner, &QNetworkReply::metaDataChanged, inner, bound);
        // Counted here, before the caller reads: Qt tells the progress only now and then.
        if (counted) {
            QObject::connect(inner, &QNetworkReply::readyRead, reply, [reply, maxBytes] {
                if (reply->received() > maxBytes)
                    refuse(reply, QNetworkReply::UnknownContentError);
            });
        }
        return inner;
    });
    return reply;
}

} // namespace

NetworkAccess::Limits NetworkAccess::limits(Kind kind)
{
    const int row = qBound(0, int(kind), KindCount - 1);
    Limits limits = KindLimits[row];
    if (const int deadline = testDeadlines[row].load())
        limits.deadlineMs = deadline;
    return limits;
}

void NetworkAccess::setDeadlineForTesting(Kind kind, int ms)
{
    testDeadlines[qBound(0, int(kind), KindCount - 1)].store(qMax(0, ms));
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
