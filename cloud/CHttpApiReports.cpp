// Reports, feedback and the liked-materials list of the web API client.
#include "CHttpApi.h"

#include "CVDAppSetting.h"
#include "CloudEnvelope.h"
#include "MultipartForm.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>

namespace {
const QString AppName = QStringLiteral("InkVane");

// The name is put between the quotes of the disposition as it stands, so it must not contain a
// quote; the callers here pass fixed names.
void addTextPart(QHttpMultiPart *multipart, const QString &name, const QByteArray &value)
{
    MultipartForm::addPart(multipart, QStringLiteral("form-data; name=\"%1\"").arg(name), value,
                           QByteArrayLiteral("text/plain"));
}
} // namespace

// True only says that the report was handed over for sending. The outcome arrives in
// onEndReportSysInfo.
bool CHttpApi::reportSysInfo()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // The time is the machine's local time without a zone; hh counts 24 hours because the format
    // has no AM/PM mark.
    const QVariantMap body{
        {QStringLiteral("appName"), AppName},
        {QStringLiteral("appVersion"), setting->getSoftWareVersion()},
        {QStringLiteral("channelCode"), setting->getChannelCode()},
        {QStringLiteral("osInfo"), setting->getSysInfo()},
        {QStringLiteral("terminalCode"), setting->getTerminalCode()},
        {QStringLiteral("localTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}};
    // Sent without a token, also while a user is logged on.
    const QString url = setting->getBackEndUrl() + QStringLiteral("/api/v1/common/operationInfo/report");
    sendToHandler(asCheck(jsonPost(url, body)), &CHttpApi::onEndReportSysInfo);
    return true;
}

// Stores the token only when the transfer had no error, the code is 0 and data holds a string
// token. Otherwise nothing is stored and no signal goes out, so a listener can't wait for it as a
// sign of completion; the return value is true either way.
bool CHttpApi::onEndReportSysInfo(QNetworkReply *pReply)
{
    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(NetworkAccess::body(pReply));
    const QJsonValue data = reply.object.value(QLatin1String("data"));
    const QJsonValue token = data.toObject().value(QLatin1String("token"));
    if (pReply->error() == QNetworkReply::NoError && reply.isObject && reply.code == 0 && data.isObject()
        && token.isString()) {
        qDebug().noquote() << "report system info: device token" << CloudEnvelope::secretSummary(token.toString());
        // Stored before the signal, so that a directly connected slot already finds the new token
        // in the settings.
        CVDAppSetting::GetInstance()->setSysInfoToken(token.toString());
        emit notifyEndReportSysInfo();
    }
    pReply->deleteLater();
    return true;
}

// Returns false, with nothing sent, while no user token is stored.
bool CHttpApi::reportTerminalCode(const QString &terminalCode, const QString &source)
{
    if (CVDAppSetting::GetInstance()->getUserToken().isEmpty())
        return false;
    const QVariantMap body{{QStringLiteral("terminalCode"), terminalCode}, {QStringLiteral("source"), source}};
    sendToHandler(asCheck(jsonPost(slotUrl(QStringLiteral("/api/v1/pc/saveloginrecord")), body)),
                  &CHttpApi::onEndReportTerminalCode);
    return true;
}

// Logs failures only. A code in the answer takes precedence over the transport error: {"code":5}
// logs 5, {"code":0} logs nothing, and an answer that is no object or has no code logs the name of
// the network error. The reply is not released here; that stays with the caller.
void CHttpApi::logReportResult(const char *what, QNetworkReply *reply)
{
    const CloudEnvelope::Parsed parsed = CloudEnvelope::parse(NetworkAccess::body(reply));
    const QJsonValue code = parsed.object.value(QLatin1String("code"));
    if (parsed.isObject && !code.isUndefined()) {
        if (CloudEnvelope::codeOf(parsed.object) != 0)
            qDebug().noquote() << QStringLiteral("report %1 post error, code = ").arg(QLatin1String(what))
                               << CloudEnvelope::codeOf(parsed.object);
        return;
    }
    qDebug().noquote() << QStringLiteral("report %1 post error:").arg(QLatin1String(what))
                       << CloudEnvelope::errorName(reply->error());
}

bool CHttpApi::onEndReportTerminalCode(QNetworkReply *pReply)
{
    logReportResult("terminal code", pReply);
    pReply->deleteLater();
    return true;
}

bool CHttpApi::reportTencentAds(const QVariantMap &params)
{
    // Sent also while logged out, then with an empty token.
    sendToHandler(asCheck(jsonPost(slotUrl(QStringLiteral("/api/v1/tencent/ads/report")), params)),
                  &CHttpApi::onEndReportTencentAds);
    return true;
}

// The body goes to listeners as raw text with no check of error or code, so they must judge the
// result themselves. The text is a copy and outlives the reply.
void CHttpApi::onEndReportTencentAds(QNetworkReply *pReply)
{
    const QString text = QString::fromUtf8(NetworkAccess::body(pReply));
    qDebug().noquote() << "----onEndReportTencentAds--" << text;
    pReply->deleteLater();
    emit notifyHttpPostEnd(QStringLiteral("reportTencentAds"), text);
}

// Returns false, with nothing sent, while no user token is stored.
bool CHttpApi::reportDownload(const QString &materialId)
{
    if (CVDAppSetting::GetInstance()->getUserToken().isEmpty())
        return false;
    const QString url = slotUrl(QStringLiteral("/api/v1/materials/download"));
    QNetworkReply *reply = send(asCheck(jsonPost(url, {{QStringLiteral("id"), materialId}})));
    // The reply is the context and this is not captured, so the result is logged and the reply
    // released even if this object has gone by then.
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        logReportResult("download", reply);
        reply->deleteLater();
    });
    return true;
}

bool CHttpApi::getLikeList()
{
    if (CVDAppSetting::GetInstance()->getUserToken().isEmpty())
        return false;
    HttpRequestRecord record = jsonPost(slotUrl(QStringLiteral("/api/v1/materials/loveStatus")), {});
    // The record was built as a JSON post of an empty map; clearing the body makes the POST go out
    // without content.
    record.body.clear();
    sendToHandler(record, &CHttpApi::onEndGetLikeList);
    return true;
}

bool CHttpApi::onEndGetLikeList(QNetworkReply *pReply)
{
    // A page waiting for the list is told also when the request failed; the set stays.
    if (pReply->error() == QNetworkReply::NoError) {
        const CloudEnvelope::Parsed reply = CloudEnvelope::parse(NetworkAccess::body(pReply));
        if (reply.isObject && reply.code == 0) {
            CVDAppSetting *setting = CVDAppSetting::GetInstance();
            const QJsonArray likes = reply.object.value(QLatin1String("data")).toArray();
            // Ids are only added: one missing from the answer is not removed here. A missing or
            // non-array data gives an empty array, and the loop does nothing.
            for (const QJsonValue &like : likes) {
                const QJsonValue id = like.toObject().value(QLatin1String("id"));
                // Servers may send the id as text or number; 12 and "12" both end up as "12".
                // Entries with any other kind of id are skipped.
                if (id.isString() || id.isDouble())
                    setting->addLike(id.toVariant().toString());
            }
        }
    }
    pReply->deleteLater();
    emit notifyGetLikeList();
    return false;
}

// Asks for the architecture of the machine, not of the build, so a 32-bit program on an x86_64
// system still reports win64. A name outside the list, such as i386, gives win32.
QString CHttpApi::feedbackOsType()
{
    static const QStringList wide{QStringLiteral("x86_64"), QStringLiteral("ia64"), QStringLiteral("arm64")};
    return wide.contains(QSysInfo::currentCpuArchitecture()) ? QStringLiteral("win64") : QStringLiteral("win32");
}

// Text that is not a JSON object parses to an empty one, so the form is still posted, with empty
// texts and a score of 0. The return value is false although the post went out; the outcome comes
// through notifyHttpPostEnd.
bool CHttpApi::userFeedback(const QString &feedbackJsonStr)
{
    QString questions, description, opinion, contact;
    int score = 0;
    QMap<QString, QString> files;
    const QJsonObject input = QJsonDocument::fromJson(feedbackJsonStr.toUtf8()).object();
    // Only JSON strings count; a number or null under one of these keys becomes an empty text.
    auto text = [&input](const char *key) {
        const QJsonValue value = input.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    questions = text("questions");
    description = text("description");
    opinion = text("opinion");
    contact = text("contact");
    // toInt() gives 0 for a number that is not whole: 4 stays 4, but 4.5 becomes 0.
    if (input.value(QLatin1String("score")).isDouble())
        score = input.value(QLatin1String("score")).toInt();
    // Keyed by fileKey, so when a key appears twice the later path wins.
    for (const QJsonValue &entry : input.value(QLatin1String("files")).toArray()) {
        if (entry.isObject())
            files.insert(entry.toObject().value(QLatin1String("fileKey")).toString(),
                         entry.toObject().value(QLatin1String("filePath")).toString());
    }

    QHttpMultiPart *multipart = MultipartForm::create();
    addTextPart(multipart, QStringLiteral("version"), CVDAppSetting::GetInstance()->getSoftWareVersion().toLatin1());
    addTextPart(multipart, QStringLiteral("ostype"), feedbackOsType().toLatin1());
    addTextPart(multipart, QStringLiteral("option"), questions.toLatin1());
    addTextPart(multipart, QStringLiteral("description"), description.toUtf8());
    addTextPart(multipart, QStringLiteral("score"), QByteArray::number(score));
    addTextPart(multipart, QStringLiteral("opinion"), opinion.toUtf8());
    addTextPart(multipart, QStringLiteral("contact"), contact.toUtf8());
    // Looks the files up by number, so file[2] goes before file[10], which the map's text order
    // would reverse. Keys must run from file[0] without a gap: file[0] and file[2] make a size of
    // 2, so only the numbers 0 and 1 are tried and file[2] is not sent.
    for (int i = 0; i < files.size(); ++i) {
        const QString key = QStringLiteral("file[%1]").arg(i);
        const auto found = files.constFind(key);
        if (found == files.cend())
            continue;
        // Each file belongs to this post's own form, so a second post never touches it.
        auto *file = new QFile(found.value(), multipart);
        // An unreadable file is left out and the rest of the feedback still goes. Deleting it also
        // takes it off the form's list of children.
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            continue;
        }
        // Both %1 take the key, so the part file[0] is announced as file[0].jpg whatever the file
        // is called on disk.
        MultipartForm::addDevice(multipart, QStringLiteral("form-data; name=\"%1\";filename=\"%1.jpg\";").arg(key),
                                 file, QByteArrayLiteral("image/jpg"));
    }

    HttpRequestRecord record;
    record.method = QByteArrayLiteral("POST");
    record.url = CVDAppSetting::GetInstance()->getBackEndUrl() + QStringLiteral("/api/v1/pc/feedback");
    record.bodyForm = HttpRequestRecord::BodyForm::Multipart; // no raw header
    record.multipartForm = QStringLiteral("userFeedback");
    // Bound to this reply, so that two posts in a row each get their one answer.
    QNetworkReply *reply = sendOwned(record, multipart);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onEndUserFeedback(reply); });
    return false;
}

// Passes the body on as it came, without looking at the error, under the tag that tells listeners
// which post it answers.
bool CHttpApi::onEndUserFeedback(QNetworkReply *pReply)
{
    const QString text = QString::fromUtf8(NetworkAccess::body(pReply));
    // The form and its files go with the reply.
    pReply->deleteLater();
    emit notifyHttpPostEnd(QStringLiteral("userFeedback"), text);
    return true;
}
