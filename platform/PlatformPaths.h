#pragma once

#include <QString>
#include <QStringList>

// Special folders and the file-URL helper pair.
namespace PlatformPaths {

// The executable's folder, without a trailing "/". Tests may point it elsewhere.
QString applicationDir();
void setApplicationDirForTesting(const QString &dir);

// The user's roaming application-data folder, without a trailing "/"; empty when unknown.
QString roamingAppDataDir();

// The application's folders, each ending in "/": the program's, its skins, languages and
// sounds, and the user's data folder: a private one in the temporary folder when the
// usual one is refused.
QStringList appFolders();

// The user's data folder, ending in "/" (the last of appFolders()): a private one in the
// temporary folder when the usual one is refused; when another user made that one first,
// one of a fresh name.
QString dataFolder();

// The usual data folder when another user holds it (it, or the folder it would be made
// in, is theirs), so that nothing of this user's goes there; "" when it is usable.
QString refusedDataFolder();

// The folders where the system and the user keep ICC colour profiles, system first.
QStringList colorProfileDirs();

// Creates the folder with its parents and leaves the folder itself to its owner alone
// (0700); false when it cannot be made so, when it belongs to another user (its mode is
// then left alone) or would be made inside another user's folder. A link is left as it
// is (true when it leads to a folder of ours).
bool makePrivateDir(const QString &path);

// Whether what is put at path would be another user's to take: path, or the nearest folder
// above it that stands, is theirs (root's, and shared sticky folders such as the temporary
// folder, are not).
bool inForeignHands(const QString &path);

// Whether path is a folder (through a link too) that this user owns.
bool isOwnFolder(const QString &path);

// "file:" URL text of a local path.
// Whether path names a regular file (through a link too) that this process may read, found
// without waiting: a named pipe or a device is never opened to read, since that open can
// wait for ever.
bool isReadableFile(const QString &path);

QString toFileUrl(const QString &path);
// Local path of a "file:" URL text; any other text comes back unchanged.
QString toLocalPath(const QString &urlOrPath);

} // namespace PlatformPaths
