#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>

// 8-bit region masks: grey pictures (255 inside) that painters draw as alpha.
namespace Fx {

// The smallest rectangle holding every non-zero pixel of a Grayscale8 mask (empty when none).
QRect nonZeroBounds(const QImage &grey);
// The same bytes seen as Alpha8, to paint with, and back.
QImage greyAsAlpha(const QImage &grey);
QImage alphaAsGrey(const QImage &alpha);

// The boundary of a one-byte mask's inside (at least half on) as closed loops along the
// pixel edges, holes included, in the mask's pixel coordinates; empty when nothing is inside.
QPainterPath maskOutline(const QImage &mask);

// A layer mask as drawn: `density` 0..255 scales how much it hides (255 all of it), and
// `feather` blurs it over that many pixels. The blur spreads past the mask's edges, so the
// answer grows by `margin` pixels on each side, filled as outside the mask (255, shown).
QImage maskWithParameters(const QImage &grey, int density, int feather, int &margin);

// A stand-in for the subject cut-out model: the background is the colour of the picture's
// border; pixels near it (or transparent) are 0, the rest 255, the edge softened over
// `feather` pixels. Null for a null picture.
QImage subjectMask(const QImage &argb, int feather);

} // namespace Fx
