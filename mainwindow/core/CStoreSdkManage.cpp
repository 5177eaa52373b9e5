#include "CStoreSdkManage.h"

#include "Log.h"

#include <QJsonDocument>
#include <QJsonObject>

bool CStoreSdkManage::doParseLoginInfo(const QString &str)
{
    const QJsonObject info =
        QJsonDocument::fromJson(str.toUtf8()).object().value(QStringLiteral("loginInfo")).toObject();
    const bool status = info.value(QStringLiteral("loginstatus")).toBool(false);
    m_token = info.value(QStringLiteral("token")).toString();
    // The token itself never reaches the log.
    writeLog(QStringLiteral("doParseLoginInfo strToken=present, length %1,bLoginStatus=%2")
                 .arg(m_token.size())
                 .arg(status ? QStringLiteral("true") : QStringLiteral("false")));
    return status;
}

void CStoreSdkManage::slotLoginCallback(const QString &str)
{
    // A true status would hand the token to the application, which has no use for it here.
    m_loggedIn = doParseLoginInfo(str);
}

void CStoreSdkManage::slotLogoutCallback(int errorcode)
{
    writeLog(QStringLiteral("slotLogoutCallback:%1").arg(errorcode));
    if (errorcode == 0) {
        m_loggedIn = false;
        m_token.clear();
    }
}
