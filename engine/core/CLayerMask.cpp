#include "CLayerMask.h"

#include "CBaseObject.h"
#include "CMaskItem.h"
#include "EngineCodes.h"
#include "fx/FxBands.h"
#include "fx/FxMask.h"

#include <QCache>
#include <QDataStream>
#include <QGraphicsItem>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
                                  CMaskItem::blurOf(mask.param1, mask.param2), made.margin);
    made.alpha = Fx::greyAsAlpha(grey);
    lock.relock();
    preparedMasks().insert(key, new Prepared(made), int(std::min<qint64>(made.alpha.sizeInBytes() / 1024 + 1,
                                                                          PreparedBudgetKb)));
    return made;
}

// Masked layers as views draw them, each kept while its layer and its mask stay the same:
// the tiles of a view at less than 100 % then read the pixels they sample, no more.
constexpr int MaskedBudgetKb = 128 * 1024;

QMutex g_maskedLock;

QCache<QByteArray, QImage> &maskedLayers()
{
    static QCache<QByteArray, QImage> cache(MaskedBudgetKb);
    return cache;
}

// A mask as it lies over one picture, worked out on the thread that owns the object: any
// thread may then draw it.
struct LaidMask
{
    QImage alpha;
    QRectF target;
    QTransform placed;
    // Laid pixel for pixel at a whole-pixel offset: any rows of it draw as those rows of the
    // whole would.
    bool wholePixels = false;
};

LaidMask layMask(CVDRootObject *obj, const QTransform &sceneToLayer)
{
    LaidMask laid;
    const CBaseObject *base = CBaseObject::fromRoot(obj);
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    if (!base || !item)
        return laid;
    const CBaseObject::MaskState mask = base->maskState();
    if (mask.image.isNull() || !mask.enabled)
        return laid;
    const Prepared prepared = prepare(mask);
    const int margin = prepared.margin;
    const QSize maskSize = prepared.maskSize;
    laid.target = mask.rect;
    const double mx = margin * laid.target.width() / qMax(1, maskSize.width());
    const double my = margin * laid.target.height() / qMax(1, maskSize.height());
    laid.target.adjust(-mx, -my, mx, my);
    laid.placed = mask.linked ? item->sceneTransform() * sceneToLayer : sceneToLayer;
    const QPointF centre = mask.rect.center();
    laid.placed.translate(centre.x(), centre.y());
    laid.placed.rotate(mask.rotate);
    laid.placed.translate(-centre.x(), -centre.y());
    laid.alpha = prepared.alpha;
    const QPointF at = laid.placed.map(laid.target.topLeft());
    laid.wholePixels = laid.placed.type() <= QTransform::TxTranslate && laid.target.size() == QSizeF(laid.alpha.size())
        && at.x() == std::round(at.x()) && at.y() == std::round(at.y());
    return laid;
}

// The alpha the mask leaves over rows of the picture it was laid over; opaque outside it.
QImage drawLaid(const LaidMask &laid, const QRect &rows)
{
    QImage alpha(rows.size(), QImage::Format_Alpha8);
    if (alpha.isNull())
        return alpha;
    alpha.fill(0xff);
    QPainter p(&alpha);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(laid.placed * QTransform::fromTranslate(-rows.x(), -rows.y()));
    p.drawImage(laid.target, laid.alpha);
    return alpha;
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
    const LaidMask laid = layMask(obj, sceneToLayer);
    const QImage alpha = laid.alpha.isNull() || layer.isNull() ? QImage() : drawLaid(laid, layer.rect());
    if (alpha.isNull())
        return;
    QPainter p(&layer);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
}

std::function<QImage(const QRect &)> maskedRows(CVDRootObject *obj, const QImage &source, const QRect &part,
                                                const QTransform &sceneToPart)
{
    if ((part & source.rect()) != part || source.depth() != 32)
        return {};
    const LaidMask laid = layMask(obj, sceneToPart);
    // Laid otherwise, the mask is drawn whole once: bands would each round it their own way.
    const QImage whole = laid.alpha.isNull() || laid.wholePixels ? QImage()
                                                                 : drawLaid(laid, QRect(QPoint(0, 0), part.size()));
    return [source, part, laid, whole](const QRect &rows) {
        QImage out(rows.size(), source.format());
        if (out.isNull())
            return out;
        // Every band writes rows of its own: the buffer is detached once, before they start.
        uchar *bits = out.bits();
        const qsizetype stride = out.bytesPerLine();
        const auto band = [&](int top, int end) {
            const int count = end - top;
            for (int j = 0; j < count; ++j)
                std::memcpy(bits + stride * (top + j),
                            source.constScanLine(part.y() + rows.y() + top + j) + qsizetype(part.x() + rows.x()) * 4,
                            size_t(rows.width()) * 4);
            if (laid.alpha.isNull())
                return;
            const QRect these(rows.x(), rows.y() + top, rows.width(), count);
            const QImage alpha = whole.isNull() ? drawLaid(laid, these) : whole;
            QImage rowsOf(bits + stride * top, rows.width(), count, stride, out.format());
            QPainter p(&rowsOf);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(QPoint(0, 0), alpha, whole.isNull() ? alpha.rect() : these);
        };
        Fx::forBands(0, rows.height(), Fx::kPaintedRowsPerBand, Fx::worthBanding(qint64(rows.width()) * rows.height()),
                     nullptr, band);
        return out;
    };
}

QImage maskedWhole(CVDRootObject *obj, const QImage &source, const QTransform &sceneToSource)
{
    if (source.isNull() || source.depth() != 32)
        return QImage();
    const LaidMask laid = layMask(obj, sceneToSource);
    // Only a mask laid pixel for pixel masks a part of the layer as the part alone would be.
    if (laid.alpha.isNull() || !laid.wholePixels)
        return QImage();
    QByteArray key;
    QDataStream(&key, QIODevice::WriteOnly) << source.cacheKey() << laid.alpha.cacheKey() << laid.placed << laid.target;
    QMutexLocker lock(&g_maskedLock);
    if (const QImage *known = maskedLayers().object(key))
        return *known;
    lock.unlock();
    const auto rows = maskedRows(obj, source, source.rect(), sceneToSource);
    const QImage made = rows ? rows(source.rect()) : QImage();
    if (made.isNull())
        return made;
    lock.relock();
    maskedLayers().insert(key, new QImage(made),
                          int(std::min<qint64>(made.sizeInBytes() / 1024 + 1, MaskedBudgetKb)));
    return made;
}

} // namespace CLayerMask
