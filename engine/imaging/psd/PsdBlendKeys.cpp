#include "PsdBlendKeys.h"

#include <QByteArray>

namespace PsdBlendKeys {

namespace {

struct Row {
    const char *name;
    const char *layerKey;
    const char *effectValue;
};

// Keys and values keep their trailing blanks.
constexpr Row kTable[] = {
    {"PassThrough", "pass", "Nrml"},
    {"SourceOver", "norm", "Nrml"},
    {"Dissolve", "diss", "Dslv"},
    {"Darken", "dark", "Drkn"},
    {"Multiply", "mul ", "Mltp"},
    {"ColorBurn", "idiv", "CBrn"},
    {"LinerBurn", "lbrn", "linearBurn"},
    {"DarkenColor", "dkCl", "darkerColor"},
    {"Lighten", "lite", "Lghn"},
    {"Screen", "scrn", "Scrn"},
    {"ColorDodge", "div ", "CDdg"},
    {"LinearDodge", "lddg", "linearDodge"},
    {"LighterColor", "lgCl", "lighterColor"},
    {"Overlay", "over", "Ovrl"},
    {"SoftLight", "sLit", "SftL"},
    {"HardLight", "hLit", "HrdL"},
    {"VividLight", "vLit", "vividLight"},
    {"LinearLight", "lLit", "linearLight"},
    {"PinLight", "pLit", "pinLight"},
    {"HardMix", "hMix", "hardMix"},
    {"Difference", "diff", "Dfrn"},
    {"Exclusion", "smud", "Xclu"},
    {"Substraction", "fsub", "blendSubtraction"},
    {"Divide", "fdiv", "blendDivide"},
    {"Hue", "hue ", "H   "},
    {"Saturation", "sat ", "Strt"},
    {"Color", "colr", "Clr "},
    {"Luminosity", "lum ", "Lmns"},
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
    for (const Row &row : kTable) {
        // Pass-through belongs to groups; it shares "Nrml" with the plain mode.
        if (effectValue == QLatin1String(row.effectValue) && qstrcmp(row.name, "PassThrough") != 0)
            return QString::fromLatin1(row.name);
    }
    return QStringLiteral("SourceOver");
}

} // namespace PsdBlendKeys
