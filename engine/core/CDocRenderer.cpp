#include "CDocRenderer.h"

#include "CBaseObject.h"
#include "CClipMask.h"
#include "CEffectLayerObject.h"
#include "CLSLayerStyleAllParams.h"
#include "CLayerMask.h"
#include "CPageBgProp.h"
#include "CRenderGeneration.h"
#include "CStyledLayer.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IVdPage.h"
#include "LargeImage.h"
#include "QImageEx.h"
#include "effectlayer/CEffectLayerAdjuster.h"
#include "fx/CLayerStyleRenderer.h"
#include "fx/FxBands.h"
#include "fx/FxBlend.h"
#include "fx/FxTextGamma.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool drawn(CVDRootObject *obj)
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    return item && item->isVisible() && obj->isShowContent();
}

void drawTree(CVDRootObject *obj, QPainter *painter, const QTransform &base, const QList<QGraphicsItem *> *only,
              const QList<QGraphicsItem *> *skip);

void drawList(const QList<CVDRootObject *> &list, QPainter *painter, const QTransform &base,
              const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip);
void paintItem(CVDRootObject *obj, QPainter *painter, const QTransform &base, bool inOwnMode = false);

// While a backdrop is drawn, drawing stops at the object it is drawn for.
struct StopAt
{
    CVDRootObject *object = nullptr;
    bool reached = false;
};
StopAt *g_stopAt = nullptr;

// The picture of the page render in progress while it holds only the objects drawn so far.
const QPaintDevice *g_bareCanvas = nullptr;

struct BareCanvas
{
    explicit BareCanvas(const QPaintDevice *device) : saved(g_bareCanvas) { g_bareCanvas = device; }
    ~BareCanvas() { g_bareCanvas = saved; }
    const QPaintDevice *saved;
};

// Inside a group's own buffer its members draw at their opacity within the group: the
// group's own opacity applies once, when the buffer is put down.
double g_opacityBase = 1.0;

struct OpacityBase
{
    explicit OpacityBase(double base) : saved(g_opacityBase) { g_opacityBase = base; }
    ~OpacityBase() { g_opacityBase = saved; }
    double saved;
};

double relativeOpacity(QGraphicsItem *item)
{
    return g_opacityBase > 0 ? std::min(1.0, item->effectiveOpacity() / g_opacityBase) : 0.0;
}

bool stopHere(CVDRootObject *obj)
{
    if (!g_stopAt)
        return false;
    if (obj == g_stopAt->object)
        g_stopAt->reached = true;
    return g_stopAt->reached;
}

bool passThroughMode(const CVDRootObject *group)
{
    const QString name = group->blendName();
    return name.isEmpty() || name == QLatin1String("PassThrough");
}

constexpr int kWholeFill = 100;

// A pass-through group's fill opacity in 0..1: below whole, layered files draw the group
// apart, its picture faded by it.
double passThroughFill(const CVDRootObject *group)
{
    if (!group->isGroup() || !passThroughMode(group))
        return 1.0;
    const QVariant fill = group->getOtherParams(QStringLiteral("fill_opacity"));
    return fill.isValid() ? std::clamp(fill.toInt(), 0, kWholeFill) / double(kWholeFill) : 1.0;
}

// A group without a mode of its own draws its members straight into its container.
bool passesThrough(const CVDRootObject *group)
{
    return passThroughMode(group) && passThroughFill(group) >= 1.0;
}

// The device pixels obj and its style may cover, wherever the device ends.
QRect reachOnDevice(CVDRootObject *obj, const QTransform &base)
{
    QGraphicsItem *item = obj->GetGraphicsItemPtr();
    if (!item)
        return QRect();
    // A group's own rectangle may lag behind its members; a style draws beyond the object.
    const QRectF bounds = CStyledLayer::sceneReach(
        obj, item->sceneTransform().mapRect(item->boundingRect() | item->childrenBoundingRect()));
    return base.mapRect(bounds).toAlignedRect();
}

// An adjustment changes the pixels below it; a fill is a picture of its own.
bool isAdjustment(const CVDRootObject *obj)
{
    const auto *layer = dynamic_cast<const CEffectLayerObject *>(obj);
    return layer && CEffectLayerAdjuster::keepsAlpha(layer->effectParamsJson());
}

// Whether a group holds an adjustment, at any depth.
bool holdsAdjustment(CVDRootObject *group)
{
    for (CVDRootObject *member : group->getChildObjects(3)) {
        if (isAdjustment(member) || (member->isGroup() && holdsAdjustment(member)))
            return true;
    }
    return false;
}

// The device pixels obj covers, inside the device and the painter's clip.
QRect deviceArea(CVDRootObject *obj, QPainter *painter, const QTransform &base)
{
    QPaintDevice *device = painter->device();
    if (!device || !obj->GetGraphicsItemPtr())
        return QRect();
    QRect area = reachOnDevice(obj, base).intersected(QRect(0, 0, device->width(), device->height()));
    if (painter->hasClipping())
        area = area.intersected(painter->worldTransform().mapRect(painter->clipBoundingRect()).toAlignedRect());
    return area;
}

// The object (a group: its members) alone in a clear buffer over area.
QImage ownLayer(CVDRootObject *obj, QPainter *painter, const QTransform &base, const QRect &area,
                const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return layer;
    layer.fill(Qt::transparent);
    QPainter own(&layer);
    own.setRenderHints(painter->renderHints());
    const QTransform shifted = base * QTransform::fromTranslate(-area.x(), -area.y());
    if (obj->isGroup()) {
        const OpacityBase base(obj->GetGraphicsItemPtr()->effectiveOpacity());
        drawList(obj->getChildObjects(3), &own, shifted, only, skip);
    } else {
        paintItem(obj, &own, shifted);
    }
    return layer;
}

// The pixels a picture would put in a buffer of its own over area, when they are nothing but
// its own pixels: at full opacity, without style or mask, drawn 1:1 at whole device pixels.
struct OwnPixels
{
    QImage picture; // what the picture draws, held while layer reads it
    QImage layer;   // its part over covered
    QRect covered;  // device pixels
};

OwnPixels ownPixels(CVDRootObject *obj, const QTransform &base, const QRect &area)
{
    CLSLayerStyleAllParams style;
    QGraphicsItem *item = obj->GetGraphicsItemPtr();
    if (obj->GetType() != ObjectType::Image || obj->isGroup() || CLayerMask::needsCompositing(obj)
        || CStyledLayer::activeStyle(obj, style) || !obj->groupShowContent() || relativeOpacity(item) != 1.0)
        return {};
    const QTransform toDevice = item->sceneTransform() * base;
    const QRectF frame = item->boundingRect();
    const QImageEx image = obj->getImage();
    OwnPixels own;
    // The pixels the picture picks for the scale it is drawn at, as its paint picks them.
    if (toDevice.type() > QTransform::TxTranslate || image.isNull()
        || !obj->getImageCache(own.picture, frame, frame.width() / std::max(1, image.width()), false, false, 0.0)
        || own.picture.format() != QImage::Format_ARGB32_Premultiplied)
        return {};
    const QRectF target = toDevice.mapRect(frame);
    const QPoint at = target.topLeft().toPoint();
    if (target != QRectF(at, QSizeF(own.picture.size())))
        return {};
    own.covered = QRect(at, own.picture.size()).intersected(area);
    if (own.covered.isEmpty())
        return {};
    const QPoint from = own.covered.topLeft() - at;
    own.layer = QImage(own.picture.constBits() + from.y() * own.picture.bytesPerLine() + from.x() * 4,
                       own.covered.width(), own.covered.height(), own.picture.bytesPerLine(),
                       QImage::Format_ARGB32_Premultiplied);
    return own;
}

// How an object mixes with what lies below it: its blend mode, and whether, being a text
// layer of another editor's file in Normal mode, it mixes in the text gamma.
struct Mixing
{
    Fx::LayerBlend blend;
    bool textGamma = false;
    // Whether the pixels below take part, as a kernel's do.
    bool readsBelow() const { return blend.needsKernel() || textGamma; }
};

Mixing mixingOf(CVDRootObject *obj)
{
    Mixing mixing{Fx::layerBlendByName(obj->blendName())};
    // A styled text's glow or shadow mixes plainly, and with it the text drawn in one picture.
    CLSLayerStyleAllParams style;
    mixing.textGamma = !obj->isGroup() && !mixing.blend.needsKernel()
                       && mixing.blend.mode == QPainter::CompositionMode_SourceOver
                       && obj->getOtherParams(CDocRenderer::textGammaKey()).toBool()
                       && !CStyledLayer::activeStyle(obj, style);
    return mixing;
}

void mixOnto(QImage &below, const QImage &layer, const Mixing &mixing, const QPoint &onPage)
{
    if (mixing.textGamma)
        Fx::overInTextGamma(below, layer);
    else
        Fx::blendKernel(below, layer, mixing.blend.kernel, onPage);
}

// Puts layer onto the painter's device at area with the blend: QPainter's own modes
// directly, kernels against the pixels already there (the device is then a picture). base
// maps page pixels to the device: a part of the page mixes as the whole does.
void compositeLayer(QPainter *painter, const QRect &area, const QImage &layer, const Mixing &mixing,
                    double opacity, const QTransform &base)
{
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(opacity);
    QPaintDevice *device = painter->device();
    if (mixing.readsBelow() && device && device->devType() == QInternal::Image) {
        const QImage *target = static_cast<const QImage *>(device);
        QImage faded = layer;
        if (opacity < 1.0) {
            faded = QImage(layer.size(), QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::transparent);
            QPainter p(&faded);
            p.setOpacity(opacity);
            p.drawImage(0, 0, layer);
        }
        painter->setOpacity(1.0);
        const QPoint onPage = area.topLeft() - QPoint(qRound(base.dx()), qRound(base.dy()));
        const QPaintEngine *engine = painter->paintEngine();
        const bool unclipped = !painter->hasClipping()
            || (painter->clipRegion().rectCount() == 1 && painter->clipRegion().boundingRect().contains(area));
        if (target->format() == QImage::Format_ARGB32_Premultiplied && engine
            && engine->type() == QPaintEngine::Raster && engine->paintDevice() == device && unclipped
            && target->rect().contains(area)) {
            // The raster engine has drawn everything so far: the pixels below mix where they lie,
            // with no copy to take and put back.
            QImage below(const_cast<uchar *>(target->constBits()) + area.y() * target->bytesPerLine() + area.x() * 4,
                         area.width(), area.height(), target->bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
            mixOnto(below, faded, mixing, onPage);
            painter->restore();
            return;
        }
        QImage mixed = target->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        mixOnto(mixed, faded, mixing, onPage);
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        if (!Fx::drawImageInBands(painter, QRectF(area.topLeft(), mixed.size()), mixed))
            painter->drawImage(area.topLeft(), mixed);
    } else if (!(Fx::liftsClearAlpha(mixing.blend.mode) && Fx::isClear(layer))) {
        painter->setCompositionMode(mixing.blend.mode);
        if (!Fx::drawImageInBands(painter, QRectF(area.topLeft(), layer.size()), layer))
            painter->drawImage(area.topLeft(), layer);
    }
    painter->restore();
}

// A group's styled pieces as last made on this thread, over all the group reaches: a view
// drawn in tiles styles the group once.
struct StyledGroupCache
{
    int objectId = 0;
    quint64 generation = 0;
    QTransform frame;
    QRect whole;
    QString styleText;
    QVector<CLayerStyleRenderer::Piece> pieces;
};
thread_local StyledGroupCache t_styledGroup;

// The style's pieces over whole, the group drawn through frame. The style's sizes are page
// pixels: a scaled device styles the buffer at the page's scale.
QVector<CLayerStyleRenderer::Piece> styledPieces(CVDRootObject *group, QPainter *painter, const QTransform &frame,
                                                 const QRect &whole, const CLSLayerStyleAllParams &style, bool masked,
                                                 const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    QImage layer = ownLayer(group, painter, frame, whole, only, skip);
    if (layer.isNull())
        return {};
    if (masked)
        CLayerMask::apply(group, layer, frame * QTransform::fromTranslate(-whole.x(), -whole.y()));
    constexpr double kSameScale = 1e-6;
    const double scale = std::sqrt(std::abs(frame.determinant()));
    const bool scaled = scale > 0 && std::abs(scale - 1.0) > kSameScale;
    const QImage source =
        scaled ? layer.scaled((QSizeF(whole.size()) / scale).toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation)
               : layer;
    // A gradient not aligned with the group spans the page, in the styled picture's pixels.
    QRectF page;
    if (CLayerStyleRenderer::followsPage(style)) {
        const QRectF onDevice = frame.mapRect(CStyledLayer::pageBox(group)).translated(-whole.topLeft());
        page = scaled ? QRectF(onDevice.topLeft() / scale, onDevice.size() / scale) : onDevice;
    }
    // A group in a mode of its own mixes its interior effects with what it made of the
    // backdrop, unless they are blended with its members as one picture.
    using Interior = CLayerStyleRenderer::Interior;
    const Fx::LayerBlend blend = Fx::layerBlendByName(group->blendName());
    const bool inOwnMode =
        !passThroughMode(group) && (blend.needsKernel() || blend.mode != QPainter::CompositionMode_SourceOver);
    const bool withMembers = group->getOtherParams(CStyledLayer::interiorAsGroupKey()).toBool();
    const Interior interior = withMembers ? Interior::FadedWithPixels
                              : inOwnMode ? Interior::AfterMix
                                          : Interior::OverFadedPixels;
    QVector<CLayerStyleRenderer::Piece> pieces =
        CLayerStyleRenderer::renderPieces(source, style, quint32(group->getObjId()), 1.0, QImage(), interior, page);
    if (scaled)
        for (CLayerStyleRenderer::Piece &piece : pieces)
            piece.image = piece.image.scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return pieces;
}

// A group's style works on what its members make together, as a picture's on its pixels;
// what lies outside the device or the clip still casts into the part drawn. The whole group
// is styled once, in a frame that whole-pixel shifts of the device leave alone, when it
// is no bigger than kSharedPixels; else the part drawn and the style's margin around it.
void drawStyledGroup(CVDRootObject *group, QPainter *painter, const QTransform &base, const QRect &area,
                     const CLSLayerStyleAllParams &style, const Mixing &mixing, double opacity, bool masked,
                     const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    constexpr qint64 kSharedPixels = qint64(4096) * 4096;
    const QPoint shift(int(std::floor(base.dx())), int(std::floor(base.dy())));
    const QTransform frame = base * QTransform::fromTranslate(-shift.x(), -shift.y());
    const QRect reach = reachOnDevice(group, frame);
    // Drawn with members left out or up to an object, the group is not its whole self.
    const bool wholeSelf = (!only || only->isEmpty()) && (!skip || skip->isEmpty()) && !g_stopAt;
    QRect whole;
    QVector<CLayerStyleRenderer::Piece> pieces;
    if (wholeSelf && qint64(reach.width()) * reach.height() <= kSharedPixels && QImageEx::sizeAllowed(reach.size())) {
        // Where the interior effects go follows the group's mode.
        const QString styleText = group->getOtherParams(QStringLiteral("layerStyleData")).toString()
                                  + QLatin1Char('\n') + group->blendName();
        StyledGroupCache &cache = t_styledGroup;
        if (cache.objectId != group->getObjId() || cache.generation != CRenderGeneration::current()
            || cache.frame != frame || cache.whole != reach || cache.styleText != styleText)
            cache = {group->getObjId(), CRenderGeneration::current(), frame, reach, styleText,
                     styledPieces(group, painter, frame, reach, style, masked, only, skip)};
        pieces = cache.pieces;
        whole = reach.translated(shift);
    } else {
        const int margin = int(std::ceil(CLayerStyleRenderer::margin(style) * std::sqrt(std::abs(base.determinant())))) + 1;
        whole = area.adjusted(-margin, -margin, margin, margin).intersected(reachOnDevice(group, base));
        if (!QImageEx::sizeAllowed(whole.size()))
            return;
        pieces = styledPieces(group, painter, base, whole, style, masked, only, skip);
    }
    if (!whole.contains(area))
        return;
    const QRect visible = area.translated(-whole.topLeft());
    for (const CLayerStyleRenderer::Piece &piece : pieces) {
        // The group's own pixels mix in its mode; a pass-through group's as in Normal.
        const Mixing pieceMixing = piece.blendMode.isEmpty() ? mixing : Mixing{Fx::layerBlendByName(piece.blendMode)};
        compositeLayer(painter, area, piece.image.copy(visible), pieceMixing, opacity, base);
    }
}

// The members of group drawn over backdrop as they would be there, the result weighed
// against backdrop by opacity, or pixel by pixel by the alpha of weights when given.
QImage fadedOver(CVDRootObject *group, const QImage &backdrop, const QTransform &sceneToLayer, double opacity,
                 const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip, const QImage *weights = nullptr)
{
    const QImage below = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result = below.copy();
    if (result.isNull())
        return result;
    {
        QPainter own(&result);
        own.setRenderHint(QPainter::SmoothPixmapTransform);
        const OpacityBase base(group->GetGraphicsItemPtr()->effectiveOpacity());
        drawList(group->getChildObjects(3), &own, sceneToLayer, only, skip);
    }
    const int uniform = qRound(std::clamp(opacity, 0.0, 1.0) * 255);
    const bool perPixel = weights && weights->size() == result.size();
    for (int y = 0; y < result.height(); ++y) {
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const QRgb *from = reinterpret_cast<const QRgb *>(below.constScanLine(y));
        const QRgb *w = perPixel ? reinterpret_cast<const QRgb *>(weights->constScanLine(y)) : nullptr;
        for (int x = 0; x < result.width(); ++x) {
            const int weight = w ? qAlpha(w[x]) : uniform;
            auto mix = [weight](int b, int t) { return b + ((t - b) * weight + (t >= b ? 127 : -127)) / 255; };
            out[x] = qRgba(mix(qRed(from[x]), qRed(out[x])), mix(qGreen(from[x]), qGreen(out[x])),
                           mix(qBlue(from[x]), qBlue(out[x])), mix(qAlpha(from[x]), qAlpha(out[x])));
        }
    }
    return result;
}

// A pass-through group below full opacity or with a mask, on a picture: its members mix
// with what lies below as they do at full opacity, and the group's opacity and mask fade
// what they made of it.
bool drawFadedPassThrough(CVDRootObject *obj, QPainter *painter, const QTransform &base,
                          const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    QPaintDevice *device = painter->device();
    const bool masked = obj->isGroup() && passesThrough(obj) && CLayerMask::needsCompositing(obj);
    if (!(masked || CDocRenderer::fadesAsPassThrough(obj)) || !device || device->devType() != QInternal::Image)
        return false;
    const QRect area = deviceArea(obj, painter, base);
    const double opacity = relativeOpacity(obj->GetGraphicsItemPtr());
    if (area.isEmpty() || opacity <= 0.0)
        return true;
    const QTransform sceneToLayer = base * QTransform::fromTranslate(-area.x(), -area.y());
    QImage weights;
    if (masked) {
        weights = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (weights.isNull())
            return true;
        weights.fill(QColor(255, 255, 255, qRound(std::clamp(opacity, 0.0, 1.0) * 255)));
        CLayerMask::apply(obj, weights, sceneToLayer);
    }
    const QImage *target = static_cast<const QImage *>(device);
    const QImage faded = fadedOver(obj, target->copy(area), sceneToLayer, opacity, only, skip,
                                   masked ? &weights : nullptr);
    if (faded.isNull())
        return true;
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(area.topLeft(), faded);
    painter->restore();
    return true;
}

// A fill that lies whole and unmasked at full opacity (in a mode, a fill is what reaches here).
bool plainFill(CVDRootObject *obj)
{
    const auto *layer = dynamic_cast<const CEffectLayerObject *>(obj);
    return layer && layer->ownFill() >= 1.0 && !CLayerMask::needsCompositing(obj)
           && relativeOpacity(obj->GetGraphicsItemPtr()) >= 1.0;
}

// A picture, or a plain fill, without a style draws itself in one go in a mode of the
// painter's: mixing it through a buffer of its own would give the same pixels at three times
// the cost.
bool drawsInOneGo(CVDRootObject *obj, const Mixing &mixing)
{
    CLSLayerStyleAllParams style;
    return !mixing.readsBelow() && (obj->GetType() == ObjectType::Image || plainFill(obj))
           && !CStyledLayer::activeStyle(obj, style);
}

// Groups other than pass-through, masked objects and objects in a mode go through a buffer
// of their own; answers false when obj draws the plain way.
bool drawThroughLayer(CVDRootObject *obj, QPainter *painter, const QTransform &base,
                      const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    const Mixing mixing = mixingOf(obj);
    // An adjustment layer weighs its change by its mask itself.
    const bool masked = CLayerMask::needsCompositing(obj) && obj->GetType() != ObjectType::EffectLayer;
    // A styled group, pass-through or not, is one picture for its style.
    CLSLayerStyleAllParams style;
    const bool styledGroup = obj->isGroup() && CStyledLayer::activeStyle(obj, style);
    if (!styledGroup && drawFadedPassThrough(obj, painter, base, only, skip))
        return true;
    // Elsewhere a faded pass-through group fades its members' picture as one, on its own.
    const bool faded = CDocRenderer::fadesAsPassThrough(obj);
    const bool inMode = CDocRenderer::mixesByMode(obj);
    const bool ownMode = inMode && !drawsInOneGo(obj, mixing);
    if (!(obj->isGroup() && !passesThrough(obj)) && !styledGroup && !ownMode && !masked && !faded) {
        // A wide picture in a mode of the painter's mixes its rows in bands on the pool, as a
        // kernel's do; the painter alone would take them one by one.
        const QRect area = inMode ? deviceArea(obj, painter, base) : QRect();
        // A dab's repaint is never wide: it asks nothing of the picture.
        if (!Fx::worthBanding(qint64(area.width()) * area.height()))
            return false;
        const OwnPixels own = ownPixels(obj, base, area);
        if (own.layer.isNull() || !Fx::worthBanding(qint64(own.covered.width()) * own.covered.height()))
            return false;
        compositeLayer(painter, own.covered, own.layer, mixing, 1.0, base);
        return true;
    }
    const QRect area = deviceArea(obj, painter, base);
    // A group's buffer holds its members; its own opacity comes in as it is put down.
    const double opacity = obj->isGroup() ? relativeOpacity(obj->GetGraphicsItemPtr()) * passThroughFill(obj) : 1.0;
    if (area.isEmpty() || opacity <= 0.0)
        return true;
    if (styledGroup) {
        drawStyledGroup(obj, painter, base, area, style, mixing, opacity, masked, only, skip);
        return true;
    }
    // A kernel leaves the pixels outside a picture's own as they were: they need no buffer.
    if (mixing.readsBelow()) {
        const OwnPixels own = ownPixels(obj, base, area);
        if (!own.layer.isNull()) {
            compositeLayer(painter, own.covered, own.layer, mixing, 1.0, base);
            return true;
        }
    }
    QImage layer = ownLayer(obj, painter, base, area, only, skip);
    if (layer.isNull())
        return true;
    if (masked)
        CLayerMask::apply(obj, layer, base * QTransform::fromTranslate(-area.x(), -area.y()));
    compositeLayer(painter, area, layer, mixing, opacity, base);
    if (!obj->isGroup())
        for (CStyledLayer::AfterMix &piece : CStyledLayer::afterOwnMix(CBaseObject::fromRoot(obj), base, area)) {
            if (masked)
                CLayerMask::apply(obj, piece.image, base * QTransform::fromTranslate(-area.x(), -area.y()));
            compositeLayer(painter, area, piece.image, Mixing{Fx::layerBlendByName(piece.blendMode)},
                           relativeOpacity(obj->GetGraphicsItemPtr()), base);
        }
    return true;
}

// The adjustments among a group's members, at any depth: they add no pixels of their own.
void collectAdjustments(CVDRootObject *group, QList<QGraphicsItem *> &out)
{
    for (CVDRootObject *member : group->getChildObjects(3)) {
        if (isAdjustment(member))
            out.append(member->GetGraphicsItemPtr());
        else if (member->isGroup())
            collectAdjustments(member, out);
    }
}

// Layers clipped to a base that does not blend them as a group each mix with all that lies
// below them in their own mode, shown only over the base's pixels (a group's: its members'
// as drawn); an adjustment among them changes all that lies below it there. False when the
// base blends them as a group, or an adjustment cannot read the device.
bool drawClippedApart(CVDRootObject *obj, const QList<CVDRootObject *> &clipped, QPainter *painter,
                      const QTransform &base, const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    QPaintDevice *device = painter->device();
    const bool readable = device && device->devType() == QInternal::Image;
    if (!CClipMask::clipsApart(obj) || (!readable && std::any_of(clipped.cbegin(), clipped.cend(), isAdjustment)))
        return false;
    drawTree(obj, painter, base, only, skip);
    const QRect area = deviceArea(obj, painter, base);
    if (area.isEmpty())
        return true;
    const QTransform sceneToLayer = base * QTransform::fromTranslate(-area.x(), -area.y());
    QImage shape;
    if (obj->isGroup()) {
        shape = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (shape.isNull())
            return true;
        shape.fill(Qt::transparent);
        // Its adjustments add no pixels: drawn apart, they would take the page below along.
        QList<QGraphicsItem *> pictureless;
        collectAdjustments(obj, pictureless);
        QPainter p(&shape);
        p.setRenderHints(painter->renderHints());
        drawTree(obj, &p, sceneToLayer, nullptr, &pictureless);
    } else {
        shape = CClipMask::baseShape(obj, area.size(), sceneToLayer);
    }
    if (shape.isNull())
        return true;
    for (CVDRootObject *layerObj : clipped) {
        if (!drawn(layerObj))
            continue;
        if (isAdjustment(layerObj)) {
            const QImage *target = static_cast<const QImage *>(device);
            const QImage below = target->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QImage adjusted = below.copy();
            QImage baseStroke; // the base's own, drawn with it already
            CClipMask::compositeClipped(adjusted, obj, {layerObj}, sceneToLayer, &baseStroke);
            for (int y = 0; y < adjusted.height(); ++y) {
                QRgb *out = reinterpret_cast<QRgb *>(adjusted.scanLine(y));
                const QRgb *was = reinterpret_cast<const QRgb *>(below.constScanLine(y));
                const QRgb *within = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
                for (int x = 0; x < adjusted.width(); ++x) {
                    const int w = qAlpha(within[x]);
                    auto mix = [w](int from, int to) {
                        return from + ((to - from) * w + (to >= from ? 127 : -127)) / 255;
                    };
                    out[x] = qRgba(mix(qRed(was[x]), qRed(out[x])), mix(qGreen(was[x]), qGreen(out[x])),
                                   mix(qBlue(was[x]), qBlue(out[x])), qAlpha(was[x]));
                }
            }
            painter->save();
            painter->setWorldTransform(QTransform());
            painter->setOpacity(1.0);
            painter->setCompositionMode(QPainter::CompositionMode_Source);
            painter->drawImage(area.topLeft(), adjusted);
            painter->restore();
            continue;
        }
        QImage own(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (own.isNull())
            continue;
        own.fill(Qt::transparent);
        QPainter p(&own);
        p.setRenderHints(painter->renderHints());
        drawTree(layerObj, &p, sceneToLayer, nullptr, nullptr);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.setWorldTransform(QTransform());
        p.drawImage(0, 0, shape);
        p.end();
        compositeLayer(painter, area, own, mixingOf(layerObj), 1.0, base);
    }
    return true;
}

// A page's bottom layer that stands for the file's background: what a deep knockout, or
// one at the top of the page, reaches.
bool isBackgroundLayer(CVDRootObject *obj)
{
    return obj && !obj->isGroup() && !obj->parentObject()
           && obj->getOtherParams(QStringLiteral("psd_transparency_locked")).toBool();
}

int knockoutOf(CVDRootObject *obj)
{
    const int kind = obj->getOtherParams(CDocRenderer::knockoutKey()).toInt();
    return kind == CDocRenderer::KnockoutShallow || kind == CDocRenderer::KnockoutDeep ? kind
                                                                                       : CDocRenderer::KnockoutNone;
}

// Whether a group between obj and the page draws its members into a clear picture of their
// own (a pass-through group draws them where it lies).
bool withinOwnPicture(CVDRootObject *obj)
{
    for (CVDRootObject *group = obj->parentObject(); group; group = group->parentObject())
        if (!passesThrough(group))
            return true;
    return false;
}

// What a pass-through group's members knock out to: the device's pixels over area as the
// first of them began, what lies below the group. Null while no member knocks out.
struct GroupBackdrop
{
    QImage pixels;
    QRect area;
};

enum class KnockedTo { Clear, PageBottom, GroupBackdrop };

void fadeBy(QImage &image, double opacity)
{
    if (opacity >= 1.0 || image.isNull())
        return;
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(image.rect(), QColor(0, 0, 0, qRound(std::clamp(opacity, 0.0, 1.0) * 255)));
}

// Where obj knocks out over area: its pixels' shape at its opacity and through its mask,
// whole where its fill fades them; a group's as its members make it together. The groups
// from obj up to upTo fade and mask it as they fade and mask its pixels.
QImage knockoutShape(CVDRootObject *obj, QPainter *painter, const QTransform &base, const QRect &area,
                     CVDRootObject *upTo)
{
    const QTransform sceneToLayer = base * QTransform::fromTranslate(-area.x(), -area.y());
    QImage shape;
    if (obj->isGroup()) {
        shape = ownLayer(obj, painter, base, area, nullptr, nullptr);
        fadeBy(shape, obj->GetGraphicsItemPtr()->opacity());
        CLayerMask::apply(obj, shape, sceneToLayer);
    } else {
        shape = CClipMask::baseShape(obj, area.size(), sceneToLayer);
    }
    for (CVDRootObject *group = obj->parentObject(); upTo && group && !shape.isNull(); group = group->parentObject()) {
        fadeBy(shape, group->GetGraphicsItemPtr()->opacity());
        CLayerMask::apply(group, shape, sceneToLayer);
        if (group == upTo)
            break;
    }
    return shape;
}

// What lies at the bottom a knockout reaches, over area; null for clear. False when it is
// not at hand (a group's backdrop on a device that cannot be read).
bool knockoutBottom(CVDRootObject *obj, KnockedTo to, const QRect &area, const QTransform &base,
                    const GroupBackdrop &backdrop, QImage &bottom)
{
    bottom = QImage();
    if (to == KnockedTo::GroupBackdrop) {
        if (backdrop.pixels.isNull() || !backdrop.area.contains(area))
            return false;
        bottom = backdrop.pixels.copy(area.translated(-backdrop.area.topLeft()));
        return true;
    }
    IVdPage *page = to == KnockedTo::PageBottom ? obj->GetPage() : nullptr;
    const QList<CVDRootObject *> objects = page ? page->getObjects() : QList<CVDRootObject *>();
    CVDRootObject *first = objects.isEmpty() ? nullptr : objects.first();
    if (first && first != obj && isBackgroundLayer(first) && drawn(first)) {
        bottom = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        bottom.fill(Qt::transparent);
        QPainter p(&bottom);
        drawTree(first, &p, base * QTransform::fromTranslate(-area.x(), -area.y()), nullptr, nullptr);
    }
    return true;
}

// Cuts knocker's shape (faded up to upTo) out of the device and lays the bottom it reaches in its place.
void cutOut(CVDRootObject *knocker, CVDRootObject *upTo, KnockedTo to, QPainter *painter, const QTransform &base,
            const QRect &area, const GroupBackdrop &backdrop)
{
    QImage bottom;
    if (area.isEmpty() || !knockoutBottom(knocker, to, area, base, backdrop, bottom))
        return;
    const QImage shape = knockoutShape(knocker, painter, base, area, upTo);
    if (shape.isNull())
        return;
    if (!bottom.isNull()) {
        QPainter p(&bottom);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, shape);
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter->drawImage(area.topLeft(), shape);
    if (!bottom.isNull()) {
        painter->setCompositionMode(QPainter::CompositionMode_Plus);
        painter->drawImage(area.topLeft(), bottom);
    }
    painter->restore();
}

// The drawn members of group, at any depth, that knock out deep (not those clipped, which
// draw through their base).
void collectDeepKnockouts(CVDRootObject *group, QList<CVDRootObject *> &out)
{
    for (CVDRootObject *member : group->getChildObjects(3)) {
        if (!drawn(member) || CClipMask::baseOf(member))
            continue;
        if (knockoutOf(member) == CDocRenderer::KnockoutDeep)
            out.append(member);
        if (member->isGroup())
            collectDeepKnockouts(member, out);
    }
}

// A layer or group set to knock out shows, under its shape, what lies at the bottom it
// reaches instead of what lies below it; then it draws over that as ever. Shallow reaches
// the bottom of its group: a group's clear picture, or what lay below a pass-through
// group; at the top of the page, and deep always, the page's bottom: the background layer,
// else nothing. A deep knockout inside groups drawn apart cuts each of their pictures to
// its clear bottom, and what lies below the outermost one to the page's.
void knockOut(CVDRootObject *obj, QPainter *painter, const QTransform &base, const GroupBackdrop &backdrop)
{
    const int kind = knockoutOf(obj);
    QList<CVDRootObject *> deep;
    if (obj->isGroup() && !passesThrough(obj))
        collectDeepKnockouts(obj, deep);
    if (kind == CDocRenderer::KnockoutNone && deep.isEmpty())
        return;
    const KnockedTo pageward = withinOwnPicture(obj) ? KnockedTo::Clear : KnockedTo::PageBottom;
    CVDRootObject *parent = obj->parentObject();
    if (kind == CDocRenderer::KnockoutShallow && parent)
        cutOut(obj, nullptr, passesThrough(parent) ? KnockedTo::GroupBackdrop : KnockedTo::Clear, painter, base,
               deviceArea(obj, painter, base), backdrop);
    else if (kind != CDocRenderer::KnockoutNone)
        cutOut(obj, nullptr, pageward, painter, base, deviceArea(obj, painter, base), backdrop);
    for (CVDRootObject *knocker : deep)
        cutOut(knocker, obj, pageward, painter, base, deviceArea(knocker, painter, base), backdrop);
}

// The device under the members of list that knock out to their pass-through group's backdrop.
GroupBackdrop groupBackdrop(const QList<CVDRootObject *> &list, QPainter *painter, const QTransform &base,
                            const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    CVDRootObject *group = list.isEmpty() ? nullptr : list.first()->parentObject();
    QPaintDevice *device = painter->device();
    if (!group || !passesThrough(group) || !device || device->devType() != QInternal::Image)
        return {};
    QRect area;
    for (CVDRootObject *obj : list) {
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        if (knockoutOf(obj) == CDocRenderer::KnockoutShallow && drawn(obj) && !CClipMask::baseOf(obj)
            && (!only || only->isEmpty() || only->contains(item)) && !(skip && skip->contains(item)))
            area |= deviceArea(obj, painter, base);
    }
    if (area.isEmpty())
        return {};
    const QImage *target = static_cast<const QImage *>(device);
    return {target->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied), area};
}

// A pass-through group holding an adjustment, as a base, mixes its members into what lies
// below as it does unclipped (a buffer of its own would take the page below along, the
// adjustment's backdrop). What is clipped to it then changes the group's part of the pixels
// as it changes the members' own picture (as adjusted where they cover the device whole):
// the device gains the difference. False when the group takes another road.
bool drawClippedOverPassThrough(CVDRootObject *group, const QList<CVDRootObject *> &clipped, QPainter *painter,
                                const QTransform &base, const QList<QGraphicsItem *> *only,
                                const QList<QGraphicsItem *> *skip)
{
    CLSLayerStyleAllParams style;
    QPaintDevice *device = painter->device();
    if (!group->isGroup() || !passesThrough(group) || !holdsAdjustment(group) || CLayerMask::needsCompositing(group)
        || CDocRenderer::fadesAsPassThrough(group) || CStyledLayer::activeStyle(group, style) || !device
        || device->devType() != QInternal::Image || (only && !only->isEmpty()))
        return false;
    drawTree(group, painter, base, only, skip);
    const QRect area = deviceArea(group, painter, base);
    if (area.isEmpty())
        return true;
    QList<QGraphicsItem *> pictureless = skip ? *skip : QList<QGraphicsItem *>();
    collectAdjustments(group, pictureless);
    QImage members = ownLayer(group, painter, base, area, nullptr, &pictureless);
    const QImage *target = static_cast<const QImage *>(device);
    QImage layer = target->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (members.isNull() || layer.isNull())
        return true;
    // Where the members cover the device whole, the device holds them as adjusted.
    for (int y = 0; y < layer.height(); ++y) {
        QRgb *own = reinterpret_cast<QRgb *>(members.scanLine(y));
        const QRgb *shown = reinterpret_cast<const QRgb *>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x)
            if (qAlpha(own[x]) == 255 && qAlpha(shown[x]) == 255)
                own[x] = shown[x];
    }
    QImage together = members.copy();
    CClipMask::compositeClipped(together, group, clipped, base * QTransform::fromTranslate(-area.x(), -area.y()));
    for (int y = 0; y < layer.height(); ++y) {
        QRgb *out = reinterpret_cast<QRgb *>(layer.scanLine(y));
        const QRgb *was = reinterpret_cast<const QRgb *>(members.constScanLine(y));
        const QRgb *now = reinterpret_cast<const QRgb *>(together.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const int alpha = qAlpha(out[x]);
            auto gain = [alpha](int device, int from, int to) { return std::clamp(device + to - from, 0, alpha); };
            out[x] = qRgba(gain(qRed(out[x]), qRed(was[x]), qRed(now[x])),
                           gain(qGreen(out[x]), qGreen(was[x]), qGreen(now[x])),
                           gain(qBlue(out[x]), qBlue(was[x]), qBlue(now[x])), alpha);
        }
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(area.topLeft(), layer);
    painter->restore();
    return true;
}

// A base with clipped objects above it draws with them through one layer; the clipped
// ones are skipped where the list reaches them.
void drawList(const QList<CVDRootObject *> &list, QPainter *painter, const QTransform &base,
              const QList<QGraphicsItem *> *only, const QList<QGraphicsItem *> *skip)
{
    const GroupBackdrop backdrop = groupBackdrop(list, painter, base, only, skip);
    for (CVDRootObject *obj : list) {
        if (stopHere(obj))
            return;
        if (CClipMask::baseOf(obj))
            continue;
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        if (drawn(obj) && (!only || only->isEmpty() || only->contains(item)) && !(skip && skip->contains(item)))
            knockOut(obj, painter, base, backdrop);
        const QList<CVDRootObject *> clipped = CClipMask::clippedAbove(obj);
        QPaintDevice *device = painter->device();
        if (clipped.isEmpty() || !drawn(obj) || !device) {
            drawTree(obj, painter, base, only, skip);
            continue;
        }
        if (drawClippedApart(obj, clipped, painter, base, only, skip)
            || drawClippedOverPassThrough(obj, clipped, painter, base, only, skip))
            continue;
        // A group without a rectangle of its own (no mask) reaches as far as its members do,
        // while they are pictures: an adjustment drawn apart would take the page below along.
        const QRectF own = CStyledLayer::sceneReach(obj, obj->GetGraphicsItemPtr()->sceneBoundingRect());
        const QRect reach = own.isEmpty() && obj->isGroup() && !holdsAdjustment(obj)
                                ? reachOnDevice(obj, base)
                                : base.mapRect(own).toAlignedRect();
        const QRect area = reach.intersected(QRect(0, 0, device->width(), device->height()));
        if (area.isEmpty())
            continue;
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            continue;
        layer.fill(Qt::transparent);
        const QTransform sceneToLayer = base * QTransform::fromTranslate(-area.x(), -area.y());
        QPainter into(&layer);
        into.setRenderHints(painter->renderHints());
        into.setOpacity(relativeOpacity(obj->GetGraphicsItemPtr()));
        // A styled base's effects lie over what is clipped to it as well.
        const bool styled = (!only || only->isEmpty() || only->contains(obj->GetGraphicsItemPtr()))
                            && !(skip && skip->contains(obj->GetGraphicsItemPtr()))
                            && CStyledLayer::drawClippedUnder(CBaseObject::fromRoot(obj), &into, sceneToLayer,
                                                              [obj, &clipped](QImage &together, const QTransform &to) {
                                                                  QImage stroke;
                                                                  CClipMask::compositeClipped(together, obj, clipped, to,
                                                                                              &stroke);
                                                                  return stroke;
                                                              });
        if (!styled) {
            into.setOpacity(1.0);
            drawTree(obj, &into, sceneToLayer, only, skip);
        }
        into.end();
        if (!styled)
            CClipMask::compositeClipped(layer, obj, clipped, sceneToLayer);
        // The base's blend mode mixes the clipped result with what lies below, as in views.
        compositeLayer(painter, area, layer, mixingOf(obj), 1.0, base);
    }
}

void paintItem(CVDRootObject *obj, QPainter *painter, const QTransform &base, bool inOwnMode)
{
    QGraphicsItem *item = obj->GetGraphicsItemPtr();
    painter->save();
    painter->setOpacity(relativeOpacity(item));
    // A picture sets its own mode; a fill drawn in one go mixes as it is drawn.
    if (inOwnMode && obj->GetType() == ObjectType::EffectLayer && CDocRenderer::mixesByMode(obj))
        painter->setCompositionMode(mixingOf(obj).blend.mode);
    // A layer style comes between the object's own pixels and its opacity and blend mode.
    if (!CStyledLayer::draw(CBaseObject::fromRoot(obj), painter, base)) {
        painter->setWorldTransform(item->sceneTransform() * base);
        QStyleOptionGraphicsItem option;
        option.exposedRect = item->boundingRect();
        item->paint(painter, &option, nullptr);
    }
    painter->restore();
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
        const QList<QGraphicsItem *> *members = wanted ? &everything : only;
        if (!drawThroughLayer(obj, painter, base, members, skip))
            drawList(obj->getChildObjects(3), painter, base, members, skip);
        return;
    }
    if (wanted && !drawThroughLayer(obj, painter, base, nullptr, skip))
        paintItem(obj, painter, base, true);
}

QImage newCanvas(const QSize &size, const QColor &bg)
{
    if (!QImageEx::sizeAllowed(size))
        return QImage();
    const bool filled = bg.isValid() && bg.alpha() != 0;
    QImage out = filled ? newLargeImage(size, QImage::Format_ARGB32_Premultiplied)
                        : newClearedImage(size, QImage::Format_ARGB32_Premultiplied);
    if (filled && !out.isNull())
        out.fill(bg);
    return out;
}

QBrush backgroundBrush(IVdPage *page)
{
    CPageBgProp *background = page ? page->getBackground() : nullptr;
    return background ? background->createBrushByProp(page->getPageRect()) : QBrush();
}

// The page over a clear picture, as views show it.
void paintViewOnto(IVdPage *page, const QTransform &pageToImage, QImage &out, const QList<QGraphicsItem *> &exclude)
{
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setWorldTransform(pageToImage);
    const BareCanvas canvas(backgroundBrush(page).style() == Qt::NoBrush ? &out : nullptr);
    // Cut at the page's edge as exports are: what reaches past it is not on the page.
    const QRectF shown = pageToImage.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(out.size()))) & page->getPageRect();
    if (!shown.isEmpty())
        CDocRenderer::drawPage(page, &painter, shown, true, exclude);
}

// The objects of the page from which a clear picture of it differs: past a picture at the
// bottom that covers all of out in Normal, as its own pixels (ownPixels), whose pixels are
// then out's, since a picture drawn over clear pixels is its pixels. 0 where there is none.
int copyBottomPicture(IVdPage *page, const QTransform &pageToImage, QImage &out, const QList<QGraphicsItem *> &exclude)
{
    const QRect whole = out.rect();
    if (backgroundBrush(page).style() != Qt::NoBrush
        || !pageToImage.mapRect(page->getPageRect()).contains(QRectF(whole)))
        return 0;
    const QList<CVDRootObject *> objects = page->getObjects();
    for (int i = 0; i < objects.size(); ++i) {
        CVDRootObject *obj = objects.at(i);
        if (!drawn(obj) || exclude.contains(obj->GetGraphicsItemPtr()))
            continue;
        const Mixing mixing = mixingOf(obj);
        if (CClipMask::baseOf(obj) || !CClipMask::clippedAbove(obj).isEmpty() || mixing.readsBelow()
            || mixing.blend.mode != QPainter::CompositionMode_SourceOver)
            return 0;
        const OwnPixels own = ownPixels(obj, pageToImage, whole);
        if (own.layer.isNull() || own.covered != whole)
            return 0;
        for (int y = 0; y < whole.height(); ++y)
            std::memcpy(out.scanLine(y), own.layer.constScanLine(y), size_t(whole.width()) * 4);
        return i + 1;
    }
    return 0;
}

} // namespace

void CDocRenderer::drawBackground(IVdPage *page, QPainter *painter, const QRectF &area)
{
    const QBrush brush = backgroundBrush(page);
    if (painter && brush.style() != Qt::NoBrush)
        painter->fillRect(page->getPageRect().intersected(area), brush);
}

bool CDocRenderer::holdsObjectsBelow(const QPainter *painter)
{
    return painter && g_bareCanvas && !g_stopAt && painter->device() == g_bareCanvas;
}

void CDocRenderer::drawPage(IVdPage *page, QPainter *painter, const QRectF &area, bool withBackground,
                            const QList<QGraphicsItem *> &exclude)
{
    if (!page || !painter)
        return;
    if (withBackground)
        drawBackground(page, painter, area);
    const QTransform base = painter->worldTransform();
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    drawList(page->getObjects(), painter, base, nullptr, exclude.isEmpty() ? nullptr : &exclude);
    painter->restore();
}

void CDocRenderer::drawObject(CVDRootObject *obj, QPainter *painter, const QTransform &base, bool)
{
    if (painter)
        drawTree(obj, painter, base, nullptr, nullptr);
}

void CDocRenderer::drawObjects(const QList<CVDRootObject *> &list, QPainter *painter, const QTransform &base)
{
    if (painter)
        drawList(list, painter, base, nullptr, nullptr);
}

QImage CDocRenderer::groupLayer(CVDRootObject *group, const QTransform &sceneToLayer, const QSize &size)
{
    QGraphicsItem *item = group ? group->GetGraphicsItemPtr() : nullptr;
    if (!item || size.isEmpty() || !QImageEx::sizeAllowed(size))
        return QImage();
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return layer;
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const OpacityBase base(item->effectiveOpacity());
    if (g_opacityBase > 0)
        drawList(group->getChildObjects(3), &painter, sceneToLayer, nullptr, nullptr);
    return layer;
}

QString CDocRenderer::textGammaKey() { return QStringLiteral("mix_text_gamma"); }

QString CDocRenderer::knockoutKey() { return QStringLiteral("psd_knockout"); }

bool CDocRenderer::passesThrough(const CVDRootObject *group) { return group && group->isGroup() && ::passesThrough(group); }

bool CDocRenderer::mixesByMode(CVDRootObject *obj)
{
    if (!obj || obj->isGroup())
        return false;
    const Mixing mixing = mixingOf(obj);
    if (mixing.readsBelow())
        return true;
    const Fx::LayerBlend &blend = mixing.blend;
    if (blend.mode == QPainter::CompositionMode_SourceOver)
        return false;
    // An adjustment changes the pixels below where they lie; a fill is a layer of its own.
    return !isAdjustment(obj);
}

void CDocRenderer::mixInto(CVDRootObject *obj, QImage &below, const QImage &own, const QTransform &sceneToLayer)
{
    if (!obj || below.isNull() || own.size() != below.size())
        return;
    QPainter painter(&below);
    compositeLayer(&painter, below.rect(), own, mixingOf(obj), 1.0, sceneToLayer);
}

QImage CDocRenderer::unfadedShape(CVDRootObject *obj, const QSize &size, const QTransform &sceneToLayer)
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    if (!item || !QImageEx::sizeAllowed(size))
        return QImage();
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return shape;
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(relativeOpacity(item));
        painter.setWorldTransform(item->sceneTransform() * sceneToLayer);
        // The item's own paint knows nothing of the fill: a style fades the pixels.
        QStyleOptionGraphicsItem option;
        option.exposedRect = item->boundingRect();
        item->paint(&painter, &option, nullptr);
    }
    if (CLayerMask::needsCompositing(obj))
        CLayerMask::apply(obj, shape, sceneToLayer);
    return shape;
}

bool CDocRenderer::fadesAsPassThrough(CVDRootObject *obj)
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    return item && obj->isGroup() && passesThrough(obj) && item->opacity() < 1.0;
}

QImage CDocRenderer::fadedGroup(CVDRootObject *group, const QImage &backdrop, const QTransform &sceneToLayer,
                                double opacity)
{
    if (!group || !group->GetGraphicsItemPtr() || backdrop.isNull())
        return QImage();
    return fadedOver(group, backdrop, sceneToLayer, opacity, nullptr, nullptr);
}

bool CDocRenderer::drawBackdrop(CVDRootObject *obj, QPainter *painter, const QTransform &base, bool withBackground)
{
    if (!obj || !painter || g_stopAt)
        return false;
    CVDRootObject *context = obj->parentObject();
    while (context && passesThrough(context))
        context = context->parentObject();
    StopAt stop{obj, false};
    g_stopAt = &stop;
    if (context) {
        drawList(context->getChildObjects(3), painter, base, nullptr, nullptr);
    } else if (IVdPage *page = obj->GetPage()) {
        if (withBackground) {
            painter->save();
            painter->setWorldTransform(base);
            drawBackground(page, painter, page->getPageRect());
            painter->restore();
        }
        drawList(page->getObjects(), painter, base, nullptr, nullptr);
    }
    g_stopAt = nullptr;
    return true;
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
    const bool bare = !(bg.isValid() && bg.alpha() != 0)
                      && (!withBackground || backgroundBrush(page).style() == Qt::NoBrush);
    const BareCanvas canvas(bare ? &out : nullptr);
    drawPage(page, &painter, area, withBackground);
    return out;
}

QImage CDocRenderer::renderView(IVdPage *page, const QTransform &pageToImage, const QSize &size,
                                const QList<QGraphicsItem *> &exclude)
{
    if (!page || size.isEmpty() || !pageToImage.isInvertible())
        return QImage();
    QImage out = newCanvas(size, QColor());
    if (!out.isNull())
        paintViewOnto(page, pageToImage, out, exclude);
    return out;
}

void CDocRenderer::renderViewInto(IVdPage *page, const QTransform &pageToImage, QImage &into,
                                  const QList<QGraphicsItem *> &exclude)
{
    if (into.isNull() || into.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    if (!page || !pageToImage.isInvertible()) {
        into.fill(Qt::transparent);
        return;
    }
    // A page that is a picture below all else needs no clearing: it is copied.
    const int from = copyBottomPicture(page, pageToImage, into, exclude);
    if (from == 0) {
        into.fill(Qt::transparent);
        paintViewOnto(page, pageToImage, into, exclude);
        return;
    }
    const QList<CVDRootObject *> above = page->getObjects().mid(from);
    if (above.isEmpty())
        return;
    QPainter painter(&into);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setWorldTransform(pageToImage);
    const BareCanvas canvas(&into);
    painter.setClipRect(pageToImage.inverted().mapRect(QRectF(into.rect())), Qt::IntersectClip);
    drawList(above, &painter, pageToImage, nullptr, exclude.isEmpty() ? nullptr : &exclude);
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
    return renderArea(page, rect, scaledPageSize(rect, size), QColor(), withBackground, highQuality);
}

QSize CDocRenderer::scaledPageSize(const QRectF &pageRect, const QSize &size)
{
    // A size already in the page's proportions (to a pixel of rounding) is kept as asked:
    // fitting it again would round the short side down a second time.
    const QSize fitted = pageRect.size().toSize().scaled(size, Qt::KeepAspectRatio);
    const bool sameShape = qAbs(fitted.width() - size.width()) <= 1 && qAbs(fitted.height() - size.height()) <= 1;
    return (sameShape ? size : fitted).expandedTo(QSize(1, 1));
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
                area = area.united(
                    CStyledLayer::sceneReach(dynamic_cast<CBaseObject *>(item), item->sceneBoundingRect()));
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
    const CBaseObject::ShownForPreview shown(obj);
    item->paint(&painter, &option, nullptr);
    // Members of a group are drawn in the group's frame.
    const QTransform toPreview = item->sceneTransform().inverted() * painter.worldTransform();
    if (obj->isGroup())
        for (CVDRootObject *child : obj->getChildObjects(3))
            drawTree(child, &painter, toPreview, nullptr, nullptr);
    return out;
}
