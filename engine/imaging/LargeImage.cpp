#include "LargeImage.h"

#include "fx/FxBands.h"

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <limits>

#include <sys/mman.h>

namespace {

// Below this a picture's faults cost little next to its work.
constexpr qsizetype kLargeBytes = qsizetype(8) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

bool rgb32(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
           || format == QImage::Format_ARGB32_Premultiplied;
}

// Two pixels a word, four words in flight: the alphas of a row ANDed together.
bool rowOpaque(const uchar *row, int width)
{
    constexpr quint64 kAlphas = 0xff000000ff000000ull;
    constexpr int kPixelsPerWord = 2;
    const int words = width / kPixelsPerWord;
    quint64 a0 = ~0ull, a1 = ~0ull, a2 = ~0ull, a3 = ~0ull;
    const auto word = [row](int i) {
        quint64 w;
        std::memcpy(&w, row + size_t(i) * sizeof(quint64), sizeof(w));
        return w;
    };
    int i = 0;
    for (; i + 4 <= words; i += 4) {
        a0 &= word(i);
        a1 &= word(i + 1);
        a2 &= word(i + 2);
        a3 &= word(i + 3);
    }
    for (; i < words; ++i)
        a0 &= word(i);
    if (((a0 & a1 & a2 & a3) & kAlphas) != kAlphas)
        return false;
    return width % kPixelsPerWord == 0 || qAlpha(reinterpret_cast<const QRgb *>(row)[width - 1]) == 255;
}

void release(void *memory)
{
    std::free(memory);
}

} // namespace

QImage newLargeImage(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid || format == QImage::Format_Indexed8
        || QImage::toPixelFormat(format).bitsPerPixel() < 8)
        return QImage(size, format);
    // Rows as QImage lays them out: whole 32-bit words.
    const qsizetype rowBytes = ((qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) >> 5) << 2;
    const qsizetype bytes = rowBytes * size.height();
    if (bytes < kLargeBytes || rowBytes > std::numeric_limits<int>::max())
        return QImage(size, format);
    const size_t rounded = (size_t(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    void *memory = nullptr;
    if (posix_memalign(&memory, kHugePage, rounded) != 0)
        return QImage();
    // Only advice: without huge pages the memory works the same.
    madvise(memory, rounded, MADV_HUGEPAGE);
    QImage image(static_cast<uchar *>(memory), size.width(), size.height(), rowBytes, format, release, memory);
    if (image.isNull())
        std::free(memory);
    return image;
}

bool everyPixelOpaque(const QImage &image)
{
    if (!rgb32(image.format()))
        return false;
    const int width = image.width();
    std::atomic<bool> opaque{true};
    Fx::forRows(image.height(), nullptr, [&](int y) {
        if (!opaque.load(std::memory_order_relaxed))
            return;
        if (!rowOpaque(image.constScanLine(y), width))
            opaque.store(false, std::memory_order_relaxed);
    });
    return opaque.load();
}

void convertOpaqueAware(QImage &image, QImage::Format format)
{
    if (image.format() == format)
        return;
    if (rgb32(format) && everyPixelOpaque(image))
        image.reinterpretAsFormat(format);
    else
        image.convertTo(format);
}

void clearPixels(QImage &image)
{
    if (!image.isNull())
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
}
