// Shapes family: the sign tool's record and its defaults for new shapes and lines, the
// Bezier pen, and the fill and stroke records of SVG elements and Bezier paths.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CAttributeCommand.h"
#include "CLayerController.h"
#include "CPadController.h"
#include "CPageBgProp.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QColor>
#include <QDataStream>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

namespace {

// The three index constants are positions in kShapeListCodes and must move with it: entry 2 holds
// 1151, entry 20 the -1 of the smart pen, and 21 is the last of its 22 entries.
constexpr int kArrowLineIndex = 2;
constexpr int kSmartPenIndex = 20;
constexpr int kLastIndex = 21;
// A floor for the arrow line alone: a recorded width of 2 is raised to 10 when that entry is
// chosen, while other entries keep their 2.
constexpr int kArrowLineMinWidth = 10;
constexpr int kSmartPenKind = 5;
constexpr int kGradientFill = 2;
// setElementAttribute leaves the handles where they are for this code; other codes make it update
// them.
constexpr int kKeepHandlesCode = 5;
constexpr int kElementStrokeCode = 10002;
constexpr int kElementFillCode = 10003;

// Default special property codes of shapes (10310), pens (1210) and lines (1150, 1100).
constexpr int kShapeKindCode = 5002, kShapeColorCode = 5006, kShapeWidthCode = 5007, kShapeStyleCode = 5008,
              kShapeFillOnCode = 5009, kShapeFillColorCode = 5010;
// The numbers are scoped by object type and overlap: 101 is the colour of a pen but the kind of a
// line, so a code must be sent with the type it belongs to.
constexpr int kPenColorCode = 101, kPenWidthCode = 102, kPenStyleCode = 103;
constexpr int kLineKindCode = 101, kLineColorCode = 102, kLineWidthCode = 103, kLineStyleCode = 104,
              kLineSymbolsCode = 105;

const QString kSignParam = QStringLiteral("signparam");

// The shape kind code of each entry of the shape list; -1 for the smart pen.
constexpr int kShapeListCodes[] = {7, 1150, 1151, 4, 16, 2, 24, 25, 9, 5, 23, 0, 3, 8, 21, 20, 10, 15, 14, 13, -1, 1};
constexpr int kPolygonCode = 10;

// Packs the values into a byte stream in argument order and hands the engine a stream to read them
// back. The bytes written depend on the C++ type of each argument, which is why callers cast to
// qint32: two of them give eight bytes, while a bool or a double would shift what the reader
// expects. Without a framework nothing is set.
template<typename... Values>
void setDefault(int objType, int code, const Values &...values)
{
    IFramework *framework = GetFramework();
    if (!framework)
        return;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        (void)std::initializer_list<int>{((out << values), 0)...};
    }
    QDataStream in(bytes);
    framework->setDefaultSpecialProperty(objType, code, in, false);
}

// Decides whether getShapeParam reads the selection or falls back to the stored settings. A Bezier
// path is a MathObject too, so it passes here; callers that must tell it apart use the subtype.
bool isSignObject(const CVDRootObject *object)
{
    if (!object)
        return false;
    const int type = object->GetType();
    return type == ObjectType::PlainShape || type == ObjectType::MathObject || type == ObjectType::SimpleLine
        || type == ObjectType::ArrowLine;
}

bool isBezierPath(const CVDRootObject *object)
{
    return object && object->GetType() == ObjectType::MathObject && object->GetSubType() == ObjectType::BezierPen;
}

// The id is the object's address in decimal, so it is of use just as long as the object lives; it
// must not be stored beyond that.
QString objectId(const CVDRootObject *object)
{
    return QString::number(reinterpret_cast<quintptr>(object));
}

} // namespace

// Returns a copy made under the mutex, which is released on return. Callers can therefore read or
// change their map freely, but a change reaches the stored record only through setUserOperRecord.
QVariantMap CVDMainWindow::storedSignParam()
{
    QMutexLocker lock(&d->m_userRecordMutex);
    // A stored value that is not a map counts as no choice made.
    return d->m_userRecordMap.value(kSignParam).toMap();
}

// Brings the shape record up to date from one of two sources. A selected sign object supplies its
// own attributes; with none selected, an empty record is filled from the stored sign settings. A
// record that already holds something is returned unchanged in that second case, so a caller
// wanting the stored settings must clear it first, as doSelectSign and selectBezierPen do. The
// update signal is sent in all three cases.
QVariantMap CVDMainWindow::getShapeParam()
{
    CVDRootObject *object = getSelectedObject();
    if (isSignObject(object)) {
        object->getAllAttributes(d->m_shapeAttribute);
        const int type = object->GetType();
        // The flags linesymbol and penstyle are either true or absent, never false. Removing them
        // matters because the record outlives a selection: an arrow line selected after a plain
        // line must not inherit the plain line's two flags.
        if (type == ObjectType::SimpleLine)
            d->m_shapeAttribute.insert(QStringLiteral("linesymbol"), true);
        else
            d->m_shapeAttribute.remove(QStringLiteral("linesymbol"));
        if (type == ObjectType::ArrowLine)
            d->m_shapeAttribute.remove(QStringLiteral("penstyle"));
        else
            d->m_shapeAttribute.insert(QStringLiteral("penstyle"), true);
        // False marks a record read from a selected object; the stored settings set it to true
        // further down.
        d->m_shapeAttribute.insert(QStringLiteral("sign_init"), false);
        // The fill arrives as one block of bytes. It is unpacked into separate plain values beside
        // the original, which stays in the record; setShapeParam later looks for that original to
        // decide whether the fill must be rebuilt.
        if (d->m_shapeAttribute.contains(QStringLiteral("fill_data"))) {
            CPageBgProp fill;
            QByteArray bytes = d->m_shapeAttribute.value(QStringLiteral("fill_data")).toByteArray();
            QDataStream in(&bytes, QIODevice::ReadOnly);
            fill.load(in);
            d->m_shapeAttribute.insert(QStringLiteral("fill_type"), fill.fillType());
            if (fill.fillType() == kGradientFill) {
                d->m_shapeAttribute.insert(QStringLiteral("fill_stops"), fill.gradientStops());
                d->m_shapeAttribute.insert(QStringLiteral("fill_radient_type"), fill.gradientKind());
                d->m_shapeAttribute.insert(QStringLiteral("fill_beginx"), fill.gradientStart().x());
                d->m_shapeAttribute.insert(QStringLiteral("fill_beginy"), fill.gradientStart().y());
                d->m_shapeAttribute.insert(QStringLiteral("fill_endx"), fill.gradientEnd().x());
                d->m_shapeAttribute.insert(QStringLiteral("fill_endy"), fill.gradientEnd().y());
            }
            // Under the Bezier pen the colour comes from the decoded fill and replaces what the
            // attributes gave; under other actions the attributes' own fill_color stands.
            if (d->m_curAction == BEZIER_PEN)
                d->m_shapeAttribute.insert(QStringLiteral("fill_color"), fill.color());
        }
    } else if (d->m_shapeAttribute.isEmpty()) {
        QVariantMap sign = storedSignParam();
        const int index = sign.value(QStringLiteral("sign_shape_index"), 0).toInt();
        d->m_shapeAttribute.insert(QStringLiteral("index"), index);
        // A missing width reads as 0 and so also counts as too thin. The raised value goes to
        // three places: this record, the defaults for new objects through setShapeParam, and the
        // stored settings. With entry 2 and a stored width of 4 all three get 10; with 12 the
        // other branch keeps 12.
        if (index == kArrowLineIndex && sign.value(QStringLiteral("pen_width")).toInt() < kArrowLineMinWidth) {
            d->m_shapeAttribute.insert(QStringLiteral("pen_width"), kArrowLineMinWidth);
            sign.insert(QStringLiteral("pen_width"), kArrowLineMinWidth);
            setShapeParam(sign);
            setUserOperRecord({{kSignParam, sign}});
        } else {
            d->m_shapeAttribute.insert(QStringLiteral("pen_width"), sign.value(QStringLiteral("pen_width"), 2));
        }
        d->m_shapeAttribute.insert(QStringLiteral("pen_color"),
                                sign.value(QStringLiteral("pen_color"), getToolColor(QStringLiteral("sign_color"))));
        d->m_shapeAttribute.insert(QStringLiteral("fill_type"), sign.value(QStringLiteral("fill_type"), 0));
        d->m_shapeAttribute.insert(QStringLiteral("pen_style"), sign.value(QStringLiteral("pen_style"), 1));
        d->m_shapeAttribute.insert(QStringLiteral("sign_init"), true);
        if (sign.contains(QStringLiteral("fill_color"))) {
            d->m_shapeAttribute.insert(QStringLiteral("fill_color"), sign.value(QStringLiteral("fill_color")));
        } else {
            // The tool colour may carry transparency; as a fallback fill it is made fully opaque.
            QColor fill(getToolColor(QStringLiteral("sign_fillcolor")).value<QColor>());
            fill.setAlpha(255);
            d->m_shapeAttribute.insert(QStringLiteral("fill_color"), fill);
        }
        d->m_shapeAttribute.insert(QStringLiteral("is_fill_enable"), sign.value(QStringLiteral("is_fill_enable"), false));
    }
    emit updateShapeAttribute();
    return d->m_shapeAttribute;
}

// Turns a position in the shape list into a tool and, for ordinary shapes, the default kind of the
// next shape. Entry 0, for example, gives code 7: the sign tool is chosen and kind 7 becomes the
// default. Entry 16 gives code 10 and starts the polygon insertion instead.
void CVDMainWindow::selectShapeListEntry(int index)
{
    // The operator adds an empty pen_width when the record has none; that reads as 0 and is raised
    // like any thin width.
    if (index == kArrowLineIndex && d->m_shapeAttribute[QStringLiteral("pen_width")].toInt() < kArrowLineMinWidth) {
        d->m_shapeAttribute.insert(QStringLiteral("pen_width"), kArrowLineMinWidth);
        // These defaults are set directly as well as through setShapeParam, which stops before its
        // own defaults when there is no current page.
        setShapeDefaultPenWidth(kArrowLineMinWidth);
        setDefault(ObjectType::SimpleLine, kLineWidthCode, qint32(kArrowLineMinWidth));
        setDefault(ObjectType::Line, kLineWidthCode, qint32(kArrowLineMinWidth));
        // This calls back into the method that may have called this one. The map holds no index,
        // so the nested call does not choose a list entry again and the recursion ends there.
        setShapeParam({{QStringLiteral("pen_width"), kArrowLineMinWidth}});
        setUserOperRecord({{kSignParam, QVariantMap{{QStringLiteral("pen_width"), kArrowLineMinWidth}}}});
    }
    // The smart pen leaves before its index is recorded, so the record keeps the entry chosen
    // earlier. It also keeps the -1 of the table from being used as a shape kind.
    if (index == kSmartPenIndex) {
        doSelectSmartPen();
        return;
    }
    d->m_shapeAttribute.insert(QStringLiteral("index"), index);
    if (index < 0 || index > kLastIndex)
        return;
    const int code = kShapeListCodes[index];
    // The engine is switched first, then the window follows; the second step runs even without a
    // framework.
    const auto selectTool = [this](int tool) {
        if (d->m_framework)
            d->m_framework->setCurrentTool(tool, true, nullptr);
        doAfterToolChanged(tool);
    };
    if (code == ObjectType::SimpleLine) {
        selectTool(ToolCode::Line);
        setDefault(ObjectType::SimpleLine, kLineKindCode, qint32(0));
        setDefault(ObjectType::Line, kLineKindCode, qint32(0));
    } else if (code == ObjectType::ArrowLine) {
        selectTool(ToolCode::ArrowLine);
    } else if (code == kPolygonCode) {
        doInsertSelection(QStringLiteral("polygon"), true, QString(), false);
    } else {
        selectTool(ToolCode::Sign);
        setDefault(ObjectType::MathObject, kShapeKindCode, qint32(code));
    }
}

// Takes a partial map: a key that is absent leaves its setting alone. A present one is passed on
// to the engine's defaults for new objects and, in most branches, to the shape record; the whole
// map then goes to the selected object. Without a current page just the list entry is chosen and
// the rest is skipped.
void CVDMainWindow::setShapeParam(const QVariantMap &params)
{
    if (params.contains(QStringLiteral("index")))
        selectShapeListEntry(params.value(QStringLiteral("index")).toInt());
    if (!GetCurrentPage())
        return;
    // The fill and the attributes of a selected shape are one restyle: one undo step.
    CVDRootObject *selected = getSelectedObject();
    const bool grouped = selected && d->m_framework && params.contains(QStringLiteral("fill_color"))
                         && params.contains(QStringLiteral("fill_type"));
    // From here to the matching end no path returns. An early return added in between would leave
    // the undo group open.
    if (grouped)
        d->m_framework->beginUndoGroup(QStringLiteral("IDS_IMAGE_ADJUST_ATTRIBUTE"));

    if (params.contains(QStringLiteral("pen_color"))) {
        // An unreadable colour text goes on as the invalid colour.
        const QColor color(params.value(QStringLiteral("pen_color")).toString());
        setDefault(ObjectType::MathObject, kShapeColorCode, color);
        setDefault(ObjectType::PenStyle, kPenColorCode, color);
        setDefault(ObjectType::SimpleLine, kLineColorCode, color);
        setDefault(ObjectType::Line, kLineColorCode, color);
        d->m_shapeAttribute.insert(QStringLiteral("pen_color"), color);
    }
    if (params.contains(QStringLiteral("fill_color"))) {
        // The map may hold a QColor instead of text, as when doSelectSign feeds the record of
        // getShapeParam back in; toString gives a colour name for both.
        const QColor color(params.value(QStringLiteral("fill_color")).toString());
        setDefault(ObjectType::MathObject, kShapeFillColorCode, color);
        // The fill switch is derived from the colour: "transparent" gives 0, "#FFFF0000" gives 1.
        // All channels are compared, not the alpha alone.
        setDefault(ObjectType::MathObject, kShapeFillOnCode, qint32(color != QColor(Qt::transparent) ? 1 : 0));
        d->m_shapeAttribute.insert(QStringLiteral("fill_color"), color);
        // With the shape's own fill record the attributes put back its fill whole; a colour
        // fill built from the colour alone would switch on a fill the shape has off.
        if (params.contains(QStringLiteral("fill_type")) && !params.contains(QStringLiteral("fill_data")))
            setFillProperty(false, params.value(QStringLiteral("fill_type")).toInt(),
                            {{QStringLiteral("color"), color}});
    }
    if (params.contains(QStringLiteral("pen_width"))) {
        const qint32 width = params.value(QStringLiteral("pen_width")).toInt();
        setShapeDefaultPenWidth(width);
        setLineDefaultWidth(width);
        d->m_shapeAttribute.insert(QStringLiteral("pen_width"), width);
    }
    if (params.contains(QStringLiteral("pen_style"))) {
        const qint32 style = params.value(QStringLiteral("pen_style")).toInt();
        setDefault(ObjectType::MathObject, kShapeStyleCode, style);
        setDefault(ObjectType::PenStyle, kPenStyleCode, style);
        setDefault(ObjectType::SimpleLine, kLineStyleCode, style);
        setDefault(ObjectType::Line, kLineStyleCode, style);
        d->m_shapeAttribute.insert(QStringLiteral("pen_style"), style);
    }
    // Both ends travel in one property, so they are sent together or not at all; a single end
    // would leave the reader four bytes short.
    if (params.contains(QStringLiteral("symbolbegin")) && params.contains(QStringLiteral("symbolend"))) {
        const qint32 begin = params.value(QStringLiteral("symbolbegin")).toInt();
        const qint32 end = params.value(QStringLiteral("symbolend")).toInt();
        setDefault(ObjectType::SimpleLine, kLineSymbolsCode, begin, end);
        setDefault(ObjectType::Line, kLineSymbolsCode, begin, end);
    }
    // Changing one of the two still sends both, the other taken from the record. The branches
    // above have already written the new values there, so this must come after them.
    if (params.contains(QStringLiteral("pen_width")) || params.contains(QStringLiteral("pen_color"))) {
        // A key missing from the record is added empty and handed on so.
        const QVariantMap pen{{QStringLiteral("pen_width"), d->m_shapeAttribute[QStringLiteral("pen_width")]},
                              {QStringLiteral("pen_color"), d->m_shapeAttribute[QStringLiteral("pen_color")]}};
        applyPenColorAndWidth(pen, false);
        applyPenKind(kSmartPenKind, false);
    }
    if (CVDRootObject *object = selected) {
        object->setOtherParams({{QStringLiteral("self_json"), QStringLiteral("{\"width\":100,\"height\":200}")}}, false);
        // The command is created before the object changes and becomes an undo step only if the
        // object accepts the attributes. Otherwise it was never handed over and has to be deleted
        // here.
        auto *command = new CAttributeCommand(object, params);
        if (object->setAllAttributes(params, true))
            CUndoRedo::GetInstance()->push(command);
        else
            delete command;
    }
    if (grouped)
        d->m_framework->endUndoGroup();
    emit updateShapeAttribute();
}

// The page and the layer list each hold a selection, so both are emptied; either may be missing
// without stopping the other.
void CVDMainWindow::deselectForDrawingTool()
{
    if (IVdPage *page = GetCurrentPage())
        page->clearSelection();
    if (d->m_layerController)
        for (int row = 0; row < d->m_layerController->getCount(); ++row)
            d->m_layerController->setLayerSelected(row, false);
}

void CVDMainWindow::doSelectSign()
{
    // Set before the selection is cleared: the emptied selection's report would otherwise
    // select this tool again, and again.
    d->m_switchingTool = true;
    CVDRootObject *object = getSelectedObject();
    // A selected shape stays selected and supplies the settings. A Bezier path is excluded
    // although it has the same type, since it belongs to the Bezier pen, and is deselected like
    // any other object.
    if (object && object->GetType() == ObjectType::MathObject && object->GetSubType() != ObjectType::BezierPen) {
        d->m_isSignOrBezierpen = true;
        emit toolOrObjectChanged();
    } else {
        deselectForDrawingTool();
    }
    // Emptying the record lets getShapeParam fall back to the stored settings when nothing is
    // selected. That fallback puts an index in the record, and through it setShapeParam also picks
    // the tool.
    d->m_shapeAttribute.clear();
    doSelectObject();
    setShapeParam(getShapeParam());
    // setShapeParam passes on just a colour with the fill type, which does not describe a
    // gradient. Its stops, kind and end points are therefore sent separately from the stored
    // settings, with neutral values for missing ones.
    if (d->m_shapeAttribute.value(QStringLiteral("fill_type")).toInt() == kGradientFill) {
        const QVariantMap sign = storedSignParam();
        setFillProperty(false, kGradientFill,
                        {{QStringLiteral("stops"), sign.value(QStringLiteral("stops"), QVariantList())},
                         {QStringLiteral("type"), sign.value(QStringLiteral("type"), 3)},
                         {QStringLiteral("action"), sign.value(QStringLiteral("action"), QStringLiteral("confirm"))},
                         {QStringLiteral("beginPos"), sign.value(QStringLiteral("beginPos"), QStringLiteral("0,0"))},
                         {QStringLiteral("endPos"), sign.value(QStringLiteral("endPos"), QStringLiteral("0,0"))},
                         {QStringLiteral("alpha"), sign.value(QStringLiteral("alpha"), 255)}});
    }
    // Released once the record and the fill are in place and before the listeners are told. No
    // path may return between setting and clearing it.
    d->m_switchingTool = false;
    emit objectSelectionChanged(QStringLiteral("sign"));
    notifyCurrentToolChangedImpl(QStringLiteral("sign"));
    if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController()) {
        if (!pad->isCurrentFocusEditingPageVisible())
            pad->setCurrentFocusEditingPageVisible(false, false);
    }
}

// Translates the stored fill type into the arguments setFillProperty gets for that type. Settings
// with type 1, a red fill_color and no alpha give a preview action, alpha 255, red and type 1.
// Types 3 and 4 both pass an image, and an unlisted type gives an empty map.
QVariantMap CVDMainWindow::bezierPenFillMap(const QVariantMap &sign)
{
    const QString alpha = QStringLiteral("alpha");
    switch (sign.value(QStringLiteral("fill_type"), 0).toInt()) {
    case 0:
        return {{QStringLiteral("color"), QStringLiteral("transparent")}};
    case 1:
        return {{QStringLiteral("action"), QStringLiteral("preview")},
                {alpha, sign.value(alpha, 255)},
                {QStringLiteral("color"), sign.value(QStringLiteral("fill_color"), QColor(0, 0, 0, 255))},
                {QStringLiteral("fill_type"), 1}};
    case 2:
        return {{QStringLiteral("action"), QStringLiteral("preview")},
                {alpha, sign.value(alpha, 255)},
                {QStringLiteral("beginPos"), sign.value(QStringLiteral("beginPos"), QStringLiteral("0,0"))},
                {QStringLiteral("endPos"), sign.value(QStringLiteral("endPos"), QStringLiteral("0,0"))},
                {QStringLiteral("stops"), sign.value(QStringLiteral("stops"), QVariantList())},
                {QStringLiteral("type"), sign.value(QStringLiteral("type"), 3)}};
    case 3:
    case 4:
        return {{QStringLiteral("image"), sign.value(QStringLiteral("image"), QString())}};
    default:
        return {};
    }
}

void CVDMainWindow::selectBezierPen()
{
    IVdPage *page = GetCurrentPage();
    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    // Leaving the brush or the eraser detaches the page's painter object before the selection is
    // examined.
    if (page && (tool == ToolCode::Brush || tool == ToolCode::Eraser))
        page->setPainterObject(nullptr, true);

    CVDRootObject *object = getSelectedObject();
    const bool keepPath = isBezierPath(object);
    // The id is taken now because the path has to be selected again after the tool has been
    // switched at the end.
    const QString pathId = keepPath ? objectId(object) : QString();
    d->m_switchingTool = true; // as for the sign tool: no re-entry from the emptied selection
    if (keepPath) {
        d->m_isSignOrBezierpen = true;
        emit toolOrObjectChanged();
    } else {
        deselectForDrawingTool();
    }
    d->m_shapeAttribute.clear();
    // A kept path supplies its own attributes here, since getShapeParam accepts Bezier paths;
    // otherwise the stored settings are used.
    setShapeParam(getShapeParam());
    const QVariantMap sign = storedSignParam();
    setFillProperty(false, sign.value(QStringLiteral("fill_type"), 0).toInt(), bezierPenFillMap(sign));
    d->m_switchingTool = false;
    setParamForImageSelect({{QStringLiteral("type"), QStringLiteral("select")},
                            {QStringLiteral("shape"), QStringLiteral("bezier")}});
    // Must follow setShapeParam: a record filled from the stored settings carries an index, for
    // which that method chooses a tool of the shape list. Setting the Bezier tool earlier would
    // let that choice replace it.
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::BezierPen, true, nullptr);
    if (keepPath)
        adjustObjectByObjId(pathId, QStringLiteral("select"), QString());
    else
        setCustomCursor(QStringLiteral("bezier_pen_create"), 0);
}

void CVDMainWindow::quitBezierPenIfNeeded()
{
    // The engine ends an open path itself when the tool changes, so paths need nothing here.
}

// Sends one record to the root object, not to the selection. The type is used twice, as the
// attribute code and as record_type inside the map. The log line is written before the null check,
// so calls without a target show up in it too.
void CVDMainWindow::setElementAttribute(const QVariantMap &elementParams, int type)
{
    CVDRootObject *target = getRootObject();
    qDebug().noquote() << static_cast<void *>(target) << type << "  --------attributes----------"
                       << QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(elementParams)).toJson(
                              QJsonDocument::Compact));
    if (!target)
        return;
    QVariantMap record = elementParams;
    record.insert(QStringLiteral("record_type"), type);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The map is streamed as a whole, so the receiving side has to read a QVariantMap and not
        // single values.
        out << record;
    }
    QDataStream in(bytes);
    target->SetAttribute(type, in, true);
    if (type != kKeepHandlesCode)
        target->updataHandlePosition();
}

void CVDMainWindow::setElementFillAttributes(const QVariantMap &params)
{
    setElementAttribute(params, kElementFillCode);
}

void CVDMainWindow::setElementStroke(const QVariantMap &elementParams)
{
    setElementAttribute(elementParams, kElementStrokeCode);
}

// Covers shapes and pens; setLineDefaultWidth covers the two line types. A width meant for all new
// objects needs both calls, as in setShapeParam.
void CVDMainWindow::setShapeDefaultPenWidth(int width)
{
    setDefault(ObjectType::MathObject, kShapeWidthCode, qint32(width));
    setDefault(ObjectType::PenStyle, kPenWidthCode, qint32(width));
}

void CVDMainWindow::setLineDefaultWidth(int width)
{
    setDefault(ObjectType::SimpleLine, kLineWidthCode, qint32(width));
    setDefault(ObjectType::Line, kLineWidthCode, qint32(width));
}
