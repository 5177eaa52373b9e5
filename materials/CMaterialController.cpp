/*
 * Stands between the application and a CPeMaterialManage: calls go down to the manager, and its
 * signals come back up as signals of the same names. The constructor connects the signals and sets
 * the downloader before it asks for the worker to be started, which waits for the first-frame
 * gate. The forwarding methods keep no state of their own and do nothing when there is no manager.
 * The destructor stops the worker before an owned manager is deleted.
 */
#include "CMaterialController.h"

#include "CPeMaterialManage.h"
#include "FileDownloadController.h"
#include "FirstFrameGate.h"

// The delegated constructor does all the wiring. This one differs only in that it also takes
// ownership.
CMaterialController::CMaterialController()
    : CMaterialController(new CPeMaterialManage)
{
    // Runs after the delegated constructor has set m_manager, so both members point to the same
    // object. With the other constructor m_ownedManager stays empty, and that is how a manager
    // made by the caller outlives the controller.
    m_ownedManager.reset(m_manager);
}

// Does not take ownership: the caller must keep the manager alive for as long as the controller
// exists, since the destructor still calls it.
CMaterialController::CMaterialController(CPeMaterialManage *manager)
    : m_manager(manager)
{
    // Without a manager there is nothing to connect or start, and the first-frame gate is not
    // touched.
    if (!m_manager)
        return;
    // The default connection type decides at each emit: a signal raised on another thread is
    // queued to the thread this controller lives in, and one raised on that same thread calls the
    // slot directly.
    connect(m_manager, &CPeMaterialManage::notifyUpdateMaterialModel, this,
            &CMaterialController::onNotifyUpdateMaterialModel);
    connect(m_manager, &CPeMaterialManage::notifyUpdateMaterialModelProperty, this,
            &CMaterialController::onNotifyUpdateMaterialModelProperty);
    connect(m_manager, &CPeMaterialManage::notifyMessageSendResult, this,
            &CMaterialController::onNotifyMessageSendResult);
    connect(m_manager, &CPeMaterialManage::notifyMaterialDownloadFinished, this,
            &CMaterialController::onNotifyMaterialDownloadFinished);
    // Set before the start is requested, so the manager has its downloader by the time
    // startManage() runs.
    m_manager->setDownloader(FileDownloadController::instance());
    // The worker loads the kept lists, which the first frame does not show.
    FirstFrameGate::instance()->whenOpen(this, [this] { m_manager->startManage(); });
}

// The body runs before the members are destroyed, so the manager is still whole while it is being
// stopped. Only then does m_ownedManager delete it, if this controller made it.
CMaterialController::~CMaterialController()
{
    if (!m_manager)
        return;
    // A null slot matches whatever connects this signal to this object, so the slot need not be
    // named.
    disconnect(m_manager, &CPeMaterialManage::notifyUpdateMaterialModel, this, nullptr);
    disconnect(m_manager, &CPeMaterialManage::notifyUpdateMaterialModelProperty, this, nullptr);
    disconnect(m_manager, &CPeMaterialManage::notifyMessageSendResult, this, nullptr);
    m_manager->stopManage();
}

// Like the other void forwarders, it reports nothing back when the manager is null, so a caller
// cannot tell from the call that it was dropped.
void CMaterialController::addMessage(const QString &materialType, const QString &msgType, const QString &id,
                                     const QString &extra, int value)
{
    if (m_manager)
        m_manager->addMessage(materialType, msgType, id, extra, value);
}

void CMaterialController::addToUserRecentUsed(const QString &recentUsed)
{
    if (m_manager)
        m_manager->addToUserRecentUsed(recentUsed);
}

void CMaterialController::deleteCustomMaskFile(const QString &fileName, int itemIndex)
{
    if (m_manager)
        m_manager->deleteCustomMaskFile(fileName, itemIndex);
}

void CMaterialController::requestMaterialClassLists()
{
    if (m_manager)
        m_manager->requestMaterialClassLists();
}

void CMaterialController::requestMoreMaterialItems(const QString &materialType, int classId, int catagoryId,
                                                   int index, int startSeq, int reqCount)
{
    if (m_manager)
        m_manager->requestMoreMaterialItems(materialType, classId, catagoryId, index, startSeq, reqCount);
}

// The manager's third argument is fixed to false here, so callers of the controller have no say in
// it.
void CMaterialController::selectMaterialClass(const QString &materialType, int classId)
{
    if (m_manager)
        m_manager->selectMaterialClass(materialType, classId, false);
}

void CMaterialController::selectMaterialCatagory(const QString &materialType, int classId, int catagoryId, int index,
                                                 int startSeq, int reqCount)
{
    if (m_manager)
        m_manager->selectMaterialCatagory(materialType, classId, catagoryId, index, startSeq, reqCount);
}

void CMaterialController::selectMaterialList(const QString &materialType, int selIndex)
{
    if (m_manager)
        m_manager->selectMaterialList(materialType, selIndex);
}

void CMaterialController::switchManage(const QString &materialType)
{
    if (m_manager)
        m_manager->switchManage(materialType);
}

void CMaterialController::downloadMaterialImage(const QString &classType, const QString &id, const QString &filePath,
                                                const QString &opType, const QString &baseName)
{
    if (m_manager)
        m_manager->downloadMaterialImage(classType, id, filePath, opType, baseName);
}

// The one forwarder that returns a value, so the caller gets its answer from the call itself and
// not through a signal. A null string comes back when there is no manager.
QString CMaterialController::readCustomMaskFile(const QString &folder) const
{
    return m_manager ? m_manager->readCustomMaskFile(folder) : QString();
}

void CMaterialController::getMaskMaterialItem(const QString &key)
{
    if (m_manager)
        m_manager->getMaskMaterialItem(key);
}

void CMaterialController::saveCustomMaskObject(const QString &folder, const QJsonObject &list)
{
    if (m_manager)
        m_manager->saveCustomMaskObject(folder, list);
}

void CMaterialController::searchMaterialList(const QString &materialType, int classId, const QString &searchKey,
                                             int startSeq, int reqCount)
{
    if (m_manager)
        m_manager->searchMaterialList(materialType, classId, searchKey, startSeq, reqCount);
}

void CMaterialController::selectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex)
{
    if (m_manager)
        m_manager->selectMaterialItemMore(materialType, listIndex, itemIndex);
}

void CMaterialController::refreshDownloadedMaterial(const QString &id)
{
    if (m_manager)
        m_manager->refreshDownloadedMaterial(id);
}

// This slot and the three below pass their arguments on unchanged and in the same order. Listeners
// connect to the controller's signals and need not know which manager is behind them, or whether
// there is one.
void CMaterialController::onNotifyUpdateMaterialModel(const QString &materialType, const QString &modelType,
                                                      const QString &updateType, int index,
                                                      const QJsonArray &listArr)
{
    emit notifyUpdateMaterialModel(materialType, modelType, updateType, index, listArr);
}

void CMaterialController::onNotifyUpdateMaterialModelProperty(const QString &materialType, const QString &mId,
                                                              const QString &propertyName, const QString &strValue,
                                                              int nValue)
{
    emit notifyUpdateMaterialModelProperty(materialType, mId, propertyName, strValue, nValue);
}

void CMaterialController::onNotifyMessageSendResult(const QString &materialType, const QString &msgType,
                                                    const QString &strResult, int nResult)
{
    emit notifyMessageSendResult(materialType, msgType, strResult, nResult);
}

void CMaterialController::onNotifyMaterialDownloadFinished(const QString &classType, const QString &strId,
                                                           const QString &strFileName, const QString &strOpType,
                                                           const QString &strBaseName, bool bRet)
{
    emit notifyMaterialDownloadFinished(classType, strId, strFileName, strOpType, strBaseName, bRet);
}
