#pragma once

#include <QPointF>

// Turns stroke points into a chain of cubic Bezier segments while they arrive.
class CStrokeSmoother
{
public:
    explicit CStrokeSmoother(double factor);

    // A segment: first control point, second control point, end point.
    struct Segment
    {
        QPointF control1;
        QPointF control2;
        QPointF end;
    };

    int begin(QPointF p0, QPointF p1);
    int next(QPointF p, Segment &segment);
    int finish(Segment &segment);

    double factor() const { return m_factor; }
    QPointF pendingControlPoint() const { return m_pending; }

private:
    double m_factor;
    QPointF m_previous;
    QPointF m_pending;
    QPointF m_controlBeforeCurrent;
    QPointF m_current;
};
