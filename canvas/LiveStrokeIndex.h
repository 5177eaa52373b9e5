#pragma once

#include <QHash>
#include <QPainterPath>
#include <QPolygonF>
#include <QVector>

// The segments of a polyline being drawn, bucketed by area, so that repainting a small
// area strokes only the segments that reach it instead of the whole line.
class LiveStrokeIndex
{
public:
    void clear();
    // Indexes the segments added to `points` since the last call; starts over when the
    // points got fewer.
    void update(const QPolygonF &points);
    // The segments that come within `margin` of `area`, as one path (so overlaps are
    // filled once, as when the whole line is stroked). False when the area is too large
    // for the index to help.
    bool pathNear(const QPolygonF &points, const QRectF &area, double margin, QPainterPath &path) const;

private:
    QHash<quint64, QVector<int>> m_cells;
    QVector<int> m_wide;
    int m_indexed = 0;
};
