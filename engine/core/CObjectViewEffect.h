#pragma once

#include <QGraphicsEffect>

class CBaseObject;
class QImage;

// The one effect an object's item carries in views, doing what renders do: a layer
// style, a layer mask, a clipping base drawing its clipped objects (a clipped object
// draws nothing of its own), a group that is not pass-through drawing its members through
// one buffer with its opacity applied once, a pass-through group below full opacity fading
// what its members make of the backdrop, and a blend mode mixing with what lies below.
class CObjectViewEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit CObjectViewEffect(CBaseObject *obj);

    // Gives obj the effect while any of the above applies to it, takes it away when none
    // does; the style's reach grows the area views repaint.
    static void updateFor(CBaseObject *obj);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    // Whether obj draws through its own buffer (rather than straight, or with its style).
    static bool composited(CBaseObject *obj);
    static bool needed(CBaseObject *obj);
    void setMargin(int margin);
    // A pass-through group below full opacity, as renders draw it.
    void drawFadedGroup(QPainter *painter);
    // obj's own pixels in device space at offset; opacity: what drawing them still applies.
    QImage ownLayer(QPainter *painter, QPoint &offset, double &opacity);

    CBaseObject *m_obj; // owns this effect through its item
    int m_margin = 0;
};
