// Server addresses, channel, language and region of the settings object.
#include "CVDAppSetting.h"

#include "PlatformSysInfo.h"
#include "SettingsFile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QMutex>
#include <QUuid>

namespace {
// Built-in addresses stand in for a missing setting.ini; all on loopback so that
// nothing reaches outside this machine unless the installation says so.
const QString BuiltInBase = QStringLiteral("http://127.0.0.1:8610");
const QString BuiltInRelayHost = QStringLiteral("127.0.0.1");
const QString SplashPath = QStringLiteral("/web-online-album-app/views/splash.html");
const QString UploadPath = QStringLiteral("/api/v1/upload");
const QString StorageUploadPath = QStringLiteral("/storage/upload");
const QString UpgradePath = QStringLiteral("/upgradePackage/upgrade");
const QString FaceSegmentPath = QStringLiteral("/api/v1/facealignment/segment");
const QString FaceStylizePath = QStringLiteral("/api/v1/facealignment/stylize");
const QString MattingPath = QStringLiteral("/api/v2/tool/imageMatting");
const QString SkyPath = QStringLiteral("/api/v2/tool/segmentSky");
const QString SuperResolutionPath = QStringLiteral("/api/v2/tool/superResolution");
// The application's public identifier with the WeChat open platform; a deployment value.
const QString BuiltInWeChatAppId = QStringLiteral("wx0000000000000000");

// The path has to start with a slash, as none is put in between. The base is a namespace-scope
// object, so this must not be called while the static objects of another source file are being set
// up.
QString builtIn(const char *path)
{
    return BuiltInBase + QLatin1String(path);
}
} // namespace

// Sets the addresses from constants alone, without touching a file, so it can serve as the state
// that holds until reloadSetting finds an installation file.
void CVDAppSetting::setBuiltInServers()
{
    m_homepageApi = builtIn("/tabWebTop/showIndex");
    m_homepageUrl = BuiltInBase + SplashPath;
    m_upgradeUrl = builtIn("/index.php/web/getUpgradePackageInfo");
    m_officialWebsite = builtIn("/site");
    m_accountCenterUrl = builtIn("/account");
    m_backEndUrl = BuiltInBase;
    m_orreryUrl = builtIn("/orrery");
    m_uploadUrl = BuiltInBase + UploadPath;
    m_storageUploadUrl = BuiltInBase + StorageUploadPath;
    m_cdnUrl = BuiltInBase;
    m_downloadAppUrl = builtIn("/h5/modules/downloadapp.html");
    m_serverIp = BuiltInRelayHost;
    m_serverPort = 80;
    m_faceSegmentUrl = BuiltInBase + FaceSegmentPath;
    m_faceStylizeUrl = BuiltInBase + FaceStylizePath;
    m_imageMattingUrl = BuiltInBase + MattingPath;
    m_segmentSkyUrl = BuiltInBase + SkyPath;
    m_superResolutionUrl = BuiltInBase + SuperResolutionPath;
    m_cloudPrintingUrl = builtIn("/print");
    m_weChatLoginHost = BuiltInBase;
    m_weChatAppId = BuiltInWeChatAppId;
}

// The keys are relative, so the caller must have opened the region's group first. Values absent
// from the group fall back to a built-in address or to one derived from the back end, not to what
// the member held before.
void CVDAppSetting::readServerSet(QSettings &ini, bool withAigc)
{
    m_serverIp = ini.value(QStringLiteral("serverip"), BuiltInRelayHost).toString();
    m_serverPort = ini.value(QStringLiteral("serverport"), 80).toInt();
    const QVariant url = ini.value(QStringLiteral("url"));
    // The splash page path is appended to a configured "url", so that entry holds just the base
    // address.
    m_homepageUrl = url.isValid() ? url.toString() + SplashPath : BuiltInBase + SplashPath;
    m_downloadAppUrl = ini.value(QStringLiteral("downloadappurl"), builtIn("/h5/modules/downloadapp.html")).toString();
    // This must be read before the lines below, which build on it. The paths start with a slash,
    // so the entry is expected without one at its end.
    m_backEndUrl = ini.value(QStringLiteral("BackEndUrl"), BuiltInBase).toString();
    m_uploadUrl = m_backEndUrl + UploadPath;
    // Storage uploads and the CDN can each be given an entry of their own; without one they follow
    // the back end just read, so an installation that moves the back end moves them too.
    m_storageUploadUrl = ini.value(QStringLiteral("StorageUploadUrl"), m_backEndUrl + StorageUploadPath).toString();
    m_cdnUrl = ini.value(QStringLiteral("CdnUrl"), m_backEndUrl).toString();
    m_upgradeUrl = m_backEndUrl + UpgradePath;
    m_faceSegmentUrl = m_backEndUrl + FaceSegmentPath;
    m_faceStylizeUrl = m_backEndUrl + FaceStylizePath;
    m_imageMattingUrl = m_backEndUrl + MattingPath;
    m_segmentSkyUrl = m_backEndUrl + SkyPath;
    m_superResolutionUrl = m_backEndUrl + SuperResolutionPath;
    // The public pages from here on do not follow the back end: each has its own entry and falls
    // back to the built-in address.
    m_officialWebsite = ini.value(QStringLiteral("OfficialWebsite"), builtIn("/site")).toString();
    m_accountCenterUrl = ini.value(QStringLiteral("AccountCenterUrl"), builtIn("/account")).toString();
    m_helpUrl = ini.value(QStringLiteral("AhelpUrl"), builtIn("/pad/")).toString();
    m_orreryUrl = ini.value(QStringLiteral("AOrreryUrl"), builtIn("/orrery")).toString();
    m_cloudPrintingUrl = ini.value(QStringLiteral("CloudPrinting"), builtIn("/print")).toString();
    m_weChatLoginHost = ini.value(QStringLiteral("WeChatLoginHost"), BuiltInBase).toString();
    m_weChatAppId = ini.value(QStringLiteral("WeChatAppId"), BuiltInWeChatAppId).toString();
    // Without the flag the member keeps its earlier address instead of being reset to a default.
    if (withAigc)
        m_aigcWebUrl = ini.value(QStringLiteral("AigcWebUrl"), builtIn("/aigc")).toString();
}

void CVDAppSetting::reloadSetting()
{
    // -1 stands for no region chosen; the group to read is then unknown and the present addresses
    // stay.
    if (m_regionIndex == -1)
        return;
    const QString path = getSettingPath();
    qDebug() << "LoadSetting setting path:" << path;
    // QSettings would accept a missing file and answer each key with its default, overwriting the
    // addresses in use; leaving here keeps them.
    if (!QFileInfo::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    // In Qt 5 an INI file is otherwise read as Latin-1, so this has to come before the first value
    // is fetched.
    ini.setIniCodec("UTF-8");
    // Region 1 reads "transfer"; any other chosen region reads "transfer_intl".
    ini.beginGroup(m_regionIndex == 1 ? QStringLiteral("transfer") : QStringLiteral("transfer_intl"));
    readServerSet(ini, true);
    ini.endGroup();
}

// Choosing a region also ends a pending reset, and the signal is sent only if the flag really
// flips. The server addresses are not read again here; that is the job of reloadSetting.
void CVDAppSetting::setRegionIndex(int index)
{
    m_regionIndex = index;
    if (m_resetRegion) {
        m_resetRegion = false;
        emit enableResetRegionChanged();
    }
    saveWhenModify();
}

// Only marks that the region may be chosen anew. The current index stays in force until
// setRegionIndex is called, which lowers the flag again.
void CVDAppSetting::resetRegionIndex()
{
    m_resetRegion = true;
    emit enableResetRegionChanged();
    saveWhenModify();
}

void CVDAppSetting::setLanguageIndex(int index)
{
    m_languageIndex = index;
    saveWhenModify();
}

QString CVDAppSetting::getSoftWareVersion() const
{
    return PlatformSysInfo::appFileVersion();
}

QString CVDAppSetting::getSysInfo() const
{
    return PlatformSysInfo::osDescription();
}

QString CVDAppSetting::getCpuInfo() const
{
    return PlatformSysInfo::cpuName();
}

// Worked out once per process and then reused. The lock is held during the derivation, so a second
// thread waits for the first result instead of drawing and storing a seed of its own.
QString CVDAppSetting::getTerminalCode() const
{
    static QMutex mutex;
    static QString code;
    QMutexLocker lock(&mutex);
    if (code.isEmpty())
        code = deriveTerminalCode(QStringLiteral("/etc/machine-id"), getUserSettingPath());
    return code;
}

QString CVDAppSetting::deriveTerminalCode(const QString &machineIdFile, const QString &settingsPath)
{
    QByteArray machineId;
    QFile idFile(machineIdFile);
    // Trimming matters because the file normally ends in a line break, which would otherwise go
    // into the hash and change the code.
    if (idFile.open(QIODevice::ReadOnly))
        machineId = idFile.readAll().trimmed();
    // With no machine id to be had, a random seed takes its place. It is kept in the settings file
    // so that the code is the same at the next start.
    if (machineId.isEmpty()) {
        const QString key = QStringLiteral("VDSetting/TerminalSeed");
        // The temporary QSettings is gone at the end of this statement, so it no longer holds the
        // file when the update below writes to it.
        QString seed = QSettings(settingsPath, QSettings::IniFormat).value(key).toString();
        if (seed.isEmpty()) {
            seed = QUuid::createUuid().toString(QUuid::WithoutBraces);
            SettingsFile::update(settingsPath, {{key, seed}});
        }
        // The generated seed consists of hex digits and hyphens, so the conversion to Latin-1
        // loses nothing.
        machineId = seed.toLatin1();
    }
    // Callers get 64 lowercase hex digits, the 32 bytes of the SHA-256 hash, rather than the
    // machine id itself. The same id or seed gives the same code each time.
    return QString::fromLatin1(QCryptographicHash::hash(machineId, QCryptographicHash::Sha256).toHex());
}
