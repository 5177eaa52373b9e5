#include "NetworkAccess.h"

#include "SendOnceDevice.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

constexpr qint64 AnswerMaxBytes = 16 * 1024 * 1024;
constexpr int AnswerDeadlineMs = 120 * 1000;
constexpr qint64 CheckMaxBytes = 1024 * 1024;
constexpr int CheckDeadlineMs = 45 * 1000;
constexpr int UploadDeadlineMs = 10 * 60 * 1000;
// Managers kept waiting for the next request of their thread.
constexpr int MaxIdleManagers = 6;
const char RefusalProperty[] = "inkvaneNetworkRefusal";

// The managers of one thread. A manager carries one request at a time, so that the
// failure of one connection reaches no other request; the thread's requests share the
// cookie jar.
class NetworkManagerPool : public QObject
{
public:
    explicit NetworkManagerPool(QObject *parent = nullptr)
        : QObject(parent)
        , m_jar(new QNetworkCookieJar(this))
    {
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

private:
    QNetworkCookieJar *m_jar;
    QList<QPointer<QNetworkAccessManager>> m_idle;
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
        auto check = [this, reply, maxBytes] {
            const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && declared.toLongLong() > maxBytes)
                refuse(reply, QNetworkReply::UnknownContentError);
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, check);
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

// Bounds the answer while it arrives and hands the manager back when the request ends.
void watch(QNetworkReply *reply, QNetworkAccessManager *manager, const NetworkAccess::Limits &limits)
{
    reply->setReadBufferSize(NetworkAccess::StreamBufferBytes);
    if (limits.maxReplyBytes > 0)
        new NetworkAnswerBuffer(reply, limits.maxReplyBytes);
    if (limits.deadlineMs > 0) {
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply] { refuse(reply, QNetworkReply::TimeoutError); });
        QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
        deadline->start(limits.deadlineMs);
    }
    NetworkManagerPool *owner = pool();
    QPointer<QNetworkAccessManager> guard(manager);
    auto ended = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, owner, [owner, guard, reply, ended] {
        if (*ended || !guard)
            return;
        *ended = true;
        owner->giveBack(guard, reply, reply->error() == QNetworkReply::NoError);
    });
    QObject::connect(reply, &QObject::destroyed, owner, [owner, guard, ended] {
        if (*ended || !guard)
            return;
        *ended = true;
        owner->giveBack(guard, nullptr, false);
    });
}

} // namespace

NetworkAccess::Limits NetworkAccess::limits(Kind kind)
{
    switch (kind) {
    case Kind::Answer:
        return {AnswerMaxBytes, AnswerDeadlineMs};
    case Kind::Check:
        return {CheckMaxBytes, CheckDeadlineMs};
    case Kind::Upload:
        return {AnswerMaxBytes, UploadDeadlineMs};
    case Kind::Stream:
        break;
    }
    return {};
}

QNetworkReply *NetworkAccess::get(const QNetworkRequest &request, const Limits &limits)
{
    QNetworkAccessManager *manager = pool()->take();
    QNetworkReply *reply = manager->get(request);
    watch(reply, manager, limits);
    return reply;
}

QNetworkReply *NetworkAccess::post(const QNetworkRequest &request, const QByteArray &body, const Limits &limits)
{
    QNetworkAccessManager *manager = pool()->take();
    auto *device = new SendOnceDevice(body, nullptr);
    QNetworkReply *reply = manager->post(request, device);
    device->setParent(reply);
    watch(reply, manager, limits);
    return reply;
}

QNetworkReply *NetworkAccess::post(const QNetworkRequest &request, QHttpMultiPart *multipart, const Limits &limits)
{
    QNetworkAccessManager *manager = pool()->take();
    QNetworkReply *reply = manager->post(request, multipart);
    multipart->setParent(reply);
    watch(reply, manager, limits);
    return reply;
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
