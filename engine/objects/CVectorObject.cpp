/*
 * Turns a mouse drag into a shape, then draws and stores it. Press, move and release gather scene
 * positions, dragOutline makes page points of them, and setPagePoints fits the frame around those
 * and rebases them to its corner. Painting, bounds and hit shape then take outline() in design
 * space and map it onto the current frame. The binary and JSON forms carry the same body after the
 * base data, and both are read back through readBody.
 */
#include "CVectorObject.h"

#include "PenStyles.h"
#include "QImageEx.h"
#include "VectorStreams.h"

#include <QDataStream>
#include <QGraphicsSceneMouseEvent>
#include <QJsonObject>
#include <QPainter>

namespace {

constexpr quint32 kBodyMagic = 0x56454354;
// readBody accepts exactly this version, so raising it makes bodies already stored unreadable
// unless the old layout is still read there.
constexpr quint16 kBodyVersion = 1;
// A stroke never keeps more points than this; later ones are dropped.
constexpr int kMaxDragPoints = 1 << 18;

// Points on one line keep their true extent: (2,5) and (8,5) give a rectangle at (2,5) of 6 by 0.
// No points give a null rectangle.
QRectF boundsOf(const QVector<QPointF> &points)
{
    if (points.isEmpty())
        return QRectF();
    double left = points.first().x(), right = left, top = points.first().y(), bottom = top;
    for (const QPointF &p : points) {
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        top = qMin(top, p.y());
        bottom = qMax(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The longer side wins and each axis keeps its direction: from (10,10) to (40,0) the difference is
// (30,-10), so the side is 30 and the end becomes (40,-20).
QPointF squaredEnd(QPointF from, QPointF to)
{
    const QPointF d = to - from;
    const double side = qMax(qAbs(d.x()), qAbs(d.y()));
    return from + QPointF(d.x() < 0 ? -side : side, d.y() < 0 ? -side : side);
}

} // namespace

CVectorObject::CVectorObject(int type, int subType, IVdPage *page) : CBaseObject(type, true, nullptr, page)
{
    m_subType = subType;
    // Equal rectangles make designToClient the identity until points arrive.
    m_design = m_clientRect;
}

QPen CVectorObject::sanePen(const QPen &pen)
{
    QPen out(pen);
    out.setWidthF(qBound(0.0, pen.widthF(), double(kMaxPenWidth)));
    // Qt::NoPen and custom dashes fall outside this range and become solid too, so a stroke is
    // turned off by width 0, not by style.
    if (pen.style() < Qt::SolidLine || pen.style() > Qt::DashDotDotLine)
        out.setStyle(Qt::SolidLine);
    out.setCapStyle(Qt::RoundCap);
    out.setJoinStyle(Qt::RoundJoin);
    return out;
}

QVariantMap CVectorObject::getAllAttributes()
{
    QVariantMap attributes;
    getAllAttributes(attributes);
    return attributes;
}

void CVectorObject::penAttributes(QVariantMap &attributes) const
{
    attributes.insert(QStringLiteral("pen_color"), m_pen.color());
    // The fraction is cut off: 2.7 is reported as 2.
    attributes.insert(QStringLiteral("pen_width"), int(sanePen(m_pen).widthF()));
    attributes.insert(QStringLiteral("pen_style"), int(m_pen.style()));
}

// A missing key or an invalid color leaves that part of the pen alone. The result tells whether a
// value was taken, even one equal to the old.
bool CVectorObject::applyPenAttributes(const QVariantMap &a)
{
    bool applied = false;
    const QColor color = a.value(QStringLiteral("pen_color")).value<QColor>();
    if (color.isValid()) {
        m_pen.setColor(color);
        applied = true;
    }
    if (a.contains(QStringLiteral("pen_width"))) {
        // The width enters boundingRect through strokeMargin, so the scene must hear of the change
        // before it happens.
        prepareGeometryChange();
        m_pen.setWidthF(qBound(0, a.value(QStringLiteral("pen_width")).toInt(), kMaxPenWidth));
        applied = true;
    }
    if (a.contains(QStringLiteral("pen_style"))) {
        m_pen.setStyle(penStyleOf(a.value(QStringLiteral("pen_style")).toInt()));
        applied = true;
    }
    update();
    return applied;
}

QTransform CVectorObject::designToClient() const
{
    // A design without extent maps unscaled rather than dividing by zero.
    const double sx = m_design.width() > 0 ? m_clientRect.width() / m_design.width() : 1.0;
    const double sy = m_design.height() > 0 ? m_clientRect.height() / m_design.height() : 1.0;
    // QTransform applies the last call to a point first: design origin off, scale, frame origin
    // on. With a design of 100 by 50 at (0,0) and a frame of 200 by 50 at (10,10), the point
    // (50,25) lands on (110,35).
    QTransform t;
    t.translate(m_clientRect.x(), m_clientRect.y());
    t.scale(sx, sy);
    t.translate(-m_design.x(), -m_design.y());
    return t;
}

// Half the stroke lies outside the path, and one more pixel leaves room for antialiasing: width 4
// gives 3.
double CVectorObject::strokeMargin() const { return sanePen(m_pen).widthF() / 2.0 + 1.0; }

QRectF CVectorObject::boundingRect() const
{
    const double m = strokeMargin();
    // The margin is added after mapping, so it stays in item pixels however far the frame is
    // scaled.
    return m_clientRect.united(mapped(outline()).boundingRect()).adjusted(-m, -m, m, m);
}

QPainterPath CVectorObject::shapeClient() const { return mapped(outline()); }

bool CVectorObject::isEmpty() const { return outline().isEmpty(); }

QBrush CVectorObject::fillBrush() const { return m_fill.createBrushByProp(m_clientRect); }

void CVectorObject::strokeAndFill(QPainter *painter, const QPainterPath &itemPath, bool closed) const
{
    if (closed && hasFill())
        painter->fillPath(itemPath, fillBrush());
    const QPen pen = sanePen(m_pen);
    // Qt draws a pen of width 0 as a one-pixel cosmetic line, so this test is what makes 0 mean no
    // stroke.
    if (pen.widthF() > 0.0)
        painter->strokePath(itemPath, pen);
}

void CVectorObject::drawShape(QPainter *painter, bool) { strokeAndFill(painter, mapped(outline()), true); }

void CVectorObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    painter->setRenderHint(QPainter::Antialiasing);
    drawShape(painter, widget != nullptr);
}

void CVectorObject::drawOverPicture(QPainter *painter, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    drawViewMarks(painter);
}

QImageEx CVectorObject::getImage()
{
    // Rounds outward to whole pixels, so a left edge at -2.5 becomes -3 and nothing within the
    // bounds is cut off.
    const QRect area = boundingRect().toAlignedRect();
    if (area.isEmpty() || !QImageEx::sizeAllowed(area.size()))
        return QImageEx();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-area.topLeft());
    drawShape(&painter, false);
    painter.end();
    return QImageEx(image);
}

void CVectorObject::setPagePoints(const QVector<QPointF> &pagePoints)
{
    const QRectF bounds = boundsOf(pagePoints);
    // At least one pixel each way, so a level or upright line still has a design extent to scale
    // by.
    const QSizeF size = bounds.size().expandedTo(QSizeF(1.0, 1.0));
    m_points.clear();
    m_points.reserve(pagePoints.size());
    for (const QPointF &p : pagePoints)
        m_points.append(p - bounds.topLeft());
    // For (100,40) and (160,90) the points become (0,0) and (60,50), the design and the frame are
    // both 60 by 50, and the position is (100,40).
    m_design = QRectF(QPointF(0, 0), size);
    setClientRect(m_design);
    m_pos = bounds.topLeft();
    m_size = size;
    applyGeometry();
}

void CVectorObject::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isBeingDrawn()) {
        CBaseObject::mousePressEvent(event);
        return;
    }
    event->accept();
    m_dragPoints = {event->scenePos()};
}

void CVectorObject::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isBeingDrawn()) {
        CBaseObject::mouseMoveEvent(event);
        return;
    }
    const QPointF at = event->scenePos();
    // An out-of-range position must stay out of the trail: once in, it would make dragOutline
    // return nothing for the rest of the drag.
    if (followsDrag() && m_dragPoints.size() < kMaxDragPoints && VectorStreams::validPoint(at)
        && (m_dragPoints.isEmpty() || m_dragPoints.last() != at))
        m_dragPoints.append(at);
    // The drawing follows the pointer: what the release would make so far.
    const QVector<QPointF> points = dragOutline(event->buttonDownScenePos(Qt::LeftButton), at, event->modifiers());
    // While the drag gives nothing, the frame stays as the last useful move left it.
    if (!points.isEmpty())
        setPagePoints(points);
}

QVector<QPointF> CVectorObject::dragOutline(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers) const
{
    QVector<QPointF> points;
    if (followsDrag()) {
        points = m_dragPoints;
        // The release often repeats the last move's position, which must not be stored twice.
        if (points.isEmpty() || points.last() != to)
            points.append(to);
    } else {
        if (keepsSquare(modifiers))
            to = squaredEnd(from, to);
        points = {from, to};
    }
    const QRectF bounds = boundsOf(points);
    // Less than a pixel makes nothing.
    if (bounds.width() < 1.0 && bounds.height() < 1.0)
        return {};
    for (const QPointF &p : qAsConst(points))
        if (!VectorStreams::validPoint(p))
            return {};
    return points;
}

void CVectorObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isBeingDrawn()) {
        CBaseObject::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QVector<QPointF> points =
        dragOutline(event->buttonDownScenePos(Qt::LeftButton), event->scenePos(), event->modifiers());
    // The points are a separate copy, so the trail can be emptied before the early return as well.
    m_dragPoints.clear();
    // A click makes nothing: the object stays unfinished and the page drops it.
    if (points.isEmpty())
        return;
    setPagePoints(points);
    // Runs after the points are in place and before creation is reported, so the kind can complete
    // itself from them first.
    dragFinished();
    onCreateFinished(true);
}

bool CVectorObject::save(QDataStream &stream)
{
    SaveBaseData(stream);
    // The order of these fields is the one readBody expects, and saveJson writes the same
    // sequence; change all three together.
    stream << kBodyMagic << kBodyVersion << m_design.x() << m_design.y() << m_design.width() << m_design.height();
    VectorStreams::writePoints(stream, m_points);
    saveBody(stream);
    return stream.status() == QDataStream::Ok;
}

bool CVectorObject::readBody(QDataStream &stream)
{
    quint32 magic = 0;
    quint16 version = 0;
    stream >> magic >> version;
    QRectF design;
    QVector<QPointF> points;
    if (stream.status() != QDataStream::Ok || magic != kBodyMagic || version != kBodyVersion
        || !VectorStreams::readRect(stream, design) || !VectorStreams::readPoints(stream, points)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // loadBody runs with the new points already set, so the old ones are kept to be put back if it
    // fails.
    const QVector<QPointF> oldPoints = m_points;
    const QRectF oldDesign = m_design;
    m_design = design;
    m_points = points;
    if (!loadBody(stream) || stream.status() != QDataStream::Ok) {
        m_points = oldPoints;
        m_design = oldDesign;
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    prepareGeometryChange();
    update();
    return true;
}

bool CVectorObject::load(QDataStream &stream)
{
    if (!LoadBaseData(stream))
        return false;
    m_createFinished = true;
    return readBody(stream);
}

bool CVectorObject::saveJson(QJsonObject &json)
{
    SaveJsonBaseData(json, this);
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << kBodyMagic << kBodyVersion << m_design.x() << m_design.y() << m_design.width() << m_design.height();
    VectorStreams::writePoints(out, m_points);
    saveBody(out);
    json.insert(QStringLiteral("vector"), QString::fromLatin1(body.toBase64()));
    return true;
}

bool CVectorObject::loadJson(QJsonObject &json)
{
    if (!LoadJsonBaseData(json, this))
        return false;
    m_createFinished = true;
    // A missing key decodes to no bytes, so reading the header fails and the load returns false.
    const QByteArray body = QByteArray::fromBase64(json.value(QStringLiteral("vector")).toString().toLatin1());
    QDataStream in(body);
    return readBody(in);
}
