// The web API client's shared machinery: managers, addresses, the JSON reply handling
// and the synchronous post.
#include "CHttpApi.h"
#include "CHttpItem.h"

#include "CVDAppSetting.h"
#include "CloudEnvelope.h"
#include "CloudQuery.h"
#include "NetworkAccess.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>

namespace {
std::atomic<int> postOnlyTimeoutMs{CHttpApi::PostOnlyTimeoutMs};
} // namespace

CHttpApi::CHttpApi()
    : QObject(nullptr)
{
}

// Owned replies go with the instance; others outlive it but their handlers, bound to
// it, never run.
CHttpApi::~CHttpApi() = default;

QNetworkReply *CHttpApi::sendOwned(const HttpRequestRecord &record, QHttpMultiPart *multipart,
                                   NetworkAccess::Kind kind)
{
    QNetworkReply *reply = send(record, multipart, kind);
    reply->setParent(this);
    return reply;
}

void CHttpApi::setPostOnlyTimeoutForTesting(int ms)
{
    postOnlyTimeoutMs = ms > 0 ? ms : PostOnlyTimeoutMs;
}

QNetworkRequest CHttpApi::buildRequest(const HttpRequestRecord &record) const
{
    QNetworkRequest request{QUrl(record.url)};
    for (auto it = record.rawHeaders.cbegin(); it != record.rawHeaders.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(CHttpItem::MaxRedirects);
    return request;
}

QNetworkReply *CHttpApi::send(const HttpRequestRecord &record, QHttpMultiPart *multipart, NetworkAccess::Kind kind)
{
    m_lastRequest = record;
    const QNetworkRequest request = buildRequest(record);
    if (multipart)
        return NetworkAccess::post(request, multipart,
                                   kind == NetworkAccess::Kind::Answer ? NetworkAccess::Kind::Upload : kind);
    if (record.method == "POST")
        return NetworkAccess::post(request, record.body, kind);
    return NetworkAccess::get(request, kind);
}

void CHttpApi::handleJsonReply(QNetworkReply *reply, JsonCallback callback)
{
    // Released also when this instance is gone and the handler below never runs.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [reply, callback] {
        QJsonObject object{{QStringLiteral("code"), CloudEnvelope::NetworkFailureCode}};
        if (reply->error() == QNetworkReply::NoError) {
            const CloudEnvelope::Parsed parsed = CloudEnvelope::parse(NetworkAccess::body(reply));
            if (parsed.isJson)
                object = parsed.object;
        }
        CloudEnvelope::handleExpiredLogin(object);
        if (callback)
            callback(object);
    });
}

QUrl CHttpApi::callbackUrl(const QString &path)
{
    return QUrl(slotUrl(path));
}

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

HttpRequestRecord CHttpApi::jsonPost(const QString &url, const QVariantMap &body)
{
    HttpRequestRecord record =
        requestRecord("POST", url, HttpRequestRecord::BodyForm::Json, "Content-Type", "application/json");
    record.body = QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact);
    return record;
}

void CHttpApi::httpGet(const QUrl &url, JsonCallback callback)
{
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

void CHttpApi::bindPhone(const QString &phone, JsonCallback callback)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QString url = CloudQuery::withItem(setting->getBackEndUrl() + QStringLiteral("/api/v2/pc/bindphone"),
                                             QStringLiteral("token"), setting->getWeChatToken());
    httpPostJson(QUrl(url), {{QStringLiteral("phone"), phone}}, std::move(callback));
}

void CHttpApi::httpPostMultiPart(const QUrl &url, QHttpMultiPart *multiPart, JsonCallback callback)
{
    const HttpRequestRecord record = requestRecord("POST", url.toString(QUrl::FullyEncoded),
                                                   HttpRequestRecord::BodyForm::Multipart, "Accept",
                                                   "application/json");
    handleJsonReply(send(record, multiPart), std::move(callback));
}

void CHttpApi::httpPostOnly(const QString &strUrl, const QString &jsonData)
{
    HttpRequestRecord record =
        requestRecord("POST", strUrl, HttpRequestRecord::BodyForm::Json, "Content-Type", "application/json");
    const QJsonDocument document = QJsonDocument::fromJson(jsonData.toUtf8());
    if (!document.isNull())
        record.body = document.toJson(QJsonDocument::Compact);
    record.timeoutSeconds = postOnlyTimeoutMs / 1000;

    QNetworkReply *reply = sendOwned(record, nullptr, NetworkAccess::Kind::Check);
    // The caller waits, so the wait is bounded; a reply still running then is given up.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(postOnlyTimeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished())
        reply->abort();
    if (reply->isOpen())
        reply->readAll();
    reply->deleteLater();
}
