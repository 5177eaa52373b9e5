/*
 * Loads the viewer's settings and shortcuts from two files, replaces numbers out of range and
 * follows later edits through a file watcher. A change method writes one key and leaves the field
 * alone; the field follows when the watcher calls fileChanged(), which reads the settings again
 * and emits configChanged. The constructor also fills a table of actions under the names that
 * shortcut entries refer to. The shortcut table is static and shared by the process, while the
 * actions belong to the single instance.
 */
#include "Config.h"

#include "Action.h"
#include "CVDAppSetting.h"
#include "QXmlGet.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileSystemWatcher>
#include <QImageReader>
#include <QMetaEnum>
#include <QSettings>
#include <QThread>

#include <sys/sysinfo.h>

namespace {
const char *const kDefaultBgColor = "#1b1b1b";
constexpr int kDefaultAlign = Config::AlignCenterCenter;
constexpr int kDefaultTimerInterval = 4;
constexpr int kMaxTimerInterval = 1000;
constexpr int kMaxCacheValue = 5;
constexpr quint64 kSmallMemoryMiB = 1000;
constexpr quint64 kMediumMemoryMiB = 1500;

quint64 systemMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes. It is widened before the multiplication, which
    // could overflow where unsigned long has 32 bits.
    return quint64(info.totalram) * info.mem_unit;
}

Config::MemoryProbe memoryProbe = systemMemory;
Config *theConfig = nullptr;

QString dataFile(const QString &name)
{
    QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

// Gives the enumerator's name, such as "FitWidgetWidth" for 2. The enum must be registered with
// Q_ENUM, and renaming an enumerator changes the action id used in shortcut files.
template <class Enum>
QString modeText(Enum value)
{
    return QMetaEnum::fromType<Enum>().valueToKey(value);
}
} // namespace

// A null probe restores the system's own reading.
void Config::setMemoryProbe(MemoryProbe probe) { memoryProbe = probe ? probe : systemMemory; }

int Config::memoryCacheLevel()
{
    // The shift turns bytes into MiB: 1073741824 bytes give 1024, which is level 1. A failed
    // reading counts as 0 and so gives level 0.
    const quint64 mib = memoryProbe() >> 20;
    qDebug("memory is %d", int(mib));
    if (mib < kSmallMemoryMiB)
        return 0;
    if (mib < kMediumMemoryMiB)
        return 1;
    return 2;
}

Config *Config::instance()
{
    if (!theConfig)
        theConfig = new Config;
    return theConfig;
}

QString Config::settingsFilePath() { return dataFile(QStringLiteral("pelloryn.ini")); }
QString Config::shortcutFilePath() { return dataFile(QStringLiteral("shortcut.xml")); }

// As a child of the application object, the instance is deleted with it. theConfig is set only
// after this constructor returns, so code called from here must use this object: instance() would
// start constructing another Config.
Config::Config()
    : QObject(QCoreApplication::instance())
    , watcher(new QFileSystemWatcher(this))
    , m_settingsPath(settingsFilePath())
    , m_shortcutPath(shortcutFilePath())
{
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &Config::fileChanged);
    initConfigValue();
    loadShortcuts();
    fillActionTable();
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    for (const QByteArray &f : supported)
        formats << QString::fromLatin1(f);
    // The formats "png" and "jpg" give "*.png *.jpg".
    if (!formats.isEmpty())
        filter = QStringLiteral("*.") + formats.join(QStringLiteral(" *."));
    watchFile(m_settingsPath);
    watchFile(m_shortcutPath);
}

Config::~Config()
{
    m_actions.clear();
    shortcutTable().clear();
    // Makes action() return null from here on instead of reaching into a destroyed object.
    if (theConfig == this)
        theConfig = nullptr;
}

void Config::fillActionTable()
{
    m_actions[QStringLiteral("Config::changeBgColorMode")].reset(new ActionImpl<Config, void>(
        this, &Config::changeBgColorMode, tr("Setting: Enable/Disable Custom Background Color")));
    m_actions[QStringLiteral("Config::changePreReadingMode")].reset(new ActionImpl<Config, void>(
        this, &Config::changePreReadingMode, tr("Setting: Enable/Disable Pre-reading")));

    static const char *const scaleTexts[] = {
        QT_TR_NOOP("Scale Large Image to Fit Window"), QT_TR_NOOP("Keep Image Size"),
        QT_TR_NOOP("Fit Window Width"), QT_TR_NOOP("Fit Window Height"),
        QT_TR_NOOP("Scale to Fit Window"), QT_TR_NOOP("Scale to Expand Window")};
    addModeActions(&Config::changeScaleMode, QT_TR_NOOP("Setting Scale Mode: "), scaleTexts);

    static const char *const alignTexts[] = {
        QT_TR_NOOP("Align Left Top"), QT_TR_NOOP("Align Center Top"), QT_TR_NOOP("Align Right Top"),
        QT_TR_NOOP("Align Left Center"), QT_TR_NOOP("Align Center"), QT_TR_NOOP("Align Right Center"),
        QT_TR_NOOP("Align Left Bottom"), QT_TR_NOOP("Align Center Bottom"),
        QT_TR_NOOP("Align Right Bottom")};
    addModeActions(&Config::changeAlignMode, QT_TR_NOOP("Setting Align Mode: "), alignTexts);

    static const char *const antialiasTexts[] = {QT_TR_NOOP("Using When Pictures Zoom In"),
                                                 QT_TR_NOOP("Always Using"), QT_TR_NOOP("Never Using")};
    addModeActions(&Config::changeAntialiasMode, QT_TR_NOOP("Setting Antialias Mode: "), antialiasTexts);
}

// One action per enumerator, named by it; prefix and mode text are translated apart.
template <class Enum, int Count>
void Config::addModeActions(void (Config::*method)(Enum), const char *prefix, const char *const (&texts)[Count])
{
    // The index is also the enum value, so the texts must stand in the order of the enumerators:
    // alignTexts[4], "Align Center", belongs to AlignCenterCenter.
    for (int i = 0; i < Count; ++i) {
        const auto mode = Enum(i);
        m_actions[modeText(mode)].reset(
            new ActionImplWithArgument<Config, void, Enum>(this, method, mode, tr(prefix) + tr(texts[i])));
    }
}

QMap<QString, QString> &Config::shortcutTable()
{
    // Being local to the function, the table can be used before a Config exists, but constructing
    // one clears it through loadShortcuts().
    static QMap<QString, QString> table;
    return table;
}

bool Config::addShortcut(const QString &keys, const QString &actionId)
{
    QMap<QString, QString> &table = shortcutTable();
    if (table.contains(keys))
        return false;
    table.insert(keys, actionId);
    return true;
}

// Does not create a Config, unlike instance(). The action stays owned by the table, so the pointer
// is valid only as long as the Config lives.
Action *Config::action(const QString &actionId)
{
    if (!theConfig)
        return nullptr;
    const auto it = theConfig->m_actions.find(actionId);
    return it == theConfig->m_actions.end() ? nullptr : it->second.get();
}

QStringList Config::actionIds()
{
    QStringList ids;
    if (theConfig) {
        for (const auto &entry : theConfig->m_actions)
            ids << entry.first;
    }
    return ids;
}

void Config::initConfigValue()
{
    qDebug("initConfigValue");
    QSettings s(m_settingsPath, QSettings::IniFormat);
    showDialog = s.value(QStringLiteral("Startup/ShowDialog"), true).toBool();
    scaleMode = s.value(QStringLiteral("Effect/ScaleMode"), int(ScaleLargeImageToFitWidget)).toInt();
    alignMode = s.value(QStringLiteral("Effect/AlignMode"), kDefaultAlign).toInt();
    antialiasMode = s.value(QStringLiteral("Effect/Antialiasing"), int(AntialiasWhenZoomIn)).toInt();
    enableBgColor = s.value(QStringLiteral("Effect/EnableBgColor"), true).toBool();
    const QString colorName =
        s.value(QStringLiteral("Effect/BgColor"), QString::fromLatin1(kDefaultBgColor)).toString();
    timerInterval = s.value(QStringLiteral("AutoPlay/TimerInterval"), kDefaultTimerInterval).toInt();
    autoRotate = s.value(QStringLiteral("Advanced/AutoRotate"), true).toBool();
    // Without a stored value, pre-reading is on only where more than one thread can run at a time.
    preReading = s.value(QStringLiteral("Advanced/PreReading"), QThread::idealThreadCount() > 1).toBool();
    cacheValue = s.value(QStringLiteral("Advanced/CacheValue"), -1).toInt();
    geometry = s.value(QStringLiteral("geometry")).toByteArray();

    // The cast turns a negative number into a very large one, so a single comparison rejects both
    // ends: -1 becomes 4294967295.
    if (uint(scaleMode) > uint(ScaleToExpandWidget))
        scaleMode = ScaleLargeImageToFitWidget;
    if (uint(alignMode) > uint(AlignRightBottom))
        alignMode = kDefaultAlign;
    if (uint(antialiasMode) > uint(NoAntialias))
        antialiasMode = AntialiasWhenZoomIn;
    bgColor = QColor::isValidColor(colorName) ? QColor(colorName) : QColor(kDefaultBgColor);
    if (timerInterval < 1 || timerInterval > kMaxTimerInterval)
        timerInterval = kDefaultTimerInterval;
    // The default of -1 always fails this test, so an unset value is chosen by memory size, while
    // a stored 0 to 5 is kept.
    if (uint(cacheValue) > uint(kMaxCacheValue))
        cacheValue = memoryCacheLevel();
    // Emitted once all fields are set and checked, even if no value differs from before.
    emit configChanged();
}

void Config::loadShortcuts()
{
    // addShortcut() keeps the first entry for a key text, so without this an old binding would win
    // over its edited version on a reload.
    shortcutTable().clear();
    QXmlGet xml;
    xml.load(m_shortcutPath);
    QString keys;
    QString actionId;
    while (xml.findNext(QStringLiteral("shortcut"))) {
        xml.descend();
        if (xml.find(QStringLiteral("keys")))
            keys = xml.getString(QString());
        if (xml.find(QStringLiteral("action")))
            actionId = xml.getString(QString());
        xml.rise();
        if (!keys.isEmpty() && !actionId.isEmpty())
            addShortcut(keys, actionId);
        // An entry lacking keys or action is skipped. Clearing both stops it from borrowing the
        // missing part from the entry before it.
        keys.clear();
        actionId.clear();
    }
}

void Config::watchFile(const QString &path)
{
    // The watcher cannot watch a path that does not exist, so an empty file is created first. For
    // the settings file this means that the defaults apply.
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    rewatch(path);
}

// Saving replaces the file, which silently ends an inotify watch on it: put it back.
void Config::rewatch(const QString &path)
{
    if (QFile::exists(path) && !watcher->files().contains(path))
        watcher->addPath(path);
}

void Config::fileChanged(const QString &filePath)
{
    // The watch is renewed before the file is read, so that a write during the reading is reported
    // as well.
    rewatch(filePath);
    if (filePath == m_settingsPath)
        initConfigValue();
    else if (filePath == m_shortcutPath)
        loadShortcuts();
}

void Config::writeValue(const QString &key, const QVariant &value)
{
    // Checked before it replaces the file: a full disk keeps the earlier configuration.
    SettingsFile::update(m_settingsPath, {{key, value}});
    rewatch(m_settingsPath);
}

// The opposite is taken from the field, which changes only after the watcher has had the file read
// back.
void Config::changeBgColorMode() { writeValue(QStringLiteral("Effect/EnableBgColor"), !enableBgColor); }
void Config::changePreReadingMode() { writeValue(QStringLiteral("Advanced/PreReading"), !preReading); }

// Choosing the active mode again returns to the default: with scaleMode at FitWidgetWidth (2),
// asking for FitWidgetWidth writes 0; from another mode it writes 2.
void Config::changeScaleMode(Config::ScaleMode mode)
{
    writeValue(QStringLiteral("Effect/ScaleMode"), scaleMode == mode ? int(ScaleLargeImageToFitWidget) : int(mode));
}

void Config::changeAlignMode(Config::AlignMode mode)
{
    // The default here is the centre, not the first enumerator: choosing AlignLeftTop while it is
    // active writes 4.
    writeValue(QStringLiteral("Effect/AlignMode"), alignMode == mode ? kDefaultAlign : int(mode));
}

void Config::changeAntialiasMode(Config::AntialiasMode mode)
{
    writeValue(QStringLiteral("Effect/Antialiasing"), antialiasMode == mode ? int(AntialiasWhenZoomIn) : int(mode));
}

// The geometry shares the settings file, so saving it also leads to a full reload and
// configChanged.
void Config::saveGeometry(const QByteArray &value) { writeValue(QStringLiteral("geometry"), value); }
