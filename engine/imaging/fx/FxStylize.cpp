#include "FxStylize.h"

#include "GmicRunner.h"

#include <algorithm>
#include <cmath>

namespace Fx {
namespace {

// Longest side of the style picture that its statistics are taken from.
constexpr int kStyleSampleSide = 512;

// One chain per preset, in the order of the style table (candy … udnie).
const char *const kPresetLines[kStylePresetCount] = {
    "cartoon 3,200,20,0.25,1.5,8",
    "kuwahara 5 quantize 6,1,1",
    "smooth 80,0.3,0.8,0.6,1.1",
    "sponge 5",
    "mosaic 40",
    "kuwahara 4 blur_angular 1%",
    "cartoon 2,150,15,0.4,1.2,5",
    "quantize 4,1,1 blur_linear 8,2,45",
    "kuwahara 8",
};

// Per Lab channel: shift and stretch the picture to the style picture's mean and spread.
const char *const kTransferLine = "rgb2lab repeat 3 sh[0] $>,$> sh[1] $>,$> "
                                  "-[2] {ia#2} *[2] {sqrt(iv#3)/max(1e-3,sqrt(iv#2))} +[2] {ia#3} "
                                  "rm[2,3] done rm[1] lab2rgb";

int luma601(int r, int g, int b) { return (299 * r + 587 * g + 114 * b + 500) / 1000; }

// styled → mixed with source by strength, then its chroma pulled back to the source's by colour.
bool finish(QImage &argb, const QImage &source, int strength, int colour, const StopFlag *stop)
{
    const double s = std::clamp(strength, 0, 100) / 100.0, c = std::clamp(colour, 0, 100) / 100.0;
    for (int y = 0; y < argb.height(); ++y) {
        if (stopped(stop))
            return false;
        QRgb *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
        const QRgb *src = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb o = src[x], t = row[x];
            double rgb[3] = {qRed(o) + (qRed(t) - qRed(o)) * s, qGreen(o) + (qGreen(t) - qGreen(o)) * s,
                             qBlue(o) + (qBlue(t) - qBlue(o)) * s};
            if (c > 0) {
                // Keep the mixed lightness, move the colour difference towards the source's.
                const double lm = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
                const double lo = luma601(qRed(o), qGreen(o), qBlue(o));
                const int so[3] = {qRed(o), qGreen(o), qBlue(o)};
                for (int i = 0; i < 3; ++i)
                    rgb[i] = (rgb[i] - lm) * (1 - c) + (so[i] - lo) * c + lm;
            }
            row[x] = qRgba(int(std::lround(std::clamp(rgb[0], 0.0, 255.0))),
                           int(std::lround(std::clamp(rgb[1], 0.0, 255.0))),
                           int(std::lround(std::clamp(rgb[2], 0.0, 255.0))), qAlpha(o));
        }
    }
    return true;
}

bool stylize(QImage &argb, const QList<QImage> &inputs, const char *line, int strength, int colour,
             const StopFlag *stop)
{
    if (argb.isNull() || argb.format() != QImage::Format_ARGB32)
        return false;
    if (strength <= 0 && colour <= 0)
        return true; // nothing of the style would show
    const QImage source = argb.copy();
    QImage styled = source;
    if (!GmicRunner::runOwnLine(styled, inputs, QByteArray(line), stop))
        return false;
    if (!finish(styled, source, strength, colour, stop))
        return false;
    argb = styled;
    return true;
}

} // namespace

bool stylizePreset(QImage &argb, int index, int strength, int colour, const StopFlag *stop)
{
    if (index < 0 || index >= kStylePresetCount)
        return false;
    return stylize(argb, {}, kPresetLines[index], strength, colour, stop);
}

bool stylizeWithPicture(QImage &argb, const QImage &style, int strength, int colour, const StopFlag *stop)
{
    if (style.isNull())
        return false;
    QImage sample = style;
    if (std::max(style.width(), style.height()) > kStyleSampleSide)
        sample = style.scaled(kStyleSampleSide, kStyleSampleSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return stylize(argb, {sample.convertToFormat(QImage::Format_ARGB32)}, kTransferLine, strength, colour, stop);
}

} // namespace Fx
