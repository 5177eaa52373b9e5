#pragma once

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <map>
#include <memory>

class Action;
class QFileSystemWatcher;

// The picture viewer's own settings ("pelloryn.ini") and shortcut file ("shortcut.xml").
// The file is the single source of truth: change operations only write it, and the
// watcher's report reads it back into the fields and emits configChanged.
class Config : public QObject
{
    Q_OBJECT
public:
    enum ScaleMode {
        ScaleLargeImageToFitWidget,
        KeepImageSize,
        FitWidgetWidth,
        FitWidgetHeight,
        ScaleToFitWidget,
        ScaleToExpandWidget
    };
    Q_ENUM(ScaleMode)
    enum AlignMode {
        AlignLeftTop,
        AlignCenterTop,
        AlignRightTop,
        AlignLeftCenter,
        AlignCenterCenter,
        AlignRightCenter,
        AlignLeftBottom,
        AlignCenterBottom,
        AlignRightBottom
    };
    Q_ENUM(AlignMode)
    enum AntialiasMode { AntialiasWhenZoomIn, AlwaysAntialias, NoAntialias };
    Q_ENUM(AntialiasMode)

    // Total physical memory in bytes; replaceable so that tests choose the machine.
    using MemoryProbe = quint64 (*)();
    static void setMemoryProbe(MemoryProbe probe);
    static int memoryCacheLevel();

    static Config *instance();
    ~Config() override;

    static QString settingsFilePath();
    static QString shortcutFilePath();

    // Key text → action id; the first entry for a key text wins.
    static QMap<QString, QString> &shortcutTable();
    static bool addShortcut(const QString &keys, const QString &actionId);
    // Action id → action; null for an unknown id.
    static Action *action(const QString &actionId);
    static QStringList actionIds();

    void initConfigValue();
    void loadShortcuts();
    void watchFile(const QString &path);

    void changeBgColorMode();
    void changePreReadingMode();
    void changeScaleMode(Config::ScaleMode mode);
    void changeAlignMode(Config::AlignMode mode);
    void changeAntialiasMode(Config::AntialiasMode mode);
    void saveGeometry(const QByteArray &geometry);

    bool showDialog = true;
    int scaleMode = ScaleLargeImageToFitWidget;
    int alignMode = AlignCenterCenter;
    int antialiasMode = AntialiasWhenZoomIn;
    bool enableBgColor = true;
    QColor bgColor;
    int timerInterval = 4;
    bool autoRotate = true;
    bool preReading = false;
    int cacheValue = 0;
    QByteArray geometry;
    QStringList formats;
    QString filter;

signals:
    void configChanged();

private slots:
    void fileChanged(const QString &filePath);

private:
    Config();
    void fillActionTable();
    template <class Enum, int Count>
    void addModeActions(void (Config::*method)(Enum), const char *prefix, const char *const (&texts)[Count]);
    void writeValue(const QString &key, const QVariant &value);
    void rewatch(const QString &path);

    QFileSystemWatcher *watcher = nullptr;
    QString m_settingsPath;
    QString m_shortcutPath;
    std::map<QString, std::unique_ptr<Action>> m_actions;
};
