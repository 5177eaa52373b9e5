/*
 * Holds a fill colour with the depth it came from and converts both to and from JSON, starting
 * from opaque black at byte depth.
 */
#include "CELPureColorParams.h"

CELPureColorParams::CELPureColorParams()
    : CEffectLayerParams(EL_PureColor, true)
{
    resetMembers();
}

void CELPureColorParams::resetMembers()
{
    color = QColor(0, 0, 0, 255);
    depth = kByteDepth;
}

void CELPureColorParams::readMembers(const QJsonObject &obj)
{
    // The current colour is the fallback handed to the parser.
    color = parseArgbHex(readString(obj, QStringLiteral("color"), QString()), color);
    depth = readInt(obj, QStringLiteral("depth"), depth, kByteDepth, kLightDepth);
}

void CELPureColorParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("color"), argbHex(color));
    if (depth != kByteDepth)
        obj.insert(QStringLiteral("depth"), depth);
}
