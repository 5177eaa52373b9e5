/*
 * Carries two sliders, vibrance and saturation, to and from JSON. Each starts at 0 and is read
 * within minus to plus kMaxPercent, with the current value as the fallback.
 */
#include "CELSaturationParams.h"
#include "EffectLimits.h"

namespace {
using EffectLimits::kMaxPercent;
} // namespace

CELSaturationParams::CELSaturationParams()
    : CEffectLayerParams(EL_Saturation, true)
{
}

void CELSaturationParams::resetMembers()
{
    vibrance = 0;
    saturation = 0;
}

void CELSaturationParams::readMembers(const QJsonObject &obj)
{
    vibrance = readNumber(obj, QStringLiteral("vibrance"), vibrance, -kMaxPercent, kMaxPercent);
    saturation = readNumber(obj, QStringLiteral("saturation"), saturation, -kMaxPercent, kMaxPercent);
}

void CELSaturationParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("vibrance"), vibrance);
    obj.insert(QStringLiteral("saturation"), saturation);
}
