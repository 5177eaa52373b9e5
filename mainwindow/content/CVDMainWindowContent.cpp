// Content browsers family (materials, photos, puzzle, portraits). What is here so far:
// the animated-portrait property values and the names the content models publish.
#include "CVDMainWindow.h"

#include "CBatchProcess.h"
#include "IVdPage.h"
#include "WatermarkImageProvider.h"

#include <QDebug>
#include <QQmlContext>

void CVDMainWindow::initContentModels(QQmlContext *context)
{
    // The models come with the content browsers; until then each name reads null.
    static const char *const names[] = {
        "photoListModel",          "audioListModel",          "adjustPenListModel",    "aiimageListModel",
        "aiimageItemModel",        "puzzleSmartListModel",    "puzzleSmartItemModel",  "puzzleCreativeListModel",
        "puzzleCreativeItemModel", "stickerListModel",        "stickerItemModel",      "newCreateListModel",
        "newCreateItemModel",      "onlineTemplateListModel", "onlineTemplateItemModel", "onlineImageListModel",
        "onlineImageItemModel",    "magicListModel",          "magicItemModel",        "frameListModel",
        "frameItemModel",          "onlineTextureListModel",  "onlineTextureItemModel", "maskListModel",
        "maskItemModel"};
    for (const char *name : names)
        context->setContextProperty(QString::fromLatin1(name), QVariant::fromValue<QObject *>(nullptr));
}

void CVDMainWindow::initTextMaterialListModel()
{
}

void CVDMainWindow::releaseMaterialModels()
{
    // Nothing fills the maps before the material models exist.
    m_materialListModels.clear();
    m_materialItemModels.clear();
}

void CVDMainWindow::stopFolderThreads()
{
    std::lock_guard<std::mutex> lock(m_threadMapMutex);
    m_threadMap.clear();
}

void CVDMainWindow::moveMaterialListToolbarTo(const QPoint &)
{
}

void CVDMainWindow::notifyFolderChanged(const QString &, bool, const QString &)
{
}

void CVDMainWindow::OnDownloadResult(const QString &, const QString &, const QString &, const QString &)
{
}

void CVDMainWindow::onUpdateUserMessageModel(const QJsonArray &)
{
}

void CVDMainWindow::setIsVPEditing(bool editing)
{
    if (m_isVPEditing == editing)
        return;
    m_isVPEditing = editing;
    emit isVPEditingChanged();
    if (!editing)
        m_animatedPortraitObject = nullptr;
    else
        m_animatedPortraitEdit = animatedPortraitIndex();
}

void CVDMainWindow::setVpAnimatedType(int type)
{
    if (m_vpAnimatedType == type)
        return;
    m_vpAnimatedType = type;
    emit vpAnimatedTypeChanged();
}

void CVDMainWindow::setAnimatedPortraitIndex(int index)
{
    if (m_animatedPortraitIndex[0] == index)
        return;
    m_animatedPortraitIndex[0] = index;
    emit animatedPortraitIndexChanged();
}

void CVDMainWindow::setExtendVPPanel(bool extend)
{
    if (m_extendVPPanel == extend)
        return;
    m_extendVPPanel = extend;
    emit extendVPPanelChanged();
}

void CVDMainWindow::backImage(int)
{
}

void CVDMainWindow::forwardImage(int)
{
}

void CVDMainWindow::doDownloadTextMaterialType(const QString &, int, int, int, int)
{
}

void CVDMainWindow::doSearchTextMaterialType(int, const QString &, int, int)
{
}

void CVDMainWindow::downloadSmallImageFile(const QString &, const QString &, const QString &)
{
}

void CVDMainWindow::doClickedMaterialDownload(const QString &, const QString &, const QString &, const QString &, const QString &)
{
}

bool CVDMainWindow::batchProcess(const QVariantMap &parameters)
{
    return CBatchProcess::GetInstance()->batchProcess(parameters);
}

void CVDMainWindow::batchProcessForceThreadEnd()
{
    CBatchProcess::GetInstance()->stopRunning();
}

void CVDMainWindow::batchProcessClickImage(const QString &strFileName, bool bAdd)
{
    qDebug() << "CVDMainWindow::batchProcessClickImage() : " + strFileName;
    if (strFileName.isEmpty())
        return;
    // The count follows the list, so a repeated click never counts a picture twice.
    m_batchImageItems.removeAll(strFileName);
    if (bAdd)
        m_batchImageItems.append(strFileName);
    m_batchSelectCount = m_batchImageItems.size();
    if (bAdd)
        m_batchCurIndex = m_batchSelectCount - 1;
    else if (m_batchCurIndex >= m_batchSelectCount)
        m_batchCurIndex = m_batchSelectCount - 1;
    emit notifySelectedImages(m_batchSelectCount);
    emit notifySelectedImageIndex(m_batchCurIndex, m_batchSelectCount);
}

void CVDMainWindow::batchProgress(float curValue, int total)
{
    emit updatePageMoreProgressBar(curValue, total);
}

void CVDMainWindow::setBatchPreviewImage(BatchPreviewTarget target, const QImage &image)
{
    const bool panel = target == BatchPreviewTarget::Panel;
    const bool crop = target == BatchPreviewTarget::LargeCrop;
    const QString page = panel ? QStringLiteral("VdPageMoreMain.qml")
                         : crop ? QStringLiteral("VdPageMoreCropPreview.qml")
                                : QStringLiteral("VdPageMoreWaterMarkPreview.qml");
    WatermarkImageProvider *provider = panel ? m_watermarkImageProvider
                                       : crop ? m_cropPreviewImageProvider
                                              : m_watermarkPreviewImageProvider;
    // A provider belongs to its page's engine and goes when the page is closed.
    if (provider && m_dialogMap.contains(page))
        provider->setImage(image);
}

void CVDMainWindow::refreshBatchPreview()
{
    emit callQmlRefeshImg();
}

namespace {
const QString CropPreviewPage = QStringLiteral("VdPageMoreCropPreview.qml");
constexpr int CropPreviewKind = 2;
} // namespace

void CVDMainWindow::batchProcessWatermarkNextImage()
{
    if (m_batchCurIndex + 1 < m_batchImageItems.size())
        ++m_batchCurIndex;
    emit notifySelectedImageIndex(m_batchCurIndex, m_batchImageItems.size());
}

void CVDMainWindow::batchProcessWatermarkPrevImage()
{
    if (m_batchCurIndex > 0)
        --m_batchCurIndex;
    emit notifySelectedImageIndex(m_batchCurIndex, m_batchImageItems.size());
}

void CVDMainWindow::batchProcessCropNextImage()
{
    batchProcessWatermarkNextImage();
    batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                  {QStringLiteral("previewImageType"), CropPreviewKind}});
}

void CVDMainWindow::batchProcessCropPrevImage()
{
    batchProcessWatermarkPrevImage();
    batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                  {QStringLiteral("previewImageType"), CropPreviewKind}});
}

void CVDMainWindow::showCropPreview(double x, double y, double w, double h, const QString &cropAlignType)
{
    showDialog(CropPreviewPage, QString(), true, 0, 0, width(), height());
    emit notifyCropPreviewParas(x, y, w, h, cropAlignType);
    CBatchProcess::GetInstance()->batchProcessCropInitPreview();
}

QString CVDMainWindow::getCurFolderOfPictures() const
{
    // The picture browser that knows this folder is not built yet.
    return QString();
}

bool CVDMainWindow::clearFocusPage()
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return false;
    page->deleteObjects(page->getObjects(), true);
    return true;
}

void CVDMainWindow::exportVideoProgress(int percent)
{
    emit notifyImageProcessProgress(percent);
}

// Where picked files go for features still to come; each fills its own body.
void CVDMainWindow::notifyAddPicForPuzzle(const QString &)
{
    // The puzzle pages take the picture.
}

void CVDMainWindow::notifyMakePicForPic(const QString &)
{
    // AI painting from a prompt takes the picture.
}

void CVDMainWindow::doBrowseImage(const QString &, int)
{
    // The local picture browser shows the picture.
}
