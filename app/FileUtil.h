#pragma once

#include <QString>
#include <QStringList>

// File-system helpers shared by the shell, the canvas and the main window.

// The entries that name existing regular files, in order.
QStringList filterFiles(const QStringList &paths);

// Creates the folder path (parents first) and returns it.
QString makePath(const QString &path);

// Deletes a folder tree. Symbolic links are removed as links and never followed;
// empty, relative and root paths are refused.
void removeFolderRecursively(const QString &path);
void removeFolder(const QString &path);

// True for an absolute, non-root path that a recursive delete may touch.
bool isSafeToRemove(const QString &path);

// A folder or file name made from an id that came from outside (server replies,
// peers): the id itself when it is 1 to 128 of [A-Za-z0-9_-], else its SHA-1 in hex.
QString safeIdName(const QString &id);
