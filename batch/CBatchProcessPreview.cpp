// The watermark and crop previews, on the GUI thread: the source picture is kept between
// requests, so moving a slider redraws without reading the file again.
#include "BatchSource.h"
#include "BatchWatermark.h"
#include "CBatchProcess.h"
#include "CVDAppSetting.h"
#include "IBatchHost.h"
#include "ImageUtil.h"

#include <QImageReader>
#include <QtDebug>

namespace {

constexpr int kWatermarkPreview = 0;
constexpr int kSourcePreview = 1;
constexpr int kCropPreview = 2;

// A preview source; with fit, a large picture is decoded at most 800 × 800.
QImage readPreviewSource(const QString &path, bool fit)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (isBatchNativeKind(suffix) || suffix == QLatin1String("psd")) {
        BatchItemProgress none;
        return readBatchSource(path, none);
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (fit && size.isValid() && qint64(size.width()) * size.height() > kMaxPreviewPixels)
        reader.setScaledSize(size.scaled(kPreviewFit, kPreviewFit, Qt::KeepAspectRatio));
    return readImageBounded(reader, path);
}

// The page's preview and, while its dialog is open, the large one; then QML reloads.
void showPreview(IBatchHost *host, const QImage &image, BatchPreviewTarget large, bool largeOpen)
{
    host->setBatchPreviewImage(BatchPreviewTarget::Panel, image);
    if (largeOpen)
        host->setBatchPreviewImage(large, image);
    host->refreshBatchPreview();
}

} // namespace

bool CBatchProcess::loadPreviewSource(const QString &path, bool fit)
{
    // The crop frame is measured on the full picture, the watermark on the reduced one.
    if (path == m_previewImagePath && !m_previewImage.isNull() && fit == m_previewImageReduced)
        return true;
    m_previewImage = QImage();
    m_previewImagePath.clear();
    const QImage image = readPreviewSource(path, fit);
    if (image.isNull())
        return false;
    m_previewImage = image;
    m_previewImagePath = path;
    m_previewImageReduced = fit;
    return true;
}

void CBatchProcess::batchProcessWatermarkUpdateImage(const QVariantMap &parameters)
{
    if (!m_host)
        return;
    const QStringList images = m_host->batchImageList();
    if (images.isEmpty()) {
        showPreview(m_host, QImage(), BatchPreviewTarget::LargeWatermark, false);
        return;
    }
    const int kind = parameters.value(QStringLiteral("previewImageType")).toInt();
    if (kind == kCropPreview) {
        batchProcessCropUpdatePreviewImage();
        return;
    }
    if (kind == kSourcePreview) {
        showPreview(m_host, readPreviewSource(images.first(), true), BatchPreviewTarget::LargeWatermark, false);
        return;
    }

    BatchWatermark watermark(parameters);
    watermark.loadPicture(watermark.picturePath());
    if (watermark.isImplicit()) {
        qDebug() << "This function is not supported yet, abort!";
        return;
    }
    // 0 and 1 both stand for the first picture; a position past the list changes nothing.
    const int position = parameters.value(QStringLiteral("curSelectedImageIndex")).toInt();
    const int index = position <= 0 ? 0 : position - 1;
    if (index >= images.size())
        return;
    if (!loadPreviewSource(images[index], true))
        return;
    QImage drawn = m_previewImage;
    if (!watermark.draw(drawn, CVDAppSetting::GetInstance()->getFontSize(watermark.fontSize())))
        return;
    showPreview(m_host, drawn, BatchPreviewTarget::LargeWatermark, m_host->isLargePreviewOpen());
}

void CBatchProcess::batchProcessCropUpdatePreviewImage()
{
    if (!m_host)
        return;
    const QStringList images = m_host->batchImageList();
    if (images.isEmpty()) {
        showPreview(m_host, QImage(), BatchPreviewTarget::LargeCrop, false);
        return;
    }
    const int index = m_host->batchCurrentIndex();
    if (index < 0 || index >= images.size())
        return;
    if (!loadPreviewSource(images[index], false))
        return;
    showPreview(m_host, m_previewImage, BatchPreviewTarget::LargeCrop, m_host->isCropPreviewOpen());
}

void CBatchProcess::batchProcessCropInitPreview()
{
    if (!m_host || m_previewImage.isNull())
        return;
    m_host->setBatchPreviewImage(BatchPreviewTarget::LargeCrop, m_previewImage);
    m_host->refreshBatchPreview();
}
