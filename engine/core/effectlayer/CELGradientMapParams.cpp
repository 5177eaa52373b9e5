/*
 * Resets, reads and writes a gradient map's stops, flags and raw settings block. The stops pass
 * through as text and are not parsed or checked here.
 */
#include "CELGradientMapParams.h"

CELGradientMapParams::CELGradientMapParams()
    : CEffectLayerParams(EL_GradientMap, true)
{
    resetMembers();
}

void CELGradientMapParams::resetMembers()
{
    stops.clear();
    reverse = false;
    dither = false;
    linearLight = false;
    fileBlock.clear();
}

void CELGradientMapParams::readMembers(const QJsonObject &obj)
{
    stops = readString(obj, QStringLiteral("stops"), stops);
    reverse = readBool(obj, QStringLiteral("reverse"), reverse);
    dither = readBool(obj, QStringLiteral("dither"), dither);
    linearLight = readBool(obj, QStringLiteral("linear_light"), linearLight);
    // Unlike the settings above, a missing block gives an empty one instead of keeping the present
    // bytes.
    fileBlock = QByteArray::fromBase64(readString(obj, QStringLiteral("file_block"), QString()).toLatin1());
}

void CELGradientMapParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("stops"), stops);
    obj.insert(QStringLiteral("reverse"), reverse);
    obj.insert(QStringLiteral("dither"), dither);
    obj.insert(QStringLiteral("linear_light"), linearLight);
    obj.insert(QStringLiteral("file_block"), QString::fromLatin1(fileBlock.toBase64()));
}
