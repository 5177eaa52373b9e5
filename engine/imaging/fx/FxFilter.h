#pragma once

#include "FxTone.h"

// Neighbourhood kernels of the image effects, same conventions as the tone kernels.
namespace Fx {

// Largest radius or depth any effect accepts, in pixels.
constexpr int kMaxRadius = 250;

// Soft blur over about `radius` pixels, alpha-weighted so edges do not darken.
bool blur(QImage &image, int radius, const StopFlag *stop);
// 3 × 3 sharpen; a flat area stays unchanged.
bool sharpen(QImage &image, const StopFlag *stop);
// v' = v + amount · (v − blurred) where |v − blurred| ≥ threshold.
bool unsharpMask(QImage &image, int radius, double amount, int threshold, const StopFlag *stop);

} // namespace Fx
