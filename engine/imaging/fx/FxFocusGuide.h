#pragma once

#include "FxFocusBlur.h"

#include <QByteArray>
#include <QSizeF>

#include <optional>

// The 66-byte guide record of the focus blur: the outlines' eight points in the object's
// units, already rotated, and the region's values scaled by 5000. The window writes it
// for a preview; the image draws it and rewrites it while a handle is dragged.
namespace Fx::FocusGuide {

constexpr int kBytes = 66;
constexpr int kPointCount = 8;
// Inner then outer: top, left, bottom, right.
enum Point { InnerTop, InnerLeft, InnerBottom, InnerRight, OuterTop, OuterLeft, OuterBottom, OuterRight };
constexpr qint16 kNoPoint = 32767;

// region as given (unchecked, as the dialog sent it); objectSize in the object's units.
QByteArray write(const FocusRegion &region, const QSizeF &objectSize);
// The region a record describes (blurRadius stays 0); none without its tags or length.
std::optional<FocusRegion> read(const QByteArray &record);
// A stored point, or none for 32767, 32767.
std::optional<QPointF> point(const QByteArray &record, Point which);

} // namespace Fx::FocusGuide
