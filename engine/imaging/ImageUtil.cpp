#include "ImageUtil.h"

#include "ImageBlur.h"
#include "QImageEx.h"

#include <QPainter>

bool ThBlurMoreEx(QImageEx &image, int radius, bool, bool, bool)
{
    if (image.isNull())
        return false;
    if (radius <= 0)
        return true;
    return boxBlurImage(image, radius);
}

bool applyImageMask(QImage &out, const QImage &picture, const QImage &mask)
{
    if (picture.isNull() || mask.isNull())
        return false;
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    if (grey.size() != result.size())
        grey = grey.scaled(result.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < result.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(result.scanLine(y));
        const uchar *m = grey.constScanLine(y);
        for (int x = 0; x < result.width(); ++x)
            row[x] = (row[x] & 0x00ffffff) | (uint((qAlpha(row[x]) * m[x] + 127) / 255) << 24);
    }
    out = result;
    return true;
}

void invertImagePixels(QImageEx &image)
{
    if (image.isNull())
        return;
    if (image.depth() == 8 && (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Alpha8)) {
        for (int y = 0; y < image.height(); ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                row[x] = uchar(255 - row[x]);
        }
        return;
    }
    // Premultiplied pixels would invert against their alpha; work unpremultiplied.
    const QImage::Format original = image.format();
    if (original != QImage::Format_ARGB32 && original != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    image.invertPixels(QImage::InvertRgb);
    if (image.format() != original)
        image = image.convertToFormat(original);
}

void makeGrayscale8(QImageEx &target, const QImageEx &source, unsigned fill)
{
    if (source.isNull()) {
        target = QImageEx();
        return;
    }
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage grey(argb.size(), QImage::Format_Grayscale8);
    const uchar fillValue = uchar(fill & 0xff);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            out[x] = qAlpha(in[x]) == 0 ? fillValue : uchar(qGray(in[x]));
    }
    grey.setDotsPerMeterX(source.dotsPerMeterX());
    grey.setDotsPerMeterY(source.dotsPerMeterY());
    target = QImageEx(grey);
}

void painter_drawImageEx(QPainter &painter, const QRectF &target, const QImageEx &image, const QRectF &source, int)
{
    if (image.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image, source.isEmpty() ? QRectF(image.rect()) : source);
    painter.restore();
}
