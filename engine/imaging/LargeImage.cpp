#include "LargeImage.h"

#include "fx/FxBands.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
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

struct Mapping
{
    void *start;
    size_t length;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// Rows as QImage lays them out (whole 32-bit words); 0 when the picture is small or a
// kind QImage's own buffer suits.
qsizetype largeRowBytes(const QSize &size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid || format == QImage::Format_Indexed8
        || QImage::toPixelFormat(format).bitsPerPixel() < 8)
        return 0;
    const qsizetype rowBytes = ((qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) >> 5) << 2;
    if (rowBytes * size.height() < kLargeBytes || rowBytes > std::numeric_limits<int>::max())
        return 0;
    return rowBytes;
}

// Memory on a huge-page boundary from the heap, which may hand back what was freed
// without clearing it.
QImage alignedImage(const QSize &size, QImage::Format format, qsizetype rowBytes)
{
    const size_t bytes = size_t(rowBytes) * size_t(size.height());
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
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

// Fresh anonymous memory on a huge-page boundary: the kernel hands it over zeroed.
QImage mappedImage(const QSize &size, QImage::Format format, qsizetype rowBytes)
{
    const size_t bytes = size_t(rowBytes) * size_t(size.height());
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const size_t span = rounded + kHugePage;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return QImage();
    auto *base = static_cast<uchar *>(raw);
    uchar *start = base + (kHugePage - reinterpret_cast<quintptr>(base) % kHugePage) % kHugePage;
    if (start > base)
        munmap(base, size_t(start - base));
    if (base + span > start + rounded)
        munmap(start + rounded, size_t(base + span - (start + rounded)));
    // Only advice: without huge pages the memory works the same.
    madvise(start, rounded, MADV_HUGEPAGE);
    auto *mapping = new Mapping{start, rounded};
    QImage image(start, size.width(), size.height(), rowBytes, format, unmap, mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
}

} // namespace

QImage newLargeImage(const QSize &size, QImage::Format format)
{
    const qsizetype rowBytes = largeRowBytes(size, format);
    return rowBytes ? alignedImage(size, format, rowBytes) : QImage(size, format);
}

QImage newClearedImage(const QSize &size, QImage::Format format)
{
    const qsizetype rowBytes = largeRowBytes(size, format);
    if (rowBytes)
        return mappedImage(size, format, rowBytes);
    QImage image(size, format);
    if (!image.isNull())
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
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
    // RGB32 is opaque by definition (0xffRRGGBB): it needs no look.
    if (rgb32(format) && (image.format() == QImage::Format_RGB32 || everyPixelOpaque(image)))
        image.reinterpretAsFormat(format);
    else
        image.convertTo(format);
}
