#include "ShellImageUtil.h"

#include "ImageBlur.h"

#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

bool isColour32(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

// Byte i of a 32-bit pixel in memory order: 0 blue, 1 green, 2 red, 3 alpha.
int pixelByte(QRgb pixel, int i)
{
    switch (i) {
    case 0: return qBlue(pixel);
    case 1: return qGreen(pixel);
    case 2: return qRed(pixel);
    default: return qAlpha(pixel);
    }
}

QImage copyRows(const QImage &source, QImage target)
{
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(target.scanLine(y), source.constScanLine(y), size_t(source.width()));
    return target;
}

// The byte of a 32-bit pixel that a channel code names; -1 for no byte.
int byteOfChannel(int channel)
{
    switch (channel) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 1;
    case 4: return 0;
    case 5: return 3;
    default: return -1;
    }
}

QImage pixelByteToGray8(const QImage &image, int byte)
{
    QImage grey = createGray8Image(image.width(), image.height());
    if (grey.isNull())
        return grey;
    if (image.format() == QImage::Format_Indexed8)
        return copyRows(image, grey);
    if (!isColour32(image.format()) || byte < 0)
        return grey;
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = uchar(pixelByte(in[x], byte));
    }
    return grey;
}

QPen cursorPen(const QColor &colour, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(colour), 1, style, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QImage createGray8Image(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    image.setColorTable(table);
    image.fill(0);
    return image;
}

QImage toGray8Image(const QImage &image)
{
    QImage grey = createGray8Image(image.width(), image.height());
    if (grey.isNull())
        return grey;
    if (image.format() == QImage::Format_Indexed8)
        return copyRows(image, grey);
    if (!isColour32(image.format()))
        return grey;
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = in[x];
            out[x] = qAlpha(p) == 0 ? 0 : uchar((qRed(p) * 11 + qGreen(p) * 16 + qBlue(p) * 5) >> 5);
        }
    }
    return grey;
}

QImage channelToGray8Image(const QImage &image, int channel)
{
    return pixelByteToGray8(image, byteOfChannel(channel));
}

QImage alphaToGray8Image(const QImage &image)
{
    return pixelByteToGray8(image, 3);
}

QImage maskUnderAlpha(const QImage &shown, const QImage &alpha)
{
    if (shown.size() != alpha.size() || shown.depth() != 8 || alpha.depth() != 8)
        return QImage();
    QImage mask = createGray8Image(shown.width(), shown.height());
    for (int y = 0; y < shown.height(); ++y) {
        const uchar *look = shown.constScanLine(y);
        const uchar *own = alpha.constScanLine(y);
        uchar *out = mask.scanLine(y);
        for (int x = 0; x < shown.width(); ++x)
            out[x] = own[x] ? uchar(qMin(255, (look[x] * 255 + own[x] / 2) / own[x])) : 0;
    }
    return mask;
}

bool applyColorLookup(QImage &image, const QImage *mask, const uchar *redTable, const uchar *greenTable,
                      const uchar *blueTable)
{
    if (image.isNull())
        return false;
    if (image.format() == QImage::Format_Indexed8) {
        QVector<QRgb> table = image.colorTable();
        for (QRgb &entry : table)
            entry = qRgba(redTable[qRed(entry)], greenTable[qGreen(entry)], blueTable[qBlue(entry)], qAlpha(entry));
        image.setColorTable(table);
        return true;
    }
    const int depth = image.depth();
    if (depth < 24)
        return true;
    const int stride = depth / 8;
    const bool useMask = mask && !mask->isNull() && mask->depth() == 8;
    for (int y = 0; y < image.height(); ++y) {
        uchar *pixel = image.scanLine(y);
        const uchar *maskRow = useMask && y < mask->height() ? mask->constScanLine(y) : nullptr;
        for (int x = 0; x < image.width(); ++x, pixel += stride) {
            if (maskRow && x < mask->width() && maskRow[x] != 0)
                continue;
            pixel[0] = blueTable[pixel[0]];
            pixel[1] = greenTable[pixel[1]];
            pixel[2] = redTable[pixel[2]];
        }
    }
    return true;
}

QImage adjustBrightness(QImage &image, int amount)
{
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(std::clamp(i + amount, 0, 255));
    applyColorLookup(image, nullptr, table, table, table);
    return image.copy();
}

QImage blurImage(const QImage &mask, int dx, int dy, int width, int height, int radius)
{
    QImage canvas = createGray8Image(width, height);
    if (canvas.isNull() || mask.isNull() || mask.depth() != 8)
        return QImage();
    for (int y = 0; y < height; ++y) {
        const int sy = y + dy;
        if (sy < 0 || sy >= mask.height())
            continue;
        const uchar *in = mask.constScanLine(sy);
        uchar *out = canvas.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int sx = x + dx;
            if (sx >= 0 && sx < mask.width())
                out[x] = in[sx];
        }
    }
    if (!boxBlurImage(canvas, radius))
        return QImage();
    if (radius == 0)
        return canvas;
    for (int y = 0; y < height; ++y) {
        uchar *row = canvas.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (radius < 1)
                row[x] = row[x] == 255 ? 255 : 0;
            else
                row[x] = row[x] != 0 ? 255 : 0;
        }
    }
    if (!boxBlurImage(canvas, radius))
        return QImage();
    return canvas;
}

QImage createCheckerImage(int width, int height, int bitsPerPixel, int cellSize, int grey)
{
    Q_UNUSED(bitsPerPixel) // the pattern is one byte per pixel
    if (width <= 0 || height <= 0 || cellSize <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = (y / cellSize + x / cellSize) % 2 ? uchar(grey) : 255;
    }
    return image;
}

namespace {
// The checkerboard of see-through areas: 8-pixel cells of white and light grey.
constexpr int CheckerCell = 8;
constexpr int CheckerGrey = 204;

const QImage &checkerTile()
{
    static const QImage tile = createCheckerImage(2 * CheckerCell, 2 * CheckerCell, 8, CheckerCell, CheckerGrey)
                                   .convertToFormat(QImage::Format_RGB32);
    return tile;
}
} // namespace

void paintTransparencyChecker(QPainter *painter, const QRectF &area)
{
    if (!painter || area.isEmpty())
        return;
    const QPolygonF onDevice = painter->worldTransform().map(QPolygonF(area));
    QBrush brush(checkerTile());
    brush.setTransform(QTransform::fromTranslate(onDevice.boundingRect().left(), onDevice.boundingRect().top()));
    painter->save();
    painter->resetTransform();
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPolygon(onDevice);
    painter->restore();
}

QImage flattenOverChecker(const QImage &picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel())
        return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    QPainter painter(&flat);
    paintTransparencyChecker(&painter, QRectF(flat.rect()));
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

QPixmap createCircleCursorPixmap(int size)
{
    const int side = std::max(size, 4);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(cursorPen(Qt::black));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawArc(QRect(0, 0, side, side), 0, 5760);
    painter.setBrush(Qt::transparent);
    const int inner = (side - 16) / 2;
    painter.drawEllipse(QRect(inner, inner, 16, 16));
    return pixmap;
}

QPixmap createCrossCircleCursorPixmap(int size)
{
    const int side = std::max(size, 18);
    const int diameter = std::max(size, 4);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QBrush(Qt::black));
    painter.setPen(cursorPen(Qt::white));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int c = side / 2;
    const int e = (side - 16) / 2 - 1;
    painter.drawEllipse(QRect(e, c - 1, 8, 3));
    painter.drawEllipse(QRect(c + 1, c - 1, 8, 3));
    painter.drawEllipse(QRect(c - 1, e, 3, 8));
    painter.drawEllipse(QRect(c - 1, c + 1, 3, 8));
    const QRect ring = diameter >= 4 && diameter <= 17
        ? QRect((side - diameter) / 2, (side - diameter) / 2, diameter, diameter)
        : QRect(0, 0, diameter, diameter);
    painter.setBrush(Qt::transparent);
    painter.setPen(cursorPen(Qt::white));
    painter.drawEllipse(ring);
    painter.setPen(cursorPen(Qt::black, Qt::DotLine));
    painter.drawEllipse(ring);
    return pixmap;
}
