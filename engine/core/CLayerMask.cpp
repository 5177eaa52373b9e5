#include "CLayerMask.h"

#include "CBaseObject.h"
#include "CMaskItem.h"
#include "EngineCodes.h"
#include "fx/FxMask.h"

#include <QCache>
#include <QDataStream>
#include <QGraphicsItem>
#include <QImage>
#include <QMutex>
#include <QPainter>

#include <algorithm>

namespace {

// A mask's picture as the compositing lays it: made once for each change of the mask, then
// laid over as many parts of the layer (a view's tiles) as ask for it.
struct Prepared
{
    QImage alpha;
    int margin = 0;
    QSize maskSize;
};

// About 128 MB of prepared masks, counted in kB.
constexpr int PreparedBudgetKb = 128 * 1024;

QMutex g_preparedLock;

QCache<QByteArray, Prepared> &preparedMasks()
{
    static QCache<QByteArray, Prepared> cache(PreparedBudgetKb);
    return cache;
}

Prepared prepare(const CBaseObject::MaskState &mask)
{
    QByteArray key;
    QDataStream(&key, QIODevice::WriteOnly) << mask.image.cacheKey() << mask.inverted << mask.param1 << mask.param2;
    QMutexLocker lock(&g_preparedLock);
    if (const Prepared *known = preparedMasks().object(key))
        return *known;
    lock.unlock();
    QImage grey = mask.image.convertToFormat(QImage::Format_Grayscale8);
    if (mask.inverted)
        grey.invertPixels();
    Prepared made;
    made.maskSize = grey.size();
    grey = Fx::maskWithParameters(grey, CMaskItem::densityOf(mask.param1),
                                  CMaskItem::featherOf(mask.param1, mask.param2), made.margin);
    made.alpha = Fx::greyAsAlpha(grey);
    lock.relock();
    preparedMasks().insert(key, new Prepared(made), int(std::min<qint64>(made.alpha.sizeInBytes() / 1024 + 1,
                                                                          PreparedBudgetKb)));
    return made;
}

} // namespace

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
    const Prepared prepared = prepare(mask);
    const int margin = prepared.margin;
    const QSize maskSize = prepared.maskSize;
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
        p.drawImage(target, prepared.alpha);
    }
    QPainter p(&layer);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
}

} // namespace CLayerMask
