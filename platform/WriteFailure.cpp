#include "WriteFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

// Less room than this after a failed write counts as a full disk whatever the device said.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;
const char kNoSpace[] = "No space left on device";
const char kUnknown[] = "Unknown error";

struct LastFailure {
    QString path;
    WriteFailure::Kind kind = WriteFailure::None;
};

LastFailure &lastFailure()
{
    thread_local LastFailure failure;
    return failure;
}

bool folderIsFull(const QString &path)
{
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0
        && storage.bytesAvailable() < kNearlyFullBytes;
}

// 0 when a new file can be made in folder, else the system's reason. Asked by making one,
// not of the mode bits: an administrator writes past those, yet not into a read-only file
// system, below something that is no folder, or into one the system makes no files in.
int folderRefusal(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return QFileInfo::exists(folder) ? ENOTDIR : ENOENT;
    QByteArray probe = QFile::encodeName(QDir::cleanPath(folder) + QStringLiteral("/.write-probe-XXXXXX"));
    const int descriptor = ::mkstemp(probe.data());
    if (descriptor < 0)
        return errno;
    ::close(descriptor);
    ::unlink(probe.constData());
    return 0;
}

bool says(const QString &reason, const char *text)
{
    return reason == QLatin1String(text) || reason == QCoreApplication::translate("QIODevice", text);
}

// The folder is asked before its free bytes: a folder that makes no files (such as one of
// the system's own, which all read 0 bytes free) is refused, whatever room it shows.
QString noteFailure(const QString &path, bool saidFull, const QString &reason)
{
    const int refusal = saidFull ? 0 : folderRefusal(QFileInfo(path).absolutePath());
    const bool full = saidFull || refusal == ENOSPC || refusal == EDQUOT || (refusal == 0 && folderIsFull(path));
    const bool refused = !full && refusal != 0;
    lastFailure() = {QDir::cleanPath(path), full ? WriteFailure::DiskFull
                                                 : refused ? WriteFailure::FolderRefused : WriteFailure::Other};
    if (full)
        return path + QStringLiteral(": the disk is full");
    if (refused)
        return path + QStringLiteral(": its folder cannot be written");
    return path + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("the write failed") : reason);
}

} // namespace

namespace WriteFailure {

QString note(const QString &path, const QFileDevice &file)
{
    const int code = errno;
    const bool deviceFailed = file.error() != QFileDevice::NoError;
    // A failed flush leaves the device without a reason of its own ("Unknown error").
    QString reason = deviceFailed ? file.errorString() : QString();
    if (deviceFailed && (reason.isEmpty() || says(reason, kUnknown)))
        reason = code != 0 ? qt_error_string(code) : QString();
    // Qt reports a write that found no space as a resource error.
    const bool saidFull = (deviceFailed && (code == ENOSPC || file.error() == QFileDevice::ResourceError))
        || says(reason, kNoSpace);
    return noteFailure(path, saidFull, reason);
}

QString note(const QString &path) { return noteFailure(path, false, QString()); }

bool folderTakesFiles(const QString &folder) { return folderRefusal(folder) == 0; }

bool commit(QSaveFile &file, const QString &path, QString *log)
{
    if (!file.flush()) {
        const QString text = note(path, file);
        if (log)
            *log = text;
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (file.commit())
        return true;
    const QString text = note(path, file);
    if (log)
        *log = text;
    return false;
}

bool commit(QSaveFile &file) { return commit(file, file.fileName()); }

Kind lastFor(const QString &path)
{
    const LastFailure &failure = lastFailure();
    return failure.path == QDir::cleanPath(path) ? failure.kind : None;
}

void reset() { lastFailure() = LastFailure(); }

} // namespace WriteFailure
