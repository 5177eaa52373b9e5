// Editor options: shape tool defaults, ruler, colours, switches and the values the
// document framework reads by key.
#include "CVDAppSetting.h"

#include "CPageBgProp.h"
#include "PlatformSysInfo.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Switches are kept as text, and "y" or "Y" alone means on; "yes", "1", "true" and an empty string
// all read as off.
bool isOn(const QString &text)
{
    return text.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0;
}

// Starting attributes for a shape type that has no entry yet. Qt reads these colours as #AARRGGBB,
// so the stroke is opaque red, while the fill is the same red with alpha 00 and therefore fully
// transparent.
QVariantMap defaultShapeAttributes()
{
    return {{QStringLiteral("genStandardShape"), false},
            {QStringLiteral("strokeColor"), QStringLiteral("#FFFF0000")},
            {QStringLiteral("strokeWidth"), 1},
            {QStringLiteral("strokeStyle"), 0},
            {QStringLiteral("fillColor"), QStringLiteral("#00FF0000")}};
}

QString compactJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}
} // namespace

bool CVDAppSetting::isShowToolBar() { return isOn(m_showToolBar); }
bool CVDAppSetting::isShowDeformBox() { return isOn(m_showDeformBox); }
bool CVDAppSetting::isShowMsgWithCursor() { return isOn(m_showMsgWithCursor); }
bool CVDAppSetting::isAlignCheck() { return isOn(m_alignCheck); }
bool CVDAppSetting::isDisplayCheck() { return isOn(m_displayCheck); }

QString CVDAppSetting::getVersion()
{
    return PlatformSysInfo::appFileVersion();
}

void CVDAppSetting::setShapeType(int shapeType)
{
    m_shapeType = shapeType;
    saveWhenModify();
}

QVariantMap CVDAppSetting::getShapeTypeAttributes(int type)
{
    // Entries are keyed by the decimal text of the type, so type 3 lives under "3"; the setter
    // below must build its key in the same way.
    const QString key = QString::number(type);
    const auto it = m_shapeAttributes.constFind(key);
    if (it != m_shapeAttributes.constEnd())
        return it->toMap();
    const QVariantMap defaults = defaultShapeAttributes();
    // The first query for a type stores the defaults, so later queries find an entry. No save is
    // requested, because nothing was changed by the user.
    m_shapeAttributes.insert(key, defaults);
    return defaults;
}

void CVDAppSetting::setShapeAttributeForType(int shapeType, const QString &attributeName, const QVariant &value)
{
    const QString key = QString::number(shapeType);
    // toMap() hands back a copy, so the edited map has to be inserted again below. A type that was
    // never queried starts from the defaults, which keeps the other attributes present when a
    // single one is set.
    QVariantMap attributes =
        m_shapeAttributes.contains(key) ? m_shapeAttributes.value(key).toMap() : defaultShapeAttributes();
    attributes.insert(attributeName, value);
    m_shapeAttributes.insert(key, attributes);
    saveWhenModify();
}

void CVDAppSetting::setForegroundColor(const QColor &color)
{
    // An unchanged colour costs neither a file write nor a signal, which also ends the loop when a
    // two-way binding writes the value back.
    if (color == m_foregroundColor)
        return;
    m_foregroundColor = color;
    saveSetting();
    emit foregroundColorChanged();
}

void CVDAppSetting::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    saveSetting();
    emit backgroundColorChanged();
}

void CVDAppSetting::exchangingColorValues()
{
    if (m_foregroundColor == m_backgroundColor)
        return;
    // The members are swapped directly instead of through the two setters: there is one save, and
    // both signals go out when both colours are final, so a slot on the first signal never reads a
    // half-done exchange.
    std::swap(m_foregroundColor, m_backgroundColor);
    saveSetting();
    emit foregroundColorChanged();
    emit backgroundColorChanged();
}

void CVDAppSetting::setZeroPoint(const QPoint &point)
{
    m_zeroPoint = point;
    saveSetting();
    emit zeroPointChanged();
}

void CVDAppSetting::setRulerUnit(const QString &rulerUnit)
{
    m_rulerUnit = rulerUnit;
    saveWhenModify();
}

void CVDAppSetting::setPageBarShown(bool shown)
{
    if (m_pageBarShown == shown)
        return;
    m_pageBarShown = shown;
    saveWhenModify();
}

void CVDAppSetting::setShowRuler(const QString &showRuler)
{
    m_showRuler = showRuler;
    saveWhenModify();
}

void CVDAppSetting::setAlignAttributes(const QString &key, bool value)
{
    m_alignAttributes.insert(key, value);
    // The JSON text mirrors the map and has to be rebuilt on each change; a map holding only "a" =
    // true gives {"a":true}.
    m_alignAttributesText = compactJson(m_alignAttributes);
}

void CVDAppSetting::setDisplayAttributes(const QString &key, bool value)
{
    m_displayAttributes.insert(key, value);
    m_displayAttributesText = compactJson(m_displayAttributes);
}

void CVDAppSetting::setShowToolBar(const QString &showToolBar)
{
    m_showToolBar = showToolBar;
    // The signal carries the parsed switch, not the text, and goes out even if the value stays the
    // same.
    emit showToolBarChanged(isShowToolBar());
}

// Keys are compared exactly, case included. An unknown key gives an invalid QVariant, which a
// caller can tell from a stored false or 0 with isValid().
QVariant CVDAppSetting::getSettingValue(const QString &key)
{
    if (key == QLatin1String("auto_save"))
        return m_autoSave;
    if (key == QLatin1String("auto_save_time"))
        return static_cast<IAppSetting *>(this)->getAutosaveMinutes();
    if (key == QLatin1String("auto_select"))
        return m_autoSelect;
    return {};
}

void CVDAppSetting::setCurrentToolType(int slot, int toolType)
{
    // The test comes before both assignments, so a rejected slot leaves the current slot as it
    // was. It must also precede the cast to size_t, which would turn -1 into a huge index.
    if (slot < 0 || slot >= int(m_toolTypes.size()))
        return;
    m_currentToolSlot = slot;
    m_toolTypes[size_t(slot)] = toolType;
}

void CVDAppSetting::setBgProp(const CPageBgProp *prop)
{
    if (!prop)
        return;
    // The settings object owns its own instance, made on first use and kept afterwards; the
    // caller's pointer is not stored. A null argument leaves the present properties alone.
    if (!m_bgProp)
        m_bgProp = std::make_unique<CPageBgProp>(nullptr);
    m_bgProp->CopyData(prop);
}
