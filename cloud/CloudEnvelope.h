#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QString>

// The service's reply envelope: "code" (0 success, 12 expired login), "data", "result".
namespace CloudEnvelope {

constexpr int ExpiredLoginCode = 12;
constexpr int NetworkFailureCode = -1;

struct Parsed {
    bool isJson = false;   // the body parsed as JSON (of any kind)
    bool isObject = false; // ... and its top level is an object
    QJsonObject object;
    int code = 0;          // "code" as an integer; 0 when absent or not a number
};

Parsed parse(const QByteArray &body);

// "code" read as a number: 0 when absent or of another type.
int codeOf(const QJsonObject &object);

// The expired-login rule both clients share: the number 12 while a user is logged on
// hands the login to the main window, once per reply.
bool isExpiredLogin(const QJsonObject &object);
void handleExpiredLogin(const QJsonObject &object);

// The translated "network error" text of failed requests.
QString networkErrorText();
QString downloadFailedText();

// The text of a failed picture download in a reply to the panels.
inline const QString DownloadErrorText = QStringLiteral("Download error");
// The client this application is to the service ("source" of its requests).
inline const QString ClientSource = QStringLiteral("31");

// A reply error's name for a log line.
QString errorName(QNetworkReply::NetworkError error);

// A secret for a log line: never the value, only that it is there and its length.
QString secretSummary(const QString &secret);

} // namespace CloudEnvelope
