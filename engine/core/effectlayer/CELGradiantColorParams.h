#pragma once

#include "CEffectLayerParams.h"

// Gradient fill (1005); "colorInfos" holds the gradient itself.
class CELGradiantColorParams : public CEffectLayerParams
{
public:
    CELGradiantColorParams();

    double angle = 0;
    double scale = 100;
    double opacity = 100;
    int style = 0;
    // JSON text of [{"position", "color", "midpoint"}] (Fx::readGradientStops).
    QString stops;
    // How colours mix between stops (Fx::GradientMix), how far they ease (0..100), and
    // whether the fill is dithered.
    int method = 0;
    double smoothness = 0;
    bool dither = false;
    // The bits per channel of the document the fill came from: finer levels than a byte's
    // show no dither, and 32-bit documents hold their stops as light, mixed as light.
    int depth = kByteDepth;
    // Whether the gradient spans the fill's own rectangle; else it spans the page.
    bool align = true;
    // The gradient's name in the file it came from.
    QString name;
    int type = 0;
    QString beginPos;
    QString endPos;
    double alpha = 255;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
