#pragma once

#include "CVDMainWindow.h"
#include "HeldObject.h"
#include "LayerStyleSession.h"
#include "PuzzleSaveCanvas.h"
#include "ShortcutKeyTable.h"
#include "WindowNames.h"

#include <QHash>
#include <QMutex>
#include <QNetworkConfigurationManager>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <QTimer>

#include <array>
#include <atomic>
#include <deque>
#include <map>

class AlbumInfoManager;
class CBackFrame;
class CDragthumb;
class CFuncParamManage;
class CImageWorker;
class CLocalFolderManage;
class CObjectManager;
class CStartUpThread;
class CVDHomeOrrerySystem;
class CVDPresentationWindow;
class CVDTooltip;
class CVDWebDlg;
class CVDWebOrrerySystemDlg;
class DisplayFileSystemModel;
class FileDownloadController;
class FileUpdateRequestController;
class IVdColorSpaceFactory;
class IVdControllerApi;
class MaterialListToolbar;
class QFrame;
class ToolTip;
class WatermarkImageProvider;

// The main window's data members, apart from the public header: only the window's own
// sources (and its tests) include this.
struct CVDMainWindow::State {
    // The canvas view's object information label, which shows the processing percentage.
    QPointer<class QLabel> m_objectInfoLabel;
    // Results of each awaited close by name, so that nested waits read their own.
    QMap<QString, QVariantMap> m_awaitedResults;

    // Shell, material tool bar and partner web system.
    MaterialListToolbar *m_materialListToolbar = nullptr;
    QRect m_toolbarPressRect;
    bool m_materialListToolbarShown = false;
    QString m_materialListType;
    bool m_writingMaterialFlag = false;
    bool m_gradientInit = true;
    bool m_gradientRecord = false;
    bool m_imageClipMode = false;
    // The picture being clipped; gone if it is deleted meanwhile.
    QPointer<CBaseObject> m_objectBeforeAiMagicPen;
    QPointer<CBaseObject> m_aiMagicPenObject;
    // The layer-list id of the picture a magic-pen request was made for.
    QString m_aiMagicPenRequestObjectId;
    // Selections (selmask): the last doInsertSelection key, the popup's type.
    QString m_selectionShapeKey;
    CDragthumb *m_dragThumb = nullptr;
    bool m_cutterVisible[2] = {false, false};
    QString m_openAppType;
    // Made when the online state is first asked: making it loads the network plug-ins.
    QNetworkConfigurationManager *m_networkConfigManager = nullptr;
    bool m_orreryHomeShown = false;
    QPointer<CVDWebDlg> m_weChatLogin;
    bool m_mainViewReady = false;
    bool m_loginPagePending = false;
    // The pending login page waits for the home page's first frame, at most FirstFrameWaitMs.
    bool m_loginAfterFirstFrame = false;
    // The partner dialog releases itself when the user closes it.
    QPointer<CVDWebOrrerySystemDlg> m_orreryDialog;
    bool m_orreryOpened = false;
    CVDHomeOrrerySystem *m_orreryHome = nullptr;
    QPointer<CVDWebOrrerySystemDlg> m_cloudPrintDialog;
    QMap<QString, QWidget *> m_floatingButtons;

    // Folder browsing, temporary files and named threads.
    std::mutex m_photoListMutex;
    std::mutex m_threadMapMutex;
    QMap<QString, CLocalFolderManage *> m_threadMap;
    QString m_lastListedFolder;
    QString m_editTitle;
    std::mutex m_tmpFileMutex;
    // Recent family: guards the filling of the recent-projects models.
    std::mutex m_recentProjectsMutex;
    QVariantMap m_loadingImages;
    QStringList m_tmpFiles;
    CHttpApi *m_httpApi = nullptr;
    QString m_rightPanelCurTabId;
    bool m_folderThreadEnded = false;
    int m_puzzleState = 0;
    bool m_puzzleBtnEnabled = false;
    int m_pageIndex = 0;
    bool m_browseDialogOpen = false;
    bool m_puzzleDialogOpen = false;
    int m_browseIndex = -1;
    QString m_browseSource = QStringLiteral("local");
    QVariantMap m_onlineBrowseList;
    QWidget *m_folderTree = nullptr;
    QWidget *m_browseCtrl = nullptr;
    QPointer<CVDTooltip> m_tooltip; // the tooltip deletes itself when closed
    QImage m_customMaskImage;
    bool m_insertPdfFirst = true;
    QImage m_mainWindowShot;
    QObject *m_puzzleDownload = nullptr;
    QString m_textureOpType;
    int m_zoomKeyState = 0;
    int m_loupeMode = 0;
    QString m_saveFilePath;
    bool m_saveAsFlag = false;
    int m_saveQuality = 100;
    bool m_saveJpegOptions[2] = {false, false};
    // Whether the JPEG options dialog's confirm wrote the file.
    bool m_jpegDialogWritten = false;
    // Set while a closing document is saved: the close itself shows the save went through.
    bool m_savingToClose = false;
    // Every changed document was asked about: the next close goes through.
    bool m_closeConfirmed = false;
    // A request is done again after the convert question's Yes: its checks take it as given.
    bool m_convertAnswered = false;
    bool m_keyFlags = false;
    bool m_isSignOrBezierpen = false;
    WatermarkImageProvider *m_watermarkImageProvider = nullptr;
    WatermarkImageProvider *m_showBigPicProvider = nullptr;
    WatermarkImageProvider *m_dialogColorLevelProvider = nullptr;
    WatermarkImageProvider *m_attributeHistogramProvider = nullptr;
    WatermarkImageProvider *m_colorLevelImageProvider = nullptr;
    // Colour level and scale images; QImage until the extended image class is built.
    std::array<QImage, 5> m_colorLevelImages;
    bool m_colorLevelOpen = false;
    // The levels pictures drawn for the levels adjustment layer page are current.
    bool m_colorScaleReady = false;
    bool m_pageMoreOpen = false;
    bool m_shareImageOpen = false;
    bool m_focusBlurOpen = false;
    bool m_filterDialogOpen = false;
    bool m_shortcutEnabled = true;
    QStringList m_batchImageItems;
    int m_batchSelectCount = 0;
    QString m_batchFilter = QStringLiteral("all_supported");
    WatermarkImageProvider *m_cropPreviewImageProvider = nullptr;
    WatermarkImageProvider *m_watermarkPreviewImageProvider = nullptr;
    int m_batchCurIndex = -1;
    bool m_cropPreviewOpen = false;
    std::array<std::array<int, 256>, 5> m_histograms{};

    // Flags, property values and the frameless shell.
    bool m_documentLoading = false;
    bool m_isEnglishSystem = false;
    bool m_isMaximized = true;
    bool m_asyncImageProcessing = false;
    int m_painterBrushSize = 75;
    int m_painterBrushOpacity = 100;
    int m_eraserSize = 20;
    int m_eraserOpacity = 100;
    bool m_updateFansList = false;
    QString m_pageMoreType;
    bool m_rawImageOption = false;
    QString m_openImagePath;
    bool m_epsFlags[2] = {false, false};
    QString m_epsName;
    bool m_editState = false;
    QString m_dropImageName;
    int m_cropScale[2] = {0, 0};
    // The page each page that holds the window came from, by the holding page's index.
    QHash<int, int> m_returnPages;
    std::function<int(CVDCreateGuideDlg *)> m_guideDialogRunner;
    uint m_userInfoMsgId = 0;
    int m_resizeBorder = 5;
    bool m_mousePressed = false;
    QPoint m_pressPos;
    QRect m_pressGeometry;
    QPoint m_pressLocal;
    int m_resizeRegion = 8;
    bool m_cutCanvasFlag = true;
    QFrame *m_mainFrame = nullptr;
    QList<CVDGraphicsView *> m_viewList;
    CVDGraphicsView *m_graphicsView = nullptr;

    // Dialog host, QML view and core library.
    QMap<QString, QWidget *> m_dialogMap;
    QMap<QString, QVector<QWidget *>> m_dialogStackMap;
    QMap<QString, bool> m_keptDialogMap;
    QMap<QString, bool> m_awaitedDialogMap;
    // Hosted pages shown as modal and not closed since.
    QSet<QString> m_modalPages;
    // Pages whose last show failed to load: a wait for one answers at once.
    QSet<QString> m_unloadedPages;
    QVariantMap m_modalResults;
    QMap<QString, QQuickWidget *> m_quickDialogMap;
    QQuickWidget *m_quickWidget = nullptr;
    IFramework *m_framework = nullptr;
    bool m_textLayerOption = false;
    bool m_fileModified = false;
    QWidget *m_colorPicker = nullptr;
    CUserRecordManage *m_userRecordManage = nullptr;
    QString m_curDirectory;
    QString m_appSaveDir;
    QString m_colorSelectorValue;
    QString m_colorSelectorValueForTextObject;
    bool m_exportVideoDialogShowing = false;
    bool m_progressDialogShowing = false;
    QTimer m_motionPlayTimer;
    bool m_isVPEditing = false;
    int m_vpAnimatedType = -1;
    QVariantList m_animatedPortraitList;
    int m_animatedPortraitIndex[2] = {-1, -1};
    QList<QImage> m_portraitExportFrames;
    QImage m_exportGifImage;
    short m_extendVPPanelFlags = 0;
    int m_floatSliderValue = 0;
    QRectF m_inputRect;
    QString m_searchInputText;
    int m_viewZoomIndex = 9;
    int m_viewZoomFlags[2] = {0, 0};
    QImage m_providerImage;
    QVariantMap m_docDefaultMap;
    QVariantMap m_toolColorParams;
    QVariantMap m_runCache;
    // Imaging family: uploaded temp file of an online job -> the layer-list ids of the
    // objects waiting for its result, oldest first.
    QHash<QString, QStringList> m_onlineJobs;
    double m_popupX = 0;
    double m_popupY = 0;
    double m_popupH = 0;
    std::shared_ptr<FileDownloadController> m_downloadController;
    std::shared_ptr<FileUpdateRequestController> m_updateRequestController;

    // Lists and models, children of the window (initListModels); those of features not
    // built yet stay null and are published as null.
    CLayerController *m_layerController = nullptr;
    CLayerController *m_layerSelectedController = nullptr;
    CObjectListModel *m_documentListModel = nullptr;
    CObjectListModel *m_shortcutsModel = nullptr;
    CObjectListModel *m_historyListModel = nullptr;
    CObjectListModel *m_photoListModel = nullptr;
    CObjectListModel *m_audioListModel = nullptr;
    CObjectListModel *m_adjustPenListModel = nullptr;
    CObjectListModel *m_userMessageModel = nullptr;
    QMap<QString, CObjectListModel *> m_textMaterialListModels;
    QMap<QString, CObjectListModel *> m_textMaterialItemModels;
    QMap<QString, CObjectListModel *> m_materialListModels;
    QMap<QString, CObjectListModel *> m_materialItemModels;
    MaterialListModels *m_materialModels = nullptr;
    ShortcutKeyTable m_shortcutRecords;
    std::deque<int> m_shortcutChanges;
    std::deque<QByteArray> m_shortcutDeletes;
    CObjectListModel *m_recentFileRecordsModel = nullptr;
    CObjectListModel *m_fileRecordsModel = nullptr;
    CObjectListModel *m_motionItemModel = nullptr;
    CObjectListModel *m_transferFileListModel = nullptr;
    CObjectListModel *m_transferFileItemModel = nullptr;
    ToolTip *m_qmlToolTip = nullptr;
    AlbumInfoManager *m_localAlbumInfoManager = nullptr;
    bool m_pasteFlag = false;
    int m_pasteOffset = 0;

    // Objects, tool records and cursors.
    QMap<QString, CVDRootObject *> m_objectMap;
    QVariantMap m_penAttribute;
    QVariantMap m_shapeAttribute;
    QVariantMap m_textAttribute;
    QVariantMap m_arttextAttribute;
    QVariantMap m_phantomAttribute;
    QVariantMap m_userRecordMap;
    QMutex m_userRecordMutex;
    int m_userRecordDirtyCount = 0;
    QVariantMap m_shadowAttribute;
    bool m_showRuler = false;
    QString m_cursorName = QStringLiteral("init");
    int m_cursorAngle = 0;
    int m_penCursorSize = 0;
    QCursor m_penCursor{Qt::ArrowCursor};
    QMap<QString, QCursor> m_cursorMap;
    bool m_restoreCentered = true;
    QString m_currentPageName;
    bool m_objectListAutoRefresh = true;
    int m_blankObjectIndex = 1;
    std::array<int, 9> m_effectLayerIndex{{1, 1, 1, 1, 1, 1, 1, 1, 1}};
    HeldObject m_adjustLayer;
    // An adjustment layer's parameters before the first preview of an editing pass, and
    // whose they are (null: none taken).
    QString m_savedLayerJson;
    QString m_savedLayerJsonObj;
    QVariantMap m_otherParams;
    // The object whose parameters m_otherParams holds (its id).
    QString m_otherParamsObjId;
    // Opacity before the previews of a slider drag, and whose it is (empty: none taken).
    int m_opacityBeforeEdit = 100;
    QString m_opacityObjId;
    QVariantMap m_textParams;
    // Text family: the "startview" snapshot kept for "cancel", and whose it is.
    QVariantMap m_textCancelParams;
    QString m_textParamsObjId;
    // The text whose glyph colour a fill preview shows (empty: no preview open).
    QString m_textFillPreviewId;
    QWidget *m_maskObject = nullptr;
    int m_penKind = 0;
    int m_penCursorWidth = 0;
    bool m_delEnabled = true;
    QPointF m_imgInsertPos;
    bool m_materialDownloaded = false;
    CVdColorspaceUIControl *m_colorspaceControl = nullptr;
    CObjectListModel *m_rgbProfileModel = nullptr;
    CObjectListModel *m_cmykProfileModel = nullptr;
    DisplayFileSystemModel *m_fileSystemModel = nullptr;
    // Found by its object name in the main view; the QML tree owns it.
    QPointer<CDrawPanel> m_drawPanel;
    QPointer<CMultiPageNavigationBar> m_pageBar;
    QString m_orreryClassType;
    QString m_inputType;
    QVariantMap m_progressDialogParam;
    QVariantMap m_messageBoxParam;
    // The document an open put off to ask whether the current one is saved first.
    struct PendingOpen {
        QString path;
        bool clear = false;
    };
    PendingOpen m_pendingOpen;
    // Never empty: an answer with nobody installed does nothing.
    std::function<void(const QString &)> m_messageBoxReply = [](const QString &) {};
    HeldObject m_lastSelectedItem;
    int m_selectObjCount = 0;
    bool m_selectionSuppressed = false;
    // A page switch the window makes itself is reported back by the engine.
    bool m_pageSwitchReporting = false;
    // The window resizes the scene itself and keeps the zoom.
    bool m_keepZoomWhileSizing = false;
    int m_curAction = SELECT;
    int m_recordedAction = SELECT;
    QString m_keyText;
    bool m_spaceRoaming = false;
    QVariant m_painterParam;
    QVariant m_cacheParam;
    bool m_penSizePreview = false;
    bool m_mousePressFlag = false;
    bool m_previewDialogOpen = false;
    QRect m_normalGeometry;
    QRect m_geometryBeforeMinimize;
    // The page's fill before the first preview of a page fill; owned.
    CPageBgProp *m_pageBgProp = nullptr;
    QTimer *m_delayTimer = nullptr;
    bool m_colorPickerOpen = false;
    int m_zoomIndexMax = 18;
    int m_zoomIndex = 9;
    // The page is shown at one of the fits; a resize of the window fits it again.
    bool m_viewFitted = false;
    QVariantList m_zoomModel;
    QImage m_maskSetupImage;
    // The mask set-up's layer alpha without its mask, when the offered mask is the layer's own
    // look: OK then applies that look divided by it, so that the alpha is not applied twice.
    QImage m_maskSetupOwnAlpha;
    QPointF m_lastScenePos;
    QVariantMap m_newDocumentParams;
    QVariantMap m_cutterParams;
    QVariantMap m_selectionInfo;
    int m_newDocumentState = 1;
    std::map<QString, int> m_effectTypes;
    QVariantMap m_toolParams;
    QVariantMap m_lastImageSelectParams;
    QVariantList m_eduObjValue;
    QVariantList m_eduObjSettingList;
    QVariantList m_dynamicSettingList;
    QVariantList m_motionSettingList;
    QVariantList m_iconModelList;
    QVariantList m_adjustPenModelList;
    std::array<int, 256> m_binaryColorHistogram{};

    // Presentation, painter engine, loading and workers.
    // Made on first use, kept for later shows; a child of the window.
    CVDPresentationWindow *m_presentation = nullptr;
    int m_playRangeFrom = 1;
    int m_playRangeTo = -1;
    int m_playRangeMax = 1;
    bool m_drawingMotionPath = false;
    HeldObject m_motionPathOwner;
    QVariantMap m_imageProcessResults[2];
    IVdControllerApi *m_painterController = nullptr;
    QObject *m_pdfLoader = nullptr;
    QSemaphore m_painterLoadDone{0};
    bool m_painterLoadStarted = false;
    std::atomic<int> m_loadHandshake{0};
    // PDF, EPS and RAW opening: the cancel and the outcome, apart from the hand-shake.
    std::atomic<bool> m_importCancelled{false};
    std::atomic<bool> m_importCompleted{false};
    struct PendingEps {
        bool pending = false;
        bool asObject = false;
        QString objectType;
        QString path;
    };
    PendingEps m_pendingEps;
    int m_settleDelayMs = SettleDelayMs;
    int m_epsFromType = 0;
    HeldObject m_currentObject;
    bool m_painter_resouce_loaded = false;
    bool m_switchingTool = false;
    bool m_eraseMode = false;
    std::function<void(bool)> m_loadFinishedCallback;
    std::function<void(bool)> m_afterOpenCallback;
    bool m_afterOpenPending = false;
    QString m_editImagePath;
    int m_afterLoadState = 1;
    bool m_epsInserted = false;
    CImageWorker *m_imageWorker = nullptr;
    CAdvanceRawReader *m_rawReader = nullptr;
    CFuncParamManage *m_funcParamManage = nullptr;
    CObjectManager *m_objectManager = nullptr;
    int m_progressDialogType = 0;
    CBackFrame *m_backFrame = nullptr;
    std::function<bool()> m_onlineQuery;
    // The right release that last opened a shape menu: the filter and the widget both
    // pass the same release on.
    ulong m_shapeMenuReleaseTime = 0;
    bool m_layerSelectionSync = true;
    bool m_layerListRebuilding = false;
    bool m_insertingImage = false;
    QString m_mainObjId;
    bool m_insertPageFlag = true;
    QVariantMap m_painterParamRecord;
    QVariantMap m_painterBrushTables[3];
    QString m_painterBrushTableKey;
    int m_painterState = 0;
    int m_animatedPortraitEdit = -1;
    HeldObject m_animatedPortraitObject;
    bool m_extendVPPanel = false;
    // The portrait panel's state besides the properties.
    int m_vpEditedPortrait = -1;
    bool m_vpPanelResizePending = false;
    QVariantMap m_portraitExportInfo;
    // Published on the export dialog and the main view; owned by the window.
    class CVDAnimatedController *m_animatedController = nullptr;
    class CVDSoundController *m_soundController = nullptr;
    class CVDSoundMaterial *m_soundMaterial = nullptr;
    // Puzzle family: the open save canvas and the scaling jobs by source id (guarded by
    // m_tmpFileMutex).
    std::unique_ptr<PuzzleSaveCanvas> m_puzzleCanvas;
    QString m_puzzleCanvasError;
    QMap<QString, QPointer<class CSimpleImageProcessThread>> m_simpleProcessJobs;
    QString m_savedCursorName;
    int m_savedCursorRotated = 0;
    int m_viewMarginTop = 0;
    int m_viewMarginLeft = 0;
    int m_viewMarginExtra = 0;
    bool m_editPagesBuilt = false;
    bool m_editPagesQueued = false;
    QString m_unsavedInfoPath;
    CStartUpThread *m_startUpThread = nullptr;
    bool m_aiMagicPenMaskFlag = false;
    // Tool-mode machine, tool cursors and the deferred layer-style step.
    QString m_subToolName;
    bool m_restoreAiMagicPenTool = false;
    LayerStyleSession m_layerStyle;
    int m_layerStyleDelayMs = LayerStyleDelayMs;

    // Opening files: the colour factory handed to every loaded picture, and the open-road state.
    // QImageEx::LoadDamage of the last background load.
    std::atomic<int> m_lastLoadDamage{0};
    IVdColorSpaceFactory *m_colorSpaceFactory = nullptr;
    std::atomic<int> m_lastLoadPercent{-1};
    bool m_recoveryPending = true;
    int m_insertCascadeCount = 0;
    QString m_namedBase;
    int m_namedCounter = 1;

    // Small state of the QML interface that only QML reads and writes.
    QVariantMap m_objInfo;
    bool m_spaceMoveState = false;
    bool m_newDocumentFlag = false;
    bool m_tabAddObject = true;
    bool m_confirmOperation = true;
    bool m_dragOpen = false;
    bool m_browseOpen = false;
    bool m_traverseSubdirs = false;
    bool m_startUpComplete = false;

    // Document names handed out by doNewDocument; the counter is shared with the open road.
    QMap<QString, int> m_usedDocumentNames;
    int m_unnamedCounter = 1;
    // The view that was current when a portrait edit began; closing the edit returns to it.
    int m_portraitReturnViewIndex = -1;
};
