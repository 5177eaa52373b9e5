// Server parameters: the values the service steers the client with.
#include "CNetworkUtility.h"

#include "CloudEnvelope.h"
#include "CloudQuery.h"

// Builds the address from both values and sends no user token with it. The answer comes through
// onQueryParamByName.
void CNetworkUtility::doQueryParamByName(const QString &name, const QString &systype)
{
    // Values are percent-encoded, so a name with "&" or a blank arrives whole.
    const QString url = CloudQuery::withItem(CloudQuery::withItem(m_config.queryParamByNameUrl, QStringLiteral("name"), name),
                                             QStringLiteral("systype"), systype);
    newItem()->sendRequest(
        false, url, acceptJson(), QStringLiteral("application/json"), QString(),
        [this, name, systype](QNetworkReply::NetworkError error, const QByteArray &result) {
            onQueryParamByName(name, systype, error, result);
        },
        nullptr, StandardTimeout);
}

// The signal carries neither name nor systype, so a receiver with several queries open cannot
// match an answer to its question by the arguments.
void CNetworkUtility::onQueryParamByName(const QString &, const QString &, QNetworkReply::NetworkError,
                                         const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject) {
        emit queryParamByName(CloudEnvelope::NetworkFailureCode, QJsonArray());
        return;
    }
    // "data" has to be an array; a single object or a plain value arrives as an empty array under
    // the reply's code.
    emit queryParamByName(reply.code, reply.object.value(QLatin1String("data")).toArray());
}
