#pragma once

#include <QImage>
#include <QtGlobal>

class CLSLayerStyleAllParams;

// Draws a layer style around and over one object's pixels. Works in page pixels on the
// object's layer: its pixels after its mask, premultiplied, with room around them for
// what the style draws outside (margin()). Opacity and the object's blend mode are the
// caller's, after this.
class CLayerStyleRenderer
{
public:
    // Largest size, distance and spread a style may ask for, in pixels.
    static constexpr double kMaxExtent = 250;

    // False when the style draws nothing ("layer_effects_enable" off or no effect on).
    static bool drawsAnything(const CLSLayerStyleAllParams &style);
    // How far outside the object's pixels the style may draw.
    static int margin(const CLSLayerStyleAllParams &style);
    // The styled layer, same size as layer; seed keeps the noise of one object stable.
    static QImage render(const QImage &layer, const CLSLayerStyleAllParams &style, quint32 seed);
    // How many styled layers were made in this process, for the caches' tests.
    static quint64 renderCount();
};
