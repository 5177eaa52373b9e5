#pragma once

#include <QString>

// Numbers and names the panels share with the window.

// The editing page's canvas item.
inline const QString EditPageName = QStringLiteral("VdImageCombine");
inline constexpr int FullTurn = 360;
inline constexpr int FullOpacity = 100;
// getDocColorSpace's answer for a CMYK document.
inline constexpr int CmykColorSpace = 1;
inline constexpr int HistogramAlpha = 60;
inline constexpr int DefaultDpi = 300;
inline constexpr double CentimetresPerInch = 2.54;
inline constexpr double MillimetresPerInch = 25.4;
