/*
 * Repaints an object in a view with its style, mask, clipped objects, group opacity and blend
 * mode. updateFor decides whether the object needs the effect and sets the margin that
 * boundingRectFor reports to Qt; draw then picks one of three ways. A plain or styled object goes
 * straight to the painter, a faded pass-through group goes to drawFadedGroup, and the rest is
 * built in a device-space buffer by ownLayer, masked, joined with its clipped objects and blended.
 * Each buffer shares one convention: a transform from scene to buffer pixels, plus the buffer's
 * offset on the device.
 */
#include "CObjectViewEffect.h"

#include "CBaseObject.h"
#include "CClipMask.h"
#include "CDocRenderer.h"
#include "CLSLayerStyleAllParams.h"
#include "CLayerMask.h"
#include "CStyledLayer.h"
#include "fx/CLayerStyleRenderer.h"
#include "fx/FxBlend.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// A group with no blend name or with "PassThrough" does not count: its members mix with the page
// one by one and need no common buffer.
bool ownGroup(CBaseObject *obj)
{
    const QString name = obj->blendName();
    return obj->isGroup() && !name.isEmpty() && name != QLatin1String("PassThrough");
}

} // namespace

CObjectViewEffect::CObjectViewEffect(CBaseObject *obj) : m_obj(obj) {}

bool CObjectViewEffect::composited(CBaseObject *obj)
{
    return CLayerMask::needsCompositing(obj) || ownGroup(obj) || CDocRenderer::mixesByMode(obj)
        || CClipMask::isClipped(obj) || !CClipMask::clippedAbove(obj).isEmpty();
}

bool CObjectViewEffect::needed(CBaseObject *obj)
{
    CLSLayerStyleAllParams style;
    return composited(obj) || CDocRenderer::fadesAsPassThrough(obj) || CStyledLayer::activeStyle(obj, style);
}

void CObjectViewEffect::updateFor(CBaseObject *obj)
{
    if (!obj)
        return;
    // The cast gives null for an effect of another class as well as for none. Such a foreign
    // effect is neither removed nor replaced.
    auto *effect = qobject_cast<CObjectViewEffect *>(obj->graphicsEffect());
    if (!needed(obj)) {
        if (effect)
            obj->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect && !obj->graphicsEffect()) {
        effect = new CObjectViewEffect(obj);
        // The item takes ownership of the effect, and setting null above makes Qt delete it.
        obj->setGraphicsEffect(effect);
    }
    if (!effect)
        return;
    CLSLayerStyleAllParams style;
    // Set on each call, not only for a new effect, because a style may have been changed or
    // removed since the last one.
    effect->setMargin(CStyledLayer::activeStyle(obj, style) ? CLayerStyleRenderer::margin(style) : 0);
    obj->update();
}

QRectF CObjectViewEffect::boundingRectFor(const QRectF &rect) const
{
    if (m_margin <= 0)
        return rect;
    // The margin is in page pixels; the item may be scaled.
    const double scale = std::sqrt(std::abs(m_obj->sceneTransform().determinant()));
    // The square root of the determinant is the mean scale. With a margin of 10 pixels and an item
    // scaled by 2, the determinant is 4, the scale 2, and the result 10 / 2 + 1 = 6 item units.
    // The lower bound avoids dividing by zero for an item squashed flat.
    const double m = m_margin / std::max(1e-6, scale) + 1;
    return rect.adjusted(-m, -m, m, m);
}

void CObjectViewEffect::setMargin(int margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    // Qt keeps the old bounds until it is told, and would go on repainting too small or too large
    // an area.
    updateBoundingRect();
}

// Leaves opacity as the caller set it for groups and styled objects, and sets it to 1 for plain
// ones. A null image means there is nothing to draw.
QImage CObjectViewEffect::ownLayer(QPainter *painter, QPoint &offset, double &opacity)
{
    const QTransform itemToDevice = painter->worldTransform();
    CLSLayerStyleAllParams style;
    const bool styled = CStyledLayer::activeStyle(m_obj, style);
    if (m_obj->isGroup() || styled) {
        // A group's own rectangle may lag behind its members.
        const QRectF local = boundingRectFor(m_obj->boundingRect() | m_obj->childrenBoundingRect());
        // Cutting the area to the device keeps the buffer no larger than the view, however far the
        // view is zoomed in.
        QRect area = itemToDevice.mapRect(local).toAlignedRect();
        if (QPaintDevice *device = painter->device())
            area = area.intersected(QRect(0, 0, device->width(), device->height()));
        if (area.isEmpty())
            return QImage();
        offset = area.topLeft();
        // Qt applies the left factor first: scene to item, item to device, then the shift that
        // puts the area's corner at 0,0. With the area at (30, 40), device point (35, 48) lands on
        // buffer pixel (5, 8).
        const QTransform sceneToLayer =
            m_obj->sceneTransform().inverted() * itemToDevice * QTransform::fromTranslate(-area.x(), -area.y());
        // Both are drawn at full strength: the painter's opacity is the object's, applied once.
        if (m_obj->isGroup())
            return CDocRenderer::groupLayer(m_obj, sceneToLayer, area.size());
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        if (!CStyledLayer::draw(m_obj, &p, sceneToLayer))
            return QImage();
        return layer;
    }
    // Asked for in device coordinates, so the pixmap has the same scale as the other buffers; Qt
    // fills in the offset.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    // The item's opacity is in these pixels already.
    opacity = 1.0;
    return source.isNull() ? QImage() : source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void CObjectViewEffect::draw(QPainter *painter)
{
    // A clipped object shows through its base; nothing in a switched-off group shows.
    if (CClipMask::baseOf(m_obj) || !m_obj->groupShowContent())
        return;
    // Compositing wins over fading: a pass-through group that also has a mask, for example, goes
    // through the buffer below instead.
    if (CDocRenderer::fadesAsPassThrough(m_obj) && !composited(m_obj)) {
        drawFadedGroup(painter);
        return;
    }
    if (!composited(m_obj)) {
        // The painter works in item coordinates while the styled drawing starts from the scene, so
        // the item's own transform is taken out first.
        const QTransform pageToDevice = m_obj->sceneTransform().inverted() * painter->worldTransform();
        if (!CStyledLayer::draw(m_obj, painter, pageToDevice))
            drawSource(painter);
        return;
    }
    QPoint offset;
    double opacity = painter->opacity();
    QImage own = ownLayer(painter, offset, opacity);
    if (own.isNull())
        return;
    const QTransform sceneToLayer = m_obj->sceneTransform().inverted() * painter->worldTransform()
        * QTransform::fromTranslate(-offset.x(), -offset.y());
    // The mask comes before the clipped objects, so they are combined with the base as the mask
    // has left it.
    if (CLayerMask::needsCompositing(m_obj))
        CLayerMask::apply(m_obj, own, sceneToLayer);
    CClipMask::compositeClipped(own, CClipMask::clippedAbove(m_obj), sceneToLayer);
    const Fx::LayerBlend blend = Fx::layerBlendByName(m_obj->blendName());
    painter->save();
    // The buffer already holds device pixels; leaving the item's transform on would move and scale
    // them a second time.
    painter->setWorldTransform(QTransform());
    painter->setOpacity(opacity);
    if (!blend.needsKernel()) {
        painter->setCompositionMode(blend.mode);
        painter->drawImage(offset, own);
        painter->restore();
        return;
    }
    // The kernel call takes no opacity, so it is worked into the pixels beforehand: at 0.5, an
    // alpha of 200 becomes 100. The painter then goes to full strength so that the fade is not
    // applied twice.
    if (opacity < 1.0) {
        QImage faded(own.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter p(&faded);
        p.setOpacity(opacity);
        p.drawImage(0, 0, own);
        p.end();
        own = faded;
        painter->setOpacity(1.0);
    }
    // The view's own pixels cannot be read back: the backdrop is drawn again.
    QImage mixed(own.size(), QImage::Format_ARGB32_Premultiplied);
    mixed.fill(Qt::transparent);
    {
        // The scope ends this painter before the image is changed by other means.
        QPainter below(&mixed);
        below.setRenderHints(painter->renderHints());
        CDocRenderer::drawBackdrop(m_obj, &below, sceneToLayer);
    }
    // mixed goes in as the backdrop and comes out as the result, while own keeps the object's
    // coverage for the loop below.
    Fx::blendKernel(mixed, own, blend.kernel);
    // Only where the object covers: elsewhere the view shows the backdrop already.
    for (int y = 0; y < mixed.height(); ++y) {
        // Both images have the same size and a premultiplied 32-bit format, in which a zero word
        // is a fully transparent pixel.
        QRgb *out = reinterpret_cast<QRgb *>(mixed.scanLine(y));
        const QRgb *in = reinterpret_cast<const QRgb *>(own.constScanLine(y));
        for (int x = 0; x < mixed.width(); ++x)
            if (qAlpha(in[x]) == 0)
                out[x] = 0;
    }
    painter->drawImage(offset, mixed);
    painter->restore();
}

void CObjectViewEffect::drawFadedGroup(QPainter *painter)
{
    const QTransform itemToDevice = painter->worldTransform();
    QRect area = itemToDevice.mapRect(m_obj->boundingRect() | m_obj->childrenBoundingRect()).toAlignedRect();
    if (QPaintDevice *device = painter->device())
        area = area.intersected(QRect(0, 0, device->width(), device->height()));
    if (area.isEmpty())
        return;
    const QTransform sceneToLayer =
        m_obj->sceneTransform().inverted() * itemToDevice * QTransform::fromTranslate(-area.x(), -area.y());
    // The view's own pixels cannot be read back: the backdrop is drawn again.
    QImage backdrop(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (backdrop.isNull())
        return;
    backdrop.fill(Qt::transparent);
    {
        QPainter below(&backdrop);
        below.setRenderHints(painter->renderHints());
        CDocRenderer::drawBackdrop(m_obj, &below, sceneToLayer);
    }
    // The painter's opacity goes into this call, so the final drawImage must run at 1.0.
    QImage faded = CDocRenderer::fadedGroup(m_obj, backdrop, sceneToLayer, painter->opacity());
    // The members are rendered once more by themselves because faded also holds the backdrop, and
    // its alpha cannot tell where the group covers. The loop indexes both images alike, hence the
    // size check.
    const QImage members = CDocRenderer::groupLayer(m_obj, sceneToLayer, area.size());
    if (faded.isNull() || members.size() != faded.size())
        return;
    // Only where the members cover: elsewhere the view shows the backdrop already.
    for (int y = 0; y < faded.height(); ++y) {
        QRgb *out = reinterpret_cast<QRgb *>(faded.scanLine(y));
        const QRgb *in = reinterpret_cast<const QRgb *>(members.constScanLine(y));
        for (int x = 0; x < faded.width(); ++x)
            if (qAlpha(in[x]) == 0)
                out[x] = 0;
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0);
    painter->drawImage(area.topLeft(), faded);
    painter->restore();
}
