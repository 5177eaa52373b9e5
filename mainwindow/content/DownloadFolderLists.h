#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The received-files folder as the phone-transfer picture page lists it: its sub-folders,
// and the pictures of one with their thumbnails.
class DownloadFolderLists
{
public:
    // Names of the sub-folders of root, sorted; none when root is empty.
    static QStringList entries(const QString &root);
    // Rows of the files of root + path, newest first. Without filePath each gets a thumbnail
    // in the folder's "thumb" (made once); with one, the file is its own thumbnail.
    static QVariantList files(const QString &root, const QString &path, const QString &filePath);

private:
    static void makeThumbnail(const QString &file, const QString &thumb);
};
