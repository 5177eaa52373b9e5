#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace Fx {

// A forward-warp displacement field over a picture, held at nodes every kCell pixels:
// the warped picture shows at p the source pixel at p − D(p), D interpolated between
// nodes. Brush dabs change the nodes under the brush only; the nodes take memory in
// proportion to the picture (one node per cell), whatever the brush.
class LiquefyMesh
{
public:
    static constexpr int kCell = 8;

    enum Kind { Push, TwirlLeft, TwirlRight, Pinch, Bloat, Restore };
    // The subtype names the tool's records use; false for any other name.
    static bool kindFromName(const QString &name, Kind &kind);

    // A zero field over a picture of this size (an empty size empties the mesh).
    void reset(const QSize &picture);
    QSize pictureSize() const { return m_picture; }
    bool isEmpty() const { return m_nodes.empty(); }

    // One dab at centre (pixels), of this radius and strength 0–1; delta is the brush's
    // move since the last dab (push). reverse turns the effect round. Returns the
    // rectangle of picture pixels whose displacement changed.
    QRect dab(Kind kind, QPointF centre, double radius, double strength, QPointF delta, bool reverse);

    // The displacement at picture point (x, y).
    QPointF displacement(double x, double y) const;
    // Writes the warp of source over rect into target (both of the mesh's picture size).
    // halfResolution samples every other pixel and fills 2 × 2 blocks: the quick look
    // shown while the brush moves.
    void warp(const QImage &source, QImage &target, const QRect &rect, bool halfResolution) const;

private:
    int m_cols = 0;
    int m_rows = 0;
    QSize m_picture;
    std::vector<QPointF> m_nodes;
};

} // namespace Fx
