#pragma once

#include <QGraphicsEffect>

class CBaseObject;

// Shows an object's layer style in views: the item draws through its styled layer, and
// the area repainted around it grows by what the style draws outside.
class CLayerStyleViewEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit CLayerStyleViewEffect(CBaseObject *obj, QObject *parent = nullptr);

    QRectF boundingRectFor(const QRectF &rect) const override;
    // The style's reach moved: views repaint the new area.
    void setMargin(int margin);

protected:
    void draw(QPainter *painter) override;

private:
    CBaseObject *m_obj; // owns this effect through its item
    int m_margin = 0;
};
