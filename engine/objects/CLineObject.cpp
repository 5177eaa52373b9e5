/*
 * Draws a straight line between the first and last point, with an optional head at either end. The
 * constructor starts from the stored defaults; attributes and saved data can replace them later.
 * Heads from all three sources pass through setHeads(), which keeps them in range and gives an
 * arrow line its end head. Pen width drives the rest: headSize() follows it, and strokeMargin()
 * grows with the head.
 */
#include "CLineObject.h"

#include "PenStyles.h"
#include "ShapeOutlines.h"
#include "VectorStreams.h"

#include <QDataStream>
#include <QLineF>
#include <QPainter>
#include <QtMath>

namespace {

// A head is three pen widths long but at least 8: width 5 gives 15, width 2 would give 6 and gets
// 8.
constexpr double kHeadPerWidth = 3.0;
constexpr double kMinHead = 8.0;

// A code outside the enum, such as one from a damaged file, becomes NoHead instead of reaching
// drawHead().
int clampHead(int head) { return head >= 0 && head < CLineObject::HeadCount ? head : CLineObject::NoHead; }

} // namespace

CLineObject::CLineObject(int type, int createArg, IVdPage *page) : CVectorObject(type, createArg, page)
{
    setCreateInfo(type, createArg);
    // The arrow line shares the simple line's defaults.
    const int defaults = type == kArrowLineType ? kSimpleLineType : type;
    QColor color;
    int value = 0, begin = 0, end = 0;
    if (VectorStreams::defaultInt(defaults, kKindCode, value))
        m_lineKind = value;
    if (VectorStreams::defaultColor(defaults, kColorCode, color))
        m_pen.setColor(color);
    if (VectorStreams::defaultInt(defaults, kWidthCode, value))
        m_pen.setWidthF(qBound(0, value, kMaxPenWidth));
    if (VectorStreams::defaultInt(defaults, kStyleCode, value))
        m_pen.setStyle(penStyleOf(value));
    // Without a default pair setHeads() still runs, so that an arrow line gets its filled
    // triangle.
    if (VectorStreams::defaultIntPair(defaults, kHeadsCode, begin, end))
        setHeads(begin, end);
    else
        setHeads(NoHead, NoHead);
    m_points = {m_design.topLeft(), m_design.bottomRight()};
}

void CLineObject::setHeads(int begin, int end)
{
    // Must come before the heads change, as Qt needs the old bounds to clear what was drawn there.
    prepareGeometryChange();
    m_begin = clampHead(begin);
    m_end = clampHead(end);
    if (GetType() == kArrowLineType && m_end == NoHead)
        m_end = FilledTriangle;
    update();
}

QPainterPath CLineObject::outline() const { return ShapeOutlines::polygon(m_points, false); }

double CLineObject::headSize() const { return qMax(kMinHead, sanePen(m_pen).widthF() * kHeadPerWidth); }

// Heads reach sideways and, when centred on the tip, past the end of the line, so the margin must
// hold them or they would be clipped.
double CLineObject::strokeMargin() const { return CVectorObject::strokeMargin() + headSize(); }

void CLineObject::drawHead(QPainter *painter, int head, QPointF tip, QPointF from) const
{
    // A line of no length has no direction, and dividing by its length below would fail.
    if (head == NoHead || tip == from)
        return;
    const double size = headSize();
    const QLineF axis(tip, from);
    // unit points from the tip back along the line, normal across it. With the tip at (0,0), the
    // other end at (10,0) and size 8, back is (8,0) and the triangle's corners are (8,4) and
    // (8,-4).
    const QPointF unit = (axis.p2() - axis.p1()) / axis.length();
    const QPointF normal(-unit.y(), unit.x());
    const QPointF back = tip + unit * size;
    const QPen pen = sanePen(m_pen);
    QPainterPath path;
    switch (head) {
    case FilledTriangle:
        path = ShapeOutlines::polygon({tip, back + normal * size / 2.0, back - normal * size / 2.0}, true);
        break;
    case OpenArrow: {
        QPen open = pen;
        open.setWidthF(qMax(1.0, pen.widthF()));
        painter->strokePath(ShapeOutlines::polygon({back + normal * size / 2.0, tip, back - normal * size / 2.0}, false),
                            open);
        // The open arrow is stroked, not filled, so it leaves before the shared fillPath().
        return;
    }
    case Circle:
        path.addEllipse(tip, size / 2.0, size / 2.0);
        break;
    case Square:
        path = ShapeOutlines::polygon({tip + (normal + unit) * size / 2.0, tip + (normal - unit) * size / 2.0,
                                       tip - (normal + unit) * size / 2.0, tip - (normal - unit) * size / 2.0},
                                      true);
        break;
    case Diamond:
        path = ShapeOutlines::polygon({tip + unit * size / 2.0, tip + normal * size / 2.0, tip - unit * size / 2.0,
                                       tip - normal * size / 2.0},
                                      true);
        break;
    default:
        return;
    }
    painter->fillPath(path, pen.color());
}

void CLineObject::drawShape(QPainter *painter, bool)
{
    if (m_points.size() < 2)
        return;
    // The ends are mapped first and the heads built afterwards, so head size and pen width are not
    // stretched by the frame's scaling.
    const QTransform t = designToClient();
    const QPointF a = t.map(m_points.first()), b = t.map(m_points.last());
    const QPen pen = sanePen(m_pen);
    if (pen.widthF() <= 0.0)
        return;
    painter->strokePath(ShapeOutlines::polygon({a, b}, false), pen);
    drawHead(painter, m_begin, a, b);
    drawHead(painter, m_end, b, a);
}

bool CLineObject::getAllAttributes(QVariantMap &attributes)
{
    penAttributes(attributes);
    attributes.insert(QStringLiteral("symbolbegin"), m_begin);
    attributes.insert(QStringLiteral("symbolend"), m_end);
    return true;
}

bool CLineObject::setAllAttributes(const QVariantMap &a, bool)
{
    bool applied = applyPenAttributes(a);
    if (a.contains(QStringLiteral("symbolbegin")) || a.contains(QStringLiteral("symbolend"))) {
        // A key that is not given falls back to the present head, so one end can change alone.
        setHeads(a.value(QStringLiteral("symbolbegin"), m_begin).toInt(), a.value(QStringLiteral("symbolend"), m_end).toInt());
        applied = true;
    }
    update();
    return applied;
}

void CLineObject::saveBody(QDataStream &stream) const
{
    stream << qint32(m_lineKind) << qint32(m_begin) << qint32(m_end);
}

bool CLineObject::loadBody(QDataStream &stream)
{
    qint32 kind = 0, begin = 0, end = 0;
    stream >> kind >> begin >> end;
    // The body holds no points: the two ends must already be in place. Nothing is assigned until
    // both checks pass.
    if (stream.status() != QDataStream::Ok || m_points.size() != 2)
        return false;
    m_lineKind = kind;
    setHeads(begin, end);
    return true;
}
