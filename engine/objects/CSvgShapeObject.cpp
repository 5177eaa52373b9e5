/*
 * Draws a basic shape from two things: its geometry, held as a design rectangle or a list of
 * points, and a record of named attributes for type, stroke and fill. The record starts from
 * defaults and the shape tool's current settings, and later changes pass through setAllAttributes.
 * Edits arrive as streamed records in SetAttribute, and applyRecord turns them into either a
 * direct change or an undo step. Pen, brush and margin are worked out from the record on demand,
 * so there is no cached copy to keep in step. Saving writes the record as JSON.
 */
#include "CSvgShapeObject.h"

#include "CUndoRedo.h"
#include "Framework.h"
#include "IFramework.h"
#include "IShapeToolController.h"
#include "ShapeOutlines.h"
#include "VectorStreams.h"
#include "commands/CAttrCmd.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

using namespace ShapeOutlines;

namespace {

const QString kShapeType = QStringLiteral("shape_type");
const QString kStrokeColor = QStringLiteral("stroke_color");
const QString kStrokeWidth = QStringLiteral("stroke_width");
const QString kStrokeStyle = QStringLiteral("stroke_style");
const QString kFillParams = QStringLiteral("fillParams");
const QString kFillColor = QStringLiteral("fill_color");
const QString kShapeClosed = QStringLiteral("shapeClosed");

// The attributes a change names in "current_attribute".
constexpr int kAttrStrokeColor = 26;
constexpr int kAttrStrokeWidth = 27;
constexpr int kAttrStrokeStyle = 28;
constexpr int kAttrFillColor = 34;
// Records kept with a saved shape stay small; larger ones are damaged.
constexpr int kMaxRecordBytes = 1 << 20;

QVariantMap defaultRecord()
{
    return {{kShapeType, 0},
            {kStrokeColor, QStringLiteral("#ff000000")},
            {kStrokeWidth, 5},
            {kStrokeStyle, 0},
            {QStringLiteral("bHasStrokes"), true},
            {kFillParams, QVariantMap{{kFillColor, QStringLiteral("#70ff0000")},
                                      {QStringLiteral("mFillIndex"), 1},
                                      {QStringLiteral("subFillIndex"), 0}}}};
}

// Null when there is no framework or it has no shape tool, so callers check the result and fall
// back to plain behaviour.
IShapeToolController *controller()
{
    IFramework *framework = GetFramework();
    return framework ? framework->getShapeToolController() : nullptr;
}

} // namespace

CSvgShapeObject::CSvgShapeObject(int createArg, int shapeType, IVdPage *page)
    : CVectorObject(kType, kSubType, page), m_record(defaultRecord())
{
    setCreateInfo(kSubType, createArg);
    if (IShapeToolController *tool = controller()) {
        const QVariantMap params = tool->getShapeToolParams();
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            m_record.insert(it.key(), it.value());
    }
    // Set last, so that a shape type among the tool's parameters cannot replace the requested one.
    // A negative type becomes 0.
    m_record.insert(kShapeType, shapeType < 0 ? 0 : shapeType);
}

int CSvgShapeObject::shapeType() const { return m_record.value(kShapeType).toInt(); }

// Open shapes are the ones drawn without a fill. A new open type must be added here as well as in
// outline(), or it would be filled.
bool CSvgShapeObject::isClosed() const
{
    const int type = drawnType();
    return type != Pencil && type != Line && type != Arc && type != Angle;
}

QVariantMap CSvgShapeObject::record() const
{
    QVariantMap out = m_record;
    // Worked out on each call from the drawn type, replacing any value the stored record may
    // carry.
    out.insert(kShapeClosed, isClosed());
    return out;
}

// Accepts any record: the width is held between 0 and kMaxPenWidth, and a style outside 0 to 4
// becomes a solid line. Style 2 gives dots, for instance, while 7 gives a solid line.
QPen CSvgShapeObject::strokePen(const QVariantMap &record)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    const int style = record.value(kStrokeStyle).toInt();
    QPen pen(QColor(record.value(kStrokeColor).toString()));
    pen.setWidthF(qBound(0, record.value(kStrokeWidth).toInt(), kMaxPenWidth));
    pen.setStyle(style >= 0 && style < 5 ? styles[style] : Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush CSvgShapeObject::fillBrush() const
{
    // Qt reads eight hex digits as alpha first, so the default #70ff0000 is red at alpha 112 of
    // 255.
    return QColor(m_record.value(kFillParams).toMap().value(kFillColor).toString());
}

// Half the stroke lies outside the outline, and one unit is added as slack: the default width of 5
// gives 2.5 + 1 = 3.5.
double CSvgShapeObject::strokeMargin() const { return strokePen(m_record).widthF() / 2.0 + 1.0; }

bool CSvgShapeObject::keepsSquare(Qt::KeyboardModifiers modifiers) const
{
    const int type = drawnType();
    // These shapes keep their proportions only while Shift is held; the others also do so when the
    // tool's standard shape option is on.
    if (type == Parallelogram || type == Trapezoid || type == Arrow || type == ArrowEx || type == Angle)
        return modifiers & Qt::ShiftModifier;
    IShapeToolController *tool = controller();
    return (modifiers & Qt::ShiftModifier) || (tool && tool->isStandardShapeEnabled());
}

QPainterPath CSvgShapeObject::outline() const
{
    const QRectF r = m_design;
    switch (drawnType()) {
    // The pairs are fractions of the rectangle's width and height. In a 200x100 rectangle at the
    // origin this gives (50, 0), (200, 0), (150, 100) and (0, 100).
    case Parallelogram: return fractions(r, {{0.25, 0}, {1, 0}, {0.75, 1}, {0, 1}}, true);
    case Trapezoid: return fractions(r, {{0.25, 0}, {0.75, 0}, {1, 1}, {0, 1}}, true);
    case Oval: return ellipse(r);
    case Pie: return sector(r);
    case Bow: return chord(r);
    case Arc: return arc(r);
    case Pencil:
    // Pencil and line shapes come from their points; the other types are fitted to the design
    // rectangle.
    case Line: return polygon(m_points, false);
    case Angle: return fractions(r, {{1, 0}, {0, 1}, {1, 1}}, false);
    case Triangle: return fractions(r, {{0.5, 0}, {1, 1}, {0, 1}}, true);
    case Pentagon: return regular(r, 5);
    case Hexagon: return regular(r, 6);
    case Star: return star(r, 5);
    case Arrow: return arrow(r);
    case ArrowEx: return doubleArrow(r);
    default: return rectangle(r);
    }
}

void CSvgShapeObject::drawShape(QPainter *painter, bool onView)
{
    const QPainterPath path = mapped(outline());
    // The fill goes first, so the inner half of the stroke stays visible on top of it.
    if (isClosed())
        painter->fillPath(path, fillBrush());
    const QPen pen = strokePen(m_record);
    // Qt draws a pen of width 0 as a one-pixel line, so a width of 0 has to be skipped to mean no
    // stroke.
    if (pen.widthF() > 0.0)
        painter->strokePath(path, pen);
    if (onView && showsEditingOutline()) {
        QPen frame(QColor(0, 120, 215), 0, Qt::DashLine);
        frame.setCosmetic(true);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_clientRect);
    }
}

bool CSvgShapeObject::getAllAttributes(QVariantMap &attributes)
{
    const QVariantMap r = record();
    for (auto it = r.cbegin(); it != r.cend(); ++it)
        attributes.insert(it.key(), it.value());
    return true;
}

// Takes over the type, the three stroke values and the fill colour, and ignores other keys, so a
// full map from record() can be passed back. Returns false when none of these was given.
bool CSvgShapeObject::setAllAttributes(const QVariantMap &attributes, bool)
{
    bool applied = false;
    for (const QString &key : {kShapeType, kStrokeColor, kStrokeWidth, kStrokeStyle})
        if (attributes.contains(key)) {
            m_record.insert(key, attributes.value(key));
            applied = true;
        }
    const QString fill = attributes.value(kFillParams).toMap().value(kFillColor).toString();
    if (!fill.isEmpty()) {
        // Merges the colour into the existing fill map, so that its other entries are kept.
        QVariantMap params = m_record.value(kFillParams).toMap();
        params.insert(kFillColor, fill);
        m_record.insert(kFillParams, params);
        applied = true;
    }
    prepareGeometryChange();
    update();
    return applied;
}

bool CSvgShapeObject::GetAttribute(int code, QDataStream &stream)
{
    if (code != kRecordCode)
        return CVectorObject::GetAttribute(code, stream);
    stream << record();
    return stream.status() == QDataStream::Ok;
}

// Builds two maps, the state before the change and the values after it. When one attribute is
// named, its old value comes from lastValue, because previews may already have changed the record;
// otherwise the current record serves as the old state.
bool CSvgShapeObject::applyRecord(int code, const QVariantMap &in, bool withUndo)
{
    const QVariant last = in.value(QStringLiteral("lastValue"));
    const QVariant cur = in.value(QStringLiteral("curValue"));
    QVariantMap before = record(), after;
    switch (in.value(QStringLiteral("current_attribute")).toInt()) {
    case kAttrStrokeColor: after.insert(kStrokeColor, cur); before.insert(kStrokeColor, last); break;
    case kAttrStrokeWidth: after.insert(kStrokeWidth, cur); before.insert(kStrokeWidth, last); break;
    case kAttrStrokeStyle: after.insert(kStrokeStyle, cur); before.insert(kStrokeStyle, last); break;
    case kAttrFillColor: after.insert(kFillParams, cur); before.insert(kFillParams, last); break;
    default:
        // No single attribute named: every stroke key, or the fill colour, given.
        if (code == kStrokeRecordCode) {
            for (const QString &key : {kStrokeColor, kStrokeWidth, kStrokeStyle})
                if (in.contains(key))
                    after.insert(key, in.value(key));
        } else if (in.contains(kFillParams)) {
            after.insert(kFillParams, in.value(kFillParams));
        }
        break;
    }
    const QString action = in.value(QStringLiteral("action")).toString();
    // A record without an action counts as final. Other actions are previews, which are applied
    // directly and leave no undo step.
    const bool confirm = action.isEmpty() || action == QLatin1String("confirm");
    if (confirm && withUndo) {
        // The step goes from the value before the whole change to the final one, however
        // many previews came between.
        setAllAttributes(before, false);
        // Read after the old values are back, so target is the complete old state with only the
        // changed keys replaced. For a width dragged from 5 through 8 to 12, before holds 5 and
        // target holds 12.
        QVariantMap target = record();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            target.insert(it.key(), it.value());
        undoStack()->push(new CAttrCmd(this, CAttrCmd::Attributes, before, target));
        return true;
    }
    setAllAttributes(after, false);
    return true;
}

bool CSvgShapeObject::SetAttribute(int code, QDataStream &stream, bool withUndo)
{
    switch (code) {
    case kModeAttributeCode: {
        qint32 mode = 0;
        stream >> mode;
        if (stream.status() != QDataStream::Ok)
            return false;
        m_toolMode = mode;
        update();
        return true;
    }
    case kShowOutlineCode:
    case kHideOutlineCode:
        m_outlineShown = code == kShowOutlineCode;
        update();
        return true;
    case kStrokeRecordCode:
    case kFillRecordCode: {
        QVariantMap in;
        stream >> in;
        // Checked before anything is applied, so a record cut short leaves the shape as it was.
        if (stream.status() != QDataStream::Ok)
            return false;
        return applyRecord(code, in, withUndo);
    }
    default:
        return CVectorObject::SetAttribute(code, stream, withUndo);
    }
}

void CSvgShapeObject::saveBody(QDataStream &stream) const
{
    // Writes the stored record, not record(), since the closed flag can be derived again from the
    // type.
    stream << QJsonDocument(QJsonObject::fromVariantMap(m_record)).toJson(QJsonDocument::Compact);
}

bool CSvgShapeObject::loadBody(QDataStream &stream)
{
    QByteArray json;
    stream >> json;
    if (stream.status() != QDataStream::Ok || json.size() > kMaxRecordBytes)
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    // Replaces the record only after size and syntax have passed, and replaces it whole: the
    // constructor's defaults do not fill in keys that the saved JSON lacks.
    m_record = doc.object().toVariantMap();
    return true;
}
