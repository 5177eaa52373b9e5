#pragma once

#include <QImage>
#include <QRectF>

class QPainter;
#include <QPixmap>

// Grey images and masks from colour images, brightness through lookup tables, a moved
// and feathered mask, a checkerboard and the round brush cursors. An "8-bit grey image"
// is Format_Indexed8 with the 256 grey entries, so a pixel's value is its grey level.

QImage createGray8Image(int width, int height);
// Luminance (R*11 + G*16 + B*5) >> 5; fully transparent pixels become 0.
QImage toGray8Image(const QImage &image);
// channel: 2 red, 3 green, 4 blue, 5 alpha (0 and 1 take the pixel's bytes 0 and 1).
QImage channelToGray8Image(const QImage &image, int channel);
QImage alphaToGray8Image(const QImage &image);
// The mask that gives a layer of this alpha the look `shown` (both 8-bit grey, one size): the
// look divided by the alpha, 0 where the layer is clear. Null when the sizes differ.
QImage maskUnderAlpha(const QImage &shown, const QImage &alpha);

// Sends each colour byte through its table; pixels whose mask byte is not 0 keep their
// value. False only for a null image.
bool applyColorLookup(QImage &image, const QImage *mask, const uchar *redTable, const uchar *greenTable,
                      const uchar *blueTable);
QImage adjustBrightness(QImage &image, int amount);

// The 8-bit mask moved by (-dx, -dy) onto a width x height canvas and feathered by
// radius; a null image when the canvas cannot be made.
QImage blurImage(const QImage &mask, int dx, int dy, int width, int height, int radius);

// Format_Grayscale8 cells of `grey` and 255, the top-left cell light.
QImage createCheckerImage(int width, int height, int bitsPerPixel, int cellSize, int grey);
// The transparency checkerboard over area (in the painter's coordinates), its cells a fixed
// size on the device whatever the zoom, starting light at the area's top left.
void paintTransparencyChecker(QPainter *painter, const QRectF &area);
// The picture over the checkerboard, opaque: what a format without transparency keeps.
QImage flattenOverChecker(const QImage &picture);

QPixmap createCircleCursorPixmap(int size);
QPixmap createCrossCircleCursorPixmap(int size);
