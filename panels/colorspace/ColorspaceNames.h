#pragma once

#include <QString>

// The colour spaces' names as the panel and the saved settings spell them.
namespace ColorspaceNames {
inline const QString kRgb = QStringLiteral("RGB");
inline const QString kCmyk = QStringLiteral("CMYK");
} // namespace ColorspaceNames
