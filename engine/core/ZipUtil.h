#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Zip helpers for containers and packages. Until the archive code lands every
// operation answers false and writes nothing.
bool zipGetFileList(const QString &archive, QStringList &out);
bool zipExtractFile(const QString &destFolder, const QString &archive, QStringList &files);
bool zipCreate(const QString &archive, const QMap<QString, QByteArray> &entries);
