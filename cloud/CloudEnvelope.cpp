/*
 * Reads the service's replies and holds the reactions and texts that go with them. parse() turns a
 * body into a Parsed, taking its code from codeOf(); handleExpiredLogin() acts on such an object
 * if isExpiredLogin() agrees. The remaining functions only supply texts for users and log lines.
 */
#include "CloudEnvelope.h"

#include <QMetaEnum>

#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QWidget>

namespace CloudEnvelope {

Parsed parse(const QByteArray &body)
{
    Parsed parsed;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // The untouched Parsed also has code 0, as does a top-level array, so 0 means success only
    // together with isObject.
    if (error.error != QJsonParseError::NoError || document.isNull())
        return parsed;
    parsed.isJson = true;
    parsed.isObject = document.isObject();
    parsed.object = document.object();
    parsed.code = codeOf(parsed.object);
    return parsed;
}

int codeOf(const QJsonObject &object)
{
    const QJsonValue code = object.value(QLatin1String("code"));
    // Strings are not converted: "12" in quotes gives 0, and so does a fraction such as 12.5.
    return code.isDouble() ? code.toInt() : 0;
}

bool isExpiredLogin(const QJsonObject &object)
{
    const QJsonValue code = object.value(QLatin1String("code"));
    return code.isDouble() && code.toInt() == ExpiredLoginCode && CVDAppSetting::GetInstance()->getUserLogon();
}

void handleExpiredLogin(const QJsonObject &object)
{
    if (!isExpiredLogin(object))
        return;
    // Reached by name so that the window's login issue, or a test, supplies the handler.
    if (QWidget *window = CVDAppInstance::GetInstance()->getMainWindow())
        QMetaObject::invokeMethod(window, "doSolveTokenExpired", Qt::DirectConnection);
}

QString networkErrorText()
{
    return CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_TEXT_NETWORK_ERROR"),
                                                   QStringLiteral("Network error, please try again!"));
}

QString downloadFailedText()
{
    return CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_TEXT_DOWNLOAD_FAILED"),
                                                   QStringLiteral("Download failed, please try again!"));
}

QString errorName(QNetworkReply::NetworkError error)
{
    // A value outside the enumeration has no key and gives a null string.
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

QString secretSummary(const QString &secret)
{
    if (secret.isEmpty())
        return QStringLiteral("absent");
    return QStringLiteral("present, length %1").arg(secret.size());
}

} // namespace CloudEnvelope
