#include "FxFocusBlur.h"

#include "FxBands.h"
#include "ImageBlur.h"
#include "LargeImage.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace Fx {

namespace {

constexpr int kLevels = kFocusLevels;
static_assert(kLevels == 4, "the blend below names each level");
constexpr double kMaxBlur = 100.0;
constexpr double kMaxSize = 5.0;
// Levels above this radius blur a reduced copy, which costs far less and looks the same.
constexpr int kDirectRadius = 8;
// Blend weights between two levels, in 1/256.
constexpr int kWeightShift = 8;
constexpr int kWeightOne = 1 << kWeightShift;
// The sharpest-to-most-blurred range of a pixel's blend step.
constexpr int kTopStep = kLevels * kWeightOne;

double finiteIn(double v, double lo, double hi, double fallback)
{
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// Which levels each row of the picture blends from (all when none is given).
using RowLevels = std::vector<std::array<bool, kLevels>>;

// A direct level only over the rows that use it, each run of rows blurred with enough
// rows around it that the box passes see what they would see in the whole picture.
QImage blurredRows(const QImage &premultiplied, int radius, const std::vector<bool> &used)
{
    const int h = premultiplied.height(), w = premultiplied.width();
    // Three box passes of (radius + 2) / 3 reach no further than radius + 2 rows.
    const int margin = radius + 3;
    QImage out = newLargeImage(premultiplied.size(), premultiplied.format()); // rows nobody uses stay unread
    if (out.isNull())
        return out;
    uchar *const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    for (int y = 0; y < h;) {
        if (!used[size_t(y)]) {
            ++y;
            continue;
        }
        int last = y;
        for (int next = y + 1; next < h && next <= last + 2 * margin; ++next)
            if (used[size_t(next)])
                last = next;
        const int from = std::max(0, y - margin), to = std::min(h - 1, last + margin);
        // Runs lie more than two margins apart, so each run's band is blurred in place in out.
        forRows(to - from + 1, nullptr, [&](int row) {
            std::memcpy(bits + stride * (from + row), premultiplied.constScanLine(from + row), size_t(w) * sizeof(QRgb));
        });
        QImage band(bits + stride * from, w, to - from + 1, stride, out.format());
        boxBlurImage(band, radius);
        y = last + 1;
    }
    return out;
}

// reduced enlarged to size by a smooth painter (as scaled() enlarges), over the rows
// wanted(y) names, in bands of fixed rows on the global pool: a level worked out whole
// and one worked out on its used rows give the same pixels.
template <typename Wanted>
QImage enlarged(const QImage &reduced, const QSize &size, const Wanted &wanted)
{
    constexpr int kBandRows = 32;
    QImage out = newLargeImage(size, QImage::Format_ARGB32_Premultiplied); // rows nobody wants stay unread
    if (out.isNull())
        return out;
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int h = size.height();
    const QTransform scale = QTransform::fromScale(double(size.width()) / reduced.width(),
                                                   double(h) / reduced.height());
    forBands(0, h, kBandRows, true, nullptr, [&](int top, int end) {
        QImage rows(bits + stride * top, size.width(), end - top, stride, out.format());
        QPainter painter(&rows);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(scale * QTransform::fromTranslate(0, -top));
        for (int y = top; y < end;) {
            if (!wanted(y)) {
                ++y;
                continue;
            }
            int last = y;
            while (last + 1 < end && wanted(last + 1))
                ++last;
            painter.setClipRect(painter.transform().inverted().mapRect(QRectF(0, y - top, size.width(), last - y + 1)));
            painter.drawImage(QPointF(0, 0), reduced);
            y = last + 1;
        }
    });
    return out;
}

// premultiplied in, premultiplied out: the levels are blended as they are.
QImage blurredLevel(const QImage &premultiplied, int radius, const RowLevels *uses, int level)
{
    const int h = premultiplied.height();
    const auto rowsOf = [&](int rows) {
        // The level's rows in a picture `rows` high, with the rows a smooth enlargement reads.
        std::vector<bool> used(size_t(rows), false);
        for (int y = 0; y < h; ++y) {
            if (!(*uses)[size_t(y)][size_t(level)])
                continue;
            const int at = int(std::floor((y + 0.5) * rows / h - 0.5));
            for (int r = std::max(0, at - 1); r <= std::min(rows - 1, at + 2); ++r)
                used[size_t(r)] = true;
        }
        return used;
    };
    if (radius <= kDirectRadius) {
        if (uses) {
            std::vector<bool> used(size_t(h), false);
            for (int y = 0; y < h; ++y)
                used[size_t(y)] = (*uses)[size_t(y)][size_t(level)];
            return blurredRows(premultiplied, radius, used);
        }
        QImage soft = premultiplied.copy();
        boxBlurImage(soft, radius);
        return soft;
    }
    const double factor = double(radius) / kDirectRadius;
    const QSize small(std::max(1, int(premultiplied.width() / factor)), std::max(1, int(premultiplied.height() / factor)));
    QImage reduced = premultiplied.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (uses)
        reduced = blurredRows(reduced, kDirectRadius, rowsOf(reduced.height()));
    else
        boxBlurImage(reduced, kDirectRadius);
    return enlarged(reduced, premultiplied.size(), [&](int y) { return !uses || (*uses)[size_t(y)][size_t(level)]; });
}

bool computeLevels(const QImage &premultiplied, int top, FocusLevelImages &out, const StopFlag *stop,
                   const RowLevels *uses = nullptr)
{
    for (int k = 1; k <= kLevels; ++k) {
        if (stopped(stop))
            return false;
        out[size_t(k - 1)] = blurredLevel(premultiplied, std::max(1, top * k / kLevels), uses, k - 1);
        if (out[size_t(k - 1)].isNull())
            return false;
    }
    return true;
}

} // namespace

bool FocusLevels::get(const QImage &premultiplied, quint64 key, int top, FocusLevelImages &out, const StopFlag *stop)
{
    {
        QMutexLocker lock(&m_mutex);
        if (key != 0 && key == m_key && top == m_top && m_levels[0].size() == premultiplied.size()) {
            out = m_levels;
            return true;
        }
    }
    FocusLevelImages fresh;
    if (!computeLevels(premultiplied, top, fresh, stop))
        return false;
    QMutexLocker lock(&m_mutex);
    ++m_computed;
    if (key != 0) {
        m_key = key;
        m_top = top;
        m_levels = fresh;
    }
    out = fresh;
    return true;
}

void FocusLevels::clear()
{
    QMutexLocker lock(&m_mutex);
    m_key = 0;
    m_levels = FocusLevelImages();
}

int FocusLevels::computed() const
{
    QMutexLocker lock(&m_mutex);
    return m_computed;
}

FocusRegion FocusRegion::sanitized() const
{
    FocusRegion r;
    r.shape = std::clamp(shape, int(Circle), int(VerticalBand));
    r.blurRadius = finiteIn(blurRadius, 0.0, kMaxBlur, 0.0);
    r.x = finiteIn(x, 0.0, 1.0, 0.5);
    r.y = finiteIn(y, 0.0, 1.0, 0.5);
    r.radius = finiteIn(radius, 0.0, kMaxSize, 0.5);
    r.softness = finiteIn(softness, 0.0, 1.0, 0.5);
    r.midpoint = finiteIn(midpoint, 0.0, 1.0, 0.5);
    r.aspectRatio = finiteIn(aspectRatio, -1.0, 1.0, 0.0);
    r.rotation = finiteIn(rotation, -180.0, 180.0, 0.0);
    return r;
}

QPointF FocusRegion::outerHalfAxes(double width) const
{
    const double size = width * radius;
    if (aspectRatio >= 0)
        return QPointF(size / 2, size * (1 - aspectRatio) / 2);
    return QPointF(size * (1 + aspectRatio) / 2, size / 2);
}

namespace {

// What amountAt needs of the region and the picture, worked out once per picture.
struct Outline
{
    double invA, invB, cosA, sinA, cx, cy;
};

Outline outlineOf(const FocusRegion &r, double width, double height)
{
    const QPointF axes = r.outerHalfAxes(width);
    const double angle = -r.rotation * M_PI / 180.0;
    return {1.0 / std::max(axes.x(), 1e-6), 1.0 / std::max(axes.y(), 1e-6), std::cos(angle), std::sin(angle),
            r.x * width, r.y * height};
}

// amountOf for one shape, inlined into the per-pixel loop.
template <int Shape>
inline double amountFor(const FocusRegion &r, const Outline &o, double px, double py)
{
    const double dx0 = px - o.cx, dy0 = py - o.cy;
    const double dx = std::abs(dx0 * o.cosA - dy0 * o.sinA) * o.invA;
    const double dy = std::abs(dx0 * o.sinA + dy0 * o.cosA) * o.invB;
    double d = 0;
    if constexpr (Shape == FocusRegion::Circle)
        d = std::sqrt(dx * dx + dy * dy); // no overflow at these sizes
    else if constexpr (Shape == FocusRegion::Square)
        d = std::max(dx, dy);
    else if constexpr (Shape == FocusRegion::Diamond)
        d = dx + dy;
    else if constexpr (Shape == FocusRegion::HorizontalBand)
        d = dy;
    else
        d = dx;
    if (d <= r.softness)
        return 0.0;
    if (d >= 1.0 || r.softness >= 1.0)
        return 1.0;
    const double u = (d - r.softness) / (1.0 - r.softness);
    const double m = std::clamp(r.midpoint, 0.01, 0.99);
    const double v = u < m ? 0.5 * u / m : 0.5 + 0.5 * (u - m) / (1 - m);
    return v * v * (3 - 2 * v);
}

double amountOf(const FocusRegion &r, const Outline &o, double px, double py)
{
    switch (r.shape) {
    case FocusRegion::Circle: return amountFor<FocusRegion::Circle>(r, o, px, py);
    case FocusRegion::Square: return amountFor<FocusRegion::Square>(r, o, px, py);
    case FocusRegion::Diamond: return amountFor<FocusRegion::Diamond>(r, o, px, py);
    case FocusRegion::HorizontalBand: return amountFor<FocusRegion::HorizontalBand>(r, o, px, py);
    default: return amountFor<FocusRegion::VerticalBand>(r, o, px, py);
    }
}

// One row of blend steps (amount × kTopStep, rounded); lowest and highest step seen.
template <int Shape>
void stepRow(const FocusRegion &r, const Outline &o, int y, int width, quint16 *row, int &lowest, int &highest)
{
    for (int x = 0; x < width; ++x) {
        // The amount is never negative: adding a half rounds it.
        const int step = std::clamp(int(amountFor<Shape>(r, o, x + 0.5, y + 0.5) * kTopStep + 0.5), 0, kTopStep);
        row[x] = quint16(step);
        lowest = std::min(lowest, step);
        highest = std::max(highest, step);
    }
}

// Whether every pixel of row y lies clearly beyond the region's outer edge (amount 1), by
// a lower bound of its distance that is cheap to work out; false when unsure.
bool rowOutside(const FocusRegion &r, const Outline &o, int y, int width)
{
    // Far enough past 1 that the per-pixel arithmetic cannot round back below it.
    constexpr double kBeyond = 1.0 + 1e-6;
    const double dy0 = std::abs(y + 0.5 - o.cy);
    const double left = 0.5 - o.cx, right = width - 0.5 - o.cx;
    // The least |a + b·dx0| over the row's dx0, for the band shapes' single axis.
    const auto leastAlong = [&](double a, double b) {
        const double l = a + b * left, rr = a + b * right;
        return (l <= 0) != (rr <= 0) ? 0.0 : std::min(std::abs(l), std::abs(rr));
    };
    const double dyRow = y + 0.5 - o.cy;
    double bound = 0;
    switch (r.shape) {
    case FocusRegion::Circle:
    case FocusRegion::Diamond: bound = std::min(o.invA, o.invB) * dy0; break;
    case FocusRegion::Square: bound = std::min(o.invA, o.invB) * dy0 / std::sqrt(2.0); break;
    case FocusRegion::HorizontalBand: bound = leastAlong(dyRow * o.cosA, o.sinA) * o.invB; break;
    default: bound = leastAlong(-dyRow * o.sinA, o.cosA) * o.invA; break;
    }
    return bound > kBeyond;
}

} // namespace

double FocusRegion::amountAt(double px, double py, double width, double height) const
{
    return amountOf(*this, outlineOf(*this, width, height), px, py);
}

bool focusBlur(QImage &image, const FocusRegion &given, const StopFlag *stop, FocusLevels *cache, quint64 key)
{
    const FocusRegion region = given.sanitized();
    if (stopped(stop))
        return false;
    if (image.isNull() || qint64(image.width()) * image.height() > kFocusBlurMaxPixels)
        return false;
    const int top = int(std::lround(region.blurRadius));
    if (top == 0)
        return true;
    // One premultiplied copy feeds every level; pixels that stay sharp come from the picture.
    // An opaque picture is premultiplied as it is: its own bytes, read only, serve.
    const QImage premultiplied =
        everyPixelOpaque(image)
            ? QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                     QImage::Format_ARGB32_Premultiplied)
            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Where each pixel sits between the levels, in 1/256 of a level, worked out once.
    const Outline outline = outlineOf(region, image.width(), image.height());
    const int w = image.width(), h = image.height();
    // Left unset: the rows below fill every step, on the pool rather than in one memset.
    const std::unique_ptr<quint16[]> steps(new quint16[size_t(w) * size_t(h)]);
    RowLevels uses(static_cast<size_t>(h));
    const bool mapped = forRows(h, stop, [&](int y) {
        quint16 *row = steps.get() + size_t(y) * size_t(w);
        int lowest = kTopStep, highest = 0;
        if (rowOutside(region, outline, y, w)) {
            std::fill(row, row + w, quint16(kTopStep));
            highest = kTopStep;
        } else {
            switch (region.shape) {
            case FocusRegion::Circle: stepRow<FocusRegion::Circle>(region, outline, y, w, row, lowest, highest); break;
            case FocusRegion::Square: stepRow<FocusRegion::Square>(region, outline, y, w, row, lowest, highest); break;
            case FocusRegion::Diamond: stepRow<FocusRegion::Diamond>(region, outline, y, w, row, lowest, highest); break;
            case FocusRegion::HorizontalBand:
                stepRow<FocusRegion::HorizontalBand>(region, outline, y, w, row, lowest, highest);
                break;
            default: stepRow<FocusRegion::VerticalBand>(region, outline, y, w, row, lowest, highest); break;
            }
        }
        for (int k = 1; k <= kLevels; ++k)
            uses[size_t(y)][size_t(k - 1)] = highest > (k - 1) * kWeightOne && lowest < (k + 1) * kWeightOne;
    });
    if (!mapped)
        return false;
    FocusLevelImages blurred;
    // Levels kept for previews of other regions are whole; used once, a level is worked out
    // only on the rows whose pixels blend from it.
    if (!(cache ? cache->get(premultiplied, key, top, blurred, stop)
                : computeLevels(premultiplied, top, blurred, stop, &uses)))
        return false;
    const QImage *levels[kLevels + 1] = {&premultiplied, &blurred[0], &blurred[1], &blurred[2], &blurred[3]};
    if (stopped(stop))
        return false;
    // Each pixel is read before it is written, so a picture nobody else holds takes the
    // result in place; that blend is not stopped half-way, as it would leave a torn picture.
    const bool inPlace = image.format() == QImage::Format_ARGB32 && image.isDetached();
    QImage fresh = inPlace ? QImage() : newLargeImage(image.size(), QImage::Format_ARGB32);
    QImage &out = inPlace ? image : fresh;
    if (out.isNull())
        return false;
    uchar *const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const bool done = forRows(h, inPlace ? nullptr : stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(bits + stride * y);
        const QRgb *sharp = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const quint16 *step = steps.get() + size_t(y) * size_t(w);
        const QRgb *level[kLevels + 1];
        for (int k = 0; k <= kLevels; ++k)
            level[k] = reinterpret_cast<const QRgb *>(levels[k]->constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int lower = step[x] >> kWeightShift, weight = step[x] & (kWeightOne - 1);
            if (weight == 0) {
                row[x] = lower == 0 ? sharp[x] : qUnpremultiply(level[lower][x]);
                continue;
            }
            const QRgb a = level[lower][x], b = level[lower + 1][x];
            auto mix = [weight](int va, int vb) { return va + (((vb - va) * weight + kWeightOne / 2) >> kWeightShift); };
            // Rounding must not lift a colour above its alpha.
            const int alpha = mix(qAlpha(a), qAlpha(b));
            row[x] = qUnpremultiply(qRgba(std::min(mix(qRed(a), qRed(b)), alpha), std::min(mix(qGreen(a), qGreen(b)), alpha),
                                          std::min(mix(qBlue(a), qBlue(b)), alpha), alpha));
        }
    });
    if (!done)
        return false;
    if (!inPlace)
        image = fresh;
    return true;
}

} // namespace Fx
