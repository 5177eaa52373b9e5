/*
 * Resets, reads and writes brightness, contrast and the formula that gives them meaning. The
 * formula also decides how far brightness may go, so it has to be read first.
 */
#include "CELBrightContrastParams.h"
#include "EffectLimits.h"

namespace {
using EffectLimits::kSliderRange;
// The newer formula of files takes brightness up to 150 either way.
constexpr double kFileBrightnessRange = 150.0;
const QString kFormulaKey = QStringLiteral("formula");
} // namespace

CELBrightContrastParams::CELBrightContrastParams()
    : CEffectLayerParams(EL_BrightContrast, true)
{
}

void CELBrightContrastParams::resetMembers()
{
    bright = 0;
    contrast = 0;
    formula = OwnFormula;
}

void CELBrightContrastParams::readMembers(const QJsonObject &obj)
{
    formula = readInt(obj, kFormulaKey, OwnFormula, OwnFormula, FileCurrentFormula);
    // Both file formulas get the wider range: a brightness of 140 fits with formula 1 or 2.
    const double brightRange = formula == OwnFormula ? kSliderRange : kFileBrightnessRange;
    bright = readNumber(obj, QStringLiteral("bright"), bright, -brightRange, brightRange);
    contrast = readNumber(obj, QStringLiteral("contrast"), contrast, -kSliderRange, kSliderRange);
}

void CELBrightContrastParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("bright"), bright);
    obj.insert(QStringLiteral("contrast"), contrast);
    // The own formula is stored as no key at all, and removing an old key keeps it from being read
    // back as a file formula.
    if (formula != OwnFormula)
        obj.insert(kFormulaKey, formula);
    else
        obj.remove(kFormulaKey);
}
