// Content browsers family (materials, photos, puzzle, portraits): the names the content
// models publish and the batch page's picture grid.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "MaterialListToolbar.h"

#include "CBatchProcess.h"
#include "CMaterialController.h"
#include "CObjectListModel.h"
#include "CVDAnimatedController.h"
#include "CVDSoundController.h"
#include "CVDSoundMaterial.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "WatermarkImageProvider.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QImageReader>
#include <QQmlContext>

namespace {
// The message centre shows only the newest ones.
constexpr int MaxUserMessages = 10;
} // namespace

void CVDMainWindow::initContentModels(QQmlContext *context)
{
    context->setContextProperty(QStringLiteral("photoListModel"), d->m_photoListModel);
    initMaterialListModel();
    if (!d->m_soundController) {
        d->m_soundController = new CVDSoundController(this);
        d->m_soundMaterial = new CVDSoundMaterial(this);
        d->m_animatedController = new CVDAnimatedController(this);
    }
    context->setContextProperty(QStringLiteral("soundController"), d->m_soundController);
    context->setContextProperty(QStringLiteral("soundMaterial"), d->m_soundMaterial);
}

void CVDMainWindow::releaseMaterialModels()
{
    // The models are children of the model set, which the window owns.
    d->m_materialListModels.clear();
    d->m_materialItemModels.clear();
}

void CVDMainWindow::moveMaterialListToolbarTo(const QPoint &topLeft)
{
    if (d->m_materialListToolbar)
        d->m_materialListToolbar->move(topLeft);
}

void CVDMainWindow::onUpdateUserMessageModel(const QJsonArray &messageArr)
{
    CObjectListModel *model = d->m_userMessageModel;
    if (!model)
        return;
    const QString uidKey = QStringLiteral("uid");
    const QString idKey = QStringLiteral("id");
    // Another user's list, or none at all, replaces what is shown.
    if (model->length() > 0
        && (messageArr.isEmpty()
            || messageArr.first().toObject().value(uidKey).toVariant().toInt() != model->get(0, uidKey).toInt()))
        model->clear();
    // Oldest first to the top, so the list ends newest first without repeats.
    for (int i = messageArr.size() - 1; i >= 0; --i) {
        const QVariantMap row = messageArr.at(i).toObject().toVariantMap();
        const int id = row.value(idKey).toInt();
        bool known = false;
        for (int r = 0; r < model->length() && !known; ++r)
            known = model->get(r, idKey).toInt() == id;
        if (!known)
            model->insert(0, row);
    }
    if (model->length() > MaxUserMessages)
        model->remove(MaxUserMessages, model->length() - MaxUserMessages);
}


void CVDMainWindow::downloadSmallImageFile(const QString &, const QString &, const QString &)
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
    d->m_batchImageItems.removeAll(strFileName);
    if (bAdd)
        d->m_batchImageItems.append(strFileName);
    d->m_batchSelectCount = d->m_batchImageItems.size();
    if (bAdd)
        d->m_batchCurIndex = d->m_batchSelectCount - 1;
    else if (d->m_batchCurIndex >= d->m_batchSelectCount)
        d->m_batchCurIndex = d->m_batchSelectCount - 1;
    emit notifySelectedImages(d->m_batchSelectCount);
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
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
    WatermarkImageProvider *provider = panel ? d->m_watermarkImageProvider
                                       : crop ? d->m_cropPreviewImageProvider
                                              : d->m_watermarkPreviewImageProvider;
    // A provider belongs to its page's engine and goes when the page is closed.
    if (provider && d->m_dialogMap.contains(page))
        provider->setImage(image);
}

void CVDMainWindow::refreshBatchPreview()
{
    emit callQmlRefeshImg();
}

namespace {
const QString CropPreviewPage = QStringLiteral("VdPageMoreCropPreview.qml");
const QString BigPicturePage = QStringLiteral("VdPageMoreShowOnePic.qml");
constexpr int CropPreviewKind = 2;
// The crop preview opens this far left of the window, in unscaled pixels.
constexpr int CropPreviewX = -357;
const QSize BigPictureBox(960, 680);
} // namespace

void CVDMainWindow::batchProcessDecPicIndex(int curIndex)
{
    qDebug() << "CVDMainWindow::batchProcessDecPicIndex()";
    if (!d->m_photoListModel)
        return;
    const QString sortId = QStringLiteral("sortId");
    for (int row = 0; row < d->m_photoListModel->length(); ++row) {
        const int number = d->m_photoListModel->get(row, sortId).toInt();
        if (number > curIndex) {
            std::lock_guard<std::mutex> lock(d->m_photoListMutex);
            d->m_photoListModel->setProperty(row, sortId, number - 1);
        }
    }
}

void CVDMainWindow::batchProcessImageClear()
{
    qDebug() << "CVDMainWindow::batchProcessImageClear()";
    d->m_batchImageItems.clear();
    d->m_batchSelectCount = 0;
    emit notifySelectedImages(0);
    d->m_batchCurIndex = -1;
    emit notifySelectedImageIndex(-1, 0);
    for (int row = 0; d->m_photoListModel && row < d->m_photoListModel->length(); ++row) {
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        d->m_photoListModel->setProperty(row, QStringLiteral("selected_flag"), false);
        d->m_photoListModel->setProperty(row, QStringLiteral("sortId"), 0);
    }
    if (d->m_pageMoreOpen)
        setBatchPreviewImage(BatchPreviewTarget::Panel, QImage());
    emit callQmlRefeshImg();
}

void CVDMainWindow::batchProcessSelectAll()
{
    qDebug() << "CVDMainWindow::batchProcessSelectAll()";
    d->m_batchImageItems.clear();
    for (int row = 0; d->m_photoListModel && row < d->m_photoListModel->length(); ++row) {
        const QString path = d->m_photoListModel->get(row, QStringLiteral("image_url")).toString();
        // The add-picture cell of a scan still running has no picture.
        if (path.isEmpty())
            continue;
        d->m_batchImageItems.append(path);
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        d->m_photoListModel->setProperty(row, QStringLiteral("selected_flag"), true);
        d->m_photoListModel->setProperty(row, QStringLiteral("sortId"), d->m_batchImageItems.size());
    }
    d->m_batchSelectCount = d->m_batchImageItems.size();
    d->m_batchCurIndex = d->m_batchSelectCount - 1;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    emit notifySelectedImages(d->m_batchSelectCount);
    emit notifyUpdatePreview();
}

void CVDMainWindow::batchProcessChangeFilter(const QString &fileFormat)
{
    batchProcessImageClear();
    d->m_batchFilter = fileFormat;
    notifyFolderChanged(d->m_curDirectory, true, fileFormat);
}

void CVDMainWindow::batchProcessPrepareImage(const QString &strFileName)
{
    if (strFileName.isEmpty())
        return;
    QImage image;
    const QFileInfo info(strFileName);
    if ((info.suffix() == QLatin1String("pnd") || info.suffix() == QLatin1String("PND")) && info.exists()) {
        QString folder;
        QString name;
        if (getExPreviewImage(strFileName, folder, name))
            image = readImageBounded(folder + name);
    } else {
        QImageReader reader(strFileName);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > qint64(BigPictureBox.width()) * BigPictureBox.height())
            reader.setScaledSize(size.scaled(BigPictureBox, Qt::KeepAspectRatio));
        image = readImageBounded(reader, strFileName);
    }
    // The provider belongs to the page's engine and goes when the page is closed.
    if (d->m_showBigPicProvider && d->m_dialogMap.contains(BigPicturePage))
        d->m_showBigPicProvider->setImage(image);
    emit callQmlRefeshImg();
}

void CVDMainWindow::batchProcessWatermarkNextImage(const QString &type)
{
    if (d->m_batchCurIndex >= d->m_batchSelectCount - 1)
        return;
    ++d->m_batchCurIndex;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    if (type.isEmpty())
        return;
    if (d->m_watermarkImageProvider && d->m_dialogMap.contains(QStringLiteral("VdPageMoreMain.qml")))
        setBatchPreviewImage(BatchPreviewTarget::LargeWatermark, d->m_watermarkImageProvider->image());
    emit callQmlRefeshImg();
}

void CVDMainWindow::batchProcessWatermarkPrevImage(const QString &type)
{
    if (d->m_batchCurIndex < 1)
        return;
    --d->m_batchCurIndex;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    if (type.isEmpty())
        return;
    if (d->m_watermarkImageProvider && d->m_dialogMap.contains(QStringLiteral("VdPageMoreMain.qml")))
        setBatchPreviewImage(BatchPreviewTarget::LargeWatermark, d->m_watermarkImageProvider->image());
    emit callQmlRefeshImg();
}

void CVDMainWindow::batchProcessWatermarkNextImage()
{
    batchProcessWatermarkNextImage(QString());
}

void CVDMainWindow::batchProcessWatermarkPrevImage()
{
    batchProcessWatermarkPrevImage(QString());
}

void CVDMainWindow::batchProcessCropNextImage()
{
    qDebug() << "CVDMainWindow::batchProcessCropNextImage()";
    if (d->m_batchCurIndex >= d->m_batchSelectCount - 1)
        return;
    ++d->m_batchCurIndex;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                  {QStringLiteral("previewImageType"), CropPreviewKind}});
}

void CVDMainWindow::batchProcessCropPrevImage()
{
    qDebug() << "CVDMainWindow::batchProcessCropPrevImage()";
    if (d->m_batchCurIndex < 1)
        return;
    --d->m_batchCurIndex;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                  {QStringLiteral("previewImageType"), CropPreviewKind}});
}

void CVDMainWindow::showCropPreview(double x, double y, double w, double h, const QString &cropAlignType)
{
    qDebug() << "CVDMainWindow::showCropPreview()";
    if (d->m_batchImageItems.isEmpty()) {
        showInformationBox(
            CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_NOT_SELECT_PIC"), QStringLiteral("Not select picture yet!")));
        return;
    }
    const int left = int(CropPreviewX * CVDAppSetting::GetInstance()->getObjectWidthRatio());
    showDialog(CropPreviewPage, QString(), false, left, 0, width(), height());
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    emit notifyCropPreviewParas(x, y, w, h, cropAlignType);
    CBatchProcess::GetInstance()->batchProcessCropInitPreview();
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
