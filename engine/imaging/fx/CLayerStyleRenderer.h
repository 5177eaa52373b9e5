#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <optional>

class CLSLayerStyleAllParams;

// Draws a layer style around and over one object's pixels. Works in page pixels on the
// object's layer: its pixels after its mask, premultiplied, with room around them for
// what the style draws outside (margin()). The outer effects blend with what lies below
// the object in their own modes; opacity and the object's blend mode are the caller's.
class CLayerStyleRenderer
{
public:
    // Largest size, distance and spread a style may ask for, in pixels.
    static constexpr double kMaxExtent = 250;

    // False when the style draws nothing ("layer_effects_enable" off or no effect on).
    static bool drawsAnything(const CLSLayerStyleAllParams &style);
    // How far outside the object's pixels the style may draw.
    static int margin(const CLSLayerStyleAllParams &style);
    // One layer-sized picture, premultiplied, and how it blends with what lies below; an
    // empty mode marks the object's own pixels, which take the object's blend mode.
    struct Piece
    {
        QImage image;
        QString blendMode;
        // Drawn after the object's pixels have mixed with what lies below in its mode.
        bool afterOwnMix = false;
    };
    // The styled layer as pieces drawn in order: drop shadows and outer glow, strokes outside
    // the shape, the object's pixels with the inner effects, then the other strokes. A list
    // of one effect is drawn from its last entry up. seed keeps one object's noise stable.
    // fill (0..1) fades the object's own pixels only, not what the style draws. outline,
    // where given (same size as layer), is what the shadows, outer glow and strokes go round
    // in place of the layer's own coverage.
    // Where the interior effects (inner shadow and glow, satin, overlays) go:
    enum class Interior {
        // into the object's pixels after the fill faded them, keeping their own opacity;
        OverFadedPixels,
        // (an object in a mode of its own) inner glow, satin and overlays follow the pixels
        // as pieces of their own, blending within the object's coverage with what the
        // object made of the backdrop;
        AfterMix,
        // into the object's pixels before the fill fades them, which then mix as one.
        FadedWithPixels,
    };
    // page, where given, is the page's box in the layer's pixels: a gradient set not to align
    // with its layer spans it. patternCorner: where in the picture the style's patterns count
    // their offsets from, when not the layer's top left the style's margin in.
    static QVector<Piece> renderPieces(const QImage &layer, const CLSLayerStyleAllParams &style, quint32 seed,
                                       double fill = 1.0, const QImage &outline = QImage(),
                                       Interior interior = Interior::OverFadedPixels, const QRectF &page = QRectF(),
                                       const std::optional<QPointF> &patternCorner = std::nullopt);
    // Whether the style draws something placed on the page rather than with its layer: such
    // a layer is styled anew when it moves.
    static bool followsPage(const CLSLayerStyleAllParams &style);
    // The pieces put together over nothing, same size as layer.
    static QImage render(const QImage &layer, const CLSLayerStyleAllParams &style, quint32 seed);
    // How many styled layers were made in this process, for the caches' tests.
    static quint64 renderCount();
};
