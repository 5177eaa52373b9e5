/*
 * Keeps the latest parameter map and the picture it names, and at each paint has them rendered to
 * a layer that is drawn in the item's own coordinates.
 */
#include "PuzzleCellItem.h"

#include "PlatformPaths.h"
#include "PuzzleSaveCanvas.h"

#include <QPainter>

PuzzleCellItem::PuzzleCellItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void PuzzleCellItem::setItemMap(const QVariantMap &itemMap)
{
    if (m_itemMap == itemMap)
        return;
    m_itemMap = itemMap;
    emit itemMapChanged();
    update();
}

void PuzzleCellItem::paint(QPainter *painter)
{
    const PuzzleSaveCanvas::Item item = PuzzleSaveCanvas::readItem(m_itemMap);
    // A failed read is remembered too: the null picture stays until the file name changes.
    if (item.imgFile != m_pictureFile) {
        m_pictureFile = item.imgFile;
        m_picture = m_pictureFile.isEmpty() ? QImage() : QImage(m_pictureFile);
    }
    QRectF placed;
    const QImage layer = PuzzleSaveCanvas::renderLayer(item, &placed, &m_picture);
    if (layer.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (item.nOpacity != 1)
        painter->setOpacity(item.nOpacity);
    // With rcWidget at (200, 100) and the layer placed at (200, 90), it is drawn at (0, -10).
    painter->drawImage(placed.translated(-item.rcWidget.topLeft()), layer);
}
