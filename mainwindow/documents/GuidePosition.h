#pragma once

#include <QSize>

// A new guide's position in page pixels from what the user typed.
namespace GuidePosition {

enum Unit { Millimetre = 0, Pixel = 1, Percentage = 2 };
enum Direction { Horizontal = 0, Vertical = 1 };

// Millimetres at dpi (truncated toward zero); a percentage of the page height for a
// horizontal guide, of the width for a vertical one (truncated); pixels as they are.
int toPixels(int position, int unit, int direction, int dpi, const QSize &pageSize);

} // namespace GuidePosition
