#pragma once

#include "FxTone.h"

// Displacement kernels of the image effects: each output pixel is read from elsewhere in
// the picture (bilinear, edges clamped). Same conventions as the tone kernels; every
// distance is in pixels of the picture given, clamped to the picture.
namespace Fx {

// Sine displacement: `amplitude` pixels over `wavelength` pixels, starting at `phaseDeg`.
// mode 0 moves along x, 1 along y, anything else both.
bool ripple(QImage &image, double phaseDeg, double wavelength, double amplitude, int mode, const StopFlag *stop);
// Twists about the centre by up to `angleDeg`, fading to nothing at the inscribed circle.
bool spiral(QImage &image, double angleDeg, const StopFlag *stop);
// Turns the picture about its vertical (or horizontal) middle axis in perspective;
// `depth` 1..50 strengthens the perspective.
bool rotate3d(QImage &image, double angleDeg, int depth, bool aboutVertical, const StopFlag *stop);
// Shifts with wrap-around.
bool roll(QImage &image, int dx, int dy, const StopFlag *stop);
// Cells of cellW × cellH take their average colour.
bool mosaic(QImage &image, int cellW, int cellH, const StopFlag *stop);
// Bright pixels streak toward `direction` (0 right, 1 left) over about 4 · power pixels.
constexpr int kWindMaxPower = 100;
bool wind(QImage &image, int power, int direction, const StopFlag *stop);
// The average of four copies shifted by ±dx, ±dy.
bool shake(QImage &image, int dx, int dy, const StopFlag *stop);
// Frosted glass: each pixel comes from a fixed pseudo-random neighbour within `amount`.
bool spread(QImage &image, int amount, const StopFlag *stop);
// Rippled glass tiles of `size` pixels.
bool glass(QImage &image, int size, const StopFlag *stop);

} // namespace Fx
