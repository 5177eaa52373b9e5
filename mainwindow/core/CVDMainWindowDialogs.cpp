// Core family: the QML dialog host (each page in a Qt Quick view of its own over the
// main view, kept by its QML name) with its waits, queries and moves, and the tool bar
// dialogs that float over the canvas.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "DialogPages.h"
#include "DisplayFileSystemModel.h"
#include "ToolTip.h"
#include "WatermarkImageProvider.h"

#include "CAIGCController.h"
#include "CAITaskScheduler.h"
#include "CAdvanceRawReader.h"
#include "CBatchProcess.h"
#include "CColorController.h"
#include "CCommunityController.h"
#include "CEvaluateController.h"
#include "CFuncParamManage.h"
#include "CLayerController.h"
#include "CLocalModelController.h"
#include "CObjectListModel.h"
#include "COperGuideController.h"
#include "CPadController.h"
#include "CPeScreenManage.h"
#include "CPlatformAPI.h"
#include "CSendFileModel.h"
#include "CShapeToolController.h"
#include "CVDAnimatedController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBoxQueue.h"
#include "CVDPackageDownloadController.h"
#include "CVDRootObject.h"
#include "CVDSoundController.h"
#include "CVDSoundMaterial.h"
#include "CVDTranslator.h"
#include "CVoiceToTextController.h"
#include "IFramework.h"
#include "IconImageProvider.h"
#include "ImageProvider.h"
#include "Log.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QPointer>
#include <QEventLoop>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// Builds, shows and closes QML pages, each a transparent container widget with a QQuickWidget
// inside, both found by QML name in m_dialogMap and m_quickDialogMap. showDialog has buildDialog
// make a missing page: context properties, open flags and image providers are set before the
// source loads, and follow-ups run once it is shown. closeDialog goes the other way: it answers a
// waiting caller, hides a kept page or destroys another, undoes the flags and passes the keyboard
// on. waitModalResult blocks its caller in a nested event loop until closeDialog takes the name
// out of m_awaitedDialogMap.
const QString CuttingToolBarPage = QStringLiteral("./pad/toolbar/VdMeCanvasCuttingToolBar.qml");
const QString FocusBlurPage = QStringLiteral("VdObjectSettingEffectFocusBlur.qml");
const QString SmartBeautyPage = QStringLiteral("VdOpenSmartBeautyDialog.qml");
const QString ExportVideoPage = QStringLiteral("VdExportVideo.qml");
// Each show of one of these builds a further instance over the last. m_dialogStackMap keeps the
// older ones, so that closing the newest brings back the one before it.
const QStringList MultiInstancePages{QStringLiteral("./pad/community/VdProductDetailsPage.qml"),
                                     QStringLiteral("./pad/community/VdPersonalHomePage.qml")};
// dialogOpenFlag reads entries 0 and 1 by position, so the list needs at least these two.
const QStringList FilterPages{QStringLiteral("VdObjectRadialBlur.qml"), QStringLiteral("VdObjectCircleTransform.qml")};
const QStringList PreviewPages{QStringLiteral("VdPageMoreCropPreview.qml"),
                               QStringLiteral("VdPageMoreWaterMarkPreview.qml")};
// Qt reads an eight-digit colour with the alpha first, so the leading 00 makes the container fully
// transparent and the canvas shows around the page.
const char ContainerStyle[] = "QWidget { background:#00000000;}";
constexpr int AigcStatusAttached = 1;
constexpr float NarrowRightPanel = 680.0f;
constexpr float WideRightPanel = 400.0f;

// Pages that a close of every dialog (an empty name) leaves alone.
const QStringList LongLivedPages{
    DialogPages::ProgressDialog,
    DialogPages::AigcBottomToolBar,
    QStringLiteral("./pad/aigc/VdAIGCPreviewDialog.qml"),
    QStringLiteral("./pad/aigc/VdAIGCPreviewListDialog.qml"),
    DialogPages::LeftToolBar,
    DialogPages::TopToolBar,
    DialogPages::AigcTopParamToolBar,
    DialogPages::AigcTopRetentionToolBar,
};

// These are hidden together by hideToolBarDialogs. showDialog also leaves them out of the modal
// set and does not move the keyboard to them once they are shown.
const QStringList ToolBarPages{
    DialogPages::LeftToolBar,
    DialogPages::TopToolBar,
    DialogPages::AigcTopParamToolBar,
    DialogPages::AigcTopRetentionToolBar,
    DialogPages::AigcWindowStatus,
    DialogPages::AigcStartButton,
    DialogPages::AigcBottomToolBar,
};

constexpr int ProgressPollMs = 50;

// The pages that hold the window's page index while they are open, by that index.
const QMap<int, QString> HostedPages{
    {PuzzlePageIndex, QStringLiteral("PuzzleMain.qml")},
    {BrowsePageIndex, DialogPages::Browse},
    {PageMoreIndex, DialogPages::PageMore},
};

// Bars and long-lived pages that do not count as a dialog in front of the canvas.
const QStringList NotBlockingPages{
    DialogPages::AigcBottomToolBar,
    DialogPages::ProgressDialog,
    DialogPages::PageTips,
    DialogPages::LeftToolBar,
    DialogPages::TopToolBar,
    DialogPages::AigcTopParamToolBar,
    DialogPages::AigcWindowStatus,
    QStringLiteral("./pad/aigc/VdAIGCPreviewListDialog.qml"),
    DialogPages::AigcTopRetentionToolBar,
    DialogPages::AigcStartButton,
};

// Dialogs that a move never takes out of the window.
const QStringList ClampedPages{
    QStringLiteral("VdObjectSettingEffectFocusBlur.qml"),
    QStringLiteral("VdObjectCircleTransform.qml"),
    DialogPages::AigcBottomToolBar,
    QStringLiteral("VdObjectRadialBlur.qml"),
    QStringLiteral("./pad/aigc/VdAIGCPreviewDialog.qml"),
};

// Page "VdExportVideo.qml" with data "a=1" gives "pageName=VdExportVideo.qml&a=1". Nothing is
// escaped, and empty data leaves the ampersand at the end.
QString dialogPageString(const QString &qmlName, const QString &pageData)
{
    return QStringLiteral("pageName=") + qmlName + QLatin1Char('&') + pageData;
}

// Used for each axis on its own, for a size that fits in limit. Position 850 with size 200 in a
// limit of 1000 would end at 1050, so the result is 800; a position that already fits comes back
// unchanged.
int clampInto(int pos, int size, int limit)
{
    if (pos < 0)
        return 0;
    if (pos + size > limit)
        return limit - size;
    return pos;
}

// A page chosen from a menu is shown while the menu's window still has the window focus, and
// its items take no keys until it is focused again with the window's own: once the window
// has the focus back, the page, still holding the keyboard, is focused anew, so that Escape
// is its own.
void focusPageOnceWindowFocused(QQuickWidget *page)
{
    if (!page)
        return;
    // The page may be destroyed before the focus comes back, and the guarded pointer then turns
    // null instead of dangling.
    QPointer<QQuickWidget> guarded(page);
    // The handler has to disconnect itself, but its handle exists only after connect has returned.
    // Both share this object, which is filled in by the assignment below.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, page, [guarded, connection](QWindow *now) {
        // A page that was closed or hidden in the meantime no longer needs the keyboard, so the
        // watch ends here.
        if (!guarded || !guarded->isVisible()) {
            QObject::disconnect(*connection);
            return;
        }
        // The focus went to another window or to none, so the handler stays connected and waits
        // for the next change.
        if (now != guarded->window()->windowHandle())
            return;
        QObject::disconnect(*connection);
        // Something else in the window has taken the keyboard since, and it is left there.
        if (QApplication::focusWidget() != guarded)
            return;
        // Setting the focus on a widget that already holds it does nothing in Qt, so it has to be
        // cleared first for the page to receive a new focus event.
        guarded->clearFocus();
        guarded->setFocus(Qt::ActiveWindowFocusReason);
    });
}

} // namespace

// Returns false only when a page had to be built and did not load. A page that is already there is
// reused: it gets the new pageData, but x, y, width and height count only if it is a kept page
// shown without modal.
bool CVDMainWindow::showDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y, int width,
                               int height, bool bTop)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    bool builtWithKeyboard = false;
    if (!container || MultiInstancePages.contains(qmlName)) {
        // A bar built behind a modal page (the login page at start) leaves it the keyboard.
        const bool takesKeyboard = modal || !isModalPageUp();
        container = buildDialog(qmlName, pageData, modal, QRect(x, y, width, height), bTop, takesKeyboard);
        if (!container)
            return false;
        // Modal pages are left out because they are given the focus explicitly below, and tool
        // bars because they should not hold the keyboard.
        builtWithKeyboard = takesKeyboard && !modal && !ToolBarPages.contains(qmlName);
    } else {
        // A reused page hears of its new data through this signal; for a new one buildDialog has
        // already sent it.
        emit settingPageChanged(dialogPageString(qmlName, pageData));
    }
    // A kept page is only hidden by a close, so other widgets may have been stacked over it since.
    // A modal one keeps its container geometry, which covers the window.
    if (d->m_keptDialogMap.contains(qmlName)) {
        container->raise();
        if (!modal)
            container->setGeometry(x, y, width, height);
    }
    container->show();
    if (builtWithKeyboard && QGuiApplication::focusWindow() != window()->windowHandle())
        focusPageOnceWindowFocused(d->m_quickDialogMap.value(qmlName));
    if (modal && !ToolBarPages.contains(qmlName)) {
        // closeDialog and closeCachedDialog take the name out again.
        d->m_modalPages.insert(qmlName);
        // Shown now, the page can take the keyboard: Enter and Escape are its own.
        if (QQuickWidget *view = d->m_quickDialogMap.value(qmlName))
            view->setFocus(Qt::OtherFocusReason);
    }
    runDialogShownFollowUps(qmlName, pageData);
    return true;
}

// Returns the container still hidden, for the caller to show, or null when the page did not load.
// For a single-instance page the caller first makes sure that the name is not in m_dialogMap,
// since the inserts here would replace the entry and lose the older container.
QWidget *CVDMainWindow::buildDialog(const QString &qmlName, const QString &pageData, bool modal, const QRect &geometry,
                                    bool bTop, bool takesKeyboard)
{
    const bool multiInstance = MultiInstancePages.contains(qmlName);
    // What a page that does not load gives back.
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    // applyDialogOpenState may switch the shortcuts off and the clean-up of a close switches them
    // on, so the value from before both is kept for a failed load.
    const bool shortcutsBefore = d->m_shortcutEnabled;
    auto *container = new QWidget(this);
    container->setStyleSheet(QString::fromLatin1(ContainerStyle));
    if (multiInstance)
        d->m_dialogStackMap[qmlName].append(container);
    // For a multi-instance page this replaces the previous instance, which then stays reachable
    // through the stack alone.
    d->m_dialogMap.insert(qmlName, container);
    auto *view = new QQuickWidget(container);
    d->m_quickDialogMap.insert(qmlName, view);

    // The context has to be complete before setSource, because the page's bindings are evaluated
    // while it loads.
    publishDialogContext(qmlName, view->rootContext());
    applyDialogOpenState(qmlName);

    if (bTop)
        view->setAttribute(Qt::WA_AlwaysStackOnTop);
    view->setClearColor(Qt::transparent);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view->setAttribute(Qt::WA_AcceptTouchEvents);
    // The view is not visible yet; Qt remembers the request and gives it the focus when it is
    // shown.
    if (takesKeyboard)
        view->setFocus(Qt::OtherFocusReason);
    if (qmlName == CuttingToolBarPage)
        container->raise();
    // Images in the page can be requested as soon as it loads, so the providers are registered
    // before the source is set.
    addDialogImageProviders(view->engine());
    addDialogWatermarkProvider(qmlName, view->engine());
    // The name is a path below the qml resource folder. Resources load synchronously, which is why
    // errors, status and root object can be examined right after this call.
    view->setSource(QUrl(QStringLiteral("qrc:///qml/") + qmlName));
    const QList<QQmlError> errors = view->errors();
    for (const QQmlError &error : errors)
        writeLog(QStringLiteral("showDialog ") + qmlName + QStringLiteral(": ") + error.toString());
    // A page that did not load would leave a transparent cover that takes every click, and a
    // modal caller waiting for ever: it goes at once, answering "cancel", and says so.
    if (view->status() != QQuickWidget::Ready || !view->rootObject()) {
        dropUnloadedDialog(qmlName, focusBefore, shortcutsBefore);
        return nullptr;
    }
    // A mark left by an earlier failed load would make waitModalResult answer "cancel" at once for
    // a page that is now open.
    d->m_unloadedPages.remove(qmlName);
    emit settingPageChanged(dialogPageString(qmlName, pageData));
    // A modal container covers the whole window and so takes the clicks around the page, while the
    // view sits at the asked rectangle inside it. Otherwise the container itself takes the
    // rectangle. Asked for 300 by 200 at (50, 40), a modal view lies at (50, 40) in its container
    // and a non-modal one at (0, 0).
    if (modal) {
        view->setGeometry(geometry);
        container->setGeometry(0, 0, width(), height());
    } else {
        container->setGeometry(geometry);
        view->setGeometry(0, 0, geometry.width(), geometry.height());
    }
    return container;
}

// Undoes a failed buildDialog. The steps are ordered: the page is marked for a waitModalResult
// that starts later, the usual close removes it and answers a wait already running, and only then
// are the shortcuts and the focus put back, because the close changes both.
void CVDMainWindow::dropUnloadedDialog(const QString &qmlName, QWidget *focusBefore, bool shortcutsBefore)
{
    d->m_unloadedPages.insert(qmlName);
    // Going through closeDialog also lowers the page's open flag, leaves a hosted page index and
    // brings back the previous instance of a multi-instance page.
    closeDialog(qmlName, QVariantMap{{QStringLiteral("modal_result"), QStringLiteral("cancel")}});
    d->m_shortcutEnabled = shortcutsBefore;
    if (focusBefore && focusBefore->isVisible())
        focusBefore->setFocus(Qt::OtherFocusReason);
    else
        takeKeyboard();
    CVDMsgBoxQueue::instance()->ask({translated("IDS_SETUP_MSG_TITLE", "Message"),
                                     translated("IDS_MSG_PAGE_NOT_LOADED",
                                                "This window could not be opened. The log names the fault."),
                                     CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
}

// Loads a page ahead of its first show, so that a later showDialog finds it in the map. Repeating
// the call for a page that exists does nothing, and the keyboard stays where it is.
void CVDMainWindow::buildHiddenDialog(const QString &qmlName, const QString &pageData, const QRect &geometry)
{
    if (!d->m_dialogMap.contains(qmlName))
        buildDialog(qmlName, pageData, false, geometry, true, false);
}

void CVDMainWindow::publishDialogContext(const QString &qmlName, QQmlContext *context)
{
    CVDAppInstance *appInstance = CVDAppInstance::GetInstance();
    // Created for the first page and shared by the later ones, so the file system is not set up
    // again for each dialog.
    if (!d->m_fileSystemModel) {
        d->m_fileSystemModel = new DisplayFileSystemModel;
        d->m_fileSystemModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoSymLinks | QDir::NoDotAndDotDot);
        // Entries that fail a name filter are left out of the model instead of being listed as
        // disabled.
        d->m_fileSystemModel->setNameFilterDisables(false);
        d->m_fileSystemModel->setResolveSymlinks(true);
        d->m_fileSystemModel->setRootPath(QDir::rootPath());
    }
    if (d->m_qmlToolTip)
        d->m_qmlToolTip->setToolTipFont(CVDAppSetting::GetInstance()->getFontFamily());
    CAIGCController *aigc = appInstance->getAIGCController();
    // The scheduler is reached through the pad controller, so it is null when that controller is,
    // and the properties derived from it below follow suit.
    CAITaskScheduler *aiScheduler =
        appInstance->getPadController() ? appInstance->getPadController()->aiTaskScheduler() : nullptr;
    // Controllers of features not built yet are published as null.
    const QList<QPair<QString, QObject *>> properties{
        {QStringLiteral("appTranslator"), CVDTranslator::GetInstance()},
        {QStringLiteral("appInstance"), appInstance},
        {QStringLiteral("transferListModel"), appInstance->transferListModel()},
        {QStringLiteral("appSetting"), CVDAppSetting::GetInstance()},
        {QStringLiteral("funcParamController"), d->m_funcParamManage},
        {QStringLiteral("platformAPI"), static_cast<QObject *>(appInstance->getPlatformAPI())},
        {QStringLiteral("packageDownload"), static_cast<QObject *>(appInstance->getPackageDownloadController())},
        {QStringLiteral("AIGCController"), aigc},
        {QStringLiteral("AIGCStyleModel"), aigc ? aigc->getAIGCStyleModel() : nullptr},
        {QStringLiteral("AIGCStyleModelTurbo"), aigc ? aigc->getAIGCStyleModelTurbo() : nullptr},
        {QStringLiteral("AIGCStyleModelFlux"), aigc ? aigc->getAIGCStyleModelFlux() : nullptr},
        {QStringLiteral("AIGCStyleModelImgVideo"), aigc ? aigc->getAIGCStyleModelImgVideo() : nullptr},
        {QStringLiteral("AIGCImageToVideoRecords"), aigc ? aigc->getAIGCImageToVideoRecords() : nullptr},
        {QStringLiteral("evaluateController"), appInstance->getEvaluateController()},
        {QStringLiteral("evaluateHistoryListModel"),
         appInstance->getEvaluateController() ? appInstance->getEvaluateController()->getEvaluateHistoryList() : nullptr},
        {QStringLiteral("objectListModel"), d->m_layerController->getModel()},
        {QStringLiteral("layerSelectedModel"), d->m_layerSelectedController->getModel()},
        {QStringLiteral("padController"), appInstance->getPadController()},
        {QStringLiteral("padAITaskScheduler"), aiScheduler},
        {QStringLiteral("padAITaskSchedulerSetting"), aiScheduler ? aiScheduler->setting() : nullptr},
        {QStringLiteral("padAIGCListModel"), aiScheduler ? aiScheduler->getSuccessTaskHistoryList() : nullptr},
        {QStringLiteral("colorController"), appInstance->getColorController()},
        {QStringLiteral("shapeToolController"), appInstance->getShapeToolController()},
        {QStringLiteral("voiceToTextController"), appInstance->getVoiceToTextController()},
        {QStringLiteral("localModelController"), appInstance->getLocalModelController()},
        {QStringLiteral("communityController"), appInstance->getCommunityController()},
        {QStringLiteral("operGuideController"), appInstance->getOperGuideController()},
        {QStringLiteral("fileSystemModel"), d->m_fileSystemModel},
        {QStringLiteral("appMainWindow"), static_cast<QObject *>(this)},
        {QStringLiteral("mtoolTip"), d->m_qmlToolTip},
        {QStringLiteral("soundController"), d->m_soundController},
        {QStringLiteral("soundMaterial"), d->m_soundMaterial},
        {QStringLiteral("animatedController"), d->m_animatedController},
    };
    // Null pointers are set as well: the name then exists in QML and can be tested there, where an
    // unset name would raise a reference error.
    for (const auto &property : properties)
        context->setContextProperty(property.first, QVariant::fromValue(property.second));
    context->setContextProperty(QStringLiteral("rootPathIndex"),
                                QVariant::fromValue(d->m_fileSystemModel->index(d->m_fileSystemModel->rootPath())));
    publishPageModels(qmlName, context);
    if (d->m_colorspaceControl)
        initColorspaceControl(context);
    if (qmlName == DialogPages::ProgressDialog)
        context->setContextProperty(QStringLiteral("ProgressDialogType"), d->m_progressDialogType);
    if (qmlName == DialogPages::MessageCentre) {
        if (d->m_userMessageModel)
            d->m_userMessageModel->initRoles(QStringLiteral(
                "id,messageid,status,createtime,viewtime,title,describtion,type,url,icon,ip,event"));
        context->setContextProperty(QStringLiteral("userMessageModel"), d->m_userMessageModel);
    }
}

// Gives a pointer to a State member, to be applied with ->* on the window's state, or null for a
// page without a flag. Both filter pages map to the same flag. Building raises the flag and
// destroying lowers it through this one table, so a new page needs one entry here.
CVDMainWindow::DialogOpenFlag CVDMainWindow::dialogOpenFlag(const QString &qmlName)
{
    // Raised when the page is created, lowered when it is destroyed.
    static const QMap<QString, DialogOpenFlag> flags{
        {DialogPages::Browse, &CVDMainWindow::State::m_browseDialogOpen},
        {QStringLiteral("PuzzleMain.qml"), &CVDMainWindow::State::m_puzzleDialogOpen},
        {DialogPages::PageMore, &CVDMainWindow::State::m_pageMoreOpen},
        {FocusBlurPage, &CVDMainWindow::State::m_focusBlurOpen},
        {FilterPages.at(0), &CVDMainWindow::State::m_filterDialogOpen},
        {FilterPages.at(1), &CVDMainWindow::State::m_filterDialogOpen},
        {QStringLiteral("VdShareImage.qml"), &CVDMainWindow::State::m_shareImageOpen},
        {QStringLiteral("VdColorLevelSetting.qml"), &CVDMainWindow::State::m_colorLevelOpen},
        {QStringLiteral("VdPageMoreCropPreview.qml"), &CVDMainWindow::State::m_cropPreviewOpen},
    };
    return flags.value(qmlName, nullptr);
}

// Adds the models that only certain pages use, on top of the common properties. The tests are
// independent of each other, so one page can collect several: DialogPages::Browse gets the photo
// models, and PuzzleMain.qml gets those and four kinds of material.
void CVDMainWindow::publishPageModels(const QString &qmlName, QQmlContext *context)
{
    if (qmlName == QLatin1String("VdMeFileManage.qml"))
        context->setContextProperty(QStringLiteral("fileRecordsModel"), d->m_fileRecordsModel);
    static const QStringList PhotoPages{
        DialogPages::Browse,          QStringLiteral("./pad/VdMeAddPhotoImageBtoomSheetPC.qml"),
        QStringLiteral("PuzzleMain.qml"),            QStringLiteral("VdPsdLayerStyleTextureBox.qml"),
        QStringLiteral("VdPsdLayerStylePatternBox.qml"), DialogPages::PageMore,
        QStringLiteral("VdShareImage.qml"),
    };
    if (PhotoPages.contains(qmlName))
        context->setContextProperty(QStringLiteral("photoListModel"), d->m_photoListModel);
    if (qmlName == DialogPages::Setup)
        context->setContextProperty(QStringLiteral("shortcutsModel"), d->m_shortcutsModel);
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    if (pad && qmlName == DialogPages::Setup) {
        context->setContextProperty(QStringLiteral("scratchFilesModel"), pad->getScratchFilesModel());
        context->setContextProperty(QStringLiteral("padUserPermissionListModel"), pad->getKeyPermissionStatusList());
    }
    if (qmlName == QLatin1String("VdScreenlistDialog.qml")) {
        CPeScreenManage *screens = CVDAppInstance::GetInstance()->getScreenManage();
        context->setContextProperty(QStringLiteral("screenController"), screens);
        context->setContextProperty(QStringLiteral("screenListModel"),
                                    screens ? screens->getScreenListModel() : nullptr);
    }
    if (qmlName == QLatin1String("VdRawImageOpen.qml"))
        context->setContextProperty(QStringLiteral("rawReader"), static_cast<QObject *>(d->m_rawReader));
    // The top tool bars show the adjust pens.
    if (qmlName.contains(QLatin1String("VdMeTopToolBar")))
        context->setContextProperty(QStringLiteral("adjustPenListModel"), d->m_adjustPenListModel);

    // Material models by kind, published as <prefix>ListModel and <prefix>ItemModel.
    static const QList<QPair<QString, QString>> Prefixes{
        {QStringLiteral("background"), QStringLiteral("onlineImage")},
        {QStringLiteral("texture"), QStringLiteral("onlineTexture")},
        {QStringLiteral("puzzle_smart"), QStringLiteral("puzzleSmart")},
        {QStringLiteral("puzzle_creative"), QStringLiteral("puzzleCreative")},
        {QStringLiteral("online_template"), QStringLiteral("onlineTemplate")},
        {QStringLiteral("new_create"), QStringLiteral("newCreate")},
    };
    // Stays empty for a page that is not named below, and the loop that follows then publishes
    // nothing.
    QStringList kinds;
    if (qmlName == QLatin1String("PuzzleMain.qml"))
        kinds = QStringList{QStringLiteral("background"), QStringLiteral("texture"), QStringLiteral("puzzle_smart"),
                            QStringLiteral("puzzle_creative")};
    else if (qmlName == QLatin1String("VdPsdLayerStyleTextureBox.qml"))
        kinds = QStringList{QStringLiteral("texture")};
    else if (qmlName == QLatin1String("VdPsdLayerStylePatternBox.qml"))
        kinds = QStringList{QStringLiteral("background")};
    else if (qmlName == DialogPages::NewImage)
        kinds = QStringList{QStringLiteral("online_template"), QStringLiteral("new_create")};
    // The kind "texture" has the prefix onlineTexture, so its page sees onlineTextureListModel and
    // onlineTextureItemModel. A kind that is missing from Prefixes would be passed over silently.
    for (const auto &prefix : Prefixes) {
        if (!kinds.contains(prefix.first))
            continue;
        context->setContextProperty(prefix.second + QStringLiteral("ListModel"), d->m_materialListModels.value(prefix.first));
        context->setContextProperty(prefix.second + QStringLiteral("ItemModel"), d->m_materialItemModels.value(prefix.first));
    }
}

// Called before the source loads, so the state is already in place when the page first reads it.
// runDialogDestroyedCleanUp is its counterpart, and a change to one usually needs a matching
// change there.
void CVDMainWindow::applyDialogOpenState(const QString &qmlName)
{
    // The colour level and crop preview flags rise with their images (their providers).
    const DialogOpenFlag flag = dialogOpenFlag(qmlName);
    if (flag && flag != &CVDMainWindow::State::m_colorLevelOpen && flag != &CVDMainWindow::State::m_cropPreviewOpen)
        d.get()->*flag = true;
    if (qmlName == DialogPages::Browse)
        d->m_browseIndex = -1;
    else if (FilterPages.contains(qmlName))
        setFilterUiState(QStringLiteral("show"), QStringLiteral("show"));
    else if (qmlName == QLatin1String("VdRawImageOpen.qml") || qmlName == SmartBeautyPage)
        d->m_shortcutEnabled = false;
}

// The filter state is written whenever a framework exists. The selection value follows only while
// the current action lies from SELECTION to POLYGON inclusive, so the test depends on the order of
// those enumerators.
void CVDMainWindow::setFilterUiState(const QString &filterState, const QString &selectionUi)
{
    if (!d->m_framework)
        return;
    d->m_framework->setStringValue(QStringLiteral("gmic_filter_state"), filterState);
    if (d->m_curAction >= SELECTION && d->m_curAction <= POLYGON)
        d->m_framework->setStringValue(QStringLiteral("showFilterUI"), selectionUi);
}

// Gives a page that draws generated images a provider of its own. The table ties the page to the
// name its QML uses for the provider and to the State field through which window code reaches it.
void CVDMainWindow::addDialogWatermarkProvider(const QString &qmlName, QQmlEngine *engine)
{
    struct Entry {
        QString page;
        const char *provider;
        // A pointer to a member lets one loop store each provider in a different field of the
        // state.
        WatermarkImageProvider *CVDMainWindow::State::*member;
    };
    static const Entry entries[] = {
        {DialogPages::PageMore, "WatermarkImage", &CVDMainWindow::State::m_watermarkImageProvider},
        {QStringLiteral("VdPageMoreCropPreview.qml"), "CropPreviewImage", &CVDMainWindow::State::m_cropPreviewImageProvider},
        {QStringLiteral("VdPageMoreWaterMarkPreview.qml"), "WatermarkPreviewImage", &CVDMainWindow::State::m_watermarkPreviewImageProvider},
        {QStringLiteral("VdPageMoreShowOnePic.qml"), "ShowBigPic", &CVDMainWindow::State::m_showBigPicProvider},
        {QStringLiteral("VdColorLevelSetting.qml"), "ColorLevelImage", &CVDMainWindow::State::m_dialogColorLevelProvider},
    };
    for (const Entry &entry : entries) {
        if (qmlName != entry.page)
            continue;
        auto *provider = new WatermarkImageProvider;
        d.get()->*entry.member = provider; // the engine owns it
        engine->addImageProvider(QLatin1String(entry.provider), provider);
        if (entry.member == &CVDMainWindow::State::m_cropPreviewImageProvider)
            d->m_cropPreviewOpen = true;
        // Comes after the field has been assigned above, so the update already finds the new
        // provider.
        if (entry.member == &CVDMainWindow::State::m_dialogColorLevelProvider)
            updateColorLevelImage(0);
    }
}

// Runs on each successful show, for a reused page as well as a new one, so pageData is announced
// again every time. The branches exclude each other, and a page takes one at most.
void CVDMainWindow::runDialogShownFollowUps(const QString &qmlName, const QString &pageData)
{
    if (qmlName == DialogPages::PageMore || qmlName == QLatin1String("PuzzleMain.qml")) {
        emit notifyQuickApplication(pageData);
    } else if (qmlName == DialogPages::NewImage && pageData == QLatin1String("template")) {
        emit selectTemplateFile();
    } else if (qmlName == QLatin1String("VdBinarizationSetting.qml")
               || qmlName == QLatin1String("VdObjectSettingOnlineSuperPoints.qml")) {
        d->m_openAppType.clear();
    } else if (qmlName == SmartBeautyPage) {
        emit notifySmartBeautyWindowSelecetApp(pageData);
    } else if (PreviewPages.contains(qmlName)) {
        // Lowered again in runDialogClosedCleanUp.
        d->m_previewDialogOpen = true;
    } else if (qmlName == ExportVideoPage) {
        // The flag changes before the signal goes out, so a receiver that reads it back sees the
        // new value.
        d->m_exportVideoDialogShowing = true;
        emit exportVideoDlgShowingChanged();
    } else if (qmlName == DialogPages::PhoneTransfer) {
        CVDAppInstance::GetInstance()->setPhoneDialogOpen(true);
    }
}

// The width and height passed in are ignored: in a window of 1280 by 800 a page asked for at 300
// by 200 still gets 1280 by 800, placed at x and y.
bool CVDMainWindow::doShowDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y, int,
                                 int, bool bTop)
{
    return showDialog(qmlName, pageData, modal, x, y, width(), height(), bTop);
}

// An empty name closes each page that is not long-lived. A name without a page is still accepted:
// a registered wait is answered and the closed clean-up runs, while the steps that need a
// container are skipped.
void CVDMainWindow::closeDialog(const QString &qmlName, const QVariantMap &results)
{
    if (qmlName == DialogPages::PageMore)
        CBatchProcess::GetInstance()->stopRunning();
    // Must come before the page leaves m_dialogMap, because leaveHostedPage acts only on a page
    // that is still there.
    leaveHostedPage(qmlName);
    // The name is removed and the results are stored before the signal, since a waiting loop tests
    // for the missing name and then takes its result. A page nobody waits for leaves no result
    // behind.
    if (d->m_awaitedDialogMap.remove(qmlName) > 0) {
        d->m_modalResults = results;
        d->m_awaitedResults.insert(qmlName, results);
        emit dialogClosed();
    }
    if (qmlName.isEmpty()) {
        // A copy of the names is walked because each nested close changes the map.
        const QStringList names = d->m_dialogMap.keys();
        for (const QString &name : names) {
            if (!LongLivedPages.contains(name))
                closeDialog(name);
        }
        return;
    }
    QWidget *container = d->m_dialogMap.value(qmlName);
    d->m_modalPages.remove(qmlName);
    // A page that had the keyboard hands it back to the window, not to whatever is next.
    const bool hadKeyboard = container && container->isAncestorOf(focusWidget());
    // A kept page is only hidden and stays in the maps for its next show. The return also skips
    // both clean-ups, so its flags stay as they are.
    if (container && d->m_keptDialogMap.contains(qmlName)) {
        container->hide();
        if (qmlName == DialogPages::ProgressDialog)
            d->m_progressDialogShowing = false;
        if (hadKeyboard)
            takeKeyboard();
        return;
    }
    if (container) {
        // The entries go first, so a lookup made while the container closes no longer finds it.
        d->m_dialogMap.remove(qmlName);
        d->m_quickDialogMap.remove(qmlName);
        container->close();
        container->setParent(nullptr);
        // The destruction is left to the event loop, so a handler of the page that led to this
        // close can still return.
        container->deleteLater();
        auto stack = d->m_dialogStackMap.find(qmlName);
        if (stack != d->m_dialogStackMap.end()) {
            // With instances A and B stacked, closing B leaves A, which becomes the page found
            // under this name again. The stack holds containers only, so the view is looked up as
            // A's direct child.
            stack->removeAll(container);
            if (stack->isEmpty()) {
                d->m_dialogStackMap.erase(stack);
            } else {
                QWidget *previous = stack->last();
                d->m_dialogMap.insert(qmlName, previous);
                d->m_quickDialogMap.insert(qmlName, previous->findChild<QQuickWidget *>(QString(), Qt::FindDirectChildrenOnly));
            }
        }
        // Runs only when a container was really removed, unlike the closed clean-up after it,
        // which also runs for a name that had no page.
        runDialogDestroyedCleanUp(qmlName);
    }
    runDialogClosedCleanUp(qmlName);
    if (!hadKeyboard)
        return;
    // A community page under the closed one takes the keyboard: Escape goes on leaving them.
    QQuickWidget *below = nullptr;
    // The first visible community page is taken, but one with the closed page's own name wins over
    // it, so an earlier instance of the same page comes before the other kind.
    for (const QString &page : MultiInstancePages) {
        QQuickWidget *view = d->m_quickDialogMap.value(page);
        if (view && view->isVisible() && (!below || page == qmlName))
            below = view;
    }
    if (below) {
        activateWindow();
        below->setFocus(Qt::OtherFocusReason);
    } else {
        takeKeyboard();
    }
}

// Notes under the new index which page to go back to. From the editing page to the browse page,
// the entry for BrowsePageIndex holds EditPageIndex. Entering the current page again does nothing,
// or it would become its own return page.
void CVDMainWindow::enterHostedPage(int index)
{
    if (d->m_pageIndex == index)
        return;
    d->m_returnPages.insert(index, d->m_pageIndex);
    setPageIndex(index);
}

void CVDMainWindow::leaveHostedPage(const QString &qmlName)
{
    // This is a reverse lookup from page name to index; -1 means that the page holds no window
    // index.
    const int index = HostedPages.key(qmlName, -1);
    if (index < 0 || !d->m_dialogMap.contains(qmlName))
        return;
    // The entry is taken out even when the window has already moved on, so a stale return page
    // cannot serve a later visit.
    const int back = d->m_returnPages.take(index);
    // A page left for another already (a document opening) takes nothing back.
    if (d->m_pageIndex != index)
        return;
    setPageIndex(back);
    if (back == EditPageIndex)
        showToolBarDialogs();
}

void CVDMainWindow::closeHostedPageForDocument()
{
    // The empty result has to stop here: passed on to closeDialog, an empty name would close all
    // the pages that are not long-lived.
    const QString page = HostedPages.value(d->m_pageIndex);
    if (page.isEmpty())
        return;
    // The index moves first. leaveHostedPage, called by the close, then finds the page no longer
    // current and does not go back to where it was opened from.
    setPageIndex(HomePageIndex);
    closeDialog(page);
}

// Undoes what building the page set up. It is not reached for kept pages, which are merely hidden.
void CVDMainWindow::runDialogDestroyedCleanUp(const QString &qmlName)
{
    // This lowers the colour level and crop preview flags too, although applyDialogOpenState
    // leaves raising them to others.
    if (const DialogOpenFlag flag = dialogOpenFlag(qmlName))
        d.get()->*flag = false;
    if (qmlName == QLatin1String("VdColorLevelSetting.qml"))
        d->m_dialogColorLevelProvider = nullptr; // its engine owned it
    if (qmlName == DialogPages::PageMore) {
        // The batch threads are ended before the two pages opened beside this one are closed and
        // the folder is announced again.
        batchProcessForceThreadEnd();
        closeDialog(QStringLiteral("VdPageMoreShowOnePic.qml"));
        closeDialog(QStringLiteral("VdPageMoreCropPreview.qml"));
        notifyFolderChanged(d->m_curDirectory, true, QStringLiteral("all_supported"));
    } else if (FilterPages.contains(qmlName)) {
        setFilterUiState(QStringLiteral("close"), QStringLiteral("hide"));
    } else if (qmlName == FocusBlurPage) {
        // The blur's cached data belongs to this dialog's session.
        IVdPage *page = GetCurrentPage();
        // Without a current page the list is empty, and the clearing below is skipped.
        const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
        if (!selected.isEmpty())
            selected.first()->getDataPtr().clear();
    } else if (qmlName == DialogPages::PhoneTransfer) {
        CVDAppInstance::GetInstance()->setPhoneDialogOpen(false);
    }
    // The shortcuts come back whatever their state was before the page opened, which is why
    // dropUnloadedDialog puts the earlier value back afterwards.
    if (qmlName != DialogPages::ProgressBar)
        d->m_shortcutEnabled = true;
}

// Also runs when no container was found, so these flags are reset even for a page that is already
// gone.
void CVDMainWindow::runDialogClosedCleanUp(const QString &qmlName)
{
    if (qmlName == DialogPages::Browse) {
        // leaveHostedPage has run by now, so the index tested is that of the page returned to.
        if (d->m_pageIndex == 1 && d->m_graphicsView && d->m_graphicsView->isHidden())
            d->m_graphicsView->show();
    } else if (qmlName == QLatin1String("VdRawImageOpen.qml") || qmlName == SmartBeautyPage) {
        d->m_shortcutEnabled = true;
    } else if (PreviewPages.contains(qmlName)) {
        d->m_previewDialogOpen = false;
    } else if (qmlName == ExportVideoPage) {
        d->m_exportVideoDialogShowing = false;
        emit exportVideoDlgShowingChanged();
    }
}

bool CVDMainWindow::checkQmlDialogExists(const QString &qmlName)
{
    return !qmlName.isEmpty() && d->m_dialogMap.contains(qmlName);
}

void CVDMainWindow::raiseDialog(const QString &qmlName)
{
    if (QWidget *container = d->m_dialogMap.value(qmlName))
        container->raise();
}

// Only computes the width; changeTopToolbarWidth applies it. The fraction is cut off, not rounded:
// a window 1280 wide with a reserve of 400.5 gives 879.
int CVDMainWindow::updateTopToolbarWidth()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    switch (setting->getRightAIGCWindowStatus()) {
    case AigcStatusClosed:
        return width();
    case AigcStatusAttached:
        return int(float(width()) - setting->topBarReserveIn(width(), NarrowRightPanel));
    default:
        return int(float(width()) - setting->topBarReserveIn(width(), WideRightPanel));
    }
}

void CVDMainWindow::changeTopToolbarWidth()
{
    QWidget *container = d->m_dialogMap.value(DialogPages::TopToolBar);
    QQuickWidget *view = d->m_quickDialogMap.value(DialogPages::TopToolBar);
    if (!container || !view)
        return;
    // Only the width is recomputed, while the bar keeps its present height. Container and view are
    // then resized alike, since no layout ties them together.
    const QSize size(updateTopToolbarWidth(), container->height());
    container->resize(size);
    view->resize(size);
}

// buildEditPages goes first, ahead of the lookups below. Each bar is raised in turn, so where two
// overlap the later one lies on top; a bar that does not exist is skipped.
void CVDMainWindow::showToolBarDialogs()
{
    buildEditPages();
    if (QWidget *left = d->m_dialogMap.value(DialogPages::LeftToolBar)) {
        left->raise();
        left->show();
    }
    if (QWidget *top = d->m_dialogMap.value(DialogPages::TopToolBar)) {
        // The window or the AI window's status may have changed while the bar was hidden, so its
        // width is brought up to date before it shows.
        changeTopToolbarWidth();
        top->raise();
        top->show();
    }
    // The AI generation button and the window status switch come with them; the top
    // parameter bars follow the AI window's status (showTopAIGCParamToolBarPad).
    // The AI tool bar comes back when it was open as the editing page was left.
    for (const QString &name : {DialogPages::AigcStartButton, DialogPages::AigcWindowStatus,
                                DialogPages::AigcBottomToolBar}) {
        if (QWidget *bar = d->m_dialogMap.value(name)) {
            bar->raise();
            bar->show();
        }
    }
    emit notifyToolBarWidgetShow();
}

// The bars are hidden, not closed: they stay in the maps with their state and can be shown again
// without loading.
void CVDMainWindow::hideToolBarDialogs()
{
    for (const QString &name : ToolBarPages) {
        if (QWidget *container = d->m_dialogMap.value(name))
            container->hide();
    }
    emit notifyToolBarWidgetHidden();
}

// Each page's view has an engine of its own, and an engine takes ownership of its providers, so
// every page needs a new pair.
void CVDMainWindow::addDialogImageProviders(QQmlEngine *engine)
{
    engine->addImageProvider(QStringLiteral("CodeImg"), new ImageProvider(this));
    engine->addImageProvider(QStringLiteral("icon"), new IconImageProvider);
}

// Blocks the caller but keeps events running, so the page can be used and closed meanwhile. A
// failed load has already been answered before the caller gets here, and its mark is used up by
// the first wait.
QString CVDMainWindow::waitModalResult(const QString &qmlName)
{
    // Nothing would ever close a page that did not load.
    if (d->m_unloadedPages.remove(qmlName))
        return QStringLiteral("cancel");
    d->m_awaitedDialogMap.insert(qmlName, true);
    // Drops an answer from an earlier showing of this page, which would otherwise be returned if
    // the new close brought none.
    d->m_awaitedResults.remove(qmlName);
    // Any awaited close wakes every wait; each goes on until its own dialog has closed.
    QEventLoop loop;
    // Tying the connection to the loop ends it when this function returns. With two waits nested,
    // closing the outer page does not quit the inner loop, because the inner name is still
    // registered.
    connect(this, &CVDMainWindow::dialogClosed, &loop, [this, &loop, qmlName] {
        if (!d->m_awaitedDialogMap.contains(qmlName))
            loop.quit();
    });
    loop.exec();
    return d->m_awaitedResults.take(qmlName).value(QStringLiteral("modal_result")).toString();
}

// Lets events run for 50 ms and returns the last recorded modal_result, empty if there is none.
// The caller has to call again to go on watching.
QString CVDMainWindow::waitProgressDialog()
{
    d->m_awaitedDialogMap.insert(DialogPages::ProgressDialog, true);
    QEventLoop loop;
    QTimer::singleShot(ProgressPollMs, &loop, &QEventLoop::quit);
    loop.exec();
    d->m_awaitedResults.remove(DialogPages::ProgressDialog);
    return d->m_modalResults.value(QStringLiteral("modal_result")).toString();
}

bool CVDMainWindow::getDialogVisible(const QString &qmlName)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    return container && container->isVisible();
}

bool CVDMainWindow::isCurDialogVisible(const QString &qmlName)
{
    return getDialogVisible(qmlName);
}

bool CVDMainWindow::isCurDialogTopLevel(const QString &qmlName)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    // The child list follows the stacking order, with a raised widget last. The test for an empty
    // list guards the call to last().
    return container && !children().isEmpty() && children().last() == container;
}

bool CVDMainWindow::isAnyDialogVisible()
{
    for (auto it = d->m_dialogMap.cbegin(); it != d->m_dialogMap.cend(); ++it) {
        // isVisible is also false for a shown page while the window itself is hidden, so nothing
        // counts as blocking then.
        if (!NotBlockingPages.contains(it.key()) && it.value()->isVisible())
            return true;
    }
    return false;
}

// A modal container is built to cover the window, so for such a page this is (0, 0) and not the
// place of its view. An unknown page gives (0, 0) as well.
QPoint CVDMainWindow::getDialogPosToMainWindow(const QString &qmlName)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    return container ? container->pos() : QPoint(0, 0);
}

QRectF CVDMainWindow::getDilaogGeomeryToMainWindow(const QString &qmlName)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    return container ? QRectF(container->geometry()) : QRectF(0, 0, 0, 0);
}

void CVDMainWindow::showExistedDialog(const QString &qmlName)
{
    if (QWidget *container = d->m_dialogMap.value(qmlName))
        container->show();
}

// Unlike closeDialog this leaves the maps, the open flags and a waiting caller untouched;
// showExistedDialog brings the same page back.
void CVDMainWindow::hideExistedDialog(const QString &qmlName)
{
    if (QWidget *container = d->m_dialogMap.value(qmlName))
        container->hide();
}

bool CVDMainWindow::setDialogVisible(const QString &qmlName, bool bVisible)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    if (!container)
        return false;
    container->setVisible(bVisible);
    return true;
}

void CVDMainWindow::stackUnderDialog(const QString &qmlName, const QString &targetQmlName)
{
    QWidget *target = d->m_dialogMap.value(targetQmlName);
    if (!target)
        return;
    if (QWidget *container = d->m_dialogMap.value(qmlName))
        container->stackUnder(target);
    // A floating button may be kept under the same name and has to go below the target as well.
    if (QWidget *button = d->m_floatingButtons.value(qmlName))
        button->stackUnder(target);
}

void CVDMainWindow::resizeExistedDialog(const QString &qmlName, int width, int height)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    QQuickWidget *view = d->m_quickDialogMap.value(qmlName);
    if (!container || !view)
        return;
    container->resize(width, height);
    view->resize(width, height);
}

void CVDMainWindow::moveDialog(const QString &qmlName, int x_offset, int y_offset)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    if (!container)
        return;
    // The offsets are relative to the present place. In a window 1000 wide, a clamped page at x
    // 750 with width 200 moved by 100 would start at 850, and is set to 800 instead.
    QRect geometry = container->geometry().translated(x_offset, y_offset);
    if (ClampedPages.contains(qmlName))
        geometry.moveTo(clampInto(geometry.x(), geometry.width(), width()),
                        clampInto(geometry.y(), geometry.height(), height()));
    container->setGeometry(geometry);
}

// Takes down every container, kept and long-lived pages included, without going through
// closeDialog: no results are stored, no dialogClosed is sent and neither clean-up runs.
void CVDMainWindow::closeCachedDialog()
{
    writeLog(QStringLiteral("closeCachedDialog begin"));
    for (QWidget *container : qAsConst(d->m_dialogMap)) {
        container->close();
        container->setParent(nullptr);
        container->deleteLater();
    }
    // Older instances of multi-instance pages are not in the map.
    for (const QVector<QWidget *> &stack : qAsConst(d->m_dialogStackMap)) {
        for (QWidget *container : stack) {
            // A container closed by the first loop has no parent any more, which is how the newest
            // instance is recognised here and passed over.
            if (container->parent()) {
                container->close();
                container->setParent(nullptr);
                container->deleteLater();
            }
        }
    }
    // All four collections are emptied together, so none of them still names a page that is about
    // to be deleted.
    d->m_dialogMap.clear();
    d->m_quickDialogMap.clear();
    d->m_dialogStackMap.clear();
    d->m_modalPages.clear();
    writeLog(QStringLiteral("closeCachedDialog end"));
}

void CVDMainWindow::closeColorPicker()
{
    if (d->m_colorPicker) {
        // The picker is destroyed at once, not through the event loop, and the pointer is cleared
        // so that a second call finds nothing to delete.
        delete d->m_colorPicker;
        d->m_colorPicker = nullptr;
    }
    d->m_colorPickerOpen = false;
}
