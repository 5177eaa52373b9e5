// Batch watermark: the text size of every picture is planned in list order, then the
// pictures are drawn several at once.
#include "BatchImageRun.h"
#include "BatchSource.h"
#include "BatchText.h"
#include "BatchWatermark.h"
#include "CBatchProcess.h"

#include <QFont>
#include <QImageReader>
#include <QSet>
#include <QtDebug>

// Runs in two passes: the loop fixes target and text size for each picture, and the items it
// builds do the reading, drawing and saving later in runPictureItems().
void CBatchProcess::batchProcessWatermark(const QVariantMap &parameters)
{
    const QStringList images = m_images;
    const int total = images.size();
    const bool isSourceDir = parameters.value(QStringLiteral("isSourceDir")).toBool();
    const bool isOverwrite = parameters.value(QStringLiteral("isOverwrite")).toBool();
    // value(0) gives an empty string for an empty list, where an index would be out of range.
    const QString folder = isSourceDir ? QFileInfo(images.value(0)).path()
                                       : parameters.value(QStringLiteral("destDir")).toString();
    // Shared ownership: each item holds a reference, so the watermark lives as long as the last
    // item that draws with it.
    auto watermark = std::make_shared<BatchWatermark>(parameters);
    qDebug() << "watermarkText:" << watermark->text();
    qDebug() << "watermarkType:" << parameters.value(QStringLiteral("watermarkType")).toString();
    qDebug() << "watermarkPosType:" << parameters.value(QStringLiteral("watermarkPosType")).toString();
    qDebug() << "folder:" << folder;

    if (watermark->text().isEmpty() && watermark->picturePath().isEmpty()) {
        emit notifyShowMessage(batchText("IDS_BATCH_WATERMARK_EMPTY", "Watermark is empty,please add watermark!"));
        progress(total, total);
        return;
    }
    // Loaded once, before the items share the object.
    watermark->loadPicture(watermark->picturePath());
    qDebug() << "iFontSize:" << watermark->fontSize() << "iTextAngle:" << watermark->angle()
             << "iTransparency:" << watermark->opacity() << "iSudokuIndex:" << watermark->sudokuIndex();
    if (watermark->isImplicit()) {
        qDebug() << "This function is not supported, abort!";
        progress(1.0f, 1);
        return;
    }

    const int basePixelSize = m_watermarkPixelSize;
    QSize measured = BatchWatermark::measureText(watermark->text(), watermark->font(basePixelSize));
    const QString label = batchText("IDS_LABEL_WATERMARK", "Watermark");
    progress(0, total);

    // No target is written until the whole list is planned, so the names given out in this run are
    // carried from call to call in this set.
    QSet<QString> taken;
    QVector<BatchImageRun::Item> items;
    for (int i = 0; i < total; ++i) {
        const QString source = images[i];
        const QFileInfo info(source);
        // A path without a file name gets no item. The others keep their list index i, so items
        // can be fewer than images.
        if (info.fileName().isEmpty())
            continue;
        // The third argument is false only for the source folder without overwriting.
        const QString target = plannedTarget(info, folder, !isSourceDir || isOverwrite, label, true, taken);
        // The adjustment depends on the previous picture's measurement, so it is planned here.
        int pixelSize = basePixelSize;
        // measured is renewed only inside this branch: once it comes out empty, the remaining
        // pictures keep the base size.
        if (!watermark->pictureMode() && measured.width() > 0 && measured.height() > 0) {
            // The size is worked out from the base size each time, so adjustments do not add up.
            // The reader gets the dimensions without decoding the whole picture where the format
            // allows it.
            pixelSize = BatchWatermark::pixelSizeFor(basePixelSize, QImageReader(source).size());
            measured = BatchWatermark::measureText(watermark->text(), watermark->font(pixelSize));
        }
        // Captured by value because the items run after these loop variables are gone.
        items.append({i, [source, target, watermark, pixelSize](BatchItemProgress &state) {
                          QImageEx image = readBatchSource(source, state);
                          if (image.isNull())
                              return batchReadFailure(source, image);
                          // The stage moves to 1 after reading and to 2 before saving, so the
                          // item's progress shows which step it is in.
                          state.stage = 1;
                          QImage drawn = image;
                          if (!watermark->draw(drawn, pixelSize))
                              return batchResult(BatchItemResult::Failed);
                          QImageEx out(drawn);
                          state.stage = 2;
                          return batchSaveResult(out, target, nullptr, -1, state);
                      }});
    }
    runPictureItems(items, images, batchText("IDS_WATERMARK_FAILED", "Add watermark failed, source file:"),
                    batchText("IDS_BATCH_WATERMARK_SUCCESS", "Add watermark file success:"));
}
