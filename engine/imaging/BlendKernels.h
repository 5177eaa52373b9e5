#pragma once

#include <QPainter>
#include <QString>
#include <QStringList>

// The brush's composite modes. Fourteen are QPainter's own composition modes; the others
// are per-pixel kernels: the separable ones by their usual formulas, hue, color and
// saturation as W3C Compositing and Blending Level 1 defines them, darker and lighter
// color by luminance, inc_luminosity the higher luminance, luminosity the source's
// luminance on the backdrop's colour, dissolve by thresholded noise.
namespace BlendKernels {

enum class Kernel {
    None, // a QPainter mode, or unknown
    Dissolve,
    LinearBurn,
    DarkerColor,
    LighterColor,
    LinearLight,
    VividLight,
    PinLight,
    HardMix,
    Subtract,
    Divide,
    Hue,
    Color,
    Saturation,
    IncLuminosity,
    Luminosity,
    // The file format's burn and linear dodge, also where the backdrop shows through: the
    // painter's own modes mix see-through pixels otherwise.
    ColorBurn,
    LinearDodge,
};

// Every mode name, in the order the brush pages list them.
QStringList modeNames();

// QPainter's composition mode for a name it has ("normal" when the name is unknown).
bool painterMode(const QString &name, QPainter::CompositionMode *mode);

Kernel kernelOf(const QString &name);

// `backdrop` premultiplied, `source` a straight colour painted at `alpha` (0–1);
// `noise` (0–1) decides dissolve. The result is premultiplied.
QRgb compose(Kernel kernel, QRgb backdrop, QRgb source, float alpha, float noise);

// compose() over count pixels: `source` premultiplied, each at its own alpha; the result
// replaces `backdrop`. Dissolve, which needs its noise, leaves backdrop as it is.
void composeRow(Kernel kernel, QRgb *backdrop, const QRgb *source, int count);

} // namespace BlendKernels
