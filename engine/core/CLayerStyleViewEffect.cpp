/*
 * Draws an item through its styled layer, or plainly when that reports failure, and widens the
 * item's repaint area by a margin kept in page pixels.
 */
#include "CLayerStyleViewEffect.h"

#include "CBaseObject.h"
#include "CStyledLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CLayerStyleViewEffect::CLayerStyleViewEffect(CBaseObject *obj, QObject *parent) : QGraphicsEffect(parent), m_obj(obj) {}

QRectF CLayerStyleViewEffect::boundingRectFor(const QRectF &rect) const
{
    // The margin is in page pixels; the item may be scaled.
    const double scale = std::sqrt(std::abs(m_obj->sceneTransform().determinant()));
    // A margin of 10 on an item scaled by 2 gives 10 / 2 + 1 = 6 item units; the floor keeps a
    // collapsed item from dividing by zero.
    const double m = m_margin / std::max(1e-6, scale) + 1;
    return rect.adjusted(-m, -m, m, m);
}

void CLayerStyleViewEffect::setMargin(int margin)
{
    if (margin == m_margin)
        return;
    m_margin = margin;
    // Without this, Qt would keep using the area from the old margin.
    updateBoundingRect();
}

void CLayerStyleViewEffect::draw(QPainter *painter)
{
    const QTransform pageToDevice = m_obj->sceneTransform().inverted() * painter->worldTransform();
    if (!CStyledLayer::draw(m_obj, painter, pageToDevice))
        drawSource(painter);
}
