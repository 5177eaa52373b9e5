#pragma once

#include "FxTone.h"

#include <QMutex>
#include <QPointF>

#include <array>

// The focus (tilt-shift) blur: a sharp region whose outline follows the window's guide,
// a soft transition between an inner and an outer outline, and blur outside.
namespace Fx {

struct FocusRegion
{
    enum Shape { Circle = 0, Square = 1, Diamond = 2, HorizontalBand = 3, VerticalBand = 4 };
    int shape = Circle;
    double blurRadius = 0; // 0..100
    double x = 0.5, y = 0.5; // centre, fractions of width and height
    double radius = 0.5;     // outer size, fraction of the width
    double softness = 0.5;   // inner size as a fraction of the outer
    double midpoint = 0.5;   // where the transition is half way
    double aspectRatio = 0;  // > 0 flatter, < 0 narrower
    double rotation = 0;     // degrees

    // Unchecked values clamped to the dialog's ranges; NaN reads as the default.
    FocusRegion sanitized() const;
    // Outer half-axes (horizontal, vertical) in pixels of a picture `width` wide.
    QPointF outerHalfAxes(double width) const;
    // 0 inside the inner outline, 1 outside the outer one, a smoothstep between.
    double amountAt(double px, double py, double width, double height) const;
};

// Pictures above this many pixels are refused (8192 × 8192 is allowed).
constexpr qint64 kFocusBlurMaxPixels = qint64(8192) * 8192;

constexpr int kFocusLevels = 4;
using FocusLevelImages = std::array<QImage, kFocusLevels>;

// The blurred copies of one source picture: while only the region moves, previews blend
// the copies they already have. Shared by the previews of one picture, on any thread.
class FocusLevels
{
public:
    // The levels (premultiplied) of a premultiplied picture for the top radius; key names
    // the source's pixels (0: never kept).
    bool get(const QImage &premultiplied, quint64 key, int top, FocusLevelImages &out, const StopFlag *stop);
    void clear();
    // How many times levels were computed rather than reused.
    int computed() const;

private:
    mutable QMutex m_mutex;
    quint64 m_key = 0;
    int m_top = 0;
    FocusLevelImages m_levels;
    int m_computed = 0;
};

// cache and key: where levels of the same source are kept between calls (optional).
bool focusBlur(QImage &image, const FocusRegion &region, const StopFlag *stop, FocusLevels *cache = nullptr,
               quint64 key = 0);

} // namespace Fx
