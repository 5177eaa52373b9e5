#include "CELSaturationParams.h"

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
    vibrance = readNumber(obj, QStringLiteral("vibrance"), vibrance);
    saturation = readNumber(obj, QStringLiteral("saturation"), saturation);
}

void CELSaturationParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("vibrance"), vibrance);
    obj.insert(QStringLiteral("saturation"), saturation);
}
