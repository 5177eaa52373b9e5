/*
 * Asks a server for upgrade information and passes the parsed reply to m_callback.
 * requestUpgradeInfo returns only when the exchange is over, but waits in a local event loop, so
 * other events of its thread go on meanwhile. Redirects are followed by hand, one request per hop.
 * Network errors, refused redirects, aborts and unparsable replies all end without a callback.
 * abort() reaches the running hop through m_reply and m_loop, which m_flightLock guards.
 */
#include "FileUpdateRequestController.h"

#include "NetworkAccess.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QUrlQuery>

namespace {
// Counts the time without any data, for each hop anew; a slow but steady reply may take longer.
constexpr int InactivityTimeoutMs = 60000;

void readText(const QJsonObject &object, const char *key, QString &field)
{
    // A missing key or another type leaves the field as it was, so the defaults of the response
    // survive.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        field = value.toString();
}

void readNumber(const QJsonObject &object, const char *key, int &field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Only a JSON number counts, not the text "1". A fraction such as 1.5 becomes 0, the default
    // of toInt().
    if (value.isDouble())
        field = value.toInt();
}

QString encoded(const QString &value)
{
    // Keeps a value from breaking the query: 1&2 becomes 1%262, and a plus sign is not read as a
    // space.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

void FileUpdateRequestController::requestUpgradeInfo(const QString &baseUrl, const QString &version,
                                                     const QString &, const QString &osType,
                                                     const QString &source)
{
    QUrl url(baseUrl);
    // Starts from the query already in baseUrl, so its items are kept.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("versionNum"), encoded(version));
    query.addQueryItem(QStringLiteral("osType"), encoded(osType));
    query.addQueryItem(QStringLiteral("source"), encoded(source));
    url.setQuery(query);
    m_url = url;
    m_aborted = false;

    QByteArray body;
    bool answered = false;
    // Hop 0 is the first request, so up to MaxRedirects redirects are followed; one more leaves
    // answered false.
    for (int hop = 0; hop <= MaxRedirects && !m_aborted; ++hop) {
        QNetworkRequest request(m_url);
        // Qt must not follow redirects itself, or the scheme checks below would be skipped.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(InactivityTimeoutMs);
        m_finished = false;
        QEventLoop loop;
        QNetworkReply *reply = NetworkAccess::get(request, NetworkAccess::Kind::Check);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        {
            QMutexLocker lock(&m_flightLock);
            m_reply = reply;
            m_loop = &loop;
        }
        // A quit before exec() is lost, so a reply already finished must not be waited for. An
        // abort made after the block above has queued its quit, which the loop handles once it
        // runs.
        if (!m_aborted && !reply->isFinished())
            loop.exec();
        {
            // The loop lives on this stack and the reply is deleted below, so abort() must lose
            // both pointers first.
            QMutexLocker lock(&m_flightLock);
            m_reply = nullptr;
            m_loop = nullptr;
        }
        m_finished = true;
        const QScopedPointer<QNetworkReply> release(reply);
        if (m_aborted)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            qDebug().noquote() << QStringLiteral("reply error. %1").arg(reply->errorString());
            return;
        }
        const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (target.isValid()) {
            const QUrl next = m_url.resolved(target.toUrl());
            // A request begun over https never goes on over http; the step from http to https is
            // allowed.
            if (m_url.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
                return;
            if (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https"))
                return;
            m_url = next;
            continue;
        }
        body = NetworkAccess::body(reply);
        answered = true;
        break;
    }
    if (!answered)
        return;
    FileUpdateRequestRsp_S rsp;
    if (parseReply(body, rsp) && m_callback)
        m_callback(rsp);
}

void FileUpdateRequestController::abort()
{
    QMutexLocker lock(&m_flightLock);
    m_aborted = true;
    // Queued, so that both calls run in the thread of their object even when abort() comes from
    // another one.
    if (m_reply)
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
}

bool FileUpdateRequestController::parseReply(const QByteArray &body, FileUpdateRequestRsp_S &rsp)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject reply = document.object();
    readNumber(reply, "code", rsp.code);
    // An error code still counts as a parsed reply: the callback gets it with these details.
    if (rsp.code != 0) {
        readText(reply, "result", rsp.result);
        readNumber(reply, "httpStatus", rsp.httpStatus);
        readText(reply, "time", rsp.time);
    }
    // Without a data object this is empty and the reads below change nothing; a time inside it
    // replaces the one read above.
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    readText(data, "time", rsp.time);
    readText(data, "versionNum", rsp.versionNum);
    readText(data, "versionMsg", rsp.versionMsg);
    readText(data, "EReadme", rsp.EReadme);
    readNumber(data, "update", rsp.update);
    readText(data, "url", rsp.url);
    return true;
}
