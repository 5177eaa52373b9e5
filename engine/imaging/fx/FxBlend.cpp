#include "FxBlend.h"

#include "FxBands.h"

#include <QHash>
#include <QMutex>
#include <QPaintEngine>
#include <QRegion>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Fx {

namespace {

bool wholePixel(const QPointF &p)
{
    return p.x() == std::round(p.x()) && p.y() == std::round(p.y());
}

// The device rectangle a painter's clip leaves of a rectangle; false where the clip is not one
// whole-pixel rectangle, which would not cut the same in every band.
bool clippedArea(QPainter *painter, const QRect &onDevice, QRect *area)
{
    *area = onDevice.intersected(static_cast<QImage *>(painter->device())->rect());
    if (!painter->hasClipping())
        return true;
    const QRegion clip = painter->clipRegion();
    const QRectF exact = painter->clipBoundingRect();
    if (clip.rectCount() > 1 || QRectF(clip.boundingRect()) != exact)
        return false;
    *area = area->intersected(painter->combinedTransform().mapRect(exact).toRect());
    return true;
}

// The painter's own result of a separable mode between opaque pixels, channel by channel:
// [backdrop · 256 + source]. Asked of the painter once, over every pair of values.
using OpaqueTable = std::array<uchar, 256 * 256>;

// Mixes n opaque pixels of a row in place, as the table gives each.
using OpaqueRowFn = void (*)(const OpaqueTable &table, QRgb *out, const QRgb *in, int n);

struct OpaqueMix
{
    OpaqueTable table;
    OpaqueRowFn row;
};

bool separablePainterMode(QPainter::CompositionMode mode)
{
    switch (mode) {
    case QPainter::CompositionMode_Plus:
    case QPainter::CompositionMode_Multiply:
    case QPainter::CompositionMode_Screen:
    case QPainter::CompositionMode_Overlay:
    case QPainter::CompositionMode_Darken:
    case QPainter::CompositionMode_Lighten:
    case QPainter::CompositionMode_ColorDodge:
    case QPainter::CompositionMode_ColorBurn:
    case QPainter::CompositionMode_HardLight:
    case QPainter::CompositionMode_SoftLight:
    case QPainter::CompositionMode_Difference:
    case QPainter::CompositionMode_Exclusion:
        return true;
    default:
        return false;
    }
}

// A layer's rows lie far apart in memory, each a short run where a view's tile cuts them:
// the processor's own prefetch barely starts on one before it ends. Rows this far ahead are
// asked for while a row is mixed.
constexpr int kRowsAhead = 2;
constexpr int kCacheLine = 64;

void prefetchRow(const QRgb *row, int count)
{
    const auto *bytes = reinterpret_cast<const char *>(row);
    const int length = count * int(sizeof(QRgb));
    for (int at = 0; at < length; at += kCacheLine)
        __builtin_prefetch(bytes + at);
    __builtin_prefetch(bytes + length - 1);
}

// Every pixel of two rows ANDed together: alpha 255 where both are wholly opaque. Four
// pixels a step, with no early way out.
QRgb bothOpaque(const QRgb *a, const QRgb *b, int n)
{
    using Quad = quint32 __attribute__((vector_size(16)));
    Quad all = ~Quad{};
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        Quad p, q;
        std::memcpy(&p, a + x, sizeof p);
        std::memcpy(&q, b + x, sizeof q);
        all &= p & q;
    }
    QRgb one = all[0] & all[1] & all[2] & all[3];
    for (; x < n; ++x)
        one &= a[x] & b[x];
    return one;
}

void tableRow(const OpaqueTable &t, QRgb *out, const QRgb *in, int n)
{
    for (int x = 0; x < n; ++x) {
        const QRgb b = out[x], s = in[x];
        out[x] = qRgba(t[size_t(qRed(b) * 256 + qRed(s))], t[size_t(qGreen(b) * 256 + qGreen(s))],
                       t[size_t(qBlue(b) * 256 + qBlue(s))], 255);
    }
}

// Integer arithmetic for some modes, taken where it gives the mode's table exactly for
// every pair: two pixels' channels at once, in sixteen-bit lanes, in place of lookups. A
// lane's value may wrap in between; its final value fits, so wrapping leaves it exact.
using Bytes8 = quint8 __attribute__((vector_size(8)));
using Words8 = quint16 __attribute__((vector_size(16)));
using Mask8 = qint16 __attribute__((vector_size(16)));

Words8 where(Mask8 m, Words8 a, Words8 b) { return Words8((m & Mask8(a)) | (~m & Mask8(b))); }

Words8 div255(Words8 x) { return (x + (x >> 8) + 0x80) >> 8; }

template <QPainter::CompositionMode M>
Words8 formula(Words8 b, Words8 s)
{
    using C = QPainter::CompositionMode;
    constexpr quint16 k = 255 * 255;
    constexpr Words8 square{k, k, k, k, k, k, k, k};
    if constexpr (M == C::CompositionMode_Multiply)
        return div255(b * s);
    else if constexpr (M == C::CompositionMode_Screen)
        return 255 - ((255 - b) * (255 - s) >> 8);
    else if constexpr (M == C::CompositionMode_Overlay)
        return where(2 * b < 255, div255(2 * s * b), div255(square - 2 * (255 - b) * (255 - s)));
    else if constexpr (M == C::CompositionMode_HardLight)
        return where(2 * s < 255, div255(2 * s * b), div255(square - 2 * (255 - b) * (255 - s)));
    else if constexpr (M == C::CompositionMode_Difference)
        return b + s - 2 * where(b < s, b, s);
    else if constexpr (M == C::CompositionMode_Exclusion)
        return b + s - (b * s >> 7);
    else if constexpr (M == C::CompositionMode_Darken)
        return where(b < s, b, s);
    else if constexpr (M == C::CompositionMode_Lighten)
        return where(b < s, s, b);
    else
        return where(b + s < 255, b + s, Words8{} + 255);
}

template <QPainter::CompositionMode M>
void formulaRow(const OpaqueTable &table, QRgb *out, const QRgb *in, int n)
{
    constexpr Bytes8 kOpaque{0, 0, 0, 255, 0, 0, 0, 255};
    // Four pairs a turn: the pairs do not wait on one another.
    constexpr int kPairs = 4;
    int x = 0;
    for (; x + 2 * kPairs <= n; x += 2 * kPairs) {
        Bytes8 b[kPairs], s[kPairs];
        std::memcpy(b, out + x, sizeof b);
        std::memcpy(s, in + x, sizeof s);
        for (int i = 0; i < kPairs; ++i)
            b[i] = __builtin_convertvector(
                       formula<M>(__builtin_convertvector(b[i], Words8), __builtin_convertvector(s[i], Words8)), Bytes8)
                | kOpaque;
        std::memcpy(out + x, b, sizeof b);
    }
    tableRow(table, out + x, in + x, n - x);
}

// The formula's row where it gives the table for every pair, else the table's.
template <QPainter::CompositionMode M>
OpaqueRowFn formulaIfExact(const OpaqueTable &table)
{
    constexpr int kPairs = 256 * 256;
    std::vector<QRgb> mixed(kPairs), source(kPairs);
    for (int i = 0; i < kPairs; ++i) {
        mixed[size_t(i)] = qRgb(i >> 8, i >> 8, i >> 8);
        source[size_t(i)] = qRgb(i & 0xff, i & 0xff, i & 0xff);
    }
    formulaRow<M>(table, mixed.data(), source.data(), kPairs);
    for (int i = 0; i < kPairs; ++i) {
        const int t = table[size_t(i)];
        if (mixed[size_t(i)] != qRgb(t, t, t))
            return &tableRow;
    }
    return &formulaRow<M>;
}

OpaqueRowFn rowFor(QPainter::CompositionMode mode, const OpaqueTable &table)
{
    using C = QPainter::CompositionMode;
    switch (mode) {
    case C::CompositionMode_Multiply:
        return formulaIfExact<C::CompositionMode_Multiply>(table);
    case C::CompositionMode_Screen:
        return formulaIfExact<C::CompositionMode_Screen>(table);
    case C::CompositionMode_Overlay:
        return formulaIfExact<C::CompositionMode_Overlay>(table);
    case C::CompositionMode_HardLight:
        return formulaIfExact<C::CompositionMode_HardLight>(table);
    case C::CompositionMode_Difference:
        return formulaIfExact<C::CompositionMode_Difference>(table);
    case C::CompositionMode_Exclusion:
        return formulaIfExact<C::CompositionMode_Exclusion>(table);
    case C::CompositionMode_Darken:
        return formulaIfExact<C::CompositionMode_Darken>(table);
    case C::CompositionMode_Lighten:
        return formulaIfExact<C::CompositionMode_Lighten>(table);
    case C::CompositionMode_Plus:
        return formulaIfExact<C::CompositionMode_Plus>(table);
    default:
        return &tableRow;
    }
}

// Null when the painter's results do not fit such a table: a channel that differs from the
// others for the same pair, a result that is not opaque, or one that depends on where the
// pixel lies in the row the painter draws (its vector loops and its tails disagree).
std::unique_ptr<OpaqueMix> paintersTable(QPainter::CompositionMode mode)
{
    QImage backdrop(256, 256, QImage::Format_ARGB32_Premultiplied);
    QImage source(256, 256, QImage::Format_ARGB32_Premultiplied);
    for (int b = 0; b < 256; ++b) {
        auto *under = reinterpret_cast<QRgb *>(backdrop.scanLine(b));
        auto *over = reinterpret_cast<QRgb *>(source.scanLine(b));
        for (int s = 0; s < 256; ++s) {
            under[s] = qRgb(b, b, b);
            over[s] = qRgb(s, s, s);
        }
    }
    QImage whole = backdrop.copy();
    QImage single = backdrop;
    {
        QPainter rows(&whole);
        rows.setCompositionMode(mode);
        rows.drawImage(0, 0, source);
        QPainter pixels(&single);
        pixels.setCompositionMode(mode);
        for (int s = 0; s < 256; ++s)
            pixels.drawImage(QPoint(s, 0), source, QRect(s, 0, 1, 256));
    }
    if (whole != single)
        return nullptr;
    auto mix = std::make_unique<OpaqueMix>();
    for (int b = 0; b < 256; ++b) {
        const auto *mixed = reinterpret_cast<const QRgb *>(whole.constScanLine(b));
        for (int s = 0; s < 256; ++s) {
            const QRgb m = mixed[s];
            if (qAlpha(m) != 255 || qGreen(m) != qRed(m) || qBlue(m) != qRed(m))
                return nullptr;
            mix->table[size_t(b * 256 + s)] = uchar(qRed(m));
        }
    }
    mix->row = rowFor(mode, mix->table);
    return mix;
}

const OpaqueMix *opaqueMix(QPainter::CompositionMode mode)
{
    if (!separablePainterMode(mode))
        return nullptr;
    static QMutex mutex;
    static std::map<QPainter::CompositionMode, std::unique_ptr<OpaqueMix>> mixes;
    const QMutexLocker lock(&mutex);
    auto it = mixes.find(mode);
    if (it == mixes.end())
        it = mixes.emplace(mode, paintersTable(mode)).first;
    return it->second.get();
}

} // namespace

LayerBlend layerBlendByName(const QString &name)
{
    using K = BlendKernels::Kernel;
    using M = QPainter::CompositionMode;
    static const QHash<QString, LayerBlend> modes{
        {QStringLiteral("PassThrough"), {M::CompositionMode_SourceOver, K::None}},
        {QStringLiteral("SourceOver"), {M::CompositionMode_SourceOver, K::None}},
        {QStringLiteral("Dissolve"), {M::CompositionMode_SourceOver, K::Dissolve}},
        {QStringLiteral("Darken"), {M::CompositionMode_Darken, K::None}},
        {QStringLiteral("Multiply"), {M::CompositionMode_Multiply, K::None}},
        {QStringLiteral("ColorBurn"), {M::CompositionMode_ColorBurn, K::ColorBurn}},
        {QStringLiteral("LinerBurn"), {M::CompositionMode_SourceOver, K::LinearBurn}},
        {QStringLiteral("DarkenColor"), {M::CompositionMode_SourceOver, K::DarkerColor}},
        {QStringLiteral("Lighten"), {M::CompositionMode_Lighten, K::None}},
        {QStringLiteral("Screen"), {M::CompositionMode_Screen, K::None}},
        {QStringLiteral("ColorDodge"), {M::CompositionMode_ColorDodge, K::None}},
        {QStringLiteral("LinearDodge"), {M::CompositionMode_Plus, K::LinearDodge}},
        {QStringLiteral("LighterColor"), {M::CompositionMode_SourceOver, K::LighterColor}},
        {QStringLiteral("Overlay"), {M::CompositionMode_Overlay, K::None}},
        {QStringLiteral("SoftLight"), {M::CompositionMode_SoftLight, K::None}},
        {QStringLiteral("HardLight"), {M::CompositionMode_HardLight, K::None}},
        {QStringLiteral("VividLight"), {M::CompositionMode_SourceOver, K::VividLight}},
        {QStringLiteral("LinearLight"), {M::CompositionMode_SourceOver, K::LinearLight}},
        {QStringLiteral("PinLight"), {M::CompositionMode_SourceOver, K::PinLight}},
        {QStringLiteral("HardMix"), {M::CompositionMode_SourceOver, K::HardMix}},
        {QStringLiteral("Difference"), {M::CompositionMode_Difference, K::None}},
        {QStringLiteral("Exclusion"), {M::CompositionMode_Exclusion, K::None}},
        {QStringLiteral("Substraction"), {M::CompositionMode_SourceOver, K::Subtract}},
        {QStringLiteral("Divide"), {M::CompositionMode_SourceOver, K::Divide}},
        {QStringLiteral("Hue"), {M::CompositionMode_SourceOver, K::Hue}},
        {QStringLiteral("Saturation"), {M::CompositionMode_SourceOver, K::Saturation}},
        {QStringLiteral("Color"), {M::CompositionMode_SourceOver, K::Color}},
        {QStringLiteral("Luminosity"), {M::CompositionMode_SourceOver, K::Luminosity}},
        {QStringLiteral("Plus"), {M::CompositionMode_Plus, K::None}},
    };
    return modes.value(name);
}

QStringList layerBlendNames()
{
    return {QStringLiteral("PassThrough"), QStringLiteral("SourceOver"),   QStringLiteral("Dissolve"),
            QStringLiteral("Darken"),      QStringLiteral("Multiply"),     QStringLiteral("ColorBurn"),
            QStringLiteral("LinerBurn"),   QStringLiteral("DarkenColor"),  QStringLiteral("Lighten"),
            QStringLiteral("Screen"),      QStringLiteral("ColorDodge"),   QStringLiteral("LinearDodge"),
            QStringLiteral("LighterColor"), QStringLiteral("Overlay"),     QStringLiteral("SoftLight"),
            QStringLiteral("HardLight"),   QStringLiteral("VividLight"),   QStringLiteral("LinearLight"),
            QStringLiteral("PinLight"),    QStringLiteral("HardMix"),      QStringLiteral("Difference"),
            QStringLiteral("Exclusion"),   QStringLiteral("Substraction"), QStringLiteral("Divide"),
            QStringLiteral("Hue"),         QStringLiteral("Saturation"),   QStringLiteral("Color"),
            QStringLiteral("Luminosity")};
}

QPainter::CompositionMode compositionModeByName(const QString &name)
{
    return layerBlendByName(name).mode;
}

bool blendKernel(QImage &backdrop, const QImage &source, BlendKernels::Kernel kernel, const QPoint &origin)
{
    if (kernel == BlendKernels::Kernel::None || backdrop.size() != source.size()
        || backdrop.format() != QImage::Format_ARGB32_Premultiplied
        || source.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    uchar *bits = backdrop.bits();
    const qsizetype stride = backdrop.bytesPerLine();
    const int width = backdrop.width();
    const auto blendRow = [&](int y) {
        QRgb *out = reinterpret_cast<QRgb *>(bits + stride * y);
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        if (y + kRowsAhead < source.height())
            prefetchRow(reinterpret_cast<const QRgb *>(source.constScanLine(y + kRowsAhead)), width);
        if (kernel != BlendKernels::Kernel::Dissolve) {
            BlendKernels::composeRow(kernel, out, in, width);
            return;
        }
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(in[x]);
            if (alpha == 0)
                continue;
            // A fixed hash of the position: the same dissolve pattern on every paint.
            const quint32 h = (quint32(x + origin.x()) * 73856093u) ^ (quint32(y + origin.y()) * 19349663u);
            const float noise = float((h * 2654435761u) >> 8) / float(1u << 24);
            out[x] = BlendKernels::compose(kernel, out[x], qUnpremultiply(in[x]), 1.0f, noise);
        }
    };
    // A dab's few hundred pixels cost less than handing them out.
    forBands(0, backdrop.height(), kRowsPerBand, worthBanding(qint64(width) * backdrop.height()), nullptr,
             [&blendRow](int top, int end) {
                 for (int y = top; y < end; ++y)
                     blendRow(y);
             });
    return true;
}

bool liftsClearAlpha(QPainter::CompositionMode mode)
{
    // Plus adds nothing where the layer is clear; Qt's other separable modes add a level.
    return mode != QPainter::CompositionMode_Plus && separablePainterMode(mode);
}

bool isClear(const QImage &image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image.isNull();
    const QImage argb = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return false;
    }
    return true;
}

bool drawImageInBands(QPainter *painter, const QRectF &target, const QImage &image)
{
    if (image.isNull())
        return false;
    return drawRowsInBands(painter, target, image.size(), image.format(), [&image](const QRect &rows) {
        // The image's own rows, read in place.
        return QImage(image.constScanLine(rows.top()), image.width(), rows.height(), image.bytesPerLine(),
                      image.format());
    });
}

bool drawRowsInBands(QPainter *painter, const QRectF &target, const QSize &size, QImage::Format format,
                     const std::function<QImage(const QRect &)> &rowsOf)
{
    QPaintDevice *device = painter ? painter->device() : nullptr;
    QPaintEngine *engine = painter ? painter->paintEngine() : nullptr;
    // A redirected painter paints elsewhere than its device says.
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster
        || engine->paintDevice() != device || size.isEmpty()
        || !worthBanding(qint64(size.width()) * size.height()) || target.size() != QSizeF(size))
        return false;
    const QTransform toDevice = painter->combinedTransform();
    const QPointF origin = toDevice.map(target.topLeft());
    if (toDevice.type() > QTransform::TxTranslate || !wholePixel(origin))
        return false;
    auto *canvas = static_cast<QImage *>(device);
    QRect area;
    if (!clippedArea(painter, QRect(origin.toPoint(), size), &area))
        return false;
    if (area.isEmpty())
        return true;
    const QPoint imageOrigin = origin.toPoint();
    const QPainter::CompositionMode mode = painter->compositionMode();
    const double opacity = painter->opacity();
    // The buffer the painter's engine paints into, shared or not: never a detached copy.
    uchar *bits = const_cast<uchar *>(canvas->constBits());
    const qsizetype stride = canvas->bytesPerLine();
    // Opaque pixels over opaque pixels, most of a photograph, mix by the painter's own table.
    // Rows of one pixel stay the painter's: it fills a single pixel as a colour, rounded otherwise.
    const OpaqueMix *opaque = opacity == 1.0 && area.width() > 1
            && canvas->format() == QImage::Format_ARGB32_Premultiplied
            && format == QImage::Format_ARGB32_Premultiplied
        ? opaqueMix(mode)
        : nullptr;
    const auto drawBand = [&](int top, int end) {
        const QRect band(area.left(), top, area.width(), end - top);
        const QRect within = band.translated(-imageOrigin);
        const QImage image = rowsOf(QRect(0, within.top(), size.width(), within.height()));
        const QRect from = within.translated(0, -within.top());
        // The band's rows of the canvas, painted by a painter of its own.
        QImage rows(bits + stride * top, canvas->width(), band.height(), stride, canvas->format());
        std::optional<QPainter> painter;
        const auto draw = [&](const QPoint &at, const QRect &part) {
            if (!painter) {
                painter.emplace(&rows);
                painter->setCompositionMode(mode);
                painter->setOpacity(opacity);
            }
            painter->drawImage(at, image, part);
        };
        if (!opaque) {
            draw(QPoint(band.left(), 0), from);
            return;
        }
        // Rows with see-through pixels are the painter's, drawn together as one painter
        // draws them; rows wholly opaque come from the table.
        int seeThrough = -1;
        const auto drawSeeThrough = [&](int end) {
            if (seeThrough >= 0)
                draw(QPoint(band.left(), seeThrough),
                     QRect(from.left(), from.top() + seeThrough, band.width(), end - seeThrough));
            seeThrough = -1;
        };
        for (int j = 0; j < band.height(); ++j) {
            QRgb *out = reinterpret_cast<QRgb *>(bits + stride * (top + j)) + band.left();
            const QRgb *in = reinterpret_cast<const QRgb *>(image.constScanLine(from.top() + j)) + from.left();
            if (from.top() + j + kRowsAhead < image.height())
                prefetchRow(reinterpret_cast<const QRgb *>(image.constScanLine(from.top() + j + kRowsAhead))
                                + from.left(),
                            band.width());
            if (qAlpha(bothOpaque(in, out, band.width())) != 255) {
                if (seeThrough < 0)
                    seeThrough = j;
                continue;
            }
            drawSeeThrough(j);
            opaque->row(opaque->table, out, in, band.width());
        }
        drawSeeThrough(band.height());
    };
    forBands(area.top(), area.bottom() + 1, kPaintedRowsPerBand, worthBanding(qint64(area.width()) * area.height()),
             nullptr, drawBand);
    return true;
}

bool fillInMode(QPainter *painter, const QRect &rect, QRgb colour)
{
    QPaintDevice *device = painter ? painter->device() : nullptr;
    QPaintEngine *engine = painter ? painter->paintEngine() : nullptr;
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster
        || engine->paintDevice() != device || rect.isEmpty() || qAlpha(colour) != 255 || painter->opacity() != 1.0)
        return false;
    auto *canvas = static_cast<QImage *>(device);
    const QTransform toDevice = painter->combinedTransform();
    const QPointF origin = toDevice.map(QPointF(rect.topLeft()));
    if (toDevice.type() > QTransform::TxTranslate || !wholePixel(origin)
        || canvas->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    QRect area;
    if (!clippedArea(painter, QRect(origin.toPoint(), rect.size()), &area))
        return false;
    // The painter fills a single pixel as a colour, rounded otherwise than a picture's.
    const QPainter::CompositionMode mode = painter->compositionMode();
    const OpaqueMix *opaque = opaqueMix(mode);
    if (!opaque || area.width() < 2)
        return false;
    if (area.isEmpty())
        return true;
    uchar *bits = const_cast<uchar *>(canvas->constBits());
    const qsizetype stride = canvas->bytesPerLine();
    const std::vector<QRgb> row(size_t(area.width()), colour);
    // Rows over see-through pixels are drawn from a picture of the colour, as the painter
    // draws them; the colour's rows are made once, as many as are drawn at a time.
    constexpr int kSeeThroughRows = 64;
    QImage sheet;
    const auto drawSeeThrough = [&](int top, int end) {
        if (sheet.isNull()) {
            sheet = QImage(area.width(), std::min(kSeeThroughRows, area.height()), QImage::Format_ARGB32_Premultiplied);
            sheet.fill(colour);
        }
        QImage rows(bits + stride * top, canvas->width(), end - top, stride, canvas->format());
        QPainter over(&rows);
        over.setCompositionMode(mode);
        for (int y = 0; y < end - top; y += sheet.height())
            over.drawImage(QPoint(area.left(), y), sheet,
                           QRect(0, 0, area.width(), std::min(sheet.height(), end - top - y)));
    };
    int seeThrough = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *out = reinterpret_cast<QRgb *>(bits + stride * y) + area.left();
        if (qAlpha(bothOpaque(out, out, area.width())) != 255) {
            if (seeThrough < 0)
                seeThrough = y;
            continue;
        }
        if (seeThrough >= 0)
            drawSeeThrough(seeThrough, y);
        seeThrough = -1;
        opaque->row(opaque->table, out, row.data(), area.width());
    }
    if (seeThrough >= 0)
        drawSeeThrough(seeThrough, area.bottom() + 1);
    return true;
}

bool mixByMask(QImage &result, const QImage &original, const QImage &mask)
{
    if (result.size() != original.size() || mask.size() != result.size()
        || result.format() != QImage::Format_ARGB32 || original.format() != QImage::Format_ARGB32
        || mask.format() != QImage::Format_Grayscale8)
        return false;
    auto mix = [](int from, int to, int m) { return from + ((to - from) * m + (to >= from ? 127 : -127)) / 255; };
    for (int y = 0; y < result.height(); ++y) {
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        const QRgb *in = reinterpret_cast<const QRgb *>(original.constScanLine(y));
        const uchar *m = mask.constScanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            if (m[x] == 255)
                continue;
            if (m[x] == 0) {
                out[x] = in[x];
                continue;
            }
            out[x] = qRgba(mix(qRed(in[x]), qRed(out[x]), m[x]), mix(qGreen(in[x]), qGreen(out[x]), m[x]),
                           mix(qBlue(in[x]), qBlue(out[x]), m[x]), mix(qAlpha(in[x]), qAlpha(out[x]), m[x]));
        }
    }
    return true;
}

} // namespace Fx
