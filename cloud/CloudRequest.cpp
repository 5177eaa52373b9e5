/*
 * Turns a request record into a network request and hands it to NetworkAccess. The short send()
 * does it all in one go: build() makes the request, kindOf() picks the limits and the longer
 * send() chooses post or get.
 */
#include "CloudRequest.h"

#include <QHttpMultiPart>
#include <QNetworkReply>

namespace CloudRequest {

NetworkAccess::Kind kindOf(const HttpRequestRecord &record)
{
    if (record.kind)
        return *record.kind;
    // Tested before the body's form, so a form whose answer goes into a file counts as File, not
    // Upload.
    if (record.intoFile)
        return NetworkAccess::Kind::File;
    return record.bodyForm == HttpRequestRecord::BodyForm::Multipart ? NetworkAccess::Kind::Upload
                                                                     : NetworkAccess::Kind::Answer;
}

QNetworkRequest build(const HttpRequestRecord &record, bool manualRedirects)
{
    QNetworkRequest request(QUrl(record.url, QUrl::TolerantMode));
    if (!record.contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, record.contentType);
    // Raw headers come last, so a "Content-Type" among them replaces the one set above.
    for (auto it = record.rawHeaders.cbegin(); it != record.rawHeaders.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         manualRedirects ? QNetworkRequest::ManualRedirectPolicy
                                         : QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    return request;
}

QNetworkReply *send(const QNetworkRequest &request, const HttpRequestRecord &record, QHttpMultiPart *multipart,
                    const NetworkAccess::Limits &limits)
{
    // A multipart body is posted whatever the record's method says. Without one, any method other
    // than exactly "POST" goes out as a get and record.body is not sent.
    if (multipart)
        return NetworkAccess::post(request, multipart, limits);
    if (record.method == "POST")
        return NetworkAccess::post(request, record.body, limits);
    return NetworkAccess::get(request, limits);
}

QNetworkReply *send(const HttpRequestRecord &record, QHttpMultiPart *multipart)
{
    return send(build(record), record, multipart, NetworkAccess::limits(kindOf(record)));
}

} // namespace CloudRequest
