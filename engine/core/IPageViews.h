#pragma once

#include <QList>
#include <QRect>
#include <QRectF>

class QGraphicsScene;
class QPaintDevice;

// The views' half of a page's composed picture, which the canvas gives: which of the scene's
// views are shown and when they repaint. A render without a view goes without it.
class IPageViews
{
public:
    virtual ~IPageViews() = default;
    // The scene's pending reports of change are taken in before tiles are shown, inside a
    // view's paint, without painting a window within its own paint.
    virtual void takeInChanges() = 0;
    // The picture changed where the scene did not report it (a style's reach): the views
    // repaint there (scene coordinates).
    virtual void repaint(const QList<QRectF> &areas) = 0;
    // device, one of the views, is painted showing visibleTiles of a page of pageTiles: the
    // tile budget hears what it wants kept while it is shown.
    virtual void painted(const QPaintDevice *device, const QRect &visibleTiles, const QRect &pageTiles) = 0;
};
