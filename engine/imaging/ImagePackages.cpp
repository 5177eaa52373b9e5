#include "ImagePackages.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {
QMutex packageMutex;
QStringList packageFolders;
bool aiOn = false;
bool stylizeOn = false;
} // namespace

void image_set_package_folders(const QStringList &folders)
{
    QMutexLocker lock(&packageMutex);
    packageFolders = folders;
}

bool image_enable_ai()
{
    QMutexLocker lock(&packageMutex);
    for (const QString &folder : qAsConst(packageFolders)) {
        if (QFileInfo(folder).isDir())
            aiOn = true;
    }
    return aiOn;
}

bool image_enable_stylize(QString &styleFolder)
{
    if (!image_enable_ai())
        return false;
    QMutexLocker lock(&packageMutex);
    if (styleFolder.isEmpty()) {
        for (const QString &folder : qAsConst(packageFolders)) {
            const QString candidate = QDir(folder).filePath(QStringLiteral("style"));
            if (QFileInfo(candidate).isDir()) {
                styleFolder = candidate;
                break;
            }
        }
    }
    stylizeOn = !styleFolder.isEmpty() && QFileInfo(styleFolder).isDir();
    return stylizeOn;
}

void image_reset_library()
{
    QMutexLocker lock(&packageMutex);
    aiOn = false;
    stylizeOn = false;
}
