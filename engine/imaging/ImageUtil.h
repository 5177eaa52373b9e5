#pragma once

#include <QRectF>

class QImage;
class QImageEx;
class QPainter;

// Softens in place over about `radius` pixels; the flags are kept for callers and ignored.
bool ThBlurMoreEx(QImageEx &image, int radius, bool b1, bool b2, bool b3);
// out = picture (ARGB32) with its alpha multiplied by the mask's grey, the mask scaled
// to the picture size.
bool applyImageMask(QImage &out, const QImage &picture, const QImage &mask);
// 255 − value on every colour channel; alpha untouched.
void invertImagePixels(QImageEx &image);
// target = luminance of source; `fill` (its blue channel) where the source is transparent.
void makeGrayscale8(QImageEx &target, const QImageEx &source, unsigned fill);
// drawImage with smooth scaling; flags reserved.
void painter_drawImageEx(QPainter &painter, const QRectF &target, const QImageEx &image, const QRectF &source,
                         int flags);
