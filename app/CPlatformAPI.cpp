#include "CPlatformAPI.h"

#include "PlatformPaths.h"

CPlatformAPI::CPlatformAPI(QObject *parent)
    : QObject(parent)
{
}

QStringList CPlatformAPI::queryAppFolders()
{
    const QString exeDir = PlatformPaths::applicationDir();
    const QString roaming = PlatformPaths::roamingAppDataDir();
    QString userData = roaming.isEmpty() ? exeDir + QStringLiteral("/AppData/")
                                         : roaming + QStringLiteral("/inkvane/");
    userData.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return {exeDir + QLatin1Char('/'), exeDir + QStringLiteral("/skin/"),
            exeDir + QStringLiteral("/language/"), exeDir + QStringLiteral("/sound/"), userData};
}
