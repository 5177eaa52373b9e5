#include "CPageCompositor.h"

#include "CBaseObject.h"
#include "CClipMask.h"
#include "CDocRenderer.h"
#include "CEffectLayerObject.h"
#include "CLSLayerStyleAllParams.h"
#include "CLayerMask.h"
#include "CRenderGeneration.h"
#include "CStyledLayer.h"
#include "CTileBudget.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IVdPage.h"
#include "effectlayer/CEffectLayerAdjuster.h"
#include "fx/FxBands.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QRegion>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

quint64 bitsOf(double scale)
{
    quint64 bits = 0;
    std::memcpy(&bits, &scale, sizeof bits);
    return bits;
}

double scaleOf(quint64 bits)
{
    double scale = 0;
    std::memcpy(&scale, &bits, sizeof scale);
    return scale;
}

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

QRect scaledRect(const QRectF &rect, double scaleX, double scaleY)
{
    return QRectF(rect.x() * scaleX, rect.y() * scaleY, rect.width() * scaleX, rect.height() * scaleY).toAlignedRect();
}

QRect scaledRect(const QRectF &rect, double scale) { return scaledRect(rect, scale, scale); }

// Pixels drawn around a part of a picture and left out again, so that its edges come out as
// the picture composed whole draws them.
constexpr int PartMargin = 2;

// The tiles (columns and rows) that hold pixels.
QRect tilesOf(const QRect &pixels)
{
    const int side = CPageCompositor::TileSide;
    return QRect(QPoint(floorDiv(pixels.left(), side), floorDiv(pixels.top(), side)),
                 QPoint(floorDiv(pixels.right(), side), floorDiv(pixels.bottom(), side)));
}

// rect of image as a picture over the same pixels: what is drawn into it lands in image.
QImage pixelsOf(QImage &image, const QRect &rect)
{
    uchar *bits = image.bits() + rect.y() * image.bytesPerLine() + rect.x() * 4;
    return QImage(bits, rect.width(), rect.height(), image.bytesPerLine(), image.format());
}

// A tile's buffer, made once and then drawn into again: a repaint allocates nothing.
QImage &bufferOf(CTileBudget::Tile *tile)
{
    const int side = CPageCompositor::TileSide;
    if (tile->image.size() != QSize(side, side) || tile->image.format() != QImage::Format_ARGB32_Premultiplied)
        tile->image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    return tile->image;
}

// from's pixels over rect of into, copied row by row.
void copyPixels(QImage &into, const QRect &rect, const QImage &from, const QPoint &at)
{
    QImage target = pixelsOf(into, rect);
    for (int y = 0; y < rect.height(); ++y)
        std::memcpy(target.scanLine(y), from.constScanLine(at.y() + y) + at.x() * 4, size_t(rect.width()) * 4);
}

// Where an object draws before its style: a group's own rectangle may lag behind its members.
QRectF coveredBox(const CBaseObject *obj)
{
    return obj->sceneTransform().mapRect(obj->boundingRect() | obj->childrenBoundingRect());
}

} // namespace

CPageCompositor::CPageCompositor(IVdPage *page, QGraphicsScene *scene)
    : QObject(scene),
      m_page(page),
      m_scene(scene),
      m_serial(CTileBudget::instance().newPicture())
{
    // Every item's repaint comes here first, in scene coordinates.
    connect(scene, &QGraphicsScene::changed, this, &CPageCompositor::sceneChanged);
}

CPageCompositor::~CPageCompositor() { invalidateAll(); }

CPageCompositor::ViewsMaker &CPageCompositor::viewsMaker()
{
    static ViewsMaker maker;
    return maker;
}

void CPageCompositor::setViewsMaker(ViewsMaker maker) { viewsMaker() = std::move(maker); }

IPageViews *CPageCompositor::views()
{
    if (!m_views && viewsMaker())
        m_views = viewsMaker()(m_scene);
    return m_views.get();
}

void CPageCompositor::takeInChanges()
{
    if (IPageViews *shown = views())
        shown->takeInChanges();
    else
        QCoreApplication::sendPostedEvents(m_scene, QEvent::MetaCall);
}

QRect CPageCompositor::changedPixels(const QRectF &area, double scaleX, double scaleY)
{
    return scaledRect(area, scaleX, scaleY).adjusted(-ChangeBleed, -ChangeBleed, ChangeBleed, ChangeBleed);
}

void CPageCompositor::invalidateAll() { CTileBudget::instance().removePicture(m_serial); }

void CPageCompositor::invalidate(const QRectF &rect)
{
    if (rect.isEmpty())
        return;
    CTileBudget &tiles = CTileBudget::instance();
    for (const CTileBudget::Key &key : tiles.keysOf(m_serial)) {
        const double scaleX = scaleOf(key.scaleBits);
        const double scaleY = key.scaleYBits ? scaleOf(key.scaleYBits) : scaleX;
        const QRect changed = changedPixels(rect, scaleX, scaleY);
        const QRect tileRect(key.column * TileSide, key.row * TileSide, TileSide, TileSide);
        const QRect hit = changed & tileRect;
        if (hit.isEmpty())
            continue;
        // A tile wholly changed keeps its buffer: it is composed again in place.
        if (CTileBudget::Tile *tile = tiles.find(key))
            tile->stale += hit.translated(-tileRect.topLeft());
    }
}

CPageCompositor::Covered *CPageCompositor::coveredOf(const CBaseObject *obj)
{
    for (Covered &c : m_covered)
        if (c.object == obj)
            return &c;
    return nullptr;
}

QRectF CPageCompositor::reachOf(const CBaseObject *obj) const
{
    for (const Covered &c : m_covered)
        if (obj && c.object == obj)
            return c.reach();
    return QRectF();
}

void CPageCompositor::reachMoved(const Covered &was, const Covered &is)
{
    const QRectF before = was.reach(), after = is.reach();
    if (before == after)
        return;
    for (const QRectF &reach : {before, after})
        if (!reach.isEmpty()) {
            invalidate(reach);
            m_reached << reach;
        }
}

void CPageCompositor::restyled(CBaseObject *obj)
{
    if (!obj || obj->scene() != m_scene)
        return;
    ++m_stylesRead;
    Covered now{obj, coveredBox(obj), 0, obj->QGraphicsItem::isVisible()};
    now.margin = now.box.left() - CStyledLayer::sceneReach(obj, now.box).left();
    Covered *was = coveredOf(obj);
    reachMoved(was ? *was : Covered(), now);
    if (now.margin <= 0) {
        if (was)
            m_covered.removeAt(int(was - m_covered.data()));
    } else if (was) {
        *was = now;
    } else {
        m_covered.append(now);
    }
}

void CPageCompositor::leaving(CBaseObject *obj)
{
    if (Covered *was = coveredOf(obj)) {
        reachMoved(*was, Covered());
        m_covered.removeAt(int(was - m_covered.data()));
    }
}

void CPageCompositor::sceneChanged(const QList<QRectF> &rects)
{
    if (!m_page)
        return;
    // Styled objects moved, resized, shown or hidden since: their boxes are read again,
    // their styles not. One gone from the page leaves what it reached.
    double widest = 0;
    for (int i = 0; i < m_covered.size();) {
        Covered &c = m_covered[i];
        CBaseObject *obj = c.object.data();
        if (!obj || obj->scene() != m_scene) {
            reachMoved(c, Covered());
            m_covered.removeAt(i);
            continue;
        }
        Covered now = c;
        now.box = coveredBox(obj);
        now.shown = obj->QGraphicsItem::isVisible();
        reachMoved(c, now);
        c = now;
        if (c.shown)
            widest = std::max(widest, c.margin);
        ++i;
    }
    // A style draws beyond its object's box, which is all the scene reports: as far as the
    // widest reached before the change or reaches after it.
    const double reach = std::max(widest, m_widestReach);
    QList<QRectF> grown = m_reached;
    QList<QRectF> touched = std::move(m_reached);
    m_reached.clear();
    for (const QRectF &rect : rects) {
        const QRectF wide = rect.adjusted(-reach, -reach, reach, reach);
        invalidate(wide);
        touched << wide;
        if (reach > 0)
            grown << wide;
    }
    m_widestReach = widest;
    if (!grown.isEmpty())
        if (IPageViews *shown = views())
            shown->repaint(grown);
    static const QMetaMethod changedSignal = QMetaMethod::fromSignal(&CPageCompositor::changed);
    if (!touched.isEmpty() && isSignalConnected(changedSignal)) {
        const IDocument *document = m_page->getDocument();
        const QString guid = document ? document->getDocGuid() : QString();
        emit changed(PageChange{guid, m_page->getPageGuid(), touched, CRenderGeneration::changedAt(guid)});
    }
}

QList<QGraphicsItem *> CPageCompositor::drawnByThemselves()
{
    CBaseObject *edited = CBaseObject::fromRoot(m_page->getEditingObject());
    CBaseObject *out = edited && edited->drawsItselfInView() ? edited : nullptr;
    if (out != m_leftOut) {
        for (CBaseObject *obj : {m_leftOut.data(), out})
            if (obj)
                invalidate(CStyledLayer::sceneReach(obj, obj->sceneBoundingRect()));
        m_leftOut = out;
    }
    return out ? QList<QGraphicsItem *>{out} : QList<QGraphicsItem *>();
}

void CPageCompositor::drawComposed(IVdPage *page, QPainter *painter, const QRectF &area)
{
    QPaintDevice *device = painter ? painter->device() : nullptr;
    if (!page || !device)
        return;
    const QTransform pageToDevice = painter->worldTransform();
    const QRect target =
        pageToDevice.mapRect(area).toAlignedRect().intersected(QRect(0, 0, device->width(), device->height()));
    if (target.isEmpty())
        return;
    CBaseObject *edited = CBaseObject::fromRoot(page->getEditingObject());
    const QList<QGraphicsItem *> skip =
        edited && edited->drawsItselfInView() ? QList<QGraphicsItem *>{edited} : QList<QGraphicsItem *>();
    const QImage picture = CDocRenderer::renderView(
        page, pageToDevice * QTransform::fromTranslate(-target.x(), -target.y()), target.size(), skip);
    painter->save();
    painter->resetTransform();
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(target.topLeft(), picture);
    painter->restore();
}

CTileBudget::Key CPageCompositor::keyOf(const Grid &grid, int column, int row) const
{
    return CTileBudget::Key{m_serial, bitsOf(grid.scaleX), column, row, grid.stretched ? bitsOf(grid.scaleY) : 0};
}

void CPageCompositor::composeStale(CTileBudget::Tile *tile, const QRect &tileRect, const QRect &wanted,
                                   const Grid &grid)
{
    if (!grid.stroking) {
        tile->stale += tile->provisional;
        tile->provisional = QRegion();
    }
    // A kept tile's changes are composed where the picture shows them, a tile made is composed
    // whole: its buffer holds nothing yet. Beyond a picture of its own a tile is never shown.
    const QRect within = tile->image.isNull() ? tileRect : wanted & tileRect;
    const QRect shown = (grid.area.isNull() ? within : within & grid.area).translated(-tileRect.topLeft());
    // A tile's changes are composed as one part: pieces side by side would each round the
    // scaled edges within them their own way, and no longer match the whole render.
    const QRect part = (tile->stale & shown).boundingRect();
    if (part.isEmpty())
        return;
    QRect drawn = part.translated(tileRect.topLeft()).adjusted(-grid.margin, -grid.margin, grid.margin, grid.margin);
    // A picture's own edges are where its render ends.
    if (!grid.area.isNull())
        drawn &= grid.area;
    const QTransform toDrawn =
        QTransform::fromScale(grid.scaleX, grid.scaleY) * QTransform::fromTranslate(-drawn.x(), -drawn.y());
    QImage &buffer = bufferOf(tile);
    if (buffer.isNull())
        return;
    if (drawn == part.translated(tileRect.topLeft())) {
        // Composed in place, into the tile's own pixels.
        QImage into = pixelsOf(buffer, part);
        CDocRenderer::renderViewInto(m_page, toDrawn, into, grid.skip);
    } else {
        const QImage piece = CDocRenderer::renderView(m_page, toDrawn, drawn.size(), grid.skip);
        if (piece.isNull())
            pixelsOf(buffer, part).fill(Qt::transparent);
        else
            copyPixels(buffer, part, piece.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                       part.topLeft() + tileRect.topLeft() - drawn.topLeft());
    }
    m_composedPixels += qint64(part.width()) * part.height();
    tile->stale -= part;
    if (grid.stroking)
        tile->provisional += part;
}

int CPageCompositor::mixedLayers(const QRectF &area, const QList<QGraphicsItem *> &skip) const
{
    int layers = 0;
    for (CVDRootObject *obj : m_page->getObjects()) {
        QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
        if (!item || !item->isVisible() || !obj->isShowContent() || skip.contains(item))
            continue;
        const CBaseObject *own = CBaseObject::fromRoot(obj);
        const QRectF reach = reachOf(own);
        if (own && !(reach.isNull() ? coveredBox(own) : reach).intersects(area))
            continue;
        CLSLayerStyleAllParams style;
        if (obj->isGroup() || CLayerMask::needsCompositing(obj) || CClipMask::baseOf(obj)
            || !CClipMask::clippedAbove(obj).isEmpty() || CStyledLayer::activeStyle(obj, style)) {
            ++layers;
        } else if (obj->GetType() == ObjectType::EffectLayer) {
            // A fill mixes its colour straight into what lies below, row by row; an adjustment
            // changes the pixels below.
            const auto *layer = dynamic_cast<const CEffectLayerObject *>(obj);
            layers += layer && CEffectLayerAdjuster::keepsAlpha(layer->effectParamsJson()) ? 1 : 0;
        } else if (CDocRenderer::mixesByMode(obj)) {
            ++layers;
        }
    }
    return layers;
}

void CPageCompositor::composeTogether(const QRect &span, const Grid &grid)
{
    if (span.width() * span.height() < 2 || Fx::bandHelpers(2) == 0)
        return;
    // What the painter draws row by row (a picture copied or drawn in Normal, a colour) costs
    // no less composed together; the rest pays only where the helpers' share of it outweighs
    // the picture made and copied out of.
    const QRect spanPixels(span.left() * TileSide, span.top() * TileSide, span.width() * TileSide,
                           span.height() * TileSide);
    const int layers =
        mixedLayers(QTransform::fromScale(1.0 / grid.scaleX, 1.0 / grid.scaleY).mapRect(QRectF(spanPixels)), grid.skip);
    if (layers <= GroupCostInLayers)
        return;
    const auto pays = [&](const QRect &pixels) {
        if (!Fx::worthBanding(qint64(pixels.width()) * pixels.height()))
            return false;
        const int helpers = Fx::bandHelpers(pixels.height() / Fx::kRowsPerBand);
        // The caller's share stays its own: helpers take helpers / (helpers + 1) of the layers.
        return helpers > 0 && layers * helpers >= GroupCostInLayers * (helpers + 1);
    };
    CTileBudget &tiles = CTileBudget::instance();
    QSet<QPair<int, int>> fresh;
    // A tile over the picture's edge composes alone: scaled rows and columns clamp at the edge
    // as counted from where their render starts.
    const QRect inside =
        grid.area.isNull() ? scaledRect(m_page->getPageRect(), grid.scaleX, grid.scaleY) : grid.area;
    const auto missing = [&](int column, int row) {
        const QRect tileRect(column * TileSide, row * TileSide, TileSide, TileSide);
        if (!inside.contains(tileRect) || fresh.contains({column, row}))
            return false;
        const CTileBudget::Tile *tile = tiles.find(keyOf(grid, column, row));
        return !tile || QRegion(0, 0, TileSide, TileSide).subtracted(tile->stale).isEmpty();
    };
    const int rowsPerPiece = std::max(1, ComposedTilesAtOnce / std::max(1, span.width()));
    for (int row = span.top(); row <= span.bottom(); ++row) {
        for (int column = span.left(); column <= span.right(); ++column) {
            if (!missing(column, row))
                continue;
            // The run of missing tiles from here, and as many rows below as miss the same run.
            int right = column;
            while (right < span.right() && missing(right + 1, row))
                ++right;
            int bottom = row;
            const auto rowMissing = [&](int r) {
                for (int c = column; c <= right; ++c)
                    if (!missing(c, r))
                        return false;
                return true;
            };
            while (bottom < span.bottom() && bottom - row + 1 < rowsPerPiece && rowMissing(bottom + 1))
                ++bottom;
            const QRect piece(QPoint(column, row), QPoint(right, bottom));
            column = right;
            const QRect pixels(piece.left() * TileSide, piece.top() * TileSide, piece.width() * TileSide,
                               piece.height() * TileSide);
            // Otherwise each tile composes in place.
            if (piece.width() * piece.height() < 2 || !pays(pixels))
                continue;
            const QImage picture = CDocRenderer::renderView(
                m_page,
                QTransform::fromScale(grid.scaleX, grid.scaleY) * QTransform::fromTranslate(-pixels.x(), -pixels.y()),
                pixels.size(), grid.skip);
            if (picture.isNull())
                continue;
            m_composedPixels += qint64(pixels.width()) * pixels.height();
            const QImage composed = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Copies into each tile's own buffer: the picture goes as soon as its tiles are cut.
            const QRect whole(0, 0, TileSide, TileSide);
            for (int r = piece.top(); r <= piece.bottom(); ++r)
                for (int c = piece.left(); c <= piece.right(); ++c) {
                    const CTileBudget::Key key = keyOf(grid, c, r);
                    CTileBudget::Tile *tile = tiles.find(key);
                    if (!tile) {
                        tile = new CTileBudget::Tile{QImage(), QRegion()};
                        tiles.insert(key, tile);
                    }
                    QImage &buffer = bufferOf(tile);
                    if (buffer.isNull())
                        continue;
                    copyPixels(buffer, whole, composed,
                               QPoint((c - piece.left()) * TileSide, (r - piece.top()) * TileSide));
                    tile->stale = QRegion();
                    tile->provisional = grid.stroking ? QRegion(whole) : QRegion();
                    fresh.insert({c, r});
                }
        }
    }
}

bool CPageCompositor::eachTile(const QRect &pixels, const Grid &grid,
                               const std::function<void(const QRect &tileRect, const QRect &shown,
                                                        const QImage &image)> &use)
{
    const QRect span = tilesOf(pixels);
    composeTogether(span, grid);
    CTileBudget &tiles = CTileBudget::instance();
    for (int row = span.top(); row <= span.bottom(); ++row) {
        for (int column = span.left(); column <= span.right(); ++column) {
            const CTileBudget::Key key = keyOf(grid, column, row);
            const QRect tileRect(column * TileSide, row * TileSide, TileSide, TileSide);
            CTileBudget::Tile *tile = tiles.find(key);
            if (!tile) {
                // A tile not kept is a tile wholly stale.
                tile = new CTileBudget::Tile{QImage(), QRegion(0, 0, TileSide, TileSide)};
                tiles.insert(key, tile);
            }
            composeStale(tile, tileRect, pixels, grid);
            if (tile->image.isNull()) {
                tiles.remove(key);
                return false;
            }
            use(tileRect, pixels & tileRect, tile->image);
        }
    }
    return true;
}

void CPageCompositor::drawView(QPainter *painter, const QRectF &exposed)
{
    if (!painter || !m_page || exposed.isEmpty())
        return;
    takeInChanges();
    // The picture is cut at the page's edge: a page resized is composed again whole.
    const QRectF pageRect = m_page->getPageRect();
    if (pageRect != m_pageRect) {
        invalidateAll();
        m_pageRect = pageRect;
    }
    const QList<QGraphicsItem *> skip = drawnByThemselves();
    const QTransform t = painter->worldTransform();
    const bool square = t.type() <= QTransform::TxScale && t.m11() > 0 && qFuzzyCompare(t.m11(), t.m22());
    if (!square) {
        // A turned or mirrored view: composed for this paint alone.
        drawComposed(m_page, painter, exposed);
        return;
    }
    const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const double viewScale = t.m11() * dpr;
    // Zoomed in, a person sees the page's own pixels enlarged: masks, patterns and edges
    // composed at a larger scale would differ from them.
    const double scale = std::min(viewScale, 1.0);
    const double enlarge = viewScale / scale;
    const QRect wanted = scaledRect(exposed, scale);
    if (wanted.isEmpty())
        return;
    const QPaintDevice *device = painter->device();
    if (IPageViews *shown = views(); device && shown) {
        const QRectF onDevice(0, 0, device->width(), device->height());
        const QRect page = scaledRect(m_page->getPageRect(), scale);
        shown->painted(device, tilesOf(scaledRect(t.inverted().mapRect(onDevice), scale)),
                       page.isEmpty() ? QRect() : tilesOf(page));
    }
    painter->save();
    // Tiles sit on whole device pixels.
    painter->setWorldTransform(
        QTransform::fromScale(enlarge / dpr, enlarge / dpr)
        * QTransform::fromTranslate(std::round(t.dx() * dpr) / dpr, std::round(t.dy() * dpr) / dpr));
    // Enlarged pixels keep their edges, and neighbouring tiles meet without a seam.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    Grid grid;
    grid.scaleX = grid.scaleY = scale;
    grid.skip = skip;
    // Only the part wanted: the rest of a tile may be stale.
    eachTile(wanted, grid, [painter](const QRect &tileRect, const QRect &shown, const QImage &image) {
        painter->drawImage(QRectF(shown), image, QRectF(shown.translated(-tileRect.topLeft())));
    });
    painter->restore();
}

QImage CPageCompositor::picture(const QSize &size)
{
    if (!m_page || size.isEmpty())
        return QImage();
    takeInChanges();
    const QRectF pageRect = m_page->getPageRect();
    if (pageRect.isEmpty())
        return QImage();
    if (pageRect != m_pageRect) {
        invalidateAll();
        m_pageRect = pageRect;
    }
    Grid grid;
    grid.scaleX = size.width() / pageRect.width();
    grid.scaleY = size.height() / pageRect.height();
    grid.stretched = true;
    grid.area = QRect(QPoint(qRound(pageRect.x() * grid.scaleX), qRound(pageRect.y() * grid.scaleY)), size);
    grid.stroking = m_page->stateQuery();
    grid.margin = PartMargin;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = grid.area;
    const bool made = eachTile(area, grid, [&](const QRect &tileRect, const QRect &shown, const QImage &image) {
        painter.drawImage(shown.topLeft() - area.topLeft(), image, shown.translated(-tileRect.topLeft()));
    });
    painter.end();
    return made ? out : QImage();
}
