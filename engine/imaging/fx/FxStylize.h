#pragma once

#include "FxTone.h"

#include <QImage>

// The stylize stand-ins: no style model, but G'MIC artistic chains for the nine preset
// styles and a Lab mean and spread transfer for a picture of the user's own. The result is
// mixed with the source by the style strength and keeps the source's colours by the colour
// strength (both 0 to 100).
namespace Fx {

constexpr int kStylePresetCount = 9;

// index 0 to 8, in the order of the style table.
bool stylizePreset(QImage &argb, int index, int strength, int colour, const StopFlag *stop);
bool stylizeWithPicture(QImage &argb, const QImage &style, int strength, int colour, const StopFlag *stop);

} // namespace Fx
