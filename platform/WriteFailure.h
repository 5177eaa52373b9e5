#pragma once

#include <QString>

class QFileDevice;
class QSaveFile;

// Why writing a file failed, told apart for the person: a full disk, a folder that takes no
// files (missing, read-only, or no folder at all), or another failure.
// The savers note each failure on the thread that saves; the message that reports the
// failed save asks after it by the file's path.
namespace WriteFailure {

enum Kind { None, DiskFull, Other, FolderRefused };

// Notes the failure of writing path through file and returns the log text, "<path>: the
// disk is full", "<path>: its folder cannot be written" or "<path>: <reason>". Called right after the call that failed, before the
// file is cancelled: the system's reason is read from errno when the device has none.
QString note(const QString &path, const QFileDevice &file);
// The same for a failure that no device reports (a probe that found the file cannot be
// made): told apart by its folder.
QString note(const QString &path);
// Whether a new file can be made in folder. The one way this is asked: by making one.
bool folderTakesFiles(const QString &folder);
// Flushes, then commits: Qt 5's commit renames a file whose last buffered bytes never
// reached the disk. A failure is noted and its log text left in *log.
bool commit(QSaveFile &file, const QString &path, QString *log = nullptr);
// The same for the file's own path. Every QSaveFile is committed through one of these (the
// configure step refuses a direct commit).
bool commit(QSaveFile &file);
// The kind of the last failure noted for path on this thread; None for none.
Kind lastFor(const QString &path);
// A saver starts afresh: no earlier failure is taken for its own.
void reset();

} // namespace WriteFailure
