#include "CELExposureParams.h"

CELExposureParams::CELExposureParams()
    : CEffectLayerParams(EL_Exposure, true)
{
}

void CELExposureParams::resetMembers()
{
    exposure = 0;
    offset = 0;
    gamma = 1;
}

void CELExposureParams::readMembers(const QJsonObject &obj)
{
    exposure = readNumber(obj, QStringLiteral("exposure"), exposure);
    offset = readNumber(obj, QStringLiteral("offset"), offset);
    gamma = readNumber(obj, QStringLiteral("gamma"), gamma);
}

void CELExposureParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("exposure"), exposure);
    obj.insert(QStringLiteral("offset"), offset);
    obj.insert(QStringLiteral("gamma"), gamma);
}
