#pragma once

#include "IPageViews.h"

class QGraphicsScene;

// The canvas's half of a page's composed picture: the scene's views, which of them are
// shown, and their repaints.
class CPageViews : public IPageViews
{
public:
    explicit CPageViews(QGraphicsScene *scene);

    // Every page's compositor takes its views' half from here from now on.
    static void install();

    void takeInChanges() override;
    void repaint(const QList<QRectF> &areas) override;
    void painted(const QPaintDevice *device, const QRect &visibleTiles, const QRect &pageTiles) override;

private:
    QGraphicsScene *m_scene; // owns the compositor that owns this
};
