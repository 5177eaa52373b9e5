#include "CLayerMask.h"

#include "CBaseObject.h"
#include "CMaskItem.h"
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
    int margin = 0;
    const QSize maskSize = grey.size();
    grey = Fx::maskWithParameters(grey, CMaskItem::densityOf(mask.param1), CMaskItem::featherOf(mask.param1, mask.param2),
                                  margin);
    QRectF target = mask.rect;
    const double mx = margin * target.width() / qMax(1, maskSize.width());
    const double my = margin * target.height() / qMax(1, maskSize.height());
    target.adjust(-mx, -my, mx, my);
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
        p.drawImage(target, Fx::greyAsAlpha(grey));
    }
    QPainter p(&layer);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
}

} // namespace CLayerMask
