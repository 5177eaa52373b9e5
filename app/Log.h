#pragma once

#include <QString>

// The application log: one text file for the life of the process; every line
// carries the local time and the milliseconds since the previous line.
void openLog(const QString &path);
void writeLog(const QString &message);
void closeLog();
// writeLog without the copy to the debug output when echo is false.
void writeLogLine(const QString &message, bool echo);
// Debug and info messages go to the log file with their level instead of the console;
// warnings go to both. The application turns this on, tests keep the console.
void keepDebugOutputInLog(bool on);

// Line pieces, exposed for tests.
QString formatLogInterval(qint64 milliseconds);
QString formatLogLine(const QString &timeStamp, qint64 milliseconds, const QString &message);
// Hides token values (token=...) so that no secret reaches a log.
QString redactSecrets(const QString &text);
// Routes debug output through redactSecrets before the handler that was installed before.
void installRedactingMessageHandler();
