#pragma once

#include "FxTone.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <vector>

// Runs body(y) for every row in bands on the global pool; the stop flag is polled per
// band. False when stopped.
namespace Fx {

template <typename RowFn>
bool forRows(int height, const StopFlag *stop, const RowFn &row)
{
    constexpr int kRowsPerBand = 16;
    std::vector<int> starts;
    for (int s = 0; s < height; s += kRowsPerBand)
        starts.push_back(s);
    std::atomic<bool> halted{false};
    QtConcurrent::blockingMap(starts, [&](int start) {
        if (halted.load(std::memory_order_relaxed) || stopped(stop)) {
            halted.store(true);
            return;
        }
        const int end = std::min(start + kRowsPerBand, height);
        for (int y = start; y < end; ++y)
            row(y);
    });
    return !halted.load() && !stopped(stop);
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
