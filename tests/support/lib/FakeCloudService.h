#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

class LoopbackServerThread;

using FakeHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct FakeRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    FakeHeaders headers; // in the order sent
    QByteArray body;

    QString path() const;
    QUrlQuery query() const;
    // The fully decoded value of a query item.
    QString queryValue(const QString &key) const;
    QByteArray header(const QByteArray &name) const; // case-insensitive
    // Everything as one text, for "never contains" checks.
    QByteArray raw() const;
};

// One part of a multipart/form-data body: its header lines and its body.
struct FakePart {
    QList<QByteArray> headerLines;
    QByteArray body;
};

// How the fake answers one route. Bodies may hold "%BASE%", replaced by the service's
// base address when answered.
struct FakeReply {
    enum class Delivery {
        Whole,     // the whole answer at once, then the connection closes
        Stall,     // nothing for stallMs, then the (late) whole answer
        Trickle,   // trickleBytes of the body every trickleIntervalMs
        CutShort,  // the body ends cutBy bytes short of its Content-Length, then closes
        DropAfter, // the connection drops after dropAfter bytes of the raw answer
    };

    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    FakeHeaders headers;
    Delivery delivery = Delivery::Whole;
    int stallMs = 0;
    int trickleBytes = 1;
    int trickleIntervalMs = 0;
    int cutBy = 0;
    int dropAfter = 0;

    // Transfers: how a file route answers a "Range" request.
    enum class Range {
        None,       // the reply as set, Range or not
        Honour,     // 206 with the bytes asked for (200 with all of them without Range)
        Ignore,     // always 200 with the whole body
        WrongStart, // 206 whose Content-Range starts one byte after the bytes asked for
    };
    Range range = Range::None;

    static FakeReply json(const QByteArray &body, int status = 200);
    // The service's envelope {"code":…,"data":…,"result":…}; data may be an object, an
    // array, a marker string ("segment_image_url:…") or a base64 picture.
    static FakeReply envelope(int code, const QJsonValue &data, const QString &result = QString());
    static FakeReply bytes(const QByteArray &body, const QByteArray &contentType);
    // A redirect to location that carries a body of its own.
    static FakeReply redirect(const QByteArray &location, int status = 302);
    // A downloadable file answering Range requests as mode says.
    static FakeReply file(const QByteArray &body, Range mode = Range::Honour);
    // This reply as answered to request (Range applied).
    FakeReply answering(const FakeRequest &request) const;
};

Q_DECLARE_METATYPE(FakeReply)

// Computes a route's answer from the request it answers (called on the service's thread).
using FakeResponder = std::function<FakeReply(const FakeRequest &request)>;

// A stand-in for the cloud service on 127.0.0.1, on its own thread, so that tests
// control every byte on the wire. Answers the endpoints with the service's reply
// shapes, injects faults per route and records every request.
//
// Beyond one standing answer per route (setReply), a test may script a route:
// - useDerivedPictures(): the AI routes answer with pictures made from the uploaded one
//   (FakeCloudEndpoints::derivedRoutes says which), so an answer shows its request;
//   setReply on such a route puts a fixed answer back;
// - queueReplies(): answers used once each, in order, before the standing one returns;
// - holdNext()/release(): the route's next answer waits until the test releases it;
// - setSequence()/finishSequence(): a job record that answers its "running" steps (the
//   last one repeating) until the test finishes it, then its "ready" answer.
// The answer is chosen when the request arrives: queue, then sequence, then responder,
// then the standing answer; a hold delays whichever it is.
class FakeCloudService : public QObject
{
    Q_OBJECT

public:
    FakeCloudService();
    ~FakeCloudService() override;

    // Listens on 127.0.0.1:port (0: a free port).
    bool start(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const;

    // The route's answer from now on; resetRoutes() brings back the standard ones and
    // drops every responder and script.
    void setReply(const QString &path, const FakeReply &reply);
    void setResponder(const QString &path, FakeResponder responder);
    void resetRoutes();

    // The AI routes answer with pictures derived from the request's upload.
    void useDerivedPictures();
    // Serves bytes at a new path of the service; returns its address as "%BASE%/…", for
    // reply bodies.
    QString publish(const QByteArray &bytes, const QByteArray &contentType);

    void queueReplies(const QString &path, const QList<FakeReply> &replies);
    // Holds back the route's next answer (several calls hold several) until release(path);
    // a release before the request arrives cancels one hold.
    void holdNext(const QString &path);
    void release(const QString &path);
    void setSequence(const QString &path, const QList<FakeReply> &running, const FakeReply &ready);
    void finishSequence(const QString &path);

    QList<FakeRequest> requests() const;
    QList<FakeRequest> requestsTo(const QString &path) const;
    void clearRequests();
    // Waits, processing the caller's events, until count requests to path have arrived.
    bool waitForRequests(const QString &path, int count, int timeoutMs) const;
    // Connections the client closed before the answer was complete.
    int abandonedConnections() const;
    // The most answers that were in progress at one time since the last clearRequests().
    int maxConcurrentAnswers() const;

    static QList<FakePart> splitMultipart(const FakeRequest &request);

    // Standard values of the fake's replies, for checks against logs and settings.
    static QByteArray deviceToken();
    static QByteArray loginToken();
    static QByteArray sharePicture();
    // The storage upload token the fake grants.
    static QByteArray uploadToken();

private:
    friend class FakeCloudWorker;
    struct Sequence {
        QList<FakeReply> running;
        FakeReply ready;
        bool finished = false;
    };
    FakeReply replyTo(const FakeRequest &request);
    void record(const FakeRequest &request);
    void countAbandoned();
    void noteAnswer(int delta);

    mutable QMutex m_mutex;
    QMap<QString, FakeReply> m_routes;
    QMap<QString, FakeResponder> m_responders;
    QMap<QString, QList<FakeReply>> m_queues;
    QMap<QString, Sequence> m_sequences;
    int m_published = 0;
    QList<FakeRequest> m_requests;
    int m_abandoned = 0;
    int m_activeAnswers = 0;
    int m_maxActiveAnswers = 0;
    // Last: the worker it stops reads the members above.
    std::unique_ptr<LoopbackServerThread> m_thread;
};
