#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Where a batch preview picture is shown: the batch page's own preview, or one of the
// large preview dialogs.
enum class BatchPreviewTarget { Panel, LargeWatermark, LargeCrop };

// What the batch controller needs of the main window. Every call but batchProgress
// is for the GUI thread only.
class IBatchHost
{
public:
    virtual ~IBatchHost() = default;

    // Any thread: the batch page's progress display (closed when total <= curValue).
    virtual void batchProgress(float curValue, int total) = 0;
    // A copy of the selected pictures, in selection order.
    virtual QStringList batchImageList() const = 0;
    virtual int batchCurrentIndex() const = 0;
    // Whether the large crop preview, or either large preview dialog, is shown.
    virtual bool isCropPreviewOpen() const = 0;
    virtual bool isLargePreviewOpen() const = 0;
    // Hands a preview picture to its image provider; refreshBatchPreview makes QML reload.
    virtual void setBatchPreviewImage(BatchPreviewTarget target, const QImage &image) = 0;
    virtual void refreshBatchPreview() = 0;
    // Clears the page in focus; false when there is none.
    virtual bool clearFocusPage() = 0;
};
