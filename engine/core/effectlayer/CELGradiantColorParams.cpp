/*
 * Resets, reads and writes a gradient fill, split between the layer's own object and a nested
 * "colorInfos" object. Angle, scale, opacity and style sit in the outer one, the stops and the way
 * they are drawn in the inner one. Stops are held as JSON text throughout, and several inner
 * settings are written only when they differ from their defaults.
 */
#include "CELGradiantColorParams.h"
#include "EffectLimits.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {
using EffectLimits::kFullTurn;
using EffectLimits::kMinScale;
using EffectLimits::kMaxScale;
// Also bounds smoothness, so a change here moves both ranges.
constexpr double kMaxOpacity = 100.0;
constexpr double kMaxAlpha = 255.0;
// Mixes are classic, linear light and perceptual.
constexpr int kLastMethod = 2;
// Opaque black at 0 to opaque white at 1, alpha first in each colour.
const QString kDefaultStops = QStringLiteral(
    "[{\"position\":0,\"color\":\"#ff000000\"},{\"position\":1,\"color\":\"#ffffffff\"}]");
} // namespace

CELGradiantColorParams::CELGradiantColorParams()
    : CEffectLayerParams(EL_GradiantColor, true)
{
    resetMembers();
}

void CELGradiantColorParams::resetMembers()
{
    angle = 0;
    scale = 100;
    opacity = 100;
    style = 0;
    stops = kDefaultStops;
    type = 0;
    beginPos = QStringLiteral("0,0.5");
    endPos = QStringLiteral("1,0.5");
    alpha = 255;
    method = 0;
    smoothness = 0;
    dither = false;
    depth = kByteDepth;
    align = true;
    name.clear();
}

void CELGradiantColorParams::readMembers(const QJsonObject &obj)
{
    // fmod keeps the sign, so a negative angle stays negative; only whole turns are taken off.
    angle = std::fmod(readNumber(obj, QStringLiteral("angle"), angle), kFullTurn);
    scale = readNumber(obj, QStringLiteral("scale"), scale, kMinScale, kMaxScale);
    opacity = readNumber(obj, QStringLiteral("opacity"), opacity, 0, kMaxOpacity);
    style = readInt(obj, QStringLiteral("style"), style);
    const QJsonObject info = obj.value(QStringLiteral("colorInfos")).toObject();
    // Editors may hand the stops over as an array instead of its text.
    const QJsonValue stopsValue = info.value(QStringLiteral("stops"));
    // An array is turned into compact text, so writeMembers stores a string whichever form was
    // read.
    if (stopsValue.isArray())
        stops = QString::fromUtf8(QJsonDocument(stopsValue.toArray()).toJson(QJsonDocument::Compact));
    else
        stops = readString(info, QStringLiteral("stops"), stops);
    // Falls back to the style just read, not to the present type, so style must be read before
    // this line.
    type = readInt(info, QStringLiteral("type"), style);
    beginPos = readString(info, QStringLiteral("beginPos"), beginPos);
    endPos = readString(info, QStringLiteral("endPos"), endPos);
    alpha = readNumber(info, QStringLiteral("alpha"), alpha, 0, kMaxAlpha);
    method = readInt(info, QStringLiteral("method"), method, 0, kLastMethod);
    smoothness = readNumber(info, QStringLiteral("smoothness"), smoothness, 0, kMaxOpacity);
    dither = info.value(QStringLiteral("dither")).toBool(dither);
    depth = readInt(info, QStringLiteral("depth"), depth, kByteDepth, kLightDepth);
    align = info.value(QStringLiteral("align")).toBool(align);
    name = readString(info, QStringLiteral("name"), name);
}

void CELGradiantColorParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("angle"), angle);
    obj.insert(QStringLiteral("scale"), scale);
    obj.insert(QStringLiteral("opacity"), opacity);
    obj.insert(QStringLiteral("style"), style);
    // Starts from the object already there, so that inner keys this class does not know survive
    // the write.
    QJsonObject info = obj.value(QStringLiteral("colorInfos")).toObject();
    info.insert(QStringLiteral("stops"), stops);
    info.insert(QStringLiteral("type"), type);
    info.insert(QStringLiteral("beginPos"), beginPos);
    info.insert(QStringLiteral("endPos"), endPos);
    info.insert(QStringLiteral("alpha"), alpha);
    // Written only when set, so that the text of a plain gradient stays as it was.
    if (method != 0)
        info.insert(QStringLiteral("method"), method);
    if (smoothness != 0)
        info.insert(QStringLiteral("smoothness"), smoothness);
    if (dither)
        info.insert(QStringLiteral("dither"), dither);
    if (depth != kByteDepth)
        info.insert(QStringLiteral("depth"), depth);
    // A missing key leaves align as it is, true after a reset, so only false is stored. An old key
    // has to go when align is true, or the next read would bring false back.
    if (!align)
        info.insert(QStringLiteral("align"), align);
    else
        info.remove(QStringLiteral("align"));
    if (!name.isEmpty())
        info.insert(QStringLiteral("name"), name);
    obj.insert(QStringLiteral("colorInfos"), info);
}
