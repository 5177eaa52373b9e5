// Server parameters: the values the service steers the client with.
#include "CNetworkUtility.h"

#include "CloudEnvelope.h"

#include <QUrl>
#include <QUrlQuery>

void CNetworkUtility::doQueryParamByName(const QString &name, const QString &systype)
{
    // Values are percent-encoded, so a name with "&" or a blank arrives whole.
    QUrl url(m_config.queryParamByNameUrl, QUrl::TolerantMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(name)));
    query.addQueryItem(QStringLiteral("systype"), QString::fromLatin1(QUrl::toPercentEncoding(systype)));
    url.setQuery(query);
    newItem()->sendRequest(
        false, url.toString(QUrl::FullyEncoded), acceptJson(), QStringLiteral("application/json"), QString(),
        [this, name, systype](QNetworkReply::NetworkError error, const QByteArray &result) {
            onQueryParamByName(name, systype, error, result);
        },
        nullptr, StandardTimeout);
}

void CNetworkUtility::onQueryParamByName(const QString &, const QString &, QNetworkReply::NetworkError,
                                         const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isJson) {
        emit queryParamByName(CloudEnvelope::NetworkFailureCode, QJsonArray());
        return;
    }
    emit queryParamByName(reply.code, reply.object.value(QLatin1String("data")).toArray());
}
