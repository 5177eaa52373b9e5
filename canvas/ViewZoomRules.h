#pragma once

#include <QString>

// The rate arithmetic of the canvas zoom, apart from any view.
namespace ViewZoomRules {

// The zoom table's index nearest to rate (halving search; a tie goes to the lower index).
int nearestIndex(float rate);

// rate x 100 with the given decimals and "%": 1.0 gives "100.0%" with one decimal. A preset
// or a fit is labelled with one, a free rate of the touch layout with two.
QString percentLabel(float rate, int decimals);

// Like percentLabel with two decimals, without trailing zeros or a bare point: "37.5%",
// "250%". The desktop's free zoom (the wheel, the zoom tool's click) is labelled so.
QString shortPercentLabel(float rate);

// The rate one loupe click goes to: in divides by 0.9, out multiplies; within 0.05 of 1
// it is exactly 1; the result stays within the table's first and last rates.
float loupeClickRate(float current, bool zoomIn);

} // namespace ViewZoomRules
