// The application instance's user account: login with account and password, the account
// information, logout, the user-message list with its poll and unread flag, and the
// deferred message box QML shows.
#include "CVDAppInstance.h"

#include "CMainController.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QSettings>

namespace {

// The account name put into the QR code again when the user logs out.
const QString AnonymousAccount = QStringLiteral("anonymous");
const QString UserNameKey = QStringLiteral("username");
const QString PasswordKey = QStringLiteral("password");
const QString TokenKey = QStringLiteral("token");
const QString TransferTokenKey = QStringLiteral("transfer/token");
const QString StatusKey = QStringLiteral("status");
// A message whose status is 0 is unread. onUserMessage() reads a missing status as 0 too, so such
// a message also counts as unread.
constexpr int UnreadStatusValue = 0;

} // namespace

// Sends the login request; the outcome comes back later through onUserLogin(). Without a user
// name, a digest or a controller nothing is sent, and no signal tells the caller.
void CVDAppInstance::loginUser()
{
    // The digest is renewed only when a password is set. With an empty password the digest of an
    // earlier call stays in the field, so the login can be repeated without typing it again.
    if (!m_password.isEmpty())
        m_passwordDigest = QString::fromLatin1(
            QCryptographicHash::hash(m_password.toLatin1(), QCryptographicHash::Md5).toHex());
    if (m_username.isEmpty() || m_passwordDigest.isEmpty() || !m_mainController)
        return;
    m_mainController->loginUser(m_username, m_passwordDigest);
}

// Asks for the account that belongs to the stored token. onUserInfo() takes the answer and sets
// the login state from it. An empty token means there is nothing to ask about, so no request goes
// out.
void CVDAppInstance::getUserInfo()
{
    if (!m_mainController || !m_setting)
        return;
    const QString token = m_setting->getUserToken();
    if (token.isEmpty())
        return;
    m_mainController->getUserInfo(token);
}

// Ends the login on this side only: it clears the token and the login flag and makes no call to
// the controller.
void CVDAppInstance::logoutUser()
{
    if (m_setting)
        m_setting->setUserToken(QString());
    m_userLogined = false;
    emit userLoginedChanged();
    // An empty array tells the listeners to show no messages.
    emit updateUserMessage(QJsonArray());
    if (!m_localIPList.isEmpty()) {
        // updateQrcodeString() changes the text without a signal, so each caller has to emit
        // qrcodeStringChanged() after it.
        updateQrcodeString(AnonymousAccount);
        emit qrcodeStringChanged();
    }
}

void CVDAppInstance::getUserMessageList()
{
    getUserMessageList(0);
}

// An id of 0 asks for the whole list, a higher one is passed on as the point to continue from.
// Once a message has been seen, a call with 0 does nothing until resetUserMessageState() sets the
// highest id back to 0.
void CVDAppInstance::getUserMessageList(int id)
{
    writeLog(QStringLiteral("getUserMessageList id=%1 highest=%2").arg(id).arg(m_highestMessageId));
    if (id == 0 && m_highestMessageId > 0)
        return; // already fetched; the poll asks for newer ones
    if (id == 0)
        emit updateUserMessage(QJsonArray());
    if (m_mainController && m_setting)
        m_mainController->getUserMessageList(m_setting->getUserToken(), id);
}

void CVDAppInstance::viewUserMessage(int id)
{
    if (m_mainController && m_setting)
        m_mainController->viewUserMessage(m_setting->getUserToken(), id);
}

void CVDAppInstance::resetUserMessageState()
{
    m_highestMessageId = 0;
}

// The slot that shows the box takes no arguments, so title and text wait in two fields until
// onMsgboxTimeout() emits them. There is room for one box: a second call before that replaces the
// first.
void CVDAppInstance::queueMessageDialog(const QString &titleSuffix, const QString &text)
{
    m_msgBoxTitle = CVDTranslator::GetInstance()->getString(QStringLiteral("LANG_APP_NAME"),
                                                            QCoreApplication::applicationName())
        + QLatin1Char(' ') + titleSuffix;
    m_msgBoxText = text;
    m_msgBoxTimer.start();
}

void CVDAppInstance::queueLoginFailedBox()
{
    // Without a language file the box still says what happened.
    CVDTranslator *translator = CVDTranslator::GetInstance();
    queueMessageDialog(translator->getString(QStringLiteral("LANG_MSGBOX_INFO"), QStringLiteral("Information")),
                       translator->getString(QStringLiteral("LANG_LOGINFAILED"),
                                             QStringLiteral("The login failed. Check the account and the password.")));
}

// Takes the login reply. The flag and the name are set and signalled for a failure as well, so the
// listeners see either result; only a success goes on to the stored user name, the token and the
// QR code.
void CVDAppInstance::onUserLogin(bool bSuccess, int, const QString &, const QString &strLoginName,
                                 const QString &strToken)
{
    m_userToken = strToken;
    m_userLogined = bSuccess;
    emit userLoginedChanged();
    m_loginUserName = strLoginName;
    emit loginUserNameChanged();
    if (!bSuccess) {
        // A failure writes only the password key. The stored user name and token stay as they
        // were.
        storeTransferValues({{PasswordKey, QString()}});
        queueLoginFailedBox();
        return;
    }
    m_username = strLoginName;
    // The digest is as good as the password and nothing reads it back: never stored.
    storeTransferValues({{UserNameKey, strLoginName}, {PasswordKey, QString()}, {TokenKey, strToken}});
    if (!m_localIPList.isEmpty()) {
        updateQrcodeString(strLoginName);
        emit qrcodeStringChanged();
    }
}

// Takes the answer to getUserInfo(). Unlike onUserLogin() it stores no name or token, since the
// request was made with a token already held.
void CVDAppInstance::onUserInfo(bool bSuccess, int nCode, const QString &strMsg, const QString &strLoginName)
{
    m_userLogined = bSuccess;
    emit userLoginedChanged();
    m_loginUserName = strLoginName;
    emit loginUserNameChanged();
    qDebug() << "onUserInfo" << bSuccess << nCode << strMsg << strLoginName;
    if (bSuccess) {
        m_username = strLoginName;
        if (!m_localIPList.isEmpty()) {
            updateQrcodeString(strLoginName);
            emit qrcodeStringChanged();
        }
        return;
    }
    storeTransferValues({{TransferTokenKey, QString()}});
    queueLoginFailedBox();
}

void CVDAppInstance::onUpdateUserInfo(const QString &strTag, bool bSuccess, const QString &strFilePath)
{
    emit updateUserInfo(strTag, bSuccess, strFilePath);
}

void CVDAppInstance::onUserMessage(int retCode, const QJsonArray &userMessageObj)
{
    // A failed or empty reply changes nothing, so a poll that finds no new messages leaves the
    // shown list and the unread flag alone.
    if (retCode != 0 || userMessageObj.isEmpty())
        return;
    bool unread = false;
    for (const QJsonValue &element : userMessageObj) {
        // Elements of another shape, and ids or states that are not numbers, count as 0.
        const QJsonObject message = element.toObject();
        // The maximum is kept because the order of the elements is not relied on. With 7 as the
        // highest so far and the ids 9 and 8 arriving, it becomes 9, and the next poll asks with
        // 9.
        m_highestMessageId = qMax(m_highestMessageId, message.value(QLatin1String("id")).toInt());
        if (!unread && message.value(StatusKey).toInt() == UnreadStatusValue)
            unread = true;
    }
    emit updateUserMessage(userMessageObj);
    emit updateUserMessageStatus(unread);
    if (m_setting)
        m_setting->setUserMessageNotRead(unread);
}

void CVDAppInstance::onReplyViewUserMessage(int retCode)
{
    if (retCode != 0)
        return;
    if (m_setting)
        m_setting->setUserMessageNotRead(false);
    emit updateUserMessageStatus(false);
}

void CVDAppInstance::onUserMessageTimeout()
{
    // The poll does its work only while the setting reports a logged-on user; otherwise the tick
    // passes without a request.
    if (!m_setting || !m_setting->getUserLogon())
        return;
    writeLog(QStringLiteral("getUserMessageList id=%1 highest=%1").arg(m_highestMessageId));
    if (m_highestMessageId == 0)
        emit updateUserMessage(QJsonArray());
    if (m_mainController)
        m_mainController->getUserMessageList(m_setting->getUserToken(), m_highestMessageId);
}

void CVDAppInstance::onMsgboxTimeout()
{
    emit showMessageDialog(m_msgBoxTitle, m_msgBoxText);
}

// The instance shows no tray icon; these have no effect.
void CVDAppInstance::onIconActivated(QSystemTrayIcon::ActivationReason) {}
void CVDAppInstance::onMessageClicked() {}
