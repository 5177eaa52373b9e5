/*
 * Smooths pen input, derives curve control points and finds where a stroke crosses itself. The
 * input functions all go through averagedInput, which weights six neighbouring positions. The
 * crossing search tests pairs of segments by the sides their end points lie on, and computes the
 * meeting point only for a pair that passes. All functions are stateless and work on the points
 * passed in.
 */
#include "StrokeGeometry.h"

#include <QLineF>

#include <cmath>
#include <limits>

namespace StrokeGeometry {

namespace {

// The weights add up to 31, so the last position counts for 16/31, a little over half.
const double kInputWeights[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 16.0};

int orientation(QPointF from, QPointF to, QPointF p)
{
    const QPointF d = to - from;
    const QPointF e = p - from;
    // Saturated so that far-apart points keep the sign of their cross product.
    const double cross = d.x() * e.y() - d.y() * e.x();
    // The conversion to int drops fractions, so a cross product between -1 and 1 becomes 0 and
    // counts as on the line.
    return int(qBound(double(std::numeric_limits<int>::min()), cross, double(std::numeric_limits<int>::max())));
}

// Same sign bit (zero counts as positive) and not both zero: both on one side.
bool sameSide(int o1, int o2)
{
    // A zero paired with a positive value is the same side, while a zero paired with a negative
    // one is not.
    return (o1 < 0) == (o2 < 0) && !(o1 == 0 && o2 == 0);
}

} // namespace

double weightedAverage(const double *values, int n, const double *weights)
{
    double sum = 0.0;
    double weightSum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += values[i] * weights[i];
        weightSum += weights[i];
    }
    return weightSum == 0.0 ? 0.0 : sum / weightSum;
}

// Shifts the midpoints of both legs so that the line joining them passes through b, which keeps
// the curve smooth there. For (0,0), (10,0), (10,30) and factor 1, r is 0.25 and q is (6.25,
// 3.75), giving before (8.75, -3.75) and after (13.75, 11.25). When all three points coincide,
// before and after stay untouched, since r would divide by zero.
int computeControlPoints(QPointF a, QPointF b, QPointF c, double factor, QPointF &before, QPointF &after)
{
    const double l1 = QLineF(a, b).length();
    const double l2 = QLineF(b, c).length();
    if (l1 + l2 == 0.0)
        return kPointsCoincide;
    const QPointF m1 = (a + b) / 2.0;
    const QPointF m2 = (b + c) / 2.0;
    const double r = l1 / (l1 + l2);
    const QPointF q = m1 + (m2 - m1) * r;
    before = b + (m1 - q) * factor;
    after = b + (m2 - q) * factor;
    return kSuccess;
}

QPointF averagedInput(const QPolygonF &input, int start)
{
    const int n = input.size();
    if (n == 0)
        return QPointF();
    double xs[6];
    double ys[6];
    for (int j = 0; j < 6; ++j) {
        // Indices outside the list repeat its first or last point, so even a single input fills
        // all six places.
        const int index = qBound(0, start + j, n - 1);
        xs[j] = input.at(index).x();
        ys[j] = input.at(index).y();
    }
    const float x = float(weightedAverage(xs, 6, kInputWeights));
    const float y = float(weightedAverage(ys, 6, kInputWeights));
    return QPointF(x, y);
}

QPointF smoothedInputPoint(const QPolygonF &input) { return averagedInput(input, input.size() - 6); }

QVector<QPointF> releaseTail(const QPolygonF &input)
{
    QVector<QPointF> tail;
    if (input.isEmpty())
        return tail;
    // With 10 inputs the starts run from 4 to 9. The first equals smoothedInputPoint, and the last
    // has all six indices clamped to 9, which yields the newest input itself.
    for (int j = 0; j < 6; ++j)
        tail.append(averagedInput(input, input.size() - 6 + j));
    return tail;
}

bool segmentsCross(QPointF a1, QPointF a2, QPointF b1, QPointF b2, QPointF &cross)
{
    const float alpha = float(std::atan2(a1.y() - a2.y(), a1.x() - a2.x()));
    const float beta = float(std::atan2(b1.y() - b2.y(), b1.x() - b2.x()));
    // Nearly parallel directions, less than 0.01 radian apart, are never taken as a crossing.
    if (std::fabs(alpha - beta) < 0.01f)
        return false;
    // Both tests are needed: each segment's ends must lie on different sides of the line through
    // the other.
    if (sameSide(orientation(a2, a1, b1), orientation(a2, a1, b2)))
        return false;
    if (sameSide(orientation(b2, b1, a2), orientation(b2, b1, a1)))
        return false;

    const double dxa = a1.x() - a2.x();
    const double dya = a1.y() - a2.y();
    const double dxb = b1.x() - b2.x();
    const double dyb = b1.y() - b2.y();
    const double ca = a1.x() * a2.y() - a1.y() * a2.x();
    const double cb = b1.x() * b2.y() - b1.y() * b2.x();
    const double denominator = dxa * dyb - dya * dxb;
    if (denominator != 0.0) {
        cross.setX((ca * dxb - dxa * cb) / denominator);
        cross.setY((ca * dyb - dya * cb) / denominator);
    }
    return true;
}

bool findCrossPoint(const QVector<QPointF> &points, QPointF &cross, int &k, int &i)
{
    const int n = points.size();
    if (n <= 3)
        return false;
    for (int a = 0; a <= n - 4; ++a) {
        // Starts at a + 2 because neighbouring segments share a point and would meet there. The
        // lowest a wins, then the lowest b; with 4 points the only pair is 0 and 2.
        for (int b = a + 2; b <= n - 2; ++b) {
            QPointF at;
            if (segmentsCross(points.at(a), points.at(a + 1), points.at(b), points.at(b + 1), at)) {
                cross = at;
                k = a;
                i = b;
                return true;
            }
        }
    }
    return false;
}

} // namespace StrokeGeometry
