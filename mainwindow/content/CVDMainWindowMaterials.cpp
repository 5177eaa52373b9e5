// Content browsers family: the material list models and the material panels' requests,
// and what the panels' clicks do (downloads applied to the page, likes and reports), the
// server's function switches and the download folder lists.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CVDMsgBoxQueue.h"
#include "DownloadFolderLists.h"
#include "IMaterialHost.h"
#include "MaterialApplier.h"

#include "CFuncParamManage.h"
#include "CHttpApi.h"
#include "CLayerController.h"
#include "CMaterialController.h"
#include "CObjectListModel.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDFuncConfigModel.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "FileDownloadController.h"
#include "FileUtil.h"
#include "IVdPage.h"
#include "MaterialKeys.h"
#include "MaterialListModels.h"
#include "MaterialListToolbar.h"
#include "PlatformPaths.h"
#include "upgradeBusinessImp.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQuickWidget>

namespace {

using MaterialKeys::PictureCode;
using MaterialKeys::TextCode;
// Looks the controller up on each call rather than keeping a pointer. The result may be null, so
// the forwarding methods below test it first and drop the request when there is none.
CMaterialController *materialController()
{
    return CVDAppInstance::GetInstance()->getMaterialController();
}

// Returns the same controller as materialController; the download and like requests use this one.
// The same null rule applies.
CMaterialController *materials()
{
    return CVDAppInstance::GetInstance()->getMaterialController();
}

// A picture address whose last part equals this name is a request to undo a frame or mask, not
// something to download. onClickUrl makes the comparison.
const QString ResetName = QStringLiteral("original-image.jpg");

} // namespace

// Can be called any number of times: each model is built once, behind its own null test, so the
// signal connections are not doubled. The context property is set again on each call, so a call
// made before the Quick widget exists still builds the models and a later one publishes the audio
// list.
void CVDMainWindow::initListModel()
{
    if (!d->m_materialModels) {
        d->m_materialModels = new MaterialListModels(this);
        // Gives the models a way to ask whether a server function is on. With no parameter
        // manager, or a name it does not know, the answer is off, the same rule as in
        // getFuncEnableByName.
        d->m_materialModels->setSwitchLookup([this](const QString &name) {
            const CVDFuncConfigModel *config = d->m_funcParamManage ? d->m_funcParamManage->getFuncConfigByName(name)
                                                                 : nullptr;
            return config && config->isEnable();
        });
        connect(d->m_materialModels, &MaterialListModels::notifyListModelCreated, this,
                &CVDMainWindow::notifyListModelCreated);
        connect(d->m_materialModels, &MaterialListModels::notifyItemModelModifyed, this,
                &CVDMainWindow::notifyItemModelModifyed);
        connect(d->m_materialModels, &MaterialListModels::notifyItemModelChanged, this,
                &CVDMainWindow::notifyItemModelChanged);
    }
    if (!d->m_audioListModel) {
        d->m_audioListModel = new CObjectListModel(this);
        // The roles are one comma-separated string. QML delegates reach the audio fields by these
        // names, so renaming one here means changing the delegates too.
        d->m_audioListModel->initRoles(QStringLiteral(
            "id,sname,content,file,ofile,url,label,jsonPath,likeCount,downloadCount,flag,subList,playstate,idx"));
    }
    if (d->m_quickWidget)
        d->m_quickWidget->rootContext()->setContextProperty(QStringLiteral("audioListModel"), d->m_audioListModel);
}

// initListModel has to run first because m_materialModels is used without a null test right after
// it. The new models are published to QML under the names that come with them.
void CVDMainWindow::initMaterialListModel()
{
    initListModel();
    const auto created = d->m_materialModels->createPictureModels();
    if (d->m_quickWidget) {
        for (const auto &model : created)
            d->m_quickWidget->rootContext()->setContextProperty(model.first, model.second);
    }
    // The window keeps its own maps of the models, so they are read again after each creation
    // step. Without this, lookups such as the one in doPuzzle would not find models that were just
    // created.
    d->m_materialListModels = d->m_materialModels->listModelMap();
    d->m_materialItemModels = d->m_materialModels->itemModelMap();
}

// The text counterpart of initMaterialListModel, with the same order: shared models first, then
// creation, publishing and the refresh of both maps. The two can run in either order, as each
// takes the complete maps afterwards.
void CVDMainWindow::initTextMaterialListModel()
{
    initListModel();
    const auto created = d->m_materialModels->createTextModels();
    if (d->m_quickWidget) {
        for (const auto &model : created)
            d->m_quickWidget->rootContext()->setContextProperty(model.first, model.second);
    }
    d->m_materialListModels = d->m_materialModels->listModelMap();
    d->m_materialItemModels = d->m_materialModels->itemModelMap();
}

// Does nothing until initListModel has run. onLoadSysFuncParamFinished calls it once the function
// switches have arrived.
void CVDMainWindow::refreshAiTextClasses()
{
    if (d->m_materialModels)
        d->m_materialModels->refreshAiTextClasses();
}

void CVDMainWindow::onNotifyUpdateMaterialModel(const QString &materialType, const QString &modelType,
                                                const QString &updateType, int index, const QJsonArray &listArr)
{
    if (d->m_materialModels)
        d->m_materialModels->applyUpdate(materialType, modelType, updateType, index, listArr);
}

// Only the integer value is passed on; the text value of the signal is ignored, so a property that
// arrives as text alone has no effect beyond its number.
void CVDMainWindow::onNotifyUpdateMaterialModelProperty(const QString &materialType, const QString &mId,
                                                        const QString &propertyName, const QString &,
                                                        int nValue)
{
    if (d->m_materialModels)
        d->m_materialModels->applyProperty(materialType, mId, propertyName, nValue);
}

void CVDMainWindow::doSwitchMaterial(const QString &materialType)
{
    if (CMaterialController *controller = materialController())
        controller->switchManage(materialType);
}

void CVDMainWindow::selectMaterialList(const QString &materialType, int selIndex)
{
    if (CMaterialController *controller = materialController())
        controller->selectMaterialList(materialType, selIndex);
}

void CVDMainWindow::doSelectMaterialList(const QString &materialType, int classId, int catagoryId, int index,
                                         int startSeq, int reqCount)
{
    if (CMaterialController *controller = materialController())
        controller->selectMaterialCatagory(materialType, classId, catagoryId, index, startSeq, reqCount);
}

// Asks for a further stretch of the same category as the view scrolls. doSelectMaterialList takes
// the same arguments but starts a selection, so the two must not be swapped.
void CVDMainWindow::materialItemViewPosChanged(const QString &materialType, int classId, int catagoryId, int index,
                                               int startSeq, int reqCount)
{
    if (CMaterialController *controller = materialController())
        controller->requestMoreMaterialItems(materialType, classId, catagoryId, index, startSeq, reqCount);
}

void CVDMainWindow::doSearchMaterialList(const QString &materialType, int classId, const QString &searchKey,
                                         int startSeq, int reqCount)
{
    if (CMaterialController *controller = materialController())
        controller->searchMaterialList(materialType, classId, searchKey, startSeq, reqCount);
}

void CVDMainWindow::doSelectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex)
{
    if (CMaterialController *controller = materialController())
        controller->selectMaterialItemMore(materialType, listIndex, itemIndex);
}

void CVDMainWindow::selectMaterialItemMore(const QString &, int, int)
{
    // The panels open variants through doSelectMaterialItemMore.
}

// Walks the text category tree by level: "root" switches to the text manager, "list" needs only
// the primary category, and "item" needs both categories and the range to fetch. For example
// "item" with 3, 12, 0, 20 asks for category 12 of class 3, from 0, 20 entries. Another opType
// does nothing.
void CVDMainWindow::doDownloadTextMaterialType(const QString &opType, int primaryCategory, int secondaryCategory,
                                               int startSeq, int reqCount)
{
    CMaterialController *controller = materialController();
    if (!controller)
        return;
    if (opType == QLatin1String("root"))
        controller->switchManage(QStringLiteral("text_material"));
    else if (opType == QLatin1String("list"))
        controller->selectMaterialClass(TextCode, primaryCategory);
    else if (opType == QLatin1String("item"))
        controller->selectMaterialCatagory(TextCode, primaryCategory, secondaryCategory, 0, startSeq, reqCount);
}

void CVDMainWindow::doSearchTextMaterialType(int primaryCategory, const QString &searchKey, int startSeq,
                                             int reqCount)
{
    if (CMaterialController *controller = materialController())
        controller->searchMaterialList(TextCode, primaryCategory, searchKey, startSeq, reqCount);
}

void CVDMainWindow::addToUserRecendUsed(const QString &recentUsed)
{
    if (CMaterialController *controller = materialController())
        controller->addToUserRecentUsed(recentUsed);
}

// Has the controller switch to the right manager where the type needs one, then records the type
// and tells the panels. The signal is sent even without a controller, so the panel still opens; an
// empty type changes nothing.
void CVDMainWindow::showMaterialList(const QString &materialType)
{
    if (materialType.isEmpty())
        return;
    // These types are the names of their own managers, so they are handed over as they are.
    // "picture" is handled apart because it maps to "background", and only in one case.
    static const QStringList Switched{QStringLiteral("sticker"), QStringLiteral("magic"), QStringLiteral("frame"),
                                      QStringLiteral("animation")};
    CMaterialController *controller = materialController();
    if (materialType == QLatin1String("picture")) {
        QString function;
        {
            // The lock covers just the read of the nested record, addpicture and then funname. It
            // ends with this block, so the controller is not called while the mutex is held. A
            // missing entry gives an empty string and no switch.
            QMutexLocker lock(&d->m_userRecordMutex);
            function = d->m_userRecordMap.value(QStringLiteral("addpicture")).toMap().value(QStringLiteral("funname"))
                           .toString();
        }
        if (function == QLatin1String("online image") && controller)
            controller->switchManage(QStringLiteral("background"));
    } else if (Switched.contains(materialType) && controller) {
        controller->switchManage(materialType);
    }
    // Stored before the signal, so a slot that reads the current type already sees the new one.
    d->m_materialListType = materialType;
    emit updateMaterialList(materialType);
}

void CVDMainWindow::hideMaterialListToolbar()
{
    if (d->m_materialListToolbar)
        d->m_materialListToolbar->hide();
    // Cleared even when there is no toolbar, so the flag cannot stay set for something that is not
    // there.
    d->m_materialListToolbarShown = false;
}

// The equality test stops a loop when a text field is bound both ways: the echo of the same text
// ends here without another signal.
void CVDMainWindow::setSearchInputText(const QString &strText)
{
    if (strText == d->m_searchInputText)
        return;
    d->m_searchInputText = strText;
    emit searchInputTextChanged();
}

// Folder and file share one name: "sticker" leads to sticker/sticker.json below the data path. The
// folder is created even if there is nothing to delete, so it exists after the call.
void CVDMainWindow::deleteLocalJsonFile(const QString &fileType)
{
    QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += fileType;
    QDir().mkpath(folder);
    const QString plain = folder + QLatin1Char('/') + fileType + QStringLiteral(".json");
    // Only a regular file is removed; a folder that happens to bear the name stays, and a missing
    // file is no error.
    if (QFileInfo(plain).isFile())
        QFile::remove(plain);
}

// The window as the material applier sees it.
class MaterialWindowHost : public IMaterialHost
{
public:
    // Holds a plain reference, so a host must not outlive its window.
    // onNotifyMaterialDownloadFinished keeps to this by building one on the stack for a single
    // apply call.
    explicit MaterialWindowHost(CVDMainWindow &window)
        : w(window)
    {
    }

    void closeDialog(const QString &qmlName) override { w.closeDialog(qmlName); }
    void openDocument(const QString &file, const QString &baseName) override
    {
        w.openDocument(file, true, false, false, 1, QString(), baseName);
    }
    void doLoadImage(const QString &file, const QString &objectType, const QString &baseName) override
    {
        w.doLoadImage(file, objectType, baseName);
    }
    void replaceObjectImage(const QString &file) override { w.replaceObjectImage(file); }
    void setFillProperty(bool isPage, int fillType, const QVariantMap &params) override
    {
        w.setFillProperty(isPage, fillType, params);
    }
    void notifyCanvasSetting(const QString &opType, const QString &opValue) override
    {
        emit w.notifyCanvasSetting(opType, opValue);
    }
    void notifyPsdStyleTextureChanged(const QString &opType, const QString &file) override
    {
        emit w.notifyPsdStyleTextureChanged(opType, file);
    }
    // Copies the entry out under the lock, so the caller can read it afterwards without holding
    // the mutex. An unknown key gives an empty map.
    QVariantMap userRecordEntry(const QString &key) override
    {
        QMutexLocker lock(&w.d->m_userRecordMutex);
        return w.d->m_userRecordMap.value(key).toMap();
    }
    void selectArtPenImage(const QString &file, double scale, int opacity) override
    {
        w.selectArtPenImage(file, scale, opacity);
    }
    void createArtPenImages(const QString &file, const QString &baseName) override
    {
        w.createArtPenImages(file, baseName);
    }
    // Hands out an id instead of a pointer, or an empty string with nothing selected. The id can
    // be looked up again later, when the object may no longer be there.
    QString selectedObjectId() override
    {
        CVDRootObject *object = w.getSelectedObject();
        return object ? CLayerController::objectId(object) : QString();
    }
    // Looks the id up on the page that is current now. Without a page, or when the object is not
    // on it, nothing is reset.
    void resetObjectFrame(const QString &objectId) override
    {
        IVdPage *page = w.GetCurrentPage();
        if (CVDRootObject *object = page ? page->findObjectById(objectId) : nullptr)
            w.doImageFrameOrMaskReset(QStringLiteral("frame"), object);
    }
    void applyDownloadResult(const QString &file, const QString &objectId, const QString &type) override
    {
        w.OnDownloadResult(file, objectId, type, QString());
    }
    void applyMaskToObject(const QString &file) override { w.applyMaskToObject(file); }
    void notifyMaterialDownload(const QString &classType, const QString &id, bool failed) override
    {
        emit w.notifyMaterialDownload(classType, id, failed);
    }
    void notifyMaterialRefused(const QString &classType, const QString &id, const QString &reason) override
    {
        emit w.notifyMaterialRefused(classType, id, reason);
    }
    // Reads the flag and clears it in one step, so one drag counts for one download: a second call
    // returns false until the flag is set again.
    bool takeDragOpen() override
    {
        const bool open = w.d->m_dragOpen;
        w.d->m_dragOpen = false;
        return open;
    }

private:
    CVDMainWindow &w;
};

void CVDMainWindow::onNotifyMaterialDownloadFinished(const QString &classType, const QString &strId,
                                                     const QString &strFileName, const QString &strOpType,
                                                     const QString &strBaseName, bool bRet)
{
    // Host and applier live only for this call, so no state passes from one finished download to
    // the next except what the window itself keeps.
    MaterialWindowHost host(*this);
    MaterialApplier(host).apply(classType, strId, strFileName, strOpType, strBaseName, bRet);
}

// Returns -1 while a progress dialog is showing, which means nothing was started. Every other
// outcome returns 0, a refusal included, so callers learn of a refusal through
// notifyMaterialDownload and not from the result.
int CVDMainWindow::doClickedMaterialDownload(const QString &materialType, const QString &mId,
                                             const QString &strFilePath, const QString &strOpType,
                                             const QString &strBaseName)
{
    if (d->m_progressDialogShowing)
        return -1;
    CMaterialController *controller = materials();
    if (!controller)
        return 0;
    // The panels name the file after the item; a name or place the item could steer
    // elsewhere downloads nothing.
    const QString path = PlatformPaths::toLocalPath(strFilePath);
    const QString dataFolder = CVDAppSetting::GetInstance()->getAppDataPath(false);
    // The target passes only if it has a file name, safeFileName leaves that name unchanged, it is
    // not an existing folder, and its path relative to the data folder is accepted by pathInside.
    // A target outside gives a relative path such as ../other/a.png.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || safeFileName(name) != name || QFileInfo(path).isDir()
        || pathInside(dataFolder, QDir(dataFolder).relativeFilePath(path)).isEmpty()) {
        qInfo().noquote() << "Material download refused, its target is not a file of the data folder:" << mId;
        // The last argument marks the download as failed, so the panel gets an end to the request
        // it made although none was sent.
        emit notifyMaterialDownload(materialType, mId, true);
        return 0;
    }
    // Dots are resolved before the parent folder is created, so "a/../b/c.png" creates only b and
    // not a as well.
    const QString target = QDir::cleanPath(path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    controller->downloadMaterialImage(materialType, mId, target, strOpType, strBaseName);
    return 0;
}

void CVDMainWindow::doClickedMaterialLike(const QString &materialType, const QString &mId, int likeStatus)
{
    if (CMaterialController *controller = materials())
        controller->addMessage(materialType, QStringLiteral("like"), mId, QString(), likeStatus);
}

// Ignores the type it is given and reports under "1"; doClickedMaterialLike sends the real type.
// clickedMaterialDownload follows the same fixed type.
void CVDMainWindow::clickedMaterialLike(const QString &, const QString &mId, int likeStatus)
{
    if (CMaterialController *controller = materials())
        controller->addMessage(QStringLiteral("1"), QStringLiteral("like"), mId, QString(), likeStatus);
}

void CVDMainWindow::clickedMaterialDownload(const QString &, const QString &mId)
{
    if (CMaterialController *controller = materials())
        controller->addMessage(QStringLiteral("1"), QStringLiteral("download"), mId, QString(), 0);
}

// The HTTP object is created on first use and then shared with initLikeList, whichever of them
// comes first.
void CVDMainWindow::reportDownload(const QString &mId)
{
    if (!d->m_httpApi)
        d->m_httpApi = new CHttpApi;
    d->m_httpApi->reportDownload(mId);
}

// Acts on the selected object and does nothing without one. The reset name is tested before the
// address is checked, because a reset needs no download and so no valid web address.
void CVDMainWindow::onClickUrl(const QString &imageType, const QString &imageUrl)
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    // The object's id travels with the download task, so the result can be matched to the object
    // that was selected at the click, even if the selection changes meanwhile.
    const QVariantMap params{{QStringLiteral("obj_id"), CLayerController::objectId(object)},
                             {QStringLiteral("imageType"), imageType}};
    QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    folder += QStringLiteral("image");
    QDir().mkpath(folder);
    const int slash = imageUrl.lastIndexOf(QLatin1Char('/'));
    // With no slash lastIndexOf gives -1 and mid(0) is the whole text, so the bare name resets as
    // well as an address that ends in it. The match is exact: a query after the name makes it an
    // ordinary download.
    if (imageUrl.mid(slash + 1) == ResetName) {
        doImageFrameOrMaskReset(imageType, object);
        return;
    }
    // An address without a name of its own would download onto the folder itself.
    const QString name = slash < 0 ? QString() : urlFileName(imageUrl);
    const QString path = name.isEmpty() ? QString() : pathInside(folder, name);
    if (path.isEmpty() || !isWebUrl(imageUrl)) {
        qInfo().noquote() << "Picture download refused, the address names no file:" << imageType;
        return;
    }
    if (d->m_downloadController)
        d->m_downloadController->addTask(path, imageUrl, params);
}

void CVDMainWindow::downloadPuzlleJsonFile(const QString &, const QString &)
{
}

QStringList CVDMainWindow::getDownloadEntryList()
{
    return DownloadFolderLists::entries(CVDAppInstance::GetInstance()->getDownloadPath());
}

QVariantList CVDMainWindow::getDownloadFileList(const QString &path, const QString &strFilePath)
{
    return DownloadFolderLists::files(CVDAppInstance::GetInstance()->getDownloadPath(), path, strFilePath);
}

// Stays silent unless the version found counts as new. Otherwise it asks, and the upgrade starts
// only on Yes; closing the box or answering No leaves everything as it was.
void CVDMainWindow::offerUpgrade(const QString &installer)
{
    upgradeBusinessImp *upgrade = upgradeBusinessImp::GetInstance();
    const QString version = upgrade->newVersion();
    if (!upgrade->isNewVersion(version))
        return;
    // All five values go into one arg call, which fills the places in a single pass. Chained calls
    // would also replace a "%1" that happens to stand in the release note.
    const QString text = QStringLiteral("[%1:%2]\r\n[%3:%4]\r\n%5")
                             .arg(translated("IDS_MSGBOX_UPGRADE_VERSIONNO", "version no"), version,
                                  translated("IDS_MSGBOX_UPGRADE_RELEASENOTE", "release note"), upgrade->releaseNote(),
                                  translated("IDS_MSGBOX_UPGRADE_INFO", "upgrade info"));
    // The installer path is captured by value because the answer arrives through a callback, which
    // must not depend on the caller's string.
    CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_UPGRADE_TITLE", "upgrade title"), text,
                                     CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion, true},
                                    this, [installer](int answer) {
                                        if (answer == CVDMsgBox::ResultYes)
                                            CVDAppInstance::GetInstance()->StartUpgrade(installer);
                                    });
}

// The stored likes are cleared before the new list is requested, so old entries do not mix with
// the reply.
void CVDMainWindow::initLikeList()
{
    CVDAppSetting::GetInstance()->clearLike();
    if (!d->m_httpApi)
        d->m_httpApi = new CHttpApi;
    // Connected before the request so the reply cannot be missed. The unique connection keeps a
    // second call, made before the first reply, from handling that reply twice.
    connect(d->m_httpApi, &CHttpApi::notifyGetLikeList, this, &CVDMainWindow::notifyGetLikeList, Qt::UniqueConnection);
    d->m_httpApi->getLikeList();
}

// Handles one reply and then disconnects itself; initLikeList connects it again for the next
// request.
void CVDMainWindow::notifyGetLikeList()
{
    emit notifyUIGetLikeList();
    disconnect(d->m_httpApi, &CHttpApi::notifyGetLikeList, this, &CVDMainWindow::notifyGetLikeList);
}

// Also serves one reply only: after passing the result on it drops its connection, so a later like
// must connect again to be heard.
void CVDMainWindow::notifyLikePostEnd(const QString &mId, int status)
{
    emit httpLikePostEnd(mId, status);
    disconnect(d->m_httpApi, &CHttpApi::notifyLikePostEnd, this, &CVDMainWindow::notifyLikePostEnd);
}

bool CVDMainWindow::getFuncEnableByName(const QString &strFuncName)
{
    const CVDFuncConfigModel *config = d->m_funcParamManage ? d->m_funcParamManage->getFuncConfigByName(strFuncName)
                                                         : nullptr;
    return config && config->isEnable();
}

bool CVDMainWindow::onLineFunctionVisible()
{
    return CVDAppSetting::GetInstance()->isOnlineMode();
}

// The text classes are refreshed before the signal, so its listeners find them already matching
// the newly loaded switches.
void CVDMainWindow::onLoadSysFuncParamFinished()
{
    qDebug() << "onLoadSysFuncParamFinished go here!!!";
    refreshAiTextClasses();
    emit notifySysFuncParamFinished();
}

// Sorts replies by message type. A "list" reply passes on its number and ends; a "like" reply
// matters only when its text is "exceed", and then leaves at the AI test below; the two AI types
// insert their text into the page.
void CVDMainWindow::onNotifyMessageSendResult(const QString &materialType, const QString &msgType,
                                              const QString &strResult, int nResult)
{
    if (msgType == QLatin1String("list")) {
        emit notifyMaterialListReply(materialType, nResult);
        return;
    }
    if (msgType == QLatin1String("like") && strResult == QLatin1String("exceed"))
        CVDMsgBoxQueue::instance()->ask({translated("IDS_SETUP_MSG_TITLE", "Message"),
                                         translated("IDS_LIKE_COUNT_EXPIRED", "The like count has exceeded."),
                                         CVDMsgBox::ButtonsOk, CVDMsgBox::IconError});
    const bool artText = msgType == QLatin1String("getAIArtText");
    const bool aiText = msgType == QLatin1String("getAIText");
    if (!artText && !aiText)
        return;
    // Only in the text panel do the two AI kinds differ: art text goes through doInsertAIText,
    // plain text through doInsertWritingMaterial. For another material type both end in
    // doInsertAIText.
    if (materialType == QLatin1String("text_material")) {
        if (artText) {
            doInsertAIText(strResult);
        } else {
            qDebug().noquote() << "get AI Text success:" + strResult;
            doInsertWritingMaterial(strResult);
        }
        return;
    }
    qDebug().noquote() << "get AI Text success:" + strResult;
    doInsertAIText(strResult);
}

void CVDMainWindow::onSoundAnalizedResult(bool, const QString &, int, const QString &, qlonglong)
{
}

void CVDMainWindow::onSoundPlayingChanged(bool, const QString &, int, const QString &)
{
}
