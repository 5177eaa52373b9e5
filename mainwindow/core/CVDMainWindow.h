#pragma once

#include "IBatchHost.h"
#include "ICanvasHost.h"
#include "IFrameworkNotify.h"
#include "IPresentationHost.h"
#include "IVdPage.h" // its pointer's metatype: pages cross queued connections of the window's signals
#include "QImageEx.h" // likewise for image pointers

#include <QColor>
#include <QCursor>
#include <QDate>
#include <QImage>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMatrix4x4>
#include <QPointF>
#include <QQuickImageProvider>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>

class CAdvanceRawReader;
class CBaseObject;
class CDrawPanel;
class CMultiPageNavigationBar;
class CHttpApi;
class CLayerController;
class CMultiPageController;
class CObjectListModel;
class CPageBgProp;
class CUserRecordManage;
class CVDCreateGuideDlg;
class CVDGraphicsView;
class CVdColorspaceUIControl;
class GuideManager;
class IDocument;
class IFramework;
class MaterialListModels;
class QGraphicsScene;
class QGraphicsView;
class QImageEx;
class QMouseEvent;
class QQmlEngine;
class QQuickWidget;
class QScreen;
class QThread;
class QWindow;

class CVDMainWindow;
extern CVDMainWindow *g_mainWindow;
extern bool g_mainWindowClosing;
// A tool paused the AI task scheduler's automatic mode; continueInkVane resumes it.
extern bool aiSchedulerPausedByTool;

extern const QStringList g_stylizeStyleKeys;
extern const QStringList g_stylizeStyleTextIds;
extern const QStringList g_materialKinds;
extern const QString g_imageBrowsePage;
extern const QString g_imageCombinePage;

// The main window and central controller. QML reaches it as "appMainWindow"; the engine
// calls it back through IFrameworkNotify; it serves "image://CodeImg/" ids. Bodies are
// split by feature family: core, tools, documents, imaging, content.
class CVDMainWindow : public QWidget, public IFrameworkNotify, public QQuickImageProvider, public ICanvasHost,
                     public IBatchHost, public IPresentationHost
{
    Q_OBJECT
    // The web pages' side of the window reads the partner state.
    friend class MainWindowBridgeHost;
    // Applying downloaded materials reads the stamp record and the drag-open flag.
    friend class MaterialWindowHost;

    Q_PROPERTY(QVariantMap docInfo READ getDocInfo WRITE setDocInfo NOTIFY updateDocInfo)
    Q_PROPERTY(QString curDirectory READ getCurrentFolder WRITE setCurDirectory NOTIFY updateFolderInfo)
    Q_PROPERTY(QVariantMap colorInfo READ getColorInfo WRITE setColorInfo NOTIFY updateColorInfo)
    Q_PROPERTY(QVariantMap runCache READ getRunCache WRITE setRunCache NOTIFY updateRunCache)
    Q_PROPERTY(QVariantMap objInfo READ getObjInfo WRITE setObjInfo NOTIFY updateObjInfo)
    Q_PROPERTY(QVariantMap shapeAttribute READ getShapeAttribute WRITE setShapeAttribute NOTIFY updateShapeAttribute)
    Q_PROPERTY(QVariantMap textAttribute READ getTextAttribute WRITE setTextAttribute NOTIFY updateTextAttribute)
    Q_PROPERTY(QVariantMap arttextAttribute READ getArtTextAttribute WRITE setArtTextAttribute NOTIFY updateArtTextAttribute)
    Q_PROPERTY(QVariantMap phantomAttribute READ getPhantomAttribute WRITE setPhantomAttribute NOTIFY updatePhantomAttribute)
    Q_PROPERTY(QVariantMap penAttribute READ getPenAttribute WRITE setPenAttribute NOTIFY updatePenAttribute)
    Q_PROPERTY(QVariantMap userOperRecord READ getUserOperRecord WRITE setUserOperRecord NOTIFY updateUserOperRecord)
    Q_PROPERTY(QVariantMap shadowAttribute READ getShadowAttribute WRITE setShadowAttribute NOTIFY updateShadowAttribute)
    Q_PROPERTY(QString saveDirectory READ getSaveDirectory WRITE setSaveDirectory NOTIFY updateSaveFolderInfo)
    Q_PROPERTY(bool isEduVersion READ isEduVersion NOTIFY updateIsEduVersionChanged)
    Q_PROPERTY(bool isEnableEnglishObj READ isEnableEnglishObj NOTIFY updateIsEnableEnglishObjChanged)
    Q_PROPERTY(bool isEnableMathFormulaObj READ isEnableMathFormulaObj NOTIFY updateIsEnableMathFormulaObjChanged)
    Q_PROPERTY(bool isEnableVisualProgramming READ isEnableVisualProgramming NOTIFY updateIsEnableVisualProgrammingChanged)
    Q_PROPERTY(bool isEnableObjectMotion READ isEnableObjectMotion NOTIFY updateIsEnableObjectMotionChanged)
    Q_PROPERTY(bool isEnableSound READ isEnableSound NOTIFY updateIsEnableSoundChanged)
    Q_PROPERTY(bool supportVideoExport READ supportVideoExport NOTIFY supportVideoExportChanged)
    Q_PROPERTY(bool isBeMaximized READ isBeMaximized NOTIFY updateIsBeMaximizedChanged)
    Q_PROPERTY(QVariantList eduObjValue READ eduObjValue NOTIFY eduObjValueChanged)
    Q_PROPERTY(QVariantList eduObjSettingList READ eduObjSettingList NOTIFY eduObjSettingListChanged)
    Q_PROPERTY(QVariantList dynamicSettingList READ dynamicSettingList NOTIFY dynamicSettingListChanged)
    Q_PROPERTY(QVariantList motionSettingList READ motionSettingList NOTIFY motionSettingListChanged)
    Q_PROPERTY(QVariantList iconModelList READ iconModelList NOTIFY iconModelListChanged)
    Q_PROPERTY(QVariantList adjustPenModelList READ adjustPenModelList NOTIFY adjustPenModelListChanged)
    Q_PROPERTY(QVariantMap selectionInfo READ getSelectionInfo NOTIFY selectionInfoChanged)
    Q_PROPERTY(int playRangeFrom READ playRangeFrom WRITE setPlayRangeFrom NOTIFY playRangeFromChanged)
    Q_PROPERTY(int playRangeTo READ playRangeTo WRITE setPlayRangeTo NOTIFY playRangeToChanged)
    Q_PROPERTY(int playRangeMax READ playRangeMax NOTIFY playRangeMaxChanged)
    Q_PROPERTY(bool eraseMode READ getEraseMode NOTIFY eraseModeChanged)
    Q_PROPERTY(bool isEnglishSystem READ isEnglishSystem NOTIFY isEnglishSystemChanged)
    Q_PROPERTY(int selectObjCount READ getSelectedItemCount NOTIFY selectObjCountChanged)
    Q_PROPERTY(bool selectObjCanDelete READ selectObjCanDelete NOTIFY selectObjCanDeleteChanged)
    Q_PROPERTY(bool isSignOrBezierpen READ isSignOrBezierpen NOTIFY toolOrObjectChanged)
    Q_PROPERTY(bool isVPEditing READ isVPEditing WRITE setIsVPEditing NOTIFY isVPEditingChanged)
    Q_PROPERTY(int vpAnimatedType READ vpAnimatedType WRITE setVpAnimatedType NOTIFY vpAnimatedTypeChanged)
    Q_PROPERTY(QVariantList animatedPortraitList READ animatedPortraitList NOTIFY animatedPortraitListChanged)
    Q_PROPERTY(int animatedPortraitIndex READ animatedPortraitIndex WRITE setAnimatedPortraitIndex NOTIFY animatedPortraitIndexChanged)
    Q_PROPERTY(bool hideVPPanel READ hideVPPanel NOTIFY hideVPPanelChanged)
    Q_PROPERTY(bool extendVPPanel READ extendVPPanel WRITE setExtendVPPanel NOTIFY extendVPPanelChanged)
    Q_PROPERTY(int floatSliderValue READ floatSliderValue WRITE setFloatSliderValue NOTIFY floatSliderValueChanged)
    Q_PROPERTY(QString colorSelectorValue READ colorSelectorValue WRITE setColorSelectorValue NOTIFY colorSelectorValueChanged)
    Q_PROPERTY(QString colorSelectorValueForTextObject READ colorSelectorValueForTextObject WRITE setColorSelectorValueForTextObject NOTIFY colorSelectorValueForTextObjectChanged)
    Q_PROPERTY(bool exportVideoDlgShowing READ exportVideoDlgShowing NOTIFY exportVideoDlgShowingChanged)
    Q_PROPERTY(int painterBrushSize READ painterBrushSize WRITE setPainterBrushSize NOTIFY painterBrushSizeChanged)
    Q_PROPERTY(int painterBrushOpacity READ painterBrushOpacity WRITE setPainterBrushOpacity NOTIFY painterBrushOpacityChanged)
    Q_PROPERTY(int eraserSize READ eraserSize WRITE setEraserSize NOTIFY eraserSizeChanged)
    Q_PROPERTY(int eraserOpacity READ eraserOpacity WRITE setEraserOpacity NOTIFY eraserOpacityChanged)
    Q_PROPERTY(bool objectNormalState READ objectNormalState NOTIFY objectNormalStateChanged)
    Q_PROPERTY(bool updateFansList READ updateFansList WRITE setUpdateFansList NOTIFY updateFansListChanged)
    Q_PROPERTY(bool pageBarShown READ isPageBarShown WRITE setPageBarShown NOTIFY pageBarShownChanged)

public:
    enum Action {
        SELECT = 0,
        SELECTION = 1,
        LASSO = 2,
        POLYGON = 3,
        BUCKETPEN = 4,
        BLANKIMAGE = 5,
        TEXT = 6,
        ARTTEXT = 7,
        GRAFFITI = 8,
        SIGN = 9,
        MOVE = 10,
        ADJUSTPEN = 11,
        EDU_OBJ = 12,
        DEFORM = 13,
        ERASEBRUSH = 14,
        NEWGRAFFITI = 15,
        BEZIER_PEN = 16,
        LOUPE = 17,
        MULTIPLE_SELECT = 18,
        AIMAGICPEN = 19,
        SHAPE = 20,
        TEXT_FILE_NAME = 90001,
        TEXT_INPUT_TYPE = 90002
    };
    Q_ENUM(Action)

    enum ScreenOrientationMask {
        ScreenOrientationMaskPortraitTopUp = 2,
        ScreenOrientationMaskPortraitTopDown = 4,
        ScreenOrientationMaskLandscapeLeftUp = 8,
        ScreenOrientationMaskLandscapeRightUp = 16,
        ScreenOrientationMaskLandscape = 24,
        ScreenOrientationMaskAll = 30,
        ScreenOrientationMaskAllExceptTopDown = 26
    };
    Q_ENUM(ScreenOrientationMask)

    explicit CVDMainWindow(QWidget *parent = nullptr);
    ~CVDMainWindow() override;

    // The object of that id only while it is still on the current page.
    virtual CVDRootObject *getObjectById(const QString &objId);

    // ---- Core: object, construction, QML host -------------------------------------------
    IVdPage *GetCurrentPage() override;
    IFramework *framework() const;
    QQuickWidget *quickWidget() const;
    Q_INVOKABLE void MoveMaterialListToolbar(int offset_x = 0, int offset_y = 0);
    Q_INVOKABLE bool isEnglishSystem() const;
    // True when the interface language was not English at construction or the last change.
    Q_INVOKABLE bool isStandardVer() const;
    void initLeftPanelParam();
    void initQmlView();
    // The window's controllers and list models, before the QML context publishes them.
    void initListModels();
    void initToolBarDialogs();
    // Builds the editing page and the tool bar dialogs: in the turn after the home page's
    // first frame, or at once when something shows them before.
    void buildEditPages();
    CLayerController *layerController() const;
    CLayerController *layerSelectedController() const;
    CMultiPageController *multiPageController() const;
    // The picture behind an image-provider URL or a file path; null until the providers
    // serve pictures. Virtual, like getObjectById, so that tests can stand in.
    virtual QImage requestAnyImage(const QString &source);
    // The drag preview: a picture that hangs on the cursor until the next click.
    Q_INVOKABLE void doDragthumb(const QString &source);
    Q_INVOKABLE void exitDragthumb();

    // Shell duties that start-up relies on.
    bool isStartUpComplete() const;
    void setStartUpComplete(bool complete);
    void processArguments(const QStringList &paths);
    void processSharedMemoryFiles();
    void openArgumentFiles(const QStringList &paths);
    Q_INVOKABLE void newDocument();
    void notifyUserOpenNewDocument();
    void adjustToolBarDialogPos();

    // Document info and handles.
    QVariantMap getDocInfo() const;
    void setDocInfo(const QVariantMap &info);
    void restoreObjectHandles(CVDRootObject *object);

    // User record.
    QVariantMap getUserOperRecord() override;
    void setUserOperRecord(const QVariantMap &record);
    int userRecordDirtyCount();
    // Takes the record for writing; the count is cleared by commitUserRecordSaved only.
    QVariantMap userRecordForSave(int *dirtyCount);
    void commitUserRecordSaved(int savedCount);
    CUserRecordManage *userRecordManage() const;

    // Property accessors of the QML interface.
    QString getCurrentFolder() const;
    void setCurDirectory(const QString &folder);
    QVariantMap getColorInfo() const;
    void setColorInfo(const QVariantMap &info);
    QVariantMap getRunCache() const;
    void setRunCache(const QVariantMap &cache);
    QVariantMap getObjInfo() const;
    void setObjInfo(const QVariantMap &info);
    QVariantMap getShapeAttribute() const;
    void setShapeAttribute(const QVariantMap &attrs);
    QVariantMap getTextAttribute() const;
    void setTextAttribute(const QVariantMap &attrs);
    QVariantMap getArtTextAttribute() const;
    void setArtTextAttribute(const QVariantMap &attrs);
    QVariantMap getPhantomAttribute() const;
    void setPhantomAttribute(const QVariantMap &attrs);
    QVariantMap getPenAttribute() const;
    void setPenAttribute(const QVariantMap &attrs);
    QVariantMap getShadowAttribute() const;
    void setShadowAttribute(const QVariantMap &attrs);
    QString getSaveDirectory() const;
    void setSaveDirectory(const QString &folder); // no signal: see setColorInfo
    bool isEduVersion() const { return false; }
    bool isEnableEnglishObj() const { return false; }
    bool isEnableMathFormulaObj() const { return false; }
    bool isEnableVisualProgramming() const { return false; }
    bool isEnableObjectMotion() const { return false; }
    bool isEnableSound() const { return false; }
    // QML shows the video-export entry only when this is true; the export follows its feature.
    bool supportVideoExport() const { return true; }
    bool isBeMaximized() const;
    QVariantList eduObjValue() const;
    QVariantList eduObjSettingList() const;
    QVariantList dynamicSettingList() const;
    QVariantList motionSettingList() const;
    QVariantList iconModelList() const;
    QVariantList adjustPenModelList() const;
    QVariantMap getSelectionInfo() const;
    int playRangeFrom() const;
    void setPlayRangeFrom(int value);
    int playRangeTo() const;
    void setPlayRangeTo(int value);
    int playRangeMax() const;
    bool getEraseMode() const;
    int getSelectedItemCount() const;
    bool selectObjCanDelete();
    bool isSignOrBezierpen() const;
    bool isVPEditing() const;
    void setIsVPEditing(bool editing);
    Q_INVOKABLE int vpAnimatedType() const;
    void setVpAnimatedType(int type);
    QVariantList animatedPortraitList() const;
    int animatedPortraitIndex() const;
    void setAnimatedPortraitIndex(int index);
    bool hideVPPanel() const { return false; }
    bool extendVPPanel() const;
    void setExtendVPPanel(bool extend);
    int floatSliderValue() const;
    Q_INVOKABLE void setFloatSliderValue(int value);
    QString colorSelectorValue() const;
    void setColorSelectorValue(const QString &value);
    QString colorSelectorValueForTextObject() const;
    void setColorSelectorValueForTextObject(const QString &value);
    bool exportVideoDlgShowing() const;
    int painterBrushSize() const;
    void setPainterBrushSize(int size);
    int painterBrushOpacity() const;
    void setPainterBrushOpacity(int opacity);
    int eraserSize() const;
    void setEraserSize(int size);
    int eraserOpacity() const;
    void setEraserOpacity(int opacity);
    bool objectNormalState();
    bool updateFansList() const;
    void setUpdateFansList(bool update);

    // ---- Relay methods: one QML page tells the others ------------------------------------
    Q_INVOKABLE void doBrowseOnlineImageSelect();
    Q_INVOKABLE void doUpdateLayerListVisiable(bool bVisible);
    Q_INVOKABLE void doUserSelectedCancelOrConfirm(bool bConfirm, const QString &type = QString());
    Q_INVOKABLE void doUserInputFileName(const QString &text, int type = 0);
    Q_INVOKABLE void doUserInputText(const QString &text, const QString &action, const QString &opType, int type = 0);
    Q_INVOKABLE void doUserSelectedMenuType(const QString &type, int menuType, const QString &iconPath);
    Q_INVOKABLE void doSwitchState(bool bState);
    Q_INVOKABLE void doLeftToolBarChanged(int action);
    Q_INVOKABLE void doBrushAlphaOrSizeChanged(const QString &action, int cuValue, bool saveData = true);
    Q_INVOKABLE void doSaveBrushAlphaOrSizeChanged(const QString &action, int cuValue);
    Q_INVOKABLE void doPaintBucketOpacityChangedByPaintBucketToolbar(int cuValue);
    Q_INVOKABLE void doBrushEraserAdvanceParamsChanged(const QString &action, int cuValue);
    Q_INVOKABLE void doPublishProductRefershData(const QString &productCategory);
    Q_INVOKABLE void doDeletePublishProduct(const QString &productID);
    Q_INVOKABLE void doDeletePublishProductSucceed(const QString &productID);
    Q_INVOKABLE void doUpdatePublishProductLove(const QString &productID, bool isLove);
    Q_INVOKABLE void doUpdatePublishProductCollect(const QString &productID, bool isCollect);
    Q_INVOKABLE void doUpdateAlbumList();
    Q_INVOKABLE void doSelectAlbum(const QString &albumID);
    Q_INVOKABLE void doUpdateKeepFeature(bool open);
    Q_INVOKABLE void doUpdateSpeechStatus(bool isCancel);
    Q_INVOKABLE void doUpdateSubTopToolBarWidth(int width);
    Q_INVOKABLE void doTansmitStateChange(int transmitState);
    Q_INVOKABLE void doOpenLoginWelfareDlg();
    Q_INVOKABLE void doConfirmLoginAgreement();
    Q_INVOKABLE void personalPageAlbumDel();
    Q_INVOKABLE void personalPageCreateAlbum();
    Q_INVOKABLE void changeAigcStatus(const QString &currentStatus);
    Q_INVOKABLE void changeAigcVariationValue(const QString &value);
    Q_INVOKABLE void notifyOpacityUpdated();
    Q_INVOKABLE void updataMoreCropParams(const QVariantMap &params);
    Q_INVOKABLE void batchProcessCallUpdateImage();
    Q_INVOKABLE void getMorePageSelectImage();
    Q_INVOKABLE void updateSelectedImages(int totalSelected);

    // ---- Accessors and small state -------------------------------------------------------
    Q_INVOKABLE QString searchInputText() const;
    Q_INVOKABLE bool getBoolAiText() const;
    Q_INVOKABLE void setBoolAiText(bool bState);
    Q_INVOKABLE bool isImageClipMode() const;
    Q_INVOKABLE bool getSpacePressed() const;
    Q_INVOKABLE bool getSpaceMoveState() const;
    Q_INVOKABLE void setSpaceMoveState(bool state);
    Q_INVOKABLE bool isShowPageMoreBigPreview() const;
    Q_INVOKABLE bool getNewDocument() const;
    Q_INVOKABLE void setNewDocument(bool bNewDoc);
    Q_INVOKABLE bool isCutterVisible() const;
    Q_INVOKABLE bool isShiftEntered() const;
    Q_INVOKABLE bool getTabAddObject() const;
    Q_INVOKABLE void setTabAddObject(bool bShow);
    Q_INVOKABLE bool getConfirmOperation() const;
    Q_INVOKABLE void setConfirmOperation(bool bOperation);
    Q_INVOKABLE void setDelEnabled(bool enabled);
    Q_INVOKABLE void setbDragOpen(bool bOpen);
    Q_INVOKABLE void setBrowseOpen(bool browseOpen);
    Q_INVOKABLE void setTraverseDirAndSubdir(bool checked);
    Q_INVOKABLE bool getOrreryHomeVisible() const;
    Q_INVOKABLE void setOrreryHomeVisible(bool bState);
    Q_INVOKABLE QString getUnsavedInfoPath() const;
    Q_INVOKABLE QMap<QString, QWidget *> getQmlDialogMap() const;
    Q_INVOKABLE QMap<QString, QQuickWidget *> getQuickDialogMap() const;
    Q_INVOKABLE void saveZoomKey();
    Q_INVOKABLE void restoreZoomKey();
    Q_INVOKABLE bool getNewWorkStatus() const;
    Q_INVOKABLE bool batchProcessImageListIsEmpty() const;
    Q_INVOKABLE bool batchProcessIsFirstImage(const QString &image_url) const;
    Q_INVOKABLE int getTotalImages() const;
    Q_INVOKABLE void clearTotalImages();
    Q_INVOKABLE QString getImageItemPath(int index) const;
    Q_INVOKABLE QString getSelectedImages() const;
    Q_INVOKABLE void showOnePic();
    Q_INVOKABLE void batchProcessForceThreadEnd();
    Q_INVOKABLE bool batchProcess(const QVariantMap &parameters);
    Q_INVOKABLE void batchProcessClickImage(const QString &strFileName, bool bAdd);

    // ---- Edition and feature queries -----------------------------------------------------
    Q_INVOKABLE bool isPrivatization() const { return false; }
    Q_INVOKABLE bool isBetaVersion() const { return true; }
    Q_INVOKABLE bool isStoreSdkVersion() const { return false; }
    Q_INVOKABLE bool isInternationalInkVaneVersion() const { return false; }
    Q_INVOKABLE bool isIntlCorvinBrisselVersion() const { return false; }
    Q_INVOKABLE bool isIntlUniversalVersion() const { return false; }
    Q_INVOKABLE bool isPadInkVaneVersion() const { return true; }
    Q_INVOKABLE bool isKidVersion() const { return false; }
    Q_INVOKABLE bool isCorvinKidLearningVersion() const { return false; }
    Q_INVOKABLE bool isSupportWebPersonalCenter() const { return true; }
    // These three keep their features' entries visible in QML; each answer follows its
    // feature's own state once that feature lands.
    Q_INVOKABLE bool isPuzzleSupportted() const { return true; }
    Q_INVOKABLE bool isCloudPrintSupportted() const { return true; }
    Q_INVOKABLE bool isDomesticSystem() const { return false; }
    Q_INVOKABLE bool isEducationVersion() const { return false; }
    Q_INVOKABLE bool isLiquefySupported() const { return true; } // as the two above

    // ---- Methods QML calls that do nothing on this platform ------------------------------
    Q_INVOKABLE void aiText(const QString &strAIOperType, int iAITextType) { Q_UNUSED(strAIOperType) Q_UNUSED(iAITextType) }
    Q_INVOKABLE void setFrameImage() {}
    Q_INVOKABLE void showMultiPageNavigationBar() {}
    Q_INVOKABLE void MoveMultiPageNavigationBar(int offset_x = 0, int offset_y = 0) { Q_UNUSED(offset_x) Q_UNUSED(offset_y) }
    Q_INVOKABLE void autoMoveMultiPageNavigationBar() {}
    Q_INVOKABLE void updateMultiPageLabel(int index) { Q_UNUSED(index) }
    Q_INVOKABLE void showHideMultiPage(int index) { Q_UNUSED(index) }
    Q_INVOKABLE void currentDocumentShowHideMultiPage(bool bShow) { Q_UNUSED(bShow) }
    Q_INVOKABLE void showMaterialListToolbar() {}
    Q_INVOKABLE void closeFolderTreeShowMaterialList() {}
    Q_INVOKABLE void showMoreOption() {}
    Q_INVOKABLE void showHomeOrrerySystem(bool bReload = false) { Q_UNUSED(bReload) }
    Q_INVOKABLE void playSoundMaterial(const QString &strFileName, int nIndex, const QString &strId = QString())
    { Q_UNUSED(strFileName) Q_UNUSED(nIndex) Q_UNUSED(strId) }
    Q_INVOKABLE void doSetPlayStatus(bool bPlayStatus) { Q_UNUSED(bPlayStatus) }
    Q_INVOKABLE void confirmLike(const QString &mId, int likeCnt) { Q_UNUSED(mId) Q_UNUSED(likeCnt) }
    Q_INVOKABLE void confirmDownload(const QString &mId, int downloadCnt) { Q_UNUSED(mId) Q_UNUSED(downloadCnt) }
    Q_INVOKABLE void upMyInfo() {}
    Q_INVOKABLE void doStoreSdkLogin() {}
    Q_INVOKABLE void initMotionPath(const QJsonArray &var) { Q_UNUSED(var) }
    Q_INVOKABLE void setMotionPath() {}

    // ---- Editing page: work area, window shell and tool bar dialogs (core) ----------------
    // The canvas rectangle inside (x, y, w, h), moved inward by the rulers when shown.
    QRect getEditViewRect(int x, int y, int w, int h);
    bool getGraphicsViewGeometry(QRect &viewRect, QSize &viewSize, const QRect &windowRect);
    Q_INVOKABLE QVariantMap getGraphicsViewPara();
    Q_INVOKABLE void miniWindow();
    Q_INVOKABLE void normalWindow();
    Q_INVOKABLE void quitWindow();
    bool checkQmlDialogExists(const QString &qmlName);
    void raiseDialog(const QString &qmlName);
    Q_INVOKABLE void showToolBarDialogs();

    // ---- Dialog host: waits, queries and moves (core) -------------------------------------
    Q_INVOKABLE QString waitModalResult(const QString &qmlName);
    QString waitProgressDialog();
    Q_INVOKABLE bool getDialogVisible(const QString &qmlName);
    Q_INVOKABLE bool isCurDialogVisible(const QString &qmlName);
    Q_INVOKABLE bool isCurDialogTopLevel(const QString &qmlName);
    bool isAnyDialogVisible();
    Q_INVOKABLE QPoint getDialogPosToMainWindow(const QString &qmlName);
    Q_INVOKABLE QRectF getDilaogGeomeryToMainWindow(const QString &qmlName);
    Q_INVOKABLE void showExistedDialog(const QString &qmlName);
    Q_INVOKABLE void hideExistedDialog(const QString &qmlName);
    Q_INVOKABLE bool setDialogVisible(const QString &qmlName, bool bVisible);
    Q_INVOKABLE void stackUnderDialog(const QString &qmlName, const QString &targetQmlName);
    Q_INVOKABLE void resizeExistedDialog(const QString &qmlName, int width, int height);
    Q_INVOKABLE void moveDialog(const QString &qmlName, int x_offset, int y_offset);
    void closeCachedDialog();

    // ---- Dialog placement, popups and floating tool bars (core) ---------------------------
    Q_INVOKABLE void setPopupStylePoint(double fX, double fY, double fHeight);
    Q_INVOKABLE double calRealPopupX(double fWidth);
    Q_INVOKABLE double calRealPopupY(double fHeight);
    Q_INVOKABLE double calRealPopupH(double fY);
    Q_INVOKABLE void setRightPanelCurTabId(const QString &tabId);
    void showInkVaneMask(int toolPosX = 0, int toolPosY = 0);
    void closeInkVaneMask();
    Q_INVOKABLE void showFloatingButton(const QString &qmlName, const QString &strParamData, bool modalDialog, int x,
                                        int y, int width, int height);
    void closeFloatingButton(const QString &qmlName);
    Q_INVOKABLE void updateLeftToolbarHeight(int nHeight);
    Q_INVOKABLE void showFolderTree(int x, int y, int width, int height, const QString &opModel);
    Q_INVOKABLE void closeFolderTree() {} // the folder choice is the modal dialog

    // ---- Message boxes, the QML message dialog and the progress dialog (core) -------------
    Q_INVOKABLE void showMessageDialog(const QString &title, const QString &text, const QString &type,
                                       bool clear_callback = true);
    Q_INVOKABLE void messageboxDoModal(const QString &result);
    Q_INVOKABLE QVariantMap getMessageboxParam() const;
    void showMessageFileReadError(const QString &filePath);
    Q_INVOKABLE void showFontNotFoundDlg(const QStringList &familys, const QVariantMap &textParams);
    Q_INVOKABLE void showMessageInfo();
    void showProgressDialog(int type);
    Q_INVOKABLE void afterProgressDialogClose(const QString &qmlName);

    // ---- Rich tooltips of the tool buttons (core) ------------------------------------------
    Q_INVOKABLE void showTooltip(const QPoint &pos, const QString &mainText, const QString &additionText = QString(),
                                 const QString &imgPath = QString());
    Q_INVOKABLE void hideTooltip();
    void changeTopToolbarWidth();
    CVDGraphicsView *getCurrentCanvasView() const;
    // The image providers of the main view, given to every hosted page's engine too.
    void addDialogImageProviders(QQmlEngine *engine);

    // ---- Window shell, work area, zoom steps and window mouse input (core) ----------------
    // Edge hit test of the frameless window: sets the resize region and its cursor.
    void updateResizeRegion(const QPoint &globalPos);
    // Clamps a single-edge drag to the minimum size and the desktop; writes one output.
    void calcResizeDelta(int *dx, int *dy, int *dw, int *dh, int region, int deltaX, int deltaY);
    bool isWin7() const;
    // Deactivation turns a zoom-out loupe back to zoom-in.
    void windowSwitch();
    bool isCurrentPageBusy();
    Q_INVOKABLE QRect getMainWindowRect() const { return geometry(); }
    Q_INVOKABLE QSize getMainWindowSize() const { return size(); }
    // The window without its floating dialogs (tool bars and progress stay), cached.
    QImage getMainWindowShot();
    Q_INVOKABLE void clearMainWindowShot();
    Q_INVOKABLE void forceRefreshUI();
    Q_INVOKABLE QRectF initInputRect(double fX, double fY, double fWidth, double fHeight, int nValue);
    Q_INVOKABLE bool posInInputRect(double fX, double fY) const;
    Q_INVOKABLE bool panelSwitchMinMax();
    // The online state that a resize on the home page reads; replaceable for tests.
    void setOnlineQuery(std::function<bool()> query);
    Q_INVOKABLE QVariantList getZoomModel();
    void getZoomRange(float &min, float &max) const;
    float getViewScaleValue() const;
    void zoomStep(bool zoomIn);
    void updateSceneZoom();
    Q_INVOKABLE QPoint getCurrentFocusSceneLeftTopPoint() const;
    Q_INVOKABLE QMatrix4x4 getCurrentFocusSceneMatrix4x4() const;
    CDrawPanel *getDrawPanel();
    Q_INVOKABLE void hideFocusGraphicsView();
    void updateRulerPos(QPoint &pt);
    // Gives the window the keyboard: activates it and focuses the modal page that is up,
    // else the canvas on the editing page, else the main view. Start-up and every closed
    // page, dialog or box call it, so keys never wait for a click.
    void takeKeyboard();
    // True while a modal hosted page covers the window: the window's shortcuts wait.
    bool isModalPageUp() const;

    // ---- Account login hooks and the partner web system (core) ----------------------------
    Q_INVOKABLE QString getLoginQmlName() const;
    // Closes the login page and the WeChat dialog, unless the puzzle page is up.
    Q_INVOKABLE void isLoginDialog();
    // The main view listens from here on: a login page asked for before is shown now.
    Q_INVOKABLE void mainViewReady();
    // A login page asked for (loginPageRequested) that the main view has not shown yet.
    bool isLoginPagePending() const;
    Q_INVOKABLE QVariantMap getUserNamePassword();
    // Whether "Remember me" can keep the password here (a secret store answers).
    Q_INVOKABLE bool passwordsKeptOnThisDesktop() const;
    Q_INVOKABLE void saveUserPassword(const QString &userName, const QString &userPwd);
    Q_INVOKABLE void showWeChatLogin();
    // The WeChat page's result, handed over by its bridge.
    void onWeChatLoginResult(const QString &userInfo);
    void showWeChatBindDlg();
    void upWeChatUserInfo(const QString &userInfo);
    Q_INVOKABLE void upWeChatUserdataToInfo(const QString &userInfo);
    Q_INVOKABLE void showMyInfo();
    Q_INVOKABLE QString doStoreSdkToken() const { return QString(); }
    Q_INVOKABLE void showOrrerySystem(const QString &strClassType);
    void loadOrrerySystem();
    Q_INVOKABLE void execOrrerySystem();
    Q_INVOKABLE bool isOrreryDialog() const;
    void onLoginOrrerySystem();
    Q_INVOKABLE virtual void offLoginOrrerySystem();
    void onDownloadPrompt(const QString &inputType);
    void offDownloadPrompt(const QString &inputType);
    QString getInputType() const;
    Q_INVOKABLE void doHomeOrrerySystem(bool bState);

    // ---- Editing page: documents, pages and the canvas view (documents) -------------------
    Q_INVOKABLE void setPageIndex(int index);
    Q_INVOKABLE void setCurrentPage(const QString &pageName);
    void newPage();
    Q_INVOKABLE void triggerCurrentPageSize();
    void triggerCurrentPageSizeEx();
    void setCurrentPageIndex(int index);
    void updateSceneSize(int width, int height, bool keepZoom);
    // Hides the current view, gives the document a view; its place in the view list.
    int setWorkspaceWidget(IDocument *document, bool show);
    void updateDocumentList();
    void refreshAfterDocumentChange(bool exitPainter, bool clearLayers);
    Q_INVOKABLE void doNewDocument(const QString &target, int x, int y, int width, int height);
    // Open documents: the new-image dialog, switching, closing, and the steps every new or
    // opened document passes through.
    Q_INVOKABLE void doMenuNewDocument(const QString &inputTypt = QString());
    void closeNewImage();
    // Whether a blank page of this size can be made; the new-image dialog offers no other.
    Q_INVOKABLE bool isCanvasSizeAllowed(int width, int height) const;
    Q_INVOKABLE void switchDocument(int index);
    // The name a document's tab shows, without the changed mark; empty for no document.
    QString documentTitle(int index) const;
    // The view index of the document in view, -1 without one.
    int currentDocumentIndex() const;
    // The document a load is filling (it is in view while it loads), -1 without one.
    Q_INVOKABLE int loadingDocumentIndex() const;
    Q_INVOKABLE virtual bool closeDocument(int index, bool bSwitchToHome = true);
    // Closes the current document after the save question when it has changes (Ctrl+W).
    Q_INVOKABLE void closeCurrentDocument();
    // Closes the document at index as Ctrl+W closes the current one (the tab's close button).
    Q_INVOKABLE void closeDocumentAsking(int index);
    // A new blank document nobody has changed yet: a file opened over it takes its place.
    static bool isUntouchedBlankDocument(IDocument *document);
    Q_INVOKABLE void clearCurImage();
    void afterDocumentOpened(const QString &path, bool ok);
    void createOriginalThumbnail();
    Q_INVOKABLE void upOriginalThumbnail(const QString &fileName = QString());
    void updateAnimatedPortraitThumbnail(IDocument *document, bool updateList);
    void deactivatePainter(bool announce, bool commit);
    void exitPainter();
    void UpdateViewMatrix();
    bool checkOpenDocumentCount();
    QString getOpenDocumentNameSeal();
    Q_INVOKABLE void changeViewZoom(int idx, bool bFromToolbar = false);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomNormal();
    void initPageRatioList();
    void updateObjectList(bool announceSelection, bool markSelection);
    void updateUndoHistoryModel();
    // Announces a zoom change: the label (a percentage or a string id) and the rate.
    void updateCurrentZoomRate(const QString &strRate, float fRate);

    // ---- Colour management: the profile lists and the colour-space controller (documents) --
    CObjectListModel *rgbProfileModel() const;
    CObjectListModel *cmykProfileModel() const;
    CVdColorspaceUIControl *colorspaceControl() const;
    void initColorspaceControl(class QQmlContext *context);
    // The open policy's profile goes into the document; false when a dialog was cancelled.
    bool applyOpenedDocumentProfile(IDocument *document, const QString &path);
    // A document made or switched to CMYK carries the CMYK working space in its files.
    void applyProfileBeforeWrite(IDocument *document);

    // ---- Pages, canvas size, zoom, work area and guides (documents) -----------------------
    Q_INVOKABLE void insertPage(int nIndex);
    Q_INVOKABLE void gotoPage(int nIndex);
    void nextPage();
    void previousPage();
    Q_INVOKABLE void movePages(const QList<int> &listIndex, int nTargetIndex);
    int getCurrentPageIndex();
    Q_INVOKABLE int getPageIndex() const;
    Q_INVOKABLE void doAddObjctPage(const QString &strAiType);
    Q_INVOKABLE int getDocColorSpace();
    Q_INVOKABLE void adjustDocColorSpace(int nColorSpace);
    Q_INVOKABLE void more(const QString &strIndex);
    Q_INVOKABLE void more() { more(QString()); }
    // The current page's preview for a page list, scaled into 250 x 150; null without a page.
    IVdPage *aMultiPageListOf(QGraphicsScene **multiPageScen, QImage &dstImage, QSizeF &Im);
    IDocument *getCurrentDocument();
    // Shows the document's current page in the view after a step, with its lists and size.
    void showCurrentPageInView();
    void showPageInView(IVdPage *page);
    CVDRootObject *getCurrentPageBackgroundObj();
    // Handed to the document loaders; runs on their threads and only emits.
    static bool loaderProgressCallback(void *window, int percent);
    Q_INVOKABLE void adjustCanvasPosAndSize(int xOffset, int yOffset, double widthScale, double heightScale,
                                            int width, int height);
    Q_INVOKABLE void adjustImageSize(double widthScale, double heightScale, int width, int height, int oldratio,
                                     int newratio);
    Q_INVOKABLE CVDGraphicsView *doCutCanvas(bool bLockSize, int nWidth, int nHeight);
    // Turns (90, 270) or mirrors or flips the whole page as one undo step.
    Q_INVOKABLE void rotateCanvas(bool mirror, bool flip, int angle);
    void rotateCanvasImpl(CVDRootObject *object, const QRectF &oldPageRect, int angle);
    // The picker's picture as the current page's background.
    Q_INVOKABLE void setBackground();
    // A freshly created canvas counts as unchanged.
    Q_INVOKABLE void setCreateCanvas(bool bCreateCanvas);
    Q_INVOKABLE void doCutCanvasForObject();
    Q_INVOKABLE void canvasCropImageScale(float fRate, int width, int height);
    Q_INVOKABLE void canvasCropImageScaleCancel();
    Q_INVOKABLE QVariantMap getCanvasPara();
    QSizeF getCanvasSize();
    // The canvas cutter's start size for the crop scaling.
    void setCropScaleBase(int width, int height);
    // New page size, then every object but groups moved by (dx, dy); the page, or null.
    IVdPage *moveCanvasObjects(int dx, int dy, int width, int height);
    void customViewZoom(float fRate, bool bChangeView, bool bFromWheel = false,
                                    const QTransform &transformValue = QTransform(), bool updateHandler = true);
    void customViewZoomPC(float fRate, bool bChangeView, bool bFromWheel = false,
                                      const QPointF &curPoint = QPointF());
    Q_INVOKABLE void doAdjustViewScale();
    // The standard apply of a rate: the engine is told, the view's scale replaced.
    void applyViewZoom(float rate, int index, bool notify);
    void rebuildViewMatrix(float rate);
    // The first steps of a free zoom: false when it stops (with what it announced).
    bool beginFreeZoom(float &fRate, bool engineFlag, bool notify);
    // Turns the loupe on in that mode, or off when it already zooms that way.
    void switchLoupe(int mode);
    void stopTextEditing();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void updateWorkArea(bool centerWorkArea = false);
    void updateWorkAreaAfterLoad();
    Q_INVOKABLE void showFocusGraphicsView();
    Q_INVOKABLE void showRulerbar(bool bShowRulerbar);
    // The widget page bar over the canvas view's bottom-left corner; the choice is kept.
    bool isPageBarShown() const;
    Q_INVOKABLE void setPageBarShown(bool shown);
    CMultiPageNavigationBar *pageBar() const;
    void placePageBar();
    GuideManager *currentGuideManager();
    int doDrawGuideLine(int direction, int position, int unit);
    void doDrawGuideLineMove(int id, QMouseEvent *event);
    void doDrawGuideLineEnd(int id);
    Q_INVOKABLE void doMenuCreateGuide() override;
    Q_INVOKABLE void doMenuRemoveGuides();
    Q_INVOKABLE void doMenuLockGuides();
    Q_INVOKABLE void doMenuUnlockGuides();
    Q_INVOKABLE void doMenuHideGuides();
    Q_INVOKABLE void doMenuShowGuides();
    // The guide dialog run by doMenuCreateGuide; tests answer it through its setters.
    void setGuideDialogRunner(std::function<int(CVDCreateGuideDlg *)> runner);
    // Canvas view host: the loupe state and the zoom around a point.
    int getZoomToolMode() override;
    void customViewZoom(float fRate, bool bChangeView, bool bFromWheel, QTransform *transformValue,
                        bool updateHandler) override;
    void customViewZoomPC(float fRate, bool bChangeView, bool bFromWheel, QPointF *curPoint) override;
    // Methods of other families this family calls; their own work fills the bodies.
    void setPainterObjectParam();
    void selectFirstUnlockedObject();
    // ---- Presentation and its recording as video (documents) -------------------------------
    // Fits the play range to the page count and opens the set-up page.
    Q_INVOKABLE void setupPresentation();
    Q_INVOKABLE void setupVideoExport();
    // Both queue the show: the QML handler returns before the show's dialog runs.
    Q_INVOKABLE void startPresentation();
    Q_INVOKABLE void videoExport(const QVariantMap &parameters);
    // Runs the show over the play range now (recorded: parameters hold "resolution" and the destination).
    void startPresentationWith(bool record, QVariantMap parameters);
    // The progress of the presentation's video export (content).
    void exportVideoProgress(int percent) override;
    void showVideoExportProgress() override;
    void finishVideoExportProgress() override;

    // ---- Saving, save-as and picture export (documents) ------------------------------------
    Q_INVOKABLE bool doSaveDocument();
    Q_INVOKABLE bool doSaveAsDocument();
    Q_INVOKABLE void saveDocument(bool isSave = true);
    Q_INVOKABLE void saveAsDocument();
    bool saveDocumentImpl();
    bool saveAsDocumentImpl();
    // True only when the file was written.
    bool doMenuSaveAsFile(bool bCheckValidity = true, bool isSave = false, bool isSingleLayer = false,
                                      bool saveTitle = true);
    bool doSaveDocumentForAsynImp(const QString &strFilePath, bool saveRecently = true,
                                              bool exitPainter = true);
    bool executeSaveDocument(const QString &path, bool exitPainter);
    void afterSaveDocument(const QString &path, bool written, bool saveRecently);
    bool saveCurrentDocument(bool isSave);
    bool saveCurrentDocumentAs(bool isSave);
    int checkSaveFileType(QString &path);
    QString getAppSaveDir();
    void setAppSaveDir(const QString &path);
    bool getSaveAsFileName(bool allFormats, bool rememberFilter, QString &path);
    Q_INVOKABLE QString getDefaultFileName() const;
    Q_INVOKABLE void changeDocNameForAsterisk();
    Q_INVOKABLE QString getOriginalName() const;
    bool showJpgOptionsDialog(const QString &pageData);
    Q_INVOKABLE bool saveToJpgFile(const QString &strFilePath, int quality, bool bBaseLineOptimized, bool bProgressive,
                                   bool bFileSizeOnly);
    Q_INVOKABLE void menuSaveAsImageFile(const QString &fileName, bool isPage = true);
    Q_INVOKABLE void doMenuSaveCanvasAsImageFile();
    bool setAllImageItemLinkPath();
    // Virtual for the notifications' tests.
    virtual void setFileModified(bool modified);
    void removePngCompanionFile(const QString &path);
    bool isSpecialFormatFile(const QString &path);
    void saveRecentlyUsedItems(const QString &path);
    // Asks whether a modified document is saved before it closes. Yes saves it (asking for
    // a name when it has none) and answers whether that worked; No answers true and
    // saves nothing; Cancel answers false.
    bool askToSaveBeforeClose(IDocument *document);
    // File kinds by name ending, compared without regard to case.
    static bool hasFileSuffix(const QString &path, const QString &suffix);
    static bool isPvdOrPvtFile(const QString &path);
    static bool isJpegFile(const QString &path);
    static bool isPndOrPntFile(const QString &path);
    static bool isSupportedSaveFormat(const QString &path);
    static bool isSaveInPlaceFormat(const QString &path);

    // ---- Printing, sharing and the page's output files (documents) -------------------------
    // The printer that writes a PDF file to the print parameters' "outputPath".
    static const QString PdfPrinterName;
    Q_INVOKABLE void doMenuprintFile();
    // False for a cancelled system dialog, no copies, or a printer (or PDF path) that
    // could not be started.
    Q_INVOKABLE bool doPrint(const QVariantMap &printParam, bool showPrintDialog);
    Q_INVOKABLE QVariantList getPrinterList(int dpiValue = 300);
    // Where a picture goes on the device's paper; empty rectangles for any zero size.
    static void getPrintRect(QRectF &target, QRectF &source, const QPaintDevice *device, QSize &sourceSize,
                             const QSize &pictureSize, const QString &layoutMode, int alignment);
    // The system print dialog over the printer; tests answer it instead.
    virtual int runPrintDialog(class QPrinter *printer, int lastPage);
    // The page over its page rectangle on transparent white; null without a page.
    static QImageEx renderPageForOutput(IVdPage *page);
    QString createCloudPrintFile();
    Q_INVOKABLE void showCloudPrintingDialog();
    Q_INVOKABLE QString createPngFile(const QString &strPath, const QSize &qsize = QSize(1366, 1024));
    Q_INVOKABLE QString saveFileForPrint(int maxWidth, int maxHeight);
    Q_INVOKABLE QString saveFileForShare();
    Q_INVOKABLE void share();
    // The upload-to-album page over the window, and its uploads; replies arrive as httpPostEnd.
    Q_INVOKABLE void upload();
    Q_INVOKABLE bool uploadToAlbum(const QString &localFilePath, const QString &photoName, int albumId);
    Q_INVOKABLE void uplocalPictureToAlbum(const QString &localFilePath, const QString &activetyno,
                                           const QString &titleName);
    // False, with nothing sent, when the file cannot be shared or no user is signed in.
    Q_INVOKABLE bool createShareLink(const QString &localFilePath, int nPeriod);
    Q_INVOKABLE void checkShareDir();
    virtual void addFileTransfer(const QString &name, const QVariantMap &map);
    void continueInkVane();
    // Pauses the AI task scheduler while a tool works on the canvas (continueInkVane resumes).
    void stopInkVane();

    // ---- Editing page: tool-mode machine (tools) ------------------------------------------
    Q_INVOKABLE void setAction(int act);
    Q_INVOKABLE int getAction() const;
    // The tool table's row of an action (icon, tip, shortcut, options bar); empty without one.
    Q_INVOKABLE QVariantMap toolRow(int action) const;
    Q_INVOKABLE void recordCurentMode();
    Q_INVOKABLE void resetRecordMode();
    Q_INVOKABLE void doSelect();
    void doSelectObject();
    Q_INVOKABLE void doRoam();
    Q_INVOKABLE bool doSelectBrush(bool erase);
    Q_INVOKABLE void doInsertTextV2();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    void doSelectAdjustCanvas();
    Q_INVOKABLE void doSelectAdjustImage();
    Q_INVOKABLE void doSelectAnimation();
    Q_INVOKABLE void doSelectEdu();
    Q_INVOKABLE void doSelectFrame();
    Q_INVOKABLE void doSelectMagic();
    Q_INVOKABLE void doSelectSticker();
    Q_INVOKABLE void doSelectPicture();
    Q_INVOKABLE void doSelectClickNull();
    void doSelectAiMagicPen();
    void exitLoupeMode();
    void notifyCurrentToolChanged(const QString &toolName);
    void notifyCurrentToolChangedImpl(const QString &toolName, bool switchPainterOff = true);
    Q_INVOKABLE void notifyChangedToPainterTool() { emit changedToPainterTool(); }
    Q_INVOKABLE void notifyChangedToPaintBucketTool() { emit changedToPaintBucketTool(); }
    Q_INVOKABLE void notifyChangedToEraserTool() { emit changedToEraserTool(); }
    Q_INVOKABLE void notifyChangedToImageClipMode() { emit changedToImageClipMode(); }
    Q_INVOKABLE void notifyChangedToCanvasClipMode() { emit changedToCanvasClipMode(); }
    Q_INVOKABLE void doSyncTransformToolType(const QString &toolType, const QString &toolname, const QString &iconUrl);
    Q_INVOKABLE void upLeftToolAdjustPenBotton(const QString &pentype, const QString &penname, const QString &penicon);
    Q_INVOKABLE void upLeftToolSelectBotton(const QString &shapetype, const QString &shapekey,
                                            const QString &shapename, const QString &shapeicon);
    QString subToolName() const;

    // ---- Shapes family: sign tool, Bezier pen, element fill and stroke (tools) -------------
    Q_INVOKABLE void doSelectSign();
    Q_INVOKABLE QVariantMap getShapeParam();
    Q_INVOKABLE void setShapeParam(const QVariantMap &params);
    Q_INVOKABLE void selectBezierPen();
    Q_INVOKABLE void quitBezierPenIfNeeded();
    void setElementAttribute(const QVariantMap &elementParams, int type);
    Q_INVOKABLE void setElementFillAttributes(const QVariantMap &params);
    Q_INVOKABLE void setElementStroke(const QVariantMap &elementParams);
    void setShapeDefaultPenWidth(int width);
    // What the Bezier pen hands setFillProperty for the stored shape choices.
    static QVariantMap bezierPenFillMap(const QVariantMap &signparam);

    // ---- Tool switches: follow-up, deform handles, colour sucker (tools) -------------------
    void doAfterToolChanged(int toolCode);
    void checkAndSetDeformHandles(CVDRootObject *object, const QString &mode);
    Q_INVOKABLE void doColorSucker(const QString &opkey);

    // ---- Canvas cursors and the pen-size preview (tools) ----------------------------------
    void setCustomCursor(const QString &type) { setCustomCursor(type, 0); }
    QCursor getCursor(const QString &name);
    // Builds the cursor of a name and rotation into the cache (key name, "_r" when rotated).
    void buildCursor(const QString &name, int angle);
    void createPenCursor(int width, bool reuse);
    Q_INVOKABLE void setSliderComboBoxCustomCursor(bool hovered);
    Q_INVOKABLE void doPreviewPenSize(int iPenSize);
    Q_INVOKABLE void doHidePenSize();
    // Where the pen-size preview of that pen size goes, in window coordinates.
    QRect penSizePreviewRect(int penSize) const;
    QString currentCursorName() const;
    bool hasCachedCursor(const QString &key) const;

    // ---- Tool preconditions on the selection (tools) --------------------------------------
    bool adjustLayerWhetherSupportTools(const QString &toolName);
    bool adjustLayerWhetherSupportToolsPC(const QString &toolName);
    bool checkSelectObject(bool warn);
    bool checkSelectedImageObject(bool warn);
    void closePaintBucketToolbarV2IfNeeded();
    // With nothing chosen, a tool that needs a layer takes the single candidate (the object
    // shown selected on the canvas, else the layer the brush made and paints on) as a click
    // on its layer row would.
    void adoptSoleLayer();
    // The layer a tool works on after adoptSoleLayer; null when there is none.
    CVDRootObject *pictureLayerForTool();

    // ---- Load completion (tools) ----------------------------------------------------------
    std::function<void(bool)> makeDocumentLoadCallback(const QString &path, bool a, bool b, int c);
    std::function<void(bool)> makePictureLoadCallback(const QString &path, bool a);
    // Arms the one-shot callback that the next load completion fires.
    void armAfterOpenCallback(std::function<void(bool)> callback);
    // Fires the armed after-open callback once, disarmed before the call.
    void fireAfterOpenCallback(bool ok);
    // The after-load handling of the documents family (virtual for the callbacks' tests).
    virtual void handle_for_afterLoadImage(bool ok, const QString &path, bool bClear, bool bUpdateFolder, int fromType);

    // ---- Selection queries and undo and redo (tools) --------------------------------------
    Q_INVOKABLE int getSelectObjectCount() const;
    Q_INVOKABLE bool isImageObjectMainSelected();
    Q_INVOKABLE int isImageObjectSelected();
    Q_INVOKABLE bool isSvgType(CVDRootObject *pObj = nullptr);
    Q_INVOKABLE bool isEnableLayerStyle();
    Q_INVOKABLE QVariantMap getLayerEffectsParameters();
    Q_INVOKABLE QString getTextureOpType() const;
    bool getFilterState() const;
    Q_INVOKABLE bool getGradientInit() const;
    Q_INVOKABLE bool getGradientRecord() const;
    Q_INVOKABLE void undoRedoToIndex(bool is_undo, int index);
    // The main layer row's object, null when that row is not selected.
    CVDRootObject *mainLayerObject();

    // ---- Layer styles: the dialog's editing protocol and its relays (imaging) ---------------
    Q_INVOKABLE void showPsdLayerStyle(const QString &newIndex = QString());
    Q_INVOKABLE void doPsdLayerStyle(const QVariantMap &parameters, const QString &action = QStringLiteral("preview"));
    Q_INVOKABLE void setPsdLayerStyleCheckbox(const QVariantMap &parameters);
    Q_INVOKABLE QVariantMap getPsdLayerStyleCheckbox();
    void saveOrgLayerEffectsParams();
    void resetImageObjectState();
    Q_INVOKABLE void setPsdStyleColor(const QVariantMap &params);
    Q_INVOKABLE void setPsdStyleGradientColor(const QString &opKey, const QVariantMap &params);
    virtual void setPsdStyleTexture(const QString &opType, const QString &strFilePath);
    Q_INVOKABLE void psdLayerStyleModeChecked(const QString &mode, bool on);
    Q_INVOKABLE void checkLayerStyleInit();
    // The layer-style preview 300 ms after a change, applied to the object it was made for.
    void scheduleLayerStylePreview(CVDRootObject *object, const QVariantMap &params);

    // ---- AI generation results: pictures, save-as, snapshots, AI pages (imaging) ----------
    Q_INVOKABLE QString saveFileForAIText();
    Q_INVOKABLE void toAddObjctAigcPage(const QString &strAiType);
    Q_INVOKABLE QVariantMap imageScalingSave(const QString &filePath);
    // The save-as dialog of an AI picture: the chosen path with its suffix enforced, or "".
    QString getAigcSaveFileName(const QString &defaultName);
    // Live generation: slides the top parameter bar in or out.
    void showTopAIGCParamToolBarPad(bool shown);

private:
    // Live generation's scheduler: a placed AI result and the undo history feed auto mode;
    // a new, opened or switched document brings back its settings and its history.
    void notifyAISchedulerCanvasChanged();
    void notifyAISchedulerUndoChanged(int index);
    void refreshAISchedulerForDocument();

public:

    // ---- Methods of the other families that the core calls --------------------------------
    // Dialog host, message boxes and tooltips (core; their own step replaces the bodies).
    Q_INVOKABLE bool showDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y,
                                int width, int height, bool bTop = true);
    Q_INVOKABLE bool doShowDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y,
                                  int width, int height, bool bTop = true);
    Q_INVOKABLE void closeDialog(const QString &qmlName, const QVariantMap &results = QVariantMap());
    Q_INVOKABLE void hideToolBarDialogs();
    // Tools family: the canvas cursor by name and angle; the selection tool's own cursor.
    virtual void setCustomCursor(const QString &strCursorName, int nRotate);
    void setSelectionCursor(const QString &strCursorName);
    bool getStretchMode();
    void releaseFileSystemModel();
    int updateTopToolbarWidth();
    Q_INVOKABLE int showMessage(const QString &strTitle, const QString &strText, const QString &strType = QStringLiteral("OK"),
                                const QString &strIcon = QStringLiteral("INFO"), bool bScrollText = false) override;
    int showMsgBox(const QString &title, const QString &text, int buttons, int icon, bool scrollText);
    // Documents family.
    CVDGraphicsView *createGraphicsView(IDocument *document);
    // Posts a JSON record to a full URL and waits for the reply (bounded).
    void httpPostOnly(const QString &strUrl, const QString &jsonData);
    Q_INVOKABLE void readingFileRecords(int showRecordsCount = 8);
    Q_INVOKABLE bool hasOldRecentProjectsData();
    Q_INVOKABLE void recentProjectsDataMigration();
    // Recent family: the recent-projects records, the sample templates, the local JSON
    // stores and the clean-up of temporary files.
    Q_INVOKABLE bool hasNewRecentProjectsFile();
    Q_INVOKABLE void insertDefFileRecords();
    Q_INVOKABLE void replaceDefFileRecords();
    void replaceRecordItem(QJsonArray &list, const QString &source, const QString &target, const QString &size,
                           const QString &fileName);
    Q_INVOKABLE bool checkUpdateFileRecords(const QString &fileName);
    QString hasFileExistsAppend(const QString &path);
    bool deleteDirectoryFiles(const QString &dir);
    Q_INVOKABLE void deleteFile(const QString &strFileName);
    Q_INVOKABLE void deleteImageFile(const QString &strFileName, int nIndex);
    Q_INVOKABLE void deleteTmpFile();
    Q_INVOKABLE void doCleanTmpFile(const QVariantList &filelist);
    Q_INVOKABLE QString readLocalJsonFile(const QString &fileType, const QString &fileName = QString());
    Q_INVOKABLE void saveLocalJsonFile(const QString &fileType, const QString &fileContent,
                                       const QString &fileName = QString());
    Q_INVOKABLE void saveImageFile(const QString &strFilePath, const QString &strFileName, const QByteArray &fileContent);
    // A local path as the file URL that QML images load.
    Q_INVOKABLE QString toFileUrl(const QString &path) const;
    // Tools family: layer rows and their actions.
    Q_INVOKABLE void adjustObjectByObjId(const QString &objId, const QString &action, const QString &value);
    Q_INVOKABLE void doExpandGroup(int curIndex, bool bExpand);
    Q_INVOKABLE void doMoveObj2Group(int from, int to, int curMouseIndex, bool bMove2Group);
    Q_INVOKABLE void doCreateGroupObject(int selectedCount, bool bShortCut);
    Q_INVOKABLE void doCreateGroupObject(int curIndex);
    void doGroupObject();
    Q_INVOKABLE void doUngroupObject();
    Q_INVOKABLE bool canMergeSelectObjects() override;
    Q_INVOKABLE bool canSetToBeClipMask();
    Q_INVOKABLE bool mergerSelectedObjects();
    Q_INVOKABLE void updateLayerSelectedModel(int curIndex = -1);
    Q_INVOKABLE void moveObjectItem(int from, int to, int count);
    Q_INVOKABLE void doMenuFormatLayertop() override;
    Q_INVOKABLE void doMenuFormatLayerup() override;
    Q_INVOKABLE void doMenuFormatLayerdown() override;
    Q_INVOKABLE void doMenuFormatLayerbottom() override;
    Q_INVOKABLE void updateGroupRightAdjust();
    void arrangeSelectedObject(int where);
    Q_INVOKABLE int getGroupChildCounts(const QString &objId);
    Q_INVOKABLE bool isGroupBottom(const QString &objId);
    Q_INVOKABLE int getSelectLayerGroupLockState() override;
    CVDRootObject *getSelectedLayerObject() override;
    CVDRootObject *getRootObject();
    int getLayerAndParentOfSelection(IVdPage *page, CVDRootObject *&group, CVDRootObject *&object);
    void setObjLayerListCurrent(CVDRootObject *obj);
    bool lockSelectedObject();
    // Rows of the layer list: names and places of new rows, group trees, the z order.
    void addObjectToLayerList(CLayerController *list, CVDRootObject *obj, int level, const QString &parentId,
                              bool insert);
    void doInitLayerItems(CLayerController *list, const QList<CVDRootObject *> &objects, CVDRootObject *parent,
                          int level);
    int getLayerInsertIndex(CVDRootObject *obj, CLayerController *list);
    void sortLayerRowsByZorder(CLayerController *list);
    int getValidMaxNameIndex(bool forShape);
    QString getImageType(CVDRootObject *obj);
    QList<CVDRootObject *> getBrotherObjects(CVDRootObject *obj);
    CVDRootObject *getObjectAbove(CVDRootObject *obj);
    // Visible members of a group's subtree, depth first, each group after its members.
    QList<CVDRootObject *> getChildObjects(CVDRootObject *group);
    int getGroupDepth(CVDRootObject *obj, int base);
    // Tools family: clipboard, cut and delete.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void copyAndPaste();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void cut();
    void deleteObj();
    Q_INVOKABLE void doDeleteObj();
    void deleteLayer() override;
    void copyToClipboard(const QString &cpContent);
    void copySelectionRegion(bool asNewObject);
    bool copySelectionPixels();
    bool hasSelectionRegion();
    // Tools family: object transforms, alignment and attribute commands.
    Q_INVOKABLE void rotate(int degree);
    Q_INVOKABLE void setRotate(int degree);
    Q_INVOKABLE void setRotateRelative(int degree);
    void doMergeRotationAttribute();
    Q_INVOKABLE void mirror();
    Q_INVOKABLE void flip();
    Q_INVOKABLE void rotateImage(int nRotate);
    Q_INVOKABLE void scaleObject(int scaleMode, int value);
    void scaleObject(CVDRootObject *pObj, int scaleMode, int value);
    int scaleObjectType(int scaleMode, int value, CVDRootObject *pObj);
    Q_INVOKABLE void setObjectPosition(int x, int y, int width, int height);
    Q_INVOKABLE void setOpacity(int value, const QString &action);
    Q_INVOKABLE int getOpacity();
    Q_INVOKABLE QSize getRotateObjSize();
    Q_INVOKABLE double getSelectedObjectScale();
    Q_INVOKABLE int getSelectedObjectMatchValue();
    Q_INVOKABLE void alignMultiObjects(const QString &align);
    Q_INVOKABLE void alignObject(int aligneMode);
    // Sends an action to an SVG-kind object (the given one or getRootObject).
    Q_INVOKABLE void setActiveAction(int actionIndex, CVDRootObject *pObj = nullptr);
    void setSelectObjParam(CVDRootObject *object, const QVariantMap &params);
    // The parameter block of special property 203: the map in Qt 5.15's stream form.
    static QByteArray objectParamBlock(const QVariantMap &params);
    // Bounding size of a w × h rectangle turned by angle, and where its corner lies in it.
    static void getRotatedBoundingSize(double angle, const QSizeF &size, double &width, double &height,
                                       QPointF &offset);
    QSize getCurrentPageSize();
    void notifyPositionChanged(CVDRootObject *object);
    void refreshObjInfo(CVDRootObject *object);
    void applyObjectRect(CVDRootObject *obj, const QRectF &newRect, const QRectF &oldRect);
    bool confirmRotate(CVDRootObject *obj, bool a, bool b);
    // Tool-mode helpers that object editing calls; filled by their own features.
    bool activeVdPainter(bool erase);
    void refreshObjectNormalState(const QString &objId);
    // Imaging family: 0 for an ordinary layer.
    int getEffectLayerType(CVDRootObject *object);
    // Documents family: page moves and deletion of the current document (virtual for
    // the page list's tests).
    virtual void movePage(int nIndexFrom, int nIndexTo);
    virtual void deletePage(int nIndex);
    // Tools family.
    void initToolColorParams();
    void initCursors();
    void initCustomResIcons();
    void buildAdjustPenModel();
    // Imaging family.
    void buildStylizePreviewList();
    // Tools family, called by the edit commands.
    void setObjectRect(CVDRootObject *object, const QRect &rect) override;
    void moveObjectItemRedo(int from, int to) override;
    void moveObjectItemUndo(const QVariantList &savedOrder) override;
    // Documents family, called by the page commands.
    void adjustImageSizeImpl(double widthFrom, double heightFrom, int widthTo, int heightTo, int valueA, int valueB) override;
    void adjustCanvasPosAndSizeImpl(int dx, int dy, double valueA, double valueB, int width, int height) override;
    void doCutCanvasImpl(int dx, int dy, double valueA, double valueB, int width, int height) override;
    void doCutCanvasScale(int widthFrom, int heightFrom, int widthTo, int heightTo) override;
    void rotateCanvasByCommand(bool mirror, bool flip, int angle) override;
    // Content family: what the batch controller reads and calls.
    void batchProgress(float curValue, int total) override;
    QStringList batchImageList() const override;
    int batchCurrentIndex() const override;
    bool isCropPreviewOpen() const override;
    bool isLargePreviewOpen() const override;
    void setBatchPreviewImage(BatchPreviewTarget target, const QImage &image) override;
    void refreshBatchPreview() override;
    bool clearFocusPage() override;
    // Content family: the batch pages' previous and next picture, and the large crop preview.
    Q_INVOKABLE void batchProcessWatermarkNextImage();
    Q_INVOKABLE void batchProcessWatermarkPrevImage();
    Q_INVOKABLE void batchProcessCropNextImage();
    Q_INVOKABLE void batchProcessCropPrevImage();
    Q_INVOKABLE void showCropPreview(double x, double y, double w, double h, const QString &cropAlignType);
    Q_INVOKABLE QString getCurFolderOfPictures() const;
    // Keyboard family: shortcut editing for QML and the shortcut files.
    bool getShortcutEnabled();
    Q_INVOKABLE void setShortcutEnabled(bool state);
    Q_INVOKABLE QString updateShortcutDisplay(int key, int modifiers);
    Q_INVOKABLE int judgmentRepetition(const QString &keytext);
    Q_INVOKABLE void recordShortCutKey(int textnum, const QString &keytext);
    Q_INVOKABLE QString readShortCutKeysData(int num);
    void changeShortCutKeysData(int textnum, const QString &keytext);
    Q_INVOKABLE void recordShortCutKeyChange();
    Q_INVOKABLE void deleteShortCutKeyChange();
    void saveShortCutKeysData();
    // Keyboard family: every key that reaches the window, from Qt, from QML pages that
    // forward keys and from the engine, goes through these two handlers.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    Q_INVOKABLE void keyPressEvent(int key, int modifiers, bool isAutoRepeat);
    Q_INVOKABLE void keyReleaseEvent(int key, int modifiers, bool isAutoRepeat);
    // Keyboard family: the window's small services (adjust-pen cache, feedback, guides).
    Q_INVOKABLE QVariantMap getCacheParam(const QString &cacheKey);
    void updateCacheParam(const QString &cacheKey, const QString &cacheSubKey, const QVariant &cacheValue);
    virtual void notifyAddPicForFeedbackSuggestion(const QString &filePath);
    Q_INVOKABLE bool userFeedback(const QString &feedbackJsonStr);
    Q_INVOKABLE bool reportTencentAds(const QVariantMap &params);
    Q_INVOKABLE void showCloudSpaceDialog(bool bShow, int openLabel);
    Q_INVOKABLE void showPopNewUserBenefitsGuidelines();
    Q_INVOKABLE void showWaterMarkPreview();
    Q_INVOKABLE void updateLanguage(const QString &qmlName);
    // Keyboard family: operations of other families that the key handlers call. Each does
    // nothing (or answers "not possible") until its family builds it.
    QVariantMap getParamForImageSelect();
    Q_INVOKABLE void setParamForPainter(const QString &key, const QVariant &value);
    Q_INVOKABLE void browse();
    void browseShortcutKeyZoom(const QString &action);
    // Content family.
    void initTextMaterialListModel();
    Q_INVOKABLE void notifyFolderChanged(const QString &strFolder, bool bForceRefresh = true,
                                         const QString &fileFormat = QString());
    void loadShortcutKeyTable();
    void releaseMaterialModels();
    // Content family: publishes the content models' names on the main view's context.
    void initContentModels(class QQmlContext *context);
    // ---- Animated portraits, motion items and the sound dialogs (content) -----------------
    Q_INVOKABLE void newAnimatedPortrait();
    Q_INVOKABLE void newAnimatedPortraitFromFile();
    Q_INVOKABLE void copyAnimatedPortrait(int nIndex);
    Q_INVOKABLE void delAnimatedPortrait(int nIndex);
    Q_INVOKABLE void moveAnimatedPortrait(int nFromIndex, int nToIndex);
    Q_INVOKABLE void editAnimatedPortrait(int nIndex);
    Q_INVOKABLE void editNameAnimatedPortrait(int nIndex, const QString &strText);
    Q_INVOKABLE void gotoAnimatedPortrait(int nIndex);
    Q_INVOKABLE int previewNext(int nIndex);
    Q_INVOKABLE void savePortraitAndExit(int nDocIndex);
    Q_INVOKABLE void checkResizeWorkAreaForVPPanel();
    Q_INVOKABLE void exportAnimatedPortrait();
    Q_INVOKABLE QVariantMap getExportPortraitInfo() const;
    Q_INVOKABLE void portraiExport(const QVariantMap &parameters);
    Q_INVOKABLE void useMotionItem(int nIndex, bool bUsed);
    Q_INVOKABLE void moveMotionItem(int from, int to, int count);
    Q_INVOKABLE void soundCutting();
    class CVDSoundController *soundController() const;
    // Documents family: the canvas view's labels show no object and the document info.
    void refreshInfoLabels();
    void stopFolderThreads();
    void moveMaterialListToolbarTo(const QPoint &topLeft);
    // Asks whether to install a downloaded update when it is newer than this version.
    void offerUpgrade(const QString &installer);
    // Brush family: the painter engine as brush and eraser.
    void load_painter_resource_impl();
    Q_INVOKABLE bool isPainterResouceLoaded();
    bool isPainterBrushActive();
    Q_INVOKABLE QVariantMap getParamForPainter();
    Q_INVOKABLE void setParamForPainter(const QVariantMap &params);
    // The painter-run adjust pens: "bright", "dark", "blur_filter", "sharp_filter", "finger".
    void handleBrightBrush(const QVariantMap &params, const QString &penType);
    Q_INVOKABLE QVariantMap getPhantomParam();
    Q_INVOKABLE void setParamForPhantomSelect(const QVariantMap &params);
    // Documents family: shows the page on the canvas view when it shows none yet.
    void attachPageToView(IVdPage *page);

    // ---- Fills of pages and objects (fills) ----------------------------------------------
    Q_INVOKABLE virtual void setFillProperty(bool isPage, int fillType, const QVariantMap &params);
    // Fills one object, or the page when object is null.
    void setFillPropertyByParams(CVDRootObject *object, int fillType, const QVariantMap &params);
    // False for a fill type outside 0 to 5.
    bool buildFillProperty(CPageBgProp *prop, int fillType, const QVariantMap &params);
    void buildColorFill(CPageBgProp *prop, const QVariantMap &params);
    bool buildGradientOrPictureFill(CPageBgProp *prop, int fillType, const QVariantMap &params);
    void applyFillProperty(CVDRootObject *object, const QString &action, CPageBgProp *prop);

    // ---- Pens: pen record, pen tools, art pen, motion paths, stroke merging (pens) --------
    QVariantMap getPenParameter();
    Q_INVOKABLE void setPenParameter(const QVariantMap &params);
    Q_INVOKABLE void doSelectGraffiti();
    void doSelectSmartPen();
    bool isUsePainterForAdjustPen(const QString &penType);
    void applyPenColorAndWidth(const QVariantMap &params, bool refreshCursor);
    void applyPenKind(int penKind, bool selectTool);
    void selectPenTool(int toolCode);
    void setChinaBrushStyle(int style);
    Q_INVOKABLE void selectArtPenImage(const QString &path, double stampscale, int stampopacity);
    Q_INVOKABLE void selectPenArtPenType(int nType);
    Q_INVOKABLE void drawLineForPath();
    // Folds the strokes under a finished one into one object; true when merged.
    bool mergeDrawLineForPath(CVDRootObject *finished, int minCount);
    // Brush family's painter set-up of the painter-run adjust pens (stub declared here).

    // ---- Pens: tool colours, paint bucket, colour picking (pens) --------------------------
    QVariant getToolColor(const QString &key);
    Q_INVOKABLE bool doPaintBucket();
    bool isPaintBucketActive();
    Q_INVOKABLE void doUpdateSingleAlpha(int alpha);
    Q_INVOKABLE void notifyFillColorChanged() { emit fillColorChanged(); }
    Q_INVOKABLE QColor getColorByPosition(int nX, int nY);
    Q_INVOKABLE QColor getImageColorByPixel(int x, int y);
    Q_INVOKABLE void getColorCmykValue(const QColor &rgb, double nRatioC, const QString &QmlType);
    Q_INVOKABLE void getColorHsvValue(const QColor &rgb, const QString &QmlType);
    Q_INVOKABLE void setExportGIFImage(const QImage &result);

    // ---- Pens: the image-select record routing (pens) -------------------------------------
    Q_INVOKABLE virtual bool setParamForImageSelect(const QVariantMap &params);
    void setToolParam(const QVariantMap &records);
    virtual void setImageSelectShape(const QString &shapeKey);

    // ---- Canvas view host: what the canvas view and its menu ask of the window (tools) ----
    // The zoom tool, zoom table, tool modes and layer commands answer from ICanvasHost's
    // neutral defaults until their own families take them over.
    QSize getMainWindowSize() override { return size(); }
    float getViewScaleValue() override;
    void showAlertDialog(const QString &title, const QString &message, const QString &confirmText,
                         const QString &cancelText) override;
    void showErrorWithText(const QString &text, const QString &detailText, int delay) override;
    int getSelectedObjectsNumber() override;
    int getSelectedObjectsType() override;
    CVDRootObject *getSelectedObject() override;
    void getChildObjects(CVDRootObject *group, QList<CVDRootObject *> &children) override;
    int getLayerCount() override;
    int getLayerIndexByObjId(const QString &objId) override;

    // ---- Selections, masks, clipping masks and the canvas cutter (selmask) ----------------
    // The image-select tool's side of the window.
    void restoreSelectionParams();
    Q_INVOKABLE bool showEmptySelection();
    Q_INVOKABLE QString getSelectionSubType();
    void setToolType(int action, int toolCode, const QString &selectionKey) override;
    // Where showMoreSelection puts the selection-shape popup, in window coordinates.
    QPoint selectionPopupPoint(const QString &tooltype);
    // Shows the selection-shape popup of that tool type at a window point (the popup's own
    // feature fills it in).
    virtual void showSelectionPopup(const QString &tooltype, const QPoint &windowPoint);
    // Shapes and Bezier paths turned into selections and custom masks; frames and masks.
    // Points along a shape's outline on the page, spaced by length; empty for other kinds.
    static QVariantList shapeOutlinePoints(CVDRootObject *obj);
    void createSelectionByShapeOrBezierpen();
    Q_INVOKABLE void createCustomMaskByShapeOrBezierpen();
    Q_INVOKABLE void closeSelection();
    Q_INVOKABLE void applyFrameToObject(const QString &strFileName);
    Q_INVOKABLE void applyMaskToObject(const QString &strFileName);
    Q_INVOKABLE void doApplyMaskToObject(int iSrcWidth, int iSrcHeight, int iStartX, int iStartY, double dAngle,
                                         bool imgMirror, int iExpandValue, bool imgNegative,
                                         const QString &strAction);
    void deleteCustomMaskFile(const QString &fileName, int itemIndex);
    Q_INVOKABLE void doDeleteCustomMaskFile(const QString &fileName, int itemIndex);
    void doImageFrameOrMaskReset(const QString &kind, CVDRootObject *obj);
    // Masks and clipping masks.
    Q_INVOKABLE void doMaskSetup();
    Q_INVOKABLE void showCustomMaskDialog();
    Q_INVOKABLE void setCustomMaskObject(int maskType, int factor);
    bool createCustomMaskFromSelection();
    Q_INVOKABLE void rebuildMaskObject();
    Q_INVOKABLE bool setObjToClipMask();
    Q_INVOKABLE bool unsetObjToClipMask();
    QString getCustomMaskObjectPath();
    void imageToMaskType(QImage &image_Old, QImage &image_new, int maskType, int factor);
    Q_INVOKABLE void emptyMaskObject();
    // Saves the selected object as the custom-mask source "test.png"; false without one.
    bool getObjectMaskData();
    // The custom-mask list text with one more entry; false (text untouched) when it does
    // not parse.
    static bool appendCustomMaskEntry(QString &listText, const QString &maskId, const QString &tagName);
    // The material controller's custom-mask list (its own feature fills these in).
    QString readCustomMaskFile(const QString &dir);
    void saveCustomMaskObject(const QString &dir, const QString &listText);
    void getMaskMaterialItem(const QString &kind);
    // AI magic pen helpers of other families.
    Q_INVOKABLE bool checkObjectBeforeUseAIMagicPen();
    void clearMaskObjectsForAIMagicPen();
    // The canvas cutter.
    Q_INVOKABLE void doSetCutterVisable(bool bVisable);
    Q_INVOKABLE void doUpdateCutterSize(bool bRatio, bool bCenter, int width, int height);
    Q_INVOKABLE void doKeepOriginalScale(bool bRatio, bool bCenter, bool bOrigina, int width, int height);
    Q_INVOKABLE void doLockCutterScale(bool bLockSize, bool bLockScale);
    bool isCutting() override;
    Q_INVOKABLE void setCutCanvasOriginalSize();
    // The cutting bar (size, ratios, Cut and Cancel) under the top tool bar.
    Q_INVOKABLE void showCanvasCuttingBar();
    // Ends canvas cutting without a cut: the frame and its bar go, the page is unchanged.
    Q_INVOKABLE void leaveCanvasCutting();
    static QSize calcCutterSize(bool bRatio, const QSizeF &pageSize, int width, int height);
    // Image clip: the selected picture cropped to a rectangle drawn on it. The clip bar
    // (Confirm, Cancel) shows under the top tool bar while it runs.
    Q_INVOKABLE void imageClip(int posX, int posY);
    Q_INVOKABLE void doImageClip(const QString &action);
    void showImageClipBar();

    // ---- QML methods of the other families with default arguments ----------------------
    // Tools family.
    Q_INVOKABLE void doInsertSelection(const QString &shapekey, bool generate_polygon = false, const QString &shapetype = QString(), bool offSignal = false);
    Q_INVOKABLE virtual void showMoreSelection(const QString &tooltype = QStringLiteral("SELECTION"));
    Q_INVOKABLE bool doSelectAdjustPen(const QString &pentype, bool offSignal = false);
    Q_INVOKABLE bool doSelectDeformTool(const QString &deformtype, bool bAutoTrigger = false);
    Q_INVOKABLE void setArtTextParam(const QVariantMap &params, bool bRelation = false);
    Q_INVOKABLE void setOtherParam(const QVariantMap &params, bool bRelation = false);
    void doMenuproConvertToImage(bool bAutoSelect = false);
    Q_INVOKABLE void adjustLayerWhetherSupportToolsPad(const QString &toolName, QObject *receiver = nullptr, const QJSValue &on_finished = QJSValue());
    // Documents family.
    Q_INVOKABLE virtual void openDocument(const QString &filePath, bool bClear = false, bool bShowMsg = true, bool bUpdateFolder = true, int fromType = 0, const QString &strAppType = QString(), const QString &strBaseName = QString());
    Q_INVOKABLE void menuTypeFileRecords(const QString &type, const QString &newName = QString());
    // Where a record's file goes when renamed to newName (its suffix kept when newName has
    // none); "" after telling the user why the name cannot be used. fileName gets the name.
    QString recordRenameTarget(const QString &file, const QString &newName, QString *fileName);
    // Held while a list of records is filled, so that two lists are never filled at once.
    std::mutex &recentProjectsMutex();
    // The camera RAW suffixes, lower-case, without the dot.
    static const QStringList &cameraRawSuffixes();
    void doMenuSaveAsImageFile(bool bObject = true) override;
    void slotCreateObjectFinish(QImageEx *pImage, bool isObject, const QString &strObjectType, const QString &strFileName, const QString &strBaseName = QString());
    Q_INVOKABLE virtual bool doLoadImage(const QString &strFileName, const QString &strObjectType = QStringLiteral("image"), const QString &strBaseName = QString());
    // Documents family: opening files by their kind, the background picture load, pictures
    // placed on the page, and the file and folder dialogs that QML asks for.
    Q_INVOKABLE void openExternalDocumentImpl(const QString &filePath, bool bClear = false);
    void openResourceDocument(const QString &filePath, const QString &appType);
    Q_INVOKABLE void openFileForAddPic(const QString &opType, const QString &fillType);
    int openDocumentByType(const QString &path, bool bClear, bool bUpdateFolder, int fromType, const QString &strBaseName);
    void openDocumentFromList();
    QString toLocalFilePath(const QString &path) const;
    int doLoadImageEx(const QString &path, bool insertAsObject, const QString &objectType, QImageEx *sourceImage,
                      const QString &baseName);
    int loadImageWithProgress(const QString &path, bool insertAsObject, const QString &objectType,
                              QImageEx *sourceImage, bool removeAfterLoad, const QString &baseName);
    bool openNativeDocument(const QString &path);
    int handle_for_afterLoadTool();
    // Kinds family: an .svg file as one vector object, opened as a document or placed.
    int loadSvgDocument(const QString &path, bool insertAsObject, const QString &objectType);
    // The message for a damaged picture: read in part, or refused when nothing was read.
    QString damagedFileText(const QString &path, bool partlyRead) const;
    bool getExPreviewImage(const QString &containerPath, QString &folder, QString &fileName);
    // PDF and .ai pages as image layers, EPS through its options dialog, camera RAW through
    // its development dialog.
    QStringList getImagesFromPdf(const QString &pdfPath);
    QStringList getImagesFromPdfPage(const QString &pdfPath, int pageIndex);
    bool doLoadPdfFile(const QString &path, bool asObject, const QString &objectType);
    bool pdfImportCancelled() const;
    Q_INVOKABLE QString getEpsSize(int option);
    bool confirmOpenEps(const QString &width, const QString &height, const QString &resolution, int model,
                                    int antiAliasing);
    bool showEpsOpenOptions(const QString &path);
    bool openEpsFile(const QString &width, const QString &height, const QString &resolution, int model,
                     int antiAliasing);
    bool doOpenRawImageOption(const QString &filePath);
    CAdvanceRawReader *rawReader() const;
    void insertNewTmpFile(const QString &path);
    Q_INVOKABLE void cancel_load_image();
    Q_INVOKABLE bool checkFileExists(const QString &fullFileName);
    Q_INVOKABLE bool checkFileCanRead(const QString &fullFileName);
    Q_INVOKABLE qlonglong getLocalFileSize(const QString &filePath);
    Q_INVOKABLE QSize getImageSize(const QString &filePath);
    Q_INVOKABLE int getImgTransformation(const QString &filePath);
    void buildHistoricalData(const QString &fileName);
    Q_INVOKABLE bool isRawImageFile(const QString &filePath) const;
    bool doInsertImageObject(CVDRootObject *pObj, bool isObject, const QString &strObjectType, int nDpi,
                             const QString &strFileName, const QString &strBaseName);
    QPointF getObjInsertPos();
    Q_INVOKABLE QString getFileNameOrDirForQml(const QString &type, const QString &saveDir = QString());
    QString getOpenDocumentName();
    Q_INVOKABLE QString getOpenFileForAddName();
    QString getOpenFileName();
    Q_INVOKABLE QString getNoFeatureFile();
    Q_INVOKABLE QString getExistingDirectory(const QString &path);
    Q_INVOKABLE void getPageMoreType(const QString &type);
    void appendImageFileFilters(QString &filters);
    // Imaging family.
    Q_INVOKABLE void doImageColorBalana(int RedOffset, int GreenOffset, int BlueOffset, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageBrightnessAndContrast(int iBrightness, double dContrast, const QString &action, const QString &closeQmlName = QString());
    Q_INVOKABLE void doImageBlur(const QString &color, int iDepth, int iSharpSeq, const QString &action, const QString &closeQmlName = QString());
    Q_INVOKABLE void doImageHSLAdjust(const QVariantList &hMinLeft, const QVariantList &hMaxLeft, const QVariantList &hMinRight, const QVariantList &hMaxRight, const QVariantList &hRate, const QVariantList &sRate, const QVariantList &lRate, bool colorize, const QString &action, const QString &closeQmlName = QString());
    Q_INVOKABLE void doImageStylize(int stylizeType, bool isCustom, const QString &stylize, int stylizeMixedValue, int stylizeColorValue, const QString &action, bool bBackground = false, int nWidth = 4096, int nHeight = 4096);
    Q_INVOKABLE QString stylize_preview_path();
    virtual void notifyPickedCustomStylizePicture(const QString &filePath, const QString &sceneType);
    void prepareOnlineStylize(const QVariantMap &params);
    Q_INVOKABLE void doImageGmicFilter(const QString &gmicCommand, const QString &action = QStringLiteral("confirm"), const QString &filter = QString());
    Q_INVOKABLE void doGmicEffect(const QVariantMap &parameters);
    Q_INVOKABLE void closeGmicPainter();
    Q_INVOKABLE bool isSupportGmic() const { return true; }
    Q_INVOKABLE void doImageEffectForSpreadImage(int iPara, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForSpiralImage(double mAngle, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForRotate3DImage(double dAngle, qlonglong lThick, bool bHori, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForRollImage(int x_offset, int y_offset, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForMosaicImage(int nXDegree, int nYDegree, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForWind(int iWindPower, int iWindDirection, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForShake(int iXOffset, int iYOffset, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageHSL(const QString &color, int iMode, int iRate, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForRippleImage(qlonglong lPhase, qlonglong lCycle, qlonglong lSwing, int nMode = 0, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageUSMsharpen(int radius, double amount, int threshold, const QString &action = QString());
    Q_INVOKABLE void doImageMoresharpen(int percent, const QString &action = QString());
    Q_INVOKABLE void doImageEdgesharpen(double radius, const QString &action = QString());
    Q_INVOKABLE void doImageColorBalance(int cyan_midtones, int magenta_midtones, int yellow_midtones, int cyan_shadows, int magenta_shadows, int yellow_shadows, int cyan_highlights, int magenta_highlights, int yellow_highlights, bool preserve_luminosity, const QString &action = QStringLiteral("confirm"), const QString &closeQmlName = QString());
    Q_INVOKABLE void closeAiMagicPen(const QString &opType = QString(), bool needClearMaskObjects = true);
    void setObjBeforeDoAiMagicPenEffect(bool clearMaskObjects = false);
    Q_INVOKABLE void initAiMagicPen(const QString &opType, int dialogPosX, int dialogPosY);
    Q_INVOKABLE void doAiMagicPenEffect(const QVariantMap &params);
    Q_INVOKABLE void changeAiMagicPenCursor();
    // The tablet tool bar's pen: opened and closed without the desktop dialog's overlay.
    Q_INVOKABLE void initAiMagicPenV2();
    void closeAiMagicPenV2();
    void closeAiMagicPenV2IfNeeded();
    void clearMaskObjectsForAiMagicPenV2IfNeeded();
    Q_INVOKABLE bool hasExistMaskObjectsForAiMagicPen();
    bool isAiMagicPenActive();
    Q_INVOKABLE void updateObjBeforeDoAiMagicPenEffect();
    Q_INVOKABLE void notifyChangedToAiMagicPenTool();
    Q_INVOKABLE void notifyLeaveFromAiMagicPenTool();
    // The pen target and its painted mask written as "_o.jpg" and "_m.jpg" files.
    QVariantMap getMaskImageBySvgPath();
    void doActivateImageEditing(bool bActive = true);
    void clickAdjustLayer(bool newBlankCanvas = false);
    Q_INVOKABLE void createEffectLayer(const QVariantMap &jsonParams);
    Q_INVOKABLE void setEffectLayerParam(const QString &jsonParams, const QString &action);
    void returnToSelectTool();
    void forgetSavedLayerJson();
    // Imaging family: the online image tools (cut-out, separation, sky, super resolution,
    // style transfer) and smart beauty.
    Q_INVOKABLE QVariantMap getSelectedImageObjectPath(CVDRootObject *pObj = nullptr);
    Q_INVOKABLE void doOnlineImageProcess(int nType, const QVariantMap &params);
    Q_INVOKABLE void doSpecialEffectsCommonlyUsedTools(int nType, const QVariantMap &params);
    Q_INVOKABLE void dolineSuperPointsWindow();
    void doOnlineCotoutErrMsg(int errCode);
    void doOnlineSuperPointsErrMsg(int errCode);
    void prepareOnlineSeparate(const QVariantMap &params);
    void prepareOnlineCutout();
    void prepareOnlineSuperPoints(const QVariantMap &params);
    void prepareOnlineSplitSky();
    bool splitByMaskFile(const QString &path);
    void saveTransparencyMaskFile(const QImageEx &image);
    static bool hasTransparentPixels(QImageEx picture);
    Q_INVOKABLE void doSmartBeautyPage();
    Q_INVOKABLE void doOpenSmartBeautyWindow(int appID);
    void doCreateSmartBeautyInitImage(qint64 &image_size, int &imageW, int &imageH);
    Q_INVOKABLE void doUpSmartBeautyInitImage(const QString &urlImage);
    Q_INVOKABLE void doRetouchSkin(bool bOriginImage, int retouchDegree, int whiteningDegree);
    Q_INVOKABLE void doLiquifyFace(bool bOriginImage, int slimDegree);
    Q_INVOKABLE void doFaceBeauty(bool bOriginImage, int sharp, int smooth, int white);
    Q_INVOKABLE void doFaceMakeup(bool bOriginImage, int resourceType, int strength, int makeupType);
    Q_INVOKABLE void doFaceTidyup(bool bOriginImage, const QVariantList &param);
    // Imaging family: effect commands, levels and binarisation, effect dialogs, histograms.
    Q_INVOKABLE void doImageEffect(const QString &strEffectId, int iPara, const QString &action = QString(),
                                   const QString &closeQmlName = QString());
    Q_INVOKABLE void doImageGrey();
    Q_INVOKABLE void doImageSharp();
    Q_INVOKABLE void doImageFilter();
    Q_INVOKABLE void doImageOtherFilter(int nPara);
    Q_INVOKABLE void doFocusBlur(const QVariantMap &parameters);
    // The focus blur's region as the selected picture's guide holds it (after a drag on the
    // canvas), under doFocusBlur's keys; empty without a guide.
    Q_INVOKABLE QVariantMap getFocusBlurGuide();
    void doImageLoadFile(CVDRootObject *object, const QString &filePath, int code, const QString &key);
    // The raster of an EPS file through the "eps" image reader's option protocol; null
    // when it cannot be read. Tests put a stand-in reader here.
    virtual QImage rasteriseEps(const QString &path, int dpi, int colourModel, int antialias);
    void doImageCurve(const QByteArray channels[5], const QString &action, const QString &closeQmlName);
    Q_INVOKABLE QColor colorFromCMYK(double c, double m, double y, double k) const;
    Q_INVOKABLE void setTextureOpType(const QString &opType);
    void setMousePress(bool buttonState);
    Q_INVOKABLE void setGradientInit(bool gradientInit);
    Q_INVOKABLE void setGradientRecord(bool gradientRecord);
    Q_INVOKABLE void doColorLevel(const QVariantMap &params);
    Q_INVOKABLE void doAutoColorLevel();
    Q_INVOKABLE void doColorBinary(const QVariantMap &params);
    Q_INVOKABLE void doAutoBinarization();
    Q_INVOKABLE void showSpecialEffectDialog(const QString &strEid);
    Q_INVOKABLE void showSpecialEffectWithAnchorPoint(const QString &strEid);
    Q_INVOKABLE void openObjectPhotoFunc(const QString &funcName);
    Q_INVOKABLE void doPreviewBlur(const QString &strEid);
    Q_INVOKABLE void updateColorLevelImage(int index);
    Q_INVOKABLE void updateColorScaleImage(int channelIndex);
    Q_INVOKABLE void initColorScaleImage();
    Q_INVOKABLE void updateColorLevelPercentage(int channel, int low, int gama, int high);
    void getHistoGramValue(int *histogram[5], bool bCmyk = false);
    Q_INVOKABLE int getImageDivideValue();
    Q_INVOKABLE QVariantMap getAutoBrightContrastValue();
    Q_INVOKABLE void upBinarizationOutColor();
    // The block goes to the first selected object; "confirm" runs in the progress bracket.
    void setImageProperty(const QByteArray &block, const QString &action);
    bool sendImageCommand(CVDRootObject *object, int code, const QByteArray &block, bool flag, bool bracket);
    void closeEffectDialog(const QString &action, const QString &closeQmlName);
    void registerImageEffectTypes();
    // -1 for an id that is not in the table.
    int getEffectType(const QString &effectId) const;
    // Lazy previews pass the throttle and run on the image worker.
    void setImagePropertyForEffect(const QByteArray &block, const QString &action, bool lazy);
    void timerImagePropertyForEffectLazy();
    // Content family: the picture browser docked at the right.
    Q_INVOKABLE void backImage(int nStep = 1);
    Q_INVOKABLE void forwardImage(int nStep = 1);
    // One step of the browser through the local or the online list.
    void stepBrowsedPicture(int nStep, bool forward);
    Q_INVOKABLE void setBrowserSize(const QString &rightPanelSize);
    Q_INVOKABLE void setBrowseSource(const QString &strSource);
    Q_INVOKABLE void setOnlineBrowseList(const QString &jsonList);
    Q_INVOKABLE void changeBrowserBgColor(const QString &bgColor);
    Q_INVOKABLE void editImageFile(const QString &strFileName, bool isPuzzle, const QString &strTitle);
    Q_INVOKABLE void editPopImageFile(const QString &strFileName, bool isPuzzle, const QString &strTitle);
    Q_INVOKABLE void openBrowserFile();
    Q_INVOKABLE void openPhotoAlbum(const QString &sceneType);
    // Content family: the local photo list and its folder scanners.
    Q_INVOKABLE QString getCurrentDir() const;
    Q_INVOKABLE void setCurListPosition(double dPos);
    static QString formatFileSize(quint64 bytes);
    // Content family: the batch page's picture grid.
    Q_INVOKABLE void batchProcessChangeFilter(const QString &fileFormat);
    Q_INVOKABLE void batchProcessDecPicIndex(int curIndex);
    Q_INVOKABLE void batchProcessImageClear();
    Q_INVOKABLE void batchProcessSelectAll();
    Q_INVOKABLE void batchProcessPrepareImage(const QString &strFileName);
    Q_INVOKABLE void batchProcessWatermarkNextImage(const QString &type);
    Q_INVOKABLE void batchProcessWatermarkPrevImage(const QString &type);
    Q_INVOKABLE void doDownloadTextMaterialType(const QString &opType, int primaryCategory = -1, int secondaryCategory = -1, int startSeq = -1, int reqCount = 0);
    Q_INVOKABLE void doSearchTextMaterialType(int primaryCategory, const QString &searchKey, int startSeq = 0, int reqCount = 10);
    // Content family: the material list models and the panels' requests.
    void initListModel();
    void initMaterialListModel();
    void refreshAiTextClasses();
    Q_INVOKABLE void doSwitchMaterial(const QString &materialType);
    Q_INVOKABLE void selectMaterialList(const QString &materialType, int selIndex);
    Q_INVOKABLE void doSelectMaterialList(const QString &materialType, int classId, int catagoryId, int index,
                                          int startSeq, int reqCount);
    Q_INVOKABLE void materialItemViewPosChanged(const QString &materialType, int classId, int catagoryId, int index,
                                                int startSeq, int reqCount);
    Q_INVOKABLE void doSearchMaterialList(const QString &materialType, int classId, const QString &searchKey,
                                          int startSeq, int reqCount);
    Q_INVOKABLE void doSelectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex);
    Q_INVOKABLE void selectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex);
    Q_INVOKABLE void addToUserRecendUsed(const QString &recentUsed);
    Q_INVOKABLE void showMaterialList(const QString &materialType);
    void hideMaterialListToolbar();
    Q_INVOKABLE void setSearchInputText(const QString &strText);
    Q_INVOKABLE void deleteLocalJsonFile(const QString &fileType);
    MaterialListModels *materialModels() const;
    void onNotifyUpdateMaterialModel(const QString &materialType, const QString &modelType,
                                     const QString &updateType, int index, const QJsonArray &listArr);
    void onNotifyUpdateMaterialModelProperty(const QString &materialType, const QString &mId,
                                             const QString &propertyName, const QString &strValue, int nValue);
    // Using a material comes with its own feature; these are connected and empty until then.
    void onNotifyMessageSendResult(const QString &materialType, const QString &msgType, const QString &strResult,
                                   int nResult);
    void onNotifyMaterialDownloadFinished(const QString &classType, const QString &strId,
                                          const QString &strFileName, const QString &strOpType,
                                          const QString &strBaseName, bool bRet);
    Q_INVOKABLE void downloadSmallImageFile(const QString &strJson, const QString &jsonType, const QString &strId = QString());
    // -1 while the progress dialog shows; nothing is queued then.
    Q_INVOKABLE int doClickedMaterialDownload(const QString &materialType, const QString &mId, const QString &strFilePath, const QString &strOpType = QString(), const QString &strBaseName = QString());
    Q_INVOKABLE void doClickedMaterialLike(const QString &materialType, const QString &mId, int likeStatus);
    Q_INVOKABLE void clickedMaterialLike(const QString &materialType, const QString &mId, int likeStatus);
    Q_INVOKABLE void clickedMaterialDownload(const QString &materialType, const QString &mId);
    void reportDownload(const QString &mId);
    Q_INVOKABLE void onClickUrl(const QString &imageType, const QString &imageUrl);
    Q_INVOKABLE void downloadPuzlleJsonFile(const QString &strJson, const QString &jsonType);
    Q_INVOKABLE QStringList getDownloadEntryList();
    Q_INVOKABLE QVariantList getDownloadFileList(const QString &path, const QString &strFilePath);
    Q_INVOKABLE void initLikeList();
    Q_INVOKABLE bool getFuncEnableByName(const QString &strFuncName);
    Q_INVOKABLE bool onLineFunctionVisible();

    // ---- Puzzle page: opening, picture scaling, the save canvas, printing (content) -------
    Q_INVOKABLE void doPuzzle(const QString &strIndex = QString());
    Q_INVOKABLE bool scaleBigImageForPuzzle(const QString &sourceId, const QString &filePath);
    Q_INVOKABLE void cancelLoadImage(const QString &sourceId);
    Q_INVOKABLE QImage loadImageForPuzzle(const QString &filePath);
    Q_INVOKABLE QString readLocalPuzzleJsonFile(const QString &fileType, const QString &fileName);
    Q_INVOKABLE void puzzleImgSaved(const QString &filePath);
    Q_INVOKABLE void setPuzzleBtnEnabled(bool bEnabled);
    QString doPageMoreImageGetfileOne();
    Q_INVOKABLE void beginSavePuzzleCanvas(const QString &fileName, int width, int height);
    // False when no canvas is open (none begun, or ended by a missing template picture).
    Q_INVOKABLE bool drawItemCanvas(const QVariantMap &param);
    // Whether the file was written; puzzleCanvasError() then says why not.
    Q_INVOKABLE bool endSavePuzzleCanvas();
    Q_INVOKABLE QString puzzleCanvasError() const;
    // A dark silhouette of the picture, softened, in place.
    static void getShadowImage(QImage &image);
    Q_INVOKABLE void printPuzzleImage(const QString &strFilePath);
    Q_INVOKABLE QString getProductDownloadFilePath();
    Q_INVOKABLE QString getTargetFilePath(const QString &strOpenPath);

    // ---- IFrameworkNotify: what the engine reports (core, notifications) ------------------
    void NotifySelectionChanged(QList<CVDRootObject *> &objs) override;
    void UpdateObjectMovable(IVdPage *page, CVDRootObject *obj) override;
    void SetObjectZOrder(IVdPage *page, CVDRootObject *obj, int where) override;
    QGraphicsView *GetView() override;
    void OnObjectCreated(CVDRootObject *obj) override;
    void OnObjectListRemoved(QList<CVDRootObject *> &objs) override;
    void OnObjectRemoved(CVDRootObject *obj) override;
    QString GetWord(const QString &id, const QString &def) override;
    void StartEditObject(IVdPage *page, CVDRootObject *obj) override;
    void OnUpdateObjectList() override;
    void eventNotify(CVDRootObject *obj, const QString &name, const QVariantMap &params) override;
    void onPathDrawFinished(CVDRootObject *obj) override;
    void onCursorChanged(IVdPage *page, const QVariantMap &cursor) override;
    void OnObjectStateChanged(CBaseObject *obj, ObjectState::Code code, const QString &text) override;
    int notifyProgressChanged(int percent, int phase) override;
    void notifyUndoRedoChanged(UndoHistory::Change kind, int index, int count) override;
    void SetPageModeOne(IVdPage *page, qintptr value) override;
    void SetPageModeTwo(IVdPage *page, qintptr value) override;
    void SetPageModeThree(IVdPage *page, qintptr value) override;
    void ClearPageModes() override;
    void OnDocumentChanged(IDocument *document, DocumentChange::Code code, const QString &text) override;
    void GetGuidePositionText(int axis, double *pos, QString *text) override;
    void onStrokeRecognize(IVdPage *page, CVDRootObject *obj, int flag, const QVector<QPointF> &stroke) override;
    void onUndoRedoApplied(UndoStep::Kind step, UndoId::Code code) override;
    void onPageSwitched() override;
    void onPageListChanged() override;
    void onDocumentResized() override;
    void onFileModifiedChanged(bool modified) override;
    void onObjectFlagChanged(CVDRootObject *obj, ObjectFlag::Kind flag) override;
    bool onPainterLayerRequested() override;
    void onBezierCursorChanged(int cursor) override;
    void onImageProgress(int percent) override;
    void onFocusBlurSizes(int outerWidth, int outerHeight, int innerWidth, int innerHeight, int imageWidth) override;
    void onFocusBlurOffset(float x, float y) override;
    void onGmicBlurCentreMoved(double x, double y) override;
    void onGmicCircleMoved(double centreX, double centreY, double radiusX, double radiusY) override;
    void onSoundPlayStateChanged(CVDRootObject *sound, bool playing) override;
    // Refreshes the object's layer previews and the page list; "" means the selected object.
    void updatePageScene(const QString &objId);
    // Names a text object's layer after its text once editing ends, unless named by hand.
    void updateTextLayerName(CVDRootObject *obj, bool editing);
    // The key=value pairs after the first "?" of an image id (no percent-decoding).
    static QVariantMap parseImageProviderQuery(const QString &id);

    // ---- Text family: text and art-text records, inserting and editing text ----------------
    // Snapshot protocol: "startview", previews, then "confirm" (one undo step) or "cancel".
    Q_INVOKABLE void setTextParam(const QVariantMap &params);
    // The text object's own view protocol: edits reach the selected characters.
    Q_INVOKABLE void setTextParam(const QVariantMap &params, const QString &action);
    Q_INVOKABLE QVariantMap getTextScaleValue();
    Q_INVOKABLE QStringList getFontFamilies();
    Q_INVOKABLE int getFontFamilyIndex(const QString &fontFamily);
    Q_INVOKABLE QStringList getFontStyles(const QString &family);
    Q_INVOKABLE bool getEditState() const;
    void syncShadowAttribute(CVDRootObject *object);
    void setShadowParam(CVDRootObject *object, const QVariantMap &params);
    Q_INVOKABLE void doInsertText2();
    Q_INVOKABLE void doInsertText();
    Q_INVOKABLE void doInsertWritingMaterial(const QString &strMaterial);
    Q_INVOKABLE void emptyWritingMaterial();
    Q_INVOKABLE void doTextEndEdit();
    Q_INVOKABLE void setTextObjectEndEdit();
    Q_INVOKABLE bool isTextObjectMainSelected();
    Q_INVOKABLE void doInsertArtText(const QString &strInputText = QString());
    void doInsertAIText(const QString &strText);
    Q_INVOKABLE void doArtTextSwitch();
    // Steps shared by both art-text insertions; the AI text has its own size and place.
    // Answers the new art text, null without a page or an object.
    CVDRootObject *placeArtText(const QString &text, bool aiText);
    // A selection change ends the text edit whose snapshot the window keeps.
    void dropTextSnapshot();
    // Fill kinds 2 to 5 of a fill record, and what a fill does before it is built: the
    // texture size guard and the remembered picture fill. False: the fill stops there.
    bool buildGradientFill(CPageBgProp *prop, const QVariantMap &params);
    void buildPictureFill(CPageBgProp *prop, const QVariantMap &params);
    bool checkFillPicture(int fillType, const QVariantMap &params);

    // ---- Inserting objects: pictures, frames, animations, the camera (tools) ---------------
    // Picker commands: the picked picture joins the page unfitted at the insert position.
    Q_INVOKABLE void doInsertImage();
    Q_INVOKABLE void doInsertFrame();
    Q_INVOKABLE void doInsertMagic();
    Q_INVOKABLE void doInsertAnimation();
    Q_INVOKABLE void doInsertAnimatedImage(const QString &strFilePath);
    Q_INVOKABLE void cameraCapture();
    Q_INVOKABLE void cameraCaptureDone(const QString &strPath);
    Q_INVOKABLE bool checkCameraAvailable();
    Q_INVOKABLE bool checkAudioInputAvailable(bool bPrompt);
    // ---- Blank images, art-pen images and education objects (tools) ----------------------
    Q_INVOKABLE CVDRootObject *creatNewBlankObj(CVDRootObject *pOriObj);
    Q_INVOKABLE void createBlankImage(const QString &strObjName, int imageWidth, int imageHeight,
                                      const QColor &inputBgColor, bool bAddToUndo = true, bool selectObject = false,
                                      bool useEmptyImage = false);
    void createArtPenImages(const QString &path, const QString &strBaseName = QString());
    Q_INVOKABLE void doInsertEduObject(const QString &strSubject, int nIndex);
    Q_INVOKABLE void doExchangeEduObjValue(const QString &strEduObjId, const QString &strEduObjValue);
    Q_INVOKABLE void doInsertPen();
    // ---- Education, dynamic and motion object settings (tools) ---------------------------
    Q_INVOKABLE void setEduObjValue(const QString &strEduObjId, const QString &strEduObjValue, const QString &strTag);
    void applySettingValue(CVDRootObject *object, const QString &id, const QString &value, QVariantList &list);
    // ---- Objects from files and special objects (content) ---------------------------------
    Q_INVOKABLE void doInsertSoundFile(const QString &strFilePath, const QString &strBaseName = QString());
    Q_INVOKABLE void doInsertSoundFile();
    Q_INVOKABLE void doInsertSticker();
    Q_INVOKABLE void insertBubble();
    Q_INVOKABLE void insertFire(bool isCandle);
    Q_INVOKABLE virtual void replaceObjectImage(const QString &strFileName);
    Q_INVOKABLE bool setImgInsertPos(int x, int y);
    // Forgets the pending insert position: the next object takes the usual one.
    void clearImgInsertPos();
    void setDropImageName(const QString &DropImageName);
    Q_INVOKABLE QString getDropImageName() const;
    Q_INVOKABLE void setObjFromType(const QString &path, const QString &type);
    void setAddFile(bool on);
    void selectInsertedObject(CVDRootObject *object, bool select);
    void setLineDefaultWidth(int width);
    // The read-error warning with the path, without waiting for its answer.
    void showInsertReadError(const QString &path);
    // ---- Where a picked file goes: targets built by their own features -------------------
    virtual void notifyAddPicForPuzzle(const QString &filePath);
    virtual void notifyPickedIccProfile(const QString &filePath, const QString &sceneType);
    virtual void notifyMakePicForPic(const QString &filePath);
    Q_INVOKABLE virtual void doBrowseImage(const QString &filePath, int index);

    // ---- Called by the notifications, built by their own families --------------------------
    // Tools family (virtual where the notifications' tests stand in for them).
    Q_INVOKABLE QVariantMap getTextParam();
    Q_INVOKABLE QVariantMap getArttextParam();
    void loadVariantSettingList(const QString &json, QVariantList &out);
    virtual bool createPainterObject(bool requested);
    // Imaging family: the provider kinds of the effect panels and the AI magic pen.
    QImage processThumbImage(const QString &id);
    // The thumbnail block of one effect code from a provider query, and the size asked;
    // false: the plain picture (a tint that is switched off).
    bool thumbnailBlock(int code, const QVariantMap &query, bool tinted, QByteArray &block, QSize &size);
    QImage processBiestampImage(const QString &id);
    QImage processFileThumbnail(const QString &id);
    QImage processMaskCustomImage(const QString &id);
    QImage processPreviewImage();
    QImage processBinaryColorImage();
    Q_INVOKABLE void updateAttributeHistogram();
    // Says again what the current document has selected ("" for nothing), so that the
    // panels leave the object of a document that closed or went to the back.
    Q_INVOKABLE void announceCurrentSelection();

    // ---- Image provider part --------------------------------------------------------------
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

public slots:
    // Content: the ruler follows the selected object while motion items play.
    void motionTimerTimeout();
    // ---- Online image tools' results, passed on by the application instance (imaging) ----
    void onImageProcessResult(int nType, int nCode, const QString &strFilePath, const QString &strUrl);
    void onImageUserProcessResult(int nType, int nCode, const QJsonObject &arrParam);

    // Pens: a colour picked for a key, relayed to the pages that wait for it.
    void notifyColorPicker(const QString &opkey, const QColor &c) { emit syncSuckerColor(opkey, c); }
    // The single-instance hand-over message (wParam 2000 or 2001) in place of nativeEvent.
    void onHandoverMessage(int wParam, int lParam);
    void closeDragthumb();

    // Content family: what the folder scanners report, and the browser's buttons.
    void notifyUpgradePhotoListModel(const QString &strFolder, const QJsonArray &listArr, int index, int checkedCnt);
    void notifyFolderThreadEnd(const QString &strFolder);
    void notifyDorpImageIndex(int dorpImageIndex) { emit notifyDorpIndex(dorpImageIndex); }
    void onSetCurBrowserImageFileName(const QString &fileName);
    void browserBtnPressed(int btnIndex);

    void notifyUpgradeAudioListModel(const QString &strFolder, const QJsonArray &listArr, int index, int checkedCnt)
    { Q_UNUSED(strFolder) Q_UNUSED(listArr) Q_UNUSED(index) Q_UNUSED(checkedCnt) }
    void notifyAudioFolderThreadEnd(const QString &strFolder) { Q_UNUSED(strFolder) }
    void OnAutoLogin() {}
    void upOrreryNetWork(bool isOnline) { Q_UNUSED(isOnline) }
    bool isNetworkOnline() const;

    // Nothing connects it; it completes the partner system's login relay.
    void OnAutoLoginOrrerySystem() { onLoginOrrerySystem(); }

    // Slots of the constructor's connections; their families give the bodies.
    void onLoadSysFuncParamFinished();
    void notifyGetLikeList();
    void notifyLikePostEnd(const QString &mId, int status);
    void onSoundAnalizedResult(bool bSuccess, const QString &strFilePath, int nIndex, const QString &strMetaData,
                               qlonglong nDuration);
    void onSoundPlayingChanged(bool bPlaying, const QString &strFilePath, int nIndex, const QString &strId);
    void onEndReportSysInfo();
    // A cloud reply said the login expired; the account family ends the login.
    void doSolveTokenExpired();
    // The settings' call for the login page, from any thread: kept until the main view is ready.
    void onShowLoginDialog();
    void showInformationBox(const QString &info);
    void showOpenMessageBox(const QString &title, const QString &path);
    void slotScreenSizeChanged(QSize szNew, QSize szOld);
    void onFocusWindowChanged(QWindow *window);
    void onScreenAdded(QScreen *screen);
    void onScreenRemoved(QScreen *screen);
    // The canvas view's mouse-move report (global position): the cursor over objects.
    void slotMouseMove(QPoint &ptCursor);
    // The canvas view's end of a press and its scrolling: the selected object's position
    // report and the rulers follow.
    void slotMouseRelease();
    void slotScrollValueChanged();
    void stopProgressBar(int nPercent);
    void slotImageProcessProgress(int percent);
    void closeColorPicker();
    void onNotifyMessage(const QString &strMessage);
    // The web API client's post ended: QML learns the outcome through httpPostEnd.
    void notifyHttpPostEnd(const QString &apiType, const QString &strReply);
    void showTopAIGCParamToolBarPad(const QString &currentStatus);
    void onDoSelectionShapeChanged(const QString &tooltype, const QString &toolname, const QString &shapekey,
                                   const QString &iconurl);
    void textLayerOption();
    void insertPsdLayerFinish(const QString &strFileName, bool bEnd);
    void insertPsdLayerCanceled();
    void insertPsdFile(IVdPage *pPage, QImageEx *image, const int totalLayers, const int canvasW, const int canvasH,
                       const QString &fileName);
    void insertPdfImage(IVdPage *pPage, QImageEx *image, const QString &docName, bool isObject);
    void PdfDocumentCount();
    void createPdfDoc();
    void insertEpsImage(QImageEx *image, const QString &width, const QString &height, const QString &resolution,
                        int model);
    void insertEpsObject(const QString &strFileName, bool isObject, const QString &strObjectType, QImageEx *pImage);
    void onUpdateUserMessageModel(const QJsonArray &messages);
    void onReplyRetouchSkin(int nCode, const QJsonObject &jsonObj);
    void onReplyGenerateImg(int nCode, const QJsonObject &jsonObj);
    void onReplyAIMagicPenFilling(int nCode, const QJsonObject &jsonObj);
    void onNotitfySaveContent(const QString &strFilePath);
    void OnDownloadResult(const QString &fileName, const QString &objId, const QString &type,
                          const QString &strId = QString());

signals:
    void browserBtnPre();
    void browserBtnNext();
    void browseOnlineImageSelect();
    void smallImageDownloaded(const QString &strId, const QString &strType);
    void setCurBrowserImageFileName(const QString &fileName);
    void setCurBrowserImageFileNameList();
    void browseImageOrder(const QString &browseSource, int nIndex, int imgCnt);
    void browseOnlineImageItem(const QString &photoUrl, int nIndex);
    void updateViewPageSize(int nWidth, int nHeight);
    void notifyDorpIndex(int dorpImageIndex);
    void notifyBrowseOrPuzzleClose();
    void notifyMorePageSelectImage(int selectImageIndex, int selectImages);
    void notifySelectedImages(int selectedImages);
    void notifySelectedImageIndex(int selectedImageIndex, int selectedImages);
    void notifyUpdatePreview();
    void updatePageMoreProgressBar(float curValue, int total);
    void notifyPreviewImage();
    void notifyResetImageIndex();
    void imageRecChanged(int progress);
    void notifyListModelCreated(const QString &materialType);
    void notifyItemModelModifyed(const QString &materialType, int index);
    void notifyMaterialDownload(const QString &classType, const QString &strId, bool bRet);
    void notifyMaterialRefused(const QString &classType, const QString &strId, const QString &reason);
    // A material list request of that type code was answered: code 0, or the failure's code.
    void notifyMaterialListReply(const QString &materialType, int code);
    void notifyCanvasSetting(const QString &opType, const QString &opValue);
    void updateMaterialList(const QString &materialType);
    void backHomeShowMaterialList();
    void selectTemplateFile();
    void notifyItemModelChanged(const QString &materialType);
    void searchInputTextChanged();
    void menuFileOpenDocumet(const QString &filePath);
    void notifyPuzzleImgSaved(const QString &filePath);
    void notifyPrintImgSaved(const QString &filePath, double scaleValue);
    void notifyShareImgSaved(const QString &filePath);
    void notifyOpenFileForAddPic(const QString &filePath, const QString &addType);
    void notifyOpenPicForMakePic(const QString &filePath, const QString &addType);
    void notifyPickedIccProfilePath(const QString &filePath, const QString &sceneType);
    void notifyPickedCustomStylizePicturePath(const QString &filePath, const QString &sceneType);
    void simpleImageProcessEnd(const QString &filePath, const QString &processType, const QString &sourceId);
    void setPict2VideoGetMusic(const QString &filePath, const QString &sceneType);
    void notifyCloseCurProject();
    void userOpenNewDocument();
    void updatePresetModel(const QString &type, const QStringList &list);
    void notifyPresetSave(const QString &type, const QString &filePath);
    void currentDocumentChanged(int index);
    void documentCountChanged(int doc_count);
    void openDocumentFinished();
    void notifyUploadToAlbum();
    void notifyShareImage();
    void notifyPuzzleSave();
    void notifyPuzzlePrint();
    void notitfySaveContent(const QString &strFilePath);
    void refreshIconCache();
    void notifyTextLayerOption();
    void notifyInsertPsdLayerFinish(const QString &strFileName, bool bEnd);
    void notifyInsertPsdLayerCanceled();
    void notifyinsertPsdFile(IVdPage *pPage, QImageEx *image, int totalLayers, int canvasW, int canvasH, const QString &fileName);
    void notifyCreatePdfDoc();
    void notifyInsertPdfImage(IVdPage *pPage, QImageEx *image, const QString &docName, bool isObject);
    void notifyPdfDocumentCount();
    void notifyInsertEpsImage(QImageEx *image, const QString &width, const QString &height, const QString &resolution, int model);
    void notifyInsertEpsObject(const QString &strFileName, bool isObject, const QString &strObjectType, QImageEx *pImage);
    void notifyProgressTitleChanged();
    void notifyImageProcessProgress(int percent);
    void notifyImageProcessFinished();
    void updateProgressValue(int nChecked, int nAmount);
    void updateProgressFinished();
    void notifySelectTool();
    void notifySelectionOperateChanged();
    void painterResouceLoadFinish();
    void notifyChooseLeftFunc(const QString &funcName);
    void leftToolBarChanged(int action);
    void brushAlphaOrSizeChanged(const QString &action, int curValue, bool saveData);
    void saveBrushAlphaOrSizeChanged(const QString &action, int curValue);
    void paintBucketOpacityChangedByPaintBucketToolbar(int curValue);
    void brushEraserAdvanceParamsChanged(const QString &action, int curValue);
    void currentToolChanged(const QString &toolName);
    void changedToPainterTool();
    void changedToPaintBucketTool();
    void changedToEraserTool();
    void changedToAiMagicPenTool();
    void restoreAiMagicPenActiveState();
    void leaveFromAiMagicPenTool();
    void changedToImageClipMode();
    void changedToCanvasClipMode();
    void notifyPainterBrushChanged(const QString &brushPreviewPath);
    void notifyPainterBrushMixedModeChanged(const QString &name, const QString &value, int index);
    void notifyTurnOffMagneticPreview();
    void notifyTransformClicked(const QString &shapekey);
    void toolOrObjectChanged();
    void notifySelectionShapeChanged(const QString &shapekey, const QString &toolname, const QString &iconurl);
    void notifySelectionClicked(const QString &shapekey);
    void notifyLassoChanged(const QString &shapekey, const QString &toolname, const QString &iconurl);
    void notifyPolygonChanged(const QString &shapekey, const QString &toolname, const QString &iconurl);
    void notifyQuickApplication(const QString &appIndex);
    void notifySelectToolTypeClicked(const QString &shapetype, const QString &shapekey);
    void notifyLeftToolSelectClicked(const QString &shapetype, const QString &shapekey, const QString &shapename, const QString &shapeicon);
    void notifyAdjustPenTypeChanged(const QString &pentype, const QString &toolname, const QString &iconurl);
    void notifyAdjustPenClicked(const QString &pentype);
    void notifyAdjustPenToolTypeClicked(const QString &pentype);
    void notifyLeftToolAdjustPenClicked(const QString &pentype, const QString &penname, const QString &penicon);
    void painterSelectedChanged(int painter_mode);
    void notifyDeformToolChanged(const QString &tooltype, const QString &toolname, const QString &iconurl, bool bCallback = false);
    void notifyDeformToolClicked(const QString &tooltype);
    void toolTypeChanged(const QString &toolType);
    void syncSuckerColor(const QString &opkey, const QColor &c);
    void syncSuckerColorConfirm(const QString &opkey, const QColor &c);
    void notifyUpHsvValue(double h, double s, double v, const QString &QmlType);
    void notifyUpCmykValue(double c, double m, double y, double k, double nRatioC, const QString &QmlType);
    void fillColorChanged();
    void colorSelectionChanged(const QString &strCallerID, const QString &strAction, const QVariantMap &params);
    void selectionCountChanged(int count);
    void setCustomMaskUpdates();
    void updateOpacity();
    void notifyCloseNewImage();
    void notifyObjectSelectionChanged();
    void notifyAttributeChanged(const QString &type, int value);
    void notifyMoveBtnIsUsed(bool flag);
    void notifyUpdateAdjustOrder(bool top, bool up, bool down, bool bottom);
    void objectSelectionChanged(const QString &objectType);
    void objectPositionChanged(int angle, int x, int y, int width, int height);
    void objectSwitched(bool bShadow);
    void notifyObjectSelected(bool bSelected);
    void notifyPsdStyleColorChanged(const QString &opKey, const QString &color, int alpha, const QString &action);
    void notifyPsdStyleGradientColorChanged(const QString &opKey, const QVariantMap &params);
    void notifyPsdStyleTextureChanged(const QString &opType, const QString &strFilePath);
    void notifyCheckLayerStyleInit();
    void notifyLayerStyleModeChecked(const QString &mode, bool checked);
    void gmicRecoryEffect();
    void gmicBlurUpdate(double offset_x, double offset_y);
    void gmicCircleUpdate(double center_x, double center_y, double radius_x, double radius_y);
    void notifyClickAdjustLayer(int type);
    void notifyEffectLayerParamChanged();
    void updataMoreCropBigPreviewParam(const QVariantMap &parameters);
    void notifyShowBinarization();
    void notifyShowOnlineCutout(const QString &strFunName);
    void notifyShowOnlineSuperPoints();
    void callQmlRefeshImg();
    void notifyCropPreviewParas(double x, double y, double w, double h, const QString &type);
    void notifyCropPreset(const QJsonObject &params);
    void notifyWatermarkPreset(const QJsonObject &para);
    void notifyPercentage(int percent_low, int percent_low_gama, int percent_gama_high, int percent_high);
    void updateFocusBlurParas(int bigW, int bigH, int littleW, int littleH, int imageSize);
    void updateFocusBlurOffsetXY(float offset_x, float offset_y);
    void updateJpegFileSize(int fileSize);
    void notifyUpdateScaleType(int scaletype, int scalevalue);
    void notifyImageToolBarChanged(const QString &type);
    void notifyCutCanvas();
    void notifyClickCanvas();
    void notifyHistoryShowThumbnail(const QString &docName);
    void notifySwitchDocUpHistorySelect(int switchIndex);
    void notifyUpdatePageScene(int pageno);
    void notifySwitchDocUpPageSelect();
    void windowResized(const QSize &size);
    void undoredoStatusChanged(bool canUndo, bool canRedo);
    void updateViewZoomRate(const QString &strRate, float fRate);
    void mainPageChanged(int index);
    void mainLayoutChanged(const QString &target);
    void updateCurPageSize(int width, int height);
    void pageBarShownChanged();
    void pageBgUndoredoChanged();
    void minVdRightPanel();
    void switchEditPage();
    void switchToHomePage();
    void notifyZoom(const QString &zoomType);
    void dialogClosed();
    void notifyTabAddObjectShowHide();
    void updateLayerListVisiable(bool bVisible);
    void userSelectedCancelOrConfirm(bool bConfirm, const QString &type);
    void userInputFileName(const QString &text, int type = 0);
    void userInputText(const QString &text, const QString &action, const QString &opType, int type = 0);
    void userSelectedMenuType(const QString &type, int menuType, const QString &iconPath);
    void meSwitchState(bool bState);
    void updateSubTopToolBarWidth(int barWidth);
    void menuDialogClosed();
    void notifyToolBarWidgetHidden();
    void notifyToolBarWidgetShow();
    void settingPageChanged(const QString &pageData);
    void backEventPressed();
    void sliderClose();
    void httpPostEnd(const QString &apiType, const QString &strReply);
    void httpLikePostEnd(const QString &mId, int status);
    // The main view shows the login page.
    void loginPageRequested();
    void motionPanelToast(const QString &strContent);
    void notifySysFuncParamFinished();
    void notifyShowMessage(const QString &info);
    void notifyLanguageChanged();
    void notifyParamData(const QString &paramData);
    void notifyTransmitStateChanged(int transmitState);
    void notifyUIGetLikeList();
    void notifyOpenLoginWelfareDlg();
    void notifyConfirmLoginAgreement();
    void deletePublishProduct(const QString &productID);
    void deletePublishProductSucceed(const QString &productID);
    void updatePublishProductLove(const QString &productID, bool isLove);
    void updatePublishProductCollect(const QString &productID, bool isCollect);
    void publishProductRefershData(const QString &productCategory);
    void updateAlbumList();
    void selectAlbum(const QString &albumID);
    void updateKeepFeature(bool open);
    void notifyAlbumDel();
    void notifyCreateAlbum();
    void notifyAIOpTypeChanged(const QString &type);
    void notifyAIGCStateChanged(bool state);
    void notifySmartBeautyWindowSelecetApp(const QString &pageData);
    void notifyShowSmartBeauty();
    void notifyToSmartBeautyPage();
    void updateSpeechStatus(bool isCancel);
    void notifyClickAiPaintingBtn(const QString &strAiType);
    void notifyToAigcPage(const QString &strAiType);
    void aigcContextChanged();
    void replyRetouchSkin(int nCode, const QString &strMsg, const QString &strUrl);
    void notifyAigcStatus(const QString &currentStatus);
    void notifyAigcVariationValue(const QString &value);
    void updateFolderInfo();
    void updateDocInfo();
    void updateColorInfo();
    void updateRunCache();
    void updateObjInfo();
    void updateShapeAttribute();
    void updateTextAttribute();
    void updateArtTextAttribute();
    void updatePhantomAttribute();
    void updatePenAttribute();
    void updateUserOperRecord();
    void updateShadowAttribute();
    void updateSaveFolderInfo();
    void updateIsEduVersionChanged();
    void updateIsEnableEnglishObjChanged();
    void updateIsEnableMathFormulaObjChanged();
    void updateIsEnableVisualProgrammingChanged();
    void updateIsEnableObjectMotionChanged();
    void updateIsEnableSoundChanged();
    void supportVideoExportChanged();
    void updateIsBeMaximizedChanged();
    void isVPEditingChanged();
    void vpAnimatedTypeChanged();
    void animatedPortraitListChanged();
    void animatedPortraitIndexChanged();
    void hideVPPanelChanged();
    void extendVPPanelChanged();
    void floatSliderValueChanged();
    void eduObjValueChanged();
    void eduObjSettingListChanged();
    void dynamicSettingListChanged();
    void motionSettingListChanged();
    void iconModelListChanged();
    void adjustPenModelListChanged();
    void selectionInfoChanged();
    void playRangeFromChanged();
    void playRangeToChanged();
    void playRangeMaxChanged();
    void eraseModeChanged();
    void isEnglishSystemChanged();
    void painterBrushSizeChanged();
    void painterBrushOpacityChanged();
    void eraserSizeChanged();
    void eraserOpacityChanged();
    void objectNormalStateChanged();
    void updateFansListChanged(bool updateFansList);
    void selectObjCountChanged();
    void selectObjCanDeleteChanged();
    void colorSelectorValueChanged(const QString &colorSelectorValue);
    void colorSelectorValueForTextObjectChanged(const QString &colorSelectorValue);
    void exportVideoDlgShowingChanged();

protected:
    // The window's state lives in CVDMainWindow_p.h, so that a change to it recompiles
    // the window's own sources only.
    struct State;
    std::unique_ptr<State> d;

    // Content: the portrait panel's roads to the selected portrait object.
    CVDRootObject *selectedPortrait();
    bool takePortraitAnswer(const QByteArray &answer, bool withNewPortrait, QImage *image);
    void startPortraitEditing(const QImage &image);
    void openPortraitDocument(const QImage &image);
    void convertPictureToPortrait(CVDRootObject *picture, int type);
    // A portrait or a sound became the selection: its panel reads it.
    void loadSelectedPortrait(CVDRootObject *portrait);
    void loadSelectedSound(CVDRootObject *sound);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Imaging family: the online tools' pending jobs and their result boxes.
    QString queueOnlineJob(int side, const QString &suffix, const char *format, QSize *size);
    CVDRootObject *takeOnlineJobObject(const QString &path);
    bool applyOnlineResult(CVDRootObject *object, const QString &resultFile, const QString &kind);
    void showOnlineBox(const QString &textId, const QString &defaultText);
    // The smart beauty file a face tool works on: the source, or the latest effect.
    QString smartBeautyFile(bool bOriginImage) const;
    // Window shell: the close sequence and the mouse handlers of the frameless window.
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Partner web system: re-places its home view (virtual for the layout's tests).
    virtual void upHomeOrrerySystem();
    // The day the remembered login's age is measured against (virtual for tests).
    virtual QDate today() const;
    // Runs a page script on the partner dialog and the home view, where they exist.
    void runOrreryScript(const QString &script, bool onDialog, bool onHome);
    // Saves a modified document before the window closes: true when it may close.
    // Virtual for the close sequence's tests.
    virtual bool confirmCloseDocument(IDocument *document);
    // The hosted dialogs that follow the window's size.
    void placeFollowingDialogs(const QSize &windowSize);
    // Keyboard family: the steps of the key handlers. The two stages answer whether the
    // key goes on to base handling.
    bool runShortcut(int function, QKeyEvent *event, int modifiers, bool selectionTool);
    bool runRawKey(QKeyEvent *event, int modifiers);
    void refreshSelectionCursor(IVdPage *page, Qt::KeyboardModifiers modifiers);
    bool canOpenPhotoFunc(CVDRootObject *first);
    void startSpaceRoaming(bool noModifier);
    void endSpaceRoaming(bool autoRepeat);
    void reselectRecordedTool();
    void startCanvasCutting(IVdPage *page);
    void stepPenSize(bool up);
    // A tool's letter key enters the tool as a click on its left-bar button does.
    void chooseToolByKey(int action);
    // The AI magic pen's key: the button's checks, then the pen with its bar beside the
    // left tool bar.
    void chooseAiMagicPenByKey();
    // Delete with a finished selection region clears its pixels of the picture layer;
    // false when there is no region or no picture layer to clear.
    bool deleteSelectedPixels();
    // "[" and "]" for a pen armed inside the edited picture: its last record again, resized.
    bool stepPixelToolSize(bool up);
    // The web API client for feedback posts, made on first use.
    CHttpApi *postClient();

    // Deletes the main view and every hosted view.
    void releaseQmlViews();
    // Dialog host steps of showDialog and closeDialog, by page name.
    void publishDialogContext(const QString &qmlName, class QQmlContext *context);
    void publishPageModels(const QString &qmlName, class QQmlContext *context);
    using DialogOpenFlag = bool State::*;
    static DialogOpenFlag dialogOpenFlag(const QString &qmlName);
    void applyDialogOpenState(const QString &qmlName);
    // The engine's filter state and, for the selection tools, their filter UI.
    void setFilterUiState(const QString &filterState, const QString &selectionUi);
    void addDialogWatermarkProvider(const QString &qmlName, QQmlEngine *engine);
    void runDialogShownFollowUps(const QString &qmlName, const QString &pageData);
    void runDialogDestroyedCleanUp(const QString &qmlName);
    void runDialogClosedCleanUp(const QString &qmlName);
    // Documents family: the answer of the save-before-open question ("yes", "no").
    void answerSaveBeforeOpen(const QString &answer);
    // Saving family: the warning of a failed open or write, the JPEG options road (true
    // when the file was written), the document's path and name after a done write, the
    // write with its after-save step, and the success message.
    void showFileWarning(const char *textId, const QString &path);
    bool runJpgOptionsDialog(const QString &path);
    void finishDocumentWrite(IDocument *document, const QString &path);
    bool writeAndReport(const QString &path);
    void showSaveSuccess();
    // The QML save entries' frame: busy while save runs on the current document; a done
    // save marks it saved and records it.
    bool runBusySave(const std::function<bool(IDocument *)> &save);
    // Export family: writes the picture with the dots per metre, warns when it fails.
    void writeExportImage(QImageEx image, const QString &path, int dotsPerMetre);
    // Presentation family: ends the video export after the current frame.
    void cancelPresentationVideoExport();
    // Imaging family: the levels pictures of the levels dialog (true) or the levels layer page.
    void updateLevelPictures(bool dialog, int index);
    // Clears every raw object pointer the window keeps for obj (the engine is deleting it).
    void forgetObject(CVDRootObject *obj);
    // Steps of the notifications: the two branches of a selection report (false: the report
    // stops without its tail), the object events of the polygon and the painter.
    void announceEmptySelection();
    bool announceSelectedObject(const QList<CVDRootObject *> &objs, CVDRootObject *selected, int tool,
                                bool selectionRegion);
    void generatePolygon(const QVariantMap &params);
    void startPainterOn(CVDRootObject *obj);
    // Shapes family: the stored shape choices ("signparam"), a shape list entry's tool and
    // defaults, and the selection cleared before a drawing tool starts.
    QVariantMap storedSignParam();
    void selectShapeListEntry(int index);
    void deselectForDrawingTool();
    // Tool checks: how a variant tells a refusal, and the rules the variants share.
    struct ToolCheckVoice;
    bool askConvertToImage(const char *questionId, const char *fallback, CVDRootObject *object);
    bool effectRules(const QString &toolName, CVDRootObject *object, const ToolCheckVoice &voice);
    bool selectionRules(const QString &toolName, const QList<CVDRootObject *> &selected,
                        const ToolCheckVoice &voice, const char *lockedId, const char *lockedText);
    bool padToolCheck(const QString &toolName);

    static constexpr int FirstFrameWaitMs = 1000;
    void showPendingLoginPage();

    bool waitForPdfHandshake();
    // Steps the PDF and EPS imports share: the loading thread under the progress dialog
    // (a cancel closes the dialog at once; the thread ends at its next step), the picture
    // as the only layer of a transparent page of its size, and the settled new document.
    void runImportThread(QThread &thread);
    void placeImportedPicture(IDocument *document, IVdPage *page, CVDRootObject *object, const QSize &size, int dpi);
    void settleImportedDocument(IDocument *document);
    void finishPdfDoc(const QSizeF &largest);
    int loadPdfDocument(const QString &path, bool insertAsObject, const QString &objectType);
    int loadEpsFile(const QString &path, bool insertAsObject, const QString &objectType);
    int loadRawDocument(const QString &path, const QString &objectType, const QString &baseName);
    // The reader that EPS pictures are read with; tests point it at a stand-in.
    virtual QImage readEpsPicture(const QString &path, const QSize &size, int dpi, int model, int antiAliasing);
};
