/*
 * Softens or sharpens a picture in place. The soft blur and the unsharp mask both start from a
 * box-blurred copy, while the plain sharpen weighs each pixel against its four direct neighbours.
 * Each entry point returns false once it sees the stop flag set, and a radius or amount of zero
 * returns true with the picture untouched.
 */
#include "FxFilter.h"

#include "ImageBlur.h"

#include <algorithm>
#include <cmath>

namespace Fx {

namespace {

QImage blurredCopy(const QImage &image, int radius)
{
    // Averaging premultiplied colour weights each pixel by its alpha, so colour hidden in
    // transparent pixels does not bleed into visible edges.
    QImage soft = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    boxBlurImage(soft, radius);
    return soft.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

bool blur(QImage &image, int radius, const StopFlag *stop)
{
    radius = std::clamp(radius, 0, kMaxRadius);
    if (stopped(stop))
        return false;
    if (radius == 0)
        return true;
    const QImage soft = blurredCopy(image, radius);
    if (stopped(stop))
        return false;
    image = soft;
    return true;
}

bool sharpen(QImage &image, const StopFlag *stop)
{
    // The loop overwrites rows on its way down, yet each row needs the one above it as it was
    // before sharpening.
    const QImage source = image.copy();
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        if (stopped(stop))
            return false;
        const QRgb *up = reinterpret_cast<const QRgb *>(source.constScanLine(std::max(0, y - 1)));
        const QRgb *mid = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        const QRgb *down = reinterpret_cast<const QRgb *>(source.constScanLine(std::min(h - 1, y + 1)));
        QRgb *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = mid[x], l = mid[std::max(0, x - 1)], r = mid[std::min(w - 1, x + 1)];
            auto channel = [&](int (*get)(QRgb)) {
                // The weights sum to 1: 100 among neighbours of 90 gives 500 - 360 = 140. At the
                // border the edge pixel stands in for its missing neighbour.
                return std::clamp(5 * get(c) - get(l) - get(r) - get(up[x]) - get(down[x]), 0, 255);
            };
            out[x] = qRgba(channel(qRed), channel(qGreen), channel(qBlue), qAlpha(c));
        }
    }
    return true;
}

bool unsharpMask(QImage &image, int radius, double amount, int threshold, const StopFlag *stop)
{
    radius = std::clamp(radius, 0, kMaxRadius);
    // A NaN would pass straight through clamp, so a non-finite amount counts as 0.
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0, 10.0) : 0.0;
    threshold = std::clamp(threshold, 0, 255);
    if (stopped(stop))
        return false;
    if (radius == 0 || amount == 0.0)
        return true;
    const QImage soft = blurredCopy(image, radius);
    for (int y = 0; y < image.height(); ++y) {
        if (stopped(stop))
            return false;
        const QRgb *b = reinterpret_cast<const QRgb *>(soft.constScanLine(y));
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            auto channel = [&](int v, int blurred) {
                const int diff = v - blurred;
                if (std::abs(diff) < threshold)
                    return v;
                // With amount 1.5, 120 over a blurred 100 becomes 120 + 30 = 150.
                return int(std::clamp(std::lround(v + amount * diff), 0L, 255L));
            };
            row[x] = qRgba(channel(qRed(p), qRed(b[x])), channel(qGreen(p), qGreen(b[x])),
                           channel(qBlue(p), qBlue(b[x])), qAlpha(p));
        }
    }
    return true;
}

} // namespace Fx
