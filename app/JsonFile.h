#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// The application's own small JSON files, read and written one way everywhere: only a
// plain file is read, within a bound on its size; a parse error is logged once with the
// file's path; a whole-file write goes through QSaveFile and counts only once committed.
class JsonFile
{
public:
    enum Status { Read, Missing, NotAFile, TooLarge, Unreadable, Invalid };
    static constexpr qint64 DefaultLimit = qint64(16) << 20;

    // The bytes of a readable plain file no larger than limit.
    static Status readBytes(const QString &path, QByteArray &bytes, qint64 limit = DefaultLimit);
    // The parsed document; Invalid when the bytes are not JSON (a cut file included).
    static Status read(const QString &path, QJsonDocument &document, qint64 limit = DefaultLimit);

    static bool write(const QString &path, const QJsonDocument &document,
                      QJsonDocument::JsonFormat format = QJsonDocument::Indented);
    static bool writeBytes(const QString &path, const QByteArray &bytes);
};
