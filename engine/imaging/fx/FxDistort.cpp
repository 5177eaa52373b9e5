/*
 * Geometric and scattering effects that rewrite a 32-bit picture in place, row by row or band by
 * band through forRows. The effects bring their parameters into range, return false if a stop is
 * already set, and return true without touching the picture when it is null or the parameters
 * change nothing. Most of them work backwards: for a destination pixel they compute where in the
 * picture its colour comes from, reading an untouched copy because the rows being written are also
 * sources for others. Rolling, mosaic and wind need no copy, as their order of reading and writing
 * keeps the values they still need. Pixels are accessed as QRgb with no format conversion here.
 */
#include "FxDistort.h"

#include "FxBands.h"
#include "FxFilter.h"

#include <QTransform>

#include <cmath>
#include <numeric>
#include <vector>

namespace Fx {

namespace {


// Fills every pixel of image from source through map(x, y, &sx, &sy).
template <typename Map>
bool remap(QImage &image, const StopFlag *stop, const Map &map)
{
    // A deep copy, since map may point at rows that have already been overwritten. The position
    // starts as the pixel's own, so a map may leave either coordinate alone, as ripple and spiral
    // do.
    const QImage source = image.copy();
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            double sx = x, sy = y;
            map(x, y, sx, sy);
            row[x] = sampleClamped(source, sx, sy);
        }
    });
}

// A fixed hash of a pixel position, so a preview and its confirm agree.
quint32 hash(quint32 x, quint32 y)
{
    // Unsigned arithmetic wraps by definition, so the result is the same on every run. The
    // constant added to y keeps pixel (0, 0) from hashing to 0.
    quint32 h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Brings v into 0..n-1 for negative values as well, where % alone keeps the sign: wrap(-1, 6) is
// (-1 + 6) % 6 = 5. n must be above 0.
int wrap(int v, int n) { return ((v % n) + n) % n; }

} // namespace

bool ripple(QImage &image, double phaseDeg, double wavelength, double amplitude, int mode, const StopFlag *stop)
{
    const double limit = std::max(image.width(), image.height());
    if (!std::isfinite(phaseDeg))
        phaseDeg = 0;
    wavelength = std::isfinite(wavelength) ? std::clamp(wavelength, 1.0, limit) : 1.0;
    amplitude = std::isfinite(amplitude) ? std::clamp(amplitude, 0.0, limit) : 0.0;
    if (stopped(stop))
        return false;
    if (amplitude == 0.0 || image.isNull())
        return true;
    const double phase = phaseDeg * M_PI / 180.0, k = 2 * M_PI / wavelength;
    // Mode 0 shifts along x only, 1 along y only, and other values do both.
    const bool alongX = mode != 1, alongY = mode != 0;
    // The x shift depends on y and the other way round, which bends straight lines into waves.
    // With wavelength 40, amplitude 10 and phase 0, row 10 reads from x + 10, row 20 from x and
    // row 30 from x - 10.
    return remap(image, stop, [&](int x, int y, double &sx, double &sy) {
        if (alongX)
            sx = x + amplitude * std::sin(k * y + phase);
        if (alongY)
            sy = y + amplitude * std::sin(k * x + phase);
    });
}

bool spiral(QImage &image, double angleDeg, const StopFlag *stop)
{
    angleDeg = std::isfinite(angleDeg) ? std::clamp(angleDeg, -3600.0, 3600.0) : 0.0;
    if (stopped(stop))
        return false;
    if (angleDeg == 0.0 || image.isNull())
        return true;
    const double cx = (image.width() - 1) / 2.0, cy = (image.height() - 1) / 2.0;
    const double radius = std::max(1.0, std::min(image.width(), image.height()) / 2.0);
    const double angle = angleDeg * M_PI / 180.0;
    return remap(image, stop, [&](int x, int y, double &sx, double &sy) {
        const double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        // From the radius outwards the source position stays the pixel's own, so the corners do
        // not turn.
        if (r >= radius)
            return;
        // The turn is full at the centre and falls with the square of the distance left to the
        // rim, so it meets the still part smoothly. Halfway out f is 0.5, so a 90 degree angle
        // turns by 22.5 there.
        const double f = 1.0 - r / radius, a = angle * f * f;
        const double c = std::cos(a), s = std::sin(a);
        sx = cx + dx * c - dy * s;
        sy = cy + dx * s + dy * c;
    });
}

bool rotate3d(QImage &image, double angleDeg, int depth, bool aboutVertical, const StopFlag *stop)
{
    angleDeg = std::isfinite(angleDeg) ? std::clamp(angleDeg, -89.0, 89.0) : 0.0;
    depth = std::clamp(depth, 1, 50);
    if (stopped(stop))
        return false;
    if (angleDeg == 0.0 || image.isNull())
        return true;
    // Qt's axis rotation looks from 1024 units away; scaling around it sets the distance.
    constexpr double kQtDistance = 1024.0;
    // A greater depth brings the eye closer and strengthens the perspective: from 10 times the
    // longer side at depth 1 to a fifth of it at depth 50.
    const double distance = std::max(image.width(), image.height()) * 10.0 / depth;
    const double s = distance / kQtDistance;
    const double cx = image.width() / 2.0, cy = image.height() / 2.0;
    QTransform turn;
    turn.rotate(angleDeg, aboutVertical ? Qt::YAxis : Qt::XAxis);
    // QTransform applies the leftmost factor first: centre to the origin, shrink by s, turn, grow
    // by s, move back. The turn thus happens about the picture's centre and seen from distance
    // units away.
    const QTransform forward = QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(1 / s, 1 / s) * turn
                               * QTransform::fromScale(s, s) * QTransform::fromTranslate(cx, cy);
    bool invertible = false;
    // The inverse tells, for a destination pixel, which source point lands on it. Without one the
    // picture is left as it is.
    const QTransform back = forward.inverted(&invertible);
    if (!invertible)
        return true;
    const QImage source = image.copy();
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Mapping is done on pixel centres, half a unit in from the pixel's corner, and then
            // returned to pixel indices. Points more than half a pixel outside the source become
            // clear, where sampling alone would smear the edge.
            const QPointF p = back.map(QPointF(x + 0.5, y + 0.5)) - QPointF(0.5, 0.5);
            const bool inside = p.x() > -0.5 && p.y() > -0.5 && p.x() < source.width() - 0.5
                                && p.y() < source.height() - 0.5;
            row[x] = inside ? sampleClamped(source, p.x(), p.y()) : qRgba(0, 0, 0, 0);
        }
    });
}

bool roll(QImage &image, int dx, int dy, const StopFlag *stop)
{
    if (stopped(stop))
        return false;
    // Must come before wrap, which divides by the width and height.
    if (image.isNull())
        return true;
    const int w = image.width(), h = image.height();
    dx = wrap(dx, w);
    dy = wrap(dy, h);
    if (dx == 0 && dy == 0)
        return true;
    // In place, without a second picture: rows move along the cycles of y → y + dy, each
    // turned by dx on its way, and a cycle keeps only its first row aside.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto rowAt = [&](int y) { return reinterpret_cast<QRgb *>(bits + stride * y); };
    // Copies a row moved right by dx, its last dx pixels coming round to the front. from and row
    // must not overlap, which is why the row that closes a cycle comes from the saved copy.
    const auto turnedInto = [&](const QRgb *from, QRgb *row) {
        std::copy(from + (w - dx), from + w, row);
        std::copy(from, from + (w - dx), row + dx);
    };
    // There are gcd(h, dy) separate cycles, and no row belongs to two of them. With h = 6 and dy =
    // 4, the cycle from row 0 moves row 2 to 0, row 4 to 2 and then the saved row 0 to 4; the
    // cycle from row 1 does the odd rows. With dy = 0 each row is its own cycle and is only
    // turned.
    return forRows(std::gcd(h, dy), stop, [&](int start) {
        const std::vector<QRgb> first(rowAt(start), rowAt(start) + w);
        int y = start;
        for (int from = wrap(y - dy, h); from != start; y = from, from = wrap(y - dy, h))
            turnedInto(rowAt(from), rowAt(y));
        turnedInto(first.data(), rowAt(y));
    });
}

bool mosaic(QImage &image, int cellW, int cellH, const StopFlag *stop)
{
    cellW = std::clamp(cellW, 1, std::max(1, image.width()));
    cellH = std::clamp(cellH, 1, std::max(1, image.height()));
    if (stopped(stop))
        return false;
    if ((cellW == 1 && cellH == 1) || image.isNull())
        return true;
    // Rounded up, so a height of 10 with cells of 4 gives three bands, the last only two rows
    // high. Bands share no rows, so each can average and fill in place.
    const int w = image.width(), rows = (image.height() + cellH - 1) / cellH;
    return forRows(rows, stop, [&](int band) {
        const int top = band * cellH, bottom = std::min(top + cellH, image.height());
        for (int left = 0; left < w; left += cellW) {
            const int right = std::min(left + cellW, w);
            // Colours are summed weighted by alpha, so clear pixels do not tint the cell: half
            // opaque red and half clear gives pure red at alpha 128. The sums are 64-bit because
            // 255 * 255 per pixel passes 32 bits after some 66,000 pixels.
            quint64 sum[4] = {0, 0, 0, 0};
            for (int y = top; y < bottom; ++y) {
                const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = left; x < right; ++x) {
                    const QRgb p = row[x];
                    const int a = qAlpha(p);
                    sum[0] += quint64(qRed(p)) * a;
                    sum[1] += quint64(qGreen(p)) * a;
                    sum[2] += quint64(qBlue(p)) * a;
                    sum[3] += a;
                }
            }
            const quint64 n = quint64(bottom - top) * quint64(right - left);
            const quint64 alpha = sum[3];
            // A wholly clear cell has no weight to divide by and becomes clear black.
            auto channel = [&](quint64 s) { return alpha ? int((s + alpha / 2) / alpha) : 0; };
            const QRgb cell = qRgba(channel(sum[0]), channel(sum[1]), channel(sum[2]), int((alpha + n / 2) / n));
            for (int y = top; y < bottom; ++y) {
                QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
                std::fill(row + left, row + right, cell);
            }
        }
    });
}

bool wind(QImage &image, int power, int direction, const StopFlag *stop)
{
    power = std::clamp(power, 0, kWindMaxPower);
    if (stopped(stop))
        return false;
    if (power == 0 || image.isNull())
        return true;
    // Each step along the wind keeps this share of the streak before it.
    const double keep = 1.0 - 1.0 / (4.0 * power);
    const int w = image.width();
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        double streak[3] = {0, 0, 0};
        for (int i = 0; i < w; ++i) {
            // Direction 1 walks from the right edge to the left, other values from left to right.
            // The walk must follow the wind, because the streak carries over from the pixel
            // before.
            const int x = direction == 1 ? w - 1 - i : i;
            const QRgb p = row[x];
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            int out[3];
            for (int k = 0; k < 3; ++k) {
                // The streak restarts at any brighter pixel, so the result is never darker than
                // the original. At power 1, a white pixel followed by black ones leaves a streak
                // of 191.25 and then about 143.4, written as 96 and 72.
                streak[k] = std::max(double(c[k]), streak[k] * keep);
                out[k] = int(std::lround((c[k] + streak[k]) / 2.0));
            }
            row[x] = qRgba(out[0], out[1], out[2], qAlpha(p));
        }
    });
}

bool shake(QImage &image, int dx, int dy, const StopFlag *stop)
{
    // The sign does not matter, as the four offsets below take both directions anyway.
    dx = std::clamp(std::abs(dx), 0, std::max(0, image.width() - 1));
    dy = std::clamp(std::abs(dy), 0, std::max(0, image.height() - 1));
    if (stopped(stop))
        return false;
    if ((dx == 0 && dy == 0) || image.isNull())
        return true;
    const QImage source = image.copy();
    const int w = image.width(), h = image.height();
    const int offsets[4][2] = {{-dx, -dy}, {dx, -dy}, {-dx, dy}, {dx, dy}};
    return forRows(h, stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (const auto &o : offsets) {
                // Positions past the border read the nearest edge pixel: with dx = 3, pixel x = 1
                // takes columns 0 and 4.
                const QRgb p = reinterpret_cast<const QRgb *>(
                    source.constScanLine(std::clamp(y + o[1], 0, h - 1)))[std::clamp(x + o[0], 0, w - 1)];
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                sum[3] += qAlpha(p);
            }
            // Adding 2 before dividing by 4 rounds to the nearest value.
            row[x] = qRgba((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4, (sum[3] + 2) / 4);
        }
    });
}

bool spread(QImage &image, int amount, const StopFlag *stop)
{
    amount = std::clamp(amount, 0, kMaxRadius);
    if (stopped(stop))
        return false;
    if (amount == 0 || image.isNull())
        return true;
    const QImage source = image.copy();
    // The span counts all offsets from -amount to amount: amount 2 gives 5, for -2 to 2.
    const int w = image.width(), h = image.height(), span = 2 * amount + 1;
    return forRows(h, stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 r = hash(quint32(x), quint32(y));
            // The two axes draw on different bits of one hash. The remainder is taken unsigned, so
            // it is not negative, and turned into int before amount is subtracted, so the offset
            // can be.
            const int sx = std::clamp(x + int(r % quint32(span)) - amount, 0, w - 1);
            const int sy = std::clamp(y + int((r >> 16) % quint32(span)) - amount, 0, h - 1);
            row[x] = reinterpret_cast<const QRgb *>(source.constScanLine(sy))[sx];
        }
    });
}

bool glass(QImage &image, int size, const StopFlag *stop)
{
    size = std::clamp(size, 0, kMaxRadius);
    if (stopped(stop))
        return false;
    // Size 0 would divide by zero below, and at size 1 the sines are zero at whole pixels, so
    // nothing would move.
    if (size < 2 || image.isNull())
        return true;
    // Each tile works as a small lens that shifts its pixels by up to a third of the tile.
    const double k = 2 * M_PI / size, strength = size / 3.0;
    // Each axis adds two half-strength waves, so the shift peaks at the full strength where both
    // do. With size 12 the strength is 4, and pixel (3, 3), a quarter into its tile, reads from
    // (7, 7).
    return remap(image, stop, [&](int x, int y, double &sx, double &sy) {
        sx = x + strength * std::sin(k * x) * 0.5 + strength * std::sin(k * y) * 0.5;
        sy = y + strength * std::sin(k * y) * 0.5 + strength * std::sin(k * x) * 0.5;
    });
}

} // namespace Fx
