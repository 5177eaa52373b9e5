#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QSize>

class PsdStream;

// A layer's outline: the path records of its vector-mask block, kept as read so that a
// write gives the same path back.
struct PSDVectorMask {
    static constexpr quint32 kInverted = 0x01;
    static constexpr quint32 kUnlinked = 0x02;
    static constexpr quint32 kDisabled = 0x04;

    quint32 flags = 0;
    // 26 bytes each.
    QByteArray records;

    bool inverted() const { return flags & kInverted; }
    bool disabled() const { return flags & kDisabled; }
    bool operator==(const PSDVectorMask &o) const { return flags == o.flags && records == o.records; }
};

namespace PsdVectorMask {

// The block's bytes (version, flags, records); false when they are not a vector mask.
bool read(PsdStream &s, PSDVectorMask &mask);
QByteArray write(const PSDVectorMask &mask);

// Whether the outline has a point anywhere: without one it shows (or hides) the same
// wherever it lies, and a move changes nothing of it.
bool hasKnots(const PSDVectorMask &mask);

// How much of each pixel of `area` (page pixels) the outline covers, 0..255 and smoothed
// at its edges, on a page of pageSize: sub-paths combined, subtracted, intersected or
// excluded as the records say, inverted when the mask is. Grayscale8 of area's size; null
// for an empty area.
QImage rasterise(const PSDVectorMask &mask, const QSize &pageSize, const QRect &area);

// The outline as one path in page pixels, its shapes met as the records say (inversion
// aside): the line a stroke follows.
QPainterPath outline(const PSDVectorMask &mask, const QSize &pageSize);

// The outline moved by offset (page pixels) on a page of pageSize: every knot's three points
// move, nothing else changes. With keepEdges, a point on or past a page edge that the move
// leaves stays where it is.
PSDVectorMask moved(const PSDVectorMask &mask, const QPoint &offset, const QSize &pageSize, bool keepEdges = false);

} // namespace PsdVectorMask
