#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

class QColor;
class QIODevice;
class QImageEx;
class QImageReader;
class QPainter;
class QSize;
class QString;

// PNG bytes of a picture; empty for a null picture. compression 0..100, -1 the default.
QByteArray encodePng(const QImage &image, int compression = -1);
// The one road by which pictures from outside bytes are decoded: the declared size is
// read first and a picture over ImageLimits is refused, with a warning naming the source
// and the size, before anything is allocated. Null on failure. The reader form keeps
// the caller's settings (scaled size, orientation, frame); source names the picture in
// the warning, the reader's file name when empty.
QImage readImageBounded(QImageReader &reader, const QString &source);
QImage readImageBounded(QIODevice *device, const char *format, const QString &source);
// A file, turned upright by its orientation tag.
QImage readImageBounded(const QString &path, const char *format = nullptr);
QImage decodeImageBounded(const QByteArray &bytes, const char *format = nullptr);
QImage decodeImageBounded(const QByteArray &bytes, const char *format, const QString &source);
// A preview: the picture fitted into box (aspect kept, never enlarged), decoded at that
// size where the decoder can (a JPEG from an eighth of its size up), so that it costs its
// own pixels rather than the file's; the declared size still meets the budget. An empty
// box reads the whole picture.
QImage readImageFitted(QImageReader &reader, const QSize &box, const QString &source);
QImage readImageFitted(const QString &path, const QSize &box);
// The size a reader declares, checked against the budget; the refusal is logged as above.
bool declaredSizeAllowed(QImageReader &reader, const QString &source);

// Softens in place over about `radius` pixels; the flags are kept for callers and ignored.
bool ThBlurMoreEx(QImageEx &image, int radius, bool b1, bool b2, bool b3);
// out = picture (ARGB32) with its alpha multiplied by the mask's grey, the mask scaled
// to the picture size.
bool applyImageMask(QImage &out, const QImage &picture, const QImage &mask);
// A grey (Grayscale8) copy of mask at size, smoothly scaled; null for a null mask or size.
QImage scaleGreyMask(const QImage &mask, const QSize &size);
// Row y of a picture in `format`: its own line when it already is in it, else that row alone
// converted into `scratch` (32-bit RGB to ARGB32 too: the conversion makes its unused byte opaque).
const uchar *scanLineIn(const QImage &image, int y, QImage::Format format, QImage &scratch);
// 255 − value on every colour channel; alpha untouched.
void invertImagePixels(QImageEx &image);
// target = luminance of source; `fill` (its blue channel) where the source is transparent.
void makeGrayscale8(QImageEx &target, const QImageEx &source, unsigned fill);
// drawImage with smooth scaling; flags reserved.
void painter_drawImageEx(QPainter &painter, const QRectF &target, const QImageEx &image, const QRectF &source,
                         int flags);

// 256 counts each of the non-transparent pixels: luminance (11R+16G+5B)/32, red, green, blue.
// Null tables are skipped.
void getHistoGramValue(const QImageEx &image, int *luminance, int *red, int *green, int *blue);
void getHistoGramValueQImage(const QImage &image, int tables[4][256]);
// tables[0] the ink of the grey, then C, M, Y and K, through the picture's CMYK profile
// (the default CMYK profile when it holds none).
void getHistoGramValueCMYK(const QImageEx &image, int *const tables[5]);
// out (kept when it already has that size, else a new ARGB32 picture) filled with bg; tables chStart … chStart+chCount−1 drawn as
// filled column charts scaled to the largest count drawn (square-root scale when that
// count is more than 20 times the median), each in colors[table] or in *single.
bool drawHistoGramToImage(QImage &out, const QColor &bg, const QSize &size, int chStart, int chCount, int **tables,
                          const QColor *single, const QColor *colors);
// Four tables as outlines in lineColors over fills in fillColors, on transparency.
bool drawHistoGramToImage(int tables[4][256], QImage &out, const QSize &size, const QColor lineColors[4],
                          const QColor fillColors[4]);
