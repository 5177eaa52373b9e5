#include "CLayerMask.h"

#include "CBaseObject.h"
#include "EngineCodes.h"
#include "fx/FxMask.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPainter>

namespace CLayerMask {

bool needsCompositing(CVDRootObject *obj)
{
    const CBaseObject *base = CBaseObject::fromRoot(obj);
    if (!base || obj->GetType() == ObjectType::Image)
        return false;
    const CBaseObject::MaskState mask = base->maskState();
    return !mask.image.isNull() && mask.enabled;
}

void apply(CVDRootObject *obj, QImage &layer, const QTransform &sceneToLayer)
{
    const CBaseObject *base = CBaseObject::fromRoot(obj);
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    if (!base || !item || layer.isNull())
        return;
    const CBaseObject::MaskState mask = base->maskState();
    if (mask.image.isNull() || !mask.enabled)
        return;
    QImage grey = mask.image.convertToFormat(QImage::Format_Grayscale8);
    if (mask.inverted)
        grey.invertPixels();
    QImage alpha(layer.size(), QImage::Format_Alpha8);
    if (alpha.isNull())
        return;
    alpha.fill(0xff);
    {
        QPainter p(&alpha);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(mask.linked ? item->sceneTransform() * sceneToLayer : sceneToLayer);
        const QPointF centre = mask.rect.center();
        p.translate(centre);
        p.rotate(mask.rotate);
        p.translate(-centre);
        p.drawImage(mask.rect, Fx::greyAsAlpha(grey));
    }
    QPainter p(&layer);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
}

} // namespace CLayerMask
