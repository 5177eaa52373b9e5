/*
 * Keeps one shape kind with its pen and fill, and draws it as an outline built from the design
 * frame. The kind comes from the defaults, the attributes, a saved body or a polygon record, and
 * except for the polygon record, which must name kind 50, it has to pass knownKind(). kIndexKinds
 * ties the tool's list places to kinds and is also the list of valid kinds, so it and the switch
 * in outline() have to change together.
 */
#include "CMathObject.h"

#include "PenStyles.h"
#include "ShapeOutlines.h"
#include "VectorStreams.h"

#include <QDataStream>
#include <QIODevice>

using namespace ShapeOutlines;

namespace {

// The sign tool's list: its places and the kinds they name (-1: a tool, not a kind).
constexpr int kIndexKinds[] = {7, -1, -1, 4, 16, 2, 24, 25, 9, 5, 23, 0, 3, 8, 21, 20, -1, 15, 14, 13, -1, 1};
constexpr int kFillColorType = 1;

bool knownKind(int kind)
{
    if (kind == CMathObject::kPolygonKind)
        return true;
    // The -1 places are skipped, so that -1 itself is never taken for a kind.
    for (int k : kIndexKinds)
        if (k >= 0 && k == kind)
            return true;
    return false;
}

} // namespace

CMathObject::CMathObject(int subType, IVdPage *page) : CVectorObject(kType, subType, page)
{
    setCreateInfo(kType, subType);
    int kind = m_kind;
    // An unknown default is ignored and the shape stays a rectangle.
    if (VectorStreams::defaultInt(kType, kKindCode, kind) && knownKind(kind))
        m_kind = kind;
    takePenAndFillDefaults(kType);
}

// Each default is applied only when it can be read; otherwise the pen or fill keeps the value it
// had.
void CMathObject::takePenAndFillDefaults(int objType)
{
    QColor color;
    int value = 0;
    if (VectorStreams::defaultColor(objType, kPenColorCode, color))
        m_pen.setColor(color);
    if (VectorStreams::defaultInt(objType, kPenWidthCode, value))
        m_pen.setWidthF(qBound(0, value, kMaxPenWidth));
    if (VectorStreams::defaultInt(objType, kPenStyleCode, value))
        m_pen.setStyle(penStyleOf(value));
    if (VectorStreams::defaultColor(objType, kFillColorCode, color))
        setFillColor(color);
    if (VectorStreams::defaultInt(objType, kFillOnCode, value))
        setFillEnabled(value != 0);
}

bool CMathObject::readsDefault(int code)
{
    return code == kKindCode || (code >= kPenColorCode && code <= kFillColorCode);
}

int CMathObject::kindOfIndex(int index)
{
    constexpr int count = int(sizeof(kIndexKinds) / sizeof(kIndexKinds[0]));
    // Index 3 gives kind 4, the ellipse; index 1 is a tool and gives -1, as does an index off
    // either end.
    return index >= 0 && index < count ? kIndexKinds[index] : -1;
}

int CMathObject::indexOfKind(int kind)
{
    constexpr int count = int(sizeof(kIndexKinds) / sizeof(kIndexKinds[0]));
    for (int i = 0; i < count; ++i)
        if (kIndexKinds[i] == kind)
            return i;
    // A polygon, kind 50, has no place in the list and ends here.
    return -1;
}

void CMathObject::setKind(int kind)
{
    if (!knownKind(kind) || kind == m_kind)
        return;
    prepareGeometryChange();
    m_kind = kind;
    update();
}

QColor CMathObject::fillColor() const
{
    QColor c = m_fill.color();
    // The fill keeps its alpha apart from its colour, so the two are joined here and the alpha
    // held to 0..255.
    c.setAlpha(qBound(0, m_fill.alpha(), 255));
    return c;
}

void CMathObject::setFillColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_fill.setColor(color);
    m_fill.setAlpha(color.alpha());
    // A fill that has gradient stops keeps its type; one without them becomes a plain colour, so
    // that the new colour shows.
    if (m_fill.fillType() != kFillColorType && m_fill.gradientStops().isEmpty())
        m_fill.setFillType(kFillColorType);
    update();
}

void CMathObject::setFillEnabled(bool enabled)
{
    m_fill.setFillEnable(enabled);
    // Type 0 is replaced by the plain colour type when the fill is turned on; any other type is
    // kept.
    if (enabled && m_fill.fillType() == 0)
        m_fill.setFillType(kFillColorType);
    update();
}

// These are the kinds outline() draws as unclosed lines: the two-legged angle, the arc and the
// tick. They take no fill, whatever the fill settings say.
bool CMathObject::isOpenKind() const { return m_kind == 0 || m_kind == 2 || m_kind == 14; }
bool CMathObject::hasFill() const { return !isOpenKind(); }

QPainterPath CMathObject::outline() const
{
    const QRectF r = m_design;
    switch (m_kind) {
    case kPolygonKind: return polygon(m_points, true);
    case 0: return fractions(r, {{1, 0}, {0, 1}, {1, 1}}, false);
    case 2: return arc(r);
    case 3: return circle(r);
    case 4: return ellipse(r);
    case 5: return square(r);
    case 7: return roundedRectangle(r);
    case 8: return fractions(r, {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}, true);
    case 9: return fractions(r, {{0.5, 0}, {1, 1}, {0, 1}}, true);
    case 13: return cross(r);
    case 14: return fractions(r, {{0, 0.55}, {0.38, 1}, {1, 0}}, false);
    case 15: return star(r, 5);
    case 16: return arrow(r);
    case 20: return regular(r, 6);
    case 21: return fractions(r, {{0, 0}, {0, 1}, {1, 1}}, true);
    case 23: return fractions(r, {{0.25, 0}, {0.75, 0}, {1, 1}, {0, 1}}, true);
    case 24: return chord(r);
    case 25: return sector(r);
    // Of the known kinds only 1, the rectangle, comes here. A kind added to the list without a
    // case above would also be drawn as a rectangle.
    default: return rectangle(r);
    }
}

bool CMathObject::getAllAttributes(QVariantMap &attributes)
{
    penAttributes(attributes);
    attributes.insert(QStringLiteral("fill_color"), fillColor());
    attributes.insert(QStringLiteral("is_fill_enable"), isFillEnabled());
    attributes.insert(QStringLiteral("fill_data"), m_fill.toBytes());
    attributes.insert(QStringLiteral("shape_type"), m_kind);
    attributes.insert(QStringLiteral("index"), indexOfKind(m_kind));
    return true;
}

bool CMathObject::setAllAttributes(const QVariantMap &a, bool)
{
    bool applied = false;
    // The fill record first: single values given with it refine it.
    if (a.contains(QStringLiteral("fill_data"))) {
        CPageBgProp fill;
        // Read into a temporary first, so a record that fails to parse leaves the present fill
        // alone.
        if (fill.fromBytes(a.value(QStringLiteral("fill_data")).toByteArray())) {
            m_fill.CopyData(&fill);
            applied = true;
        }
    }
    applied = applyPenAttributes(a) || applied;
    if (a.contains(QStringLiteral("fill_color"))) {
        setFillColor(a.value(QStringLiteral("fill_color")).value<QColor>());
        applied = true;
    }
    if (a.contains(QStringLiteral("is_fill_enable"))) {
        setFillEnabled(a.value(QStringLiteral("is_fill_enable")).toBool());
        applied = true;
    }
    // The index wins over shape_type when both are given, even if its place is a tool and the kind
    // stays as it was.
    if (a.contains(QStringLiteral("index"))) {
        const int kind = kindOfIndex(a.value(QStringLiteral("index")).toInt());
        if (kind >= 0) {
            setKind(kind);
            applied = true;
        }
    } else if (a.contains(QStringLiteral("shape_type"))) {
        setKind(a.value(QStringLiteral("shape_type")).toInt());
        applied = true;
    }
    prepareGeometryChange();
    update();
    return applied;
}

bool CMathObject::takePolygon(QDataStream &stream)
{
    // Frame points, angle, kind, points, closing flag; nothing changes unless all are read.
    QVector<QPointF> frame, points;
    double angle = 0.0;
    qint32 kind = 0;
    bool flag = false;
    if (!VectorStreams::readPoints(stream, frame) || frame.size() < 2 || !VectorStreams::readDouble(stream, angle))
        return false;
    stream >> kind;
    if (stream.status() != QDataStream::Ok || !VectorStreams::readPoints(stream, points))
        return false;
    stream >> flag;
    if (stream.status() != QDataStream::Ok || kind != kPolygonKind)
        return false;
    // The two frame points may be any opposite corners: (50,40) and (10,20) give a frame at
    // (10,20) of 40 by 20.
    const QRectF r = QRectF(frame.at(0), frame.at(1)).normalized();
    prepareGeometryChange();
    m_kind = kPolygonKind;
    m_points = points;
    // The points are kept as read, so the design frame must be the frame they were given with. The
    // client rectangle has the same size but starts at the origin.
    m_design = r;
    m_clientRect = QRectF(QPointF(0, 0), r.size());
    m_size = r.size();
    m_rotate = angle;
    applyGeometry();
    update();
    return true;
}

bool CMathObject::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    if (code != kPolygonCode)
        return CVectorObject::SetSpecialProperty(code, stream, flag);
    // The position is remembered so that a record that cannot be used is handed back unread: the
    // device is moved back and the error status cleared for the caller.
    QIODevice *device = stream.device();
    const qint64 start = device ? device->pos() : 0;
    if (takePolygon(stream))
        return true;
    if (device)
        device->seek(start);
    stream.resetStatus();
    return false;
}

void CMathObject::saveBody(QDataStream &stream) const { stream << qint32(m_kind); }

bool CMathObject::loadBody(QDataStream &stream)
{
    qint32 kind = 0;
    stream >> kind;
    // An unknown kind fails the load before m_kind is touched.
    if (stream.status() != QDataStream::Ok || !knownKind(kind))
        return false;
    m_kind = kind;
    return true;
}
