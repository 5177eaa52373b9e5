#include "CELBrightContrastParams.h"
#include "EffectLimits.h"

namespace {
using EffectLimits::kSliderRange;
} // namespace

CELBrightContrastParams::CELBrightContrastParams()
    : CEffectLayerParams(EL_BrightContrast, true)
{
}

void CELBrightContrastParams::resetMembers()
{
    bright = 0;
    contrast = 0;
}

void CELBrightContrastParams::readMembers(const QJsonObject &obj)
{
    bright = readNumber(obj, QStringLiteral("bright"), bright, -kSliderRange, kSliderRange);
    contrast = readNumber(obj, QStringLiteral("contrast"), contrast, -kSliderRange, kSliderRange);
}

void CELBrightContrastParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("bright"), bright);
    obj.insert(QStringLiteral("contrast"), contrast);
}
