/*
 * Holds a grid of displacement vectors over a picture and redraws the picture bent by them. reset
 * sizes the grid and has to come first; dab changes the nodes under a brush and returns the area
 * to redraw; warp repaints such an area through displacement. Dabs alter the grid alone, so each
 * warp resamples the source it is given just once, however many dabs came before.
 */
#include "LiquefyMesh.h"

#include "FxBands.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace Fx {

namespace {

// Strength of one dab at full amplitude: a twirl turns by this many radians, a pinch or
// bloat pulls by this part of the distance to the centre.
constexpr double kTwirlStep = 0.12;
constexpr double kPinchStep = 0.08;

// Smooth fall-off from 1 at the centre to 0 at the rim.
double falloff(double distance, double radius)
{
    // With a radius of 80, a distance of 40 gives (1 − 0.25)² = 0.5625. The rim test also keeps a
    // radius of zero from reaching the division.
    if (distance >= radius)
        return 0.0;
    const double t = 1.0 - (distance * distance) / (radius * radius);
    return t * t;
}

} // namespace

bool LiquefyMesh::kindFromName(const QString &name, Kind &kind)
{
    static const struct {
        const char *name;
        Kind kind;
    } names[] = {{"push", Push},   {"twirl-left", TwirlLeft}, {"twirl-right", TwirlRight},
                 {"pinch", Pinch}, {"bloat", Bloat},          {"restore", Restore}};
    for (const auto &entry : names)
        if (name == QLatin1String(entry.name)) {
            kind = entry.kind;
            return true;
        }
    return false;
}

void LiquefyMesh::reset(const QSize &picture)
{
    m_picture = picture.isEmpty() ? QSize() : picture;
    // Rounds the cells up and adds one, as nodes sit on both ends: with cells of 16, a width of
    // 100 would give 7 cells and 8 columns, the last at 112, so the whole picture lies between
    // nodes.
    m_cols = m_picture.isEmpty() ? 0 : (m_picture.width() + kCell - 1) / kCell + 1;
    m_rows = m_picture.isEmpty() ? 0 : (m_picture.height() + kCell - 1) / kCell + 1;
    m_nodes.assign(size_t(m_cols) * size_t(m_rows), QPointF());
}

QRect LiquefyMesh::dab(Kind kind, QPointF centre, double radius, double strength, QPointF delta, bool reverse)
{
    if (m_nodes.empty() || radius <= 0.0 || strength <= 0.0)
        return QRect();
    // Kinds are swapped before the angle is worked out, since its sign depends on the kind.
    // Restore has no opposite.
    if (reverse) {
        switch (kind) {
        case Push: delta = -delta; break;
        case TwirlLeft: kind = TwirlRight; break;
        case TwirlRight: kind = TwirlLeft; break;
        case Pinch: kind = Bloat; break;
        case Bloat: kind = Pinch; break;
        case Restore: break;
        }
    }
    const int c0 = std::max(0, int(std::floor((centre.x() - radius) / kCell)));
    const int c1 = std::min(m_cols - 1, int(std::ceil((centre.x() + radius) / kCell)));
    const int r0 = std::max(0, int(std::floor((centre.y() - radius) / kCell)));
    const int r1 = std::min(m_rows - 1, int(std::ceil((centre.y() + radius) / kCell)));
    if (c0 > c1 || r0 > r1)
        return QRect();
    const double angle = (kind == TwirlLeft ? -1.0 : 1.0) * kTwirlStep * strength;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const QPointF node(c * kCell, r * kCell);
            const QPointF offset = node - centre;
            const double distance = std::hypot(offset.x(), offset.y());
            if (distance >= radius)
                continue;
            QPointF &d = m_nodes[size_t(r) * size_t(m_cols) + size_t(c)];
            const double f = falloff(distance, radius) * strength;
            switch (kind) {
            case Push:
                d += delta * f;
                break;
            case TwirlLeft:
            case TwirlRight: {
                // angle already holds the strength, so the plain fall-off is used; f would count
                // it twice. At strength 1 and half the radius the turn is 0.12 · 0.5625 = 0.0675
                // radians.
                const double a = angle * falloff(distance, radius);
                const QPointF turned(offset.x() * std::cos(a) - offset.y() * std::sin(a),
                                     offset.x() * std::sin(a) + offset.y() * std::cos(a));
                d += turned - offset;
                break;
            }
            // offset points away from the centre, so subtracting it draws the picture inward. At
            // strength 1, a node 40 pixels out in a radius of 80 moves 40 · 0.08 · 0.5625 = 1.8
            // pixels.
            case Pinch:
                d -= offset * (kPinchStep * f);
                break;
            case Bloat:
                d += offset * (kPinchStep * f);
                break;
            case Restore:
                // The whole disc of the brush: at full amplitude the displacement is gone.
                d *= 1.0 - strength;
                break;
            }
        }
    }
    // Pixels between changed nodes and their neighbours follow them.
    const QRect changed(QPoint((c0 - 1) * kCell, (r0 - 1) * kCell), QPoint((c1 + 1) * kCell, (r1 + 1) * kCell));
    return changed.intersected(QRect(QPoint(0, 0), m_picture));
}

// Bilinear mix of the four nodes around the point; positions outside the grid take the values at
// its edge.
QPointF LiquefyMesh::displacement(double x, double y) const
{
    if (m_nodes.empty())
        return QPointF();
    const double gx = std::clamp(x / kCell, 0.0, double(m_cols - 1));
    const double gy = std::clamp(y / kCell, 0.0, double(m_rows - 1));
    const int c0 = int(gx), r0 = int(gy);
    // On the last column or row the neighbour is the node itself, with weight 0, so no read goes
    // past the grid.
    const int c1 = std::min(c0 + 1, m_cols - 1), r1 = std::min(r0 + 1, m_rows - 1);
    const double fx = gx - c0, fy = gy - r0;
    const auto at = [this](int c, int r) { return m_nodes[size_t(r) * size_t(m_cols) + size_t(c)]; };
    return at(c0, r0) * ((1 - fx) * (1 - fy)) + at(c1, r0) * (fx * (1 - fy)) + at(c0, r1) * ((1 - fx) * fy)
           + at(c1, r1) * (fx * fy);
}

// Writes only the part of rect inside both pictures. source must have the size given to reset and
// must not be target itself, as it is still read while target is written.
void LiquefyMesh::warp(const QImage &source, QImage &target, const QRect &rect, bool halfResolution) const
{
    const QRect area = rect.intersected(source.rect()).intersected(target.rect());
    if (area.isEmpty() || source.size() != m_picture || source.depth() != 32 || target.depth() != 32)
        return;
    const auto pixelAt = [&](int x, int y) {
        const QPointF d = displacement(x, y);
        if (d.isNull())
            return reinterpret_cast<const QRgb *>(source.constScanLine(y))[x];
        // Looks backwards: a displacement of +10 in x shows the pixel from 10 to the left, so the
        // content moves right.
        return sampleClamped(source, x - d.x(), y - d.y());
    };
    if (halfResolution) {
        // One sample fills a block of two by two, about a quarter of the work; the tests against
        // right and bottom cut the block at an odd edge.
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            QRgb *row = reinterpret_cast<QRgb *>(target.scanLine(y));
            QRgb *next = y + 1 <= area.bottom() ? reinterpret_cast<QRgb *>(target.scanLine(y + 1)) : nullptr;
            for (int x = area.left(); x <= area.right(); x += 2) {
                const QRgb p = pixelAt(x, y);
                row[x] = p;
                if (x + 1 <= area.right())
                    row[x + 1] = p;
                if (next) {
                    next[x] = p;
                    if (x + 1 <= area.right())
                        next[x + 1] = p;
                }
            }
        }
        return;
    }
    // bits() detaches a shared image, so it is called once before the rows; each callback then
    // writes its own row alone.
    uchar *bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    forRows(area.height(), nullptr, [&](int i) {
        const int y = area.top() + i;
        QRgb *row = reinterpret_cast<QRgb *>(bits + stride * y);
        for (int x = area.left(); x <= area.right(); ++x)
            row[x] = pixelAt(x, y);
    });
}

} // namespace Fx
