#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// Keeps the colour selector's panels in step: one panel's colour is handed back in the
// forms the others show (HSV, RGB, CMYK, preset swatch). No state.
class CColorController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE QColor colorFromHsv(double h, double s, double v, double a) const;
    // Invalid for a text Qt's colour parser does not know.
    Q_INVOKABLE QColor colorFromName(const QString &colorName) const;
    // Hue in degrees 0..359; an achromatic colour (hue -1) gives 359.
    Q_INVOKABLE void notifyUpdateHsvUI(const QColor &rgb, const QString &QmlType);
    Q_INVOKABLE void notifyUpdateRgbUI(const QColor &rgb, double ratio);
    Q_INVOKABLE void notifyUpdateCmykUI(const QColor &rgb, double ratio);
    Q_INVOKABLE void notifyUpdatePresetsPanelUI(const QColor &rgb);

signals:
    void signalUpdateHsvUI(double h, double s, double v, const QString &QmlType);
    void signalUpdateRgbUI(const QColor &rgb, double ratio);
    void signalUpdateCmykUI(double c, double m, double y, double k, double ratio);
    void signalUpdatePresetsPanelUI(const QColor &rgb);
};
