#pragma once

#include <QString>

// The application log: one text file for the life of the process; every line
// carries the local time and the milliseconds since the previous line.
// Its place: "log/VDLog.txt" in the application's private data folder.
QString applicationLogPath();
// Opens the log only in a folder of this user's that is no link, as an owner-only file
// that is no link either; otherwise no log is kept, with a warning. False then. Only the
// process that holds the instance lock starts an overlong log afresh (mayCut): a later
// start appends to the running one's.
bool openLog(const QString &path, bool mayCut = true);
void writeLog(const QString &message);
void closeLog();
// The clock time ("hh:mm:ss.zzz") that the window's and the canvas's trace lines start with.
QString logClockTime();
// writeLog without the copy to the debug output when echo is false.
void writeLogLine(const QString &message, bool echo);
// Debug and info messages go to the log file with their level instead of the console;
// warnings go to both. The application turns this on, tests keep the console.
void keepDebugOutputInLog(bool on);

// Line pieces, exposed for tests.
QString formatLogInterval(qint64 milliseconds);
QString formatLogLine(const QString &timeStamp, qint64 milliseconds, const QString &message);
// Control characters of a logged text written as escapes, so that one call is one line.
QString escapeControlCharacters(const QString &text);
// Hides token values (token=...) so that no secret reaches a log.
QString redactSecrets(const QString &text);
// Routes debug output through redactSecrets before the handler that was installed before.
void installRedactingMessageHandler();
