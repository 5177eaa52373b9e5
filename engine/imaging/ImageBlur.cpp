#include "ImageBlur.h"

#include "fx/FxBands.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Byte columns handled together by the vertical pass: wide enough to stream rows, small
// enough that the strip's copy stays in cache.
constexpr int kStripBytes = 1024;
// Rows handed to one task of the horizontal pass.
constexpr int kRowsPerTask = 32;
// Shift of the multiply that stands in for dividing by the window: exact for every sum
// of a window of bytes while the window is small enough, and vectorises where a
// division would not.
constexpr int kShift = 23;

// (sum + window / 2) / window.
class Rounder
{
public:
    explicit Rounder(int window)
        : m_window(window), m_half(quint32(window / 2)), m_mul(quint32(((quint64(1) << kShift) + window - 1) / window))
    {
        const quint64 maxSum = 255ull * quint64(window);
        m_exact = (maxSum + m_half) * m_mul < (quint64(1) << 32);
        for (quint32 sum = 0; m_exact && sum <= maxSum; ++sum)
            m_exact = ((sum + m_half) * m_mul) >> kShift == (sum + m_half) / quint32(window);
    }
    bool exact() const { return m_exact; }
    uchar fast(quint32 sum) const { return uchar(((sum + m_half) * m_mul) >> kShift); }
    uchar operator()(int sum) const
    {
        return m_exact ? fast(quint32(sum)) : uchar((sum + m_window / 2) / m_window);
    }

private:
    int m_window;
    quint32 m_half;
    quint32 m_mul;
    bool m_exact = false;
};

// One box pass along each row; the C channels of a pixel run side by side. Edges repeat.
template<int C, typename Round>
void horizontalPass(QImage &image, int radius, const Round &round)
{
    const int width = image.width();
    const int lineBytes = width * C;
    const int stride = image.bytesPerLine();
    uchar *bits = image.bits();
    Fx::forBands(0, image.height(), kRowsPerTask, true, nullptr, [&](int begin, int end) {
        std::vector<uchar> scratch(static_cast<size_t>(lineBytes));
        quint32 sums[C];
        for (int y = begin; y < end; ++y) {
            uchar *row = bits + qsizetype(y) * stride;
            std::memcpy(scratch.data(), row, size_t(lineBytes));
            for (int c = 0; c < C; ++c) {
                sums[c] = 0;
                for (int i = -radius; i <= radius; ++i)
                    sums[c] += scratch[size_t(std::clamp(i, 0, width - 1) * C + c)];
            }
            const uchar *line = scratch.data();
            auto step = [&](int i, const uchar *in, const uchar *out) {
                uchar *dst = row + i * C;
                for (int c = 0; c < C; ++c) {
                    dst[c] = round(sums[c]);
                    sums[c] += quint32(in[c]) - quint32(out[c]);
                }
            };
            // Edges apart, so that the long middle runs without clamping.
            const int middleBegin = std::min(radius, width);
            const int middleEnd = std::max(middleBegin, width - radius - 1);
            for (int i = 0; i < middleBegin; ++i)
                step(i, line + std::min(i + radius + 1, width - 1) * C, line);
            for (int i = middleBegin; i < middleEnd; ++i)
                step(i, line + (i + radius + 1) * C, line + (i - radius) * C);
            for (int i = middleEnd; i < width; ++i)
                step(i, line + (width - 1) * C, line + std::max(i - radius, 0) * C);
        }
    });
}

// One row of the vertical pass: the rounded sums out, then the window moves down a row.
// The rows never overlap; saying so lets the loop vectorise.
template<typename Round>
void addRow(uchar *__restrict dst, quint32 *__restrict sum, const uchar *__restrict in, const uchar *__restrict out,
            int count, const Round &round)
{
    for (int j = 0; j < count; ++j) {
        dst[j] = round(sum[j]);
        sum[j] += quint32(in[j]) - quint32(out[j]);
    }
}

// One box pass down the columns, a strip of byte columns at a time. Edges repeat. Rows
// below are still unchanged when read; the originals of rows above are kept in a ring.
template<typename Round>
void verticalPass(QImage &image, int channels, int radius, const Round &round)
{
    const int height = image.height();
    const int lineBytes = image.width() * channels;
    const int stride = image.bytesPerLine();
    uchar *bits = image.bits();
    Fx::forBands(0, lineBytes, kStripBytes, true, nullptr, [&](int begin, int end) {
        const int strip = end - begin;
        auto imageRow = [&](int y) { return bits + qsizetype(y) * stride + begin; };
        const int ringRows = radius + 2;
        std::vector<uchar> ring(size_t(ringRows) * size_t(strip));
        auto ringRow = [&](int y) { return ring.data() + size_t(y % ringRows) * size_t(strip); };
        std::vector<quint32> sums(size_t(strip), 0);
        quint32 *sum = sums.data();
        for (int i = -radius; i <= radius; ++i) {
            const uchar *src = imageRow(std::clamp(i, 0, height - 1));
            for (int j = 0; j < strip; ++j)
                sum[j] += src[j];
        }
        for (int y = 0; y < height; ++y) {
            uchar *dst = imageRow(y);
            std::memcpy(ringRow(y), dst, size_t(strip));
            if (y == height - 1) {
                for (int j = 0; j < strip; ++j)
                    dst[j] = round(sum[j]);
                break;
            }
            addRow(dst, sum, imageRow(std::min(y + radius + 1, height - 1)), ringRow(std::max(y - radius, 0)), strip,
                   round);
        }
    });
}

template<typename Round>
void blurPasses(QImage &image, int channels, int radius, const Round &round)
{
    for (int pass = 0; pass < 3; ++pass) {
        if (channels == 4)
            horizontalPass<4>(image, radius, round);
        else
            horizontalPass<1>(image, radius, round);
        verticalPass(image, channels, radius, round);
    }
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
    if (round.exact())
        blurPasses(image, channels, passRadius, [&round](quint32 sum) { return round.fast(sum); });
    else
        blurPasses(image, channels, passRadius, [&round](quint32 sum) { return round(int(sum)); });
    return true;
}
