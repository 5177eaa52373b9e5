#pragma once

#include "CTileBudget.h"
#include "IPageViews.h"
#include "PageChange.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVector>

#include <functional>
#include <memory>

class CBaseObject;
class IVdPage;
class QPaintDevice;
class QGraphicsItem;
class QGraphicsScene;
class QPainter;

// The page's picture as its views show it: the page renderer's composite over a clear
// page (background, then every object with its mode, opacity, mask, clipping, group and
// style), kept in tiles at each scale asked (zoomed in, at the page's own, enlarged when
// shown) and composed again only where the scene reports a change. Views draw it over their
// own backdrop; overlays stay items above it. Which views are shown and when they repaint is
// the views' half, which the canvas gives.
class CPageCompositor : public QObject
{
    Q_OBJECT

public:
    // Tiles are squares of this many pixels of the composed picture: device pixels, or
    // page pixels where the view is zoomed in.
    static constexpr int TileSide = 256;
    // Smooth scaling and antialiasing reach a pixel beyond what changed.
    static constexpr int ChangeBleed = 2;
    // The most tiles composed as one picture: a full-screen view's, about 16 MB.
    static constexpr int ComposedTilesAtOnce = 64;
    // What making a picture of tiles together and copying it out into them costs, in layers
    // mixed on one thread (as profiled): tiles compose together only where the helpers' share
    // of the layers mixed over them is at least as much.
    static constexpr int GroupCostInLayers = 3;
    // The pixels of a picture of the page at scaleX × scaleY that a change of area (page
    // coordinates from the picture's corner) touches: what any picture of the page draws again.
    static QRect changedPixels(const QRectF &area, double scaleX, double scaleY);

    using ViewsMaker = std::function<std::unique_ptr<IPageViews>(QGraphicsScene *scene)>;

    CPageCompositor(IVdPage *page, QGraphicsScene *scene);
    ~CPageCompositor() override;

    // Every compositor takes its views' half from maker when it is first painted or changed.
    static void setViewsMaker(ViewsMaker maker);

    // The picture over exposed (scene coordinates), the painter mapping the scene onto a
    // view; an object that draws itself in views (a text being typed) is left out.
    void drawView(QPainter *painter, const QRectF &exposed);
    // The picture of area composed afresh, the painter mapping page pixels to its device.
    static void drawComposed(IVdPage *page, QPainter *painter, const QRectF &area);
    // The page stretched into a picture of size, as renderPageImage(size, true) draws it,
    // every object in: composed in tiles kept at that scale, of which only what changed since
    // the last ask is composed again. For whoever wants a picture of the page without a view.
    QImage picture(const QSize &size);
    // Pixels inside rect (scene coordinates) are composed again before they are next shown.
    void invalidate(const QRectF &rect);
    void invalidateAll();
    // Device pixels composed so far: what a change costs.
    qint64 composedPixels() const { return m_composedPixels; }

    // obj, on this page, has its style set, changed or cleared, or has just come onto the
    // page: its own style is read again, and what it reached before or reaches now is
    // composed again. Other objects' styles are not read.
    void restyled(CBaseObject *obj);
    // obj leaves the page: what its style reached is composed again and forgotten.
    void leaving(CBaseObject *obj);
    // Where obj's style draws beyond its box, as last read: null when it draws nowhere beyond it.
    QRectF reachOf(const CBaseObject *obj) const;
    // Styles read so far: what keeping the reach costs.
    qint64 stylesRead() const { return m_stylesRead; }

signals:
    // The picture changed: what any other picture of the page has to draw again.
    void changed(const PageChange &change);

private:
    // Where a styled object draws: its box (members included) grown by how far its style
    // draws beyond it. The style is read only when the object tells of it; the box and
    // whether it is shown follow the scene's reports.
    struct Covered
    {
        QPointer<CBaseObject> object;
        QRectF box;
        double margin = 0;
        bool shown = false;
        QRectF reach() const
        {
            return shown ? box.adjusted(-margin, -margin, margin, margin) : QRectF();
        }
    };

    // How a picture's tiles lie: pixels of the page at scaleX × scaleY (a view's at one scale,
    // a picture stretched to a size of its own apart), cut at area where it is a picture of its
    // own (a view's are cut at the page by the renderer), skip left out. A part is composed
    // with margin pixels around it: a view's tiles compose alone as they do together, while a
    // picture stretched to its own size rounds its scaled edges where its render ends. Composed
    // while a stroke paints, what a picture of its own composes is provisional.
    struct Grid
    {
        double scaleX = 1;
        double scaleY = 1;
        bool stretched = false;
        QRect area;
        int margin = 0;
        QList<QGraphicsItem *> skip;
        bool stroking = false;
    };
    // Each tile over pixels (at the grid's scale) in rows, found or made and its stale part
    // within pixels composed again, handed to use with its rectangle and the part of it within
    // pixels (the rest may be stale); false when a tile cannot be made.
    bool eachTile(const QRect &pixels, const Grid &grid,
                  const std::function<void(const QRect &tileRect, const QRect &shown, const QImage &image)> &use);
    CTileBudget::Key keyOf(const Grid &grid, int column, int row) const;
    // The one rule for a tile's stale part within what the picture shows (wanted): its
    // bounding rectangle composed with the grid's margin, so that its edges come out as the
    // picture composed whole draws them, into the tile's own buffer.
    void composeStale(CTileBudget::Tile *tile, const QRect &tileRect, const QRect &wanted, const Grid &grid);
    // Where the pool's helpers are free and the layers mixed over them pay for it (GroupCostInLayers),
    // the missing or wholly stale tiles of span (columns and rows) are composed a rectangle of
    // them at a time, and each copies its square into its own buffer: a tile alone is too small
    // to hand a wide layer's mixing out.
    void composeTogether(const QRect &span, const Grid &grid);
    // Objects drawn over area (page coordinates) that are mixed in bands: a picture in a mode,
    // a mask, a clip, a style, a group, an adjustment.
    int mixedLayers(const QRectF &area, const QList<QGraphicsItem *> &skip) const;
    void sceneChanged(const QList<QRectF> &rects);
    static ViewsMaker &viewsMaker();
    // The views' half, made once; null in a program without views.
    IPageViews *views();
    // Changes the scene has not reported yet come in first: no tile is shown stale.
    void takeInChanges();
    // obj's entry, or null.
    Covered *coveredOf(const CBaseObject *obj);
    // A styled object's reach moved from was to is: both are composed again.
    void reachMoved(const Covered &was, const Covered &is);
    // Objects left out of the picture; one that comes back in or goes out is composed again.
    QList<QGraphicsItem *> drawnByThemselves();

    IVdPage *m_page;
    QGraphicsScene *m_scene;
    std::unique_ptr<IPageViews> m_views;
    quint32 m_serial;
    qint64 m_composedPixels = 0;
    // The object last left out of the picture, which goes back in when it is done.
    QPointer<CBaseObject> m_leftOut;
    // The objects whose style draws beyond their box: the scene reports boxes alone, and a
    // style that shrinks or goes leaves its old reach to compose again.
    QVector<Covered> m_covered;
    // Reaches composed again since the scene last reported, which its report takes along.
    QList<QRectF> m_reached;
    double m_widestReach = 0;
    qint64 m_stylesRead = 0;
    // The page's rectangle the tiles were cut at.
    QRectF m_pageRect;
};
