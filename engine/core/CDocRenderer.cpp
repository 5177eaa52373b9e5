#include "CDocRenderer.h"

#include "CBaseObject.h"
#include "CClipMask.h"
#include "CPageBgProp.h"
#include "CStyledLayer.h"
#include "CVDRootObject.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

bool drawn(CVDRootObject *obj)
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    return item && item->isVisible() && obj->isShowContent();
}

void drawTree(CVDRootObject *obj, QPainter *painter, const QTransform &base, const QList<QGraphicsItem *> *only,
              const QList<QGraphicsItem *> *skip);

// A base with clipped objects above it draws with them through one layer; the clipped
// ones are skipped where the list reaches them.
void drawList(const QList<CVDRootObject *> &list, QPainter *painter, const QTransform &base,
              const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    for (CVDRootObject *obj : list) {
        if (CClipMask::baseOf(obj))
            continue;
        const QList<CVDRootObject *> clipped = CClipMask::clippedAbove(obj);
        QPaintDevice *device = painter->device();
        if (clipped.isEmpty() || !drawn(obj) || !device) {
            drawTree(obj, painter, base, only, skip);
            continue;
        }
        const QRect area = base.mapRect(obj->GetGraphicsItemPtr()->sceneBoundingRect())
                               .toAlignedRect()
                               .intersected(QRect(0, 0, device->width(), device->height()));
        if (area.isEmpty())
            continue;
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            continue;
        layer.fill(Qt::transparent);
        const QTransform sceneToLayer = base * QTransform::fromTranslate(-area.x(), -area.y());
        {
            QPainter own(&layer);
            own.setRenderHints(painter->renderHints());
            drawTree(obj, &own, sceneToLayer, only, skip);
        }
        CClipMask::compositeClipped(layer, clipped, sceneToLayer);
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawImage(area.topLeft(), layer);
        painter->restore();
    }
}

void drawTree(CVDRootObject *obj, QPainter *painter, const QTransform &base, const QList<QGraphicsItem *> *only,
              const QList<QGraphicsItem *> *skip)
{
    if (!drawn(obj))
        return;
    QGraphicsItem *item = obj->GetGraphicsItemPtr();
    if (skip && skip->contains(item))
        return;
    const bool wanted = !only || only->isEmpty() || only->contains(item);
    if (obj->isGroup()) {
        // A listed group brings all its members.
        const QList<QGraphicsItem *> everything;
        drawList(obj->getChildObjects(3), painter, base, wanted ? &everything : only, skip);
        return;
    }
    if (!wanted)
        return;
    painter->save();
    painter->setOpacity(item->effectiveOpacity());
    // A layer style comes between the object's own pixels and its opacity and blend mode.
    if (!CStyledLayer::draw(CBaseObject::fromRoot(obj), painter, base)) {
        painter->setWorldTransform(item->sceneTransform() * base);
        QStyleOptionGraphicsItem option;
        option.exposedRect = item->boundingRect();
        item->paint(painter, &option, nullptr);
    }
    painter->restore();
}

QImage newCanvas(const QSize &size, const QColor &bg)
{
    if (!QImageEx::sizeAllowed(size))
        return QImage();
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(bg.isValid() ? bg : QColor(Qt::transparent));
    return out;
}

} // namespace

void CDocRenderer::drawBackground(IVdPage *page, QPainter *painter, const QRectF &area)
{
    CPageBgProp *background = page ? page->getBackground() : nullptr;
    if (!background || !painter)
        return;
    const QRectF pageRect = page->getPageRect();
    const QBrush brush = background->createBrushByProp(pageRect);
    if (brush.style() != Qt::NoBrush)
        painter->fillRect(pageRect.intersected(area), brush);
}

void CDocRenderer::drawPage(IVdPage *page, QPainter *painter, const QRectF &area, bool withBackground)
{
    if (!page || !painter)
        return;
    if (withBackground)
        drawBackground(page, painter, area);
    const QTransform base = painter->worldTransform();
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    drawList(page->getObjects(), painter, base, nullptr, nullptr);
    painter->restore();
}

void CDocRenderer::drawObject(CVDRootObject *obj, QPainter *painter, const QTransform &base, bool)
{
    if (painter)
        drawTree(obj, painter, base, nullptr, nullptr);
}

QImage CDocRenderer::renderArea(IVdPage *page, const QRectF &area, const QSize &size, const QColor &bg,
                                bool withBackground, bool highQuality)
{
    if (!page || area.isEmpty())
        return QImage();
    QImage out = newCanvas(size, bg);
    if (out.isNull())
        return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing, highQuality);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, highQuality);
    painter.scale(size.width() / area.width(), size.height() / area.height());
    painter.translate(-area.topLeft());
    drawPage(page, &painter, area, withBackground);
    return out;
}

QImage CDocRenderer::renderPage(IVdPage *page, bool withBackground, bool highQuality)
{
    if (!page)
        return QImage();
    const QRectF rect = page->getPageRect();
    return renderArea(page, rect, rect.size().toSize(), QColor(), withBackground, highQuality);
}

QImage CDocRenderer::renderPageScaled(IVdPage *page, const QSize &size, bool withBackground, bool highQuality)
{
    if (!page || size.isEmpty())
        return QImage();
    const QRectF rect = page->getPageRect();
    const QSize target = rect.size().toSize().scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return renderArea(page, rect, target, QColor(), withBackground, highQuality);
}

QImage CDocRenderer::renderObject(CVDRootObject *obj, bool)
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    if (!item)
        return QImage();
    const QRectF bounds = item->sceneBoundingRect();
    QImage out = newCanvas(bounds.size().toSize().expandedTo(QSize(1, 1)), QColor());
    if (out.isNull())
        return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-bounds.topLeft());
    drawTree(obj, &painter, painter.worldTransform(), nullptr, nullptr);
    return out;
}

QImage CDocRenderer::renderItems(IVdPage *page, const QColor &bg, bool withBackground,
                                 const QList<QGraphicsItem *> &include, const QList<QGraphicsItem *> &exclude,
                                 const QRect &rect)
{
    if (!page)
        return QImage();
    QRectF area = rect;
    if (area.isEmpty()) {
        for (QGraphicsItem *item : include)
            if (item)
                area = area.united(item->sceneBoundingRect());
        if (area.isEmpty())
            area = page->getPageRect();
    }
    QImage out = newCanvas(area.toAlignedRect().size(), bg);
    if (out.isNull())
        return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-area.toAlignedRect().topLeft());
    if (withBackground)
        drawBackground(page, &painter, area);
    const QTransform base = painter.worldTransform();
    drawList(page->getObjects(), &painter, base, &include, &exclude);
    return out;
}

QImage CDocRenderer::objectPreview(CVDRootObject *obj, const QSize &size, bool keepAspect, int flags)
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    if (!item || size.isEmpty())
        return QImage();
    const QRectF frame = item->boundingRect();
    if (frame.isEmpty())
        return QImage();
    const QSize target = keepAspect ? frame.size().toSize().scaled(size, Qt::KeepAspectRatio).expandedTo(QSize(1, 1))
                                    : size;
    QImage out = newCanvas(target, QColor());
    if (out.isNull())
        return out;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(target.width() / frame.width(), target.height() / frame.height());
    painter.translate(-frame.topLeft());
    if (flags != 1)
        painter.setOpacity(item->opacity());
    QStyleOptionGraphicsItem option;
    option.exposedRect = frame;
    item->paint(&painter, &option, nullptr);
    // Members of a group are drawn in the group's frame.
    const QTransform toPreview = item->sceneTransform().inverted() * painter.worldTransform();
    if (obj->isGroup())
        for (CVDRootObject *child : obj->getChildObjects(3))
            drawTree(child, &painter, toPreview, nullptr, nullptr);
    return out;
}
