/*
 * Builds the addresses and JavaScript calls for the partner, cloud space and WeChat pages, and
 * splits the text of a remembered login into a map. The functions keep no state and neither load a
 * page nor run a script; they return text or values for the caller to use. The two small encoders,
 * percent and jsArgument, serve the address and script builders respectively.
 */
#include "PartnerWebPages.h"

#include "BridgeJS.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

const QString PartnerClientVersion = QStringLiteral("v3");
const QString CloudSpaceVType = QStringLiteral("lumaroo");
const QString WeChatRedirectPath = QStringLiteral("/api/v1/app/inkvane/wxlogin");
constexpr QChar kLoginFieldSeparator = QChar(0x16);
constexpr int kRememberedLoginDays = 30;

QString percent(const QString &value)
{
    // The encoding works on the UTF-8 bytes and yields plain ASCII, so reading it as Latin-1 loses
    // nothing: a&b becomes a%26b.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// One JavaScript argument: the value as a JSON string literal.
QString jsArgument(const QString &value)
{
    // The value is wrapped in an array to form a JSON document, and the first and last characters,
    // the brackets, are then cut off: ["abc"] becomes "abc" with its quotes kept.
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// The date as year digits followed by two-digit month and day, compared as a number.
qint64 dateNumber(const QDate &date)
{
    // 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 = 20240305, so later dates compare as larger
    // numbers. An invalid date gives 0.
    return date.isValid() ? qint64(date.year()) * 10000 + date.month() * 100 + date.day() : 0;
}

} // namespace

namespace PartnerWebPages {

QString orreryPageUrl(const QString &base, const QString &token, const QString &classType)
{
    // What follows the # is the URL fragment, which a browser does not send in the HTTP request,
    // so the page's own script has to read the token from it.
    return base + QStringLiteral("/#/front/Search?token=") + percent(token) + QStringLiteral("&&classid=")
        + percent(classType);
}

QString onLoginScript(const QString &token)
{
    return QStringLiteral("onLogin(%1,%2)").arg(jsArgument(token), jsArgument(PartnerClientVersion));
}

QString cloudSpaceUrl(const QString &accountCenterUrl, const QString &token)
{
    return accountCenterUrl + QStringLiteral("/#/front/Cloud?token=") + percent(token) + QStringLiteral("&vtype=")
        + CloudSpaceVType;
}

QString cloudSpaceLoginScript(const QString &token)
{
    return QStringLiteral("onLogin(%1)").arg(jsArgument(token));
}

QString replaceRawReplyScript(const QString &message)
{
    // An ordinary HTML page returns early and stays untouched. The message is set through
    // textContent, so markup in it shows as text. The 100% in the styles survives arg, which
    // replaces only a percent sign followed by a digit.
    return QStringLiteral("(function(m){var t=document.contentType||'';"
                          "if(t.indexOf('json')<0&&t!=='text/plain')return;"
                          "var r=document.documentElement;r.innerHTML='';"
                          "r.style.cssText='height:100%;overflow:hidden;background:#2b2b2b';"
                          "var b=document.createElement('body');"
                          "b.style.cssText='margin:0;height:100%;display:flex;align-items:center;"
                          "justify-content:center;background:#2b2b2b;color:#e6e6e6;font:16px sans-serif';"
                          "b.textContent=m;r.appendChild(b);})(%1)")
        .arg(jsArgument(message));
}

QString showUploadScript(bool show)
{
    return QStringLiteral("showCloudUploadHere(%1)").arg(show ? 1 : 0);
}

QString cloudPrintUrl(const QString &cloudPrintingUrl)
{
    return cloudPrintingUrl + QStringLiteral("/?channelcode=") + QLatin1String(BridgeJS::CloudPrintChannel);
}

QString offLoginScript()
{
    return QStringLiteral("offLogin()");
}

QString letGoScript(const QString &classType)
{
    return QStringLiteral("letGo(%1)").arg(jsArgument(classType));
}

QString onLoadScript()
{
    return QStringLiteral("onLoad()");
}

QString offLoadScript()
{
    return QStringLiteral("offLoad()");
}

QString weChatRedirect(const QString &backEndUrl)
{
    // The whole address is encoded, colon and slashes included, because it travels as one query
    // value. weChatLoginUrl therefore must not encode it again.
    return percent(backEndUrl + WeChatRedirectPath);
}

QString weChatLoginUrl(const QString &host, const QString &appId, const QString &backEndUrl)
{
    return host + QStringLiteral("/connect/qrconnect?appid=") + percent(appId) + QStringLiteral("&redirect_uri=")
        + weChatRedirect(backEndUrl) + QStringLiteral("&response_type=code&scope=snsapi_login&state=STATE");
}

QVariantMap rememberedLogin(const QString &text, const QDate &today)
{
    if (text.isEmpty())
        return {};
    // Splitting at the first and last separators lets the password contain the separator itself.
    // With S as separator, annSpwS20240301 has them at 3 and 6, giving ann, pw and 20240301. With
    // a single separator both positions are equal and the password stays empty.
    const int first = text.indexOf(kLoginFieldSeparator);
    const int last = text.lastIndexOf(kLoginFieldSeparator);
    const QString name = first < 0 ? text : text.left(first);
    const QString password = first < 0 || last <= first ? QString() : text.mid(first + 1, last - first - 1);
    const QString saved = last < 0 ? QString() : text.mid(last + 1);
    if (name.isEmpty())
        return {{QStringLiteral("bTime"), QStringLiteral("n")}};
    // Without a kept password the account alone is offered.
    if (password.isEmpty())
        return {{QStringLiteral("name"), name}, {QStringLiteral("bTime"), QStringLiteral("n")}};
    const QDate savedDate = QDate::fromString(saved, QStringLiteral("yyyyMMdd"));
    // A login saved on 20240301 expires at 20240331: bTime is y up to and including that day and n
    // from 1 April. An unreadable saved date leaves 0, which counts as expired for a valid today.
    const qint64 expiry = savedDate.isValid() ? dateNumber(savedDate.addDays(kRememberedLoginDays)) : 0;
    return {{QStringLiteral("name"), name},
            {QStringLiteral("pwd"), password},
            {QStringLiteral("bTime"), expiry < dateNumber(today) ? QStringLiteral("n") : QStringLiteral("y")}};
}

} // namespace PartnerWebPages
