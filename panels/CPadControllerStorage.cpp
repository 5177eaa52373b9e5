// The editing page controller's settings lists: how much room the cache and the drafts
// take, clearing the cache, and the permissions the application uses.
#include "CPadController.h"

#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "FileUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Measures the cache and the drafts by adding up file sizes below named folders, empties the
// cache, and fills the list of permission texts. The cache is the "tmp" folder in the
// application's data folder plus one poster file in the temporary path, and measuring and clearing
// build these paths from the same settings. Clearing ends with a signal that the size has changed.
// The permission list is one lasting model whose rows are rebuilt on each refresh.
const QString CacheFolderName = QStringLiteral("tmp");
const QString PosterFile = QStringLiteral("poster.png");
constexpr int SizeDecimals = 1;

QString posterPath()
{
    // The two parts are joined as they are, so the folder path has to bring its own trailing
    // slash.
    return CVDAppSetting::GetInstance()->getTempCachePath(false) + PosterFile;
}

// Qt's one-argument substitution; a text without a place marker stays as it is (arg would warn).
QString withAppName(const QString &text, const QString &appName)
{
    // Static, so the pattern is compiled on the first call only.
    static const QRegularExpression marker(QStringLiteral("%[0-9]"));
    return text.contains(marker) ? text.arg(appName) : text;
}

// Adds up the files at every depth below the folder. Symbolic links are left out, so a linked file
// adds nothing.
qlonglong filesSizeBelow(const QString &folder)
{
    qlonglong total = 0;
    QDirIterator files(folder, QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

} // namespace

// Finds folders by name at any depth below the parent, not just directly inside it, and adds up
// the files under each match. A parent that is empty, missing or not a folder gives 0.
qlonglong CPadController::calculateDataSizeInDirectories(const QString &parentDirectory, const QStringList &subDirNames)
{
    if (parentDirectory.isEmpty() || !QFileInfo(parentDirectory).isDir())
        return 0;
    qlonglong total = 0;
    // Links are neither followed nor counted: a link named like a kept folder could point anywhere.
    QDirIterator folders(parentDirectory, subDirNames, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (folders.hasNext())
        total += filesSizeBelow(folders.next());
    return total;
}

qlonglong CPadController::calculateCacheDataSize()
{
    qlonglong total = calculateDataSizeInDirectories(CVDAppSetting::GetInstance()->getAppDataPath(false), {CacheFolderName});
    const QFileInfo poster(posterPath());
    // The poster lies outside the folder search and is added by itself, if it exists as a file.
    if (poster.isFile())
        total += poster.size();
    return total;
}

qlonglong CPadController::calculateDraftDataSize()
{
    const int userId = CVDAppSetting::GetInstance()->getUserId();
    // Ids of 0 and below share the folder "0", so -1 gives the same total as 0.
    const QString user = userId > 0 ? QString::number(userId) : QStringLiteral("0");
    return calculateDataSizeInDirectories(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("production/"), {user});
}

void CPadController::clearAppCacheData()
{
    const QString data = CVDAppSetting::GetInstance()->getAppDataPath(false);
    // Without a data folder "tmp" would name a folder of the working directory.
    if (QDir::isAbsolutePath(data) && isSafeToRemove(data)) {
        const QString folder = data + CacheFolderName;
        removeFolderRecursively(folder);
        // The folder is made again only if its name is free. exists() follows links and reports
        // false for a broken one, so isSymLink is needed to notice a link still holding the name.
        if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
            QDir().mkpath(folder);
    }
    const QFileInfo poster(posterPath());
    // With an empty temporary path the name would be a bare "poster.png" in the working directory,
    // so a relative path is left alone.
    if (poster.isFile() && QDir::isAbsolutePath(poster.filePath()))
        QFile::remove(poster.filePath());
    // Sent even if nothing was removed, so listeners can measure again after each request.
    emit notifyCacheSizeChanged();
}

QString CPadController::formattedDataSizeString(qlonglong size)
{
    // The fixed English locale keeps the unit names known, whatever the user's language, so the
    // replacements below can match. Units step by 1024: 512 becomes "512 B" and 1572864 becomes
    // "1.5 M", while kB and GB stay as they are.
    QString text = QLocale(QLocale::English).formattedDataSize(size, SizeDecimals, QLocale::DataSizeTraditionalFormat);
    if (text.contains(QLatin1String("bytes")))
        text.replace(QLatin1String("bytes"), QLatin1String("B"));
    else if (text.contains(QLatin1String("MB")))
        text.replace(QLatin1String("MB"), QLatin1String("M"));
    return text;
}

QObject *CPadController::getKeyPermissionStatusList()
{
    // The smart pointer keeps ownership, so the caller must not delete the list.
    return m_permissionList.get();
}

void CPadController::refreshKeyPermissionStatusList()
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    const QString appName = platform ? platform->getAppName() : QString();
    struct Row {
        const char *name;
        const char *fallback;
        const char *granted;
        const char *denied;
        // Tells whether the granted text has a place for the application's name. The denied text
        // is put through withAppName for each row.
        bool grantedNamesApp;
    };
    // Holds translation keys, not finished texts. They are looked up on each refresh, so calling
    // it again after a language change renews the wording.
    static const Row rows[] = {
        {"IDS_READ_USER_PICTURE_PERMISSION_NAME", "Read user pictures", "IDS_READ_USER_PICTURE_GRANTED_DESC",
         "IDS_READ_USER_PICTURE_DENIED_DESC", true},
        {"IDS_CAMERA_PERMISSION_NAME", "Camera", "IDS_CAMERA_GRANTED_DESC", "IDS_CAMERA_DENIED_DESC", true},
        {"IDS_RECORD_AUDIO_PERMISSION_NAME", "Record audio", "IDS_RECORD_AUDIO_GRANTED_DESC",
         "IDS_RECORD_AUDIO_DENIED_DESC", false},
    };
    // Emptied first, so a repeated refresh replaces the rows instead of doubling them.
    m_permissionList->clear();
    for (const Row &row : rows) {
        const QString granted = translated(QLatin1String(row.granted));
        // The rows carry no state: this platform does not ask the system for one.
        m_permissionList->append(QVariantMap{
            {QStringLiteral("permissionNameDesc"), translated(QLatin1String(row.name), QLatin1String(row.fallback))},
            {QStringLiteral("permissionGrantedDesc"), row.grantedNamesApp ? withAppName(granted, appName) : granted},
            {QStringLiteral("permissionDeniedDesc"), withAppName(translated(QLatin1String(row.denied)), appName)},
        });
    }
    m_permissionList->updateRows();
}
