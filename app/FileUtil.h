#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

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

// A file name from outside input (replies, pages, peers, archives, URLs), percent-decoded
// and reduced to its last component, without format characters (bidirectional controls
// would show it as another name), with characters drawn like "/" or "\\" shown as "_" and
// line or paragraph separators as " "; "" when nothing safe remains (empty, ".", "..",
// separators or control characters, longer than 255 bytes).
QString safeFileName(const QString &name);

// The safe file name of a URL's path (never its query or fragment); "" when none.
QString urlFileName(const QString &url);

// Whether an address from outside may be fetched: http or https with a host.
bool isWebUrl(const QString &url);

// path joined to folder, when the cleaned result stays strictly inside folder; else "".
QString pathInside(const QString &folder, const QString &name);

// A new file opened for writing at path or, when that name is taken, at "name (2).ext",
// "name (3).ext" … beside it: an existing file is never opened; the new one is its
// owner's alone (0600). Null when the file cannot be made.
std::unique_ptr<QFile> createFreeFile(const QString &path);
