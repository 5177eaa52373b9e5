#include "ImageBlur.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace {

// One box pass along a line of `count` samples, `step` bytes apart; edges repeat.
void boxLine(uchar *line, int count, int step, int radius, std::vector<uchar> &scratch)
{
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * step];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += scratch[size_t(std::clamp(i, 0, count - 1))];
    for (int i = 0; i < count; ++i) {
        line[i * step] = uchar((sum + window / 2) / window);
        sum += scratch[size_t(std::min(i + radius + 1, count - 1))];
        sum -= scratch[size_t(std::max(i - radius, 0))];
    }
}

void boxPass(QImage &image, int channels, int radius, std::vector<uchar> &scratch)
{
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int c = 0; c < channels; ++c)
            boxLine(row + c, width, channels, radius, scratch);
    }
    const int stride = image.bytesPerLine();
    uchar *bits = image.bits();
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c)
            boxLine(bits + x * channels + c, height, stride, radius, scratch);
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
    std::vector<uchar> scratch;
    for (int pass = 0; pass < 3; ++pass)
        boxPass(image, channels, passRadius, scratch);
    return true;
}
