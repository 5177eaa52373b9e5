/*
 * Lets the owner's callback paint the strip, with the painter shifted so that owner coordinates
 * fall on the strip's own pixels.
 */
#include "CRulerStrip.h"

#include <QPainter>

CRulerStrip::CRulerStrip(const Painter &paintRulers, const QColor &background, QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_paintRulers(paintRulers)
{
    setFillColor(background);
    setOpaquePainting(true);
}

void CRulerStrip::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The owner draws in its own coordinates.
    painter->translate(-position());
    m_paintRulers(painter);
}
