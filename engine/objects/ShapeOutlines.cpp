/*
 * Builds painter paths for shapes that stretch with the frame they are given. Shapes with straight
 * edges compute their corner points and pass them to polygon, either directly or through
 * fractions, while the round ones use Qt's own rectangle, ellipse and arc calls. The functions
 * keep no state, and y grows downwards as on the page.
 */
#include "ShapeOutlines.h"

#include <QtMath>

namespace ShapeOutlines {

namespace {

// Qt counts degrees anticlockwise from three o'clock, so the arc runs from 30 to 330 and leaves a
// gap of 60 degrees on the right.
constexpr double kArcStart = 30.0;
constexpr double kArcSpan = 300.0;
constexpr double kCornerFraction = 0.2;
constexpr double kStarInner = 0.4;

QRectF centredSquare(const QRectF &r)
{
    // A frame of 100 by 40 at (0, 0) gives a square of side 40 at (30, 0).
    const double side = qMin(r.width(), r.height());
    return QRectF(r.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
}

} // namespace

QPainterPath polygon(const QVector<QPointF> &points, bool closed)
{
    QPainterPath path;
    // Without points there is no first one to start from, so the path stays empty.
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath fractions(const QRectF &r, std::initializer_list<QPointF> points, bool closed)
{
    QVector<QPointF> mapped;
    for (const QPointF &f : points)
        mapped.append(QPointF(r.left() + f.x() * r.width(), r.top() + f.y() * r.height()));
    return polygon(mapped, closed);
}

QPainterPath rectangle(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

QPainterPath roundedRectangle(const QRectF &r)
{
    QPainterPath path;
    // The shorter side sets one radius for both directions, which keeps the corners round: 100 by
    // 40 gives 8.
    const double radius = qMin(r.width(), r.height()) * kCornerFraction;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath ellipse(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r);
    return path;
}

QPainterPath circle(const QRectF &r) { return ellipse(centredSquare(r)); }
QPainterPath square(const QRectF &r) { return rectangle(centredSquare(r)); }

QPainterPath arc(const QRectF &r)
{
    QPainterPath path;
    // Moving to the start first avoids a line from the path's initial position to the arc.
    path.arcMoveTo(r, kArcStart);
    path.arcTo(r, kArcStart, kArcSpan);
    return path;
}

QPainterPath chord(const QRectF &r)
{
    QPainterPath path = arc(r);
    path.closeSubpath();
    return path;
}

QPainterPath sector(const QRectF &r)
{
    QPainterPath path;
    // Starting at the centre makes arcTo draw the first radius; closing the path adds the second.
    path.moveTo(r.center());
    path.arcTo(r, kArcStart, kArcSpan);
    path.closeSubpath();
    return path;
}

QPainterPath regular(const QRectF &r, int sides)
{
    QVector<QPointF> points;
    for (int i = 0; i < sides; ++i) {
        // The first corner is at the top and the others follow clockwise. Four sides in a frame of
        // 100 by 40 at (0, 0) give (50, 0), (100, 20), (50, 40) and (0, 20).
        const double a = -M_PI / 2.0 + 2.0 * M_PI * i / sides;
        points.append(QPointF(r.center().x() + r.width() / 2.0 * std::cos(a),
                              r.center().y() + r.height() / 2.0 * std::sin(a)));
    }
    return polygon(points, true);
}

QPainterPath star(const QRectF &r, int tips)
{
    QVector<QPointF> points;
    for (int i = 0; i < tips * 2; ++i) {
        const double a = -M_PI / 2.0 + M_PI * i / tips;
        // Even points are tips on the frame's ellipse, odd ones the notches at 0.4 of that
        // distance. Five tips make ten points, 36 degrees apart.
        const double k = i % 2 ? kStarInner : 1.0;
        points.append(QPointF(r.center().x() + k * r.width() / 2.0 * std::cos(a),
                              r.center().y() + k * r.height() / 2.0 * std::sin(a)));
    }
    return polygon(points, true);
}

QPainterPath arrow(const QRectF &r)
{
    // The shaft fills the height from 0.3 to 0.7 and the head begins at 0.6 of the width, with its
    // tip at the middle of the right edge.
    return fractions(r, {{0, 0.3}, {0.6, 0.3}, {0.6, 0}, {1, 0.5}, {0.6, 1}, {0.6, 0.7}, {0, 0.7}}, true);
}

QPainterPath doubleArrow(const QRectF &r)
{
    return fractions(r,
                     {{0, 0.5}, {0.3, 0}, {0.3, 0.3}, {0.7, 0.3}, {0.7, 0}, {1, 0.5}, {0.7, 1}, {0.7, 0.7},
                      {0.3, 0.7}, {0.3, 1}},
                     true);
}

QPainterPath cross(const QRectF &r)
{
    constexpr double a = 1.0 / 3.0, b = 2.0 / 3.0;
    return fractions(r, {{a, 0}, {b, 0}, {b, a}, {1, a}, {1, b}, {b, b}, {b, 1}, {a, 1}, {a, b}, {0, b}, {0, a}, {a, a}},
                     true);
}

} // namespace ShapeOutlines
