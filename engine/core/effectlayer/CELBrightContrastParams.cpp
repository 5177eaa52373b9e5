#include "CELBrightContrastParams.h"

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
    bright = readNumber(obj, QStringLiteral("bright"), bright);
    contrast = readNumber(obj, QStringLiteral("contrast"), contrast);
}

void CELBrightContrastParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("bright"), bright);
    obj.insert(QStringLiteral("contrast"), contrast);
}
