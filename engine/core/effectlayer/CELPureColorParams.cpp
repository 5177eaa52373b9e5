#include "CELPureColorParams.h"

CELPureColorParams::CELPureColorParams()
    : CEffectLayerParams(EL_PureColor, true)
{
    resetMembers();
}

void CELPureColorParams::resetMembers()
{
    color = QColor(0, 0, 0, 255);
}

void CELPureColorParams::readMembers(const QJsonObject &obj)
{
    color = parseArgbHex(readString(obj, QStringLiteral("color"), QString()), color);
}

void CELPureColorParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("color"), argbHex(color));
}
