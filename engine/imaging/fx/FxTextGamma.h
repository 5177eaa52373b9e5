#pragma once

#include <QImage>

namespace Fx {

// The gamma in which editors of layered files mix a text layer's colours with what lies
// below it: colours go from sRGB to linear light and are raised to 1 / gamma before they
// are weighed by coverage. A text's anti-aliased edges then draw lighter over light
// grounds and bolder over dark ones than a plain mix draws them.
constexpr double kTextMixGamma = 1.45;

// source over backdrop, both Format_ARGB32_Premultiplied of one size, the colours mixed in
// kTextMixGamma; the result replaces backdrop. Where nothing lies below, or the source
// covers a pixel whole, the result is the source as a plain mix gives it.
bool overInTextGamma(QImage &backdrop, const QImage &source);

// One premultiplied source pixel over one premultiplied backdrop pixel, as above.
QRgb overInTextGamma(QRgb backdrop, QRgb source);

} // namespace Fx
