#include "CELThresholdParams.h"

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
    level = readInt(obj, QStringLiteral("level"), level);
}

void CELThresholdParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("level"), level);
}
