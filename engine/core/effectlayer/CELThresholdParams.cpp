/*
 * Carries the threshold level to and from JSON, reading it within 0 to 255 with the current level
 * as the fallback.
 */
#include "CELThresholdParams.h"

namespace {
constexpr int kMaxLevel = 255;
} // namespace

CELThresholdParams::CELThresholdParams()
    : CEffectLayerParams(EL_Threshold, true)
{
}

void CELThresholdParams::resetMembers()
{
    level = 128;
}

void CELThresholdParams::readMembers(const QJsonObject &obj)
{
    level = readInt(obj, QStringLiteral("level"), level, 0, kMaxLevel);
}

void CELThresholdParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("level"), level);
}
