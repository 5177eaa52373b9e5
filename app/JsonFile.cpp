#include "JsonFile.h"

#include "Log.h"
#include "WriteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

JsonFile::Status JsonFile::readBytes(const QString &path, QByteArray &bytes, qint64 limit)
{
    bytes.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Missing;
    // A folder, a pipe or a device is never read: a pipe would block the caller.
    if (!info.isFile())
        return NotAFile;
    if (info.size() > limit)
        return TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unreadable;
    // As much as the file holds (reading the bound would allocate it for an 11-byte file),
    // and one byte more: a file that grew since it was looked at is read on, up to the bound.
    bytes = file.read(qMin(info.size(), limit) + 1);
    if (bytes.size() > info.size() && bytes.size() <= limit)
        bytes += file.read(limit + 1 - bytes.size());
    if (bytes.size() > limit) {
        bytes.clear();
        return TooLarge;
    }
    return Read;
}

JsonFile::Status JsonFile::read(const QString &path, QJsonDocument &document, qint64 limit)
{
    document = QJsonDocument();
    QByteArray bytes;
    const Status status = readBytes(path, bytes, limit);
    if (status != Read)
        return status;
    QJsonParseError error;
    document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        writeLog(QStringLiteral("JSON file %1 not read: %2 at byte %3").arg(path, error.errorString()).arg(error.offset));
        document = QJsonDocument();
        return Invalid;
    }
    return Read;
}

bool JsonFile::write(const QString &path, const QJsonDocument &document, QJsonDocument::JsonFormat format)
{
    return writeBytes(path, document.toJson(format));
}

bool JsonFile::writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return !path.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
        && WriteFailure::commit(file);
}
