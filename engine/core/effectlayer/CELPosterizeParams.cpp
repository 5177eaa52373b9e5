#include "CELPosterizeParams.h"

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
    levels = readInt(obj, QStringLiteral("levels"), levels);
}

void CELPosterizeParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("levels"), levels);
}
