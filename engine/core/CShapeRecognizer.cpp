#include "CShapeRecognizer.h"

#include <QLineF>
#include <algorithm>
#include <limits>
#include <QRectF>
#include <QtMath>
#include <cmath>

namespace {

constexpr int kSamples = 96;
constexpr int kEllipsePoints = 64;
// A stroke whose ends meet within this share of its size is closed.
constexpr double kClosedGap = 0.2;
// A line's chord must be this share of its length at least.
constexpr double kStraightness = 0.9;
// Mean distance from the fitted outline, as a share of the smaller side, that scores 0.
constexpr double kZeroScoreError = 0.2;

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    if (len2 <= 0.0)
        return QLineF(p, a).length();
    const double t = qBound(0.0, QPointF::dotProduct(p - a, ab) / len2, 1.0);
    return QLineF(p, a + t * ab).length();
}

double distanceToPolygon(QPointF p, const QVector<QPointF> &corners)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < corners.size(); ++i)
        best = qMin(best, distanceToSegment(p, corners.at(i), corners.at((i + 1) % corners.size())));
    return best;
}

double pathLength(const QVector<QPointF> &points)
{
    double length = 0.0;
    for (int i = 1; i < points.size(); ++i)
        length += QLineF(points.at(i - 1), points.at(i)).length();
    return length;
}

// Evenly spaced points along the stroke, so dense stretches do not weigh more.
QVector<QPointF> resample(const QVector<QPointF> &points, double length)
{
    QVector<QPointF> out{points.first()};
    const double step = length / (kSamples - 1);
    double carried = 0.0;
    for (int i = 1; i < points.size(); ++i) {
        QPointF a = points.at(i - 1);
        const QPointF b = points.at(i);
        double segment = QLineF(a, b).length();
        while (carried + segment >= step && segment > 0.0) {
            const double t = (step - carried) / segment;
            a = a + t * (b - a);
            out.append(a);
            segment = QLineF(a, b).length();
            carried = 0.0;
        }
        carried += segment;
    }
    if (out.size() < kSamples)
        out.append(points.last());
    return out;
}

double scoreOf(double meanError, double side) { return qBound(0.0, 1.0 - meanError / (kZeroScoreError * side), 1.0); }

double meanDistance(const QVector<QPointF> &samples, const QVector<QPointF> &corners)
{
    double sum = 0.0;
    for (const QPointF &p : samples)
        sum += distanceToPolygon(p, corners);
    return sum / samples.size();
}

QVector<QPointF> closedOf(QVector<QPointF> corners)
{
    corners.append(corners.first());
    return corners;
}

// The triangle of largest area through stroke points.
QVector<QPointF> largestTriangle(const QVector<QPointF> &samples)
{
    int a = 0, b = 0;
    double far = -1.0;
    for (int i = 0; i < samples.size(); ++i)
        for (int j = i + 1; j < samples.size(); ++j) {
            const double d = QLineF(samples.at(i), samples.at(j)).length();
            if (d > far) {
                far = d;
                a = i;
                b = j;
            }
        }
    int c = 0;
    double height = -1.0;
    for (int k = 0; k < samples.size(); ++k) {
        const double d = distanceToSegment(samples.at(k), samples.at(a), samples.at(b));
        if (d > height) {
            height = d;
            c = k;
        }
    }
    QVector<int> order{a, b, c};
    std::sort(order.begin(), order.end());
    return {samples.at(order.at(0)), samples.at(order.at(1)), samples.at(order.at(2))};
}

} // namespace

bool CShapeRecognizer::recognize(const QVector<QPointF> &stroke, Result &result)
{
    result = Result();
    if (stroke.size() < kMinPoints)
        return false;
    for (const QPointF &p : stroke)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    const double length = pathLength(stroke);
    if (length <= 0.0)
        return false;
    const QVector<QPointF> samples = resample(stroke, length);
    double left = samples.first().x(), right = left, top = samples.first().y(), bottom = top;
    for (const QPointF &p : samples) {
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        top = qMin(top, p.y());
        bottom = qMax(bottom, p.y());
    }
    const QRectF box(QPointF(left, top), QPointF(right, bottom));
    const double bigSide = qMax(box.width(), box.height());
    const double gap = QLineF(stroke.first(), stroke.last()).length();

    if (gap > kClosedGap * bigSide) {
        // Open: a line or nothing.
        const double chord = gap;
        if (chord / length < kStraightness)
            return false;
        double deviation = 0.0;
        for (const QPointF &p : samples)
            deviation += distanceToSegment(p, stroke.first(), stroke.last());
        result.kind = Line;
        result.score = scoreOf(deviation / samples.size(), chord / 2.0);
        result.shape = {stroke.first(), stroke.last()};
        return result.score >= kMinScore;
    }

    const double side = qMin(box.width(), box.height());
    if (side <= 0.0)
        return false;
    // Closed: the best of the three closed fits.
    const QVector<QPointF> rect{box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    const double rectScore = scoreOf(meanDistance(samples, rect), side);

    double ellipseError = 0.0;
    const QPointF c = box.center();
    const double a = box.width() / 2.0, b = box.height() / 2.0;
    for (const QPointF &p : samples) {
        const QPointF d = p - c;
        const double r = std::hypot(d.x() / a, d.y() / b);
        ellipseError += std::abs(r - 1.0) * qMin(a, b);
    }
    const double ellipseScore = scoreOf(ellipseError / samples.size(), side);

    const QVector<QPointF> triangle = largestTriangle(samples);
    const double triangleScore = scoreOf(meanDistance(samples, triangle), side);

    if (rectScore >= ellipseScore && rectScore >= triangleScore) {
        result.kind = Rectangle;
        result.score = rectScore;
        result.shape = closedOf(rect);
    } else if (ellipseScore >= triangleScore) {
        result.kind = Ellipse;
        result.score = ellipseScore;
        for (int i = 0; i < kEllipsePoints; ++i) {
            const double t = 2.0 * M_PI * i / kEllipsePoints;
            result.shape.append(c + QPointF(a * std::cos(t), b * std::sin(t)));
        }
        result.shape = closedOf(result.shape);
    } else {
        result.kind = Triangle;
        result.score = triangleScore;
        result.shape = closedOf(triangle);
    }
    return result.score >= kMinScore;
}
