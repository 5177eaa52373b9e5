/*
 * Filters that change a picture in place, row by row through forRows, reading its pixels as 32-bit
 * QRgb. Filters that look at neighbours first copy the picture, since rows already written would
 * otherwise feed into later ones. Reads beyond the edges repeat the border pixels. Each filter
 * returns false when it is stopped and does not restore the picture then, so the caller must treat
 * the pixels as unfinished.
 */
#include "FxRelief.h"

#include "FxBands.h"
#include "FxFilter.h"

#include <cmath>

namespace Fx {

namespace {

// Also sizes the sample arrays in smooth: radius 5 needs 11 by 11 entries for each channel, so the
// clamp there must keep to this bound.
constexpr int kMaxSmoothRadius = 5;
constexpr int kDefaultPencilRadius = 3;
constexpr int kRadialSamples = 16;

const QRgb *rowOf(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(std::clamp(y, 0, image.height() - 1)));
}

QRgb at(const QImage &image, int x, int y) { return rowOf(image, y)[std::clamp(x, 0, image.width() - 1)]; }

// Gives fn each pixel and the untouched one `offset` pixels up and to the left. With offset 3,
// column 5 reads column 2, while column 1 falls off the edge and reads column 0.
template <typename PixelFn>
bool shifted(QImage &image, int offset, const StopFlag *stop, PixelFn fn)
{
    const QImage source = image.copy();
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = fn(row[x], at(source, x - offset, y - offset));
    });
}

// Averages `radius` pixels either side along one axis, edges repeated.
bool lineBlur(QImage &image, int radius, bool alongX, const StopFlag *stop)
{
    const QImage source = image.copy();
    const int w = image.width(), n = 2 * radius + 1;
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int d = -radius; d <= radius; ++d) {
                const QRgb p = alongX ? at(source, x + d, y) : at(source, x, y + d);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                sum[3] += qAlpha(p);
            }
            // Adding n / 2 rounds to nearest: at radius 1 a sum of 32 gives 33 / 3 = 11, where
            // plain division would give 10.
            row[x] = qRgba((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n, (sum[3] + n / 2) / n);
        }
    });
}

// Averages samples on the line from each pixel towards the centre, so the streaks grow with
// distance and the centre stays sharp.
bool radialBlur(QImage &image, int radius, const StopFlag *stop)
{
    const QImage source = image.copy();
    const double cx = (image.width() - 1) / 2.0, cy = (image.height() - 1) / 2.0;
    // Scaled by the half diagonal, so a corner is smeared over nearly `radius` pixels. A 61 by 81
    // picture has a half diagonal of 50; radius 10 gives a reach of 0.2, and the corner's last
    // sample lies 9.375 pixels inwards. The lower bound of 1 avoids dividing by zero for a single
    // pixel.
    const double reach = double(radius) / std::max(1.0, std::hypot(cx, cy));
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < kRadialSamples; ++i) {
                const double f = 1.0 - reach * i / kRadialSamples;
                const QRgb p = sampleClamped(source, cx + (x - cx) * f, cy + (y - cy) * f);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                sum[3] += qAlpha(p);
            }
            auto avg = [](double s) { return int(std::lround(s / kRadialSamples)); };
            row[x] = qRgba(avg(sum[0]), avg(sum[1]), avg(sum[2]), avg(sum[3]));
        }
    });
}

} // namespace

// Turns the brightness step across each pixel's diagonal into grey around 128, so flat areas come
// out mid-grey. At strength 2, a luma of 100 at the upper left and 90 at the lower right gives
// 148. Strengths of zero or below count as 1.
bool relief(QImage &image, int strength, const StopFlag *stop)
{
    strength = std::clamp(strength == 0 ? 1 : strength, 1, 10);
    const QImage source = image.copy();
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int v = 128 + strength * (luma(at(source, x - 1, y - 1)) - luma(at(source, x + 1, y + 1)));
            const int g = std::clamp(v, 0, 255);
            row[x] = qRgba(g, g, g, qAlpha(row[x]));
        }
    });
}

// Divides the grey picture by its blurred negative (a colour dodge), which whitens even areas and
// leaves the lines that are darker than their surroundings. The grey step must come first, because
// the blend reads only the red channel.
bool pencil(QImage &image, int radius, const StopFlag *stop)
{
    radius = std::clamp(radius <= 0 ? kDefaultPencilRadius : radius, 1, kMaxRadius);
    if (!toGrey(image, stop))
        return false;
    QImage negative = image.copy();
    if (!invert(negative, stop) || !blur(negative, radius, stop))
        return false;
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const QRgb *soft = rowOf(negative, y);
        for (int x = 0; x < image.width(); ++x) {
            const int base = qRed(row[x]), top = qRed(soft[x]);
            // Over a blurred negative of 55, a grey of 200 becomes 255 while a darker 100 becomes
            // 127. A negative of 255 would divide by zero, so it gives white directly.
            const int g = top >= 255 ? 255 : std::min(255, base * 255 / (255 - top));
            row[x] = qRgba(g, g, g, qAlpha(row[x]));
        }
    });
}

bool softFocus(QImage &image, const StopFlag *stop)
{
    // One hundredth of the shorter side keeps the look alike across sizes: 1500 pixels give radius
    // 15, and small pictures still get 2.
    const int radius = std::max(2, std::min(image.width(), image.height()) / 100);
    QImage glow = image.copy();
    if (!blur(glow, radius, stop))
        return false;
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const QRgb *soft = rowOf(glow, y);
        for (int x = 0; x < image.width(); ++x) {
            // Screen the glow over the picture at half strength.
            auto channel = [&](int a, int b) { return a + (255 - a) * b / 255 / 2; };
            // A value of 100 under a glow of 200 rises by 60 to 160. The result never darkens and
            // cannot pass 255, as it adds at most half the distance to white.
            const QRgb p = row[x], g = soft[x];
            row[x] = qRgba(channel(qRed(p), qRed(g)), channel(qGreen(p), qGreen(g)), channel(qBlue(p), qBlue(g)),
                           qAlpha(p));
        }
    });
}

// Takes the median of each colour channel over a square around the pixel, which drops lone specks
// yet keeps edges sharper than averaging. As channels are sorted separately, the result may be a
// colour that no neighbour has. Alpha is kept.
bool smooth(QImage &image, int radius, const StopFlag *stop)
{
    radius = std::clamp(radius, 0, kMaxSmoothRadius);
    // Tested before the shortcut below, so a stopped call reports false even when there is nothing
    // to do.
    if (stopped(stop))
        return false;
    if (radius == 0 || image.isNull())
        return true;
    const QImage source = image.copy();
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        int values[3][(2 * kMaxSmoothRadius + 1) * (2 * kMaxSmoothRadius + 1)];
        for (int x = 0; x < image.width(); ++x) {
            int n = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx, ++n) {
                    const QRgb p = at(source, x + dx, y + dy);
                    values[0][n] = qRed(p);
                    values[1][n] = qGreen(p);
                    values[2][n] = qBlue(p);
                }
            int out[3];
            for (int c = 0; c < 3; ++c) {
                // The count is odd, so n / 2 is the true middle: index 4 of 9 values at radius 1.
                // Only that entry needs to be in its sorted place, which is cheaper than a full
                // sort.
                std::nth_element(values[c], values[c] + n / 2, values[c] + n);
                out[c] = values[c][n / 2];
            }
            row[x] = qRgba(out[0], out[1], out[2], qAlpha(row[x]));
        }
    });
}

bool doubleExposure(QImage &image, int offset, const StopFlag *stop)
{
    // At the longer side's length every read already lands on the top left pixel, so a larger
    // offset would change nothing.
    offset = std::clamp(offset, 0, std::max(image.width(), image.height()));
    if (stopped(stop))
        return false;
    if (offset == 0 || image.isNull())
        return true;
    return shifted(image, offset, stop, [](QRgb a, QRgb b) {
        return qRgba((qRed(a) + qRed(b) + 1) / 2, (qGreen(a) + qGreen(b) + 1) / 2, (qBlue(a) + qBlue(b) + 1) / 2,
                     qAlpha(a));
    });
}

// Equal pixels turn black, so only changes along the diagonal remain. A zero offset leaves the
// picture as it is instead of blacking it out.
bool difference(QImage &image, int offset, const StopFlag *stop)
{
    offset = std::clamp(offset, 0, std::max(image.width(), image.height()));
    if (stopped(stop))
        return false;
    if (offset == 0 || image.isNull())
        return true;
    return shifted(image, offset, stop, [](QRgb a, QRgb b) {
        return qRgba(std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     qAlpha(a));
    });
}

bool channelContrast(QImage &image, double red, double green, double blue, const StopFlag *stop)
{
    uchar tables[3][256];
    const double factors[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        // Clamping would let a NaN through, so a factor that is not finite becomes 1, which
        // changes nothing.
        const double f = std::isfinite(factors[c]) ? std::clamp(factors[c], 0.0, 10.0) : 1.0;
        // Values spread about 128, which stays put: at factor 1.5, 200 becomes 236 and 20 falls to
        // -34, held at 0. Factor 0 flattens the channel to 128.
        for (int v = 0; v < 256; ++v)
            tables[c][v] = uchar(std::clamp(std::lround((v - 128) * f + 128), 0L, 255L));
    }
    return applyLuts(image, tables[0], tables[1], tables[2], stop);
}

bool tintedBlur(QImage &image, int radius, BlurShape shape, const QColor &tint, const StopFlag *stop)
{
    radius = std::clamp(radius, 0, kMaxRadius);
    bool ok = true;
    if (radius > 0) {
        switch (shape) {
        case BlurShape::Horizontal:
        case BlurShape::Vertical:
            ok = lineBlur(image, radius, shape == BlurShape::Horizontal, stop);
            break;
        case BlurShape::Radial:
            ok = radialBlur(image, radius, stop);
            break;
        case BlurShape::Round:
            ok = blur(image, radius, stop);
            break;
        }
    }
    // A zero radius skips the blur and its stop checks, so the flag is tested here before tinting.
    if (!ok || stopped(stop))
        return false;
    const int share = tint.alpha(); // of 510: an opaque tint moves half way
    if (share == 0)
        return true;
    return forRows(image.height(), stop, [&](int y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            auto toward = [&](int v, int t) {
                // The 509 rounds the step away from zero, so a channel that differs from the tint
                // moves by at least 1 however faint the tint. With an opaque tint, 100 towards 200
                // gives 26009 / 510 = 50, hence 150; equal values stay put.
                const int moved = v + ((t - v) * share + (t > v ? 509 : -509)) / 510;
                return moved;
            };
            row[x] = qRgba(toward(qRed(p), tint.red()), toward(qGreen(p), tint.green()),
                           toward(qBlue(p), tint.blue()), qAlpha(p));
        }
    });
}

} // namespace Fx
