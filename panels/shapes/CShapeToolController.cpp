/*
 * Holds the type, stroke and fill the shape tool is set to and moves them between the pages, the
 * per-type settings and the selected shape object. Picking a type loads its saved values without
 * touching an object; selecting a shape object reads its record into the same members. The action
 * text given to a setter decides how far a change goes: an empty one stays in this controller, any
 * other is sent to the selected object, and "confirm" is also written to the settings. What is
 * sent is the whole m_params map, serialised with QDataStream, with the old and new value beside
 * it.
 */
#include "CShapeToolController.h"

#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IPanelHost.h"

#include <QColor>
#include <QDataStream>
#include <QtMath>

#include <cmath>

namespace {

// Keys of the record exchanged with shape objects. The settings spell theirs differently, as in
// "strokeColor", so the two sets must not be mixed. They are built during static initialisation,
// so no static object of another source file should construct a controller.
const QString kStrokeColor = QStringLiteral("stroke_color");
const QString kStrokeWidth = QStringLiteral("stroke_width");
const QString kStrokeStyle = QStringLiteral("stroke_style");
const QString kFillParams = QStringLiteral("fillParams");
const QString kFillColor = QStringLiteral("fill_color");
const QString kShapeType = QStringLiteral("shape_type");

const QString kPadBarPage = QStringLiteral("./pad/toolbar/VdMeShapeToolBarPad.qml");
// Design pixels of the tablet shape bar: its height, and its padding above and below in the
// cute theme.
constexpr double kPadBarHeight = 98.0;
constexpr double kPadBarCutePadding = 8.0;

// Colours are written alpha first: the default stroke is opaque red, the default fill is red with
// alpha 0, which isCurrFillColorNone reports as no fill.
const QString kDefaultStrokeColor = QStringLiteral("#FFFF0000");
const QString kDefaultFillColor = QStringLiteral("#00FF0000");
constexpr int kDefaultStrokeWidth = 1;
constexpr int kDefaultStrokeStyle = 0;

// Attribute numbers a change names in "current_attribute".
constexpr int kAttrStrokeColor = 26;
constexpr int kAttrStrokeWidth = 27;
constexpr int kAttrStrokeStyle = 28;
constexpr int kAttrFillColor = 34;

constexpr int kFirstType = 0;
constexpr int kLastType = 15;

const QString kConfirm = QStringLiteral("confirm");

// Indexed by type number, so the order must follow ShapeType and the length must reach kLastType.
const char *const kTypeNames[] = {"RECTANGLE", "PARALLELOGRAM", "TRAPEZOID", "OVAL", "PIE", "BOW",
                                  "ARC", "PENCIL", "LINE", "ANGLE", "TRIANGLE", "PENTAGON",
                                  "HEXAGON", "STAR", "ARROW", "ARROW_EX"};

// The rows are built on the first call and kept for the life of the program. A row's index equals
// its type, which the at(type) lookups rely on. Row 0 holds type 0, name
// "IDS_SHAPE_TYPE_RECTANGLE", icon "ic_shape_rectangle" and icon_selected
// "ic_shape_rectangle_selected".
const QVariantList &shapeTypeTable()
{
    static const QVariantList table = [] {
        QVariantList rows;
        for (int type = kFirstType; type <= kLastType; ++type) {
            const QString name = QString::fromLatin1(kTypeNames[type]);
            const QString icon = QStringLiteral("ic_shape_") + name.toLower();
            rows.append(QVariantMap{{QStringLiteral("type"), type},
                                    {QStringLiteral("name"), QStringLiteral("IDS_SHAPE_TYPE_") + name},
                                    {QStringLiteral("icon"), icon},
                                    {QStringLiteral("icon_selected"), icon + QStringLiteral("_selected")}});
        }
        return rows;
    }();
    return table;
}

// The complete starting record, so an object receives every key even before anything was set. The
// stroke colour, width and style, the fill colour and the shape type given here are overwritten by
// getShapeToolParams before the record leaves the controller; the other keys go out as they stand
// here.
QVariantMap initialParams()
{
    QVariantMap params;
    // Gives every listed key the same value, not just zero. The C++ type of the value matters as
    // well, because QDataStream writes a QVariant's type with it: 0 travels as an int, false as a
    // bool.
    const auto zero = [&params](std::initializer_list<const char *> keys, const QVariant &value) {
        for (const char *key : keys)
            params.insert(QString::fromLatin1(key), value);
    };
    zero({"angle", "curAngle", "posX", "posY", "sideLengthA", "sideLengthB", "width", "height", "leftTop",
          "rightTop", "leftBottom", "rightBottom", "length", "sideLength", "chamfer", "startAngle", "radian",
          "intersectionAngle", "stroke_style", "stroke_startPoint", "stroke_endPoint", "current_attribute",
          "lastValue", "curValue"},
         0);
    zero({"shape_type", "curAngleIndex", "cornerRadiusIndex", "alignIndex"}, -1);
    zero({"bRotation", "bSetWidthOrHeight", "bSetWidth", "bSelected"}, false);
    zero({"lock", "bHasStrokes"}, true);
    zero({"sides", "angulars", "stroke_width"}, 5);
    params.insert(QStringLiteral("arrow"), QVariantMap{{QStringLiteral("interPx"), 0}, {QStringLiteral("interPy"), 0}});
    params.insert(kStrokeColor, QStringLiteral("#ff000000"));
    params.insert(QStringLiteral("stroke_align"), 1);
    params.insert(QStringLiteral("stroke_node"), 1);
    params.insert(QStringLiteral("stroke_corner"), 2);
    params.insert(kFillParams, QVariantMap{{kFillColor, QStringLiteral("#70ff0000")},
                                           {QStringLiteral("mFillIndex"), 1},
                                           {QStringLiteral("subFillIndex"), 0}});
    return params;
}

// Writes a map in the stream form and hands the object a reading stream over it.
void sendToObject(CVDRootObject *object, int code, const QVariantMap &record)
{
    // The inner block ends the writing stream before a second stream reads the same bytes from the
    // start.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << record;
    }
    QDataStream in(bytes);
    object->SetAttribute(code, in, true);
}

} // namespace

CShapeToolController::CShapeToolController(QObject *parent)
    : QObject(parent), m_params(initialParams())
{
}

bool CShapeToolController::isShapeObject(CVDRootObject *object)
{
    return object && object->GetType() == ObjectType::SvgObject && object->GetSubType() == ObjectType::Shape;
}

CVDRootObject *CShapeToolController::selectedShapeObject() const
{
    IPanelHost *window = m_host;
    CVDRootObject *object = window ? window->getSelectedLayerObject() : nullptr;
    return isShapeObject(object) ? object : nullptr;
}

void CShapeToolController::doActivateShapeTool()
{
    IFramework *framework = GetFramework();
    if (!framework)
        return;
    // The tool is switched even without a host window; only the notification at the end depends on
    // one.
    framework->setCurrentTool(ToolCode::Shape, true, nullptr);
    // The type comes from the settings, so it is not written back. If it is already the current
    // type the call changes nothing, and the current stroke and fill stay.
    setCurrShapeType(CVDAppSetting::GetInstance()->getShapeType(), false);
    if (IPanelHost *window = m_host)
        window->notifyCurrentToolChanged(QStringLiteral("shape"));
}

void CShapeToolController::doSelectShapeObject()
{
    CVDRootObject *object = selectedShapeObject();
    // A non-null object also proves that m_host is set, since selectedShapeObject finds it through
    // the host; m_host is used below without another check for that reason.
    if (!object || !loadFromShapeObject(object))
        return;
    IFramework *framework = GetFramework();
    const bool toolActive = framework && framework->getCurrentTool() == ToolCode::Shape;
    // The object gets mode 4 while the shape tool is the current one and mode 0 under any other
    // tool.
    setShapeObjectToolMode(toolActive ? kShapeToolMode : 0, object);
    // The standard-shape flag is taken from the settings of the type just loaded, not from the
    // object's record, so this must follow loadFromShapeObject.
    m_genStandardShape = CVDAppSetting::GetInstance()
                             ->getShapeTypeAttributes(m_shapeType)
                             .value(QStringLiteral("genStandardShape"), false)
                             .toBool();
    m_host->objectSelectionChanged(QStringLiteral("shape"));
    emit currShapeTypeChanged();
    emit currShapeIconChanged();
    emit currStrokeColorChanged();
    emit currStrokeWidthChanged();
    emit currStrokeStyleChanged();
    emit currFillColorChanged();
    emit genStandardShapeChanged();
    emit notifyCurrShapeEnableFillColor();
}

void CShapeToolController::showShapeToolbar()
{
    // The tablet layout's strip along the window's foot; the desktop shows the same options
    // in its top tool bar.
    IPanelHost *window = m_host;
    const CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    if (!window || !pad)
        return;
    const double ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const double vPadding = pad->cuteTheme() ? kPadBarCutePadding * ratio : 0.0;
    // With a ratio of 1.5 in the cute theme the padding is 12 and the height 98 * 1.5 + 2 * 12 =
    // 171. Without the theme the padding is 0 and the height 147.
    const double height = kPadBarHeight * ratio + 2 * vPadding;
    const QSize size = window->getMainWindowSize();
    const QString data = QStringLiteral("width=%1&height=%2&hPadding=%3&vPadding=%4")
                             .arg(size.width())
                             .arg(height, 0, 'g', 6)
                             .arg(0)
                             .arg(vPadding, 0, 'g', 6);
    // The offset adds one padding back: for a window 1000 high and the 171 above it is 1000 - 171
    // + 12 = 841. It is rounded up while the height is cut to an int.
    window->showDialog(kPadBarPage, data, false, 0, int(std::ceil(size.height() - height + vPadding)), size.width(),
                       int(height), true);
}

bool CShapeToolController::isShapeToolActivated()
{
    IFramework *framework = GetFramework();
    return framework && framework->getCurrentTool() == ToolCode::Shape;
}

bool CShapeToolController::isShapeObjectMainSelected()
{
    return selectedShapeObject() != nullptr;
}

QVariantList CShapeToolController::getShapeTypeList() { return shapeTypeTable(); }

int CShapeToolController::getTotalShapeTypeCount() { return shapeTypeTable().size(); }

void CShapeToolController::showSelector(const QString &page, double relativePosX, double relativePosY)
{
    IPanelHost *window = m_host;
    if (!window)
        return;
    const QSize size = window->getMainWindowSize();
    const QString data =
        QStringLiteral("relativeX=%1&relativeY=%2").arg(relativePosX, 0, 'g', 6).arg(relativePosY, 0, 'g', 6);
    // The dialog gets the whole window's size; the relative position travels only in the data
    // text, for the page to use.
    window->showDialog(page, data, false, 0, 0, size.width(), size.height(), true);
}

void CShapeToolController::showShapeTypeSelector(double relativePosX, double relativePosY)
{
    showSelector(QStringLiteral("./pad/VdMeShapeTypeSelectorDialog.qml"), relativePosX, relativePosY);
}

void CShapeToolController::doNotifyShapeTypeSelectorCloseAction() { emit notifyShapeTypeSelectorCloseAction(); }

// Reads the table row, not m_shapeType, and gives -1 until a type was picked or a shape object
// loaded.
int CShapeToolController::getCurrShapeType() { return m_typeEntry.value(QStringLiteral("type"), -1).toInt(); }

void CShapeToolController::setCurrShapeType(int type, bool saveToSettings)
{
    // Besides out-of-range numbers this skips the current type, so picking it again does not
    // reload its saved stroke and fill. m_shapeType starts at -1, so the first pick of type 0
    // still goes through.
    if (type < kFirstType || type > kLastType || type == m_shapeType)
        return;
    m_shapeType = type;
    // The row is replaced before the signals below, because their listeners read the name and
    // icons from it.
    m_typeEntry = shapeTypeTable().at(type).toMap();
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (saveToSettings)
        setting->setShapeType(type);
    emit currShapeTypeChanged();
    emit currShapeIconChanged();
    emit currShapeSelectedIconChanged();
    emit currShapeNameChanged();
    const QVariantMap saved = setting->getShapeTypeAttributes(type);
    m_genStandardShape = saved.value(QStringLiteral("genStandardShape"), false).toBool();
    emit genStandardShapeChanged();
    // The setters are called without an action here, so the saved values become current and the
    // former ones become the last values, but nothing is sent to a selected object or written back
    // to the settings.
    setCurrStrokeColor(saved.value(QStringLiteral("strokeColor"), kDefaultStrokeColor).toString());
    // Does by hand what setCurrStrokeWidth does for an empty action.
    m_lastStrokeWidth = m_strokeWidth;
    m_strokeWidth = saved.value(QStringLiteral("strokeWidth"), kDefaultStrokeWidth).toInt();
    emit currStrokeWidthChanged();
    setCurrStrokeStyle(saved.value(QStringLiteral("strokeStyle"), kDefaultStrokeStyle).toInt());
    setCurrFillColor(saved.value(QStringLiteral("fillColor"), kDefaultFillColor).toString());
}

QString CShapeToolController::getCurrShapeName() { return m_typeEntry.value(QStringLiteral("name")).toString(); }

QString CShapeToolController::getCurrShapeIcon() { return m_typeEntry.value(QStringLiteral("icon")).toString(); }

QString CShapeToolController::getCurrShapeSelectedIcon()
{
    return m_typeEntry.value(QStringLiteral("icon_selected")).toString();
}

bool CShapeToolController::isGenStandardShape() { return m_genStandardShape; }

// The flag is stored per shape type, under the type current at the time of the call, and is not
// sent to a selected object.
void CShapeToolController::setGenStandardShape(bool standard, bool saveToSettings)
{
    m_genStandardShape = standard;
    if (saveToSettings)
        CVDAppSetting::GetInstance()->setShapeAttributeForType(m_shapeType, QStringLiteral("genStandardShape"),
                                                               standard);
    emit genStandardShapeChanged();
}

QString CShapeToolController::getCurrStrokeColor() { return m_strokeColor; }

void CShapeToolController::setCurrStrokeColor(const QString &strokeColor, const QString &action)
{
    // Only a call without an action records the value from before. The later calls of the same
    // edit, which carry an action, keep it, so the object can return to the colour before the edit
    // and not to an intermediate one.
    if (action.isEmpty())
        m_lastStrokeColor = m_strokeColor;
    m_strokeColor = strokeColor;
    if (action == kConfirm)
        CVDAppSetting::GetInstance()->setShapeAttributeForType(m_shapeType, QStringLiteral("strokeColor"), strokeColor);
    emit currStrokeColorChanged();
    handOver(kStrokeCode, kAttrStrokeColor, m_lastStrokeColor, m_strokeColor, action);
}

int CShapeToolController::getCurrStrokeWidth() { return m_strokeWidth; }

void CShapeToolController::setCurrStrokeWidth(int strokeWidth, const QString &action)
{
    // From width 1, a call with 4 and no action makes the last width 1. Then "preview" with 8 and
    // "confirm" with 8 both send 1 as the last value and 8 as the new one, and only the second
    // stores 8 in the settings.
    if (action.isEmpty())
        m_lastStrokeWidth = m_strokeWidth;
    m_strokeWidth = strokeWidth;
    if (action == kConfirm)
        CVDAppSetting::GetInstance()->setShapeAttributeForType(m_shapeType, QStringLiteral("strokeWidth"), strokeWidth);
    emit currStrokeWidthChanged();
    handOver(kStrokeCode, kAttrStrokeWidth, m_lastStrokeWidth, m_strokeWidth, action);
}

bool CShapeToolController::isCurrStrokeColorNone() { return alphaPercentOfColor(m_strokeColor) == 0; }

void CShapeToolController::setCurrStrokeColorNone(bool strokeNone, const QString &action)
{
    // Recorded here because setCurrStrokeColor does so only for an empty action, and this change
    // must carry the colour from before whatever the action is.
    m_lastStrokeColor = m_strokeColor;
    // Only the alpha changes, so the red, green and blue survive while the stroke is off. Turning
    // it on again gives full opacity, not an earlier partial one.
    setCurrStrokeColor(colorWithAlphaPercent(m_strokeColor, strokeNone ? 0 : 100), action);
}

int CShapeToolController::getCurrStrokeStyle() { return m_strokeStyle; }

void CShapeToolController::setCurrStrokeStyle(int strokeStyle, const QString &action)
{
    // The style selector sends "preview" then "confirm" with one value: the confirmed change
    // keeps the style from before the selector as its last value.
    if (action != kConfirm)
        m_lastStrokeStyle = m_strokeStyle;
    m_strokeStyle = strokeStyle;
    if (action == kConfirm)
        CVDAppSetting::GetInstance()->setShapeAttributeForType(m_shapeType, QStringLiteral("strokeStyle"), strokeStyle);
    emit currStrokeStyleChanged();
    handOver(kStrokeCode, kAttrStrokeStyle, m_lastStrokeStyle, m_strokeStyle, action);
}

void CShapeToolController::showStrokeStyleSelector(double relativePosX, double relativePosY)
{
    showSelector(QStringLiteral("./pad/VdMeShapeStrokeStyleSelectorDialog.qml"), relativePosX, relativePosY);
}

void CShapeToolController::doNotifyStrokeStyleSelectorCloseAction() { emit notifyStrokeStyleSelectorCloseAction(); }

QString CShapeToolController::getCurrFillColor() { return m_fillColor; }

void CShapeToolController::setCurrFillColor(const QString &fillColor, const QString &action)
{
    if (action.isEmpty())
        m_lastFillColor = m_fillColor;
    m_fillColor = fillColor;
    if (action == kConfirm)
        CVDAppSetting::GetInstance()->setShapeAttributeForType(m_shapeType, QStringLiteral("fillColor"), fillColor);
    emit currFillColorChanged();
    // A fill change passes whole fill maps as its last and new value, not bare colours as the
    // stroke does, so both sides also carry the fill indexes.
    handOver(kFillCode, kAttrFillColor, fillParamsWith(m_lastFillColor), fillParamsWith(m_fillColor), action);
}

bool CShapeToolController::isCurrFillColorNone() { return alphaPercentOfColor(m_fillColor) == 0; }

void CShapeToolController::setCurrFillColorNone(bool fillNone, const QString &action)
{
    // Taken before the change for the same reason as in setCurrStrokeColorNone.
    m_lastFillColor = m_fillColor;
    setCurrFillColor(colorWithAlphaPercent(m_fillColor, fillNone ? 0 : 100), action);
}

bool CShapeToolController::getCurrShapeEnableFillColor() { return m_fillEnabled; }

// Works on a copy of the nested map: m_params keeps its fill colour until getShapeToolParams
// stores the result.
QVariantMap CShapeToolController::fillParamsWith(const QString &fillColor) const
{
    QVariantMap fill = m_params.value(kFillParams).toMap();
    fill.insert(kFillColor, fillColor);
    return fill;
}

// The single way from the setters to the selected object. Without a selected shape object the
// change ends here and lives on in the members and, when confirmed, the settings.
void CShapeToolController::handOver(int code, int attribute, const QVariant &lastValue, const QVariant &curValue,
                                    const QString &action)
{
    if (action.isEmpty())
        return;
    if (CVDRootObject *object = selectedShapeObject())
        applyAttributeToShapeObject(object, code, attribute, lastValue, curValue, action);
}

// Brings m_params up to date with the members before returning it. Keys written by an earlier
// applyAttributeToShapeObject, such as "action" and "lastValue", remain in the map.
QVariantMap CShapeToolController::getShapeToolParams()
{
    m_params.insert(kStrokeColor, m_strokeColor);
    m_params.insert(kStrokeWidth, m_strokeWidth);
    m_params.insert(kStrokeStyle, m_strokeStyle);
    m_params.insert(kFillParams, fillParamsWith(m_fillColor));
    m_params.insert(kShapeType, m_shapeType);
    return m_params;
}

bool CShapeToolController::isStandardShapeEnabled() { return m_genStandardShape; }

void CShapeToolController::setShapeObjectToolMode(int mode, CVDRootObject *object)
{
    if (!isShapeObject(object))
        return;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The mode goes as a bare 32-bit integer, not as a map like the other attributes. The
        // fixed-width type keeps it at four bytes on every platform.
        out << qint32(mode);
    }
    QDataStream in(bytes);
    object->SetAttribute(kModeAttributeCode, in, true);
}

void CShapeToolController::setShapeEnableFillColor(bool enable)
{
    m_fillEnabled = enable;
    emit notifyCurrShapeEnableFillColor();
}

void CShapeToolController::syncFromSelectedShape() { doSelectShapeObject(); }

bool CShapeToolController::loadFromShapeObject(CVDRootObject *object)
{
    if (!object)
        return false;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        object->GetAttribute(kRecordCode, out);
    }
    // A record that does not read whole counts as empty: every value takes its fallback.
    QVariantMap record;
    QDataStream in(bytes);
    in >> record;
    // A stream failure can leave part of the map filled, so the status is checked before any value
    // is used.
    if (in.status() != QDataStream::Ok)
        record.clear();
    m_shapeType = record.value(kShapeType, 0).toInt();
    // The clamp keeps at() within the table: a record with type -1 shows row 0 and one with type
    // 20 row 15, while m_shapeType holds the number as read.
    m_typeEntry = shapeTypeTable().at(qBound(kFirstType, m_shapeType, kLastType)).toMap();
    m_strokeColor = record.value(kStrokeColor, kDefaultStrokeColor).toString();
    m_strokeWidth = record.value(kStrokeWidth, kDefaultStrokeWidth).toInt();
    m_strokeStyle = record.value(kStrokeStyle, kDefaultStrokeStyle).toInt();
    m_fillColor = record.value(kFillParams).toMap().value(kFillColor, kDefaultFillColor).toString();
    // A record without this key leaves the flag as the last object or setShapeEnableFillColor set
    // it.
    if (record.contains(QStringLiteral("shapeClosed")))
        m_fillEnabled = record.value(QStringLiteral("shapeClosed")).toBool();
    return true;
}

bool CShapeToolController::applyAttributeToShapeObject(CVDRootObject *object, int code, int attribute,
                                                       const QVariant &lastValue, const QVariant &curValue,
                                                       const QString &action)
{
    if (!object)
        return false;
    m_params.insert(QStringLiteral("action"), action);
    // Called for its effect on m_params, not for its result. The members must already hold the new
    // value, because the record carries the full stroke and fill along with the one changed
    // attribute.
    getShapeToolParams();
    m_params.insert(QStringLiteral("lastValue"), lastValue);
    m_params.insert(QStringLiteral("curValue"), curValue);
    m_params.insert(QStringLiteral("current_attribute"), attribute);
    sendToObject(object, code, m_params);
    return true;
}

int CShapeToolController::alphaPercentOfColor(const QString &color)
{
    constexpr int kFullLength = 9;
    // Only the "#AARRGGBB" form carries alpha; "#RRGGBB", colour names and unreadable text count
    // as fully opaque.
    if (color.size() != kFullLength || !color.startsWith(QLatin1Char('#')))
        return 100;
    const QColor parsed(color);
    if (!parsed.isValid())
        return 100;
    // "#80FF0000" has alpha 128 and gives 50. The rounding makes alpha 1 come out as 0, so such a
    // colour already counts as none.
    return qRound(parsed.alpha() / 255.0 * 100.0);
}

QString CShapeToolController::colorWithAlphaPercent(const QString &color, int percent)
{
    // Text in any other form is returned unchanged, so switching it to none has no effect.
    if (!color.startsWith(QLatin1Char('#')) || (color.size() != 7 && color.size() != 9))
        return color;
    QColor parsed(color);
    // 20 percent of "#FF0000" gives alpha 51 and the result "#33ff0000"; percentages outside 0 to
    // 100 are clamped first. The result has nine characters, which alphaPercentOfColor can read
    // back.
    parsed.setAlpha(qRound(qBound(0, percent, 100) * 2.55));
    return parsed.name(QColor::HexArgb);
}
