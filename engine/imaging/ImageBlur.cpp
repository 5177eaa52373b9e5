#include "ImageBlur.h"

#include <QImage>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Byte columns handled together by the vertical pass: wide enough to stream rows, small
// enough that the strip's copy stays in cache.
constexpr int kStripBytes = 256;
// Rows handed to one task of the horizontal pass.
constexpr int kRowsPerTask = 32;
// Largest window sum answered from a table rather than by division.
constexpr int kMaxTableSum = 1 << 20;

// (sum + window / 2) / window for every sum a window of bytes can reach.
class Rounder
{
public:
    explicit Rounder(int window) : m_window(window)
    {
        const int maxSum = 255 * window;
        if (maxSum >= kMaxTableSum)
            return;
        m_table.resize(size_t(maxSum) + 1);
        for (int sum = 0; sum <= maxSum; ++sum)
            m_table[size_t(sum)] = uchar((sum + window / 2) / window);
    }
    uchar operator()(int sum) const
    {
        return m_table.empty() ? uchar((sum + m_window / 2) / m_window) : m_table[size_t(sum)];
    }

private:
    int m_window;
    std::vector<uchar> m_table;
};

// Runs body(begin, end) over [0, count) in chunks of `chunk` on the global pool.
template<typename Body>
void parallelChunks(int count, int chunk, const Body &body)
{
    std::vector<int> starts;
    for (int s = 0; s < count; s += chunk)
        starts.push_back(s);
    QtConcurrent::blockingMap(starts, [&](int start) { body(start, std::min(start + chunk, count)); });
}

// One box pass along each row; the channels of a pixel run side by side. Edges repeat.
void horizontalPass(QImage &image, int channels, int radius, const Rounder &round)
{
    const int width = image.width();
    const int lineBytes = width * channels;
    const int stride = image.bytesPerLine();
    uchar *bits = image.bits();
    parallelChunks(image.height(), kRowsPerTask, [&](int begin, int end) {
        std::vector<uchar> scratch(static_cast<size_t>(lineBytes));
        int sums[4];
        for (int y = begin; y < end; ++y) {
            uchar *row = bits + qsizetype(y) * stride;
            std::memcpy(scratch.data(), row, size_t(lineBytes));
            for (int c = 0; c < channels; ++c) {
                sums[c] = 0;
                for (int i = -radius; i <= radius; ++i)
                    sums[c] += scratch[size_t(std::clamp(i, 0, width - 1) * channels + c)];
            }
            for (int i = 0; i < width; ++i) {
                const uchar *in = scratch.data() + size_t(std::min(i + radius + 1, width - 1) * channels);
                const uchar *out = scratch.data() + size_t(std::max(i - radius, 0) * channels);
                uchar *dst = row + i * channels;
                for (int c = 0; c < channels; ++c) {
                    dst[c] = round(sums[c]);
                    sums[c] += in[c] - out[c];
                }
            }
        }
    });
}

// One box pass down the columns, a strip of byte columns at a time. Edges repeat.
void verticalPass(QImage &image, int channels, int radius, const Rounder &round)
{
    const int height = image.height();
    const int lineBytes = image.width() * channels;
    const int stride = image.bytesPerLine();
    uchar *bits = image.bits();
    parallelChunks(lineBytes, kStripBytes, [&](int begin, int end) {
        const int strip = end - begin;
        std::vector<uchar> copy(size_t(strip) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(copy.data() + size_t(y) * size_t(strip), bits + qsizetype(y) * stride + begin, size_t(strip));
        auto rowOf = [&](int y) { return copy.data() + size_t(y) * size_t(strip); };
        std::vector<int> sums(size_t(strip), 0);
        for (int i = -radius; i <= radius; ++i) {
            const uchar *src = rowOf(std::clamp(i, 0, height - 1));
            for (int j = 0; j < strip; ++j)
                sums[size_t(j)] += src[j];
        }
        for (int y = 0; y < height; ++y) {
            uchar *dst = bits + qsizetype(y) * stride + begin;
            const uchar *in = rowOf(std::min(y + radius + 1, height - 1));
            const uchar *out = rowOf(std::max(y - radius, 0));
            for (int j = 0; j < strip; ++j) {
                dst[j] = round(sums[size_t(j)]);
                sums[size_t(j)] += in[j] - out[j];
            }
        }
    });
}

} // namespace

bool boxBlurImage(QImage &image, int radius)
{
    if (image.isNull())
        return false;
    const int depth = image.depth();
    if (depth != 8 && depth != 32)
        return false;
    if (radius <= 0)
        return true;
    const int channels = depth / 8;
    const int passRadius = std::max(1, (radius + 2) / 3);
    const Rounder round(2 * passRadius + 1);
    image.detach(); // the passes share bits() across threads
    for (int pass = 0; pass < 3; ++pass) {
        horizontalPass(image, channels, passRadius, round);
        verticalPass(image, channels, passRadius, round);
    }
    return true;
}
