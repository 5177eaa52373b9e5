#pragma once

#include "FxTone.h"

// Relief, drawing and smoothing kernels of the image effects, same conventions as the
// tone kernels; distances in pixels of the picture given.
namespace Fx {

// Grey relief lit from the top left: flat areas become mid grey; `strength` 0 reads as 1.
bool relief(QImage &image, int strength, const StopFlag *stop);
// Pencil sketch: grey, dodged by its own blurred negative over `radius` pixels (0 reads as 3).
bool pencil(QImage &image, int radius, const StopFlag *stop);
// A glow: the picture lightened by a blurred copy of itself.
bool softFocus(QImage &image, const StopFlag *stop);
// Median of the (2·radius + 1)² neighbourhood: noise goes, edges stay.
bool smooth(QImage &image, int radius, const StopFlag *stop);
// Double exposure: the average with a copy moved right and down by `offset`.
bool doubleExposure(QImage &image, int offset, const StopFlag *stop);
// The absolute difference to a copy moved right and down by `offset` (0: unchanged).
bool difference(QImage &image, int offset, const StopFlag *stop);
// v' = (v − 128) · factor + 128 per channel; NaN reads as 1.
bool channelContrast(QImage &image, double red, double green, double blue, const StopFlag *stop);

// Blur shapes: round, along x, along y, zooming from the centre.
enum class BlurShape { Round = 0, Horizontal = 1, Vertical = 2, Radial = 3 };
// Blurs by `radius` in `shape`, then moves every pixel toward `tint` by half its alpha.
bool tintedBlur(QImage &image, int radius, BlurShape shape, const QColor &tint, const StopFlag *stop);

} // namespace Fx
