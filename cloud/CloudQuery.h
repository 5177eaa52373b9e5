#pragma once

#include <QString>

// Query values of cloud addresses, percent-encoded so that "&", "=", "+", "#" and "%"
// arrive whole.
namespace CloudQuery {

// The value ready for QUrlQuery::addQueryItem; an empty value still gives "key=".
QString encoded(const QString &value);

// url with one more query item key=value.
QString withItem(const QString &url, const QString &key, const QString &value);

// An address a reply or a caller hands over may only be fetched over http or https.
bool isWebAddress(const QString &url);

} // namespace CloudQuery
