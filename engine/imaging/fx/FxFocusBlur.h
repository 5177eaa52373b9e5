#pragma once

#include "FxTone.h"

#include <QPointF>

// The focus (tilt-shift) blur: a sharp region whose outline follows the window's guide,
// a soft transition between an inner and an outer outline, and blur outside.
namespace Fx {

struct FocusRegion
{
    enum Shape { Circle = 0, Square = 1, Diamond = 2, HorizontalBand = 3, VerticalBand = 4 };
    int shape = Circle;
    double blurRadius = 0; // 0..100
    double x = 0.5, y = 0.5; // centre, fractions of width and height
    double radius = 0.5;     // outer size, fraction of the width
    double softness = 0.5;   // inner size as a fraction of the outer
    double midpoint = 0.5;   // where the transition is half way
    double aspectRatio = 0;  // > 0 flatter, < 0 narrower
    double rotation = 0;     // degrees

    // Unchecked values clamped to the dialog's ranges; NaN reads as the default.
    FocusRegion sanitized() const;
    // Outer half-axes (horizontal, vertical) in pixels of a picture `width` wide.
    QPointF outerHalfAxes(double width) const;
    // 0 inside the inner outline, 1 outside the outer one, a smoothstep between.
    double amountAt(double px, double py, double width, double height) const;
};

// Pictures above this many pixels are refused (8192 × 8192 is allowed).
constexpr qint64 kFocusBlurMaxPixels = qint64(8192) * 8192;

bool focusBlur(QImage &image, const FocusRegion &region, const StopFlag *stop);

} // namespace Fx
