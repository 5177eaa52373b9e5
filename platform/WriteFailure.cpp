#include "WriteFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>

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

bool says(const QString &reason, const char *text)
{
    return reason == QLatin1String(text) || reason == QCoreApplication::translate("QIODevice", text);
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
    const bool full = (deviceFailed && (code == ENOSPC || file.error() == QFileDevice::ResourceError))
        || says(reason, kNoSpace) || folderIsFull(path);
    lastFailure() = {QDir::cleanPath(path), full ? DiskFull : Other};
    if (full)
        return path + QStringLiteral(": the disk is full");
    return path + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("the write failed") : reason);
}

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
