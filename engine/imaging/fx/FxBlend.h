#pragma once

#include "BlendKernels.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>

namespace Fx {

// A layer's blend mode: QPainter's own composition mode, or a kernel run over the whole
// buffer (then `mode` is SourceOver).
struct LayerBlend
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    BlendKernels::Kernel kernel = BlendKernels::Kernel::None;
    bool needsKernel() const { return kernel != BlendKernels::Kernel::None; }
};

// The stored layer blend-mode names, in the order the blend-mode box lists them
// ("PassThrough" first: groups only).
QStringList layerBlendNames();
// Names compare exactly; an empty or unknown name is SourceOver. "Plus" is a layer-style
// name and maps as well.
LayerBlend layerBlendByName(const QString &name);
// The composition mode of a name; SourceOver for kernel modes and unknown names.
QPainter::CompositionMode compositionModeByName(const QString &name);
// Composites `source` over `backdrop` with kernel; both Format_ARGB32_Premultiplied of
// one size. Dissolve draws from a noise fixed to the page's pixels, origin being where the
// pictures' top-left pixel lies on the page, so that a picture drawn in parts agrees with one
// drawn whole.
bool blendKernel(QImage &backdrop, const QImage &source, BlendKernels::Kernel kernel, const QPoint &origin = QPoint());

// Whether the painter's mode, drawing a clear pixel over a see-through one, lifts that pixel's
// alpha by a level (its separable modes round the alpha up): a clear layer drawn so would veil
// a see-through page, so it is not drawn at all.
bool liftsClearAlpha(QPainter::CompositionMode mode);
// Whether every pixel of image is fully transparent; a null image is.
bool isClear(const QImage &image);

// Puts an opaque colour over rect (in the painter's coordinates) in the painter's separable
// mode, as drawing a picture of that colour there would, reading no picture: when the painter
// paints a picture at a whole-pixel offset at full opacity through no clip or a whole-pixel
// rectangle; false, with nothing drawn, otherwise.
bool fillInMode(QPainter *painter, const QRect &rect, QRgb colour);
// Draws image 1:1 into target as painter->drawImage(target, image) would, in row bands on
// the global pool, when the painter paints a large picture at a whole-pixel offset through
// no clip or a whole-pixel rectangle; false, with nothing drawn, otherwise.
bool drawImageInBands(QPainter *painter, const QRectF &target, const QImage &image);
// The same for an image of size and format that never lies whole in memory: each band asks
// rowsOf for the image's rows it draws (whole rows, any thread), as it draws them.
bool drawRowsInBands(QPainter *painter, const QRectF &target, const QSize &size, QImage::Format format,
                     const std::function<QImage(const QRect &)> &rowsOf);

// result = original + (result − original) · mask / 255, per channel and alpha. Both
// pictures Format_ARGB32 of one size; mask Grayscale8 of the same size.
bool mixByMask(QImage &result, const QImage &original, const QImage &mask);

} // namespace Fx
