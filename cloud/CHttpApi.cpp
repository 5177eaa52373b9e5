// The web API client's shared machinery: managers, addresses, the JSON reply handling
// and the synchronous post.
#include "CHttpApi.h"

#include "CVDAppSetting.h"
#include "CloudEnvelope.h"
#include "CloudQuery.h"
#include "CloudRequest.h"
#include "NetworkAccess.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

CHttpApi::CHttpApi()
    : QObject(nullptr)
{
}

// Owned replies go with the instance; others outlive it but their handlers, bound to
// it, never run.
CHttpApi::~CHttpApi() = default;

// Made a child only after sending; Qt requires parent and child to live in the same thread.
QNetworkReply *CHttpApi::sendOwned(const HttpRequestRecord &record, QHttpMultiPart *multipart)
{
    QNetworkReply *reply = send(record, multipart);
    reply->setParent(this);
    return reply;
}

// The record is stored before sending, so lastRequest() describes a request even when its reply
// later fails. Each further send overwrites it.
QNetworkReply *CHttpApi::send(const HttpRequestRecord &record, QHttpMultiPart *multipart)
{
    m_lastRequest = record;
    return CloudRequest::send(record, multipart);
}

// Two connections share the finished signal. The release is tied to the reply and the handler to
// this instance, so destroying the instance cuts only the handler. The release is connected first,
// yet the handler can still read the reply, because deleteLater waits for the event loop.
void CHttpApi::handleJsonReply(QNetworkReply *reply, JsonCallback callback)
{
    // Released also when this instance is gone and the handler below never runs.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [reply, callback] {
        // Starts as a failure and is replaced only by a parsed JSON body, so a network error and
        // an unreadable answer both reach the callback as an object with NetworkFailureCode.
        QJsonObject object{{QStringLiteral("code"), CloudEnvelope::NetworkFailureCode}};
        if (reply->error() == QNetworkReply::NoError) {
            const CloudEnvelope::Parsed parsed = CloudEnvelope::parse(NetworkAccess::body(reply));
            if (parsed.isJson)
                object = parsed.object;
        }
        CloudEnvelope::handleExpiredLogin(object);
        // Calling an empty std::function would throw, so callers may pass none.
        if (callback)
            callback(object);
    });
}

QUrl CHttpApi::callbackUrl(const QString &path)
{
    return QUrl(slotUrl(path));
}

// The token is read at each call, so an address built before a login or logout keeps the old one.
QString CHttpApi::slotUrl(const QString &path)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return CloudQuery::withItem(setting->getBackEndUrl() + path, QStringLiteral("token"), setting->getUserToken());
}

HttpRequestRecord CHttpApi::requestRecord(const QByteArray &method, const QString &url,
                                         HttpRequestRecord::BodyForm form, const char *header, const char *value)
{
    HttpRequestRecord record;
    record.method = method;
    record.url = url;
    record.rawHeaders = {{QLatin1String(header), QLatin1String(value)}};
    record.bodyForm = form;
    return record;
}

void CHttpApi::setPostOnlyTimeoutForTesting(int ms)
{
    NetworkAccess::setDeadlineForTesting(NetworkAccess::Kind::Check, ms);
}

HttpRequestRecord CHttpApi::asCheck(HttpRequestRecord record)
{
    record.kind = NetworkAccess::Kind::Check;
    return record;
}

// Qt's JSON object keeps its keys sorted, so the body does not follow insertion order: b=1, a=2 is
// posted as {"a":2,"b":1}.
HttpRequestRecord CHttpApi::jsonPost(const QString &url, const QVariantMap &body)
{
    HttpRequestRecord record =
        requestRecord("POST", url, HttpRequestRecord::BodyForm::Json, "Content-Type", "application/json");
    record.body = QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact);
    return record;
}

void CHttpApi::httpGet(const QUrl &url, JsonCallback callback)
{
    // The fully encoded form keeps escapes in query values; a decoded one could turn an escaped
    // character back into a separator.
    const HttpRequestRecord record = requestRecord("GET", url.toString(QUrl::FullyEncoded),
                                                   HttpRequestRecord::BodyForm::None, "Content-Type",
                                                   "application/json");
    handleJsonReply(send(record), std::move(callback));
}

void CHttpApi::httpPostJson(const QUrl &url, const QVariantMap &params, JsonCallback callback)
{
    handleJsonReply(send(jsonPost(url.toString(QUrl::FullyEncoded), params)),
                    std::move(callback));
}

// Builds its own address because callbackUrl would put in the user token, while this request is
// identified by the WeChat token.
void CHttpApi::bindPhone(const QString &phone, JsonCallback callback)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QString url = CloudQuery::withItem(setting->getBackEndUrl() + QStringLiteral("/api/v2/pc/bindphone"),
                                             QStringLiteral("token"), setting->getWeChatToken());
    httpPostJson(QUrl(url), {{QStringLiteral("phone"), phone}}, std::move(callback));
}

void CHttpApi::httpPostMultiPart(const QUrl &url, QHttpMultiPart *multiPart, JsonCallback callback)
{
    // Sets only Accept: the Content-Type of a multipart body has to name its boundary, so a fixed
    // one would not fit.
    const HttpRequestRecord record = requestRecord("POST", url.toString(QUrl::FullyEncoded),
                                                   HttpRequestRecord::BodyForm::Multipart, "Accept",
                                                   "application/json");
    handleJsonReply(send(record, multiPart), std::move(callback));
}

// Blocks its caller in a local event loop. Other events are still delivered meanwhile, so slots
// and timers can run before this returns. The answer is read and dropped.
void CHttpApi::httpPostOnly(const QString &strUrl, const QString &jsonData)
{
    HttpRequestRecord record =
        requestRecord("POST", strUrl, HttpRequestRecord::BodyForm::Json, "Content-Type", "application/json");
    // Text that does not parse gives a null document; the request then goes out with the record's
    // body left unset.
    const QJsonDocument document = QJsonDocument::fromJson(jsonData.toUtf8());
    if (!document.isNull())
        record.body = document.toJson(QJsonDocument::Compact);
    // The caller waits: the check's deadline and longest wait bound it.
    record = asCheck(std::move(record));
    // Needs the kind that asCheck has just set, as it is dereferenced here. The division drops the
    // fraction: 2500 ms would become 2 seconds.
    record.timeoutSeconds = NetworkAccess::limits(*record.kind).deadlineMs / 1000;

    QNetworkReply *reply = sendOwned(record);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished will not emit the signal again, so entering the loop would wait for
    // a quit that never comes.
    if (!reply->isFinished())
        loop.exec();
    if (reply->isOpen())
        reply->readAll();
    reply->deleteLater();
}
