/*
 * Holds a pattern fill's settings and converts them to and from JSON. The constructor resets the
 * members first, and reading passes the current values as fallbacks.
 */
#include "CELPatternParams.h"
#include "EffectLimits.h"

#include <cmath>

namespace {
using EffectLimits::kFullTurn;
using EffectLimits::kMinScale;
using EffectLimits::kMaxScale;
} // namespace

CELPatternParams::CELPatternParams()
    : CEffectLayerParams(EL_Pattern, true)
{
    resetMembers();
}

void CELPatternParams::resetMembers()
{
    textureid.clear();
    angle = 0;
    scale = 100;
    texturefile.clear();
    textureInfo = QJsonValue(QString());
}

void CELPatternParams::readMembers(const QJsonObject &obj)
{
    textureid = readString(obj, QStringLiteral("textureid"), textureid);
    // fmod drops whole turns but keeps the sign: with a turn of 360, 450 becomes 90 and -450
    // becomes -90.
    angle = std::fmod(readNumber(obj, QStringLiteral("angle"), angle), kFullTurn);
    scale = readNumber(obj, QStringLiteral("scale"), scale, kMinScale, kMaxScale);
    texturefile = readString(obj, QStringLiteral("texturefile"), texturefile);
    // A missing key would read as Undefined, and inserting Undefined on writing removes the key,
    // so the member is left alone here.
    if (obj.contains(QStringLiteral("textureInfo")))
        textureInfo = obj.value(QStringLiteral("textureInfo"));
}

void CELPatternParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("textureid"), textureid);
    obj.insert(QStringLiteral("angle"), angle);
    obj.insert(QStringLiteral("scale"), scale);
    obj.insert(QStringLiteral("texturefile"), texturefile);
    obj.insert(QStringLiteral("textureInfo"), textureInfo);
}
