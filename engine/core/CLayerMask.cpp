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

// grey's own bytes read as alpha: a mask's picture, often the mask object's own, is not copied
// again for as long as it is kept.
QImage sharedAsAlpha(const QImage &grey)
{
    auto *kept = new QImage(grey);
    return QImage(
        kept->constBits(), kept->width(), kept->height(), kept->bytesPerLine(), QImage::Format_Alpha8,
        [](void *image) { delete static_cast<QImage *>(image); }, kept);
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
    made.alpha = grey.isNull() ? QImage() : sharedAsAlpha(grey);
    lock.relock();
    preparedMasks().insert(key, new Prepared(made), int(std::min<qint64>(made.alpha.sizeInBytes() / 1024 + 1,
                                                                          PreparedBudgetKb)));
    return made;
}

// Masked layers as a view scaled down shows them, each at its scale and kept while the layer,
// its mask and the scale stay the same: a tile of such a view then copies its pixels. At a
// quarter of the layer's size or less, they cost little beside the layer's own picture; a
// layer's new picture lets go of those kept of its earlier one.
constexpr int ScaledBudgetKb = 64 * 1024;
constexpr double ScaledMostArea = 0.25;
// Source rows a band masks beyond those its drawn rows sample: a bilinear sample reads one.
constexpr int ScaledSampleMargin = 3;

QMutex g_scaledLock;

QCache<QByteArray, QImage> &scaledLayers()
{
    static QCache<QByteArray, QImage> cache(ScaledBudgetKb);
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

// Rows of part of source masked by laid into out (rows.size()); whole is the mask drawn over
// all of part when it is not laid pixel for pixel.
void maskInto(QImage &out, const QImage &source, const QRect &part, const LaidMask &laid, const QImage &whole,
              const QRect &rows)
{
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    for (int j = 0; j < rows.height(); ++j)
        std::memcpy(bits + stride * j, source.constScanLine(part.y() + rows.y() + j) + qsizetype(part.x() + rows.x()) * 4,
                    size_t(rows.width()) * 4);
    if (laid.alpha.isNull())
        return;
    const QImage alpha = whole.isNull() ? drawLaid(laid, rows) : whole;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(QPoint(0, 0), alpha, whole.isNull() ? alpha.rect() : rows);
}

// source, placed at at on the page and masked by laid (pixel for pixel), drawn by toGrid into
// a picture of onGrid. Each band masks the rows of source it samples: no masked copy of the
// whole layer is made.
QImage maskedAtScale(const QImage &source, const QPoint &at, const LaidMask &laid, const QTransform &toGrid,
                  const QRect &onGrid, bool smooth)
{
    QImage out(onGrid.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const QTransform toSource = toGrid.inverted() * QTransform::fromTranslate(-at.x(), -at.y());
    const int rowsPerBand = std::max(1, int(Fx::kPaintedRowsPerBand * toGrid.m22()));
    const QImage noWhole;
    Fx::forBands(0, out.height(), rowsPerBand, Fx::worthBanding(qint64(source.width()) * source.height()), nullptr,
                 [&](int top, int end) {
                     const QRectF sampled =
                         toSource.mapRect(QRectF(onGrid.x(), onGrid.y() + top, onGrid.width(), end - top));
                     const int first = std::max(0, int(std::floor(sampled.top())) - ScaledSampleMargin);
                     const int last = std::min(source.height(), int(std::ceil(sampled.bottom())) + ScaledSampleMargin);
                     if (last <= first)
                         return;
                     const QRect rows(0, first, source.width(), last - first);
                     QImage masked(rows.size(), source.format());
                     if (masked.isNull())
                         return;
                     maskInto(masked, source, source.rect(), laid, noWhole, rows);
                     QImage band(bits + stride * top, out.width(), end - top, stride, out.format());
                     QPainter p(&band);
                     p.setCompositionMode(QPainter::CompositionMode_Source);
                     p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                     p.setTransform(toGrid * QTransform::fromTranslate(-onGrid.x(), -onGrid.y() - top));
                     p.drawImage(QPointF(at.x(), at.y() + first), masked);
                 });
    return out;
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
        Fx::forBands(0, rows.height(), Fx::kPaintedRowsPerBand, Fx::worthBanding(qint64(rows.width()) * rows.height()),
                     nullptr, [&](int top, int end) {
                         QImage band(bits + stride * top, rows.width(), end - top, stride, out.format());
                         maskInto(band, source, part, laid, whole,
                                  QRect(rows.x(), rows.y() + top, rows.width(), end - top));
                     });
        return out;
    };
}

bool drawScaledDown(CVDRootObject *obj, QPainter *painter, const QImage &source, const QPoint &at)
{
    const QTransform toDevice = painter ? painter->combinedTransform() : QTransform();
    if (source.isNull() || source.depth() != 32 || toDevice.type() != QTransform::TxScale || toDevice.m11() <= 0
        || toDevice.m22() <= 0 || toDevice.m11() * toDevice.m22() > ScaledMostArea)
        return false;
    const LaidMask laid = layMask(obj, QTransform::fromTranslate(-at.x(), -at.y()));
    // Only a mask laid pixel for pixel masks a band of the layer as the whole would be.
    if (laid.alpha.isNull() || !laid.wholePixels)
        return false;
    // The device's pixel grid, whole pixels away from every tile of the same view.
    const QPoint shift(int(std::floor(toDevice.dx())), int(std::floor(toDevice.dy())));
    const QTransform toGrid(toDevice.m11(), 0, 0, toDevice.m22(), toDevice.dx() - shift.x(), toDevice.dy() - shift.y());
    const QRect onGrid = toGrid.mapRect(QRectF(at, source.size())).toAlignedRect();
    if (onGrid.isEmpty() || qint64(onGrid.width()) * onGrid.height() * 4 / 1024 >= ScaledBudgetKb)
        return false;
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    // The layer's own entries lead with it and its picture: those of an earlier picture go.
    QByteArray layer;
    QDataStream(&layer, QIODevice::WriteOnly) << quint64(quintptr(obj)) << source.cacheKey();
    QByteArray key = layer;
    QDataStream(&key, QIODevice::WriteOnly | QIODevice::Append) << laid.alpha.cacheKey() << laid.placed << laid.target
                                                                << at << toGrid << smooth;
    QImage scaled;
    {
        QMutexLocker lock(&g_scaledLock);
        if (const QImage *known = scaledLayers().object(key))
            scaled = *known;
    }
    if (scaled.isNull()) {
        scaled = maskedAtScale(source, at, laid, toGrid, onGrid, smooth);
        if (scaled.isNull())
            return false;
        QMutexLocker lock(&g_scaledLock);
        const QByteArray owner = layer.left(int(sizeof(quint64)));
        for (const QByteArray &kept : scaledLayers().keys())
            if (kept.startsWith(owner) && !kept.startsWith(layer))
                scaledLayers().remove(kept);
        scaledLayers().insert(key, new QImage(scaled), int(scaled.sizeInBytes() / 1024 + 1));
    }
    painter->save();
    painter->resetTransform();
    const QRectF target(onGrid.topLeft() + shift, onGrid.size());
    if (!Fx::drawImageInBands(painter, target, scaled))
        painter->drawImage(target.topLeft(), scaled);
    painter->restore();
    return true;
}

} // namespace CLayerMask
