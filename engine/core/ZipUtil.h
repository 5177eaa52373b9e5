#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Zip containers (native documents, packages).

// Names of the file entries ('/'-separated); false when not a zip.
bool zipGetFileList(const QString &archive, QStringList &out);

// With files listed: extracts exactly those entries into destFolder; with files empty:
// extracts everything and fills files with the names written. An archive holding an
// absolute, "..", symlink or otherwise escaping entry is refused as a whole (nothing is
// written, false). Listed destination files are removed first, so a missing entry never
// leaves an older file behind; a listed entry the archive lacks makes the answer false.
// Entries whose Unix mode lets the owner execute them stay executable for the owner; no
// other mode bit is carried over. Touches no document: safe on a worker thread.
struct ZipExtractLimits {
    qint64 entryBytes = qint64(1) << 30;
    qint64 totalBytes = qint64(8) << 30;
};
bool zipExtractFile(const QString &destFolder, const QString &archive, QStringList &files,
                    const ZipExtractLimits &limits = ZipExtractLimits());

// Writes a new archive holding the given entries (atomically replacing the target).
bool zipCreate(const QString &archive, const QMap<QString, QByteArray> &entries);

// The raw entry names of the central directory, with a symlink flag each; false when the
// file is not a readable zip.
struct ZipRawEntry {
    QString name;
    bool symlink = false;
};
bool zipReadRawEntries(const QString &archive, QList<ZipRawEntry> &out);
// A name that stays inside any folder it is extracted to.
bool zipEntryNameSafe(const QString &name);
