/*
 * Converts a colour with QColor and emits it as a signal with the components one kind of panel
 * shows.
 */
#include "CColorController.h"

namespace {

constexpr double kFullTurn = 360.0;

} // namespace

QColor CColorController::colorFromHsv(double h, double s, double v, double a) const
{
    // All four components run from 0 to 1, so a hue of 180 degrees goes in as 0.5;
    // notifyUpdateHsvUI() sends the hue in degrees.
    return QColor::fromHsvF(h, s, v, a);
}

QColor CColorController::colorFromName(const QString &colorName) const
{
    return QColor(colorName);
}

void CColorController::notifyUpdateHsvUI(const QColor &rgb, const QString &QmlType)
{
    double hue = rgb.hue();
    if (hue < 0)
        hue += kFullTurn;
    emit signalUpdateHsvUI(hue, rgb.saturationF(), rgb.valueF(), QmlType);
}

void CColorController::notifyUpdateRgbUI(const QColor &rgb, double ratio)
{
    emit signalUpdateRgbUI(rgb, ratio);
}

void CColorController::notifyUpdateCmykUI(const QColor &rgb, double ratio)
{
    // Converted once here; the four getters would otherwise each convert.
    const QColor cmyk = rgb.toCmyk();
    emit signalUpdateCmykUI(cmyk.cyanF(), cmyk.magentaF(), cmyk.yellowF(), cmyk.blackF(), ratio);
}

void CColorController::notifyUpdatePresetsPanelUI(const QColor &rgb)
{
    emit signalUpdatePresetsPanelUI(rgb);
}
