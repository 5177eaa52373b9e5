/*
 * Resets, reads and writes exposure, offset and gamma, falling back to the present value for a
 * missing key. The gamma limits are shared through EffectLimits, the others are set here.
 */
#include "CELExposureParams.h"
#include "EffectLimits.h"

namespace {
using EffectLimits::kMinGamma;
using EffectLimits::kMaxGamma;
constexpr double kMaxStops = 20.0;
constexpr double kMaxOffset = 1.0;
} // namespace

CELExposureParams::CELExposureParams()
    : CEffectLayerParams(EL_Exposure, true)
{
}

void CELExposureParams::resetMembers()
{
    // Matches the header's initial values, which the constructor relies on; a change here needs
    // the same change there.
    exposure = 0;
    offset = 0;
    gamma = 1;
}

void CELExposureParams::readMembers(const QJsonObject &obj)
{
    exposure = readNumber(obj, QStringLiteral("exposure"), exposure, -kMaxStops, kMaxStops);
    offset = readNumber(obj, QStringLiteral("offset"), offset, -kMaxOffset, kMaxOffset);
    gamma = readNumber(obj, QStringLiteral("gamma"), gamma, kMinGamma, kMaxGamma);
}

void CELExposureParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("exposure"), exposure);
    obj.insert(QStringLiteral("offset"), offset);
    obj.insert(QStringLiteral("gamma"), gamma);
}
