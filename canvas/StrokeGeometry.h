#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QVector>

// Plane geometry of free-hand strokes: input averaging, Bezier control points and
// the search for the first place where a stroke crosses itself.
namespace StrokeGeometry {

constexpr int kSuccess = 1;
constexpr int kPointsCoincide = -100;

double weightedAverage(const double *values, int n, const double *weights);

// Control points before and after b on the smoothed curve through a, b, c.
int computeControlPoints(QPointF a, QPointF b, QPointF c, double factor, QPointF &before, QPointF &after);

// Weighted average of the six input positions from index start on (clamped into the
// list; the newest weighs most), in single precision.
QPointF averagedInput(const QPolygonF &input, int start);

// The averaged position of the newest input.
QPointF smoothedInputPoint(const QPolygonF &input);

// The six points that end a stroke exactly on its newest input.
QVector<QPointF> releaseTail(const QPolygonF &input);

bool segmentsCross(QPointF a1, QPointF a2, QPointF b1, QPointF b2, QPointF &cross);

// First pair of non-adjacent segments that cross: segment k runs from point k to k + 1.
bool findCrossPoint(const QVector<QPointF> &points, QPointF &cross, int &k, int &i);

} // namespace StrokeGeometry
