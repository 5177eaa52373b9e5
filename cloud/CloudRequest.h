#pragma once

#include "HttpRequestRecord.h"
#include "NetworkAccess.h"

#include <QNetworkRequest>

class QHttpMultiPart;
class QNetworkReply;

// The one builder of the cloud clients' requests: the kind a record goes by, the request it
// describes and its sending on the application's road (NetworkAccess).
namespace CloudRequest {

// Redirects followed at most for one request.
constexpr int MaxRedirects = 10;

// The kind its sender named, else by its shape: an answer into a file, a form sent up, or
// an answer.
NetworkAccess::Kind kindOf(const HttpRequestRecord &record);

// The request of record; with manualRedirects its sender follows the hops itself, each
// checked, else Qt follows them, never from https to http.
QNetworkRequest build(const HttpRequestRecord &record, bool manualRedirects = false);

// Sends the record's request, multipart (owned then by the reply) as its body when given,
// under limits.
QNetworkReply *send(const QNetworkRequest &request, const HttpRequestRecord &record, QHttpMultiPart *multipart,
                    const NetworkAccess::Limits &limits);
// The same under the limits of the record's kind.
QNetworkReply *send(const HttpRequestRecord &record, QHttpMultiPart *multipart = nullptr);

} // namespace CloudRequest
