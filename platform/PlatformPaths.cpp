#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
QString &applicationDirOverride()
{
    static QString dir;
    return dir;
}
} // namespace

namespace PlatformPaths {

QString applicationDir()
{
    if (!applicationDirOverride().isEmpty())
        return applicationDirOverride();
    return QCoreApplication::applicationDirPath();
}

void setApplicationDirForTesting(const QString &dir)
{
    applicationDirOverride() = dir;
}

QString roamingAppDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QStringList appFolders()
{
    const QString exeDir = applicationDir();
    const QString roaming = roamingAppDataDir();
    QString userData = roaming.isEmpty() ? exeDir + QStringLiteral("/AppData/")
                                         : roaming + QStringLiteral("/inkvane/");
    userData.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return {exeDir + QLatin1Char('/'), exeDir + QStringLiteral("/skin/"),
            exeDir + QStringLiteral("/language/"), exeDir + QStringLiteral("/sound/"), userData};
}

QStringList colorProfileDirs()
{
    return {QStringLiteral("/usr/share/color/icc"), QDir::homePath() + QStringLiteral("/.local/share/icc")};
}

bool makePrivateDir(const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString toFileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

QString toLocalPath(const QString &urlOrPath)
{
    if (urlOrPath.startsWith(QLatin1String("file:")))
        return QUrl(urlOrPath).toLocalFile();
    return urlOrPath;
}

} // namespace PlatformPaths
