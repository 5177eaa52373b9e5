// Local-model endpoints: prompt translation, the content check of generated pictures
// and the model package link.
#include "CNetworkUtility.h"

#include "CloudEnvelope.h"
#include "CloudQuery.h"

namespace {
}

// Posts the picture at filePath and answers through replyLocalModelCheckfile with a code and one
// string. Transport failure and a body that is no JSON object look the same to the receiver:
// NetworkFailureCode and an empty string.
void CNetworkUtility::doLocalModelCheckfile(const QString &token, const QString &filePath)
{
    // The service reads the path text and the picture, both under "file".
    newItem()->postMultipart(
        withToken(m_config.checkFileUrl, token), acceptJson(), {{QStringLiteral("file"), filePath}}, filePath,
        [this](QNetworkReply::NetworkError error, const QByteArray &result) {
            const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
            // Every ending answers, so that the waiting page never hangs.
            if (error != QNetworkReply::NoError || !reply.isObject) {
                emit replyLocalModelCheckfile(CloudEnvelope::NetworkFailureCode, QString());
                return;
            }
            // The text sits under "data" when the code is 0 and under "result" otherwise: code 0
            // with "data":"a" emits (0, "a"), code 5 with "result":"b" emits (5, "b"). A missing
            // or non-string member turns into an empty string.
            const char *member = reply.code != 0 ? "result" : "data";
            emit replyLocalModelCheckfile(reply.code, reply.object.value(QLatin1String(member)).toString());
        },
        nullptr, StandardTimeout);
}

void CNetworkUtility::doLocalModelPrompt(const QString &token, const QString &prompt)
{
    const QString url =
        CloudQuery::withItem(withToken(m_config.promptTranslationUrl, token), QStringLiteral("prompt"), prompt);
    newItem()->sendRequest(
        true, url, acceptJson(), QStringLiteral("application/json"), QString(),
        [this, prompt](QNetworkReply::NetworkError error, const QByteArray &result) {
            if (error != QNetworkReply::NoError) {
                // The prompt is captured for this case: the receiver gets its own text back and
                // can go on with it untranslated.
                emit replyLocalModelPrompt(CloudEnvelope::NetworkFailureCode, prompt);
                return;
            }
            const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
            if (!reply.isObject) {
                // The code is the same as for a transport failure, but the text is empty, so the
                // string is what tells the two apart.
                emit replyLocalModelPrompt(CloudEnvelope::NetworkFailureCode, QString());
                return;
            }
            const char *member = reply.code != 0 ? "result" : "data";
            emit replyLocalModelPrompt(reply.code, reply.object.value(QLatin1String(member)).toString());
        },
        nullptr, StandardTimeout);
}

void CNetworkUtility::doGetLMLink(const QString &token)
{
    const QString url =
        CloudQuery::withItem(withToken(m_config.localModelLinkUrl, token), QStringLiteral("source"), CloudEnvelope::ClientSource);
    newItem()->sendRequest(
        false, url, acceptJson(), QStringLiteral("application/json"), QString(),
        [this](QNetworkReply::NetworkError error, const QByteArray &result) { onGetLMLink(error, result); }, nullptr,
        StandardTimeout);
}

void CNetworkUtility::onGetLMLink(QNetworkReply::NetworkError error, const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (error != QNetworkReply::NoError || !reply.isObject) {
        emit getLMLink(CloudEnvelope::NetworkFailureCode, QString(), QString());
        return;
    }
    if (reply.code != 0) {
        // The service's own code goes out with both strings empty, so a receiver must look at the
        // code before it uses the link.
        emit getLMLink(reply.code, QString(), QString());
        return;
    }
    // If "data" is missing or no object, toObject gives an empty one and nothing is emitted below.
    // The test there is for presence: a null "url" still counts as present and arrives as an empty
    // string.
    const QJsonObject data = reply.object.value(QLatin1String("data")).toObject();
    // An answer without both members names no package; the page keeps waiting.
    if (data.contains(QLatin1String("url")) && data.contains(QLatin1String("md5")))
        emit getLMLink(0, data.value(QLatin1String("url")).toString(), data.value(QLatin1String("md5")).toString());
}
