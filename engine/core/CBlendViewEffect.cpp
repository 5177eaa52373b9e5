/*
 * Draws an item through an offscreen pixmap when its mask or blend mode cannot be painted
 * directly. updateFor installs or removes the effect on an item, and draw then runs at each
 * repaint, applying the mask to the item's pixels and compositing them by painter mode or by
 * kernel. Both ask needsEffect, so the installing and the drawing follow one rule.
 */
#include "CBlendViewEffect.h"

#include "CDocRenderer.h"
#include "CLayerMask.h"
#include "CVDRootObject.h"
#include "fx/FxBlend.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

QString blendName(const CVDRootObject *obj)
{
    return obj->getOtherParams(QStringLiteral("org_blendmode")).toString();
}

bool needsEffect(CVDRootObject *obj)
{
    if (CLayerMask::needsCompositing(obj))
        return true;
    // The mask test comes first, so a masked group needs the effect even when its name is empty or
    // PassThrough.
    const QString name = blendName(obj);
    if (obj->isGroup())
        return !name.isEmpty() && name != QLatin1String("PassThrough");
    return Fx::layerBlendByName(name).needsKernel();
}

} // namespace

CBlendViewEffect::CBlendViewEffect(CVDRootObject *obj) : m_obj(obj) {}

void CBlendViewEffect::updateFor(CVDRootObject *obj)
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    if (!item)
        return;
    QGraphicsEffect *current = item->graphicsEffect();
    if (needsEffect(obj)) {
        if (!current)
            item->setGraphicsEffect(new CBlendViewEffect(obj));
        else
            item->update();
    } else if (qobject_cast<CBlendViewEffect *>(current)) {
        // Qt deletes an item's effect when another, or null, is set, so no delete is needed here.
        item->setGraphicsEffect(nullptr);
    }
}

void CBlendViewEffect::draw(QPainter *painter)
{
    QGraphicsItem *item = m_obj->GetGraphicsItemPtr();
    if (!item || !needsEffect(m_obj)) {
        drawSource(painter);
        return;
    }
    const Fx::LayerBlend blend = Fx::layerBlendByName(blendName(m_obj));
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    // Goes from scene to item, then to device, then to pixmap pixels: with offset (30, 20), device
    // point (35, 20) becomes pixel (5, 0).
    const QTransform sceneToLayer = item->sceneTransform().inverted() * painter->worldTransform()
        * QTransform::fromTranslate(-offset.x(), -offset.y());
    QImage own = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    CLayerMask::apply(m_obj, own, sceneToLayer);
    painter->save();
    // The offset is in device coordinates, so a remaining world transform would move and scale the
    // pixels twice.
    painter->setWorldTransform(QTransform());
    if (!blend.needsKernel()) {
        painter->setCompositionMode(blend.mode);
        painter->drawImage(offset, own);
        painter->restore();
        return;
    }
    // The view's own pixels cannot be read back: the backdrop is drawn again.
    QImage mixed(own.size(), QImage::Format_ARGB32_Premultiplied);
    mixed.fill(Qt::transparent);
    {
        QPainter below(&mixed);
        below.setRenderHints(painter->renderHints());
        CDocRenderer::drawBackdrop(m_obj, &below, sceneToLayer);
    }
    Fx::blendKernel(mixed, own, blend.kernel);
    // Only where the object covers: elsewhere the view shows the backdrop already.
    for (int y = 0; y < mixed.height(); ++y) {
        // A zeroed pixel is fully transparent in premultiplied form, so drawing it leaves the view
        // unchanged.
        QRgb *out = reinterpret_cast<QRgb *>(mixed.scanLine(y));
        const QRgb *in = reinterpret_cast<const QRgb *>(own.constScanLine(y));
        for (int x = 0; x < mixed.width(); ++x)
            if (qAlpha(in[x]) == 0)
                out[x] = 0;
    }
    painter->drawImage(offset, mixed);
    painter->restore();
}
