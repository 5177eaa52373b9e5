/*
 * Keeps a photo filter's settings and moves them between members and JSON; the raw block travels
 * as base64 because JSON strings cannot hold arbitrary bytes.
 */
#include "CELPhotoFilterParams.h"
#include "EffectLimits.h"

CELPhotoFilterParams::CELPhotoFilterParams()
    : CEffectLayerParams(EL_PhotoFilter, true)
{
    resetMembers();
}

void CELPhotoFilterParams::resetMembers()
{
    color = QColor();
    density = 25;
    preserveLuminosity = true;
    fileBlock.clear();
}

void CELPhotoFilterParams::readMembers(const QJsonObject &obj)
{
    // The fallback is an invalid colour, not the current one, and the drawing code refuses a
    // filter without a valid colour.
    color = parseArgbHex(readString(obj, QStringLiteral("color"), QString()), QColor());
    density = readNumber(obj, QStringLiteral("density"), density, 0, EffectLimits::kMaxPercent);
    preserveLuminosity = readBool(obj, QStringLiteral("preserve_luminosity"), preserveLuminosity);
    fileBlock = QByteArray::fromBase64(readString(obj, QStringLiteral("file_block"), QString()).toLatin1());
}

void CELPhotoFilterParams::writeMembers(QJsonObject &obj) const
{
    // An unset colour is written as an empty string, so it does not turn into a real colour in the
    // text.
    obj.insert(QStringLiteral("color"), color.isValid() ? QLatin1Char('#') + argbHex(color) : QString());
    obj.insert(QStringLiteral("density"), density);
    obj.insert(QStringLiteral("preserve_luminosity"), preserveLuminosity);
    obj.insert(QStringLiteral("file_block"), QString::fromLatin1(fileBlock.toBase64()));
}
