#pragma once

// The ranges that several adjustment layers' parameters share.
namespace EffectLimits {

constexpr double kLevelMax = 255.0;
constexpr double kMinGamma = 0.01;
constexpr double kMaxGamma = 10.0;
constexpr double kMaxPercent = 100.0;
constexpr double kFullTurn = 360.0;
constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 1000.0;
// Brightness and contrast run from -kSliderRange to kSliderRange.
constexpr int kSliderRange = 127;

} // namespace EffectLimits
