// User profile and login state of the settings object. The start-up thread writes
// the profile after its automatic login; those calls are queued to the GUI thread.
#include "CVDAppSetting.h"

#include <QJsonDocument>
#include <QJsonObject>

// The device token serves as long as nobody is logged on, so callers get the token that fits the
// login state without testing it themselves.
QString CVDAppSetting::getUserToken() const
{
    return m_userLogon ? m_userToken : m_deviceToken;
}

void CVDAppSetting::setUserToken(const QString &token)
{
    // A true result means the call was queued and this thread is done. The GUI thread then runs
    // the same setter again, gets false here and carries on to the assignment. The lambda captures
    // by value because the referenced argument may be gone by then. After a call from another
    // thread the new value is therefore not readable at once. The setters below work in the same
    // way.
    if (deferToGuiThread([=] { setUserToken(token); }))
        return;
    m_userToken = token;
    saveWhenModify();
}

void CVDAppSetting::setSysInfoToken(const QString &token)
{
    if (deferToGuiThread([=] { setSysInfoToken(token); }))
        return;
    // Kept in memory without a save request; getUserToken returns it while no user is logged on.
    m_deviceToken = token;
}

void CVDAppSetting::setUserId(int id)
{
    if (deferToGuiThread([=] { setUserId(id); }))
        return;
    m_userId = id;
}

void CVDAppSetting::setUserName(const QString &name)
{
    if (deferToGuiThread([=] { setUserName(name); }))
        return;
    m_userName = name;
}

void CVDAppSetting::setUserAvatar(const QString &avatar)
{
    if (deferToGuiThread([=] { setUserAvatar(avatar); }))
        return;
    m_userAvatar = avatar;
}

void CVDAppSetting::setUserType(const QString &type)
{
    if (deferToGuiThread([=] { setUserType(type); }))
        return;
    // The shared helper is used so that userTypeChanged goes out on a real change only.
    setUserTypeMember(type);
}

void CVDAppSetting::setAccountNo(const QString &accountNo)
{
    if (deferToGuiThread([=] { setAccountNo(accountNo); }))
        return;
    // The account number also names the folder in getCustomMaskObjectPath, so a new number leads
    // to another set of masks.
    m_accountNumber = accountNo;
}

void CVDAppSetting::setRegisterTime(const QString &time)
{
    if (deferToGuiThread([=] { setRegisterTime(time); }))
        return;
    m_registerTime = time;
}

void CVDAppSetting::setUserFlag(int flag)
{
    if (deferToGuiThread([=] { setUserFlag(flag); }))
        return;
    m_userFlag = flag;
}

void CVDAppSetting::setUserMessageNotRead(bool notRead)
{
    if (deferToGuiThread([=] { setUserMessageNotRead(notRead); }))
        return;
    m_messageNotRead = notRead;
}

void CVDAppSetting::setUserRecordMap(const QString &record)
{
    if (deferToGuiThread([=] { setUserRecordMap(record); }))
        return;
    m_userRecord = record;
    saveWhenModify();
}

void CVDAppSetting::setAutoLogin(const QString &autoLogin)
{
    if (deferToGuiThread([=] { setAutoLogin(autoLogin); }))
        return;
    m_autoLogin = autoLogin;
    saveWhenModify();
}

void CVDAppSetting::setLoginModel(const QString &model)
{
    if (deferToGuiThread([=] { setLoginModel(model); }))
        return;
    m_loginModel = model;
    saveWhenModify();
}

void CVDAppSetting::setSavePassWord(bool flag, bool save)
{
    // The save choice travels with the queued call, so the write too happens on the GUI thread,
    // after the assignment.
    if (deferToGuiThread([=] { setSavePassWord(flag, save); }))
        return;
    m_preservePassword = flag;
    if (save)
        saveSetting();
}

// Logging on only raises the flag and tells listeners; it fills in no profile, so fields that
// userLogin slots read have to be set before this call. Logging off clears the user's data and
// writes the settings.
void CVDAppSetting::setUserLogon(bool bLogon)
{
    if (deferToGuiThread([=] { setUserLogon(bLogon); }))
        return;
    // The flag changes before any signal, so a slot that asks getUserToken during log-off already
    // gets the device token.
    m_userLogon = bLogon;
    if (bLogon) {
        emit userLogin();
        return;
    }
    m_userToken.clear();
    m_userAvatar.clear();
    m_accountNumber.clear();
    m_userName.clear();
    // Bindings on the user type are told through the helper; a plain assignment would leave them
    // showing the former type.
    setUserTypeMember(QStringLiteral("none"));
    m_userId = 0;
    emit afterUserLogout();
    // The stored token must go at log-off whatever the save-when-modify flag says.
    saveSetting();
}

// Takes a login reply as JSON text and logs the user on. Text that is too short, does not parse or
// is not an object changes nothing and sends no signal.
void CVDAppSetting::setUserInfo(const QString &text)
{
    if (deferToGuiThread([=] { setUserInfo(text); }))
        return;
    // Ten characters or fewer are dropped unparsed; {"a":1}, for instance, has seven.
    if (text.length() <= 10)
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject info = doc.object();
    // A reply without a textual "usertype" makes the user "free", unlike the "none" that log-off
    // sets. The former type is not kept.
    QString userType = QStringLiteral("free");
    // Each field is taken only if it is present with the expected JSON type; otherwise the member
    // keeps its value. A "userId" of 12 is stored, while the string "12" is ignored.
    if (info.value(QLatin1String("token")).isString()) {
        m_userToken = info.value(QLatin1String("token")).toString();
        saveWhenModify();
    }
    if (info.value(QLatin1String("headimgurl")).isString())
        m_userAvatar = info.value(QLatin1String("headimgurl")).toString();
    if (info.value(QLatin1String("nickName")).isString())
        m_userName = info.value(QLatin1String("nickName")).toString();
    if (info.value(QLatin1String("userId")).isDouble())
        m_userId = info.value(QLatin1String("userId")).toInt();
    if (info.value(QLatin1String("account")).isString())
        m_accountNumber = info.value(QLatin1String("account")).toString();
    if (info.value(QLatin1String("flag")).isDouble())
        m_userFlag = info.value(QLatin1String("flag")).toInt();
    if (info.value(QLatin1String("createTime")).isString())
        m_registerTime = info.value(QLatin1String("createTime")).toString();
    if (info.value(QLatin1String("usertype")).isString())
        userType = info.value(QLatin1String("usertype")).toString();
    setUserTypeMember(userType);
    // The flag is raised once the fields are filled and just before the signal, so a userLogin
    // slot finds the new profile and getUserToken gives the user's token.
    m_userLogon = true;
    emit userLogin();
}

void CVDAppSetting::setUserTypeMember(const QString &type)
{
    // Bindings on userType follow logins and log-offs.
    if (type == m_userType)
        return;
    // The member is set before the signal, because a binding reads it again as soon as the signal
    // arrives.
    m_userType = type;
    emit userTypeChanged();
}

// Returns true for a record whose user type is 0 and whose user name is empty or missing:
// {"usertype":0} gives true, and adding "username":"abc" gives false. As a side effect a textual
// token is stored in m_weChatToken, whichever result follows.
bool CVDAppSetting::checkUserRecord(const QString &text)
{
    if (text.isEmpty())
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject record = doc.object();
    if (record.value(QLatin1String("token")).isString())
        m_weChatToken = record.value(QLatin1String("token")).toString();
    const QJsonValue userType = record.value(QLatin1String("usertype"));
    // Presence is tested separately because toInt() gives 0 for a missing or null value as well;
    // without this, a record lacking "usertype" would pass for type 0.
    const bool hasUserType = !userType.isUndefined() && !userType.isNull();
    QString userName;
    if (record.value(QLatin1String("username")).isString())
        userName = record.value(QLatin1String("username")).toString();
    return hasUserType && userType.toInt() == 0 && userName.isEmpty();
}
