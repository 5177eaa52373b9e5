/*
 * Encodes query values, appends them to addresses and tells web addresses from others.
 */
#include "CloudQuery.h"

#include <QUrl>
#include <QUrlQuery>

namespace CloudQuery {

QString encoded(const QString &value)
{
    // A null value would drop the "=" of the item.
    const QByteArray bytes = QUrl::toPercentEncoding(value);
    return bytes.isEmpty() ? QStringLiteral("") : QString::fromLatin1(bytes);
}

QString withItem(const QString &url, const QString &key, const QString &value)
{
    QUrl result(url, QUrl::TolerantMode);
    QUrlQuery query(result);
    query.addQueryItem(key, encoded(value));
    result.setQuery(query);
    // FullyEncoded keeps the escapes: query "x=1" with key "k" and value "a&b" ends in
    // "x=1&k=a%26b". Only the value passes through encoded(), not the key.
    return result.toString(QUrl::FullyEncoded);
}

bool isWebAddress(const QString &url)
{
    const QUrl address(url, QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace CloudQuery
