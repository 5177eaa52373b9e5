#include "CPageCompositor.h"

#include "CBaseObject.h"
#include "CDocRenderer.h"
#include "CStyledLayer.h"
#include "IVdPage.h"

#include <QCache>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// About 80 MB of tiles for all pages together: a few full-screen views.
constexpr int TileBudget = 320;
// Smooth scaling and antialiasing reach a pixel beyond what changed.
constexpr int ChangeBleed = 2;

struct TileKey
{
    quint32 serial;
    quint64 scaleBits;
    int column;
    int row;
    bool operator==(const TileKey &o) const
    {
        return serial == o.serial && scaleBits == o.scaleBits && column == o.column && row == o.row;
    }
};

uint qHash(const TileKey &key, uint seed = 0)
{
    return ::qHash(key.serial, seed) ^ ::qHash(key.scaleBits, seed) ^ ::qHash(key.column * 7919 + key.row, seed);
}

struct Tile
{
    QImage image;
    // Tile pixels to compose again before the tile is shown.
    QRegion stale;
};

QCache<TileKey, Tile> &tileCache()
{
    static QCache<TileKey, Tile> cache(TileBudget);
    return cache;
}

quint32 g_nextSerial = 1;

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

QRect scaledRect(const QRectF &rect, double scale)
{
    return QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale).toAlignedRect();
}

// The page's picture of area (pixels of the page scaled by scale) as the page renderer makes it.
QImage composed(IVdPage *page, double scale, const QRect &area, const QList<QGraphicsItem *> &skip)
{
    const QTransform pageToImage =
        QTransform::fromScale(scale, scale) * QTransform::fromTranslate(-area.x(), -area.y());
    return CDocRenderer::renderView(page, pageToImage, area.size(), skip);
}

// Holds back the update requests of the scene's windows while the scene's pending reports are
// taken in during a paint: the scene dispatches them at once, which would paint a window
// inside its own paint. A window whose request was held is asked again afterwards.
class HeldUpdateRequests : public QObject
{
public:
    explicit HeldUpdateRequests(const QGraphicsScene *scene)
    {
        for (QGraphicsView *view : scene->views()) {
            QWidget *window = view->window();
            if (m_windows.contains(window))
                continue;
            m_windows << window;
            window->installEventFilter(this);
        }
    }
    ~HeldUpdateRequests() override
    {
        for (const QPointer<QWidget> &window : qAsConst(m_windows)) {
            if (!window)
                continue;
            window->removeEventFilter(this);
            if (m_held.contains(window.data()))
                QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        m_held.insert(watched);
        return true;
    }

private:
    QList<QPointer<QWidget>> m_windows;
    QSet<QObject *> m_held;
};

} // namespace

CPageCompositor::CPageCompositor(IVdPage *page, QGraphicsScene *scene)
    : QObject(scene),
      m_page(page),
      m_scene(scene),
      m_serial(g_nextSerial++)
{
    // Every item's repaint comes here first, in scene coordinates.
    connect(scene, &QGraphicsScene::changed, this, &CPageCompositor::sceneChanged);
}

CPageCompositor::~CPageCompositor() { invalidateAll(); }

void CPageCompositor::invalidateAll()
{
    QCache<TileKey, Tile> &cache = tileCache();
    for (const TileKey &key : cache.keys())
        if (key.serial == m_serial)
            cache.remove(key);
}

void CPageCompositor::invalidate(const QRectF &rect)
{
    if (rect.isEmpty())
        return;
    QCache<TileKey, Tile> &cache = tileCache();
    for (const TileKey &key : cache.keys()) {
        if (key.serial != m_serial)
            continue;
        const QRect changed = scaledRect(rect, scaleOf(key.scaleBits)).adjusted(-ChangeBleed, -ChangeBleed,
                                                                               ChangeBleed, ChangeBleed);
        const QRect tileRect(key.column * TileSide, key.row * TileSide, TileSide, TileSide);
        const QRect hit = changed & tileRect;
        if (hit.isEmpty())
            continue;
        if (hit == tileRect)
            cache.remove(key);
        else if (Tile *tile = cache.object(key))
            tile->stale += hit.translated(-tileRect.topLeft());
    }
}

double CPageCompositor::styleReach() const
{
    double reach = 0;
    CBaseObject::forEachInTree(m_page->getObjects(), [&reach](CBaseObject *obj) {
        const QRectF box = obj->sceneBoundingRect();
        reach = std::max(reach, box.left() - CStyledLayer::sceneReach(obj, box).left());
    });
    return reach;
}

void CPageCompositor::sceneChanged(const QList<QRectF> &rects)
{
    if (!m_page)
        return;
    // A style draws beyond its object's box, which is all the scene reports.
    const double reach = styleReach();
    QList<QRectF> grown;
    for (const QRectF &rect : rects) {
        const QRectF wide = rect.adjusted(-reach, -reach, reach, reach);
        invalidate(wide);
        if (reach > 0)
            grown << wide;
    }
    if (!grown.isEmpty())
        for (QGraphicsView *view : m_scene->views())
            view->updateScene(grown);
}

QList<QGraphicsItem *> CPageCompositor::drawnByThemselves()
{
    CBaseObject *edited = CBaseObject::fromRoot(m_page->getEditingObject());
    CBaseObject *out = edited && edited->drawsItselfInView() ? edited : nullptr;
    if (out != m_leftOut) {
        const double reach = styleReach();
        for (CBaseObject *obj : {m_leftOut.data(), out})
            if (obj)
                invalidate(obj->sceneBoundingRect().adjusted(-reach, -reach, reach, reach));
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

void CPageCompositor::drawView(QPainter *painter, const QRectF &exposed)
{
    if (!painter || !m_page || exposed.isEmpty())
        return;
    // Changes the scene has not reported yet come in first: no tile is shown stale.
    {
        const HeldUpdateRequests held(m_scene);
        QCoreApplication::sendPostedEvents(m_scene, QEvent::MetaCall);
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
    QCache<TileKey, Tile> &cache = tileCache();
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
    for (int row = floorDiv(wanted.top(), TileSide); row <= floorDiv(wanted.bottom(), TileSide); ++row) {
        for (int column = floorDiv(wanted.left(), TileSide); column <= floorDiv(wanted.right(), TileSide);
             ++column) {
            const TileKey key{m_serial, bitsOf(scale), column, row};
            const QRect tileRect(column * TileSide, row * TileSide, TileSide, TileSide);
            QImage shown;
            if (Tile *tile = cache.object(key)) {
                if (!tile->stale.isEmpty()) {
                    QPainter into(&tile->image);
                    into.setCompositionMode(QPainter::CompositionMode_Source);
                    for (const QRect &part : tile->stale) {
                        const QImage picture = composed(m_page, scale, part.translated(tileRect.topLeft()), skip);
                        m_composedPixels += qint64(part.width()) * part.height();
                        if (!picture.isNull())
                            into.drawImage(part.topLeft(), picture);
                    }
                    tile->stale = QRegion();
                }
                shown = tile->image;
            } else {
                shown = composed(m_page, scale, tileRect, skip);
                if (shown.isNull())
                    continue;
                m_composedPixels += qint64(TileSide) * TileSide;
                cache.insert(key, new Tile{shown, QRegion()});
            }
            painter->drawImage(QRectF(tileRect), shown);
        }
    }
    painter->restore();
}
