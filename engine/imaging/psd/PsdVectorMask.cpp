/*
 * Reads, writes, moves and draws a vector mask kept as a run of fixed-size path records. The
 * records stay raw bytes in the mask: moving patches coordinates in a copy, while drawing and
 * outlining first decode them into shapes with pathShapesOf. rasterise groups the shapes into
 * passes and folds the coverage of each into one 8-bit picture, whereas outline folds the shapes
 * as paths. Order matters in both, because an operation acts on the result of the shapes before
 * it.
 */
#include "PsdVectorMask.h"

#include "PsdBytes.h"
#include "PsdStream.h"

#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

constexpr quint32 kVectorMaskVersion = 3;
constexpr int kPathRecordBytes = 26;
// Path coordinates are 8.24 fixed point, as parts of the page's height and width.
constexpr double kPathUnit = 16777216.0;

// The first two bytes of a record, big-endian. The four knot kinds are decoded alike; the length
// record before them decides whether the sub-path is closed.
enum PathSelector {
    PathClosedLength = 0,
    PathClosedKnotLinked = 1,
    PathClosedKnotUnlinked = 2,
    PathOpenLength = 3,
    PathOpenKnotLinked = 4,
    PathOpenKnotUnlinked = 5,
    PathInitialFill = 8,
};

// A shape's own fill rule, after its operation; other values fill even-odd.
constexpr quint16 PathNonZeroWinding = 2;

// How a shape meets what the shapes before it drew.
enum PathOperation { PathExclude = 0, PathCombine = 1, PathSubtract = 2, PathIntersect = 3 };

struct PathKnot {
    QPointF before;
    QPointF anchor;
    QPointF after;
};

// The path may hold several sub-paths, which share one fill rule and one operation, so an inner
// one can cut a hole.
struct PathShape {
    QPainterPath path;
    int operation = PathCombine;
};

QPointF pathPointAt(const uchar *p, const QSize &page)
{
    const double y = qint32(qFromBigEndian<quint32>(p)) / kPathUnit;
    const double x = qint32(qFromBigEndian<quint32>(p + 4)) / kPathUnit;
    return QPointF(x * page.width(), y * page.height());
}

// A curve leaves an anchor by its after handle and reaches the next by that knot's before handle.
// An open path gets no curve back to its start, but closeSubpath still joins its ends with a
// straight line.
void addPathKnots(QPainterPath &path, const QVector<PathKnot> &knots, bool closed)
{
    if (knots.isEmpty())
        return;
    path.moveTo(knots.first().anchor);
    for (int i = 1; i < knots.size(); ++i)
        path.cubicTo(knots[i - 1].after, knots[i].before, knots[i].anchor);
    if (closed)
        path.cubicTo(knots.last().after, knots.first().before, knots.first().anchor);
    path.closeSubpath();
}

// The shapes in drawing order; a sub-path without an operation of its own belongs to the
// shape before it.
QVector<PathShape> pathShapesOf(const QByteArray &records, const QSize &page, bool &startFilled)
{
    QVector<PathShape> shapes;
    QVector<PathKnot> knots;
    int knotsLeft = 0;
    bool closed = true;
    const auto finish = [&] {
        if (!shapes.isEmpty())
            addPathKnots(shapes.last().path, knots, closed);
        knots.clear();
    };
    const auto *bytes = reinterpret_cast<const uchar *>(records.constData());
    for (int at = 0; at + kPathRecordBytes <= records.size(); at += kPathRecordBytes) {
        const uchar *r = bytes + at;
        switch (qFromBigEndian<quint16>(r)) {
        case PathClosedLength:
        case PathOpenLength: {
            // Must run before closed changes and a new shape is appended: a sub-path with fewer
            // knots than announced is still waiting here and belongs to the old shape.
            finish();
            closed = qFromBigEndian<quint16>(r) == PathClosedLength;
            knotsLeft = qFromBigEndian<quint16>(r + 2);
            // Read as signed, so 0xFFFF is -1, which is no operation, and the sub-path joins the
            // shape before it. A first sub-path has nothing to join and starts a combining shape.
            const int operation = qint16(qFromBigEndian<quint16>(r + 4));
            const bool ownOperation = operation >= PathExclude && operation <= PathIntersect;
            if (ownOperation || shapes.isEmpty()) {
                shapes.append(PathShape{QPainterPath(), ownOperation ? operation : int(PathCombine)});
                shapes.last().path.setFillRule(qFromBigEndian<quint16>(r + 6) == PathNonZeroWinding ? Qt::WindingFill
                                                                                                     : Qt::OddEvenFill);
            }
            break;
        }
        case PathClosedKnotLinked:
        case PathClosedKnotUnlinked:
        case PathOpenKnotLinked:
        case PathOpenKnotUnlinked:
            if (knotsLeft > 0) {
                knots.append(PathKnot{pathPointAt(r + 2, page), pathPointAt(r + 10, page), pathPointAt(r + 18, page)});
                if (--knotsLeft == 0)
                    finish();
            }
            break;
        case PathInitialFill:
            startFilled = qFromBigEndian<quint16>(r + 2) != 0;
            break;
        default:
            break;
        }
    }
    // The last sub-path may also have stopped short of its announced count.
    finish();
    return shapes;
}

// Shapes drawn together, the way they meet what lies below.
struct PathPass {
    QVector<QPainterPath> paths;
    int operation = PathCombine;
    // The part of the area the shapes reach.
    QRect box;
};

// A damaged file may hold thousands of shapes that each need a pass of their own, each
// walking its box: the passes stop at this many areas' worth of pixels.
constexpr int kMaxPathPasses = 256;
constexpr qint64 kMaxPassAreas = 16;

// Blends two coverages from 0 to 255, where 255 counts as one. With both at 128, combine gives 128
// + 128 - 64 = 192, exclude 256 - 128 = 128, subtract 63 and intersect 64.
int coverageAfter(int was, int shape, int operation)
{
    switch (operation) {
    case PathExclude:
        return was + shape - 2 * was * shape / 255;
    case PathSubtract:
        return was * (255 - shape) / 255;
    case PathIntersect:
        return was * shape / 255;
    default:
        return was + shape - was * shape / 255;
    }
}

// Clears the rows and columns of `live` outside `keep` (both in the picture's pixels).
void clearOutside(QImage &picture, const QRect &live, const QRect &keep)
{
    // Only live is walked, so the caller must make sure that everything outside it is already
    // zero.
    for (int y = live.top(); y <= live.bottom(); ++y) {
        uchar *line = picture.scanLine(y);
        if (y < keep.top() || y > keep.bottom() || keep.isEmpty()) {
            std::fill(line + live.left(), line + live.right() + 1, uchar(0));
            continue;
        }
        std::fill(line + live.left(), line + qMax(live.left(), keep.left()), uchar(0));
        std::fill(line + qMin(live.right() + 1, keep.right() + 1), line + live.right() + 1, uchar(0));
    }
}

} // namespace

namespace PsdVectorMask {

bool read(PsdStream &s, PSDVectorMask &mask)
{
    const quint32 version = s.u32();
    mask.flags = s.u32();
    if (!s.ok())
        return false;
    if (version != kVectorMaskVersion)
        return s.fail(QStringLiteral("vector mask version %1").arg(version));
    // Only whole records are taken: with 60 bytes left, 2 records of 26 are read and 8 bytes stay
    // on the stream.
    const qint64 count = s.left() / kPathRecordBytes;
    mask.records = s.bytes(count * kPathRecordBytes);
    return s.ok();
}

PSDVectorMask moved(const PSDVectorMask &mask, const QPoint &offset, const QSize &pageSize, bool keepEdges)
{
    PSDVectorMask out = mask;
    if (offset.isNull() || pageSize.isEmpty())
        return out;
    // Each point is y then x, in parts of the page's height and width.
    const qint64 dy = qRound64(offset.y() * kPathUnit / pageSize.height());
    // On a page 1000 wide, 10 pixels become 10 * 16777216 / 1000, rounded to 167772.
    const qint64 dx = qRound64(offset.x() * kPathUnit / pageSize.width());
    const auto shift = [keepEdges](uchar *p, qint64 by) {
        constexpr qint64 kLowest = std::numeric_limits<qint32>::min();
        constexpr qint64 kHighest = std::numeric_limits<qint32>::max();
        const qint64 was = qint32(qFromBigEndian<quint32>(p));
        // A coordinate on or beyond the edge that the move leads away from stays put, so a shape
        // reaching that edge opens no gap there. Each axis is judged by itself.
        if (keepEdges && ((by > 0 && was <= 0) || (by < 0 && was >= qint64(kPathUnit))))
            return;
        // Added in 64 bits and clamped, so a far point cannot wrap round to the opposite side.
        qToBigEndian(quint32(qint32(qBound(kLowest, was + by, kHighest))), p);
    };
    auto *bytes = reinterpret_cast<uchar *>(out.records.data());
    for (int at = 0; at + kPathRecordBytes <= out.records.size(); at += kPathRecordBytes) {
        uchar *r = bytes + at;
        switch (qFromBigEndian<quint16>(r)) {
        case PathClosedKnotLinked:
        case PathClosedKnotUnlinked:
        case PathOpenKnotLinked:
        case PathOpenKnotUnlinked:
            for (int point = 0; point < 3; ++point) {
                // Three points of 8 bytes follow the 2-byte selector, each with y in its first 4
                // bytes and x in the next.
                shift(r + 2 + point * 8, dy);
                shift(r + 6 + point * 8, dx);
            }
            break;
        default:
            break;
        }
    }
    return out;
}

bool hasKnots(const PSDVectorMask &mask)
{
    const auto *bytes = reinterpret_cast<const uchar *>(mask.records.constData());
    for (int at = 0; at + kPathRecordBytes <= mask.records.size(); at += kPathRecordBytes) {
        switch (qFromBigEndian<quint16>(bytes + at)) {
        case PathClosedKnotLinked:
        case PathClosedKnotUnlinked:
        case PathOpenKnotLinked:
        case PathOpenKnotUnlinked:
            return true;
        default:
            break;
        }
    }
    return false;
}

QByteArray write(const PSDVectorMask &mask)
{
    QByteArray out;
    PsdBytes::put32(out, kVectorMaskVersion);
    PsdBytes::put32(out, mask.flags);
    // The division and multiplication drop a trailing part of a record, so the output holds whole
    // records only.
    return out + mask.records.left(mask.records.size() / kPathRecordBytes * kPathRecordBytes);
}

QImage rasterise(const PSDVectorMask &mask, const QSize &pageSize, const QRect &area)
{
    if (area.isEmpty() || pageSize.isEmpty())
        return QImage();
    QImage coverage(area.size(), QImage::Format_Grayscale8);
    // One picture for every pass's shapes, cleared and walked over their box alone.
    QImage drawn(area.size(), QImage::Format_Alpha8);
    if (coverage.isNull() || drawn.isNull())
        return QImage();
    bool startFilled = false;
    const QVector<PathShape> shapes = pathShapesOf(mask.records, pageSize, startFilled);
    // A first shape that subtracts or intersects meets the whole area, not nothing.
    if (!shapes.isEmpty() && (shapes.first().operation == PathSubtract || shapes.first().operation == PathIntersect))
        startFilled = true;
    coverage.fill(startFilled ? 255 : 0);
    // Shapes in a row that combine (or subtract) do so as their union: one pass for them all.
    QVector<PathPass> passes;
    qint64 walked = 0;
    const qint64 budget = kMaxPassAreas * area.width() * area.height();
    for (const PathShape &shape : shapes) {
        // Boxes are rounded outwards and relative to the area's corner: with the area starting at
        // 100, bounds from 120.5 to 130.2 cover columns 20 to 30.
        const QRect box = shape.path.boundingRect().toAlignedRect().intersected(area).translated(-area.topLeft());
        // White painted over white adds up by the same formula as combine, and subtracting such a
        // union equals subtracting its shapes in turn. Exclude and intersect have no such union,
        // so each of their shapes needs its own pass.
        if (!passes.isEmpty() && passes.last().operation == shape.operation
            && (shape.operation == PathCombine || shape.operation == PathSubtract)) {
            // Only the growth of the shared box counts: from 10 by 10 to 20 by 10 adds 100 pixels.
            walked += qint64(box.united(passes.last().box).width()) * box.united(passes.last().box).height()
                      - qint64(passes.last().box.width()) * passes.last().box.height();
            passes.last().paths << shape.path;
            passes.last().box |= box;
        } else if (passes.size() < kMaxPathPasses && walked + qint64(box.width()) * box.height() <= budget) {
            walked += qint64(box.width()) * box.height();
            // An empty box gets a pass too, since an intersection with a shape outside the area
            // must clear everything.
            passes.append(PathPass{{shape.path}, shape.operation, box});
        }
    }
    // Where the coverage may be above nothing.
    QRect live = startFilled ? coverage.rect() : QRect();
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paths keep their page coordinates, which is why the clip and the fill below move the box
    // back by the area's corner.
    painter.translate(-area.topLeft());
    for (const PathPass &pass : qAsConst(passes)) {
        const QRect &box = pass.box;
        // Outside the shapes' box only an intersection changes anything: it hides all there.
        if (pass.operation == PathIntersect) {
            // Clearing comes before live shrinks; afterwards the pixels to clear would no longer
            // be part of it.
            clearOutside(coverage, live, box);
            live &= box;
        } else if (pass.operation != PathSubtract) {
            live |= box;
        }
        if (box.isEmpty())
            continue;
        painter.setClipRect(box.translated(area.topLeft()));
        // The picture still holds the previous pass, or unset memory before the first. Source mode
        // overwrites that with transparent, while SourceOver would leave it standing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(box.translated(area.topLeft()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const QPainterPath &path : pass.paths)
            painter.fillPath(path, Qt::white);
        for (int y = box.top(); y <= box.bottom(); ++y) {
            uchar *out = coverage.scanLine(y);
            const uchar *in = drawn.constScanLine(y);
            // Where the shape has no coverage the other operations leave the pixel unchanged, but
            // an intersection must set it to zero.
            for (int x = box.left(); x <= box.right(); ++x)
                if (in[x] || pass.operation == PathIntersect)
                    out[x] = uchar(coverageAfter(out[x], in[x], pass.operation));
        }
    }
    painter.end();
    // Inverting comes last so that it flips the finished result, including the parts no shape
    // reached.
    if (mask.inverted())
        coverage.invertPixels();
    return coverage;
}

QPainterPath outline(const PSDVectorMask &mask, const QSize &pageSize)
{
    bool startFilled = false;
    const QVector<PathShape> shapes = pathShapesOf(mask.records, pageSize, startFilled);
    QPainterPath out;
    // The starting rule of rasterise, with the whole page in place of the area. The mask's
    // inversion is not applied to the outline.
    if (startFilled
        || (!shapes.isEmpty() && (shapes.first().operation == PathSubtract || shapes.first().operation == PathIntersect)))
        out.addRect(QRectF(QPointF(0, 0), QSizeF(pageSize)));
    for (const PathShape &shape : shapes) {
        // Resolves the shape's own fill rule and overlapping sub-paths before it meets the others.
        QPainterPath path = shape.path.simplified();
        switch (shape.operation) {
        case PathSubtract:
            out = out.subtracted(path);
            break;
        case PathIntersect:
            out = out.intersected(path);
            break;
        case PathExclude:
            // Both differences use the old outline, because the result is assigned only once the
            // union is complete.
            out = out.subtracted(path).united(path.subtracted(out));
            break;
        default:
            out = out.united(path);
            break;
        }
    }
    return out;
}

} // namespace PsdVectorMask
