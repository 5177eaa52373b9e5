#include "CELPosterizeParams.h"

namespace {
constexpr int kMinLevels = 2;
constexpr int kMaxLevels = 255;
} // namespace

CELPosterizeParams::CELPosterizeParams()
    : CEffectLayerParams(EL_Posterize, true)
{
}

void CELPosterizeParams::resetMembers()
{
    levels = 4;
}

void CELPosterizeParams::readMembers(const QJsonObject &obj)
{
    levels = readInt(obj, QStringLiteral("levels"), levels, kMinLevels, kMaxLevels);
}

void CELPosterizeParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("levels"), levels);
}
