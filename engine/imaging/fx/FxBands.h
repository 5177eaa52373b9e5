#pragma once

#include "FxTone.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace Fx {

// Rows a band of arithmetic holds: each band is a cheap job for the pool.
constexpr int kRowsPerBand = 16;
// Rows a band holds where each band starts a painter of its own or lays a mask: fewer, taller
// bands spend less on starting them.
constexpr int kPaintedRowsPerBand = 64;
// Below this many pixels one thread is quicker than handing out bands.
constexpr qint64 kBandedPixels = 256 * 1024;

// Whether work over pixels is worth handing out in bands.
inline bool worthBanding(qint64 pixels) { return pixels >= kBandedPixels; }

// Cores of this process's that other work leaves free, as last seen (sampled at most a few
// times a second): this process's own work counts as free.
double freeCores();

// Helpers of the global pool worth handing bands out to: none for one band, else as many as
// there are pool threads idle and cores free beside the calling thread, and bands beside its own.
int bandHelpers(int bands);

// Runs band(i) for i in [0, count): on the calling thread and up to helpers threads of the
// global pool, each taking the next band when it is done with one. The caller waits only for
// bands begun: a helper that starts late finds none left.
void runBands(int count, int helpers, const std::function<void(int)> &band);

// Runs band(top, end) over rows [first, end) in bands of rowsPerBand rows, handed out to the
// pool's helpers when pooled and they pay (bandHelpers), else in order on this thread; the
// stop flag is polled per band. False when stopped.
template <typename BandFn>
bool forBands(int first, int end, int rowsPerBand, bool pooled, const StopFlag *stop, const BandFn &band)
{
    const int count = end > first ? (end - first + rowsPerBand - 1) / rowsPerBand : 0;
    std::atomic<bool> halted{false};
    const auto run = [&](int i) {
        if (halted.load(std::memory_order_relaxed) || stopped(stop)) {
            halted.store(true);
            return;
        }
        const int start = first + i * rowsPerBand;
        band(start, std::min(start + rowsPerBand, end));
    };
    const int helpers = pooled ? bandHelpers(count) : 0;
    if (helpers > 0)
        runBands(count, helpers, run);
    else
        for (int i = 0; i < count; ++i)
            run(i);
    return !halted.load() && !stopped(stop);
}

// Runs row(y) for every row in bands on the global pool. False when stopped.
template <typename RowFn>
bool forRows(int height, const StopFlag *stop, const RowFn &row)
{
    return forBands(0, height, kRowsPerBand, true, stop, [&row](int top, int end) {
        for (int y = top; y < end; ++y)
            row(y);
    });
}

// Straight-alpha bilinear sample, coordinates clamped into the picture.
inline QRgb sampleClamped(const QImage &src, double x, double y)
{
    const int w = src.width(), h = src.height();
    x = std::clamp(x, 0.0, double(w - 1));
    y = std::clamp(y, 0.0, double(h - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = x - x0, fy = y - y0;
    const QRgb *r0 = reinterpret_cast<const QRgb *>(src.constScanLine(y0));
    const QRgb *r1 = reinterpret_cast<const QRgb *>(src.constScanLine(y1));
    const QRgb a = r0[x0], b = r0[x1], c = r1[x0], d = r1[x1];
    const double wa = (1 - fx) * (1 - fy), wb = fx * (1 - fy), wc = (1 - fx) * fy, wd = fx * fy;
    auto mix = [&](int (*get)(QRgb)) { return int(get(a) * wa + get(b) * wb + get(c) * wc + get(d) * wd + 0.5); };
    return qRgba(mix(qRed), mix(qGreen), mix(qBlue), mix(qAlpha));
}

} // namespace Fx
