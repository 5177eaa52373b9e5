#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Zip containers (native documents, packages). Not built yet: every call
// answers false and leaves its outputs empty.

// Names of the file entries ('/'-separated); false when not a zip.
bool zipGetFileList(const QString &archive, QStringList &out);

// With files listed: extracts exactly those entries into destFolder; with
// files empty: extracts everything and fills files with the names written.
bool zipExtractFile(const QString &destFolder, const QString &archive, QStringList &files);

// Writes a new archive holding the given entries.
bool zipCreate(const QString &archive, const QMap<QString, QByteArray> &entries);
