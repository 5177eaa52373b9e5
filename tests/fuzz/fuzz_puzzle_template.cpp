// A puzzle template's cell as the service describes it: its region strings and its
// parameter map, drawn on a layer of at most 64 x 64 (it must neither crash nor hang).
#include "FuzzSupport.h"

#include "PuzzleSaveCanvas.h"

#include <QJsonDocument>
#include <QJsonObject>

INKVANE_FUZZ_INIT

namespace {
constexpr double MaxSide = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    PuzzleSaveCanvas::buildRegionPath(lines, QPointF(3, -2), 1.5, QPointF(1, 1));

    const QVariantMap map = QJsonDocument::fromJson(bytes).object().toVariantMap();
    PuzzleSaveCanvas::Item item = PuzzleSaveCanvas::readItem(map);
    // The cell's size is the page's choice; the template decides the rest.
    item.rcWidget.setWidth(qBound(0.0, item.rcWidget.width(), MaxSide));
    item.rcWidget.setHeight(qBound(0.0, item.rcWidget.height(), MaxSide));
    item.sImgRect = item.sImgRect.intersected(QRectF(0, 0, 8, 8));
    item.shadowShow = false;
    item.imgFile.clear();
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QRectF placed;
    PuzzleSaveCanvas::renderLayer(item, &placed, &picture);
    return 0;
}
