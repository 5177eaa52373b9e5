/*
 * Carries posterize settings to and from JSON, with levels held within 2 to 255 and depth within
 * kByteDepth to kLightDepth.
 */
#include "CELPosterizeParams.h"

namespace {
constexpr int kMinLevels = 2;
constexpr int kMaxLevels = 255;
const QString kDepthKey = QStringLiteral("depth");
} // namespace

CELPosterizeParams::CELPosterizeParams()
    : CEffectLayerParams(EL_Posterize, true)
{
}

void CELPosterizeParams::resetMembers()
{
    levels = 4;
    depth = kByteDepth;
}

void CELPosterizeParams::readMembers(const QJsonObject &obj)
{
    levels = readInt(obj, QStringLiteral("levels"), levels, kMinLevels, kMaxLevels);
    depth = readInt(obj, kDepthKey, depth, kByteDepth, kLightDepth);
}

void CELPosterizeParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("levels"), levels);
    // Byte depth goes unwritten; removing the key also clears one the object already held.
    if (depth != kByteDepth)
        obj.insert(kDepthKey, depth);
    else
        obj.remove(kDepthKey);
}
