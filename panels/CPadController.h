#pragma once

#include "CObjectListModel.h"
#include "CPePosterController.h"

#include <QColor>
#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class CShareAIPaintDlg;
class IPanelHost;
class CAITaskScheduler;
class CNetworkUtility;

// The editing page's controller, as far as it is built: the signals and properties every
// editing page listens to, saving, closing and snapshots of the current document, the
// production folder, and the outcome of a published picture's upload, which the community
// pages wait for.
class CPadController : public QObject
{
    Q_OBJECT

    // The insets stay 0 on this platform: the writer keeps the map as constructed.
    Q_PROPERTY(QVariantMap safeAreaInsetsMap READ safeAreaInsetsMap WRITE setSafeAreaInsetsMap
                   NOTIFY safeAreaInsetsMapChanged)
    // Pens and colours: the eyedropper page, the page colour selector, the cute theme.
    Q_PROPERTY(bool cuteTheme READ cuteTheme WRITE setCuteTheme NOTIFY cuteThemeChanged)
    // The style pages re-read the positions on every write, changed or not.
    Q_PROPERTY(int aigcStyleSelectedPos READ aigcStyleSelectedPos WRITE setAigcStyleSelectedPos
                   NOTIFY aigcStyleSelectedPosChanged)
    Q_PROPERTY(int aigcStyleSelectedTypePos READ aigcStyleSelectedTypePos WRITE setAigcStyleSelectedTypePos
                   NOTIFY aigcStyleSelectedTypePosChanged)
    // The AI painting is projected onto a second screen.
    Q_PROPERTY(bool multiScreenMode READ multiScreenMode WRITE setMultiScreenMode NOTIFY multiScreenModeChanged)

public:
    explicit CPadController(QObject *parent = nullptr);
    ~CPadController() override;

    // The window the page acts on; null while none is open.
    void setHost(IPanelHost *host) { m_host = host; }
    IPanelHost *host() const { return m_host; }

    QVariantMap safeAreaInsetsMap() const { return m_safeAreaInsetsMap; }
    void setSafeAreaInsetsMap(const QVariantMap &) {}
    int aigcStyleSelectedPos() const { return m_aigcStyleSelectedPos; }
    void setAigcStyleSelectedPos(int pos);
    int aigcStyleSelectedTypePos() const { return m_aigcStyleSelectedTypePos; }
    void setAigcStyleSelectedTypePos(int pos);
    // A file path the PC pages hand to the cloud-space dialog.
    Q_INVOKABLE void setDataForUploadToCloudSpace(const QString &filePath) { m_dataForUploadToCloudSpace = filePath; }
    Q_INVOKABLE QString getDataForUploadToCloudSpace() const { return m_dataForUploadToCloudSpace; }

    // ---- The page in focus: the current page of the current document ----------------------
    Q_INVOKABLE void clearCurrentFocusEditingPage();
    Q_INVOKABLE void initPageDefaultObj(bool bAddToUndo = false);
    Q_INVOKABLE bool isEmptyCurrentFocusEditingPage();
    Q_INVOKABLE bool isCurrentFocusEditingPageVisible() const;
    Q_INVOKABLE void setCurrentFocusEditingPageVisible(bool visible, bool addUndo = true);
    Q_INVOKABLE QString getCurrentFocusEditingPageBgColor() const;
    // Whether the editing page, not the home page, is shown.
    Q_INVOKABLE bool isPresentingCanvasEditingPage() const;
    Q_INVOKABLE void setPageRotationAngle(float angle);
    Q_INVOKABLE float getPageRotationAngle() const;
    Q_INVOKABLE void showPageTips(const QString &pageData);
    Q_INVOKABLE QString getScreenResolution() const;
    // The picture the projection shows; empty means the skin's default picture.
    Q_INVOKABLE void shareAIPainting(const QString &shareImagePath);
    QString shareImagePath() const { return m_shareImagePath; }

    // ---- Projection of the AI painting onto another screen (CPadControllerProjection.cpp) ----
    Q_INVOKABLE void checkAvailableProjectionScreens();
    Q_INVOKABLE void showSharePaintingDialog(int idxScreen, bool bShowUserName);
    Q_INVOKABLE void closeSharePaintingDialog(int idxScreen);
    bool multiScreenMode() const { return m_multiScreenMode; }
    void setMultiScreenMode(bool on);
    CShareAIPaintDlg *sharePaintingDialog() const { return m_sharePaintingDialog.get(); }

    // Delay of the deferred save and close, so that the loading notice is shown first.
    static constexpr int DeferredStepMs = 50;

    Q_INVOKABLE bool doSaveDocument(bool exitPainter = true);
    Q_INVOKABLE void doSaveDocumentAsync(bool exitPainter = true);
    Q_INVOKABLE bool doMenuSaveDocument();
    Q_INVOKABLE bool doMenuSaveFileWithFilePath(const QString &filePath, bool exitPainter = true);
    Q_INVOKABLE bool doMenuSaveFileWithType(const QString &formatStr, bool exitPainter = true);
    Q_INVOKABLE bool exportImageWithType(const QString &formatStr);
    Q_INVOKABLE bool exportCurrentDocument();
    Q_INVOKABLE void closeDocumentAsync(int index, bool bSwitchToHome = true, bool bQuitApp = false);
    Q_INVOKABLE QString getCurrentDocumentFileName();
    Q_INVOKABLE QString getCuttentCanvasSnapShotPath(bool bHighQuality = true, double maximumValue = 1280);
    Q_INVOKABLE QString convertToFormat(const QString &imagePath, const QString &format);
    Q_INVOKABLE QString getProductionPath();
    Q_INVOKABLE QStringList getAllProductionSubPath();
    Q_INVOKABLE QString genCurTimeString();

    // Brush and eraser: a preset's advanced settings into the painter, each missing one at
    // its default; the blend mode the brush pages keep between their dialogs.
    Q_INVOKABLE void loadAdvanceParams(const QVariantMap &advanceParams);
    Q_INVOKABLE QString getCurrentCompositeOp() const { return m_currentCompositeOp; }
    Q_INVOKABLE void setCurrentCompositeOp(const QString &value) { m_currentCompositeOp = value; }

    // Text inserting: the mode the tool bars follow, a new text in the page's middle typed
    // into the input dialog, and the dialog's result carried to the main window.
    Q_INVOKABLE void enterTextInsertingMode();
    Q_INVOKABLE void exitTextInsertingMode();
    Q_INVOKABLE bool isTextInsertingMode() const { return m_textInsertingMode; }
    Q_INVOKABLE void insertTextObject();

    // Where a document read from a foreign file is saved: the template of the same name
    // beside it when that file is writable, else in the production folder.
    QString templatePathFor(const QString &path);

    // ---- Pictures to video: the encoder's argument text of the tablet pages -----------------
    Q_INVOKABLE QString getSavePict2VideoTempFilePath();
    Q_INVOKABLE QString getSavePict2VideoCommand(const QString &globalFolderString, const QString &specialEffect,
                                                 const QString &bitRateValue, const QString &currentWidthHeight,
                                                 double onePictTime, const QString &idMusicFolder,
                                                 const QString &typeOption);
    Q_INVOKABLE int doSavePict2VideoFile(const QString &videoPath);
    Q_INVOKABLE QString genExpVideoFileName();

    // ---- Settings: storage sizes, the cache, permissions -----------------------------------
    Q_INVOKABLE qlonglong calculateDataSizeInDirectories(const QString &parentDirectory,
                                                         const QStringList &subDirNames);
    Q_INVOKABLE qlonglong calculateCacheDataSize();
    Q_INVOKABLE qlonglong calculateDraftDataSize();
    Q_INVOKABLE void clearAppCacheData();
    Q_INVOKABLE QString formattedDataSizeString(qlonglong size);
    Q_INVOKABLE QObject *getKeyPermissionStatusList();
    Q_INVOKABLE void refreshKeyPermissionStatusList();

    // ---- Scratch files: the recent projects of the settings pages --------------------------
    CObjectListModel *getScratchFilesModel() { return &m_fileRecords; }
    Q_INVOKABLE void readingFileRecords();
    Q_INVOKABLE void menuTypeFileRecords(const QString &type, const QString &newName = QString());
    Q_INVOKABLE bool isRawFormat(const QString &extName);
    Q_INVOKABLE bool isSpecifiedFormatThumbnail(const QString &filePath);

    // ---- Cloud space and album ---------------------------------------------------------------
    Q_INVOKABLE void showCloudSpaceDialog();
    Q_INVOKABLE bool prepareDataForUploadToCloudSpace(const QString &filePath);
    Q_INVOKABLE bool prepareCanvasSnapshotDataForUploadToCloudSpace();
    Q_INVOKABLE bool saveImageToAlbumByPath();
    // Largest document the cloud-space page may hand over.
    static constexpr qint64 LargestCloudSpaceFile = qint64(64) * 1024 * 1024;
    // Where a cloud-space hand-over is stored under cacheFolder and its decoded bytes; false,
    // with a log line, for a name that is no plain document name, data without a data URL,
    // data larger than largest bytes or data that does not decode.
    static bool cloudSpaceFile(const QString &jsonStr, const QString &cacheFolder, QString *path, QByteArray *bytes,
                               qint64 largest = LargestCloudSpaceFile);
    // The platform's upload and web-page calls are inert here; tests watch them through this.
    using PlatformCallRecorder = std::function<void(const QString &call, const QStringList &arguments)>;
    static void setPlatformCallRecorderForTesting(PlatformCallRecorder recorder);

    // ---- Pens and colours ------------------------------------------------------------------
    bool cuteTheme() const { return m_cuteTheme; }
    void setCuteTheme(bool cute);
    Q_INVOKABLE void doColorSucker(const QString &opkey, const QPointF &pos);
    Q_INVOKABLE void doColorSucker(const QString &opkey) { doColorSucker(opkey, QPointF()); }
    // The eyedropper page's data for a colour key and a position; (0, 0) means none.
    static QString suckerPageData(const QString &opkey, const QPointF &pos);
    Q_INVOKABLE void syncSuckerColor(const QString &opkey, const QColor &c);
    Q_INVOKABLE void syncSuckerColorConfirm(const QString &opkey, const QColor &c);
    Q_INVOKABLE void showObjBackgroundColorSelectorDialog();

    // ---- AI generation: the bottom tool bar's dialogs, the task scheduler, the style ------
    CAITaskScheduler *aiTaskScheduler() const { return m_aiTaskScheduler.get(); }
    Q_INVOKABLE bool isAiDialogShown() const { return m_aiDialogShown; }
    Q_INVOKABLE void showAiDialog();
    Q_INVOKABLE void hideAiDialog();
    Q_INVOKABLE void closeAiDialog();
    Q_INVOKABLE bool getAIInkVaneAvailable() const { return m_aiInkVaneAvailable; }
    Q_INVOKABLE void setAIInkVaneAvailable(bool available);
    Q_INVOKABLE void setAIGCSelectedStyle(const QString &name, const QString &ename, const QString &image,
                                          const QString &type, bool emitByUser);
    Q_INVOKABLE void closeAIGCStyleList(bool ifClose);
    Q_INVOKABLE void setAIGCModeChanged(bool ifChanged);

public slots:
    void onProcessTaskFromAITaskScheduler(int requestType, const QVariantMap &requestData);
    void onProcessTaskFromAITaskSchedulerLocal(int requestType, const QVariantMap &requestData);
    void onReplyAIGCImgGenerateImgByPC(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByTurbo(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByTurboFlux(int nCode, const QVariantMap &resultMap);
    void onReplyAIGCImgGenerateImgByExtras(int nCode, const QVariantMap &resultMap);
    void onReplyGetRemoteImage(bool bSuccess, const QString &strUrl, const QString &strFilePath);

public slots:
    void handleThemeColorChanged();
    void inputDialogResultSlot(int nResult, const QString &inputValue, const QString &action = QStringLiteral("confirm"));
    // Filled by their own features: the platform's picker answer, the account's
    // cancellation and the cloud-space uploads and documents.
    void documentPickerResultSlot(const QString &sceneType, const QString &fillType, const QString &filePath);
    void handleAccountCanceled();
    void handleQiNiuUpload(const QString &jsonStr);
    void handleOpenCloudSpaceData(const QString &jsonStr);

    // Share posters: painted by the embedded poster controller, relayed to QML.
    void onNotifyPaintPoster(const QVariantMap &params);
    void onPosterFinished(const QVariantMap &parameter);
    void onPosterFailed();

signals:
    void documentPickerResultSignal(const QString &sceneType, const QString &fillType, const QString &filePath);
    void goLastEditedPage();
    void goThirdPullUpLogin(const QString &userId, const QString &userName, const QString &userHead,
                            const QString &userBirthday, bool onCreateIn);
    void inputDialogResultSignal(int nResult, const QString &inputValue, const QString &action = QStringLiteral("confirm"));
    void alertDialogResultSignal(int result);
    void replyAIGCImgGenerateImgByTurbo(int retCode, const QVariantMap &resultMap);
    void notifyXfRecognizerResult(const QString &result);
    void notifyXfRecognizerEnd();
    void notifyCommunityPhotoUploadComplete(const QString &key, const QString &remoteUrl, bool success);
    void aigcModeChanged();
    void aigcSelectedStyleChanged();
    void aigcStyleClosed();
    void notifyFailedUserShare();
    void notifySuccessUserSharePoster(const QString &posterPath);
    void notifyAIInkVaneAvailable();
    void notifyCacheSizeChanged();
    void notifyShareAIPainting(const QString &shareImagePath);
    void notifyReplyGetRemoteImage(bool bSuccess, const QString &strUrl, const QString &strFilePath);
    void multiScreenModeChanged();
    void safeAreaInsetsMapChanged();
    void cuteThemeChanged();
    void notifyEnterTextInsertingMode();
    void notifyExitTextInsertingMode();
    void notifyShowObjBackgroundColorSelectorDialog(const QString &strColor);
    void notifyUpImageMatrix4x4(const QMatrix4x4 &matrix4x4);
    void notifyInitImagePos();
    void notifyCloseDocumentAsyncComplete();
    void notifyClearCanvasComplete();
    void aigcStyleSelectedPosChanged();
    void aigcStyleSelectedTypePosChanged();
    void notifyAlertDialogHandler(const QString &result);
    void notifyQiNiuUpload(const QString &jsonStr);
    void notifyQiNiuCancellationSignal();
    void notifyOpenCloudSpaceData(const QString &jsonStr);

private:
    IPanelHost *m_host = nullptr;
    CObjectListModel m_fileRecords;
    std::unique_ptr<CObjectListModel> m_permissionList;
    QString m_currentCompositeOp;
    QString m_shareImagePath;
    std::unique_ptr<CShareAIPaintDlg> m_sharePaintingDialog;
    bool m_multiScreenMode = false;
    bool m_textInsertingMode = false;
    int m_aigcStyleSelectedPos = 0;
    int m_aigcStyleSelectedTypePos = 0;
    QString m_dataForUploadToCloudSpace;
    QVariantMap m_safeAreaInsetsMap;
    bool m_cuteTheme = false;

    // Share posters (CPadControllerPoster.cpp).
    void connectPoster();
    CPePosterController m_posterController;
    // AI generation (CPadControllerAI.cpp).
    void initAI();
    void releaseAI();
    void relayGenerationReply(int nCode, const QVariantMap &resultMap);
    std::unique_ptr<CAITaskScheduler> m_aiTaskScheduler;
    std::unique_ptr<CNetworkUtility> m_aiClient;
    bool m_aiDialogShown = false;
    bool m_aiDialogOpened = false;
    bool m_aiInkVaneAvailable = false;

public:
    // AI magic pen (CPadControllerMagicPen.cpp).
    Q_INVOKABLE int getAIMagicPenWidth();
    Q_INVOKABLE void setAIMagicPenWidth(int penWidth);
    Q_INVOKABLE void clearMaskObjectsForAIMagicPen();
    Q_INVOKABLE void exitAiMagicPenAndEnterPainterTool();
};
