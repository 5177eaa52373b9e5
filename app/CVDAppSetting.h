/*
 * Keeps the application's settings and session state in one QObject, which C++ code reaches
 * through plain getters or the IAppSetting interface and QML through properties and Q_INVOKABLE
 * methods. Many getters answer straight from a member, so reading them costs nothing beyond a
 * copy. Setters written inline here do no more than store their argument: they emit no signal,
 * check no range and write no file, so a QML binding does not hear of the change. The painter
 * group carries state between calls: get_painter_advance_param() notes which preset it was asked
 * for, and change_painter_advance_param() then edits that one. Construction and destruction are
 * private, which leaves GetInstance() and ReleaseInstance() as the way to obtain and drop the
 * object.
 */
#pragma once

#include "IAppSetting.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

// A forward declaration is enough for the std::unique_ptr member below because the constructor and
// destructor are only declared in this header. Both must be defined where CPageBgProp is complete;
// defaulting the destructor here would break every includer that lacks the full type.
class CPageBgProp;

// Named only in reference parameters of private methods, so including this header does not pull in
// QSettings.
class QSettings;

// The process-wide settings object: installation settings (setting.ini), the
// channel code, the user settings file (config.ini) it rewrites as a whole, and
// the in-memory state every subsystem and the QML pages read (server addresses,
// user profile, screen scale, theme, editor options, brush catalogue).
class CVDAppSetting : public QObject, public IAppSetting
{
    Q_OBJECT
    Q_INTERFACES(IAppSetting)
    Q_PROPERTY(QVariantMap workArea READ workArea WRITE setWorkArea NOTIFY workAreaChanged)
    Q_PROPERTY(bool enableWebview READ enableWebview NOTIFY enableWebviewChanged)
    Q_PROPERTY(bool enablePuzzle READ enablePuzzle NOTIFY enablePuzzleChanged)
    Q_PROPERTY(QVariantMap themeColor READ themeColor WRITE setThemeColor NOTIFY themeColorChanged)
    Q_PROPERTY(int fontPlusSize READ getFontPlusSize NOTIFY fontPlusSizeChanged)
    Q_PROPERTY(QString themePath READ getThemePath WRITE setThemePath NOTIFY themePathChanged)
    Q_PROPERTY(QString fullSkinPath READ getFullSkinPath NOTIFY fullSkinPathChanged)
    Q_PROPERTY(QString commonSkinPath READ getCommonSkinPath NOTIFY commonSkinPathChanged)
    Q_PROPERTY(int playRange READ playRange WRITE setPlayRange NOTIFY playRangeChanged)
    Q_PROPERTY(int playMode READ playMode WRITE setPlayMode NOTIFY playModeChanged)
    Q_PROPERTY(int autoplayType READ autoplayType WRITE setAutoplayType NOTIFY autoplayTypeChanged)
    Q_PROPERTY(int customizedSec READ customizedSec WRITE setCustomizedSec NOTIFY customizedSecChanged)
    Q_PROPERTY(float widthRatio READ getObjectWidthRatio NOTIFY widthRatioChanged)
    Q_PROPERTY(float heightRatio READ getObjectHeightRatio NOTIFY heightRatioChanged)
    Q_PROPERTY(QVariantMap fontSizes READ fontSizes NOTIFY fontSizesChanged)
    Q_PROPERTY(QString userType READ getUserType NOTIFY userTypeChanged)
    Q_PROPERTY(bool resetRegion READ resetRegion NOTIFY enableResetRegionChanged)
    Q_PROPERTY(QColor foregroundColor READ getForegroundColor WRITE setForegroundColor NOTIFY foregroundColorChanged)
    Q_PROPERTY(QColor backgroundColor READ getBackgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(int rightAIGCWindowStatus READ getRightAIGCWindowStatus WRITE setRightAIGCWindowStatus
                   NOTIFY rightAIGCWindowStatusChanged)

public:
    // Hands out a plain pointer whose lifetime the class manages itself. The destructor is
    // private, so callers cannot delete the object, and a pointer they have kept must not be used
    // after ReleaseInstance().
    static CVDAppSetting *GetInstance();
    static void ReleaseInstance();

    // ---- Stores -------------------------------------------------------------------
    Q_INVOKABLE void loadSetting();
    Q_INVOKABLE void saveSetting();
    Q_INVOKABLE void reloadSetting();
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &defaultValue) const;
    // Forwards an invalid QVariant as the default, so a caller can tell a missing key by
    // isValid(). Converting that result directly gives the type's empty value, for instance
    // toInt() gives 0.
    Q_INVOKABLE QVariant value(const QString &key) const { return value(key, QVariant()); }
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    // Static and free of object state, so it can turn any JSON bytes into a map; the brush
    // catalogue is read through it as well.
    static QVariantMap jsonToVariantMap(const QByteArray &json);

    // ---- Switches of the installation settings file -------------------------------
    Q_INVOKABLE bool getEmbeddedApp() const { return m_embeddedApp; }
    Q_INVOKABLE bool isOpenClassroomVersion() const { return m_showClassroomVersion; }
    // Returns the same switch as isEnableVorezLM() below. The two names cannot differ in their
    // answer, so a change to the member behind them reaches callers of both.
    Q_INVOKABLE bool isVorezLMCheck() const { return m_vorezLocalCheck; }
    Q_INVOKABLE QString vorezLMVEname() const { return m_vorezLocalVEName; }
    Q_INVOKABLE QString vorezLMDir() const { return m_vorezLocalModelDir; }
    Q_INVOKABLE void setVorezLocalModelDir(const QString &path);
    Q_INVOKABLE bool isEnableVorezLM() const { return m_vorezLocalCheck; }
    int localServicePort() const { return m_localServicePort; }
    bool isLocalServiceCloudAssist() const { return m_localServiceCloudAssist; }
    Q_INVOKABLE QString getShowStartUp() const { return m_showStartUp; }
    Q_INVOKABLE void setShowStartUp(const QString &value);
    Q_INVOKABLE QString getUpdatePrompt() const { return m_updatePrompt; }
    // Changes the value in memory only; no signal goes out, so QML that showed the old prompt text
    // has to ask again.
    Q_INVOKABLE void setUpdatePrompt(const QString &value) { m_updatePrompt = value; }
    bool getShowSkinSettings() const { return m_showSkinSettings; }
    QString getFontFamilySetting() const { return m_fontFamilySetting; }
    QString getFontSuffix() const { return m_fontSuffix; }
    QString getAppGuid() const { return m_appGuid; }
    bool getRegisterVdtFile() const { return m_registerVdtFile; }
    bool getSaveWhenModify() const { return m_saveWhenModify; }
    QVariantMap getShapeAttributes() const { return m_shapeAttributes; }
    bool enableWebview() const { return m_enableWebview; }
    bool enablePuzzle() const { return m_enablePuzzle; }

    // ---- Folders (all with "/" as the only separator) -----------------------------
    Q_INVOKABLE QString getRootPath(bool bHeader) const;
    Q_INVOKABLE QString getLangPath(bool bHeader) const;
    Q_INVOKABLE QString getSoundPath(bool bHeader) const;
    Q_INVOKABLE QString getAppDataPath(bool bHeader) const override;
    Q_INVOKABLE QString getQmlImageCachePath(bool bHeader) const;
    Q_INVOKABLE QString getTempCachePath(bool bHeader) const;
    // Gives the stored path as it is. Unlike the neighbouring getters with a bHeader argument, it
    // offers no choice of form, so a caller that needs another form has to build it itself.
    Q_INVOKABLE QString getDocDataPath() const { return m_docDataPath; }
    // The usual data folder when another user holds it (the data folder is then a private
    // one in the temporary folder); "" when it is in use.
    QString refusedDataFolder() const { return m_refusedDataFolder; }
    Q_INVOKABLE QString getCustomDataPath() const { return m_customDataPath; }
    // Declared without an inline body, unlike the getter above it, because the working folders are
    // held as separate strings (m_docDataPath, m_tempCachePath and others) that a plain assignment
    // to m_customDataPath would leave as they were.
    Q_INVOKABLE void setCustomDataPath(const QString &path);
    Q_INVOKABLE QString getConfigPath() const;
    Q_INVOKABLE QString getDownloadPath() const;
    Q_INVOKABLE void setDownloadPath(const QString &path);
    Q_INVOKABLE QString getCustomMaskObjectPath() const;
    Q_INVOKABLE QString getAnroidSdcardPath() const;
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
    void checkCustomDataPath();
    // Shutdown: removes the working folder's sessions that hold no recovery copy, and the
    // folder when that empties it (never through a link).
    void removeDocDataPath();
    // Static, with the result delivered through the first parameter, so the caller owns the list.
    static void collectFilesRecursively(QStringList &files, const QString &folder);

    // ---- Server addresses, channel, language and region ---------------------------
    Q_INVOKABLE QString getBackEndUrl() const { return m_backEndUrl; }
    Q_INVOKABLE QString getHomepageUrl() const { return m_homepageUrl; }
    Q_INVOKABLE QString getHomepageApi() const { return m_homepageApi; }
    Q_INVOKABLE QString getOfficialWebsite() const { return m_officialWebsite; }
    Q_INVOKABLE QString getAccountCenterUrl() const { return m_accountCenterUrl; }
    Q_INVOKABLE QString getHelpUrl() const { return m_helpUrl; }
    Q_INVOKABLE QString getOrreryUrl() const { return m_orreryUrl; }
    Q_INVOKABLE QString getCloudPrintingUrl() const { return m_cloudPrintingUrl; }
    QString getWeChatLoginHost() const { return m_weChatLoginHost; }
    QString getWeChatAppId() const { return m_weChatAppId; }
    Q_INVOKABLE QString getAigcWebUrl() const { return m_aigcWebUrl; }
    QString getUpgradeUrl() const { return m_upgradeUrl; }
    QString getUploadUrl() const { return m_uploadUrl; }
    // Where published pictures are posted with their upload token.
    QString getStorageUploadUrl() const { return m_storageUploadUrl; }
    // The content-delivery address that the puzzle template lists carry.
    QString getCdnUrl() const { return m_cdnUrl; }
    QString getFaceSegmentUrl() const { return m_faceSegmentUrl; }
    QString getFaceStylizeUrl() const { return m_faceStylizeUrl; }
    QString getImageMattingUrl() const { return m_imageMattingUrl; }
    QString getSegmentSkyUrl() const { return m_segmentSkyUrl; }
    QString getSuperResolutionUrl() const { return m_superResolutionUrl; }
    QString getDownloadAppUrl() const { return m_downloadAppUrl; }
    QString getServerIp() const { return m_serverIp; }
    int getServerPort() const { return m_serverPort; }
    // The member starts at -1, which is no valid list position, so callers must not use the answer
    // as an index without checking for a negative value first.
    Q_INVOKABLE int getRegionIndex() const { return m_regionIndex; }
    Q_INVOKABLE void setRegionIndex(int index);
    Q_INVOKABLE void resetRegionIndex();
    bool resetRegion() const { return m_resetRegion; }
    Q_INVOKABLE int getLanguageIndex() const { return m_languageIndex; }
    Q_INVOKABLE void setLanguageIndex(int index);
    // Language index 0 stands for English. The member starts at -1, so this answers false until an
    // index has been stored, and a caller that runs earlier takes the non-English branch.
    bool isEnglish() const { return m_languageIndex == 0; }
    Q_INVOKABLE QString getChannelCode() const { return m_channelCode; }
    // Replaces the code in memory without any check. It is kept as text, so leading zeros such as
    // those of the starting value "000" survive, which a number would lose.
    Q_INVOKABLE void setChannelCode(const QString &code) { m_channelCode = code; }
    Q_INVOKABLE bool isOnlineMode() const { return m_onlineMode; }
    Q_INVOKABLE QString getSoftWareVersion() const;
    Q_INVOKABLE QString getSysInfo() const;
    // This computer's terminal code: the SHA-256 (hex) of the machine id, never the id
    // itself; computed once per process.
    Q_INVOKABLE QString getTerminalCode() const;
    // The terminal code of the machine id in machineIdFile; without one, of a random id
    // kept under "VDSetting/TerminalSeed" in the settings file settingsPath.
    static QString deriveTerminalCode(const QString &machineIdFile, const QString &settingsPath);
    Q_INVOKABLE QString getCpuInfo() const;

    // ---- User profile and login state ---------------------------------------------
    // Profile setters may be called from the start-up thread; they then take effect
    // on the GUI thread, in call order.
    Q_INVOKABLE bool getUserLogon() const { return m_userLogon; }
    Q_INVOKABLE void setUserLogon(bool bLogon);
    Q_INVOKABLE QString getUserToken() const;
    Q_INVOKABLE void setUserToken(const QString &token);
    // Returns m_userToken untouched, whereas getUserToken() has a body of its own. The two should
    // not be swapped for each other without checking what the caller needs.
    Q_INVOKABLE QString getUserRealToken() const { return m_userToken; }
    void setSysInfoToken(const QString &token);
    Q_INVOKABLE int getUserId() const { return m_userId; }
    Q_INVOKABLE void setUserId(int id);
    Q_INVOKABLE QString getUserName() const { return m_userName; }
    Q_INVOKABLE void setUserName(const QString &name);
    Q_INVOKABLE QString getUserAvatar() const { return m_userAvatar; }
    Q_INVOKABLE void setUserAvatar(const QString &avatar);
    Q_INVOKABLE QString getUserType() const { return m_userType; }
    Q_INVOKABLE void setUserType(const QString &type);
    Q_INVOKABLE QString getAccountNo() const { return m_accountNumber; }
    Q_INVOKABLE void setAccountNo(const QString &accountNo);
    Q_INVOKABLE QString getRegisterTime() const { return m_registerTime; }
    Q_INVOKABLE void setRegisterTime(const QString &time);
    Q_INVOKABLE int getUserFlag() const { return m_userFlag; }
    Q_INVOKABLE void setUserFlag(int flag);
    Q_INVOKABLE bool getUserMessageNotRead() const { return m_messageNotRead; }
    Q_INVOKABLE void setUserMessageNotRead(bool notRead);
    Q_INVOKABLE QString getUserRecordMap() const { return m_userRecord; }
    Q_INVOKABLE void setUserRecordMap(const QString &record);
    Q_INVOKABLE QString getAutoLogin() const { return m_autoLogin; }
    Q_INVOKABLE void setAutoLogin(const QString &autoLogin);
    Q_INVOKABLE QString getLoginModel() const { return m_loginModel; }
    Q_INVOKABLE void setLoginModel(const QString &model);
    Q_INVOKABLE bool getSavePassWord() const { return m_preservePassword; }
    // The defaulted save flag also reaches QML: moc registers a second signature for a Q_INVOKABLE
    // method with a default argument, so script may call it with one argument or two.
    Q_INVOKABLE void setSavePassWord(bool flag, bool save = true);
    Q_INVOKABLE QString getWeChatToken() const { return m_weChatToken; }
    // Only raises the signal; m_userLogon and the profile members are not touched. Code that wants
    // receivers of afterUserLogin() to read the new user must set the profile first and call this
    // last.
    Q_INVOKABLE void emitLogin() { emit afterUserLogin(); }
    void setUserInfo(const QString &text);
    bool checkUserRecord(const QString &text);
    // Same member as getAccountNo(), but not callable from QML because it lacks Q_INVOKABLE.
    QString getAccountNumber() const { return m_accountNumber; }

    // ---- Screen, scale and fonts ---------------------------------------------------
    bool getAvailableGeometry(int &width, int &height) const;
    Q_INVOKABLE int getScreenWidth() const { return m_screenWidth; }
    Q_INVOKABLE int getScreenHeight() const { return m_screenHeight; }
    // Judges by shape alone, not by the kind of device: 1080 x 1920 gives true, 1920 x 1080 gives
    // false, and a square screen gives false because the comparison is strict.
    Q_INVOKABLE bool isVerticalTablet() const { return m_screenWidth < m_screenHeight; }
    Q_INVOKABLE float getObjectWidthRatio() const;
    Q_INVOKABLE float getObjectHeightRatio() const;
    Q_INVOKABLE double getFontSizeRatio() const { return m_fontSizeRatio; }
    // Stores the ratio without rebuilding m_fontSizes or emitting fontSizesChanged(), so the map
    // that QML binds to keeps its earlier sizes until it is recalculated separately. A ratio of 0
    // or below is accepted as given.
    Q_INVOKABLE void SetFontSizeRatio(double ratio) { m_fontSizeRatio = ratio; }
    void SetDpi(double x, double y);
    void GetDpi(double &x, double &y) const;
    QSizeF getDpi() const { return m_dpi; }
    void SetSceneSize(int width, int height);
    void GetSceneSize(int &width, int &height) const;
    // The parameter is a size in design units, not the final size; pass the unscaled number, since
    // handing in a value already converted by this method would apply the conversion twice.
    Q_INVOKABLE int getFontSize(int designSize) const;
    Q_INVOKABLE int getMobileFontSize(int designSize) const;
    Q_INVOKABLE QString getFontFamily() const { return m_fontFamily; }
    Q_INVOKABLE QString getMobileFontFamily() const;
    Q_INVOKABLE int getFontPlusSize() const { return m_fontPlusSize; }
    Q_INVOKABLE void setFontPlusSize(int size);
    // Settles the user-interface font family among the configured ones.
    void checkFont();
    void updateFontSizes();
    // Returns the map as last computed; reading it never triggers a new computation. That makes it
    // cheap enough for QML bindings, which read it again at each fontSizesChanged().
    QVariantMap fontSizes() const { return m_fontSizes; }
    QVariantMap workArea() const { return m_workArea; }
    void setWorkArea(const QVariantMap &area);
    Q_INVOKABLE double getLeftPanelSize();
    // Accepts a width and ignores it, so that callers in QML can treat both panels alike. The
    // value read back from getLeftPanelSize() is not affected by this call.
    Q_INVOKABLE void setLeftPanelSize(double) {}
    Q_INVOKABLE void setRightPanelSize(double width);
    // Overload told apart from the one above by its number of arguments. This matters in QML,
    // where a number and a numeric string convert into each other and could not select the
    // overload by type.
    Q_INVOKABLE void setRightPanelSize(const QString &panelSize, const QString &tabId);
    // Switches the stored panel width between two fixed values: true gives 1056, false gives 680,
    // which is also the starting value. No signal is raised, so a layout already computed from the
    // old width stays until it is computed again.
    void setVPPanelExtend(bool extended) { m_panelWidth = extended ? 1056 : 680; }
    // In a window narrower than the design the canvas keeps its share: the right panel's
    // width in window pixels (its work-area width, scaled; callers truncate it as before)
    // and what the top bar leaves on its right (designReserve, scaled), each bounded by a
    // share of the window's width.
    Q_INVOKABLE double rightPanelWidthIn(int windowWidth) const;
    // Returns float while rightPanelWidthIn() returns double; mixing both in one sum promotes the
    // float, so compare such results with a tolerance and not for equality.
    float topBarReserveIn(int windowWidth, float designReserve) const;

    // ---- Theme colours and skins ---------------------------------------------------
    Q_INVOKABLE QString getSkinPath(bool bHeader) override;
    // Despite the name this returns m_theme, which starts as "dark", and not a folder. getTheme()
    // returns the same member; the folders of the skin are in getFullSkinPath() and
    // getCommonSkinPath().
    Q_INVOKABLE QString getThemePath() const { return m_theme; }
    Q_INVOKABLE void setThemePath(const QString &pathValue);
    Q_INVOKABLE int getThemeIndex() const { return m_themeIndex; }
    // Keeps only the number. The theme name in m_theme and the skin folders are left alone, so a
    // real change of theme also needs setThemePath(), or index and name describe different themes.
    Q_INVOKABLE void setThemeIndex(int iIndex) { m_themeIndex = iIndex; }
    // The fullSkinPath property declares no WRITE accessor, so QML cannot assign to it and has to
    // call this method instead. The same holds for commonSkinPath and the setter below.
    Q_INVOKABLE void setFullSkinPath(const QString &pathValue);
    Q_INVOKABLE void setCommonSkinPath(const QString &pathValue);
    Q_INVOKABLE bool getSkinSettings() const { return m_showSkinSettings; }
    QString getTheme() const { return m_theme; }
    QString getFullSkinPath() const { return m_fullSkinPath; }
    QString getCommonSkinPath() const { return m_commonSkinPath; }
    QString getCommonSkinLocalPath() const { return m_commonSkinLocalPath; }
    QVariantMap themeColor();
    void setThemeColor(const QVariantMap &colors);
    // Hands out a reference rather than a copy as themeColor() does. A caller that needs the
    // colours beyond the current step should copy them, because a later theme change may alter the
    // map behind the reference.
    const QVariantMap &getThemeColor() override;

    // ---- Editor options and the settings interface --------------------------------
    Q_INVOKABLE QVariantMap getVectorShapeAttributes() override { return {}; }
    Q_INVOKABLE int getShapeType() override { return m_shapeType; }
    Q_INVOKABLE void setShapeType(int shapeType);
    Q_INVOKABLE QVariantMap getShapeTypeAttributes(int type) override;
    Q_INVOKABLE void setShapeAttributeForType(int shapeType, const QString &attributeName, const QVariant &value);
    // Ignores the type and answers an empty string for every shape, so callers must be ready to
    // show a name of their own.
    Q_INVOKABLE QString getShapeTypeName(int) override { return {}; }
    bool isShowToolBar() override;
    bool isShowDeformBox() override;
    bool isShowMsgWithCursor() override;
    QString getVersion() override;
    Q_INVOKABLE QColor getForegroundColor() override { return m_foregroundColor; }
    void setForegroundColor(const QColor &color) override;
    Q_INVOKABLE QColor getBackgroundColor() override { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) override;
    Q_INVOKABLE void exchangingColorValues();
    Q_INVOKABLE int getUndoLimit() const override { return m_undoLimit; }
    // Takes any number, including 0 and negative ones, and getUndoLimit() passes it on unchanged;
    // a lower bound has to be enforced by the caller. Entries already on an undo stack are not
    // touched here.
    Q_INVOKABLE void setUndoLimit(int nLimit) { m_undoLimit = nLimit; }
    // The fill last applied by the user; the returned record stays valid for the
    // life of this object and callers may change it in place.
    void setBgProp(const CPageBgProp *prop);
    // Lends the record without giving it away: m_bgProp keeps ownership, so the caller must not
    // delete the pointer or wrap it in a smart pointer.
    CPageBgProp *getBgProp() const { return m_bgProp.get(); }
    bool isOptionEnabled() override { return false; }
    int getIntOption() override { return m_intOption; }
    // Plain storage for the integer option of the interface, starting at 1. It is independent of
    // the real-valued option below, which starts at 12.0, so setting one never converts into the
    // other.
    void setIntOption(int value) override { m_intOption = value; }
    double getRealOption() override { return m_realOption; }
    void setRealOption(double value) override { m_realOption = value; }
    Q_INVOKABLE QPoint getZeroPoint() override { return m_zeroPoint; }
    Q_INVOKABLE void setZeroPoint(const QPoint &point);
    Q_INVOKABLE QString getRulerUnit() override { return m_rulerUnit; }
    Q_INVOKABLE void setRulerUnit(const QString &rulerUnit);
    Q_INVOKABLE QString getShowRuler() const { return m_showRuler; }
    Q_INVOKABLE void setShowRuler(const QString &showRuler);
    bool isPageBarShown() const { return m_pageBarShown; }
    void setPageBarShown(bool shown);
    // The editing page's state as the main window last laid it out ("showRuler", "pageName").
    QVariantMap getPageState() const { return m_pageState; }
    // Adds the key or replaces its value and leaves the other keys in place. getPageState()
    // returns a copy, so a map fetched earlier does not show the change.
    void setPageStateValue(const QString &key, const QVariant &value) { m_pageState.insert(key, value); }
    Q_INVOKABLE QVariantMap getAlignAttributes() override { return m_alignAttributes; }
    Q_INVOKABLE void setAlignAttributes(const QString &key, bool value);
    Q_INVOKABLE QVariantMap getDisplayAttributes() override { return m_displayAttributes; }
    Q_INVOKABLE void setDisplayAttributes(const QString &key, bool value);
    QString getAlignAttributesText() const { return m_alignAttributesText; }
    QString getDisplayAttributesText() const { return m_displayAttributesText; }
    bool isAlignCheck() override;
    bool isDisplayCheck() override;
    Q_INVOKABLE QString getDisplayCheck() const { return m_displayCheck; }
    // Writes m_displayCheck although the parameter is called alignCheck; the alignment switch is a
    // separate member and is not changed by this call.
    Q_INVOKABLE void setDisplayCheck(const QString &alignCheck) { m_displayCheck = alignCheck; }
    Q_INVOKABLE int getAutosaveMinutes() override { return m_autoSaveTime; }
    // The interval is held apart from the on/off text in m_autoSave, so setting minutes neither
    // starts nor stops autosaving. The number is stored unchecked: 0 or a negative value comes
    // back from getAutosaveMinutes() as is.
    Q_INVOKABLE void setAutosaveMinutes(int nLimit) { m_autoSaveTime = nLimit; }
    Q_INVOKABLE QString getAutoSave() const { return m_autoSave; }
    Q_INVOKABLE void setAutoSave(const QString &autoSave) { m_autoSave = autoSave; }
    Q_INVOKABLE QString getAutoSelect() const { return m_autoSelect; }
    Q_INVOKABLE void setAutoSelect(const QString &autoSelect) { m_autoSelect = autoSelect; }
    // The switch is text here, while isShowDeformBox() of the interface answers a bool. QML must
    // compare the string itself: in JavaScript any non-empty string counts as true, even "0" or
    // "false". The same applies to the tool bar and cursor message switches below.
    Q_INVOKABLE QString getShowDeformBox() const { return m_showDeformBox; }
    Q_INVOKABLE void setShowDeformBox(const QString &showDeformBox) { m_showDeformBox = showDeformBox; }
    Q_INVOKABLE QString getShowToolBar() const { return m_showToolBar; }
    Q_INVOKABLE void setShowToolBar(const QString &showToolBar);
    Q_INVOKABLE QString getShowMsgWithCursor() const { return m_showMsgWithCursor; }
    Q_INVOKABLE void setShowMsgWithCursor(const QString &showMsgWithCursor) { m_showMsgWithCursor = showMsgWithCursor; }
    // Sets only the flag that getSaveWhenModify() reports. Calling it with true does not save
    // changes made while it was false.
    Q_INVOKABLE void setSaveWhenModify(bool save) { m_saveWhenModify = save; }
    // Setting values the document framework asks for by key.
    QVariant getSettingValue(const QString &key);
    // Slots outside 0..7 are ignored.
    void setCurrentToolType(int slot, int toolType);
    // Names the slot, not the tool; feed the result to getCurrentToolType() to learn which tool
    // that slot holds.
    int getCurrentToolSlot() const { return m_currentToolSlot; }
    int getCurrentToolType(int slot) const
    {
        // The lower bound is tested before the cast, since -1 turned into size_t would become a
        // huge index. With eight slots, slot 7 is read and slot 8 gives 0. As unused slots also
        // hold 0, the answer does not tell an unset slot from a bad one.
        return slot >= 0 && slot < int(m_toolTypes.size()) ? m_toolTypes[size_t(slot)] : 0;
    }
    // The pen colour and width the pen tools last received; invalid and 0 until then.
    QColor getCurrentPenColor() const { return m_currentPenColor; }
    // Any colour is accepted, an invalid one included, so readers should test isValid() before
    // painting with the result.
    void setCurrentPenColor(const QColor &color) { m_currentPenColor = color; }
    int getCurrentPenWidth() const { return m_currentPenWidth; }
    void setCurrentPenWidth(int width) { m_currentPenWidth = width; }

    // ---- Further preferences -------------------------------------------------------
    Q_INVOKABLE int getAISchedulerMode() const { return m_aiSchedulerMode; }
    Q_INVOKABLE void setAISchedulerMode(int mode) { m_aiSchedulerMode = mode; }
    Q_INVOKABLE int getAIAutoSchedulerPolicy() const { return m_aiAutoSchedulerPolicy; }
    Q_INVOKABLE void setAIAutoSchedulerPolicy(int policy) { m_aiAutoSchedulerPolicy = policy; }
    Q_INVOKABLE int getAITimerInterval() const { return m_aiTimerInterval; }
    Q_INVOKABLE void setAITimerInterval(int interval) { m_aiTimerInterval = interval; }
    Q_INVOKABLE bool getAllowReadClipboard() const { return m_allowReadClipboard; }
    Q_INVOKABLE void setAllowReadClipboard(bool allow) { m_allowReadClipboard = allow; }
    Q_INVOKABLE bool getAllowPersonalizedRecommend() const { return m_allowPersonalizedRecommend; }
    Q_INVOKABLE void setAllowPersonalizedRecommend(bool allow) { m_allowPersonalizedRecommend = allow; }
    Q_INVOKABLE bool getClassroomMode() const { return m_classroomMode; }
    Q_INVOKABLE void setClassroomMode(bool mClassroomMode, bool save = true);
    // Answers false whatever the stored switch holds: inserted pictures never take the tool bars.
    Q_INVOKABLE bool getAddObjSelected() const { return false; }
    // The value set here cannot be observed through getAddObjSelected(), which is a constant. Code
    // that needs to react to the stored switch would have to read the member directly.
    Q_INVOKABLE void setAddObjSelected(bool flag, bool save = true);
    Q_INVOKABLE bool getAddObjKeepPrint() const { return m_addObjKeepPrint; }
    Q_INVOKABLE void setAddObjKeepPrint(bool flag, bool save = true);
    // The ids form a set, so adding the same id twice has no further effect and one removeLike()
    // undoes both. Removing an id that is absent does nothing. Comparison is case-sensitive.
    Q_INVOKABLE void addLike(const QString &mId) { m_likes.insert(mId); }
    Q_INVOKABLE void removeLike(const QString &mId) { m_likes.remove(mId); }
    Q_INVOKABLE bool checkLike(const QString &mId) const { return m_likes.contains(mId); }
    Q_INVOKABLE void clearLike() { m_likes.clear(); }
    Q_INVOKABLE bool getOpenBottomToolBar() const { return m_openBottomToolBar; }
    Q_INVOKABLE void setOpenBottomToolBar(bool open);
    Q_INVOKABLE bool getReplaceDefFileRecord() const { return m_replacedDefFileRecord; }
    Q_INVOKABLE void setReplaceDefFileRecord(bool replace);
    Q_INVOKABLE int getRightAIGCWindowStatus() const { return m_rightAigcWindowStatus; }
    Q_INVOKABLE void setRightAIGCWindowStatus(int status);
    Q_INVOKABLE bool getTopMenuText() const { return m_showTopMenuText; }
    Q_INVOKABLE void setTopMenuText(bool showTopMenuText);
    Q_INVOKABLE bool getEnabledHardAcc() const { return m_enabledHardAcc; }
    Q_INVOKABLE void setEnabledHardAcc(bool enable);
    Q_INVOKABLE bool supportFileFormat(const QString &fileName) const;
    // The dot is part of the result, so it is appended to a base name directly: "picture" becomes
    // "picture.pnd". Adding another dot would yield "picture..pnd".
    Q_INVOKABLE QString getFileExt() const { return QStringLiteral(".pnd"); }
    Q_INVOKABLE void exportQrcForIos();
    // A fixed answer, as are the sound and video switches that follow: no setter or settings file
    // changes it, and QML hides or shows the related controls by a constant.
    Q_INVOKABLE bool isEnableAnimation() const { return false; }
    Q_INVOKABLE bool isEnableSound() const { return false; }
    Q_INVOKABLE bool isEnableVideo() const { return false; }
    Q_INVOKABLE bool getShowDeclaration() const { return false; }
    Q_INVOKABLE bool getShowOpenedLocalService() const { return false; }
    // Discards the argument, so getShowDeclaration() still answers false after a call with true.
    // The setter below behaves the same way for the local service notice.
    Q_INVOKABLE void setShowDeclaration(bool) {}
    Q_INVOKABLE void setShowOpenedLocalService(bool) {}
    int playRange() const { return m_playRange; }
    void setPlayRange(int value);
    int playMode() const { return m_playMode; }
    void setPlayMode(int value);
    int autoplayType() const { return m_autoType; }
    void setAutoplayType(int value);
    int customizedSec() const { return m_customizedSec; }
    void setCustomizedSec(int value);

    // ---- Painter brushes -----------------------------------------------------------
    Q_INVOKABLE QVariantList get_painter_param(const QString &type, const QString &key, bool erase);
    // Not const because the first call for a tool fills in its starting selection. The brush and
    // the eraser each have their own, so switching between them does not lose either.
    Q_INVOKABLE QVariantMap get_painter_current_param(bool erase);
    Q_INVOKABLE void set_painter_current_param(const QVariantMap &value, bool erase);
    Q_INVOKABLE QVariantMap get_painter_advance_param(const QString &key, bool erase);
    // Takes no preset key and no eraser flag; both come from the latest
    // get_painter_advance_param() call. Open the preset first, otherwise the change lands on the
    // one opened before.
    Q_INVOKABLE void change_painter_advance_param(const QString &subKey, const QVariant &subValue);
    // The result depends on whether the last preset was opened for the eraser or for a brush, so
    // two calls on the same object can differ.
    QVariantMap default_painter_advance_param() const;

signals:
    void workAreaChanged();
    void enableWebviewChanged();
    void enablePuzzleChanged();
    void afterUserLogin();
    void afterUserLogout();
    void userLogin();
    void themeColorChanged();
    void fontPlusSizeChanged();
    void themePathChanged();
    void fullSkinPathChanged();
    void commonSkinPathChanged();
    void playRangeChanged();
    void playModeChanged();
    void autoplayTypeChanged();
    void customizedSecChanged();
    // Unlike the property signals above, this one carries the new value, since topMenuText has no
    // Q_PROPERTY from which a receiver could read it.
    void topMenuTextChanged(bool showTopMenuText);
    void widthRatioChanged();
    void heightRatioChanged();
    // The new size comes first and the old one second; both have the same type, so swapping them
    // in a slot compiles without a warning.
    void desktopSizeChanged(QSize szNew, QSize szOld);
    void fontSizesChanged();
    void userTypeChanged();
    // Serves as the NOTIFY signal of the property resetRegion although the names differ. QML
    // bindings on that property update only when this signal is emitted.
    void enableResetRegionChanged();
    void showToolBarChanged(bool bShowToolBar);
    void foregroundColorChanged();
    void backgroundColorChanged();
    void showLoginDialog();
    void zeroPointChanged();
    void rightAIGCWindowStatusChanged();
    // The spelling is part of the interface: string-based connections and QML handlers find the
    // signal by name at run time, so renaming it here alone breaks them without a compile error.
    void nofityShowDeclaration();

public slots:
    // The parameter list fits QScreen::geometryChanged(), as the next slot fits
    // QScreen::logicalDotsPerInchChanged(). Changing either would prevent a connection to those
    // signals.
    void OnDeskTopResize(const QRect &geometry);
    void OnLogicalDotsPerInchChanged(double dpi);
    // Relays to the same signal as emitLogin(), in the form of a slot so that another object's
    // signal can be connected to it. It does not set the logged-in flag.
    void onUserLogin() { emit afterUserLogin(); }

private:
    CVDAppSetting();
    ~CVDAppSetting() override;

    void loadInstallationSettings();
    void setBuiltInServers();
    void readServerSet(QSettings &ini, bool withAigc);
    void loadUserSettings();
    void setNoFileUserDefaults();
    // The user settings file's keys (group/key) with the values in memory, in file order.
    QVector<QPair<QString, QVariant>> userSettingValues() const;
    // Those of the keys that ini holds, with their stored text.
    QMap<QString, QString> storedUserValues(const QSettings &ini) const;
    void writeUserSettings();
    void updateSkinPaths();
    void loadThemeColors();
    void connectScreen();
    QString withHeader(const QString &path, bool bHeader) const;
    QString derivedDocDataPath() const;
    // True when the call was handed to the GUI thread (queued); the caller then returns.
    bool deferToGuiThread(std::function<void()> call);
    void saveWhenModify();
    void setUserTypeMember(const QString &type);
    // Needed once per settings object; get_painter_param() calls it when the pending flag is still
    // set, so start-up does not pay for parsing the catalogue.
    void readBrushCatalogue();

    // Installation settings.
    bool m_enableWebview = true;
    QString m_refusedDataFolder;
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
    int m_localServicePort = 13579;
    bool m_localServiceCloudAssist = false;

    // Server addresses.
    QString m_backEndUrl;
    QString m_homepageUrl;
    QString m_homepageApi;
    QString m_upgradeUrl;
    QString m_uploadUrl;
    QString m_storageUploadUrl;
    QString m_cdnUrl;
    QString m_faceSegmentUrl;
    QString m_faceStylizeUrl;
    QString m_imageMattingUrl;
    QString m_segmentSkyUrl;
    QString m_superResolutionUrl;
    QString m_officialWebsite;
    QString m_accountCenterUrl;
    QString m_helpUrl;
    QString m_orreryUrl;
    QString m_cloudPrintingUrl;
    QString m_weChatLoginHost;
    QString m_weChatAppId;
    QString m_aigcWebUrl;
    QString m_downloadAppUrl;
    QString m_serverIp;
    int m_serverPort = 80;

    // User settings.
    int m_regionIndex = -1;
    bool m_resetRegion = false;
    // Has to start below 0 because 0 already means English; a starting value of 0 would make
    // "nothing chosen yet" look like a choice.
    int m_languageIndex = -1;
    QString m_showStartUp;
    QString m_loginModel;
    QString m_userToken;
    QString m_autoLogin;
    int m_fontPlusSize = 0;
    bool m_registerVdtFile = false;
    QString m_showRuler;
    bool m_pageBarShown = false;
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
    // Written by setAddObjSelected() but not consulted by the public getter, which answers false
    // even though this starts as true.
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

    // Profile (in memory, but for the token).
    bool m_userLogon = false;
    QString m_deviceToken;
    int m_userId = 0;
    QString m_userName;
    QString m_userAvatar;
    // Starts as the word "none" and not as an empty string, so a test with isEmpty() does not
    // detect a user without a type.
    QString m_userType = QStringLiteral("none");
    QString m_accountNumber;
    QString m_registerTime;
    int m_userFlag = 0;
    bool m_messageNotRead = false;
    QString m_weChatToken;

    // Screen and fonts.
    int m_screenWidth = 1920;
    // Together with the starting width of 1920 this describes a landscape screen, so ratios and
    // orientation have usable, non-zero input before a real screen has been measured.
    int m_screenHeight = 1080;
    double m_fontSizeRatio = 1.0;
    // A default-constructed QSizeF is invalid and holds -1 for both sides, not 0. Dividing by or
    // scaling with it before a real resolution is stored would flip signs.
    QSizeF m_dpi;
    QSize m_sceneSize{1920, 1080};
    QString m_fontFamily;
    QVariantMap m_fontSizes;
    QVariantMap m_workArea;
    QVariantMap m_pageState;
    // Must match the false branch of setVPPanelExtend(), so that a panel never switched has the
    // same width as one switched back.
    int m_panelWidth = 680;

    // Theme.
    int m_themeIndex = 0;
    QString m_fullSkinPath;
    QString m_commonSkinPath;
    QString m_commonSkinLocalPath;
    QVariantMap m_themeColor;

    // Editor options in memory.
    std::unique_ptr<CPageBgProp> m_bgProp;
    QString m_updatePrompt;
    bool m_saveWhenModify = true;
    // What the user settings file holds of the keys it is written with, to skip rewriting it.
    QMap<QString, QString> m_storedUserValues;
    bool m_saveDeferred = false;
    QString m_showToolBar;
    QString m_showMsgWithCursor;
    QPoint m_zeroPoint;
    QString m_alignCheck;
    QString m_displayCheck;
    QVariantMap m_alignAttributes;
    // Held next to the map and returned by a getter of its own. An update that reaches only one of
    // the two leaves the readers of map and text with different answers; the display attributes
    // below follow the same pairing.
    QString m_alignAttributesText;
    QVariantMap m_displayAttributes;
    QString m_displayAttributesText;
    int m_intOption = 1;
    double m_realOption = 12.0;
    // Invalid until a colour is assigned, as for any default-constructed QColor; painting with an
    // invalid colour gives black rather than an error.
    QColor m_foregroundColor;
    QColor m_backgroundColor;
    int m_currentToolSlot = 0;
    // The empty braces set all eight slots to 0. Without them the array's ints would start with
    // indeterminate values, and getCurrentToolType() would return garbage for slots not yet used.
    std::array<int, 8> m_toolTypes{};
    QColor m_currentPenColor;
    int m_currentPenWidth = 0;
    QSet<QString> m_likes;

    // Painter brushes (never stored).
    bool m_brushCataloguePending = true;
    // Empty means "nothing selected yet" and makes the getter fill in the first family and first
    // item.
    QVariantMap m_brushSelection;
    QVariantMap m_eraserSelection;
    // Keyed by preset, each value being that preset's full parameter map. The eraser has its own
    // map below, so a preset used for both tools keeps two independent sets of values.
    QMap<QString, QVariantMap> m_brushAdvance;
    QMap<QString, QVariantMap> m_eraserAdvance;
    // This flag and the key below name the preset that change_painter_advance_param() edits. They
    // must be set together, or an edit goes to the right key in the wrong store.
    bool m_lastAdvanceErase = false;
    QString m_lastAdvanceKey;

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
};
