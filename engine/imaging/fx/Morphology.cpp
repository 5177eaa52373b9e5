#include "Morphology.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

constexpr uchar kHalfCoverage = 128;
// Stands in for "no pixel of the set"; its square still fits a float.
constexpr float kFar = 1e15f;

// Sliding maximum (or minimum) of n values spaced `step` apart, in place; O(n).
template<typename Better>
void slide(uchar *data, int n, int step, int radius, std::vector<uchar> &line, const Better &better)
{
    line.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        line[size_t(i)] = data[i * step];
    std::deque<int> window;
    int next = 0;
    for (int i = 0; i < n; ++i) {
        for (; next < n && next <= i + radius; ++next) {
            while (!window.empty() && !better(line[size_t(window.back())], line[size_t(next)]))
                window.pop_back();
            window.push_back(next);
        }
        while (window.front() < i - radius)
            window.pop_front();
        data[i * step] = line[size_t(window.front())];
    }
}

template<typename Better>
QImage morph(const QImage &alpha8, int radius, const Better &better)
{
    QImage out = alpha8.convertToFormat(QImage::Format_Alpha8);
    if (radius <= 0 || out.isNull())
        return out;
    std::vector<uchar> line;
    for (int y = 0; y < out.height(); ++y)
        slide(out.scanLine(y), out.width(), 1, radius, line, better);
    const int stride = int(out.bytesPerLine());
    for (int x = 0; x < out.width(); ++x)
        slide(out.bits() + x, out.height(), stride, radius, line, better);
    return out;
}

// One-dimensional squared distance transform of f (Felzenszwalb and Huttenlocher).
void transform1d(const float *f, float *d, int n, std::vector<int> &v, std::vector<float> &z)
{
    v.resize(size_t(n));
    z.resize(size_t(n) + 1);
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    const auto meet = [&](int q, int p) {
        return ((f[q] + float(q) * float(q)) - (f[p] + float(p) * float(p))) / (2.0f * float(q - p));
    };
    for (int q = 1; q < n; ++q) {
        float s = meet(q, v[size_t(k)]);
        while (s <= z[size_t(k)]) {
            --k;
            s = meet(q, v[size_t(k)]);
        }
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < q)
            ++k;
        const float dq = float(q - v[size_t(k)]);
        d[q] = dq * dq + f[v[size_t(k)]];
    }
}

} // namespace

namespace Fx {

QImage dilate(const QImage &alpha8, int radius)
{
    return morph(alpha8, radius, [](uchar kept, uchar incoming) { return kept > incoming; });
}

QImage erode(const QImage &alpha8, int radius)
{
    return morph(alpha8, radius, [](uchar kept, uchar incoming) { return kept < incoming; });
}

std::vector<float> distanceTo(const QImage &alpha8, bool toCovered)
{
    const QImage a = alpha8.convertToFormat(QImage::Format_Alpha8);
    const int w = a.width(), h = a.height();
    std::vector<float> grid(size_t(w) * size_t(h));
    if (grid.empty())
        return grid;
    for (int y = 0; y < h; ++y) {
        const uchar *row = a.constScanLine(y);
        for (int x = 0; x < w; ++x)
            grid[size_t(y) * w + x] = ((row[x] >= kHalfCoverage) == toCovered) ? 0.0f : kFar;
    }
    std::vector<int> v;
    std::vector<float> z;
    std::vector<float> in(size_t(std::max(w, h))), out(size_t(std::max(w, h)));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            in[size_t(y)] = grid[size_t(y) * w + x];
        transform1d(in.data(), out.data(), h, v, z);
        for (int y = 0; y < h; ++y)
            grid[size_t(y) * w + x] = out[size_t(y)];
    }
    for (int y = 0; y < h; ++y) {
        float *row = grid.data() + size_t(y) * w;
        std::copy(row, row + w, in.begin());
        transform1d(in.data(), row, w, v, z);
    }
    for (float &d : grid)
        d = std::sqrt(d);
    return grid;
}

} // namespace Fx
