#include "ImageUtil.h"

#include "fx/FxCmyk.h"

#include "ImageBlur.h"
#include "ImageLimits.h"
#include "PictureRead.h"
#include "PngDecoder.h"
#include "QImageEx.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

QByteArray encodePng(const QImage &image, int compression)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(compression);
    writer.write(image);
    return bytes;
}

bool declaredSizeAllowed(QImageReader &reader, const QString &source)
{
    // Before Qt's reader looks at the header, which allocates what its chunks declare.
    QIODevice *device = reader.device();
    if (device && (device->isOpen() || device->open(QIODevice::ReadOnly)) && !PngDecoder::chunksFit(device)) {
        qWarning().noquote() << PngDecoder::chunkRefusal(source.isEmpty() ? reader.fileName() : source);
        return false;
    }
    const QSize declared = reader.size();
    if (ImageLimits::allowed(declared))
        return true;
    // A size that cannot be read is not a picture the reader knows; nothing to report.
    if (declared.isValid())
        qWarning().noquote() << ImageLimits::refusal(source.isEmpty() ? reader.fileName() : source, declared);
    return false;
}

QImage readImageBounded(QImageReader &reader, const QString &source)
{
    return readImageFitted(reader, QSize(), source);
}

QImage readImageFitted(QImageReader &reader, const QSize &box, const QString &source)
{
    const qint64 start = reader.device() ? reader.device()->pos() : 0;
    if (!declaredSizeAllowed(reader, source))
        return QImage();
    if (!box.isEmpty()) {
        const QSize declared = reader.size();
        // The box holds the picture as shown: a quarter turn swaps the sides it is fitted by.
        const bool turned =
            reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90);
        const QSize fitBox = turned ? box.transposed() : box;
        if (declared.width() > fitBox.width() || declared.height() > fitBox.height())
            reader.setScaledSize(declared.scaled(fitBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    return PictureRead::read(reader, start).image;
}

QImage readImageFitted(const QString &path, const QSize &box)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return readImageFitted(reader, box, path);
}

QImage readImageBounded(QIODevice *device, const char *format, const QString &source)
{
    if (!device)
        return QImage();
    QImageReader reader(device, format);
    return readImageBounded(reader, source);
}

QImage readImageBounded(const QString &path, const char *format)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path, format);
    reader.setAutoTransform(true);
    return readImageBounded(reader, path);
}

QImage decodeImageBounded(const QByteArray &bytes, const char *format, const QString &source)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readImageBounded(&buffer, format, source);
}

QImage decodeImageBounded(const QByteArray &bytes, const char *format)
{
    return decodeImageBounded(bytes, format, QString());
}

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

void getHistoGramValue(const QImageEx &image, int *luminance, int *red, int *green, int *blue)
{
    int *tables[4] = {luminance, red, green, blue};
    for (int *table : tables)
        if (table)
            std::fill(table, table + 256, 0);
    if (image.isNull())
        return;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = row[x];
            if (qAlpha(p) == 0)
                continue;
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (luminance)
                ++luminance[(11 * r + 16 * g + 5 * b) / 32];
            if (red)
                ++red[r];
            if (green)
                ++green[g];
            if (blue)
                ++blue[b];
        }
    }
}

void getHistoGramValueQImage(const QImage &image, int tables[4][256])
{
    getHistoGramValue(QImageEx(image), tables[0], tables[1], tables[2], tables[3]);
}

void getHistoGramValueCMYK(const QImageEx &image, int *const tables[5])
{
    Fx::cmykHistogram(image, tables, image.iccProfile());
}

namespace {

// Height in 0..1 for each count, against the largest drawn count.
std::function<double(int)> histogramScale(const std::vector<int> &counts)
{
    std::vector<int> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    const int max = sorted.empty() ? 0 : sorted.back();
    const int median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    if (max <= 0)
        return [](int) { return 0.0; };
    if (max > 20 * median) {
        const double root = std::sqrt(double(max));
        return [root](int c) { return std::sqrt(double(qMax(0, c))) / root; };
    }
    return [max](int c) { return double(qMax(0, c)) / max; };
}

} // namespace

bool drawHistoGramToImage(QImage &out, const QColor &bg, const QSize &size, int chStart, int chCount, int **tables,
                          const QColor *single, const QColor *colors)
{
    if (size.isEmpty() || !tables || chStart < 0 || chCount <= 0 || (!single && !colors))
        return false;
    // A caller's picture of that size is drawn into as it is; its format is the caller's.
    if (out.size() != size)
        out = QImage(size, QImage::Format_ARGB32);
    if (out.isNull())
        return false;
    out.fill(bg);
    std::vector<int> counts;
    for (int t = chStart; t < chStart + chCount; ++t)
        if (tables[t])
            counts.insert(counts.end(), tables[t], tables[t] + 256);
    const auto scale = histogramScale(counts);
    QPainter painter(&out);
    const double columnWidth = double(size.width()) / 256.0;
    for (int t = chStart; t < chStart + chCount; ++t) {
        if (!tables[t])
            continue;
        const QColor color = single ? *single : colors[t];
        for (int i = 0; i < 256; ++i) {
            const double h = scale(tables[t][i]) * size.height();
            if (h > 0)
                painter.fillRect(QRectF(i * columnWidth, size.height() - h, columnWidth, h), color);
        }
    }
    return true;
}

bool drawHistoGramToImage(int tables[4][256], QImage &out, const QSize &size, const QColor lineColors[4],
                          const QColor fillColors[4])
{
    if (size.isEmpty() || !tables)
        return false;
    out = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return false;
    out.fill(Qt::transparent);
    std::vector<int> counts;
    for (int t = 0; t < 4; ++t)
        counts.insert(counts.end(), tables[t], tables[t] + 256);
    const auto scale = histogramScale(counts);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    const double step = size.width() > 1 ? double(size.width() - 1) / 255.0 : 0.0;
    for (int t = 0; t < 4; ++t) {
        QPainterPath outline;
        for (int i = 0; i < 256; ++i) {
            const QPointF p(i * step, size.height() - scale(tables[t][i]) * size.height());
            if (i == 0)
                outline.moveTo(p);
            else
                outline.lineTo(p);
        }
        QPainterPath area = outline;
        area.lineTo(255 * step, size.height());
        area.lineTo(0, size.height());
        area.closeSubpath();
        if (fillColors)
            painter.fillPath(area, fillColors[t]);
        if (lineColors) {
            painter.setPen(QPen(lineColors[t], 1.0));
            painter.drawPath(outline);
        }
    }
    return true;
}

const uchar *scanLineIn(const QImage &image, int y, QImage::Format format, QImage &scratch)
{
    if (image.format() == format)
        return image.constScanLine(y);
    QImage row(image.constScanLine(y), image.width(), 1, image.bytesPerLine(), image.format());
    row.setColorTable(image.colorTable());
    scratch = row.convertToFormat(format);
    return scratch.constScanLine(0);
}

QImage scaleGreyMask(const QImage &mask, const QSize &size)
{
    if (mask.isNull() || size.isEmpty())
        return QImage();
    // Smooth scaling answers 32-bit pixels: grey again afterwards.
    return mask.convertToFormat(QImage::Format_Grayscale8)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}
