#pragma once

#include <QString>

// The rate arithmetic of the canvas zoom, apart from any view.
namespace ViewZoomRules {

// The zoom table's index nearest to rate (halving search; a tie goes to the lower index).
int nearestIndex(float rate);

// The zoom as every readout shows it, whichever road set it: rate x 100 with one decimal
// and "%", so 1.0 gives "100.0%" and 1.3569 "135.7%".
QString percentLabel(float rate);

// The rate one loupe click goes to: in divides by 0.9, out multiplies; within 0.05 of 1
// it is exactly 1; the result stays within the table's first and last rates.
float loupeClickRate(float current, bool zoomIn);

} // namespace ViewZoomRules
