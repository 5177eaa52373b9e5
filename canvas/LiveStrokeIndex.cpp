/*
 * Sorts the segments of a growing polyline into a grid of square cells, where segment i runs from
 * point i to point i + 1. Only segment numbers are stored, so update and pathNear must be given
 * the same points, and update has to run after points are added and before a query. A query
 * gathers candidates from the cells under the enlarged area plus the wide list, then clips each
 * one exactly.
 */
#include "LiveStrokeIndex.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCell = 64.0;
// A segment over more cells than this is kept in a list checked on every query.
constexpr int kMaxCellsPerSegment = 64;
// Beyond this many cells a query answers "draw everything".
constexpr qint64 kMaxQueryCells = 1024;

// Rounds down instead of towards zero, so -10 falls in cell -1 and not in cell 0 together with
// +10.
int cellOf(double v) { return int(std::floor(v / kCell)); }

// The cast to quint32 keeps a negative cy from spreading its sign bits over the cx half of the
// key.
quint64 key(int cx, int cy) { return (quint64(quint32(cx)) << 32) | quint32(cy); }

QRectF segmentBounds(const QPolygonF &points, int i) { return QRectF(points.at(i), points.at(i + 1)).normalized(); }

// True when the segment a–b passes through `rect` (Liang–Barsky clipping).
bool segmentCrosses(QPointF a, QPointF b, const QRectF &rect)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
    double enter = 0.0, leave = 1.0;
    for (int k = 0; k < 4; ++k) {
        // The segment runs parallel to this edge, so it is out if it starts beyond the edge and
        // otherwise the edge sets no limit.
        if (p[k] == 0.0) {
            if (q[k] < 0.0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    return true;
}

} // namespace

void LiveStrokeIndex::clear()
{
    m_cells.clear();
    m_wide.clear();
    m_indexed = 0;
}

void LiveStrokeIndex::update(const QPolygonF &points)
{
    const int segments = std::max(0, int(points.size()) - 1);
    if (segments < m_indexed)
        clear();
    for (int i = m_indexed; i < segments; ++i) {
        const QRectF r = segmentBounds(points, i);
        const int x0 = cellOf(r.left()), x1 = cellOf(r.right());
        const int y0 = cellOf(r.top()), y1 = cellOf(r.bottom());
        if (qint64(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerSegment) {
            m_wide.append(i);
            continue;
        }
        // The whole bounding box is entered: a segment from (10, 10) to (130, 20) goes into cells
        // 0, 1 and 2 of row 0.
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy)
                m_cells[key(cx, cy)].append(i);
    }
    m_indexed = segments;
}

bool LiveStrokeIndex::pathNear(const QPolygonF &points, const QRectF &area, double margin, QPainterPath &path) const
{
    const QRectF reach = area.adjusted(-margin, -margin, margin, margin);
    const int x0 = cellOf(reach.left()), x1 = cellOf(reach.right());
    const int y0 = cellOf(reach.top()), y1 = cellOf(reach.bottom());
    if (qint64(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxQueryCells)
        return false;
    QVector<int> found = m_wide;
    for (int cx = x0; cx <= x1; ++cx)
        for (int cy = y0; cy <= y1; ++cy) {
            const auto it = m_cells.constFind(key(cx, cy));
            if (it != m_cells.cend())
                found += *it;
        }
    // A segment spanning several cells is found more than once. Sorting allows the duplicates to
    // be dropped and puts neighbours side by side, so that they join into one subpath below.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    path = QPainterPath();
    // Starts at -2 because -1 would make segment 0 look like a continuation and skip its moveTo.
    int previous = -2;
    for (int i : qAsConst(found)) {
        if (i + 1 >= points.size() || !segmentCrosses(points.at(i), points.at(i + 1), reach))
            continue;
        if (i != previous + 1)
            path.moveTo(points.at(i));
        path.lineTo(points.at(i + 1));
        previous = i;
    }
    return true;
}
