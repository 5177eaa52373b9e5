// The QML host: the main view's context, the tool bar dialogs and the window's QML
// interface (property accessors, relays and small state), and the small services QML
// pages ask of the window: the adjust pens' parameter cache, feedback posts, the
// new-features guide, the watermark preview, the language switch and the AI service's
// messages. Methods whose own steps are not built yet do nothing and report nothing
// done, so callers take their "not shown" paths.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "DialogPages.h"
#include "DisplayFileSystemModel.h"
#include "MainViewEngine.h"
#include "MainWindowPanelHost.h"
#include "ToolTip.h"
#include "WatermarkImageProvider.h"

#include "AlbumInfoManager.h"
#include "CAIGCBaseInfo.h"
#include "CAIGCController.h"
#include "CAITaskScheduler.h"
#include "CColorController.h"
#include "CCommunityController.h"
#include "CEvaluateController.h"
#include "CFrontendController.h"
#include "CFuncParamManage.h"
#include "CHttpApi.h"
#include "CLayerController.h"
#include "CLocalCacheManage.h"
#include "CLocalModelController.h"
#include "CMaterialController.h"
#include "CMultiPageController.h"
#include "CObjectListModel.h"
#include "COperGuideController.h"
#include "CPadController.h"
#include "CPlatformAPI.h"
#include "CPopupTool.h"
#include "CSendFileModel.h"
#include "CShapeToolController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDPackageDownloadController.h"
#include "CVDTranslator.h"
#include "CVoiceToTextController.h"
#include "MaterialListToolbar.h"
#include "PageString.h"

#include <QDesktopServices>
#include <QNetworkConfigurationManager>
#include <QPixmap>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>

namespace {

// Builds the QML side of the main window and answers the calls its pages make. initQmlView takes
// the prepared engine, has initListModels create the models, then publishes models, controllers
// and the window itself as context properties; the editing tool bars follow later in
// buildEditPages. Most other methods are small: setters store a value in the shared private data,
// and relays turn a call into a signal. The rest are services such as posts, the watermark preview
// and the language switch, which lean on the same stored state, for example the batch selection
// count.
QVariant objectValue(QObject *object)
{
    return QVariant::fromValue(object);
}

const QString FileRecordRoles = QStringLiteral("file,path,time,size,bSelected,fileName,thumbFileName");

// The owner becomes the model's parent and so deletes it. Without roles the model is left
// uninitialised here, and whoever fills it has to name them.
CObjectListModel *listModel(QObject *owner, const QString &roles = QString())
{
    auto *model = new CObjectListModel(owner);
    if (!roles.isEmpty())
        model->initRoles(roles);
    return model;
}

// Overwrites keys that exist and adds new ones, but removes none: merging {b:3, c:4} into {a:1,
// b:2} gives {a:1, b:3, c:4}.
void mergeInto(QVariantMap &target, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        target.insert(it.key(), it.value());
}

const QString NewFeaturesGuidePage = QStringLiteral("VdNewFeaturesGuideDialog.qml");
const QString WatermarkPreviewPage = QStringLiteral("VdPageMoreWaterMarkPreview.qml");
// A design unit, scaled by the width ratio in showWaterMarkPreview; negative, so the page starts
// left of the window's edge.
constexpr int WatermarkPreviewX = -357;

} // namespace

// Has to run before initQmlView fills its property lists, which call getModel() on both layer
// controllers and copy the model pointers as they are at that moment. The objects get this window
// as their owner.
void CVDMainWindow::initListModels()
{
    d->m_layerController = new CLayerController(MainWindowPanelHost::of(this), this);
    // A second controller, so that the layerSelectedModel seen by QML is served apart from the
    // objectListModel of the first one.
    d->m_layerSelectedController = new CLayerController(MainWindowPanelHost::of(this), this);
    d->m_documentListModel = listModel(this, QStringLiteral("restore,name,path,modify,colorspace"));
    d->m_historyListModel = listModel(this, QStringLiteral("action_index,action_name,action_done"));
    d->m_adjustPenListModel = listModel(this, QStringLiteral("btnChecked,activeicon,icon,tooltext,type,erase_type,tiptext"));
    d->m_shortcutsModel = listModel(this, QStringLiteral("function,key,display_command"));
    d->m_photoListModel = listModel(
        this, QStringLiteral("sortId,name,thumb_url,image_url,image_storage_size,image_pixel_size,selected_flag"));
    d->m_userMessageModel = listModel(this);
    d->m_recentFileRecordsModel = listModel(this, FileRecordRoles);
    d->m_fileRecordsModel = listModel(this, FileRecordRoles);
    d->m_transferFileListModel = listModel(this, QStringLiteral("list_name,list"));
    d->m_transferFileItemModel = listModel(this, QStringLiteral("user_name,user_pic,pic_path,transfer_state"));
    d->m_localAlbumInfoManager = new AlbumInfoManager(this);
    d->m_localAlbumInfoManager->initRoles(QStringLiteral("albumName,albumPath,coverPath,mediaCount"));
    d->m_localAlbumInfoManager->setAuthorizationStatus(AlbumInfoManager::Authorized);
}

void CVDMainWindow::initQmlView()
{
    // The engine, made at start-up, may have compiled the main view already.
    QQmlEngine *engine = MainViewEngine::take();
    d->m_quickWidget = new QQuickWidget(engine, nullptr);
    // QQuickWidget does not own an engine passed to its constructor. As a child, the engine lives
    // as long as the widget and is deleted with it.
    engine->setParent(d->m_quickWidget);
    QQmlContext *context = d->m_quickWidget->rootContext();
    CVDAppInstance *appInstance = CVDAppInstance::GetInstance();
    initListModels();
    // This controller may be null, so the page models taken from it below are tested and published
    // as null too.
    CMultiPageController *pages = appInstance->getMultiPageController();
    CAITaskScheduler *aiScheduler =
        appInstance->getPadController() ? appInstance->getPadController()->aiTaskScheduler() : nullptr;
    // Objects of subsystems that are not built yet are published as null, so QML sees
    // every name and can test it.
    const QList<QPair<QString, QObject *>> properties{
        {QStringLiteral("appTranslator"), CVDTranslator::GetInstance()},
        {QStringLiteral("appInstance"), appInstance},
        {QStringLiteral("transferListModel"), appInstance->transferListModel()},
        {QStringLiteral("appSetting"), CVDAppSetting::GetInstance()},
        {QStringLiteral("localCache"), CLocalCacheManage::GetInstance()},
        {QStringLiteral("funcParamController"), d->m_funcParamManage},
        {QStringLiteral("platformAPI"), appInstance->getPlatformAPI()},
        {QStringLiteral("packageDownload"), appInstance->getPackageDownloadController()},
        {QStringLiteral("appMainWindow"), this},
        {QStringLiteral("layerController"), d->m_layerController},
        {QStringLiteral("padController"), appInstance->getPadController()},
        {QStringLiteral("padAITaskScheduler"), aiScheduler},
        {QStringLiteral("padAITaskSchedulerSetting"), aiScheduler ? aiScheduler->setting() : nullptr},
        {QStringLiteral("padAIGCListModel"), aiScheduler ? aiScheduler->getSuccessTaskHistoryList() : nullptr},
        {QStringLiteral("padUserPermissionListModel"),
         appInstance->getPadController() ? appInstance->getPadController()->getKeyPermissionStatusList() : nullptr},
        {QStringLiteral("colorController"), appInstance->getColorController()},
        {QStringLiteral("communityController"), appInstance->getCommunityController()},
        {QStringLiteral("evaluateController"), appInstance->getEvaluateController()},
        {QStringLiteral("evaluateHistoryListModel"),
         appInstance->getEvaluateController() ? appInstance->getEvaluateController()->getEvaluateHistoryList() : nullptr},
        {QStringLiteral("operGuideController"), appInstance->getOperGuideController()},
        {QStringLiteral("shapeToolController"), appInstance->getShapeToolController()},
        {QStringLiteral("voiceToTextController"), appInstance->getVoiceToTextController()},
        {QStringLiteral("localModelController"), appInstance->getLocalModelController()},
        {QStringLiteral("objectListModel"), d->m_layerController->getModel()},
        {QStringLiteral("layerSelectedModel"), d->m_layerSelectedController->getModel()},
        {QStringLiteral("multiPageController"), pages},
        {QStringLiteral("multiPageModel"), pages ? pages->getMultiPageModel() : nullptr},
        {QStringLiteral("multiPageSelectedModel"), pages ? pages->getMultiPageSelectedModel() : nullptr},
        {QStringLiteral("documentListModel"), d->m_documentListModel},
        {QStringLiteral("fileRecordsModel"), d->m_fileRecordsModel},
        {QStringLiteral("scratchFilesModel"),
         appInstance->getPadController() ? appInstance->getPadController()->getScratchFilesModel() : nullptr},
        {QStringLiteral("mtoolTip"), d->m_qmlToolTip},
    };
    // Wrapping even a null pointer as a QObject value gives QML a name that reads as null; a name
    // never set would raise a reference error in the page.
    for (const auto &property : properties)
        context->setContextProperty(property.first, objectValue(property.second));

    initContentModels(context);

    // Without this controller the names derived from it are still published, as null.
    CAIGCController *aigc = appInstance->getAIGCController();
    const QList<QPair<QString, QObject *>> later{
        {QStringLiteral("historyListModel"), d->m_historyListModel},
        {QStringLiteral("adjustPenListModel"), d->m_adjustPenListModel},
        {QStringLiteral("AIGCController"), aigc},
        {QStringLiteral("AIGCBaseInfo"), aigc ? aigc->getAIGCRandom() : nullptr},
        {QStringLiteral("AIGCStyleModel"), aigc ? aigc->getAIGCStyleModel() : nullptr},
        {QStringLiteral("AIGCStyleModelTurbo"), aigc ? aigc->getAIGCStyleModelTurbo() : nullptr},
        {QStringLiteral("AIGCStyleModelFlux"), aigc ? aigc->getAIGCStyleModelFlux() : nullptr},
        {QStringLiteral("AIGCStyleModelImgVideo"), aigc ? aigc->getAIGCStyleModelImgVideo() : nullptr},
        {QStringLiteral("AIGCImageToVideoRecords"), aigc ? aigc->getAIGCImageToVideoRecords() : nullptr},
        {QStringLiteral("localAlbumInfoManager"), d->m_localAlbumInfoManager},
        {QStringLiteral("transferFileListModel"), d->m_transferFileListModel},
        {QStringLiteral("transferFileItemModel"), d->m_transferFileItemModel},
    };
    for (const auto &property : later)
        context->setContextProperty(property.first, objectValue(property.second));
    initColorspaceControl(context);
}

// Each margin is summed in scaled units and cut to whole pixels at the end. At ratio 1 the top
// margin is 13 + 54 + 50 = 117, the left one 13 + 16 + 64 = 93 and the extra one 88.
// showInkVaneMask uses the top and left margins to leave the canvas undarkened, so a change here
// moves its holes as well.
void CVDMainWindow::initToolBarDialogs()
{
    // The canvas keeps clear of the tool bars by these margins; the bars themselves are built
    // after the home page's first frame (buildEditPages), which waits for the home page only.
    const double s = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const int statusBarHeight = 0;
    const int topHeight = statusBarHeight + int(50 * s);
    d->m_viewMarginTop = int(13 * s + 54 * s + topHeight);
    d->m_viewMarginLeft = int(13 * s + 16 * s + 64 * s);
    d->m_viewMarginExtra = int(88 * s);
}

// Builds the editing tool bars once, all hidden. Sizes come from design units times the width
// ratio, and the same numbers go into a page's parameter string and its rectangle, so the two have
// to be changed together.
void CVDMainWindow::buildEditPages()
{
    if (d->m_editPagesBuilt)
        return;
    // Set before the work starts, so a call that arrives while the bars are being built returns at
    // once instead of building them twice.
    d->m_editPagesBuilt = true;
    initCursors();
    // The material list bar is a view of its own that starts hidden: not on the first frame.
    d->m_materialListToolbar = MaterialListToolbar::getInstance(this);
    d->m_materialListToolbar->hide();
    if (CPopupTool *popup = CPopupTool::getInstance(this, MainWindowPanelHost::of(this)))
        connect(popup, &CPopupTool::selectionShapeChanged, this, &CVDMainWindow::onDoSelectionShapeChanged);
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const double s = setting->getObjectWidthRatio();
    const int W = setting->getScreenWidth();
    // Drops the fraction rather than rounding: at ratio 1.25, px(25) is 31, not 31.25.
    auto px = [s](double design) { return int(design * s); };

    // The bars are built hidden: each renders first as the editing page shows it, and the
    // keyboard stays where start-up put it.

    // As tall as the window, which may be restored already.
    buildHiddenDialog(DialogPages::LeftToolBar, QString(), QRect(px(16), 0, px(64), height()));

    // The width is computed once and used for both the page's parameters and its rectangle.
    const int topWidth = updateTopToolbarWidth();
    const int statusBarHeight = 0;
    const int topHeight = statusBarHeight + px(50);
    const int padding = px(16); // 8 in the pad controller's compact layout
    // At ratio 1 the page receives its width followed by height=50, hPadding=16 and vPadding=16.
    buildHiddenDialog(DialogPages::TopToolBar,
                      QStringLiteral("width=%1&height=%2&hPadding=%3&vPadding=%4")
                          .arg(topWidth)
                          .arg(topHeight)
                          .arg(padding)
                          .arg(padding),
                      QRect(0, px(54), topWidth, topHeight));
    // Aligned to the right of the screen width with a gap of 25 units: at ratio 1 on a screen 1920
    // wide, x is 1920 - 680 - 25 = 1215.
    buildHiddenDialog(DialogPages::AigcTopParamToolBar, QStringLiteral("width=%1&height=%2").arg(px(680)).arg(px(44)),
                      QRect(W - px(680) - px(25), px(54), px(680), px(44)));
    // Sits directly under the parameter bar, which starts at 54 and is 44 high, hence y = 98 at
    // ratio 1. Both keep the same right-hand gap.
    buildHiddenDialog(DialogPages::AigcTopRetentionToolBar,
                      QStringLiteral("width=%1&height=%2").arg(px(144)).arg(px(54)),
                      QRect(W - px(25) - px(144), px(44) + px(54), px(144), px(54)));
    // The corner buttons keep to the window, as its resizes place them.
    buildHiddenDialog(DialogPages::AigcWindowStatus, QString(),
                      QRect(width() - px(64) - px(10), height() - px(64) - px(10), px(64), px(64)));
    // Measured from the bottom of the window: at ratio 1 in a window 1000 high, y is 1000 - 64 -
    // 26 = 910.
    buildHiddenDialog(DialogPages::AigcStartButton, QString(),
                      QRect(px(16), height() - px(64) - px(26), px(64), px(64)));
    hideToolBarDialogs();
    // The root object is null until the view has loaded its page, so the property is written only
    // when there is one to take it.
    if (QQuickItem *root = d->m_quickWidget ? d->m_quickWidget->rootObject() : nullptr)
        root->setProperty("editPageWanted", true);
}

// ---- Property accessors ---------------------------------------------------------------

// The writes of runCache, objInfo, shapeAttribute and penAttribute (and of
// saveDirectory, docInfo and userOperRecord) emit nothing: QML pages emit the NOTIFY
// signal themselves once they have written all they hand over, and would run twice.
// colorInfo is the exception: every colour well follows a changed record.
void CVDMainWindow::setColorInfo(const QVariantMap &info)
{
    // Only the first entry is used, and a QVariantMap sorts by key, so callers should hand over
    // one colour at a time. An empty map is refused first, since it has no first entry to read. An
    // unchanged value ends here without a signal.
    if (info.isEmpty() || d->m_toolColorParams.value(info.firstKey()) == info.first())
        return;
    d->m_toolColorParams.insert(info.firstKey(), info.first());
    emit updateColorInfo();
}

// A page can hand over just the entries it changed, as the others are kept; an entry cannot be
// removed this way, only overwritten. The three setters below work alike.
void CVDMainWindow::setRunCache(const QVariantMap &cache) { mergeInto(d->m_runCache, cache); }
void CVDMainWindow::setObjInfo(const QVariantMap &info) { mergeInto(d->m_objInfo, info); }
void CVDMainWindow::setShapeAttribute(const QVariantMap &attrs) { mergeInto(d->m_shapeAttribute, attrs); }
void CVDMainWindow::setPenAttribute(const QVariantMap &attrs) { mergeInto(d->m_penAttribute, attrs); }

// Keeps the start no greater than the end by moving the end along: with a range of 2 to 5, setting
// the start to 8 gives 8 to 8. Pages count from 1, as requestImage subtracts 1 to find the page
// for its video export picture.
void CVDMainWindow::setPlayRangeFrom(int value)
{
    if (d->m_playRangeFrom == value)
        return;
    d->m_playRangeFrom = value;
    // Sent before the end is adjusted, so a handler that reads both values here can still see the
    // old end; playRangeToChanged follows if it moves.
    emit playRangeFromChanged();
    if (d->m_playRangeFrom > d->m_playRangeTo) {
        d->m_playRangeTo = d->m_playRangeFrom;
        emit playRangeToChanged();
    }
}

// The mirror of setPlayRangeFrom: with a range of 5 to 9, setting the end to 3 gives 3 to 3. The
// other member is written directly, not through its setter, so the two setters do not call each
// other.
void CVDMainWindow::setPlayRangeTo(int value)
{
    if (d->m_playRangeTo == value)
        return;
    d->m_playRangeTo = value;
    emit playRangeToChanged();
    if (d->m_playRangeFrom > d->m_playRangeTo) {
        d->m_playRangeFrom = d->m_playRangeTo;
        emit playRangeFromChanged();
    }
}

void CVDMainWindow::setFloatSliderValue(int value)
{
    // Returning on an equal value stops a slider bound both ways from setting and announcing the
    // same number over and over.
    if (d->m_floatSliderValue == value)
        return;
    d->m_floatSliderValue = value;
    emit floatSliderValueChanged();
}

void CVDMainWindow::setColorSelectorValue(const QString &value)
{
    if (d->m_colorSelectorValue == value)
        return;
    d->m_colorSelectorValue = value;
    emit colorSelectorValueChanged(value);
}

// Kept apart from the general colour value, with its own member and signal, so choosing a text
// colour does not disturb listeners of the other one.
void CVDMainWindow::setColorSelectorValueForTextObject(const QString &value)
{
    if (d->m_colorSelectorValueForTextObject == value)
        return;
    d->m_colorSelectorValueForTextObject = value;
    emit colorSelectorValueForTextObjectChanged(value);
}

void CVDMainWindow::setUpdateFansList(bool update)
{
    // Every follow or unfollow is announced: the community pages copy it each time.
    d->m_updateFansList = update;
    emit updateFansListChanged(update);
}

// ---- Relays ---------------------------------------------------------------------------

void CVDMainWindow::doBrowseOnlineImageSelect() { emit browseOnlineImageSelect(); }
// Like its neighbours, this relay stores nothing: a listener that connects after the signal has
// gone out misses it and cannot ask for the value later.
void CVDMainWindow::doUpdateLayerListVisiable(bool bVisible) { emit updateLayerListVisiable(bVisible); }
void CVDMainWindow::doUserSelectedCancelOrConfirm(bool bConfirm, const QString &type)
{
    emit userSelectedCancelOrConfirm(bConfirm, type);
}
void CVDMainWindow::doUserInputFileName(const QString &text, int type) { emit userInputFileName(text, type); }
void CVDMainWindow::doUserInputText(const QString &text, const QString &action, const QString &opType, int type)
{
    emit userInputText(text, action, opType, type);
}
void CVDMainWindow::doUserSelectedMenuType(const QString &type, int menuType, const QString &iconPath)
{
    emit userSelectedMenuType(type, menuType, iconPath);
}
void CVDMainWindow::doSwitchState(bool bState) { emit meSwitchState(bState); }
void CVDMainWindow::doLeftToolBarChanged(int action) { emit leftToolBarChanged(action); }
void CVDMainWindow::doBrushAlphaOrSizeChanged(const QString &action, int cuValue, bool saveData)
{
    emit brushAlphaOrSizeChanged(action, cuValue, saveData);
}
void CVDMainWindow::doSaveBrushAlphaOrSizeChanged(const QString &action, int cuValue)
{
    emit saveBrushAlphaOrSizeChanged(action, cuValue);
}
void CVDMainWindow::doPaintBucketOpacityChangedByPaintBucketToolbar(int cuValue)
{
    emit paintBucketOpacityChangedByPaintBucketToolbar(cuValue);
}
void CVDMainWindow::doBrushEraserAdvanceParamsChanged(const QString &action, int cuValue)
{
    emit brushEraserAdvanceParamsChanged(action, cuValue);
}
void CVDMainWindow::doPublishProductRefershData(const QString &productCategory)
{
    emit publishProductRefershData(productCategory);
}
void CVDMainWindow::doDeletePublishProduct(const QString &productID) { emit deletePublishProduct(productID); }
void CVDMainWindow::doDeletePublishProductSucceed(const QString &productID)
{
    emit deletePublishProductSucceed(productID);
}
void CVDMainWindow::doUpdatePublishProductLove(const QString &productID, bool isLove)
{
    emit updatePublishProductLove(productID, isLove);
}
void CVDMainWindow::doUpdatePublishProductCollect(const QString &productID, bool isCollect)
{
    emit updatePublishProductCollect(productID, isCollect);
}
void CVDMainWindow::doUpdateAlbumList() { emit updateAlbumList(); }
void CVDMainWindow::doSelectAlbum(const QString &albumID) { emit selectAlbum(albumID); }
void CVDMainWindow::doUpdateKeepFeature(bool open) { emit updateKeepFeature(open); }
void CVDMainWindow::doUpdateSpeechStatus(bool isCancel) { emit updateSpeechStatus(isCancel); }
void CVDMainWindow::doUpdateSubTopToolBarWidth(int width) { emit updateSubTopToolBarWidth(width); }
void CVDMainWindow::doTansmitStateChange(int transmitState) { emit notifyTransmitStateChanged(transmitState); }
void CVDMainWindow::doOpenLoginWelfareDlg() { emit notifyOpenLoginWelfareDlg(); }
void CVDMainWindow::doConfirmLoginAgreement() { emit notifyConfirmLoginAgreement(); }
void CVDMainWindow::personalPageAlbumDel() { emit notifyAlbumDel(); }
void CVDMainWindow::personalPageCreateAlbum() { emit notifyCreateAlbum(); }
void CVDMainWindow::changeAigcStatus(const QString &currentStatus) { emit notifyAigcStatus(currentStatus); }
void CVDMainWindow::changeAigcVariationValue(const QString &value) { emit notifyAigcVariationValue(value); }
void CVDMainWindow::notifyOpacityUpdated() { emit updateOpacity(); }
void CVDMainWindow::updataMoreCropParams(const QVariantMap &params) { emit updataMoreCropBigPreviewParam(params); }
void CVDMainWindow::batchProcessCallUpdateImage() { emit notifyUpdatePreview(); }
// The answer comes as a signal rather than a return value, carrying the current index and the
// count last given to updateSelectedImages.
void CVDMainWindow::getMorePageSelectImage() { emit notifyMorePageSelectImage(d->m_batchCurIndex, d->m_batchSelectCount); }
void CVDMainWindow::updateSelectedImages(int totalSelected)
{
    // Remembered as well as announced, because getMorePageSelectImage sends it again and
    // showWaterMarkPreview refuses to open while it is 0.
    d->m_batchSelectCount = totalSelected;
    emit notifySelectedImages(totalSelected);
}

// ---- Accessors and small state --------------------------------------------------------

void CVDMainWindow::saveZoomKey()
{
    // Mode 0 is not saved, so the last active mode survives. If mode 2 was saved and the mode has
    // since become 0, another save keeps 2 and restoreZoomKey brings 2 back.
    if (d->m_loupeMode != 0)
        d->m_zoomKeyState = d->m_loupeMode;
}

void CVDMainWindow::restoreZoomKey()
{
    d->m_loupeMode = d->m_zoomKeyState;
}

bool CVDMainWindow::getNewWorkStatus() const
{
    return isNetworkOnline();
}

// A query function, when set, decides alone. Otherwise the network manager is made on the first
// call and kept, so later calls only read its state.
bool CVDMainWindow::isNetworkOnline() const
{
    if (d->m_onlineQuery)
        return d->m_onlineQuery();
    if (!d->m_networkConfigManager) {
        // The manager needs a non-const parent and receiver, though the method is const for its
        // callers.
        auto *self = const_cast<CVDMainWindow *>(this);
        d->m_networkConfigManager = new QNetworkConfigurationManager(self);
        // Connected only when the manager is made, so each change of state reaches upOrreryNetWork
        // once, however often the state is asked for.
        connect(d->m_networkConfigManager, &QNetworkConfigurationManager::onlineStateChanged, self,
                &CVDMainWindow::upOrreryNetWork);
    }
    return d->m_networkConfigManager->isOnline();
}

bool CVDMainWindow::batchProcessIsFirstImage(const QString &image_url) const
{
    // The emptiness test has to come first, as first() must not be called on an empty list. The
    // comparison is by text, so another entry with the same path counts as the first one too.
    return !d->m_batchImageItems.isEmpty() && d->m_batchImageItems.first() == image_url;
}

// Returns the folder of the picture, not its full path: /photos/trip/a.jpg gives /photos/trip. An
// index out of range, or an entry without a forward slash, gives an empty string.
QString CVDMainWindow::getImageItemPath(int index) const
{
    if (index < 0 || index >= d->m_batchImageItems.size())
        return QString();
    const QString path = d->m_batchImageItems.at(index);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

void CVDMainWindow::showOnePic()
{
    doShowDialog(QStringLiteral("VdPageMoreShowOnePic.qml"), QStringLiteral("picResource=edit"), true, 0, 0,
                 width(), height(), true);
}

QVariantMap CVDMainWindow::getCacheParam(const QString &cacheKey)
{
    return CLocalCacheManage::GetInstance()->getCache(cacheKey);
}

// Stores one value of a pen's parameters, then applies the whole set and notes the width that the
// bracket keys will step.
void CVDMainWindow::updateCacheParam(const QString &cacheKey, const QString &cacheSubKey, const QVariant &cacheValue)
{
    // Changing a parameter leaves the loupe mode. The mode kept by saveZoomKey is untouched, so
    // restoreZoomKey can still bring it back.
    if (d->m_loupeMode != 0)
        d->m_loupeMode = 0;
    CLocalCacheManage *cache = CLocalCacheManage::GetInstance();
    cache->updateCache(cacheKey, cacheSubKey, cacheValue);
    // "[" and "]" step the width of the pen whose parameters changed last.
    d->m_keyText = cacheKey;
    // Read back after the write, so the set holds the new value together with the pen's other
    // parameters.
    const QVariantMap params = cache->getCache(cacheKey);
    setParamForImageSelect(params);
    if (params.contains(QStringLiteral("pen_width")))
        d->m_cacheParam = params.value(QStringLiteral("pen_width"));
    // Tested last, so the eraser size wins if a set holds both: pen_width 8 and erase_pen_size 20
    // leave 20. With neither key, the earlier value stays.
    if (params.contains(QStringLiteral("erase_pen_size")))
        d->m_cacheParam = params.value(QStringLiteral("erase_pen_size"));
}

void CVDMainWindow::notifyAddPicForFeedbackSuggestion(const QString &filePath)
{
    // The second argument names the purpose, so that listeners can tell this picture from one
    // chosen for another page.
    emit notifyOpenFileForAddPic(filePath, QStringLiteral("feedbackSuggestion"));
}

// Makes the client on the first post and hands the same one to later posts, so callers need no
// null test. The system report connection belongs to its creation and is therefore made once.
CHttpApi *CVDMainWindow::postClient()
{
    if (!d->m_httpApi) {
        d->m_httpApi = new CHttpApi;
        connect(d->m_httpApi, &CHttpApi::notifyEndReportSysInfo, this, &CVDMainWindow::onEndReportSysInfo);
    }
    // Once for every post: each reply is announced once.
    connect(d->m_httpApi, &CHttpApi::notifyHttpPostEnd, this, &CVDMainWindow::notifyHttpPostEnd, Qt::UniqueConnection);
    return d->m_httpApi;
}

// The result is whatever the client returns for the call itself; the text of the reply arrives
// through notifyHttpPostEnd.
bool CVDMainWindow::userFeedback(const QString &feedbackJsonStr)
{
    return postClient()->userFeedback(feedbackJsonStr);
}

bool CVDMainWindow::reportTencentAds(const QVariantMap &params)
{
    return postClient()->reportTencentAds(params);
}

void CVDMainWindow::notifyHttpPostEnd(const QString &apiType, const QString &strReply)
{
    // Passes the kind of request along with the reply, because different posts share this one
    // signal and listeners have to pick out their own.
    emit httpPostEnd(apiType, strReply);
}

void CVDMainWindow::showCloudSpaceDialog(bool bShow, int openLabel)
{
    if (CFrontendController *controller = CVDAppInstance::GetInstance()->getFrontendController())
        controller->showCloudSpaceDialog(bShow, openLabel);
}

void CVDMainWindow::showPopNewUserBenefitsGuidelines()
{
    QQuickItem *root = d->m_quickWidget ? d->m_quickWidget->rootObject() : nullptr;
    // findChild looks for the objectName, not the QML id, so the item in the main page has to
    // carry this exact name. If the view, its page or the item is absent, the guide is not shown.
    QQuickItem *portrait = root ? root->findChild<QQuickItem *>(QStringLiteral("idUserPortrait")) : nullptr;
    if (!portrait)
        return;
    // Goes by way of screen coordinates to get the portrait's place in this window, which matches
    // the guide page because that is opened at 0, 0 with the window's full size.
    const QPoint pos = mapFromGlobal(portrait->mapToGlobal(QPointF(0, 0)).toPoint());
    // The position is in whole pixels, while the size keeps up to six significant digits, so a
    // width of 64.5 is passed as 64.5.
    const QString pageData = encodePageString({{QStringLiteral("posX"), QString::number(pos.x())},
                                               {QStringLiteral("posY"), QString::number(pos.y())},
                                               {QStringLiteral("posW"), QString::number(portrait->width(), 'g', 6)},
                                               {QStringLiteral("posH"), QString::number(portrait->height(), 'g', 6)}});
    showDialog(NewFeaturesGuidePage, pageData, true, 0, 0, width(), height(), true);
}

void CVDMainWindow::showWaterMarkPreview()
{
    // With nothing selected there is no picture to preview, so the user gets a message and no page
    // is opened.
    if (d->m_batchSelectCount <= 0) {
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_SETUP_MSG_TITLE", "Message"),
             CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_NOT_SELECT_PIC"),
                                                     QStringLiteral("Not select picture yet!"))});
        return;
    }
    // At ratio 1 this is -357; at 1.5 the product -535.5 is cut towards zero to -535.
    const int x = int(WatermarkPreviewX * CVDAppSetting::GetInstance()->getObjectWidthRatio());
    showDialog(WatermarkPreviewPage, QString(), false, x, 0, width(), height(), true);
    // Sent after showDialog, so that the page just opened can hear which picture is current and
    // how many are selected.
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    if (d->m_watermarkImageProvider && d->m_watermarkPreviewImageProvider)
        d->m_watermarkPreviewImageProvider->setImage(d->m_watermarkImageProvider->image());
    // Comes after the picture has been handed to the preview's provider; a refresh sent earlier
    // would fetch the previous one.
    emit callQmlRefeshImg();
}

// Closes the page that asked for the change, then switches the translator before anything that
// shows text is refreshed. Steps that read translations must stay after SetLanguage, or they would
// pick up the old language.
void CVDMainWindow::updateLanguage(const QString &qmlName)
{
    closeDialog(qmlName, QVariantMap());
    CVDAppSetting *settings = CVDAppSetting::GetInstance();
    const int language = settings->getLanguageIndex();
    CVDTranslator::GetInstance()->SetLanguage(language);
    // Setting it again makes every binding that reads a translation evaluate again.
    if (d->m_quickWidget)
        d->m_quickWidget->rootContext()->setContextProperty(QStringLiteral("appTranslator"), CVDTranslator::GetInstance());
    // The pen entries have text roles such as tooltext and tiptext, which a new evaluation of the
    // translator bindings does not rewrite, so the model is built again.
    buildAdjustPenModel();
    // Emitted on behalf of the settings object, to make bindings on the font sizes evaluate again
    // for the new language.
    emit settings->fontSizesChanged();
    emit notifyLanguageChanged();
    // Language index 0 counts as English. The signal that follows goes out even when the flag
    // keeps its value.
    d->m_isEnglishSystem = language == 0;
    emit isEnglishSystemChanged();
}

// Reached by the signal that postClient connects when it makes the client, and it runs each time
// that signal arrives. Without a material controller nothing is requested.
void CVDMainWindow::onEndReportSysInfo()
{
    // The cloud token is known now.
    if (CMaterialController *materials = CVDAppInstance::GetInstance()->getMaterialController())
        materials->requestMaterialClassLists();
}

// Shows the text as it came, under a translated title. Every message passed here gets the error
// icon and a single OK button, so this is not the place for plain notices.
void CVDMainWindow::onNotifyMessage(const QString &strMessage)
{
    CVDMsgBoxQueue::instance()->ask(
        {CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
         strMessage, CVDMsgBox::ButtonsOk, CVDMsgBox::IconError});
}

void CVDMainWindow::releaseFileSystemModel()
{
    delete d->m_fileSystemModel;
    d->m_fileSystemModel = nullptr;
}


