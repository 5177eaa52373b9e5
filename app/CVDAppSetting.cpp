/*
 * Loads, holds and stores the application's settings in one shared object that is built on first
 * use. The constructor works out the folders, then reads two INI files: the installation's
 * setting.ini, and after it the user's config.ini, whose reading depends on values from the first.
 * Changes live in members; a save turns them into one list of keys and values, compares it as text
 * with a snapshot of what config.ini held, and rewrites the file on a difference. saveSetting
 * holds writes back until the first frame, while the destructor writes at once. value and setValue
 * go straight to config.ini and bypass the members.
 */
#include "CVDAppSetting.h"

#include "CPageBgProp.h"

#include "FirstFrameGate.h"
#include "Log.h"
#include "PlatformPaths.h"
#include "PlatformRegistry.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QScreen>
#include <QSettings>
#include <QThread>

#include <utility>

namespace {
// Null before the first GetInstance and again after ReleaseInstance; those two functions are what
// create and delete the object.
CVDAppSetting *theSetting = nullptr;
} // namespace

// Creates the settings on the first call, so that call also pays for reading both INI files and
// making the data folders. The caller does not own the result; ReleaseInstance deletes it.
CVDAppSetting *CVDAppSetting::GetInstance()
{
    if (!theSetting) {
        theSetting = new CVDAppSetting;
        // A worker asking first (a test between two windows) must not leave the settings,
        // which QML and the widgets use, living on its thread.
        QCoreApplication *app = QCoreApplication::instance();
        // moveToThread has to be called from the thread the object lives on, which holds here
        // because this same call has just created it. With no application object yet, the settings
        // stay on the creating thread. deferToGuiThread later relies on this affinity.
        if (app && theSetting->thread() != app->thread())
            theSetting->moveToThread(app->thread());
    }
    return theSetting;
}

// The pointer is already null when the destructor saves the settings, so code reached from there
// must use its own object and not GetInstance. A call with no instance does nothing, as deleting
// null is harmless.
void CVDAppSetting::ReleaseInstance()
{
    // Nothing may find the instance while it is being destroyed.
    delete std::exchange(theSetting, nullptr);
}

// The order matters: the folder paths come first because loadSetting derives both INI paths and
// the skin paths from them, and the caches come after it.
CVDAppSetting::CVDAppSetting()
{
    // value(i) gives an empty string when the list is shorter than expected, where operator[]
    // would be out of range. The paths are joined to file names without adding a separator, so
    // each is expected to end with one.
    const QStringList folders = PlatformPaths::appFolders();
    m_appPath = folders.value(0);
    m_skinBasePath = folders.value(1);
    m_langPath = folders.value(2);
    m_soundPath = folders.value(3);
    m_userDataPath = PlatformPaths::dataFolder();
    m_fontsPath = m_appPath + QStringLiteral("fonts");

    m_autoLogin = QStringLiteral("y");
    m_refusedDataFolder = PlatformPaths::refusedDataFolder();
    if (!m_refusedDataFolder.isEmpty())
        writeLog(QStringLiteral("settings: the data folder %1 belongs to another user; %2 is used instead").arg(m_refusedDataFolder, m_userDataPath));
    // Done before anything is stored in the folder, since config.ini will hold the user token. A
    // failure is logged and start-up goes on.
    if (!PlatformPaths::makePrivateDir(m_userDataPath))
        writeLog(QStringLiteral("settings: the data folder %1 cannot be made private to this user").arg(m_userDataPath));
    // Must be set before loadSetting: loadUserSettings passes the current m_customDataPath as the
    // default when the file has no CustomDataPath, and with no user file this value simply stays.
    m_customDataPath = m_userDataPath;
    m_docDataPath = derivedDocDataPath();
    PlatformPaths::makePrivateDir(m_docDataPath);

    loadSetting();

    m_qmlImageCachePath = m_userDataPath + QStringLiteral("QmlImageCache");
    m_tempCachePath = m_userDataPath + QStringLiteral("tmp/");
    QDir().mkpath(m_qmlImageCachePath);
    QDir().mkpath(m_tempCachePath);

    getAvailableGeometry(m_screenWidth, m_screenHeight);
    m_fontSizeRatio = getObjectWidthRatio();
    m_workArea.insert(QStringLiteral("left"), 0);
    m_workArea.insert(QStringLiteral("top"), 45);
    m_workArea.insert(QStringLiteral("rightPanelWidth"), 407);
    m_workArea.insert(QStringLiteral("footBarHeight"), 0);
    m_workArea.insert(QStringLiteral("x_offset"), 24);
    m_workArea.insert(QStringLiteral("y_offset"), 24);
    updateFontSizes();

    connectScreen();
    connect(this, &CVDAppSetting::userLogin, this, &CVDAppSetting::onUserLogin);
}

// Writes directly, not through saveSetting, because a write deferred to the first frame would
// never run once the object is gone. Nothing is written if the file already matches the members.
CVDAppSetting::~CVDAppSetting()
{
    writeUserSettings();
}

// Finds setting.ini in the folder beside the sound folder. With m_soundPath
// "/opt/sound/app/sound/" the last match is replaced, giving "/opt/sound/app/setting/setting.ini";
// replacing every match would also have changed the first "sound". If there is no match, the file
// is looked for in the sound folder itself.
QString CVDAppSetting::getSettingPath() const
{
    // Only the sound folder's own name: the installation path may hold "/sound/" too.
    QString settingFolder = m_soundPath;
    const int at = settingFolder.lastIndexOf(QLatin1String("/sound/"));
    // 7 is the length of "/sound/", both slashes included, so the replacement has to bring its own
    // two slashes.
    if (at >= 0)
        settingFolder.replace(at, 7, QStringLiteral("/setting/"));
    return settingFolder + QStringLiteral("setting.ini");
}

QString CVDAppSetting::getUserSettingPath() const
{
    return m_userDataPath + QStringLiteral("config.ini");
}

// The installation file has to be read first: m_showSkinSettings from it decides whether the
// user's theme counts, and the user's play settings replace the installation's. The skin paths
// need the final theme, so they come last.
void CVDAppSetting::loadSetting()
{
    loadInstallationSettings();
    loadUserSettings();
    updateSkinPaths();
    if (m_registerVdtFile)
        m_registerVdtFile = false;
}

// Without a setting.ini the servers come from setBuiltInServers, the identifier and font family
// get the same defaults as below, and the other members keep the values they already had.
void CVDAppSetting::loadInstallationSettings()
{
    const QString path = getSettingPath();
    qDebug() << "LoadSetting setting path:" << path;
    if (!QFileInfo::exists(path)) {
        setBuiltInServers();
        m_appGuid = QStringLiteral("{6E1F6C1A-3C1D-4B0E-9F43-6A9C5E1D2B70}");
        m_fontFamilySetting = QStringLiteral("Microsoft YaHei Ui");
        qDebug() << "m_strHomepageUrl:" << m_homepageUrl;
        return;
    }
    QSettings ini(path, QSettings::IniFormat);
    // The codec must be set before the first read, or non-ASCII text in the file would be decoded
    // wrongly.
    ini.setIniCodec("UTF-8");
    ini.beginGroup(QStringLiteral("HomePage"));
    m_enableWebview = true;
    m_enablePuzzle = ini.value(QStringLiteral("enablePuzzle"), false).toBool();
    m_appGuid = ini.value(QStringLiteral("appguid"), QStringLiteral("{6E1F6C1A-3C1D-4B0E-9F43-6A9C5E1D2B70}")).toString();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("FontSetting"));
    m_fontFamilySetting = ini.value(QStringLiteral("font.family"), QStringLiteral("Microsoft YaHei Ui")).toString();
    m_fontPaths = ini.value(QStringLiteral("font.paths"), QStringLiteral("/usr/share/fonts")).toString();
    m_fontSuffix = ini.value(QStringLiteral("font.suffix"), QStringLiteral("ttf;TTF")).toString();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("VDSetting"));
    m_onlineMode = ini.value(QStringLiteral("OnlineMode"), true).toBool();
    m_channelCode = ini.value(QStringLiteral("ChannelCode"), QStringLiteral("000")).toString();
    m_embeddedApp = ini.value(QStringLiteral("EmbeddedApp"), false).toBool();
    m_showSkinSettings = ini.value(QStringLiteral("ShowSkinSettings"), false).toBool();
    m_showClassroomVersion = ini.value(QStringLiteral("ShowClassroomVersion"), false).toBool();
    m_vorezLocalCheck = ini.value(QStringLiteral("VorezLocalCheck"), false).toBool();
    m_vorezLocalVEName = ini.value(QStringLiteral("VorezLocalVEName")).toString();
    // The local AI service's environment when none is named.
    if (m_vorezLocalVEName.isEmpty())
        m_vorezLocalVEName = QStringLiteral("base");
    // The member's present value is the default, so a file without this key leaves the port
    // unchanged. Text that is not a number gives 0, as toInt does.
    m_localServicePort = ini.value(QStringLiteral("LocalServicePort"), m_localServicePort).toInt();
    m_localServiceCloudAssist = ini.value(QStringLiteral("LocalServiceCloudAssist"), false).toBool();
    ini.endGroup();

    m_channelCode = PlatformRegistry::value(QStringLiteral("inkvane"), QStringLiteral("SETTINGS/CHANNELCODE"),
                                            QStringLiteral("000")).toString();

    ini.beginGroup(QStringLiteral("transfer"));
    // Runs inside the "transfer" group, so the keys it reads from ini are relative to that group.
    readServerSet(ini, false);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("PlaySetting"));
    m_playRange = ini.value(QStringLiteral("playRange"), 0).toInt();
    m_playMode = ini.value(QStringLiteral("playMode"), 0).toInt();
    m_autoType = ini.value(QStringLiteral("autoType"), 0).toInt();
    m_customizedSec = ini.value(QStringLiteral("customizedSec"), 5).toInt();
    ini.endGroup();
    qDebug() << "m_strHomepageUrl:" << m_homepageUrl;
}

// Reads config.ini into the members, with a default for each missing key. Those defaults should
// agree with setNoFileUserDefaults, so that a missing file and a missing key give the same
// behaviour.
void CVDAppSetting::loadUserSettings()
{
    const QString path = getUserSettingPath();
    qDebug() << "LoadSetting setting path:" << path;
    if (!QFileInfo::exists(path)) {
        setNoFileUserDefaults();
        return;
    }
    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.beginGroup(QStringLiteral("VDSetting"));
    m_languageIndex = ini.value(QStringLiteral("SelectedLangIndex"), -1).toInt();
    m_showStartUp = ini.value(QStringLiteral("ShowStartUp"), QStringLiteral("y")).toString();
    m_loginModel = ini.value(QStringLiteral("LoginModel"), QStringLiteral("vcode")).toString();
    m_userToken = ini.value(QStringLiteral("UserToken")).toString();
    m_autoLogin = ini.value(QStringLiteral("AutoLogin"), QStringLiteral("y")).toString();
    m_fontPlusSize = ini.value(QStringLiteral("FontPlusSize"), 0).toInt();
    m_registerVdtFile = ini.value(QStringLiteral("registerVdtFile"), true).toBool();
    m_showRuler = ini.value(QStringLiteral("ShowRuler"), QStringLiteral("n")).toString();
    m_pageBarShown = ini.value(QStringLiteral("PageBarShown"), false).toBool();
    m_vorezLocalModelDir = ini.value(QStringLiteral("VorezLocalModelDir")).toString();
    m_showDeformBox = ini.value(QStringLiteral("ShowDeformBox"), QStringLiteral("y")).toString();
    m_autoSave = ini.value(QStringLiteral("AutoSave"), QStringLiteral("y")).toString();
    m_autoSaveTime = ini.value(QStringLiteral("AutoSaveTime"), 5).toInt();
    m_undoLimit = ini.value(QStringLiteral("UndoLimit"), 50).toInt();
    m_autoSelect = ini.value(QStringLiteral("AutoSelect"), QStringLiteral("y")).toString();
    m_showTopMenuText = ini.value(QStringLiteral("ShowTopMenuText"), true).toBool();
    m_rulerUnit = ini.value(QStringLiteral("RulerUnit"), QStringLiteral("px")).toString();
    m_userRecord = ini.value(QStringLiteral("UserRecord"), QStringLiteral("{\"key\":\"value\"}")).toString();
    m_preservePassword = ini.value(QStringLiteral("PreservePassword"), false).toBool();
    m_customDataPath = ini.value(QStringLiteral("CustomDataPath"), m_customDataPath).toString();
    // The working folder is always derived from the data folder, so that a wrong or
    // tampered DocDataPath can never point the shutdown's delete at user data.
    m_docDataPath = derivedDocDataPath();
    checkCustomDataPath();
    // The stored theme counts only if the installation offers skin settings. With theme=light in
    // the file and ShowSkinSettings off, m_theme becomes "dark", and the next save writes "dark"
    // back, since it differs from the stored "light".
    m_theme = m_showSkinSettings ? ini.value(QStringLiteral("theme"), QStringLiteral("dark")).toString()
                                 : QStringLiteral("dark");
    m_addObjSelected = ini.value(QStringLiteral("addObjSelected"), true).toBool();
    m_addObjKeepPrint = ini.value(QStringLiteral("addObjKeepPrint"), false).toBool();
    m_classroomMode = ini.value(QStringLiteral("classroomMode"), false).toBool();
    ini.endGroup();

    ini.beginGroup(QStringLiteral("PlaySetting"));
    m_playRange = ini.value(QStringLiteral("playRange"), 0).toInt();
    m_playMode = ini.value(QStringLiteral("playMode"), 0).toInt();
    m_autoType = ini.value(QStringLiteral("autoType"), 0).toInt();
    m_customizedSec = ini.value(QStringLiteral("customizedSec"), 5).toInt();
    ini.endGroup();

    // The groups are closed by now, so these keys carry their full path. Inside an open group its
    // name would be put in front and the key would not be found.
    m_aiSchedulerMode = ini.value(QStringLiteral("AIScheduler/AISchedulerMode"), 1).toInt();
    m_aiAutoSchedulerPolicy = ini.value(QStringLiteral("AIScheduler/AIAutoSchedulerPolicy"), 0).toInt();
    m_aiTimerInterval = ini.value(QStringLiteral("AIScheduler/AITimerInterval"), 3).toInt();
    m_enabledHardAcc = ini.value(QStringLiteral("Pict2Video/EnabledHardAcc"), true).toBool();
    m_openBottomToolBar = ini.value(QStringLiteral("OpenBottomToolBar/OpenBottomToolBar"), true).toBool();
    m_replacedDefFileRecord = ini.value(QStringLiteral("ReplacedDefFileRecord/ReplacedDefFileRecord"), false).toBool();
    m_shapeType = ini.value(QStringLiteral("ShapeTool/ShapeType"), 0).toInt();
    QJsonParseError error{};
    const QJsonDocument shapeAttrs = QJsonDocument::fromJson(
        ini.value(QStringLiteral("ShapeTool/ShapeAttrs")).toString().toUtf8(), &error);
    // A missing key yields empty text, which is a parse error, so the attributes stay as they
    // were. Valid JSON that is not an object, such as an array, gives an empty map.
    if (error.error == QJsonParseError::NoError)
        m_shapeAttributes = shapeAttrs.object().toVariantMap();
    m_allowReadClipboard = ini.value(QStringLiteral("PrivacySetting/allowReadClipboard"), true).toBool();
    m_allowPersonalizedRecommend =
        ini.value(QStringLiteral("PrivacySetting/allowPersonalizedRecommend"), true).toBool();
    // The snapshot is taken from the file and not from the members. A member that was defaulted or
    // derived above therefore counts as a difference, and the next save brings the file up to
    // date.
    m_storedUserValues = storedUserValues(ini);
}

// Stands in for config.ini on a first run. The play settings are left alone, so those from the
// installation file stay in force, as do the data paths set by the constructor. The snapshot is
// not filled either, so the first save creates the file.
void CVDAppSetting::setNoFileUserDefaults()
{
    m_showStartUp = QStringLiteral("y");
    m_loginModel = QStringLiteral("vcode");
    m_userToken.clear();
    m_autoLogin = QStringLiteral("y");
    m_fontPlusSize = 0;
    m_registerVdtFile = true;
    m_showRuler = QStringLiteral("n");
    m_pageBarShown = false;
    m_showDeformBox = QStringLiteral("y");
    m_autoSave = QStringLiteral("y");
    m_autoSaveTime = 5;
    m_undoLimit = 50;
    m_autoSelect = QStringLiteral("y");
    m_showTopMenuText = true;
    m_rulerUnit = QStringLiteral("px");
    m_userRecord = QStringLiteral("{\"key\":\"value\"}");
    m_theme = QStringLiteral("dark");
    m_addObjSelected = true;
    m_addObjKeepPrint = false;
    m_classroomMode = false;
    m_preservePassword = false;
    m_aiSchedulerMode = 1;
    m_aiAutoSchedulerPolicy = 0;
    m_aiTimerInterval = 3;
    m_enabledHardAcc = true;
    m_openBottomToolBar = true;
    m_replacedDefFileRecord = false;
    m_shapeType = 0;
    m_shapeAttributes.clear();
    m_allowReadClipboard = true;
    m_allowPersonalizedRecommend = true;
}

// Builds the folder of the current theme and the common folder. With base "/opt/app/skin/" and
// theme "dark", withHeader receives "/opt/app/skin/dark/". Call it after a change of m_theme or
// m_skinBasePath, as both results are stored and not worked out on demand.
void CVDAppSetting::updateSkinPaths()
{
    // Paths with the "assets:" scheme already carry their own prefix, so they are passed on with
    // header false.
    const bool header = !m_skinBasePath.contains(QLatin1String("assets:"));
    m_fullSkinPath = withHeader(m_skinBasePath + m_theme + QLatin1Char('/'), header);
    saveWhenModify();
    // During construction no outside object can be connected yet, so this reaches listeners only
    // on later calls.
    emit fullSkinPathChanged();
    setCommonSkinPath(withHeader(m_skinBasePath + QStringLiteral("common/"), header));
}

// The one list behind both writing and comparing. A new user setting needs an entry here, a read
// in loadUserSettings under exactly the same key, and a default in setNoFileUserDefaults. Left out
// here, it is never saved by saveSetting; misspelled, it is saved but not found on the next start.
QVector<QPair<QString, QVariant>> CVDAppSetting::userSettingValues() const
{
    // The map is stored as one line of JSON text. QJsonObject keeps its keys sorted, so equal
    // attributes give equal text and do not cause a needless write. An empty map becomes "{}".
    const QString shapeAttrs = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(m_shapeAttributes)).toJson(QJsonDocument::Compact));
    return {
        {QStringLiteral("VDSetting/SelectedRegionIndex"), m_regionIndex},
        {QStringLiteral("VDSetting/ResetRegion"), m_resetRegion},
        {QStringLiteral("VDSetting/SelectedLangIndex"), m_languageIndex},
        {QStringLiteral("VDSetting/ShowStartUp"), m_showStartUp},
        {QStringLiteral("VDSetting/LoginModel"), m_loginModel},
        {QStringLiteral("VDSetting/UserToken"), m_userToken},
        {QStringLiteral("VDSetting/AutoLogin"), m_autoLogin},
        {QStringLiteral("VDSetting/FontPlusSize"), m_fontPlusSize},
        {QStringLiteral("VDSetting/registerVdtFile"), m_registerVdtFile},
        {QStringLiteral("VDSetting/ShowRuler"), m_showRuler},
        {QStringLiteral("VDSetting/PageBarShown"), m_pageBarShown},
        {QStringLiteral("VDSetting/RulerUnit"), m_rulerUnit},
        {QStringLiteral("VDSetting/theme"), m_theme},
        {QStringLiteral("VDSetting/addObjSelected"), m_addObjSelected},
        {QStringLiteral("VDSetting/addObjKeepPrint"), m_addObjKeepPrint},
        {QStringLiteral("VDSetting/classroomMode"), m_classroomMode},
        {QStringLiteral("VDSetting/AutoSave"), m_autoSave},
        {QStringLiteral("VDSetting/AutoSaveTime"), m_autoSaveTime},
        {QStringLiteral("VDSetting/UndoLimit"), m_undoLimit},
        {QStringLiteral("VDSetting/AutoSelect"), m_autoSelect},
        {QStringLiteral("VDSetting/ShowDeformBox"), m_showDeformBox},
        {QStringLiteral("VDSetting/ShowTopMenuText"), m_showTopMenuText},
        {QStringLiteral("VDSetting/PreservePassword"), m_preservePassword},
        {QStringLiteral("VDSetting/CustomDataPath"), m_customDataPath},
        {QStringLiteral("VDSetting/DocDataPath"), m_docDataPath},
        {QStringLiteral("VDSetting/VorezLocalModelDir"), m_vorezLocalModelDir},
        {QStringLiteral("VDSetting/UserRecord"), m_userRecord},
        {QStringLiteral("PlaySetting/playRange"), m_playRange},
        {QStringLiteral("PlaySetting/playMode"), m_playMode},
        {QStringLiteral("PlaySetting/autoType"), m_autoType},
        {QStringLiteral("PlaySetting/customizedSec"), m_customizedSec},
        {QStringLiteral("AIScheduler/AISchedulerMode"), m_aiSchedulerMode},
        {QStringLiteral("AIScheduler/AIAutoSchedulerPolicy"), m_aiAutoSchedulerPolicy},
        {QStringLiteral("AIScheduler/AITimerInterval"), m_aiTimerInterval},
        {QStringLiteral("Pict2Video/EnabledHardAcc"), m_enabledHardAcc},
        {QStringLiteral("OpenBottomToolBar/OpenBottomToolBar"), m_openBottomToolBar},
        {QStringLiteral("RightAIGCWindowStatus/RightAIGCWindowStatus"), m_rightAigcWindowStatus},
        {QStringLiteral("ReplacedDefFileRecord/ReplacedDefFileRecord"), m_replacedDefFileRecord},
        {QStringLiteral("ShapeTool/ShapeType"), m_shapeType},
        {QStringLiteral("ShapeTool/ShapeAttrs"), shapeAttrs},
        {QStringLiteral("PrivacySetting/allowReadClipboard"), m_allowReadClipboard},
        {QStringLiteral("PrivacySetting/allowPersonalizedRecommend"), m_allowPersonalizedRecommend},
    };
}

// Collects the file's text for the keys in userSettingValues; the values in that list are not
// used. Keys missing from the file are left out, which makes the result differ from the full list
// and so leads the next save to add them. The caller must have set the codec on ini.
QMap<QString, QString> CVDAppSetting::storedUserValues(const QSettings &ini) const
{
    QMap<QString, QString> stored;
    for (const auto &entry : userSettingValues()) {
        if (ini.contains(entry.first))
            stored.insert(entry.first, ini.value(entry.first).toString());
    }
    return stored;
}

// Before the gate opens, the first call queues one write and later calls only find the flag set.
// Five changes made before the first frame thus give one write, with the values as they stand when
// it runs, because the lambda reads the members then.
void CVDAppSetting::saveSetting()
{
    // Nothing is written before the window's first frame: the values in memory then go
    // out once, after it.
    FirstFrameGate *gate = FirstFrameGate::instance();
    if (!gate->isOpen()) {
        if (!m_saveDeferred) {
            m_saveDeferred = true;
            gate->whenOpen(this, [this] {
                m_saveDeferred = false;
                writeUserSettings();
            });
        }
        return;
    }
    writeUserSettings();
}

// Compares as text, because an INI file gives back strings: true is "true" and 50 is "50" on both
// sides. If m_undoLimit goes from 50 to 60, the maps differ and the whole list is written; if it
// is back at 50 before the save, nothing is.
void CVDAppSetting::writeUserSettings()
{
    const QString path = getUserSettingPath();
    const QVector<QPair<QString, QVariant>> values = userSettingValues();
    QMap<QString, QString> wanted;
    for (const auto &entry : values)
        wanted.insert(entry.first, entry.second.toString());
    // The file is rewritten only when a value differs from what it holds.
    if (wanted == m_storedUserValues && QFileInfo::exists(path))
        return;
    // The file holds the user token: it is written owner-only, and never cut short.
    if (SettingsFile::update(path, values, "UTF-8")) {
        // The snapshot is read back from the file, so it holds the text as the file returns it. It
        // changes only after a successful update; after a failure the old one stays, and the next
        // save tries again.
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        m_storedUserValues = storedUserValues(ini);
    }
}

// Reads the file on each call, so it sees what setValue wrote, but not a member changed and not
// yet saved.
QVariant CVDAppSetting::value(const QString &key, const QVariant &defaultValue) const
{
    QSettings ini(getUserSettingPath(), QSettings::IniFormat);
    const QVariant result = ini.value(key, defaultValue);
    // INI files keep booleans as text, which would reach QML as a non-empty and therefore true
    // string even for "false". "TRUE" and "true" both become the boolean true; other text such as
    // "yes" or "1" stays a string. A default given as the string "false" is converted as well.
    if (result.type() == QVariant::String) {
        const QString lower = result.toString().toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("false"))
            return QVariant(lower == QLatin1String("true"));
    }
    return result;
}

// Writes at once, without waiting for the first frame, and changes no member. For a key that
// userSettingValues also lists, the next save puts the member's value into the file, so such
// settings are to be changed through their own setters.
void CVDAppSetting::setValue(const QString &key, const QVariant &value)
{
    SettingsFile::update(getUserSettingPath(), {{key, value}});
    // The key may be one that saveSetting writes: its next call writes the file again.
    m_storedUserValues.clear();
}

// Bad JSON and JSON that is not an object both give an empty map, so a caller cannot tell them
// from "{}".
QVariantMap CVDAppSetting::jsonToVariantMap(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().nospace() << "parse error offset = " << error.offset
                           << ",error str=" << QString::fromUtf8(json.mid(error.offset));
        return {};
    }
    return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
}

void CVDAppSetting::setVorezLocalModelDir(const QString &path)
{
    if (path == m_vorezLocalModelDir)
        return;
    m_vorezLocalModelDir = path;
    if (m_saveWhenModify)
        saveSetting();
}

// There is no test for an unchanged value here; writeUserSettings finds that the text is the same
// and leaves the file alone.
void CVDAppSetting::setShowStartUp(const QString &value)
{
    m_showStartUp = value;
    if (m_saveWhenModify)
        saveSetting();
}

// While m_saveWhenModify is off, changes stay in memory until the next saveSetting call or the
// destructor.
void CVDAppSetting::saveWhenModify()
{
    if (m_saveWhenModify)
        saveSetting();
}

// Lets a method hand itself over to the thread this object lives on. On true the call has been
// queued and the caller must return at once; on false it is already on the right thread and
// carries on. The queued call runs later, so it must capture its arguments by value, not by
// reference to the caller's locals.
bool CVDAppSetting::deferToGuiThread(std::function<void()> call)
{
    if (QThread::currentThread() == thread())
        return false;
    // With this object as the context, Qt drops the queued call if the settings are destroyed
    // before it runs.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    return true;
}

void CVDAppSetting::connectScreen()
{
    // A plain QCoreApplication, as in a console program or test, has no screens, and a missing
    // application casts to null as well. Both leave the settings working without screen updates.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    // Only the first screen known at construction is followed. Qt removes both connections by
    // itself when the screen or the settings object goes away.
    QScreen *first = screens.first();
    connect(first, &QScreen::logicalDotsPerInchChanged, this, &CVDAppSetting::OnLogicalDotsPerInchChanged);
    connect(first, &QScreen::geometryChanged, this, &CVDAppSetting::OnDeskTopResize);
}
