// Batch crop: the pre-check on the GUI thread, the run on the batch thread.
#include "BatchImageRun.h"
#include "BatchSource.h"
#include "BatchText.h"
#include "CBatchProcess.h"
#include "CVDMsgBoxQueue.h"
#include "IBatchHost.h"

#include <QImageReader>
#include <QSet>
#include <QtDebug>

namespace {

// Works out which part of a picture a crop keeps, asks beforehand when a fixed rectangle does not
// fit, and does the cutting. The settings are read afresh from the parameter map on both paths, so
// the pre-check and the run share no crop state. The pre-check takes its list from the host, while
// the worker takes the selection stored in m_images. The worker first plans the targets in list
// order, then passes items that read, cut and write to runPictureItems.
struct CropSettings
{
    bool customize = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Chooses between the two groups of fields: position and size when true, the four margins when
    // false.
    bool fixMode = true;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

CropSettings cropSettings(const QVariantMap &p)
{
    CropSettings c;
    c.customize = p.value(QStringLiteral("alignType")).toString() == QLatin1String("customize");
    c.x = p.value(QStringLiteral("xpos")).toInt();
    c.y = p.value(QStringLiteral("ypos")).toInt();
    c.width = p.value(QStringLiteral("width")).toInt();
    c.height = p.value(QStringLiteral("height")).toInt();
    c.fixMode = p.value(QStringLiteral("fixMode")).toBool();
    c.left = p.value(QStringLiteral("leftMagin")).toInt();
    c.right = p.value(QStringLiteral("rightMagin")).toInt();
    c.top = p.value(QStringLiteral("topMagin")).toInt();
    c.bottom = p.value(QStringLiteral("bottomMagin")).toInt();
    return c;
}

// The origin goes negative when the centred rectangle is larger than the picture: 400 wide on 300
// gives (300 - 400) / 2 = -50. Callers must test or clamp it.
QPoint fixedOrigin(const CropSettings &c, const QSize &size)
{
    if (c.customize)
        return {c.x, c.y};
    return {(size.width() - c.width) / 2, (size.height() - c.height) / 2};
}

} // namespace

QRect CBatchProcess::cropRect(const QVariantMap &parameters, const QSize &size)
{
    const CropSettings c = cropSettings(parameters);
    int x, y, right, bottom;
    if (c.fixMode) {
        const QPoint origin = fixedOrigin(c, size);
        x = origin.x();
        y = origin.y();
        right = x + c.width;
        bottom = y + c.height;
    } else {
        x = c.left;
        y = c.top;
        right = size.width() - c.right;
        bottom = size.height() - c.bottom;
    }
    // The rectangle is cut down to the picture. A centred 400x400 on 300x200 starts at (-50, -100)
    // and ends at (350, 300), which leaves (0, 0) with size 300x200.
    const int left = qMax(x, 0);
    const int top = qMax(y, 0);
    return QRect(left, top, qMin(right, size.width()) - left, qMin(bottom, size.height()) - top);
}

bool CBatchProcess::batchProcessCropPrecheck(const QVariantMap &parameters)
{
    const CropSettings c = cropSettings(parameters);
    const QStringList images = m_host ? m_host->batchImageList() : QStringList();
    for (const QString &path : images) {
        const QFileInfo info(path);
        if (info.fileName().isEmpty())
            continue;
        // Stays invalid for native kinds other than pnd and for headers the reader cannot size;
        // such pictures raise no question.
        QSize size;
        const QString suffix = info.suffix();
        if (suffix == QLatin1String("pnd") || suffix == QLatin1String("PND")) {
            BatchItemProgress none;
            if (info.exists())
                size = readBatchSource(path, none).size();
        } else if (!isBatchNativeKind(suffix)) {
            size = QImageReader(path).size();
        }
        if (!size.isValid())
            continue;
        // Both ends need testing, because the division rounds toward zero: 301 on 300 gives origin
        // 0, and just the far edge shows the excess.
        const QPoint o = fixedOrigin(c, size);
        if (o.x() >= 0 && o.y() >= 0 && o.x() + c.width <= size.width() && o.y() + c.height <= size.height())
            continue;
        // The first picture that does not fit settles the matter, since each outcome below
        // returns. Answer 0 lets the run start.
        const int answer = answerOf(batchText("IDS_CROP_OVERSIZE_TIPS", "Crop area exceed image size, continue?"));
        if (answer == 0)
            return true;
        // A pending answer leaves the progress display alone, because the request is done again
        // once the question is answered; a refusal closes it.
        if (answer != AnswerPending)
            progress(1.0f, 1);
        return false;
    }
    return true;
}

void CBatchProcess::batchProcessCrop(const QVariantMap &parameters)
{
    const QStringList images = m_images;
    const int total = images.size();
    const bool isSourceDir = parameters.value(QStringLiteral("isSourceDir")).toBool();
    const bool isOverwrite = parameters.value(QStringLiteral("isOverwrite")).toBool();
    const QString folder = isSourceDir ? QFileInfo(images.value(0)).path()
                                       : parameters.value(QStringLiteral("destDir")).toString();
    const QString label = batchText("IDS_CROPPING", "Crop");
    progress(0, total);

    QSet<QString> taken;
    QVector<BatchImageRun::Item> items;
    for (int i = 0; i < total; ++i) {
        const QString source = images[i];
        const QFileInfo info(source);
        if (info.fileName().isEmpty())
            continue;
        const QString target = plannedTarget(info, folder, !isSourceDir || isOverwrite, label, true, taken);
        // The item keeps i, the position in images, because skipped entries make items shorter
        // than the list and failures look up their source by that index.
        items.append({i, [source, target, parameters](BatchItemProgress &state) {
                          const QImageEx image = readBatchSource(source, state);
                          if (image.isNull())
                              return batchReadFailure(source, image);
                          state.stage = 2;
                          const QImageEx cut = image.copy(cropRect(parameters, image.size()));
                          if (cut.isNull())
                              return batchResult(BatchItemResult::Failed);
                          return batchSaveResult(cut, target, nullptr, -1, state);
                      }});
    }
    runPictureItems(items, images, batchText("IDS_BATCH_CROP_FAILED", "Crop failed, source file:"),
                    batchText("IDS_BATCH_CROP_SUCCESS", "Batch crop success:"));
}
