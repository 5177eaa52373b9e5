/*
 * Runs an HTTP server on the loopback address in its own thread and answers requests from
 * programmable tables. The worker collects a connection's bytes until one request is complete,
 * records it, asks replyTo() for the answer and sends it whole, late, in pieces or broken off, as
 * the reply's delivery says; then the connection closes. Tests set answers and read the request
 * log from their own thread, so that data is guarded by m_mutex. Connections and held answers
 * belong to the worker, and holdNext() and release() reach them through m_thread->call().
 */
#include "FakeCloudService.h"

#include "LoopbackServerThread.h"

#include "FakeCloudEndpointRoutes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

// The transfer routes (FakeCloudTransfers.cpp).
QMap<QString, FakeReply> transferRoutes();

namespace {

// Spliced unescaped into JSON text below, as is the login token, so neither may contain quotes or
// backslashes.
const QByteArray FakeDeviceToken = "fake-device-token-7Qx2";
const QByteArray FakeLoginToken = "fake-login-token-9Kp4";
// A 1 x 1 PNG: what the share link's picture address serves.
const QByteArray SharePng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// An unlisted code still gets a phrase, so the status line stays well formed: 503 becomes "503
// Status".
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// The standard answers, in the shapes the client reads.
QMap<QString, FakeReply> standardRoutes()
{
    const QByteArray ok = R"({"code":0,"result":"ok"})";
    // "/loop" redirects to itself, so a client that follows redirects needs a limit of its own to
    // get out.
    QMap<QString, FakeReply> routes{
        {"/api/v1/pc/pclogin",
         FakeReply::json(R"({"code":0,"data":{"token":")" + FakeLoginToken
                         + R"(","nickName":"Fake User","headimgurl":"%BASE%/avatar.png","account":"fake01",)"
                           R"("flag":1,"createTime":"2026-01-01 08:00:00"}})")},
        // The WeChat account's record once its phone number is bound.
        {"/api/v2/pc/bindphone",
         FakeReply::json(R"({"code":0,"data":{"token":")" + FakeLoginToken
                         + R"(","nickName":"Fake User","account":"fake01","usertype":"1"}})")},
        {"/api/v1/pc/getUserInfo", FakeReply::json(R"({"code":0,"data":{"nickName":"Fake User","account":"fake01"}})")},
        {"/api/v1/user/message/getmessagelist",
         // One message read, one not, for one user.
         FakeReply::json(R"({"code":0,"data":[{"id":3,"uid":101,"status":1,"title":"Welcome",)"
                         R"("describtion":"Hello","createtime":"2026-01-01 08:00:00"},)"
                         R"({"id":8,"uid":101,"status":0,"title":"New brushes",)"
                         R"("describtion":"Three new pencils are ready.","createtime":"2026-01-02 08:00:00"}]})")},
        {"/api/v1/user/message/viewmessage", FakeReply::json(ok)},
        {"/api/v1/spread/getusershareurl",
         FakeReply::json(R"({"code":0,"data":{"url":"%BASE%/share/link.png","shareurl":"%BASE%/s/abc"}})")},
        {"/share/link.png", FakeReply::bytes(SharePng, "image/png")},
        {"/api/v1/common/queryparambyname",
         FakeReply::json(R"({"code":0,"data":[{"name":"messagetimer","value":"60"}]})")},
        {"/api/v1/common/operationInfo/report",
         FakeReply::json(R"({"code":0,"data":{"token":")" + FakeDeviceToken + R"("}})")},
        {"/api/v1/pc/saveloginrecord", FakeReply::json(ok)},
        {"/api/v1/tencent/ads/report", FakeReply::json(ok)},
        {"/api/v1/materials/download", FakeReply::json(ok)},
        {"/api/v1/materials/loveStatus", FakeReply::json(R"({"code":0,"data":[{"id":"m1"},{"id":"m2"}]})")},
        {"/api/v1/pc/feedback", FakeReply::json(ok)},
        {"/api/v1/userFavorite/insert", FakeReply::json(ok)},
        {"/loop", FakeReply::redirect("/loop")},
        // The update check finds nothing newer until a test offers a version.
        {"/upgradePackage/upgrade", FakeReply::json(R"({"code":0,"data":{"versionNum":"0.0.0.0","update":0}})")},
        {"/upgrade/inkvane-setup.run", FakeReply::file("#!/bin/sh\necho fake installer\n")},
    };
    // Order decides on equal paths: these entries replace those above, and the transfer routes
    // replace both.
    routes.insert(FakeCloudEndpoints::routes());
    routes.insert(transferRoutes());
    return routes;
}

} // namespace

// Cuts the query off before decoding, so an encoded question mark stays in the path: "/a%3Fb?x=1"
// gives "/a?b". Route keys are therefore written decoded.
QString FakeRequest::path() const
{
    return QUrl::fromPercentEncoding(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
}

QUrlQuery FakeRequest::query() const
{
    const int mark = target.indexOf('?');
    return mark < 0 ? QUrlQuery() : QUrlQuery(QString::fromLatin1(target.mid(mark + 1)));
}

// Percent escapes are decoded, but "+" stays a plus sign. A missing key gives an empty string, and
// the first of several equal keys wins.
QString FakeRequest::queryValue(const QString &key) const
{
    return query().queryItemValue(key, QUrl::FullyDecoded);
}

// Names match without regard to case and the first match wins. A missing header gives an empty
// array, which toInt() reads as 0.
QByteArray FakeRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

// Put together again from the parsed parts, not the bytes received: the HTTP version is missing
// and spaces around header values are gone. Good for searching a request for some text, not for
// checking its exact form.
QByteArray FakeRequest::raw() const
{
    QByteArray text = method + ' ' + target + "\r\n";
    for (const auto &header : headers)
        text += header.first + ": " + header.second + "\r\n";
    return text + "\r\n" + body;
}

FakeReply FakeReply::json(const QByteArray &body, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// envelope(0, "pass") gives {"code":0,"data":"pass"}. Only a null result leaves the key out; an
// empty but non-null string is written as "".
FakeReply FakeReply::envelope(int code, const QJsonValue &data, const QString &result)
{
    QJsonObject object{{QStringLiteral("code"), code}, {QStringLiteral("data"), data}};
    if (!result.isNull())
        object.insert(QStringLiteral("result"), result);
    return json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

FakeReply FakeReply::bytes(const QByteArray &body, const QByteArray &contentType)
{
    FakeReply reply;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// The location is sent exactly as given, since "%BASE%" is filled in only in bodies. A path such
// as "/loop" is resolved by the client.
FakeReply FakeReply::redirect(const QByteArray &location, int status)
{
    FakeReply reply;
    reply.status = status;
    reply.contentType = "text/html";
    reply.body = "<html><body>moved</body></html>";
    reply.headers = {{"Location", location}};
    return reply;
}

// Lives on the service's thread: accepts, parses and answers connections.
class FakeCloudWorker : public QObject
{
public:
    explicit FakeCloudWorker(FakeCloudService *service)
        : m_service(service)
        , m_server(new QTcpServer(this))
    {
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                accept(socket);
        });
    }

    QTcpServer *server() const { return m_server; }

private:
    // One entry per open socket, from accept() until the disconnect. An entry that is answered but
    // not complete at that point means the client left early.
    struct Connection {
        QByteArray buffer;
        bool answered = false; // the request was complete
        bool complete = false; // the whole answer went out (or the fault was delivered)
    };

    void accept(QTcpSocket *socket)
    {
        m_connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The client left before its answer was finished. finish() won't run for it, so the
            // count raised in read() is lowered here. A client that leaves before its request is
            // complete counts as neither.
            if (m_connections.value(socket).answered && !m_connections.value(socket).complete) {
                m_service->countAbandoned();
                m_service->noteAnswer(-1);
            }
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }

    // Runs once per batch of arriving bytes and returns early until the request is complete; the
    // buffer keeps what came so far.
    void read(QTcpSocket *socket)
    {
        Connection &connection = m_connections[socket];
        connection.buffer += socket->readAll();
        // One request per connection: later bytes are ignored.
        if (connection.answered)
            return;
        const int headerEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        FakeRequest request;
        // Splitting at "\n" leaves a "\r" at the line ends, which the trimming below removes.
        const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
        }
        // The body's length comes from this header alone; without it the request ends at the blank
        // line.
        const int length = request.header("Content-Length").toInt();
        // The 4 is the blank line's "\r\n\r\n". With headers ending at 50 and a length of 10, 64
        // bytes are needed.
        if (connection.buffer.size() < headerEnd + 4 + length)
            return;
        request.body = connection.buffer.mid(headerEnd + 4, length);
        // Last use of the reference into the hash: answering can close the socket, and the
        // disconnect handler then removes the entry.
        connection.answered = true;
        // Recorded before the answer is chosen, so waitForRequests() also sees a request whose
        // answer is held back.
        m_service->record(request);
        m_service->noteAnswer(1);
        const FakeReply reply = m_service->replyTo(request).answering(request);
        const QString path = request.path();
        // The reply was already chosen above, so changing the route while a request is held
        // doesn't affect it. The held answer still counts as active.
        if (m_holds.value(path) > 0) {
            --m_holds[path];
            m_held[path].append({QPointer<QTcpSocket>(socket), reply});
            return;
        }
        answer(socket, reply);
    }

public:
    // Holds add up: two calls keep back the next two requests to the path.
    void hold(const QString &path) { ++m_holds[path]; }

    // Answers the oldest held request. With none waiting it takes back one hold instead, so after
    // two holds and one arrival, the first release answers and the second cancels the unused hold.
    void release(const QString &path)
    {
        QList<Held> &held = m_held[path];
        if (held.isEmpty()) {
            m_holds[path] = qMax(0, m_holds.value(path) - 1);
            return;
        }
        const Held first = held.takeFirst();
        // The pointer is null if the client's socket was deleted while it waited.
        if (first.socket)
            answer(first.socket, first.reply);
    }

private:

    // The length is passed in so that the header can announce the full body even when less of it
    // will be sent.
    QByteArray head(const FakeReply &reply, int length) const
    {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
        if (!reply.contentType.isEmpty())
            text += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto &header : reply.headers)
            text += header.first + ": " + header.second + "\r\n";
        return text + "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
    }

    // Marks first, because closing can run the disconnect handler at once, which would count the
    // connection as abandoned. disconnectFromHost() still sends bytes waiting to be written.
    void finish(QTcpSocket *socket)
    {
        markComplete(socket);
        socket->disconnectFromHost();
    }

    void markComplete(QTcpSocket *socket)
    {
        auto it = m_connections.find(socket);
        // Lowers the active count only once per answer. A missing entry means the disconnect
        // handler has already done it.
        if (it == m_connections.end() || it->complete)
            return;
        it->complete = true;
        m_service->noteAnswer(-1);
    }

    void answer(QTcpSocket *socket, FakeReply reply)
    {
        // Must come before head(), so that Content-Length fits the body with the real address in
        // it.
        reply.body.replace("%BASE%", m_service->baseUrl().toLatin1());
        QPointer<QTcpSocket> guard(socket);
        switch (reply.delivery) {
        case FakeReply::Delivery::Whole:
            socket->write(head(reply, reply.body.size()) + reply.body);
            finish(socket);
            break;
        case FakeReply::Delivery::Stall:
            // The guard matters because the client may leave during the wait. With the worker as
            // context, the timer does nothing once the worker is gone.
            QTimer::singleShot(reply.stallMs, this, [this, guard, reply] {
                if (!guard)
                    return;
                guard->write(head(reply, reply.body.size()) + reply.body);
                finish(guard);
            });
            break;
        case FakeReply::Delivery::Trickle:
            socket->write(head(reply, reply.body.size()));
            trickle(guard, reply.body, reply.trickleBytes, reply.trickleIntervalMs);
            break;
        case FakeReply::Delivery::CutShort:
            // A body of 100 bytes with cutBy 30 is announced as 100, but 70 go out before an
            // orderly close.
            socket->write(head(reply, reply.body.size()) + reply.body.left(reply.body.size() - reply.cutBy));
            finish(socket);
            break;
        case FakeReply::Delivery::DropAfter:
            // The limit counts header bytes too: a 200 reply with dropAfter 10 sends just
            // "HTTP/1.1 2".
            socket->write((head(reply, reply.body.size()) + reply.body).left(reply.dropAfter));
            // abort() throws away unsent bytes, so they are flushed first. Marking comes before it
            // too, as abort() triggers the disconnect handler directly.
            socket->flush();
            markComplete(socket);
            socket->abort();
            break;
        }
    }

    // Sends one piece and schedules itself for the rest: 10 bytes in chunks of 4 go out as 4, 4
    // and 2, with two waits between. The chunk must be above zero, or the rest would not shrink.
    void trickle(QPointer<QTcpSocket> socket, QByteArray rest, int chunk, int intervalMs)
    {
        if (!socket)
            return;
        socket->write(rest.left(chunk));
        rest.remove(0, chunk);
        if (rest.isEmpty()) {
            finish(socket);
            return;
        }
        QTimer::singleShot(intervalMs, this, [=] { trickle(socket, rest, chunk, intervalMs); });
    }

    struct Held {
        QPointer<QTcpSocket> socket;
        FakeReply reply;
    };

    // Not owned; the service has to outlive the worker.
    FakeCloudService *m_service;
    QTcpServer *m_server;
    QHash<QTcpSocket *, Connection> m_connections;
    // Holds not yet used up, by path; the requests they caught wait in m_held.
    QHash<QString, int> m_holds;
    QHash<QString, QList<Held>> m_held;
};

// The answers are in place from here on, but nothing listens until start().
FakeCloudService::FakeCloudService()
    : m_routes(standardRoutes())
    , m_thread(std::make_unique<LoopbackServerThread>(QStringLiteral("FakeCloudService")))
{
}

// Defined here, where LoopbackServerThread is a complete type, as the unique_ptr needs to delete
// it.
FakeCloudService::~FakeCloudService() = default;

bool FakeCloudService::start(quint16 port)
{
    // The service is passed as a plain back pointer, not as a QObject parent, since an object with
    // a parent can't be moved to another thread.
    auto *worker = new FakeCloudWorker(this);
    return m_thread->start(worker, worker->server(), port);
}

quint16 FakeCloudService::port() const
{
    return m_thread->port();
}

// Built from the current port, so it is of use only after a successful start().
QString FakeCloudService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeCloudService::setReply(const QString &path, const FakeReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(path, reply);
    // Without this an earlier responder would go on hiding the new reply. Queued replies and a
    // sequence for the path still come first.
    m_responders.remove(path);
}

void FakeCloudService::setResponder(const QString &path, FakeResponder responder)
{
    QMutexLocker lock(&m_mutex);
    // The stored reply stays underneath, and an empty responder lets it show again.
    m_responders.insert(path, std::move(responder));
}

// Restores answers only. The request log, the counters and the holds stay, and so does the publish
// number, though the published pictures themselves are gone.
void FakeCloudService::resetRoutes()
{
    QMutexLocker lock(&m_mutex);
    m_routes = standardRoutes();
    m_responders.clear();
    m_queues.clear();
    m_sequences.clear();
}

void FakeCloudService::useDerivedPictures()
{
    const QMap<QString, FakeResponder> derived = FakeCloudEndpoints::derivedRoutes(*this);
    // setResponder() locks for each entry, so no lock is taken around the loop.
    for (auto it = derived.cbegin(); it != derived.cend(); ++it)
        setResponder(it.key(), it.value());
}

// Stores the bytes under a new path and returns its address for use in a reply body: the first
// call gives "%BASE%/derived/1", which answer() completes.
QString FakeCloudService::publish(const QByteArray &bytes, const QByteArray &contentType)
{
    QMutexLocker lock(&m_mutex);
    const QString path = QStringLiteral("/derived/%1").arg(++m_published);
    m_routes.insert(path, FakeReply::bytes(bytes, contentType));
    return QStringLiteral("%BASE%") + path;
}

// Adds to what is already queued. Each request to the path uses up one reply; after the last, the
// path's other answers apply again.
void FakeCloudService::queueReplies(const QString &path, const QList<FakeReply> &replies)
{
    QMutexLocker lock(&m_mutex);
    m_queues[path].append(replies);
}

void FakeCloudService::holdNext(const QString &path)
{
    // The holds are kept by the worker without a lock, hence the detour. The lambda refers to the
    // caller's path, so it has to run before this function returns.
    m_thread->call<FakeCloudWorker>([&path](FakeCloudWorker *worker) { worker->hold(path); });
}

void FakeCloudService::release(const QString &path)
{
    m_thread->call<FakeCloudWorker>([&path](FakeCloudWorker *worker) { worker->release(path); });
}

void FakeCloudService::setSequence(const QString &path, const QList<FakeReply> &running, const FakeReply &ready)
{
    QMutexLocker lock(&m_mutex);
    // Replaces an earlier sequence on the path and starts unfinished.
    m_sequences.insert(path, Sequence{running, ready, false});
}

void FakeCloudService::finishSequence(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sequences.find(path);
    if (it != m_sequences.end())
        it->finished = true;
}

// The first source that has something wins: queued replies, then a sequence, then a responder,
// then the stored reply, and last a 404.
FakeReply FakeCloudService::replyTo(const FakeRequest &request)
{
    const QString path = request.path();
    FakeResponder responder;
    {
        QMutexLocker lock(&m_mutex);
        auto queue = m_queues.find(path);
        if (queue != m_queues.end() && !queue->isEmpty())
            return queue->takeFirst();
        auto sequence = m_sequences.find(path);
        if (sequence != m_sequences.end()) {
            if (sequence->finished || sequence->running.isEmpty())
                return sequence->ready;
            // The last running reply is kept and repeated: with A and B the answers are A, B, B
            // and so on until finishSequence() switches to the ready one.
            return sequence->running.size() > 1 ? sequence->running.takeFirst() : sequence->running.first();
        }
        responder = m_responders.value(path);
        if (!responder)
            return m_routes.value(path, FakeReply::json(R"({"code":404,"result":"not found"})", 404));
    }
    // Unlocked: a responder publishes its picture through the service.
    return responder(request);
}

void FakeCloudService::record(const FakeRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

void FakeCloudService::countAbandoned()
{
    QMutexLocker lock(&m_mutex);
    ++m_abandoned;
}

QList<FakeRequest> FakeCloudService::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<FakeRequest> FakeCloudService::requestsTo(const QString &path) const
{
    QList<FakeRequest> found;
    // Works on the copy from requests(), so the worker isn't blocked during the search.
    for (const FakeRequest &request : requests()) {
        if (request.path() == path)
            found.append(request);
    }
    return found;
}

void FakeCloudService::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
    m_abandoned = 0;
    // Starts from the answers still in progress, not from zero: they are active now and will lower
    // the count when they end.
    m_maxActiveAnswers = m_activeAnswers;
}

// Takes +1 when a request is complete and -1 when its answer ends, whether delivered or abandoned.
// The maximum moves only upwards here.
void FakeCloudService::noteAnswer(int delta)
{
    QMutexLocker lock(&m_mutex);
    m_activeAnswers += delta;
    m_maxActiveAnswers = qMax(m_maxActiveAnswers, m_activeAnswers);
}

int FakeCloudService::maxConcurrentAnswers() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxActiveAnswers;
}

// Waits for at least this many complete requests; their answers may still be on the way. Earlier
// requests count too unless clearRequests() was called.
bool FakeCloudService::waitForRequests(const QString &path, int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (requestsTo(path).size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Keeps this thread's events running, since a client living on it couldn't send anything
        // otherwise.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

int FakeCloudService::abandonedConnections() const
{
    QMutexLocker lock(&m_mutex);
    return m_abandoned;
}

// Returns the parts in body order, or an empty list if the content type names no boundary.
QList<FakePart> FakeCloudService::splitMultipart(const FakeRequest &request)
{
    QList<FakePart> parts;
    const QByteArray type = request.header("Content-Type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    // The 9 is the length of "boundary=". An unquoted value is taken to the end of the header, so
    // it has to be the last parameter.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        const int start = pos + delimiter.size();
        // Two dashes after the delimiter mark the end of the whole body.
        if (body.mid(start, 2) == "--")
            break;
        // The line break before a delimiter belongs to the delimiter, so searching for both keeps
        // it out of the part, while a line break of the content's own stays in. A part with no
        // delimiter after it is dropped.
        const int next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(start + 2, next - start - 2); // after the CRLF of the delimiter line
        // The first blank line ends the part's headers; later ones belong to the content. Without
        // one the whole chunk becomes the body.
        const int split = chunk.indexOf("\r\n\r\n");
        FakePart part;
        if (split >= 0) {
            for (const QByteArray &line : chunk.left(split).split('\n'))
                part.headerLines.append(line.trimmed());
            part.body = chunk.mid(split + 4);
        } else {
            part.body = chunk;
        }
        parts.append(part);
        // Steps over the line break, so that pos is on the delimiter itself, as it was after the
        // first search.
        pos = next + 2;
    }
    return parts;
}

// The token in the standard operationInfo/report answer, for comparing with what a client sends
// later.
QByteArray FakeCloudService::deviceToken()
{
    return FakeDeviceToken;
}

// The token that both the login and the phone-binding answers hand out.
QByteArray FakeCloudService::loginToken()
{
    return FakeLoginToken;
}

QByteArray FakeCloudService::sharePicture()
{
    return SharePng;
}
