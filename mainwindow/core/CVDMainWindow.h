/*
 * Declares the main window as QML and the rest of the program see it: properties to bind to, tool
 * codes, and a long list of signals. A property's getter reports the state, and its NOTIFY signal
 * makes QML bindings read it again. Other signals carry a request or result from one side to the
 * other, some of them through queued connections made in the constructor. The state itself sits
 * behind d, and the methods are declared in the family headers included in the class body.
 */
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
#include <QPointer>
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

// Forward declarations suffice where a class appears here as a pointer. Files that use these types
// must include their headers themselves, and a change in those headers does not recompile each
// user of this one.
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
// A plain pointer that owns nothing; it is null until the window's constructor has begun.
extern CVDMainWindow *g_mainWindow;
extern bool g_mainWindowClosing;
// A tool paused the AI task scheduler's automatic mode; continueInkVane resumes it.
extern bool aiSchedulerPausedByTool;

// A const object at namespace scope is private to its source file unless it was declared extern
// first. These declarations are what make the definitions in CVDMainWindow.cpp visible elsewhere.
// The lists are built during start-up, so static objects in other source files must not read them
// from their own constructors.
extern const QStringList g_stylizeStyleKeys;
extern const QStringList g_stylizeStyleTextIds;
extern const QStringList g_materialKinds;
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

    // QML finds properties and their notify signals by name at run time. A renamed one still
    // compiles here but breaks the bindings, so the pages must be changed with it. A property
    // without WRITE cannot be assigned from QML.
    Q_PROPERTY(QVariantMap docInfo READ getDocInfo WRITE setDocInfo NOTIFY updateDocInfo)
    // The current page's background as Properties names it: "white", "transparent", a colour
    // "#rrggbb", or the kind of fill.
    Q_PROPERTY(QString pageBackground READ pageBackground NOTIFY pageBackgroundChanged)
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
    // Tool codes shared with QML. They travel as plain integers, for example in
    // leftToolBarChanged, so each number is written out and should keep its meaning; a new tool
    // takes an unused number.
    enum Action {
        // The tool the window starts with: the constructor sets m_curAction to it.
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
        // leftToolBarChanged with a code other than this one sets the loupe mode back to 0.
        LOUPE = 17,
        MULTIPLE_SELECT = 18,
        AIMAGICPEN = 19,
        SHAPE = 20,
        // These two lie far above the tool codes 0 to 20, so that new tools can be added without
        // running into them.
        TEXT_FILE_NAME = 90001,
        TEXT_INPUT_TYPE = 90002
    };
    // Registers the names with Qt's meta-object system, so that code can turn a value into its
    // name and QML can use the names once the type is registered there.
    Q_ENUM(Action)

    enum ScreenOrientationMask {
        // The first four values are single bits and can be combined with or; the remaining three
        // are such combinations.
        ScreenOrientationMaskPortraitTopUp = 2,
        ScreenOrientationMaskPortraitTopDown = 4,
        ScreenOrientationMaskLandscapeLeftUp = 8,
        ScreenOrientationMaskLandscapeRightUp = 16,
        // Both landscape bits: 8 + 16 = 24.
        ScreenOrientationMaskLandscape = 24,
        // All four bits: 2 + 4 + 8 + 16 = 30.
        ScreenOrientationMaskAll = 30,
        // The full mask without PortraitTopDown: 30 - 4 = 26.
        ScreenOrientationMaskAllExceptTopDown = 26
    };
    Q_ENUM(ScreenOrientationMask)

    explicit CVDMainWindow(QWidget *parent = nullptr);
    // Defined in the source file because State is incomplete here; a destructor generated in this
    // header could not delete it through the unique pointer.
    ~CVDMainWindow() override;

protected:
    // The window's state lives in CVDMainWindow_p.h, so that a change to it recompiles
    // the window's own sources only.
    struct State;
    // Created in the constructor's initializer list, so it exists before the constructor body uses
    // it, and it is destroyed after the destructor body has run.
    std::unique_ptr<State> d;
    using DialogOpenFlag = bool State::*;
    // Tool checks: how a variant tells a refusal, and the rules the variants share.
    struct ToolCheckVoice;
    static constexpr int FirstFrameWaitMs = 1000;

    // Each family declares its methods beside their bodies, in mainwindow/<family>/.
#include "CVDMainWindow_core.h"
#include "CVDMainWindow_documents.h"
#include "CVDMainWindow_tools.h"
#include "CVDMainWindow_imaging.h"
#include "CVDMainWindow_content.h"

signals:
    // Signals have no bodies here; Qt's moc writes them. QML listens through handlers named after
    // them, so the spelling is part of the interface and has to match the pages exactly.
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
    // Raised once per path by openArgumentFiles, after buildEditPages, because a signal with no
    // listener yet is simply lost. Other code that raises it has to make sure of the editing page
    // in the same way.
    void menuFileOpenDocumet(const QString &filePath);
    void notifyPuzzleImgSaved(const QString &filePath);
    void notifyPrintImgSaved(const QString &filePath, double scaleValue);
    // After a share result this is raised once the share dialog has been shown, and carries the
    // path of the copy.
    void notifyShareImgSaved(const QString &filePath);
    void notifyOpenFileForAddPic(const QString &filePath, const QString &addType);
    void notifyOpenPicForMakePic(const QString &filePath, const QString &addType);
    void notifyPickedIccProfilePath(const QString &filePath, const QString &sceneType);
    void notifyPickedCustomStylizePicturePath(const QString &filePath, const QString &sceneType);
    void simpleImageProcessEnd(const QString &filePath, const QString &processType, const QString &sourceId);
    void setPict2VideoGetMusic(const QString &filePath, const QString &sceneType);
    // Reaches closeCurrentDocument through a queued connection, so the document is still open when
    // the emitting code goes on.
    void notifyCloseCurProject();
    // Raised by notifyUserOpenNewDocument, which does nothing else; C++ code can announce the
    // request by calling that method.
    void userOpenNewDocument();
    // Passed on from CBatchProcess, whose signal of the same name is joined to this one. The same
    // is done for notifyPresetSave, notifyWatermarkPreset and notifyCropPreset, so parameter
    // changes must be made on both sides.
    void updatePresetModel(const QString &type, const QStringList &list);
    void notifyPresetSave(const QString &type, const QString &filePath);
    void currentDocumentChanged(int index);
    void documentCountChanged(int doc_count);
    void openDocumentFinished();
    void notifyUploadToAlbum();
    void notifyShareImage();
    void notifyPuzzleSave();
    void notifyPuzzlePrint();
    // Joined to the AI scheduler's notifyResultSaved on one side and to onNotitfySaveContent on
    // the other, so raising it by hand has the same effect as a saved result.
    void notitfySaveContent(const QString &strFilePath);
    void refreshIconCache();
    // Handled by textLayerOption from the event loop, not during the emission; the caller cannot
    // count on any result when emit returns.
    void notifyTextLayerOption();
    // Queued like notifyinsertPsdFile. Qt delivers queued events from one sending thread to the
    // window in the order they were posted, so the end notice comes after the layers that thread
    // sent before it.
    void notifyInsertPsdLayerFinish(const QString &strFileName, bool bEnd);
    void notifyInsertPsdLayerCanceled();
    // Goes through a queued connection that copies the two pointers only. The sender must not free
    // or reuse the page or the image after raising it, because the slot has not run yet.
    void notifyinsertPsdFile(IVdPage *pPage, QImageEx *image, int totalLayers, int canvasW, int canvasH, const QString &fileName);
    void notifyCreatePdfDoc();
    // The same rule as for the PSD signal: the image has to live until insertPdfImage has run from
    // the event loop.
    void notifyInsertPdfImage(IVdPage *pPage, QImageEx *image, const QString &docName, bool isObject);
    // Carries no number although its slot is called PdfDocumentCount; the slot has to get what it
    // needs from the window's state.
    void notifyPdfDocumentCount();
    // Width, height and resolution travel as text, so the receiving slot has to convert them. The
    // connection is queued and the image pointer must stay valid until then.
    void notifyInsertEpsImage(QImageEx *image, const QString &width, const QString &height, const QString &resolution, int model);
    // The sibling of notifyInsertEpsImage with its own slot, insertEpsObject. It is queued too,
    // with the same demand on the lifetime of the image.
    void notifyInsertEpsObject(const QString &strFileName, bool isObject, const QString &strObjectType, QImageEx *pImage);
    void notifyProgressTitleChanged();
    void notifyImageProcessProgress(int percent);
    void notifyImageProcessFinished();
    void updateProgressValue(int nChecked, int nAmount);
    void updateProgressFinished();
    void notifySelectTool();
    void notifySelectionOperateChanged();
    // Among the signals the window raises, unlike the similarly named
    // notifyPainterResouceLoadFinish further down; a listener that waits for the native side needs
    // this one.
    void painterResouceLoadFinish();
    void notifyChooseLeftFunc(const QString &funcName);
    // Carries an Action value as an int. The window listens to its own signal here: a value other
    // than LOUPE switches the loupe's click mode off, so a tool change that does not raise it
    // would leave that mode on.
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
    void notifyTransformClicked(const QString &shapekey);
    // The notify signal of isSignOrBezierpen. It has to be raised when the tool or the selected
    // object changes, or bindings to that property keep their old value.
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
    void cloneSourcePicked();
    void notifyLeftToolAdjustPenClicked(const QString &pentype, const QString &penname, const QString &penicon);
    void painterSelectedChanged(int painter_mode);
    // A default argument makes moc register a second, shorter form of the signal without
    // bCallback, so that listeners may connect to either form.
    void notifyDeformToolChanged(const QString &tooltype, const QString &toolname, const QString &iconurl, bool bCallback = false);
    void notifyDeformToolClicked(const QString &tooltype);
    void toolTypeChanged(const QString &toolType);
    void syncSuckerColor(const QString &opkey, const QColor &c);
    void syncSuckerColorConfirm(const QString &opkey, const QColor &c);
    void notifyUpHsvValue(double h, double s, double v, const QString &QmlType);
    void notifyUpCmykValue(double c, double m, double y, double k, double nRatioC, const QString &QmlType);
    void fillColorChanged();
    // Carries the count as an argument and is tied to no property. Bindings to selectObjCount
    // depend on selectObjCountChanged instead.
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
    // Passed on from the batch service. A QJsonObject arrives in QML as an ordinary JavaScript
    // object, as does the QVariantMap used by other signals.
    void notifyCropPreset(const QJsonObject &params);
    void notifyWatermarkPreset(const QJsonObject &para);
    void notifyPercentage(int percent_low, int percent_low_gama, int percent_gama_high, int percent_high);
    void updateFocusBlurParas(int bigW, int bigH, int littleW, int littleH, int imageSize);
    void updateFocusBlurOffsetXY(float offset_x, float offset_y);
    void updateJpegFileSize(int fileSize);
    void notifyUpdateScaleType(int scaletype, int scalevalue);
    void notifyImageToolBarChanged(const QString &type);
    void notifyCutCanvas();
    // The crop frame took this size (a drag of its handles, or the cutting bar).
    void cutterFrameChanged(int width, int height);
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
    // Not the notify signal of a property; bindings to pageBackground are refreshed by
    // pageBackgroundChanged.
    void pageBgUndoredoChanged();
    void pageBackgroundChanged();
    void minVdRightPanel();
    void switchEditPage();
    void switchToHomePage();
    void notifyZoom(const QString &zoomType);
    void dialogClosed();
    void notifyTabAddObjectShowHide();
    void updateLayerListVisiable(bool bVisible);
    void userSelectedCancelOrConfirm(bool bConfirm, const QString &type);
    // The type is optional with default 0, and moc registers the form without it as well, so a
    // listener to that form does not see the type.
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
    void httpPostEnd(const QString &apiType, const QString &strReply);
    void httpLikePostEnd(const QString &mId, int status);
    // The main view shows the login page.
    void loginPageRequested();
    void motionPanelToast(const QString &strContent);
    void notifySysFuncParamFinished();
    // Joined to showInformationBox without a queued flag. Raised on the window's own thread it
    // runs the slot directly; raised on another thread it is queued, so worker code can use it to
    // show a message.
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
    // Also raised when the AI scheduler reports a changed history, through a signal-to-signal
    // connection.
    void aigcContextChanged();
    void replyRetouchSkin(int nCode, const QString &strMsg, const QString &strUrl);
    // Runs the string overload of showTopAIGCParamToolBarPad. The destructor cuts this connection
    // explicitly, so a change to the connect must be repeated there.
    void notifyAigcStatus(const QString &currentStatus);
    void notifyAigcVariationValue(const QString &value);
    // Notifies curDirectory, the folder being browsed through getCurrentFolder. The folder for
    // saving has its own signal, updateSaveFolderInfo.
    void updateFolderInfo();
    // Carries no value, as do the other map properties' signals below. Bindings fetch the whole
    // map again, so one emission after several changed entries is enough.
    void updateDocInfo();
    void updateColorInfo();
    void updateRunCache();
    void updateObjInfo();
    void updateShapeAttribute();
    void updateTextAttribute();
    void updateArtTextAttribute();
    void updatePhantomAttribute();
    void updatePenAttribute();
    // The notify signal of userOperRecord. CUserRecordManage fills the record at load through the
    // same setter that QML uses for the property, so both ways meet in setUserOperRecord.
    void updateUserOperRecord();
    void updateShadowAttribute();
    void updateSaveFolderInfo();
    // This and the following feature signals belong to properties QML can read but not assign. A
    // change made in C++ stays unseen by the pages until the signal is raised.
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
    // Belongs to a property without a setter, while extendVPPanel next to it can be written from
    // QML.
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
    // The upper bound is read-only for QML, whereas both ends of the play range can be assigned
    // there.
    void playRangeMaxChanged();
    void eraseModeChanged();
    void isEnglishSystemChanged();
    void painterBrushSizeChanged();
    void painterBrushOpacityChanged();
    void eraserSizeChanged();
    void eraserOpacityChanged();
    void objectNormalStateChanged();
    // Passes the new value along, unlike most notify signals here. In a QML handler the argument
    // is available under its declared name, updateFansList, which is also the property's name.
    void updateFansListChanged(bool updateFansList);
    // Notifies selectObjCount, whose getter is getSelectedItemCount. Whether the selection may be
    // deleted is a property of its own with its own signal, so a selection change may need both.
    void selectObjCountChanged();
    void selectObjCanDeleteChanged();
    // Passes the colour as text, matching the property's type. The text object's colour is held in
    // a separate property and has a separate signal below.
    void colorSelectorValueChanged(const QString &colorSelectorValue);
    void colorSelectorValueForTextObjectChanged(const QString &colorSelectorValue);
    void exportVideoDlgShowingChanged();
    // A setting of the selected object changed, by its id and its value as text.
    void objectValueUpdate(const QString &strID, const QString &strValue);

    // Names the QML surface keeps for the pages, apart from the signals above that the window
    // raises: no native code raises these. A page may raise one (appMainWindow.name(...)), and
    // the others hear it through Connections on appMainWindow.
    void notifyPainterBrushChanged(const QString &brushPreviewPath);
    void notifyPainterBrushMixedModeChanged(const QString &name, const QString &value, int index);
    void notifyTurnOffMagneticPreview();
    // The caller id and the action come first so that a listener can ignore selections meant for
    // someone else, since each connected page hears each emission.
    void colorSelectionChanged(const QString &strCallerID, const QString &strAction, const QVariantMap &params);
    void gmicRecoryEffect();
    // A person asked for that tab of the right panel elsewhere (the top bar's Canvas);
    // announcements alone leave the panel on the tab the person chose.
    void rightPanelTabRequested(const QString &tab);
    void sliderClose();
    void editImageFromBrowse();
    void nofityLocalAlbumInfo(const QString &albumName, const QString &albumPath, const QString &coverPath, int mediaCount);
    void nofityLocalAlbumInfoFinished(int authorizationStatus);
    void nofityLocalAlbumInfoUpdated(int authorizationStatus);
    void photoChanged();
    // Takes an image pointer from whoever raises it. A signal transfers no ownership, so that side
    // has to keep the image alive while the listeners use it.
    void notifyCreateObjectFinish(QImageEx *pImage, bool isObject, const QString &strObjectType, const QString &strFileName);
    // The constructor connects no slot to it, in contrast to notifyInsertPsdLayerCanceled; an
    // emission reaches the pages that listen and leaves the native side unchanged.
    void notifyInsertPdfImageCanceled();
    // Do not confuse it with painterResouceLoadFinish above: being in this group it is heard when
    // a page raises it, not when C++ finishes a load.
    void notifyPainterResouceLoadFinish();
    void notifyPainterToolActiveAndBrushSizeSetupCompleted();
    void notifyPainterToolActiveAndBrushOpacitySetupCompleted();
    void notifyEraserToolActiveAndBrushSizeSetupCompleted();
    void notifyEraserToolActiveAndBrushOpacitySetupCompleted();
    void notifyAiMagicPenToolActiveAndPenWidthSetupCompleted();
    // Carries the opacity with it, while the similar signals above have no argument and leave
    // their listeners to read the value elsewhere.
    void notifyPaintBucketToolActiveAndOpacitySetupCompleted(int opacity);
    void notifyBrushTypeChange();
    void notifyLassoClicked(const QString &shapekey);
    void notifyPolygonClicked(const QString &shapekey);
    void notifyColorSelectionLoadFinish();
    void notifyGradientInit(bool reset);
    void notifyPainterCololrUp();
    void updateSignColorInfo(const QVariantMap &colorValue);
    void updateCustomColor(const QString &customId, const QVariantMap &colorValue);
    void confirmUpdatePainterBrushColor();
    void confirmUpdatePaintBucketColor();
    void updateTextColor(const QString &action);
    void updatePuzzleFillColor();
    void notifyToSelectedObjectButton();
    void notifySelectAddNewImageButton();
    void updateStrokeParas(double strokeWidth, const QString &strokeColor, int strokeIndex);
    void notifyAddObjectFinish(const QString &objectType);
    void objectInfoBarChanged(const QString &objInfo);
    void imageInfoBarChanged(const QString &imgInfo);
    // A QJsonArray reaches QML as a JavaScript array. objectValueUpdate above is the form for a
    // single value sent as text.
    void objectArrayValueUpdate(const QString &strID, const QJsonArray &array);
    void notifyFontFamilyChanged(const QString &action, int index);
    void notifyAdjustLayerDoCurve();
    void setMoreWaterMarkColor(const QVariantMap &params);
    // A separate signal from notifyShowBinarization; raising one does not raise the other.
    void notifyShowBinarizationDlg();
    void callQmlRefeshCropPreviewImg();
    void notifyUndoRedoUpHistorySelect(int unreIndex);
    void notifyClearCurrentPageFinished();
    void notifyClickRightTabButton();
    void updateHeaderBarDelEnabled(bool enabled);
    void layerDialogClosed();
    void photoImageBottomSheetClosed();
    void canvasDialogClosed();
    void fontSizeDialogClosed();
    void fontFamilyDialogClosed();
    void topToolBarSliderDialogClosed();
    void extendedToolboxClosed();
    void notifyRightPanelTypeChanged();
    void notifyBackPressed();
    void notifyLoginShowOrrerySystem(const QString &inputType);
    void notifyUserHeadImageUpdated(const QString &headImgUrl);
    // The state is in the argument and no property keeps it, so a page created after the emission
    // does not learn it from here.
    void notifyUpNetWorkStatus(bool isOnline);
    void notifyClickedAIImageBtn();
    void notifyClickPicMakePicBtn();
};
