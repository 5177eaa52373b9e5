/*
 * Joins points smoothly by fitting control points around the middle one of three neighbours. The
 * output therefore runs one point behind the input: next returns the segment that ends at the
 * point before the new one, and finish returns the last. begin must come first.
 */
#include "CStrokeSmoother.h"

#include "StrokeGeometry.h"

CStrokeSmoother::CStrokeSmoother(double factor) : m_factor(factor) {}

int CStrokeSmoother::begin(QPointF p0, QPointF p1)
{
    if (p0 == p1)
        return StrokeGeometry::kPointsCoincide;
    m_previous = p0;
    m_current = p1;
    // The first point has no neighbour before it, so one is extrapolated: (0, 0) and (10, 0) give
    // (-5, 0).
    const QPointF virtualPoint = p0 + (p0 - p1) / 2.0;
    QPointF before;
    QPointF after;
    if (StrokeGeometry::computeControlPoints(virtualPoint, p0, p1, m_factor, before, after) == StrokeGeometry::kSuccess)
        m_pending = after;
    return StrokeGeometry::kSuccess;
}

int CStrokeSmoother::next(QPointF p, Segment &segment)
{
    QPointF before;
    QPointF after;
    // On failure nothing has changed yet, so the caller can drop this point and go on.
    if (StrokeGeometry::computeControlPoints(m_previous, m_current, p, m_factor, before, after)
        != StrokeGeometry::kSuccess)
        return StrokeGeometry::kPointsCoincide;
    segment = Segment{m_pending, before, m_current};
    m_pending = after;
    m_controlBeforeCurrent = before;
    m_previous = m_current;
    m_current = p;
    return StrokeGeometry::kSuccess;
}

int CStrokeSmoother::finish(Segment &segment)
{
    const QPointF virtualPoint = m_current + (m_current - m_previous) / 2.0;
    QPointF before;
    QPointF after;
    if (StrokeGeometry::computeControlPoints(m_previous, m_current, virtualPoint, m_factor, before, after)
        != StrokeGeometry::kSuccess)
        return StrokeGeometry::kPointsCoincide;
    segment = Segment{m_pending, before, m_current};
    return StrokeGeometry::kSuccess;
}
