#include "FxBlend.h"

#include <QHash>

namespace Fx {

QPainter::CompositionMode compositionModeByName(const QString &name)
{
    static const QHash<QString, QPainter::CompositionMode> modes{
        {QStringLiteral("SourceOver"), QPainter::CompositionMode_SourceOver},
        {QStringLiteral("Darken"), QPainter::CompositionMode_Darken},
        {QStringLiteral("Multiply"), QPainter::CompositionMode_Multiply},
        {QStringLiteral("ColorBurn"), QPainter::CompositionMode_ColorBurn},
        {QStringLiteral("Lighten"), QPainter::CompositionMode_Lighten},
        {QStringLiteral("Screen"), QPainter::CompositionMode_Screen},
        {QStringLiteral("ColorDodge"), QPainter::CompositionMode_ColorDodge},
        {QStringLiteral("Plus"), QPainter::CompositionMode_Plus},
        {QStringLiteral("Overlay"), QPainter::CompositionMode_Overlay},
        {QStringLiteral("SoftLight"), QPainter::CompositionMode_SoftLight},
        {QStringLiteral("HardLight"), QPainter::CompositionMode_HardLight},
        {QStringLiteral("Difference"), QPainter::CompositionMode_Difference},
        {QStringLiteral("Exclusion"), QPainter::CompositionMode_Exclusion},
    };
    return modes.value(name, QPainter::CompositionMode_SourceOver);
}

bool mixByMask(QImage &result, const QImage &original, const QImage &mask)
{
    if (result.size() != original.size() || mask.size() != result.size()
        || result.format() != QImage::Format_ARGB32 || original.format() != QImage::Format_ARGB32
        || mask.format() != QImage::Format_Grayscale8)
        return false;
    auto mix = [](int from, int to, int m) { return from + ((to - from) * m + (to >= from ? 127 : -127)) / 255; };
    for (int y = 0; y < result.height(); ++y) {
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const QRgb *in = reinterpret_cast<const QRgb *>(original.constScanLine(y));
        const uchar *m = mask.constScanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            if (m[x] == 255)
                continue;
            if (m[x] == 0) {
                out[x] = in[x];
                continue;
            }
            out[x] = qRgba(mix(qRed(in[x]), qRed(out[x]), m[x]), mix(qGreen(in[x]), qGreen(out[x]), m[x]),
                           mix(qBlue(in[x]), qBlue(out[x]), m[x]), mix(qAlpha(in[x]), qAlpha(out[x]), m[x]));
        }
    }
    return true;
}

} // namespace Fx
