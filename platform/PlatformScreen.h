#pragma once

#include <QRect>
#include <QSizeF>

// Work area and screen metrics of the primary screen.
namespace PlatformScreen {

// Work area as an inclusive rectangle: width = right - left + 1.
struct WorkArea {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

WorkArea workArea();
int screenHeight();
QSizeF physicalDpi();
QRect availableGeometry();

// The start-up placement rule: a work area taller than the screen (a hidden task bar)
// gives a normal window of (0, 0, width, height - 2); otherwise the window is maximised.
bool placeWindowNormally(const WorkArea &area, int screenHeight, QRect *geometry);

} // namespace PlatformScreen
