/*
 * Translates between the focus blur dialog's parameter map and its two binary forms. One direction
 * writes a command block and a guide record from the same keys; the other reads a guide record
 * back into a map. The byte layout of the guide is left to Fx::FocusGuide.
 */
#include "FocusBlurRecord.h"

#include "CImageCommandBlock.h"

#include "fx/FxFocusGuide.h"

namespace {

// A missing key or a value that is not numeric gives 0.
double number(const QVariantMap& map, const char* key) { return map.value(QLatin1String(key)).toDouble(); }

} // namespace

namespace FocusBlurRecord {

QByteArray block(const QVariantMap& p, const QString& action)
{
    CImageCommandBlock out(Code, QStringLiteral("focus_blur"), action);
    // Values are streamed without their keys, so this order is the layout; the casts and double
    // returns fix each field's type.
    out << qint32(p.value(QStringLiteral("shape_type")).toInt()) << number(p, "blur_radius") << number(p, "x")
        << number(p, "y") << number(p, "radius") << number(p, "softness") << number(p, "midpoint")
        << number(p, "aspect_ratio") << number(p, "rotation");
    return out.bytes();
}

QByteArray guide(const QVariantMap& p, const QSizeF& objectSize)
{
    // As sent: the record carries the dialog's values unchecked, missing ones as 0.
    Fx::FocusRegion region;
    region.shape = p.value(QStringLiteral("shape_type")).toInt();
    region.x = number(p, "x");
    region.y = number(p, "y");
    region.radius = number(p, "radius");
    region.softness = number(p, "softness");
    region.midpoint = number(p, "midpoint");
    region.aspectRatio = number(p, "aspect_ratio");
    region.rotation = number(p, "rotation");
    return Fx::FocusGuide::write(region, objectSize);
}

// The guide holds no blur_radius, so the map has none either; passing it straight to block() would
// write a radius of 0.
QVariantMap values(const QByteArray& record)
{
    const std::optional<Fx::FocusRegion> region = Fx::FocusGuide::read(record);
    if (!region)
        return {};
    return {{QStringLiteral("shape_type"), region->shape},     {QStringLiteral("x"), region->x},
            {QStringLiteral("y"), region->y},                  {QStringLiteral("radius"), region->radius},
            {QStringLiteral("softness"), region->softness},    {QStringLiteral("midpoint"), region->midpoint},
            {QStringLiteral("aspect_ratio"), region->aspectRatio}, {QStringLiteral("rotation"), region->rotation}};
}

} // namespace FocusBlurRecord
