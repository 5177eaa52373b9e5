/*
 * Builds the main window, takes it down, and holds core paths the rest of it leans on. The
 * constructor prepares shared services, loads the QML scene and wires signals to slots, while
 * several requests wait behind FirstFrameGate. Files named at start or handed over later reach
 * openArgumentFiles after a short delay, and it raises menuFileOpenDocumet for the editing page.
 * The destructor takes things apart in a set order: views, threads, framework link, workers, then
 * settings. forgetObject and forgetDocument must run before the objects are freed, since members
 * refer to them by pointer or by address text.
 */
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CAIGCController.h"
#include "CAITaskScheduler.h"
#include "CPadController.h"
#include "CVdColorspaceUIControl.h"
#include "IVdColorSpaceFactory.h"

#include "CAdvanceRawReader.h"

#include "CFuncParamManage.h"
#include "CStartUpThread.h"
#include "upgradeBusinessImp.h"

#include "AutosaveNotice.h"
#include "CBaseObject.h"
#include "CBatchProcess.h"
#include "CHttpApi.h"
#include "CMaterialController.h"
#include "CImageWorker.h"
#include "CObjectManager.h"
#include "CUserRecordManage.h"
#include "CSelectionObject.h"
#include "CShapeToolController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDLocalizeManager.h"
#include "CVDMsgBoxQueue.h"
#include "CVDPackageDownloadController.h"
#include "CVDRootObject.h"
#include "CVDTooltip.h"
#include "CVDTranslator.h"
#include "CVDWebDlg.h"
#include "CVDWebOrrerySystemDlg.h"
#include "MainWindowBridgeHost.h"
#include "MainWindowPanelHost.h"
#include "EngineCodes.h"
#include "FileDownloadController.h"
#include "FirstFrameGate.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "IconImageProvider.h"
#include "KeyboardFocusKeeper.h"
#include "ImageProvider.h"
#include "Log.h"
#include "MainViewEngine.h"
#include "PainterEngine.h"
#include "PlatformPaths.h"
#include "PlatformSingleInstance.h"
#include "ToolTip.h"
#include "WatermarkImageProvider.h"

#include "CPageBgProp.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QMessageBox>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

// Set early in the constructor, before the parts are built, so code that runs while they are being
// made can already reach the window.
CVDMainWindow *g_mainWindow = nullptr;
bool g_mainWindowClosing = false;
bool aiSchedulerPausedByTool = false;

// Paired by index with g_stylizeStyleTextIds: entry 1, "composition_vii", is labelled by entry 1
// there, "IDS_ITEM_STYLIZE_COMPOSITION". Both hold nine entries, so a style must be added to or
// removed from both at the same place.
const QStringList g_stylizeStyleKeys{
    QStringLiteral("candy"),   QStringLiteral("composition_vii"), QStringLiteral("feathers"),
    QStringLiteral("la_muse"), QStringLiteral("mosaic"),          QStringLiteral("starry_night"),
    QStringLiteral("scream"),  QStringLiteral("wave"),            QStringLiteral("udnie")};
const QStringList g_stylizeStyleTextIds{
    QStringLiteral("IDS_ITEM_STYLIZE_CANDY"),        QStringLiteral("IDS_ITEM_STYLIZE_COMPOSITION"),
    QStringLiteral("IDS_ITEM_STYLIZE_FEATHERS"),     QStringLiteral("IDS_ITEM_STYLIZE_LA_MUSE"),
    QStringLiteral("IDS_ITEM_STYLIZE_MOSAIC"),       QStringLiteral("IDS_ITEM_STYLIZE_STARRY_NIGHT"),
    QStringLiteral("IDS_ITEM_STYLIZE_SCREAM"),       QStringLiteral("IDS_ITEM_STYLIZE_WAVE"),
    QStringLiteral("IDS_ITEM_STYLIZE_UDNIE")};
const QStringList g_materialKinds{QStringLiteral("picture"), QStringLiteral("sticker"), QStringLiteral("magic"),
                                  QStringLiteral("frame"), QStringLiteral("animation")};
const QString g_imageCombinePage = QStringLiteral("VdImageCombine");

namespace {

// Milliseconds between receiving file paths and opening them. The timer also means the opening
// runs from the event loop, after the caller has returned.
constexpr int ArgumentDelayMs = 100;
// Both hand-over values are treated alike by onHandoverMessage; other values are ignored there.
constexpr int HandoverFirst = 2000;
constexpr int HandoverSecond = 2001;

// The %1 takes the frame's object name. The selector matches on that name, so the text put in here
// and the one given to setObjectName must stay equal or the border and background vanish.
const char MainFrameStyle[] = "QFrame#%1 { background:#000000; border-width: 1px; border-style: solid; "
                              "border-top-right-radius: 8px; border-top-left-radius: 8px; border-color: #8D8D8D; }";

} // namespace

// The order of the steps matters: the framework and settings come first, then the view and the
// image providers, then the QML source, and the framework's callbacks are registered after the
// scene has loaded. Work that can wait is handed to the first-frame gate.
CVDMainWindow::CVDMainWindow(QWidget *parent)
    : QWidget(parent)
    , QQuickImageProvider(QQmlImageProviderBase::Image)
    , d(std::make_unique<State>())
{
    // The hand-over arrives over the local server (onHandoverMessage); keep the message
    // values only.
    d->m_userInfoMsgId = 0;
    g_mainWindow = this;
    d->m_viewZoomIndex = d->m_zoomIndex;
    d->m_curAction = SELECT;
    d->m_cursorName = QStringLiteral("init");

    // Without the system frame the window has no title bar or resize border of its own; the
    // minimize hint is still passed to the window system.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    // A static setting for Qt Quick windows of the whole process, so it is made before the QML
    // view below is created.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);

    d->m_mainFrame = new QFrame;
    d->m_mainFrame->setObjectName(QStringLiteral("mainframe"));
    d->m_mainFrame->setStyleSheet(QString::fromLatin1(MainFrameStyle).arg(QStringLiteral("mainframe")));
    d->m_mainFrame->setContentsMargins(0, 0, 0, 0);

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setSpacing(0);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(d->m_mainFrame);

    CVDTranslator *translator = CVDTranslator::GetInstance();
    CVDAppInstance *appInstance = CVDAppInstance::GetInstance();
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    CVDLocalizeManager::GetInstance()->setLocalizeInterface(translator);

    d->m_isEnglishSystem = setting->isEnglish();
    d->m_showRuler = setting->getShowRuler() == QLatin1String("y");
    appInstance->setMainWindow(this);
    new MainWindowBridgeHost(this);
    new MainWindowPanelHost(this);
    d->m_objectManager = new CObjectManager(this);
    d->m_objectManager->setParent(this);

    // The framework may be null. It is tested before each use here, and GetCurrentPage then
    // returns null as well.
    d->m_framework = GetFramework();
    // The same limit goes to the settings and, below, to the framework; change both numbers
    // together or the two disagree.
    setting->setUndoLimit(1000);
    if (d->m_framework) {
        d->m_framework->registerAppSetting(setting);
        d->m_framework->registerShapeToolController(appInstance->getShapeToolController());
        d->m_framework->setUndoLimit(1000);
        d->m_framework->setOption(FrameworkOption::StartSwitch1, 0);
        d->m_framework->setOption(FrameworkOption::StartSwitch2, true);
        d->m_framework->setOption(FrameworkOption::StartSwitch3, true);
        d->m_framework->setOption(FrameworkOption::StartSwitch4, true);
        d->m_framework->setOption(FrameworkOption::StartSwitch5, 0);
    }

    initLeftPanelParam();
    // winId() makes Qt create the native window now if it does not exist yet, so the handle is
    // valid although nothing has been shown.
    appInstance->setMainWindowHandle(winId());

    // The update check (when asked for) and the automatic login run off this thread; the
    // update side is made here so that it belongs to this thread. Their requests, the
    // parameter loads and the system report below go out after the first frame.
    upgradeBusinessImp::GetInstance();
    // Connected before the thread below starts, so a signal raised while it runs already finds its
    // slot.
    connect(setting, &CVDAppSetting::showLoginDialog, this, &CVDMainWindow::onShowLoginDialog);
    d->m_startUpThread = new CStartUpThread;
    d->m_startUpThread->setMainWindow(this);
    d->m_startUpThread->start(QThread::InheritPriority);
    FirstFrameGate *gate = FirstFrameGate::instance();
    d->m_funcParamManage = CFuncParamManage::GetInstance();
    // The finish signal is connected before the load is asked for in the gate's callback, so a
    // quick answer is not missed.
    connect(d->m_funcParamManage, &CFuncParamManage::loadSysFuncParamFinished, this,
            &CVDMainWindow::onLoadSysFuncParamFinished);
    gate->whenOpen(this, [this] { d->m_funcParamManage->loadSysFuncParam(); });

    d->m_graphicsView = createGraphicsView(nullptr);

    // Has no parent at first. It receives the QML widget further down and is then set on the main
    // frame, which takes ownership of both.
    auto *viewLayout = new QVBoxLayout;
    viewLayout->setSpacing(0);
    viewLayout->setContentsMargins(0, 0, 0, 0);

    if (!d->m_httpApi) {
        d->m_httpApi = new CHttpApi;
        connect(d->m_httpApi, &CHttpApi::notifyEndReportSysInfo, this, &CVDMainWindow::onEndReportSysInfo);
    }
    gate->whenOpen(this, [this] { d->m_httpApi->reportSysInfo(); });

    setCursor(Qt::PointingHandCursor);

    // The process-wide download service goes with the window.
    d->m_downloadController = std::shared_ptr<FileDownloadController>(FileDownloadController::instance());

    d->m_qmlToolTip = new ToolTip(this);
    // The hover tip's window is built when it is first shown.
    new KeyboardFocusKeeper(this);
    // Ctrl+W: the editing page's close of the current document.
    connect(this, &CVDMainWindow::notifyCloseCurProject, this, &CVDMainWindow::closeCurrentDocument,
            Qt::QueuedConnection);
    initQmlView();
    connect(d->m_downloadController.get(), &FileDownloadController::downloadTest, this,
            &CVDMainWindow::OnDownloadResult);
    initTextMaterialListModel();
    if (CMaterialController *materials = appInstance->getMaterialController()) {
        connect(materials, &CMaterialController::notifyUpdateMaterialModel, this,
                &CVDMainWindow::onNotifyUpdateMaterialModel);
        connect(materials, &CMaterialController::notifyUpdateMaterialModelProperty, this,
                &CVDMainWindow::onNotifyUpdateMaterialModelProperty);
        connect(materials, &CMaterialController::notifyMessageSendResult, this,
                &CVDMainWindow::onNotifyMessageSendResult);
        connect(materials, &CMaterialController::notifyMaterialDownloadFinished, this,
                &CVDMainWindow::onNotifyMaterialDownloadFinished);
    }
    CPadController *pad = appInstance->getPadController();
    // Two links can be missing here, the controller and its scheduler. The condition folds both
    // into one null test.
    if (CAITaskScheduler *scheduler = pad ? pad->aiTaskScheduler() : nullptr) {
        // A finished picture is loaded like a file and tagged "imageForAIGC". The window is the
        // context object, so the connection ends when the window goes.
        connect(scheduler, &CAITaskScheduler::notifyInsertResult, this,
                [this](const QString &path) { doLoadImage(path, QStringLiteral("imageForAIGC"), QString()); });
        connect(scheduler, &CAITaskScheduler::notifyResultSaved, this, &CVDMainWindow::notitfySaveContent);
        connect(scheduler, &CAITaskScheduler::notifyHistoryChanged, this, &CVDMainWindow::aigcContextChanged);
        // The dialog is shown first, as large as the screen, and the signal with the path follows,
        // so a listener inside the dialog exists by the time it is raised.
        connect(scheduler, &CAITaskScheduler::notifyShareResult, this, [this](const QString &dialog, const QString &copy) {
            CVDAppSetting *setting = CVDAppSetting::GetInstance();
            doShowDialog(dialog, QStringLiteral("picResource=shareQRCode"), true, 0, 0, setting->getScreenWidth(),
                         setting->getScreenHeight(), true);
            emit notifyShareImgSaved(copy);
        });
    }
    // From here on the QML widget is used without a null test; initQmlView must have left one in
    // place.
    d->m_quickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    d->m_quickWidget->engine()->addImageProvider(QStringLiteral("CodeImg"), new ImageProvider(this));
    d->m_quickWidget->engine()->addImageProvider(QStringLiteral("icon"), new IconImageProvider);
    // Owned by the engine like the others; the pointer kept here is borrowed, for handing over new
    // pictures later. The same holds for the colour level provider below.
    d->m_attributeHistogramProvider = new WatermarkImageProvider;
    d->m_quickWidget->engine()->addImageProvider(QStringLiteral("AttributeHistogram"), d->m_attributeHistogramProvider);
    d->m_colorLevelImageProvider = new WatermarkImageProvider;
    d->m_quickWidget->engine()->addImageProvider(QStringLiteral("ColorLevelImage"), d->m_colorLevelImageProvider);
    d->m_quickWidget->setAttribute(Qt::WA_AcceptTouchEvents);
    // Its scene is opaque and covers it wholly: the frame and the window need not paint
    // beneath it first.
    d->m_quickWidget->setAttribute(Qt::WA_OpaquePaintEvent);
    d->m_quickWidget->setSource(MainViewEngine::mainViewUrl());
    // Each QML error gets its own message box, and construction goes on afterwards even if the
    // scene could not be created.
    for (const QQmlError &error : d->m_quickWidget->errors()) {
        qDebug() << error.description();
        QMessageBox::warning(nullptr, QStringLiteral("error"), error.description(), QMessageBox::Ok);
    }
    viewLayout->addWidget(d->m_quickWidget);
    d->m_mainFrame->setLayout(viewLayout);

    if (d->m_framework) {
        d->m_framework->setSkinPath(setting->getSkinPath(false));
        // From here the framework may call back into this window. Registering after the scene has
        // loaded keeps early callbacks from reaching a half-built view; the destructor removes the
        // registration if it is still this window's.
        d->m_framework->registerNotify(this);
    }
    new AutosaveNotice(this);

    initToolBarDialogs();

    // The values a new document starts from: 1280 by 720, ratio 300, a white background and colour
    // space 0.
    d->m_docDefaultMap = QVariantMap{{QStringLiteral("docWidth"), 1280},
                                  {QStringLiteral("docHeight"), 720},
                                  {QStringLiteral("docRatio"), 300},
                                  {QStringLiteral("docBgColor"), QStringLiteral("white")},
                                  {QStringLiteral("docColorSpace"), 0}};

    initToolColorParams();
    // The cursors are built with the editing page (buildEditPages), after the first frame.
    buildStylizePreviewList();
    buildAdjustPenModel();

    // Never larger than the desktop: a small one would crop the window.
    setMinimumSize((SmallestWindow * setting->getObjectWidthRatio())
                       .boundedTo(QSize(setting->getScreenWidth(), setting->getScreenHeight())));

    d->m_mousePressed = false;
    d->m_resizeRegion = 8;
    writeLog(QStringLiteral("Main Thread:") + QString::number(quintptr(QThread::currentThreadId())));

    // showTopAIGCParamToolBarPad has overloads, so the one taking a string is picked by type. The
    // disconnect in the destructor has to name the same one.
    connect(this, &CVDMainWindow::notifyAigcStatus, this,
            qOverload<const QString &>(&CVDMainWindow::showTopAIGCParamToolBarPad));
    if (CVDPackageDownloadController *packages = appInstance->getPackageDownloadController()) {
        // A borrowed pointer: the window's shared pointer decides how long the service lives.
        packages->setDownloadController(d->m_downloadController.get());
        // The list was built once above; an installed package builds it anew through the same
        // method.
        connect(packages, &CVDPackageDownloadController::stylizeInstalled, this,
                &CVDMainWindow::buildStylizePreviewList);
    }

    d->m_selectionInfo = CSelectionObject::emptyRegionInfo();

    // The move comes before the records are read, so that the read can find what was carried over.
    if (hasOldRecentProjectsData())
        recentProjectsDataMigration();
    readingFileRecords(8);
    loadShortcutKeyTable();

    // A queued signal stores copies of its arguments and looks their types up by name. Without
    // these registrations a queued emission carrying such a pointer would be dropped at run time.
    qRegisterMetaType<QImageEx *>("QImageEx*");
    qRegisterMetaType<IVdPage *>("IVdPage*");
    // Queued like the other document insertions below: the slot runs later from this window's
    // event loop, whichever thread raised the signal.
    connect(this, &CVDMainWindow::notifyTextLayerOption, this, &CVDMainWindow::textLayerOption, Qt::QueuedConnection);
    connect(this, &CVDMainWindow::notifyInsertPsdLayerFinish, this, &CVDMainWindow::insertPsdLayerFinish,
            Qt::QueuedConnection);
    connect(this, &CVDMainWindow::notifyInsertPsdLayerCanceled, this, &CVDMainWindow::insertPsdLayerCanceled,
            Qt::QueuedConnection);
    // The queue copies the page and image pointers, not what they point to. Both objects must
    // still exist when the slot runs.
    connect(this, &CVDMainWindow::notifyinsertPsdFile, this, &CVDMainWindow::insertPsdFile, Qt::QueuedConnection);
    d->m_materialListToolbarShown = false;
    // Asks the server for the list when no copy is kept.
    gate->whenOpen(this, [this] { selectMaterialList(QStringLiteral("new_create"), 0); });
    connect(this, &CVDMainWindow::notifyInsertPdfImage, this, &CVDMainWindow::insertPdfImage, Qt::QueuedConnection);
    connect(this, &CVDMainWindow::notifyPdfDocumentCount, this, &CVDMainWindow::PdfDocumentCount,
            Qt::QueuedConnection);
    connect(this, &CVDMainWindow::notifyCreatePdfDoc, this, &CVDMainWindow::createPdfDoc, Qt::QueuedConnection);
    connect(this, &CVDMainWindow::notifyShowMessage, this, &CVDMainWindow::showInformationBox);
    // Whichever road shows another tool on the left bar, the loupe's clicks stop with it.
    connect(this, &CVDMainWindow::leftToolBarChanged, this, [this](int action) {
        if (action != LOUPE)
            d->m_loupeMode = 0;
    });
    CBatchProcess *batch = CBatchProcess::GetInstance();
    // Makes this window the one a batch run reports to; the destructor stops the run and clears
    // the host, provided it is still this window.
    batch->setHost(this);
    connect(batch, &CBatchProcess::notifyShowMessage, this, &CVDMainWindow::showInformationBox);
    connect(batch, &CBatchProcess::notifyShowOpenMessage, this, &CVDMainWindow::showOpenMessageBox);
    // Signal joined to signal: the batch service's announcements go out again as the window's own,
    // so QML needs to listen to one object.
    connect(batch, &CBatchProcess::updatePresetModel, this, &CVDMainWindow::updatePresetModel);
    connect(batch, &CBatchProcess::notifyPresetSave, this, &CVDMainWindow::notifyPresetSave);
    connect(batch, &CBatchProcess::notifyWatermarkPreset, this, &CVDMainWindow::notifyWatermarkPreset);
    connect(batch, &CBatchProcess::notifyCropPreset, this, &CVDMainWindow::notifyCropPreset);
    connect(this, &CVDMainWindow::notifyInsertEpsImage, this, &CVDMainWindow::insertEpsImage, Qt::QueuedConnection);
    connect(this, &CVDMainWindow::notifyInsertEpsObject, this, &CVDMainWindow::insertEpsObject,
            Qt::QueuedConnection);
    d->m_rawReader = new CAdvanceRawReader(this);
    connect(d->m_rawReader, &CAdvanceRawReader::notifyFailedMessage, this, &CVDMainWindow::showInformationBox);
    connect(setting, &CVDAppSetting::desktopSizeChanged, this, &CVDMainWindow::slotScreenSizeChanged);

    writeLog(QStringLiteral("load_painter_resource path=") + setting->getPainterPath());
    d->m_painterController = create_vdcontroller_ex(setting->getPainterPath(), setting->getPath());
    // Options and resources are set up once a controller was really created. A load that was
    // started is waited for in the destructor.
    if (d->m_painterController) {
        d->m_painterController->setOption(1, true);
        load_painter_resource_impl();
    }

    // Created without a parent, so the destructor has to stop and delete it.
    d->m_imageWorker = new CImageWorker;
    connect(d->m_imageWorker, &CImageWorker::notifyImageProcessing, this, &CVDMainWindow::stopProgressBar);

    connect(appInstance, &CVDAppInstance::updateUserMessage, this, &CVDMainWindow::onUpdateUserMessageModel);
    connect(appInstance, &CVDAppInstance::replyRetouchSkin, this, &CVDMainWindow::onReplyRetouchSkin);
    connect(appInstance, &CVDAppInstance::replyAIMagicPenFilling, this, &CVDMainWindow::onReplyAIMagicPenFilling);
    connect(appInstance, &CVDAppInstance::offerQuestionChanged, this, &CVDMainWindow::showOfferQuestion);
    // The scheduler's notifyResultSaved is joined to this signal above, so a saved result ends up
    // in this slot too.
    connect(this, &CVDMainWindow::notitfySaveContent, this, &CVDMainWindow::onNotitfySaveContent);
    // The series' pictures come through the AI controller, so a series and its stop notice
    // arrive in one order.
    if (CAIGCController *aigc = appInstance->getAIGCController()) {
        connect(aigc, &CAIGCController::replyAIGCTxtGenerateImg, this, &CVDMainWindow::onReplyGenerateImg);
        connect(aigc, &CAIGCController::replyAIGCImgGenerateImg, this, &CVDMainWindow::onReplyGenerateImg);
    }

    initCustomResIcons();

    // Shutdown releases the shared services before the window: the QML views, whose
    // bindings read them, go first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CVDMainWindow::releaseQmlViews);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &CVDMainWindow::onFocusWindowChanged);
    connect(qApp, &QGuiApplication::screenAdded, this, &CVDMainWindow::onScreenAdded);
    connect(qApp, &QGuiApplication::screenRemoved, this, &CVDMainWindow::onScreenRemoved);
}

// Parts that call back into the window are stopped or disconnected before the members they use are
// destroyed. Keep that rule when adding one: stop it, delete it, then null the pointer.
CVDMainWindow::~CVDMainWindow()
{
    // Its application-wide filter must not see the window's parts go.
    delete findChild<KeyboardFocusKeeper *>(QString(), Qt::FindDirectChildrenOnly);
    releaseQmlViews();
    releaseFileSystemModel();
    // Its destructor writes the colour settings.
    delete d->m_colorspaceControl;
    d->m_colorspaceControl = nullptr;
    delete d->m_colorSpaceFactory;
    d->m_colorSpaceFactory = nullptr;
    CVDWebOrrerySystemDlg::releaseInstance();
    delete d->m_weChatLogin.data();
    writeLog(QStringLiteral("CVDMainWindow exit begin!"));
    delete d->m_startUpThread; // stops it first
    d->m_startUpThread = nullptr;
    // A batch run reports to this window until it has ended.
    if (CBatchProcess::GetInstance()->host() == this) {
        CBatchProcess::GetInstance()->stopThread();
        CBatchProcess::GetInstance()->setHost(nullptr);
    }
    // Normally the close handling unregisters; a framework that outlives the window must
    // not keep calling it.
    if (IFramework *framework = GetFramework()) {
        // Another listener may have registered since; its registration is left alone.
        if (framework->getNotify() == static_cast<IFrameworkNotify *>(this))
            framework->registerNotify(nullptr);
    }
    if (d->m_painterController)
        d->m_painterController->shutdown();

    // The worker may still run a preview: stop it before it goes.
    if (d->m_imageWorker) {
        d->m_imageWorker->stop();
        delete d->m_imageWorker;
        d->m_imageWorker = nullptr;
    }
    if (d->m_delayTimer) {
        d->m_delayTimer->stop();
        delete d->m_delayTimer;
        d->m_delayTimer = nullptr;
    }
    delete d->m_colorPicker;
    d->m_colorPicker = nullptr;
    delete d->m_tooltip.data();
    if (d->m_browseCtrl) {
        // Disconnected first, so that closing the control cannot send signals back into a window
        // that is being taken apart.
        d->m_browseCtrl->disconnect(this);
        d->m_browseCtrl->close();
        delete d->m_browseCtrl;
        d->m_browseCtrl = nullptr;
    }
    if (d->m_folderTree) {
        d->m_folderTree->disconnect(this);
        delete d->m_folderTree;
        d->m_folderTree = nullptr;
    }

    if (d->m_downloadController)
        disconnect(d->m_downloadController.get(), &FileDownloadController::downloadTest, this,
                   &CVDMainWindow::OnDownloadResult);
    disconnect(this, &CVDMainWindow::notifyAigcStatus, this,
            qOverload<const QString &>(&CVDMainWindow::showTopAIGCParamToolBarPad));

    releaseMaterialModels();
    if (d->m_httpApi) {
        disconnect(d->m_httpApi, &CHttpApi::notifyEndReportSysInfo, this, &CVDMainWindow::onEndReportSysInfo);
        delete d->m_httpApi;
        d->m_httpApi = nullptr;
    }
    stopFolderThreads();

    delete d->m_pageBgProp;
    d->m_pageBgProp = nullptr;

    if (d->m_painterLoadStarted) {
        // Blocks until the running resource load signals its end. Releasing the controller earlier
        // would pull it away from under the loader. The engine is then taken out of the framework
        // before the controller goes, so the framework keeps no pointer to it.
        d->m_painterLoadDone.acquire();
        if (IFramework *framework = GetFramework())
            framework->setPainterEngine(nullptr);
        d->m_painterController->release();
        d->m_painterController = nullptr;
        d->m_pdfLoader = nullptr;
    }

    // Stopped explicitly, because other copies of the shared pointer could keep the service alive
    // after this window.
    if (d->m_downloadController)
        d->m_downloadController->stopAllTasks();
    writeLog(QStringLiteral("fileDownloadController_->stop();"));

    delete d->m_userRecordManage;
    d->m_userRecordManage = nullptr;
    // The panels among the children that go next find no window any more.
    delete findChild<MainWindowPanelHost *>(QString(), Qt::FindDirectChildrenOnly);
    CVDAppSetting::ReleaseInstance();
    writeLog(QStringLiteral("CVDMainWindow exit end!"));
}

// Deletes the dialog containers and the main view. Safe to repeat: afterwards the maps are empty
// and the view pointer is null, and deleting null does nothing.
void CVDMainWindow::releaseQmlViews()
{
    // Older instances of multi-instance pages first: the map holds only the newest.
    for (const QVector<QWidget *> &stack : qAsConst(d->m_dialogStackMap)) {
        for (QWidget *container : stack) {
            // key() returns an empty string for a container that the map does not hold. With a
            // stack of A and B and the map holding B, A is deleted here and B below, so neither is
            // deleted twice.
            if (d->m_dialogMap.key(container).isEmpty())
                delete container;
        }
    }
    d->m_dialogStackMap.clear();
    qDeleteAll(d->m_dialogMap);
    d->m_dialogMap.clear();
    d->m_quickDialogMap.clear();
    delete d->m_quickWidget;
    d->m_quickWidget = nullptr;
}

// Finds an object by its id, but gives it out only while it is on the current page. The map can
// hold entries for other pages or documents, and those yield null.
CVDRootObject *CVDMainWindow::getObjectById(const QString &objId)
{
    CVDRootObject *object = d->m_objectMap.value(objId, nullptr);
    if (!object)
        return nullptr;
    IVdPage *page = GetCurrentPage();
    if (!page)
        return nullptr;
    // The search compares addresses and does not read the object, so an entry that is no longer on
    // the page is turned away without touching it.
    return page->getAllObjects().contains(object) ? object : nullptr;
}

IVdPage *CVDMainWindow::GetCurrentPage()
{
    if (!d->m_framework || !d->m_graphicsView)
        return nullptr;
    IDocument *document = d->m_framework->getCurrentDocument();
    if (!document)
        return nullptr;
    IVdPage *page = document->getCurrentPage();
    // Asking for the page also ties it to the graphics view, so this getter has a side effect on
    // each successful call.
    if (page)
        attachPageToView(page);
    return page;
}

void CVDMainWindow::MoveMaterialListToolbar(int offset_x, int offset_y)
{
    // The offset counts from where the toolbar was when pressed, not from its last position.
    // Pressed at x 100, offsets of 10 and then 15 place it at 110 and 115, not 125.
    moveMaterialListToolbarTo(d->m_toolbarPressRect.topLeft() + QPoint(offset_x, offset_y));
}

void CVDMainWindow::onHandoverMessage(int wParam, int)
{
    if (wParam == HandoverFirst || wParam == HandoverSecond)
        processSharedMemoryFiles();
}

void CVDMainWindow::processArguments(const QStringList &paths)
{
    // The list is captured by value, because the caller's own list may be gone when the timer
    // fires.
    const QStringList copy = paths;
    QTimer::singleShot(ArgumentDelayMs, this, [this, copy] { openArgumentFiles(copy); });
}

void CVDMainWindow::processSharedMemoryFiles()
{
    // An empty hand-over ends here, without bringing the window to the front.
    const QStringList paths = PlatformSingleInstance::takeHandover();
    if (paths.isEmpty())
        return;
    // The window is the timer's context, so nothing is opened if it is destroyed within the delay.
    // The window is raised at once, the files follow.
    QTimer::singleShot(ArgumentDelayMs, this, [this, paths] { openArgumentFiles(paths); });
    activateWindow();
    raise();
}

// Opens the given files, then, in the first call that has a framework, offers unsaved documents
// from an earlier run. Calling it with an empty list is meaningful: the second part still runs.
void CVDMainWindow::openArgumentFiles(const QStringList &paths)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    for (const QString &path : paths) {
        qDebug() << "processArgument strArgument:" << path;
        writeLog(QStringLiteral("processArgument strArgument:") + path);
        // An unsupported file is skipped and the rest of the list still opens.
        if (!setting->supportFileFormat(path))
            continue;
        // The editing page's header takes the open requests: it must be there to hear them.
        buildEditPages();
        emit menuFileOpenDocumet(path);
    }
    // Documents an earlier run left unsaved are offered once, also to a start without files.
    if (!d->m_framework || !d->m_recoveryPending)
        return;
    // Cleared before the messages and signals below, so a further call that arrives while they are
    // handled does not offer the documents again.
    d->m_recoveryPending = false;
    // Changes that the end of the earlier run could not write are said, not lost in silence.
    for (const QString &name : d->m_framework->takeLostRecoveries()) {
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_MSGBOX_WARN_TITLE"),
             translated("IDS_RECOVERY_CHANGES_LOST",
                        "When the program was last ended, the latest changes to \"%1\" could not be written to its "
                        "recovery copy, and are lost. Any earlier recovery copy of it is offered again.")
                 .arg(name),
             CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
    }
    QMap<QString, QString> unsaved;
    if (!d->m_framework->getUnsavedDocuments(unsaved))
        return;
    // The tabs come back in the order they had.
    for (const QString &restore : d->m_framework->unsavedDocumentOrder(unsaved)) {
        // A file that has since been removed is passed over; the others are still restored.
        if (!QFileInfo::exists(restore))
            continue;
        // The name is set before the open request, so that whoever handles the request can find
        // it. baseName cuts the folder and everything from the first dot: "rec/1024.v2.json" gives
        // "1024".
        const QString record = unsaved.value(restore);
        if (!record.isEmpty())
            d->m_unsavedInfoPath = QFileInfo(record).baseName();
        buildEditPages();
        emit menuFileOpenDocumet(restore);
    }
}

void CVDMainWindow::notifyUserOpenNewDocument()
{
    emit userOpenNewDocument();
}

void CVDMainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

// Drops the window's references to an object that is about to go: pointers, cached parameters kept
// under its id, the worker's target and map entries. The object must still be alive. Null is
// accepted and ignored.
void CVDMainWindow::forgetObject(CVDRootObject *obj)
{
    if (!obj)
        return;
    // Ids in the caches below are the object's address in decimal, so an object at 0x10 has the id
    // "16".
    const QString id = QString::number(reinterpret_cast<quintptr>(obj));
    if (d->m_aiMagicPenObject && static_cast<CVDRootObject *>(d->m_aiMagicPenObject.data()) == obj)
        d->m_aiMagicPenObject.clear();
    // The loop goes over the addresses of the members, so that the assignment clears the members
    // themselves and not copies of them.
    for (HeldObject *member : {&d->m_adjustLayer, &d->m_lastSelectedItem, &d->m_motionPathOwner,
                               &d->m_currentObject, &d->m_animatedPortraitObject}) {
        if (member->get() == obj)
            *member = nullptr;
    }
    // The parameters belong to this id and would otherwise be applied to a later object that gets
    // the same address.
    if (d->m_textParamsObjId == id) {
        d->m_textCancelParams.clear();
        d->m_textParamsObjId.clear();
    }
    if (d->m_savedLayerJsonObj == id)
        forgetSavedLayerJson();
    if (d->m_otherParamsObjId == id) {
        d->m_otherParams.clear();
        d->m_otherParamsObjId.clear();
    }
    if (d->m_imageWorker)
        d->m_imageWorker->releaseTarget(obj);
    // The map is searched by value, and more than one key may lead to the same object, so the loop
    // goes on to the end. erase returns the next position, which keeps the iterator valid.
    for (auto it = d->m_objectMap.begin(); it != d->m_objectMap.end();) {
        if (it.value() == obj)
            it = d->m_objectMap.erase(it);
        else
            ++it;
    }
}

// Must be called while the document and its pages still exist, since it walks through them.
void CVDMainWindow::forgetDocument(IDocument *document)
{
    if (!document)
        return;
    // Its objects go with it, and an address may come back as another object: every
    // holder lets go of them now, as when they are removed one by one.
    for (IVdPage *page : document->getPages()) {
        QList<CVDRootObject *> objects = page->getAllObjects();
        // The selection and editing objects are added in case the page's list does not hold them.
        // Either may be null, and forgetObject can take the same object twice.
        objects << page->getSelectionObject() << page->getEditingObject();
        for (CVDRootObject *obj : qAsConst(objects))
            forgetObject(obj);
    }
}
