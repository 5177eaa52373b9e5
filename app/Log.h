#pragma once

#include <QString>

// The application log: one text file for the life of the process; every line
// carries the local time and the milliseconds since the previous line.
void openLog(const QString &path);
void writeLog(const QString &message);
void closeLog();

// Line pieces, exposed for tests.
QString formatLogInterval(qint64 milliseconds);
QString formatLogLine(const QString &timeStamp, qint64 milliseconds, const QString &message);
// Hides token values (token=...) so that no secret reaches a log.
QString redactSecrets(const QString &text);
// Routes debug output through redactSecrets before the handler that was installed before.
void installRedactingMessageHandler();
