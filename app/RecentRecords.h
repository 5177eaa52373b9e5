#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The recent-projects records file: reading it leniently, writing it whole, the rows the
// home page shows, the sample templates and free names for copies.
namespace RecentRecords {

// Records kept before a new one is appended; the file holds at most one more.
constexpr int KeptRecords = 100;

// The records file of a user, beside the user's works.
QString recordsFileName();
// The older layout's folder below the data folder, which also holds the thumbnails.
QString thumbnailFolderName();

// The sample templates in the order they are listed, and their page sizes.
QStringList sampleNames();
QStringList sampleSizes();
// The older layout's sample pictures.
QStringList oldSamplePictures();

// The records of the file at path. A text that does not parse, or whose "list" or record
// fields have the wrong types, gives an empty list. opened is false, and failLine is
// logged with the path when it is given, when the file cannot be opened.
QJsonArray readList(const QString &path, bool *opened, const QString &failLine = QString());
// Writes {"list": list} indented through a temporary file; logs failLine on failure.
// A "file" that is not valid UTF-8 keeps its bytes beside it, and readList gives it back.
bool writeList(const QString &path, const QJsonArray &list, const QString &failLine);

// The home page row of a record.
QVariantMap rowFor(const QJsonObject &record);
// Whether a record's file is shown: it exists and is no AI document or template.
bool isShown(const QString &file);

// path when no file is there; else the name with the number behind its last "_" raised
// (or "_1" put before the suffix) until it is free. Only the file name changes.
QString freeName(const QString &path);
// The first copy target for a file name: the name itself, or "<base>_1.<suffix>".
QString copyTarget(const QString &folder, const QString &fileName);

// Whether a name typed for a rename may name a file in the same folder.
bool isPlainFileName(const QString &name);

} // namespace RecentRecords
