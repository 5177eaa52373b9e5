/*
 * Maps blend-mode names to layer keys and layer-effect values and back by scanning one constant
 * table from the top, the first matching row winning. The four functions keep no state and differ
 * only in the column they compare and the column they return. A layer key leads back to the row it
 * came from, but an effect value need not: PassThrough and SourceOver both give "Nrml", which
 * comes back as SourceOver.
 */
#include "PsdBlendKeys.h"

#include <QByteArray>

namespace PsdBlendKeys {

namespace {

struct Row {
    const char *name;
    // Four characters including the blanks, compared whole: "mul " finds Multiply, while "mul"
    // matches no row and ends as SourceOver.
    const char *layerKey;
    // Modes without a four-character code here, such as LinerBurn, repeat the long identifier, so
    // writing needs only this column.
    const char *effectValue;
    // Newer writers spell every effect value out as this identifier.
    const char *effectIdentifier;
};

// Keys and values keep their trailing blanks.
constexpr Row kTable[] = {
    {"PassThrough", "pass", "Nrml", "passThrough"},
    {"SourceOver", "norm", "Nrml", "normal"},
    {"Dissolve", "diss", "Dslv", "dissolve"},
    {"Darken", "dark", "Drkn", "darken"},
    {"Multiply", "mul ", "Mltp", "multiply"},
    {"ColorBurn", "idiv", "CBrn", "colorBurn"},
    {"LinerBurn", "lbrn", "linearBurn", "linearBurn"},
    {"DarkenColor", "dkCl", "darkerColor", "darkerColor"},
    {"Lighten", "lite", "Lghn", "lighten"},
    {"Screen", "scrn", "Scrn", "screen"},
    {"ColorDodge", "div ", "CDdg", "colorDodge"},
    {"LinearDodge", "lddg", "linearDodge", "linearDodge"},
    {"LighterColor", "lgCl", "lighterColor", "lighterColor"},
    {"Overlay", "over", "Ovrl", "overlay"},
    {"SoftLight", "sLit", "SftL", "softLight"},
    {"HardLight", "hLit", "HrdL", "hardLight"},
    {"VividLight", "vLit", "vividLight", "vividLight"},
    {"LinearLight", "lLit", "linearLight", "linearLight"},
    {"PinLight", "pLit", "pinLight", "pinLight"},
    {"HardMix", "hMix", "hardMix", "hardMix"},
    {"Difference", "diff", "Dfrn", "difference"},
    {"Exclusion", "smud", "Xclu", "exclusion"},
    {"Substraction", "fsub", "blendSubtraction", "blendSubtraction"},
    {"Divide", "fdiv", "blendDivide", "blendDivide"},
    {"Hue", "hue ", "H   ", "hue"},
    {"Saturation", "sat ", "Strt", "saturation"},
    {"Color", "colr", "Clr ", "color"},
    {"Luminosity", "lum ", "Lmns", "luminosity"},
};

} // namespace

QString layerKey(const QString &programName)
{
    for (const Row &row : kTable)
        if (programName == QLatin1String(row.name))
            return QString::fromLatin1(row.layerKey);
    return QStringLiteral("norm");
}

QString effectValue(const QString &programName)
{
    for (const Row &row : kTable)
        if (programName == QLatin1String(row.name))
            return QString::fromLatin1(row.effectValue);
    return QStringLiteral("Nrml");
}

QString programName(const QString &layerKey)
{
    for (const Row &row : kTable)
        if (layerKey == QLatin1String(row.layerKey))
            return QString::fromLatin1(row.name);
    return QStringLiteral("SourceOver");
}

QString programNameOfEffect(const QString &effectValue)
{
    // The long identifier "passThrough" matches only the skipped row too, so it also falls through
    // to SourceOver.
    for (const Row &row : kTable) {
        // Pass-through belongs to groups; it shares "Nrml" with the plain mode.
        if ((effectValue == QLatin1String(row.effectValue) || effectValue == QLatin1String(row.effectIdentifier))
            && qstrcmp(row.name, "PassThrough") != 0)
            return QString::fromLatin1(row.name);
    }
    return QStringLiteral("SourceOver");
}

} // namespace PsdBlendKeys
