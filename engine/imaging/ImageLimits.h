#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

// The one pixel budget of every picture made from outside bytes: documents' pictures,
// opened files, the viewer, batch work, downloads, fills and stamps. Decoders read the
// declared size first and ask here before they allocate. Header-only, so that the
// plug-ins the application loads at run time keep the same numbers.
class ImageLimits
{
public:
    // The widest or tallest picture the image class can address.
    static constexpr int kMaxSide = 32767;
    // 16000 x 16000; a 192-million-pixel photograph still opens.
    static constexpr qint64 kMaxPixels = qint64(256) * 1000 * 1000;
    // The memory one decoded picture may take.
    static constexpr qint64 kMaxBytes = qint64(1) << 30;
    // Pictures are held with 32-bit pixels.
    static constexpr int kBytesPerPixel = 4;

    // The pixel count allowed for a decoder that spends bytesPerPixel per pixel.
    static constexpr qint64 maxPixels(int bytesPerPixel = kBytesPerPixel)
    {
        return bytesPerPixel <= 0 ? kMaxPixels : qMin(kMaxPixels, kMaxBytes / bytesPerPixel);
    }

    static constexpr bool allowed(qint64 width, qint64 height, int bytesPerPixel = kBytesPerPixel)
    {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide
               && width * height <= maxPixels(bytesPerPixel);
    }

    static bool allowed(const QSize &size, int bytesPerPixel = kBytesPerPixel)
    {
        return allowed(size.width(), size.height(), bytesPerPixel);
    }

    // The one message of a refusal, naming the source and its declared size.
    static QString refusal(const QString &source, qint64 width, qint64 height, int bytesPerPixel = kBytesPerPixel)
    {
        return QStringLiteral("image: refused %1: %2 x %3 pixels is over the limit of %4 pixels")
            .arg(source.isEmpty() ? QStringLiteral("a picture") : source)
            .arg(width)
            .arg(height)
            .arg(maxPixels(bytesPerPixel));
    }

    static QString refusal(const QString &source, const QSize &size, int bytesPerPixel = kBytesPerPixel)
    {
        return refusal(source, size.width(), size.height(), bytesPerPixel);
    }
};
