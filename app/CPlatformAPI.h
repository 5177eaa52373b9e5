#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

class PlatformNet;
class QWidget;

// Platform services offered to QML as "platformAPI". The QML is shared with the tablet
// and phone layouts, so the object also carries their mobile-only methods, which answer
// fixed values here.
class CPlatformAPI : public QObject
{
    Q_OBJECT
    // What the settings page's update check last found.
    Q_PROPERTY(QString updateStatus READ updateStatus NOTIFY updateStatusChanged)
    Q_PROPERTY(bool updateChecking READ updateChecking NOTIFY updateCheckingChanged)
public:
    explicit CPlatformAPI(QObject *parent = nullptr);
    ~CPlatformAPI() override;

    // Application, skin base, language, sound and user data folders, each ending in "/".
    static QStringList queryAppFolders();
    static QString defaultThemeName() { return QStringLiteral("dark"); }
    // The third of the first four-number part of a version text; "0" when there is none.
    static QString versionSpecies(const QString &version);
    // The filter of the multi-file dialog for a kind of file.
    static QString albumFilter(int nType);

    // Opens the single-image dialog; the callback receives the chosen path.
    void GetAlbumImage(int, const std::function<void(const QString &)> &callback);
    void setUploadPending(bool pending) { m_uploadPending = pending; }
    bool uploadPending() const { return m_uploadPending; }
    // A platform picker's result, delivered once the main window is in front.
    void setPendingResult(int kind, const QString &path);

    // Runs the update check on a worker thread; a check while one runs does nothing
    // (CPlatformAPIUpdate.cpp).
    Q_INVOKABLE void checkForUpdates();
    QString updateStatus() const { return m_updateStatus; }
    bool updateChecking() const { return m_updateChecking; }

    // Working services.
    Q_INVOKABLE QString getAppName() const;
    Q_INVOKABLE QString GetAppVersion() const { return m_appVersion; }
    Q_INVOKABLE QString getAppVersion() const { return m_appVersion; }
    Q_INVOKABLE QString GetAppCurrentVersion() const;
    Q_INVOKABLE QString GetAppVersionSpecies() const { return versionSpecies(m_appVersion); }
    Q_INVOKABLE QString getOSVersion() const;
    Q_INVOKABLE QString getOsType() const;
    Q_INVOKABLE QString fetchChannelCode() const { return QStringLiteral("000"); }
    Q_INVOKABLE bool networkIsOK();
    Q_INVOKABLE bool isBackground() const;
    Q_INVOKABLE void ShowNotification(const QString &strMessage);
    Q_INVOKABLE void openUrl(const QString &strUrl);
    Q_INVOKABLE int GetVolumeValue();
    Q_INVOKABLE int GetVolumeValueEx() { return GetVolumeValue(); }
    Q_INVOKABLE bool SetVolumeValue(int nVol);
    Q_INVOKABLE bool SetVolumeValueEx(int nVol) { return SetVolumeValue(nVol); }
    Q_INVOKABLE QStringList getAlbumImages(int nType);
    Q_INVOKABLE void openImagePicker(const QString &sceneType, const QString &fillType = QString());
    Q_INVOKABLE QImage getQImageByFilePath(const QString &filePath) const;
    Q_INVOKABLE QString getSdcardPath() const;
    // The boxes ask the process's one queue. The information box waits for its answer;
    // closeInfoMessageBox accepts it, and does nothing while none is up.
    Q_INVOKABLE void showInfoMessageBox(const QString &strTitle, const QString &strContent);
    Q_INVOKABLE void closeInfoMessageBox();
    Q_INVOKABLE int showQuestionBox(const QString &strTitle, const QString &strContent, int nType);
    Q_INVOKABLE void closeQuestionBox();
    // A notice with one Confirm button; the texts of the buttons and the identifier are the
    // mobile layouts' and do not change it.
    Q_INVOKABLE void showAlertDialog(const QString &title, const QString &message);
    Q_INVOKABLE void showAlertDialog(const QString &title, const QString &message, const QString &confirmText,
                                     const QString &cancelText);
    Q_INVOKABLE void showAlertDialog(const QString &title, const QString &message, const QString &confirmText,
                                     const QString &cancelText, const QString &uuid);
    // The window's message dialog with one Confirm button; delay is the mobile layouts'.
    Q_INVOKABLE void showErrorWithText(const QString &text, const QString &detailText, int delay);
    Q_INVOKABLE void showSuccessWithText(const QString &text, const QString &detailText, int delay);
    Q_INVOKABLE void uploadPublishedPict(const QString &fileSuffix, const QString &filePath);
    Q_INVOKABLE void NotifyKBEvent(int nHeight) { emit keyboardVisibleChanged(nHeight > 0, nHeight); }

    // Fixed answers of the mobile layouts.
    Q_INVOKABLE bool isMIUIOS() const { return false; }
    Q_INVOKABLE bool isWXAppInstalled() const { return false; }
    Q_INVOKABLE bool IsSupportGPS() const { return false; }
    Q_INVOKABLE bool saveImageToAlbumByPath(const QString &) const { return false; }
    Q_INVOKABLE bool shareAIImage(const QString &) const { return false; }
    Q_INVOKABLE bool shareDocumentExportedImage(const QString &) const { return false; }
    Q_INVOKABLE bool getStatusBarStyleLight() const { return false; }
    Q_INVOKABLE bool startXfRecognizerListening() const { return false; }
    Q_INVOKABLE bool isTabletDevice() const { return false; }
    Q_INVOKABLE bool checkPermission(const QString &) const { return false; }
    Q_INVOKABLE bool doTransmitPicture(const QString &) const { return false; }
    Q_INVOKABLE bool hasLargeLayout() const { return true; }
    Q_INVOKABLE bool checkStoragePermission() const { return true; }
    Q_INVOKABLE bool isScreenRotationLock() const { return true; }
    // A tablet's gallery copy; on the desktop the image is already in its folder, and QML's
    // save flow goes on only after a true answer.
    Q_INVOKABLE bool SaveImageToStorage(const QString &) const { return true; }
    Q_INVOKABLE int getScreenWidth() const { return 0; }
    Q_INVOKABLE int getScreenHeight() const { return 0; }
    Q_INVOKABLE int getSystemVersion() const { return 0; }
    Q_INVOKABLE int ShowLoading(const QString &, bool, int) const { return 0; }
    Q_INVOKABLE int GetPushType() const { return -1; }
    Q_INVOKABLE float getStatusBarHeight() const { return 0.0f; }
    Q_INVOKABLE float getSafeAreaInsetsBottom() const { return 0.0f; }
    Q_INVOKABLE QPointF getLastTouchPoint() const { return QPointF(0, 0); }
    Q_INVOKABLE QString GetPushToken() const { return QString(); }
    Q_INVOKABLE QString getPhotoUrls() const { return QString(); }
    Q_INVOKABLE QString getPictureSize(const QString &) const { return QString(); }
    Q_INVOKABLE QString getImgPath() const { return QString(); }
    Q_INVOKABLE QString getSystemLocaleCountryCode() const { return QString(); }
    Q_INVOKABLE QString getInternalCachePath() const { return QString(); }
    Q_INVOKABLE QString getAlbumByIdentifier(const QString &) const { return QString(); }
    Q_INVOKABLE QString openUIPickerView(double = 0, double = 0, double = 0) const { return QString(); }
    Q_INVOKABLE QString getLanguageCode() const { return QStringLiteral("en_US"); }
    Q_INVOKABLE QString getReceiveAccount() const { return QStringLiteral("--"); }
    Q_INVOKABLE QString getFilesNameByPath(const QString &) const { return QStringLiteral("[]"); }
    Q_INVOKABLE QVariantMap getCaid() const { return QVariantMap(); }
    Q_INVOKABLE QImage generateQrCode(const QString &, int) const { return QImage(); }
    Q_INVOKABLE QImage getQImageByPath(const QString &, const QSize &) const { return QImage(); }

    Q_INVOKABLE void ShowToast(const QString &) {}
    Q_INVOKABLE void GetCameraImage() {}
    Q_INVOKABLE void GetCaptureImage(bool, int, int = 0) {}
    Q_INVOKABLE void EndLoading(int) {}
    Q_INVOKABLE void SetSoftKeyboardVisible(bool) {}
    Q_INVOKABLE void ForceCloseSoftKeyboardVisible() {}
    Q_INVOKABLE void installApk(const QString &) {}
    Q_INVOKABLE void SetAppDirection(int) {}
    Q_INVOKABLE void SetProcessBackBtn(bool) {}
    Q_INVOKABLE void SetPushToken(const QString &) {}
    Q_INVOKABLE void DoPushOperation(int) {}
    Q_INVOKABLE void getLocalAlbumInfo() {}
    Q_INVOKABLE void startCapturePhoto(const QString & = QString()) {}
    Q_INVOKABLE void runFFmpeg(const QString &) {}
    Q_INVOKABLE void wechatLogin() {}
    Q_INVOKABLE void wechatShareWebpage(const QString &, const QString &, const QString &, const QString &, int) {}
    Q_INVOKABLE void wechatShareImage(const QString &, const QString &, const QString &, int) {}
    Q_INVOKABLE void shareFile(const QString &) {}
    Q_INVOKABLE void shareFileUri(const QString &) {}
    Q_INVOKABLE void getAlbumByIdentifierAsynchronous(const QString &) {}
    Q_INVOKABLE void getImagePathByIdentifier(const QString &, const QString &) {}
    Q_INVOKABLE void showTextOnly(const QString &, const QString &, int) {}
    Q_INVOKABLE void showLoadingWithText(const QString &, const QString &, int) {}
    Q_INVOKABLE void showWaringWithText(const QString &, const QString &, int) {}
    Q_INVOKABLE void showLoadingOnly(int) {}
    Q_INVOKABLE void showSuccessOnly(int) {}
    Q_INVOKABLE void showErrorOnly(int) {}
    Q_INVOKABLE void showWaringOnly(int) {}
    Q_INVOKABLE void changeHUDSetting(const QString &, const QString &, int, bool) {}
    Q_INVOKABLE void changeHUDSettingWithType(const QString &, const QString &, int, int) {}
    Q_INVOKABLE void hideLoadingView() {}
    Q_INVOKABLE void setStatusBarStyleLight(bool) {}
    Q_INVOKABLE void openDocumentPicker(const QString &, const QString & = QString()) {}
    Q_INVOKABLE void openSystemAppSetting() {}
    Q_INVOKABLE void showInputDialog(const QString &, const QString &, int, const QString & = QString(),
                                     const QString & = QString()) {}
    Q_INVOKABLE void updateUserinfo(const QString &, const QString &, bool) {}
    Q_INVOKABLE void resetReceiveAccount() {}
    Q_INVOKABLE void openWebView(const QString &, const QString &, const QString & = QString()) {}
    Q_INVOKABLE void openWebViewPopup(const QString &, const QString & = QString()) {}
    Q_INVOKABLE void closeWebViewPopup() {}
    Q_INVOKABLE void webViewEvaluateJavascript(const QString &) {}
    Q_INVOKABLE void prepareDataForUploadToCloudSpace(const QString &) {}
    Q_INVOKABLE void openScanQrCode() {}
    Q_INVOKABLE void stopXfRecognizerListening() {}
    Q_INVOKABLE void cancelXfRecognizerListening() {}
    Q_INVOKABLE void requestStoragePermission() {}
    Q_INVOKABLE void requestStoragePermissionWhenCreateDocument() {}
    Q_INVOKABLE void showMissingStoragePermissionDialog() {}
    Q_INVOKABLE void appleLogin() {}
    Q_INVOKABLE void scrollRootView(int) {}
    Q_INVOKABLE void doLoadImageByClipboard() {}
    Q_INVOKABLE void impactFeedbackGenerator(int) {}
    Q_INVOKABLE void openSettings() {}
    Q_INVOKABLE void openPresentLimitedLibraryPicker() {}
    Q_INVOKABLE void openPHPickerView(const QString &, const QString &) {}
    Q_INVOKABLE void exitApp(bool) {}
    Q_INVOKABLE void showNativeVdMeOpenFileView(int, int, int, int) {}
    Q_INVOKABLE void setPopoverSourcePointF(const QPointF &) {}
    Q_INVOKABLE void uploadFileToQinNiu(const QString &, const QString &, const QString &, const QString &,
                                        const QString &) {}
    Q_INVOKABLE void updateCzjhTask() {}
    Q_INVOKABLE void setScreenOrientation(int) {}

public slots:
    void SLOT_PlatformTimeout();
    void SLOT_ScreenCaptureFinish(bool) {}

signals:
    // An error or success text for the window's message dialog (the main page shows it there).
    void messageDialogAsked(const QString &title, const QString &text, const QString &type);
    void OnGetAlbumImage(const QString &strPath);
    void getAlbumImages(const QStringList &strPaths);
    void OnGetCameraImage(const QString &strPath);
    void OnGetCaptureImage(const QString &strPath);
    void keyboardVisibleChanged(bool bVisible, int nKBHeight);
    void wechatResponse(int nResult, const QString &strResult);
    void capturePhotoResult(int nResult, const QString &photoPath);
    void iosImagePath(const QString &fullSizeImagePath, const QString &type);
    void albumByIdentifier(const QString &listJson);
    void notifyFetchAlbumMediaList(const QString &listJson);
    void notifyCloseKeyboard(bool onlyFocus = false);
    void notifyDidAlertAction(bool isConfirm, const QString &uuidStr);
    void notifySliderPickerDone(double pickerValue, const QString &uuidStr);
    void notifySliderPickerDidSelect(double pickerValue, const QString &uuidStr);
    void notifyAccountCanceled();
    void pict2VideoResponse(int nResult, const QString &strResult);
    void notifyNetworkConnected();
    void notifyNetworkDisconnected();
    void storagePermissionGrantedForCreateDocument();
    void storagePermissionGrantedForImagePicker();
    void storagePermissionGrantedForDocumentPicker();
    void storagePermissionDenied();
    void updateStatusChanged();
    void updateCheckingChanged();

private:
    void setUpdateStatus(const QString &status);
    void setUpdateChecking(bool checking);

    // The main window when it exists and is visible: the parent of the file dialogs.
    QWidget *dialogParent() const;
    QString networkCheckHost() const;

    int m_pendingKind = 0;
    QString m_pendingPath;
    QTimer m_resultTimer;
    QString m_appVersion;
    std::function<void(const QString &)> m_imageCallback;
    bool m_uploadPending = false;
    // Tickets of the boxes these calls wait for, to close them from outside.
    int m_questionTicket = 0;
    int m_infoTicket = 0;
    PlatformNet *m_net = nullptr;
    QString m_updateStatus;
    bool m_updateChecking = false;
};
