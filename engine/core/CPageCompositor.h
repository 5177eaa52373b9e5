#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

class CBaseObject;
class IVdPage;
class QGraphicsItem;
class QGraphicsScene;
class QPainter;

// The page's picture as its views show it: the page renderer's composite over a clear
// page (background, then every object with its mode, opacity, mask, clipping, group and
// style), kept in tiles at each view's scale (zoomed in, at the page's own, enlarged when
// shown) and composed again only where the scene reports a change. Views draw it over their
// own backdrop; overlays stay items above it.
class CPageCompositor : public QObject
{
    Q_OBJECT

public:
    // Tiles are squares of this many pixels of the composed picture: device pixels, or
    // page pixels where the view is zoomed in.
    static constexpr int TileSide = 256;

    CPageCompositor(IVdPage *page, QGraphicsScene *scene);
    ~CPageCompositor() override;

    // The picture over exposed (scene coordinates), the painter mapping the scene onto a
    // view; an object that draws itself in views (a text being typed) is left out.
    void drawView(QPainter *painter, const QRectF &exposed);
    // The picture of area composed afresh, the painter mapping page pixels to its device.
    static void drawComposed(IVdPage *page, QPainter *painter, const QRectF &area);
    // Pixels inside rect (scene coordinates) are composed again before they are next shown.
    void invalidate(const QRectF &rect);
    void invalidateAll();
    // Device pixels composed so far: what a change costs.
    qint64 composedPixels() const { return m_composedPixels; }

private:
    void sceneChanged(const QList<QRectF> &rects);
    // How far the widest layer style on the page draws beyond its object.
    double styleReach() const;
    // Objects left out of the picture; one that comes back in or goes out is composed again.
    QList<QGraphicsItem *> drawnByThemselves();

    IVdPage *m_page;
    QGraphicsScene *m_scene;
    quint32 m_serial;
    qint64 m_composedPixels = 0;
    // The object last left out of the picture, which goes back in when it is done.
    QPointer<CBaseObject> m_leftOut;
};
