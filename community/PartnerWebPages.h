#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

// Addresses and page scripts of the partner web system, the cloud space and the WeChat login page. Values
// reach the pages JSON-encoded in scripts and percent-encoded in addresses, so a quote or an
// ampersand in a token or class type stays a value.
namespace PartnerWebPages {

QString orreryPageUrl(const QString &base, const QString &token, const QString &classType);
QString onLoginScript(const QString &token);
QString offLoginScript();
QString letGoScript(const QString &classType);
QString onLoadScript();
QString offLoadScript();

// The cloud space: its address with the token, its login (one argument, unlike the
// partner's) and whether it offers its upload-here action.
QString cloudSpaceUrl(const QString &accountCenterUrl, const QString &token);
QString cloudSpaceLoginScript(const QString &token);
QString showUploadScript(bool show);
// A service reply in place of the page (a JSON error such as a 404) gives way to message,
// written on a dark panel, so that no raw reply is shown.
QString replaceRawReplyScript(const QString &message);
// The cloud-print page with our channel code.
QString cloudPrintUrl(const QString &cloudPrintingUrl);

QString weChatRedirect(const QString &backEndUrl);
QString weChatLoginUrl(const QString &host, const QString &appId, const QString &backEndUrl);

// The remembered-login map of the deciphered "name␖password␖yyyyMMdd" text.
QVariantMap rememberedLogin(const QString &text, const QDate &today);

} // namespace PartnerWebPages
