#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QPainter;

// Draws the level labels "(x,y)" of a curve's key nodes: below the node, above it near
// the item's bottom edge, always inside the item's left and right edges.
class CSplineKeysDspHelper {
public:
    void setItemRect(const QRect& rect) { m_itemRect = rect; }
    QRect itemRect() const { return m_itemRect; }

    // Item points and level values of the same nodes, in the same order; the selected
    // node's label is drawn last, in red.
    void draw(QPainter& painter, const QList<QPoint>& itemPoints, const QList<QPoint>& levels, int selected) const;

    // Where a label of that size goes for a node at the item point.
    QRect labelRect(const QPoint& node, const QSize& labelSize) const;

private:
    QRect m_itemRect;
};
