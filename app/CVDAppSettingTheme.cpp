// Theme colours and skins. QML binds thousands of properties to the colour map; it
// is loaded from the theme's color.json on first use, with built-in defaults.
#include "CVDAppSetting.h"

#include "PlatformPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
struct ColourRole {
    const char *name;
    const char *value;
};

// Roles every theme has, with the value used when its colour file lacks one.
const ColourRole DefaultRoles[] = {
    {"whiteBg", "#FFFFFF"},
    {"blackBg", "#000000"},
    {"mainBg", "#555555"},
    {"lightBg", "#7F7F7F"},
    {"moreLightBg", "#F3F3F3"},
    {"darkBg", "#333333"},
    {"moreDarkBg", "#1B1B1B"},
    {"selectedBg", "#202080"},
    {"lightYellowBg", "#FFE027"},
    {"layermainBg", "#3C3C3C"},
    {"layerselectedBg", "#454E68"},
    {"dialogBg", "#F3F3F3"},
    {"dialogBd", "#C5C5C5"},
    {"dialogHoverBg", "#CDCDCD"},
    {"dialogTitle", "#3A3A3A"},
    {"dialogText", "#000000"},
    {"whiteBd", "#FFFFFF"},
    {"blackBd", "#000000"},
    {"moreLightBd", "#C0C0C0"},
    {"moreDarkBd", "#0A0A0A"},
    {"mainBd", "#797979"},
    {"lightBd", "#A0A0A0"},
    {"darkBd", "#2A2A2A"},
    {"primaryBd", "#0297D7"},
    {"whiteText", "#FFFFFF"},
    {"blackText", "#000000"},
    {"mainText", "#FFFFFF"},
    {"lightText", "#A0A0A0"},
    {"darkText", "#333333"},
    {"hoverText", "#FEFF80"},
    {"primaryText", "#0297D7"},
    {"btnDefaultNormal", "#555555"},
    {"btnDefaultHover", "#797979"},
    {"btnDefaultPressed", "#333333"},
    {"btnDefaultText", "#FFFFFF"},
    {"btnDefaultTextHover", "#AAAAAA"},
    {"btnPrimaryNormal", "#0297D7"},
    {"btnPrimaryHover", "#03A7F0"},
    {"btnPrimaryPressed", "#035377"},
    {"btnPrimaryText", "#FFFFFF"},
    {"btnPrimaryTextHover", "#FEFF80"},
    {"btnWarningNormal", "#FF0000"},
    {"btnWarningHover", "#A00000"},
    {"btnWarningPressed", "#800000"},
    {"btnWarningText", "#FFFFFF"},
    {"btnWarningTextHover", "#AAAAAA"},
    {"btnDisabled", "#797979"},
    {"btnDisabledText", "#AAAAAA"},
};

// Roles fixed whatever the colour file says.
const ColourRole FixedRoles[] = {
    {"mainBgColor", "#555555"},
    {"darkBgColor", "#333333"},
    {"mainBordColor", "black"},
    {"mainTextColor", "white"},
    {"lightBgColor", "#7F7F7F"},
    {"inputBorderColor", "#797979"},
    {"btnBorderColor", "#797979"},
    {"btnBlueBgColor", "#0297D7"},
    {"btnBlueHoverBgColor", "#015478"},
};
} // namespace

QString CVDAppSetting::getSkinPath(bool bHeader)
{
    // The parts are joined as they are, so m_skinBasePath has to end in its own separator.
    const QString path = m_skinBasePath + m_theme + QLatin1Char('/');
    // With bHeader false no header is requested, the form loadThemeColors() opens as a file. A
    // base path containing "assets:" does not request one even when bHeader is true.
    return withHeader(path, bHeader && !m_skinBasePath.contains(QLatin1String("assets:")));
}

// m_theme has to change first, because loadThemeColors() finds its file through getSkinPath(),
// which reads it. The two path setters send their own signals before the colours are reloaded, so
// a handler that needs the new colours should wait for themeColorChanged.
void CVDAppSetting::setThemePath(const QString &pathValue)
{
    m_theme = pathValue;
    const bool header = !m_skinBasePath.contains(QLatin1String("assets:"));
    setFullSkinPath(withHeader(m_skinBasePath + pathValue + QLatin1Char('/'), header));
    setCommonSkinPath(withHeader(m_skinBasePath + QStringLiteral("common/"), header));
    // loadThemeColors() returns at once while the map holds anything, so without this the previous
    // theme's colours would stay.
    m_themeColor.clear();
    loadThemeColors();
    emit themeColorChanged();
    emit themePathChanged();
}

void CVDAppSetting::setFullSkinPath(const QString &pathValue)
{
    m_fullSkinPath = pathValue;
    saveWhenModify();
    emit fullSkinPathChanged();
}

void CVDAppSetting::setCommonSkinPath(const QString &pathValue)
{
    m_commonSkinPath = pathValue;
    // The local form is derived here from the same value, so the two members agree only while both
    // are set through this method.
    m_commonSkinLocalPath = PlatformPaths::toLocalPath(pathValue);
    saveWhenModify();
    emit commonSkinPathChanged();
}

QVariantMap CVDAppSetting::themeColor()
{
    // An empty map means "not loaded yet". After a failed load it is still empty, so the next call
    // tries the file again.
    if (m_themeColor.isEmpty())
        loadThemeColors();
    return m_themeColor;
}

// Returns a reference to the member, so a caller that keeps it sees later theme changes through
// it.
const QVariantMap &CVDAppSetting::getThemeColor()
{
    if (m_themeColor.isEmpty())
        loadThemeColors();
    return m_themeColor;
}

void CVDAppSetting::setThemeColor(const QVariantMap &colors)
{
    // Replaces the whole map without filling in default roles. An empty map makes the next getter
    // load the file again.
    m_themeColor = colors;
    emit themeColorChanged();
}

void CVDAppSetting::loadThemeColors()
{
    const QString path = getSkinPath(false) + QStringLiteral("color.json");
    // A missing, unreadable or malformed file leaves the map empty; callers then need their own
    // fallback, as skinColour() in the message box has.
    if (!QFileInfo::exists(path) || !m_themeColor.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    // A valid document whose root is not an object gives an empty object here, so every default
    // role then takes its built-in value.
    const QJsonObject colours = doc.object();
    // Keys outside the two role tables are kept as well, so a theme can carry extra entries.
    m_themeColor = colours.toVariantMap();
    for (const ColourRole &role : DefaultRoles) {
        const QString name = QLatin1String(role.name);
        // Only the key's presence is tested: a file with just "mainBg": "#101010" yields that
        // value for mainBg and "#FFFFFF" for whiteBg, while a non-string value becomes an empty
        // string.
        m_themeColor.insert(name, colours.contains(name) ? colours.value(name).toString() : QLatin1String(role.value));
    }
    // This runs last so that it overwrites the file: a "mainBgColor" given there still ends up as
    // "#555555".
    for (const ColourRole &role : FixedRoles)
        m_themeColor.insert(QLatin1String(role.name), QLatin1String(role.value));
}
