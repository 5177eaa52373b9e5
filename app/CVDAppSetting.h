#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The process-wide settings object: installation settings (setting.ini), the
// channel code, and the user settings file (config.ini) it rewrites as a whole.
class CVDAppSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enableWebview READ enableWebview NOTIFY enableWebviewChanged)
    Q_PROPERTY(bool enablePuzzle READ enablePuzzle NOTIFY enablePuzzleChanged)
    Q_PROPERTY(int autoplayType READ autoplayType WRITE setAutoplayType NOTIFY autoplayTypeChanged)
    Q_PROPERTY(int customizedSec READ customizedSec WRITE setCustomizedSec NOTIFY customizedSecChanged)
    Q_PROPERTY(QVariantMap themeColor READ themeColor WRITE setThemeColor NOTIFY themeColorChanged)

public:
    static CVDAppSetting *GetInstance();
    static void ReleaseInstance();

    // Stores.
    Q_INVOKABLE void loadSetting();
    Q_INVOKABLE void saveSetting();
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &defaultValue) const;
    Q_INVOKABLE QVariant value(const QString &key) const { return value(key, QVariant()); }
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    static QVariantMap jsonToVariantMap(const QByteArray &json);

    // Switches of the installation settings file.
    Q_INVOKABLE bool getEmbeddedApp() const { return m_embeddedApp; }
    Q_INVOKABLE bool isOpenClassroomVersion() const { return m_showClassroomVersion; }
    Q_INVOKABLE bool isVorezLMCheck() const { return m_vorezLocalCheck; }
    Q_INVOKABLE QString vorezLMVEname() const { return m_vorezLocalVEName; }
    Q_INVOKABLE QString vorezLMDir() const { return m_vorezLocalModelDir; }
    Q_INVOKABLE void setVorezLocalModelDir(const QString &path);
    Q_INVOKABLE bool isEnableVorezLM() const { return false; }
    Q_INVOKABLE QString getShowStartUp() const { return m_showStartUp; }
    Q_INVOKABLE void setShowStartUp(const QString &value);
    Q_INVOKABLE QString getUpdatePrompt() const { return m_updatePrompt; }
    Q_INVOKABLE void setUpdatePrompt(const QString &value) { m_updatePrompt = value; }
    Q_INVOKABLE void setAutoSelect(const QString &value) { m_autoSelect = value; }
    bool getShowSkinSettings() const { return m_showSkinSettings; }
    QString getChannelCode() const { return m_channelCode; }
    QString getFontFamilySetting() const { return m_fontFamilySetting; }
    QString getFontSuffix() const { return m_fontSuffix; }
    QString getTheme() const { return m_theme; }
    int getLanguageIndex() const { return m_languageIndex; }
    int getUndoLimit() const { return m_undoLimit; }
    bool getSaveWhenModify() const { return m_saveWhenModify; }
    void setSaveWhenModify(bool save) { m_saveWhenModify = save; }
    QVariantMap getShapeAttributes() const { return m_shapeAttributes; }
    bool getRegisterVdtFile() const { return m_registerVdtFile; }
    QString getFullSkinPath() const { return m_fullSkinPath; }
    QString getCommonSkinPath() const { return m_commonSkinPath; }
    void setCommonSkinPath(const QString &path) { m_commonSkinPath = path; }
    Q_INVOKABLE QString getAutoLogin() const { return m_autoLogin; }
    Q_INVOKABLE bool getUserLogon() const { return m_userLogon; }
    Q_INVOKABLE QString getUserToken() const { return m_userToken; }
    Q_INVOKABLE bool supportFileFormat(const QString &fileName) const;
    // Setting values the document framework asks for by key.
    QVariant getSettingValue(const QString &key) const;
    Q_INVOKABLE void setLanguageIndex(int index);
    Q_INVOKABLE bool isEnglish() const { return m_languageIndex == 0; }
    Q_INVOKABLE QString getFontFamily() const { return m_fontFamily; }
    // Settles the user-interface font family among the configured ones.
    void checkFont();
    Q_INVOKABLE void setThemePath(const QString &theme);
    void SetDpi(double x, double y);
    QSizeF getDpi() const { return m_dpi; }
    Q_INVOKABLE QString getBackEndUrl() const;
    Q_INVOKABLE QString getSoftWareVersion() const;
    QString getCpuInfo() const;
    QString getSysInfo() const;

    bool enableWebview() const { return m_enableWebview; }
    bool enablePuzzle() const { return m_enablePuzzle; }
    int autoplayType() const { return m_autoType; }
    void setAutoplayType(int value);
    int customizedSec() const { return m_customizedSec; }
    void setCustomizedSec(int value);
    QVariantMap themeColor() const { return m_themeColor; }
    void setThemeColor(const QVariantMap &colors);

    // Folders (all with "/" as the only separator).
    Q_INVOKABLE QString getRootPath(bool bHeader) const;
    Q_INVOKABLE QString getLangPath(bool bHeader) const;
    Q_INVOKABLE QString getSoundPath(bool bHeader) const;
    Q_INVOKABLE QString getAppDataPath(bool bHeader) const;
    Q_INVOKABLE QString getQmlImageCachePath(bool bHeader) const;
    Q_INVOKABLE QString getTempCachePath(bool bHeader) const;
    Q_INVOKABLE QString getDocDataPath() const { return m_docDataPath; }
    Q_INVOKABLE QString getCustomDataPath() const { return m_customDataPath; }
    Q_INVOKABLE void setCustomDataPath(const QString &path);
    Q_INVOKABLE QString getConfigPath() const;
    Q_INVOKABLE QString getDownloadPath() const;
    Q_INVOKABLE void setDownloadPath(const QString &path);
    Q_INVOKABLE QString getCustomMaskObjectPath() const;
    Q_INVOKABLE QString getPrivacyPolicy() const;
    Q_INVOKABLE QString getUserLicense() const;
    QString getSkinBasePath() const { return m_skinBasePath; }
    QString getFontsPath() const { return m_fontsPath; }
    QString getPainterPath() const;
    QString getPainterSharePath() const;
    QString getPath() const;
    QString getPluginPath() const;
    QString getAiPluginPath() const;
    QString getVideoPluginPath() const;
    QString getSettingPath() const;
    QString getUserSettingPath() const;
    QString getAccountNumber() const { return m_accountNumber; }
    void checkCustomDataPath();
    // Removes the document working folder, when it is the one this object derives.
    void removeDocDataPath();

signals:
    void enableWebviewChanged();
    void enablePuzzleChanged();
    void autoplayTypeChanged();
    void customizedSecChanged();
    void themeColorChanged();
    void fullSkinPathChanged();

private:
    CVDAppSetting();
    ~CVDAppSetting() override;

    void loadInstallationSettings();
    void loadUserSettings();
    void setNoFileUserDefaults();
    void updateSkinPaths();
    QString withHeader(const QString &path, bool bHeader) const;
    QString derivedDocDataPath() const;

    // Installation settings.
    bool m_enableWebview = true;
    bool m_enablePuzzle = false;
    QString m_appGuid;
    QString m_fontFamilySetting;
    QString m_fontPaths;
    QString m_fontSuffix;
    bool m_onlineMode = true;
    QString m_channelCode = QStringLiteral("000");
    bool m_embeddedApp = false;
    bool m_showSkinSettings = false;
    bool m_showClassroomVersion = false;
    bool m_vorezLocalCheck = false;
    QString m_vorezLocalVEName;
    QVariantMap m_serverSet;

    // User settings.
    int m_selectedRegionIndex = 0;
    bool m_resetRegion = false;
    int m_languageIndex = -1;
    QString m_showStartUp;
    QString m_loginModel;
    QString m_userToken;
    QString m_autoLogin;
    int m_fontPlusSize = 0;
    bool m_registerVdtFile = false;
    QString m_showRuler;
    QString m_vorezLocalModelDir;
    QString m_showDeformBox;
    QString m_autoSave;
    int m_autoSaveTime = 5;
    int m_undoLimit = 50;
    QString m_autoSelect;
    bool m_showTopMenuText = true;
    QString m_rulerUnit;
    QString m_userRecord;
    bool m_preservePassword = false;
    QString m_theme = QStringLiteral("dark");
    bool m_addObjSelected = true;
    bool m_addObjKeepPrint = true;
    bool m_classroomMode = false;
    int m_playRange = 0;
    int m_playMode = 0;
    int m_autoType = 0;
    int m_customizedSec = 5;
    int m_aiSchedulerMode = 1;
    int m_aiAutoSchedulerPolicy = 0;
    int m_aiTimerInterval = 3;
    bool m_enabledHardAcc = true;
    bool m_openBottomToolBar = true;
    bool m_replacedDefFileRecord = false;
    int m_rightAigcWindowStatus = 1;
    int m_shapeType = 0;
    QVariantMap m_shapeAttributes;
    bool m_allowReadClipboard = true;
    bool m_allowPersonalizedRecommend = true;

    // In memory only.
    QString m_updatePrompt;
    bool m_saveWhenModify = true;
    bool m_userLogon = false;
    QString m_accountNumber;
    QVariantMap m_themeColor;
    QString m_fontFamily;
    QSizeF m_dpi;

    // Folders.
    QString m_appPath;
    QString m_skinBasePath;
    QString m_langPath;
    QString m_soundPath;
    QString m_fontsPath;
    QString m_userDataPath;
    QString m_customDataPath;
    QString m_docDataPath;
    QString m_qmlImageCachePath;
    QString m_tempCachePath;
    QString m_fullSkinPath;
    QString m_commonSkinPath;
};
