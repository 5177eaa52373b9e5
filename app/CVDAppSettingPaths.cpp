// Folder rules of the settings object.
#include "CVDAppSetting.h"

#include "FileUtil.h"
#include "PlatformPaths.h"
#include "native/CRecoveryManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

namespace {
// A file that cannot be opened gives the same empty string as an empty file. Text mode turns CRLF
// line ends into LF.
QString readUtf8Text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    // Without this a Qt 5 text stream decodes by the system locale, and non-ASCII text would
    // depend on the machine.
    in.setCodec("UTF-8");
    return in.readAll();
}
} // namespace

QString CVDAppSetting::withHeader(const QString &path, bool bHeader) const
{
    return bHeader ? PlatformPaths::toFileUrl(path) : path;
}

// Both "/data" and "/data/" give "/data/vddoc/", so the result can be compared to find out whether
// the working folder really changed.
QString CVDAppSetting::derivedDocDataPath() const
{
    // A folder typed into config.ini by hand may lack its slash; the working folder
    // still goes inside it, never beside it.
    if (m_customDataPath.endsWith(QLatin1Char('/')))
        return m_customDataPath + QStringLiteral("vddoc/");
    return m_customDataPath + QStringLiteral("/vddoc/");
}

QString CVDAppSetting::getRootPath(bool bHeader) const
{
    // A root inside the "assets:" scheme already carries its own prefix, so it is returned bare
    // even if the caller asks for a file URL.
    return withHeader(m_appPath, bHeader && !m_appPath.contains(QLatin1String("assets:")));
}

QString CVDAppSetting::getLangPath(bool) const { return m_langPath; }
QString CVDAppSetting::getSoundPath(bool bHeader) const { return withHeader(m_soundPath, bHeader); }
QString CVDAppSetting::getAppDataPath(bool bHeader) const { return withHeader(m_userDataPath, bHeader); }
QString CVDAppSetting::getQmlImageCachePath(bool) const { return m_qmlImageCachePath; }
QString CVDAppSetting::getTempCachePath(bool bHeader) const { return withHeader(m_tempCachePath, bHeader); }
QString CVDAppSetting::getConfigPath() const { return m_userDataPath + QStringLiteral("transfer.ini"); }

QString CVDAppSetting::getDownloadPath() const
{
    // The default folder applies only while no download path has been stored.
    return value(QStringLiteral("transfer/downloadPath"), m_userDataPath + QStringLiteral("download/")).toString();
}

void CVDAppSetting::setDownloadPath(const QString &path)
{
    // The stored path ends in a slash, like the default one: "/data/in" is saved as "/data/in/",
    // and a file name can be appended directly.
    setValue(QStringLiteral("transfer/downloadPath"),
             path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

QString CVDAppSetting::getCustomMaskObjectPath() const
{
    // The account number comes from the login reply.
    const QString path =
        m_userDataPath + QStringLiteral("custommask/") + safeIdName(m_accountNumber) + QStringLiteral("/mask/");
    // The folder is not created here; until it exists the caller gets an empty string and has to
    // treat that as "no masks".
    return QFileInfo(path).isDir() ? path : QString();
}

QString CVDAppSetting::getPainterPath() const
{
    const QString path = m_userDataPath + QStringLiteral("painter");
    // mkpath also makes missing parent folders and accepts an existing one. Its result is not
    // examined, so a returned path is no proof that the folder exists.
    QDir().mkpath(path);
    return path + QLatin1Char('/');
}

QString CVDAppSetting::getPainterSharePath() const { return PlatformPaths::applicationDir() + QStringLiteral("/share"); }
QString CVDAppSetting::getPath() const { return PlatformPaths::applicationDir() + QLatin1Char('/'); }

QString CVDAppSetting::getPluginPath() const
{
    const QString path = m_userDataPath + QStringLiteral("plugin");
    // mkdir makes the last level only, so the user data folder must already exist. The result has
    // no closing slash; the two getters below bring their own.
    QDir().mkdir(path);
    return path;
}

QString CVDAppSetting::getAiPluginPath() const { return getPluginPath() + QStringLiteral("/ai_64"); }
QString CVDAppSetting::getVideoPluginPath() const { return getPluginPath() + QStringLiteral("/video_64"); }

QString CVDAppSetting::getPrivacyPolicy() const
{
    return readUtf8Text(m_skinBasePath + m_theme + QStringLiteral("/") + QStringLiteral("/text/privacy_policy.txt"));
}

QString CVDAppSetting::getUserLicense() const
{
    // Language index 0 selects the English licence, and every other index the default text. If the
    // file cannot be read, the result is empty.
    const QString name = m_languageIndex == 0 ? QStringLiteral("/text/license_en.txt") : QStringLiteral("/text/license.txt");
    return readUtf8Text(m_skinBasePath + m_theme + QStringLiteral("/") + name);
}

void CVDAppSetting::checkCustomDataPath()
{
    // The closing slash is removed from a copy for the folder test only; the member keeps the form
    // it was given.
    QString tested = m_customDataPath;
    if (tested.endsWith(QLatin1Char('/')))
        tested.chop(1);
    // The length test turns away an empty path and a bare "/", so the file system root never
    // becomes the data folder.
    if (m_customDataPath.length() > 1 && QFileInfo(tested).isDir())
        return;
    // The working folder is derived from the data folder, so both members change together. Leaving
    // out the second assignment would keep documents under the rejected folder. The new folder may
    // not exist yet, hence the call that creates it.
    m_customDataPath = m_userDataPath;
    m_docDataPath = derivedDocDataPath();
    PlatformPaths::makePrivateDir(m_docDataPath);
}

void CVDAppSetting::setCustomDataPath(const QString &path)
{
    m_customDataPath = path;
    // The check may swap the given path for the user data folder, so the slash handling below
    // works on whichever path is left.
    checkCustomDataPath();
    m_customDataPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!m_customDataPath.endsWith(QLatin1Char('/')))
        m_customDataPath += QLatin1Char('/');
    const QString newDocDataPath = derivedDocDataPath();
    // "/data" followed by "/data/" ends here, since both lead to the same working folder and there
    // is nothing to move.
    if (newDocDataPath == m_docDataPath)
        return;
    // This has to run before the member is overwritten, because the old working folder is known
    // only through it.
    CRecoveryManager::removeEmptySessions(m_docDataPath);
    m_docDataPath = newDocDataPath;
    PlatformPaths::makePrivateDir(m_docDataPath);
    if (m_saveWhenModify)
        saveSetting();
}

void CVDAppSetting::removeDocDataPath()
{
    // The working folder is only ever derived from the data folder (never read from a
    // file); even so only the sessions the application made go, and those that hold a
    // recovery copy stay to be offered at the next start.
    CRecoveryManager::removeEmptySessions(m_docDataPath);
}

QString CVDAppSetting::getAnroidSdcardPath() const
{
    // The same answer as the platform services object: one leading slash, never two.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.startsWith(QLatin1Char('/')) ? pictures : QLatin1Char('/') + pictures;
}

// Appends to the caller's list without clearing it, so the recursive calls all fill one list.
// Hidden and system entries are included, and the paths are absolute.
void CVDAppSetting::collectFilesRecursively(QStringList &files, const QString &folder)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A linked folder fails both tests and is skipped. A link to a file passes isFile(), which
    // follows links, and is listed; a link whose target is gone is neither folder nor file and
    // drops out.
    for (const QFileInfo &entry : entries) {
        // A linked folder could lead back up the tree; it is not entered.
        if (entry.isDir() && !entry.isSymLink())
            collectFilesRecursively(files, entry.absoluteFilePath());
        else if (entry.isFile())
            files << entry.absoluteFilePath();
    }
}
