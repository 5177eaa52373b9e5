// Account and message endpoints: login, profile, message list, mark read, share link.
#include "CNetworkUtility.h"

#include "CVDAppSetting.h"
#include "CloudEnvelope.h"
#include "CloudSaveStep.h"
#include "Log.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace {
constexpr int MessagePageLimit = 10;
// Pages count from 1 in this request, and no later page is asked for.
constexpr int MessageFirstPage = 1;
} // namespace

// The one POST here whose address has no token, because the token comes only with its answer.
void CNetworkUtility::doLogin(const QString &account, const QString &password)
{
    const QVariantMap body{{QStringLiteral("account"), account},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("source"), CloudEnvelope::ClientSource},
                           {QStringLiteral("terminalCode"), CVDAppSetting::GetInstance()->getTerminalCode()}};
    postJson(m_config.loginUrl, body, StandardTimeout,
             [this](QNetworkReply::NetworkError error, const QByteArray &result) { onLogin(error, result); });
}

// The network error is ignored on purpose of the body: a reply that parses is reported with the
// service's own code and text, and one that does not takes the first branch.
void CNetworkUtility::onLogin(QNetworkReply::NetworkError, const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject) {
        // Code 0 normally stands for success, so here only the false flag marks the failure.
        emit logined(false, 0, QString(), QString(), QString());
        return;
    }
    if (reply.code != 0) {
        emit logined(false, reply.code, QString(), QString(), reply.object.value(QLatin1String("result")).toString());
        return;
    }
    // If "data" is missing, toObject() gives an empty object; the strings below are then empty and
    // no stored setting changes.
    const QJsonObject data = reply.object.value(QLatin1String("data")).toObject();
    const QString token = data.value(QLatin1String("token")).toString();
    const QString nickName = data.value(QLatin1String("nickName")).toString();

    // A member of another type than expected keeps the stored value.
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // An empty string still counts as a string and replaces the stored value. The lambda holds
    // data by reference, so it must not be kept beyond this method.
    auto text = [&data](const char *key, const std::function<void(const QString &)> &store) {
        const QJsonValue value = data.value(QLatin1String(key));
        if (value.isString())
            store(value.toString());
    };
    text("token", [setting](const QString &v) { setting->setUserToken(v); });
    text("headimgurl", [setting](const QString &v) { setting->setUserAvatar(v); });
    text("nickName", [setting](const QString &v) { setting->setUserName(v); });
    text("account", [setting](const QString &v) { setting->setAccountNo(v); });
    // JSON has one number type, which isDouble() tests for. A flag of 2 is stored as 2, the text
    // "2" is skipped, and 1.5 is stored as 0 because toInt() accepts whole numbers only.
    if (data.value(QLatin1String("flag")).isDouble())
        setting->setUserFlag(data.value(QLatin1String("flag")).toInt());
    text("createTime", [setting](const QString &v) { setting->setRegisterTime(v); });

    // Emitted last, so that receivers find the settings already updated.
    emit logined(true, 0, nickName, token, QString());
}

void CNetworkUtility::doGetUserInfo(const QString &token)
{
    newItem()->sendRequest(
        true, withToken(m_config.userInfoUrl, token), acceptJson(), QStringLiteral("application/json"), QString(),
        [this](QNetworkReply::NetworkError error, const QByteArray &result) { handleUserInfo(error, result); },
        nullptr, StandardTimeout);
}

void CNetworkUtility::onUserInfo(QNetworkReply::NetworkError error, const QByteArray &result)
{
    handleUserInfo(error, result);
}

void CNetworkUtility::handleUserInfo(QNetworkReply::NetworkError, const QByteArray &result)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject) {
        emit getUserInfo(CloudEnvelope::NetworkFailureCode, QJsonObject());
        return;
    }
    // The code is passed on unjudged, so a refusal also arrives here, usually told apart by its
    // non-zero code alone.
    emit getUserInfo(reply.code, reply.object.value(QLatin1String("data")).toObject());
}

void CNetworkUtility::doGetUserMessageList(const QString &token, int messageId)
{
    // messageId goes out unchanged as "id", beside a fixed limit of 10 and page 1.
    const QVariantMap body{{QStringLiteral("id"), messageId},
                           {QStringLiteral("limit"), MessagePageLimit},
                           {QStringLiteral("page"), MessageFirstPage},
                           {QStringLiteral("source"), CloudEnvelope::ClientSource}};
    // One poll at a time: answers that never end must not gather behind one another.
    if (m_messagePoll && !m_messagePoll->isAnswered()) {
        writeLog(QStringLiteral("getUserMessageList skipped: the last poll has not been answered"));
        return;
    }
    // Made here and not by postJson(), because its kind must be set before sending and the poll
    // guard needs a pointer to it.
    CHttpItem *item = newItem();
    // A page of ten messages is a few kilobytes, though the service has sent tens of
    // thousands; the poll runs unattended, so it is bounded.
    item->setKind(NetworkAccess::Kind::Poll);
    // The QPointer turns null when the item is deleted, which opens the guard again; isAnswered()
    // covers an item that has answered but still exists.
    m_messagePoll = item;
    postJson(
        withToken(m_config.messageListUrl, token), body, LongTimeout,
        [this](QNetworkReply::NetworkError error, const QByteArray &result) { onUserMessageList(error, result); },
        item);
}

void CNetworkUtility::onUserMessageList(QNetworkReply::NetworkError, const QByteArray &result)
{
    // Polled all the time and as long as the server likes: the log keeps its size only.
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject) {
        writeLog(QStringLiteral("onUserMessageList unreadable answer of %1 bytes").arg(result.size()));
        emit getUserMessageList(CloudEnvelope::NetworkFailureCode, QJsonArray());
        return;
    }
    const QJsonArray messages = reply.object.value(QLatin1String("data")).toArray();
    // Serves the log line only. Ids may be numbers or digit strings, and a missing one counts as
    // 0: 7, "12" and none give 12. The start value -1 survives only an empty list, which is logged
    // as "none".
    qint64 newest = -1;
    for (const QJsonValue &message : messages)
        newest = qMax(newest, message.toObject().value(QLatin1String("id")).toVariant().toLongLong());
    writeLog(QStringLiteral("onUserMessageList code=%1 messages=%2 newest id=%3")
                 .arg(reply.code)
                 .arg(messages.size())
                 .arg(newest < 0 ? QStringLiteral("none") : QString::number(newest)));
    emit getUserMessageList(reply.code, messages);
}

void CNetworkUtility::doViewUserMessage(const QString &token, int messageId)
{
    const QVariantMap body{{QStringLiteral("id"), messageId}, {QStringLiteral("source"), CloudEnvelope::ClientSource}};
    postJson(withToken(m_config.viewMessageUrl, token), body, StandardTimeout,
             [this](QNetworkReply::NetworkError error, const QByteArray &result) {
                 handleViewUserMessage(error, result);
             });
}

void CNetworkUtility::handleViewUserMessage(QNetworkReply::NetworkError error, const QByteArray &result)
{
    // A failed or unreadable mark-read answer is not reported: the page keeps its state.
    if (error != QNetworkReply::NoError)
        return;
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    if (!reply.isObject)
        return;
    // A non-zero code is passed on as well; only unreadable or failed answers stay silent.
    emit replyViewUserMessage(reply.code);
}

void CNetworkUtility::doGetUserShareUrl(const QString &token, const QVariantMap &params)
{
    // params is both the request body and part of the later answer, so the callback keeps its own
    // copy.
    postJson(withToken(m_config.userShareLinkUrl, token), params, StandardTimeout,
             [this, params](QNetworkReply::NetworkError error, const QByteArray &result) {
                 handleShareUrl(params, error, result);
             });
}

void CNetworkUtility::handleShareUrl(const QVariantMap &params, QNetworkReply::NetworkError error,
                                     const QByteArray &result)
{
    // Starting from params returns the caller's own keys in every outcome, which lets a receiver
    // recognise its request.
    QVariantMap payload = params;
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(result);
    // Stricter than the login and profile handlers: a transfer error counts as failure even when
    // the body can be parsed.
    if (error != QNetworkReply::NoError || !reply.isObject) {
        payload.insert(QStringLiteral("message"), CloudEnvelope::networkErrorText());
        emit replyGetUserShareUrl(CloudEnvelope::NetworkFailureCode, payload);
        return;
    }
    if (reply.code != 0) {
        payload.insert(QStringLiteral("message"), reply.object.value(QLatin1String("result")).toString());
        emit replyGetUserShareUrl(reply.code, payload);
        return;
    }
    const QJsonObject data = reply.object.value(QLatin1String("data")).toObject();
    const QString url = data.value(QLatin1String("url")).toString();
    // The first argument is false for a GET, where postJson() passes true. The callback keeps
    // copies of params, data and url, since this method has returned by the time the picture
    // arrives.
    newItem()->sendRequest(
        false, url, acceptJson(), QStringLiteral("application/json"), QString(),
        [this, params, data, url](QNetworkReply::NetworkError imageError, const QByteArray &image) {
            handleShareImage(params, data, url, imageError, image);
        },
        nullptr, StandardTimeout);
}

void CNetworkUtility::handleShareImage(const QVariantMap &params, const QJsonObject &data, const QString &url,
                                       QNetworkReply::NetworkError error, const QByteArray &result)
{
    QVariantMap payload = params;
    if (error != QNetworkReply::NoError) {
        payload.insert(QStringLiteral("message"), CloudEnvelope::downloadFailedText());
        // Clears any "url" that params brought along, so a failure never shows an address as if it
        // were a result.
        payload.insert(QStringLiteral("url"), QString());
        emit replyGetUserShareUrl(CloudEnvelope::NetworkFailureCode, payload);
        return;
    }
    // Named by the digest of its bytes; the suffix comes from the URL's path only.
    const QString path = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/")
                         + QString::fromLatin1(QCryptographicHash::hash(result, QCryptographicHash::Md5).toHex())
                         + CloudSaveStep::suffixOfUrl(url);
    // A picture that arrived but could not be written is reported just like a failed download.
    if (!CloudSaveStep::saveContentNamed(path, result)) {
        payload.insert(QStringLiteral("message"), CloudEnvelope::downloadFailedText());
        payload.insert(QStringLiteral("url"), QString());
        emit replyGetUserShareUrl(CloudEnvelope::NetworkFailureCode, payload);
        return;
    }
    // The order matters: data overrides params, and the local path goes in last to override the
    // web address in data. With params {id: 5, title: a} and data {title: b, url: web address} the
    // answer is {id: 5, title: b, url: local path}.
    const QVariantMap members = data.toVariantMap();
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        payload.insert(it.key(), it.value());
    payload.insert(QStringLiteral("url"), path);
    emit replyGetUserShareUrl(0, payload);
}
