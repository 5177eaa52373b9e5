#pragma once

#include <QNetworkReply>

#include <functional>

class QByteArray;
class QHttpMultiPart;
class QNetworkRequest;

// The one road of every network request of the application.
//
// Each request runs on a manager of its own (managers of the calling thread are reused
// once their request ended cleanly): Qt 5 fails every request queued on a host's
// connection when one answer there is cut short, without ever sending them. A few per
// host are in flight at once; the reply of one that waits for its turn is handed out at
// once all the same. The person's requests go ahead of background ones in a host's queue,
// and background ones never hold a host's last turn. A request given up while it waits is
// never sent, and one that waits longer than its kind allows ends unsent (NoTurnError).
// A body goes out at most once (SendOnceDevice). The answer is bounded while it arrives,
// however it is framed: it is taken out of Qt's small buffer as it comes, and a request
// that brings more than its kind's largest answer, or outlives its deadline (counted from
// when it left the queue), is aborted; errorOf() tells why it ended.
class NetworkAccess
{
public:
    // Each kind's largest answer, deadline, longest wait and turn are in one table (limits()).
    enum class Kind {
        Answer,     // an answer of the service, read whole when it has finished
        Check,      // a small answer a start or a report waits for, in the background
        Upload,     // a form sent up, its answer read whole
        Poll,       // a poll of the service repeated all the time, in the background
        File,       // an answer the caller writes to a file as it arrives
        Stream,     // read by the caller as it arrives (downloads), no cap or deadline of its own
    };

    struct Limits {
        // The largest answer; 0: none.
        qint64 maxReplyBytes = 0;
        // The whole exchange from when the request leaves its queue, however steadily its
        // bytes come; 0: none (the caller's inactivity time-out applies).
        int deadlineMs = 0;
        // Read whole for the caller, who takes it with body(); else the caller reads it as
        // it arrives (Qt buffers StreamBufferBytes at most).
        bool readWhole = false;
        // The longest wait for a turn; 0: none.
        int waitMs = 0;
        // Nobody waits for it at the screen: it waits behind the person's requests.
        bool background = false;
    };

    // A request that waited its kind's longest wait for a turn ends with this, never sent:
    // it is safe to send again.
    static constexpr QNetworkReply::NetworkError NoTurnError = QNetworkReply::TemporaryNetworkFailureError;

    // What Qt buffers at most for a request read as it arrives.
    static constexpr qint64 StreamBufferBytes = 1024 * 1024;
    // Requests of one thread in flight to one host at most, as Qt's own connections per
    // host; the others wait for their turn. Each holds a manager, its thread and its
    // connection; up to as many managers more wait idle for the next request, each for
    // IdleManagerMs at most.
    static constexpr int MaxRequestsPerHost = 6;
    // Background requests leave the last turn of a host to the person's.
    static constexpr int MaxBackgroundPerHost = MaxRequestsPerHost - 1;
    static constexpr int MaxIdleManagers = 6;
    static constexpr int IdleManagerMs = 10 * 1000;

    // Each kind's own limits, the one table; limits() has them with what a test set.
    static constexpr Limits defaultLimits(Kind kind);
    static Limits limits(Kind kind);
    // Tests only: the deadline or the longest wait of kind becomes ms (0: its own again).
    static void setDeadlineForTesting(Kind kind, int ms);
    static void setWaitForTesting(Kind kind, int ms);
    // Tests only: how long a manager waits idle (0: IdleManagerMs again).
    static void setIdleManagerLifeForTesting(int ms);

    static QNetworkReply *get(const QNetworkRequest &request, const Limits &limits);
    static QNetworkReply *get(const QNetworkRequest &request, Kind kind) { return get(request, limits(kind)); }
    static QNetworkReply *post(const QNetworkRequest &request, const QByteArray &body, const Limits &limits);
    static QNetworkReply *post(const QNetworkRequest &request, const QByteArray &body, Kind kind)
    {
        return post(request, body, limits(kind));
    }
    // The multipart becomes a child of the reply.
    static QNetworkReply *post(const QNetworkRequest &request, QHttpMultiPart *multipart, const Limits &limits);
    static QNetworkReply *post(const QNetworkRequest &request, QHttpMultiPart *multipart, Kind kind)
    {
        return post(request, multipart, limits(kind));
    }

    // Calls then, in context's thread, once the request has left its queue and gone out
    // (at once when it has, or is no request of this road); never for one ended unsent.
    static void whenStarted(QNetworkReply *reply, QObject *context, std::function<void()> then);

    // The reply's error, or why the road ended it: UnknownContentError for an answer over
    // its limit, TimeoutError past its deadline, NoTurnError after its longest wait.
    static QNetworkReply::NetworkError errorOf(const QNetworkReply *reply);
    // The answer read whole, once it has finished: a request with a limit is read as it
    // arrives, so its answer is only here, never in the reply's readAll(). Empty once the
    // request was ended early.
    static QByteArray body(QNetworkReply *reply);
    // Whether the road ended the request (over its limit, past its deadline or its wait).
    static bool refused(const QNetworkReply *reply);
};

constexpr NetworkAccess::Limits NetworkAccess::defaultLimits(Kind kind)
{
    constexpr qint64 megabyte = 1024 * 1024;
    constexpr int second = 1000;
    constexpr int minute = 60 * second;
    // Largest answer, deadline, read whole, longest wait for a turn, background.
    switch (kind) {
    case Kind::Answer:
        return {16 * megabyte, 2 * minute, true, 2 * minute, false};
    case Kind::Check:
        return {1 * megabyte, 45 * second, true, 2 * minute, true};
    case Kind::Upload:
        return {16 * megabyte, 10 * minute, true, 2 * minute, false};
    case Kind::Poll:
        return {8 * megabyte, 2 * minute, true, 1 * minute, true};
    case Kind::File:
        return {256 * megabyte, 30 * minute, false, 2 * minute, false};
    case Kind::Stream:
        break;
    }
    return {0, 0, false, 2 * minute, false};
}
