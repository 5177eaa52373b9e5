#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>

// What an adjustment layer does to the picture below it: the kind and settings come from
// its parameter JSON; text that does not parse, or a kind not drawn yet, changes nothing.
class CEffectLayerAdjuster
{
public:
    // `below` is Format_ARGB32 in page pixels; alpha is kept by the adjustments and
    // replaced by the fills.
    static bool apply(const QString &json, QImage &below);
    // The same, where pageToPicture maps page pixels onto `below`: a fill covers only
    // fillRect (page pixels), its gradient spanning that rectangle (the page, when given and
    // the gradient is not aligned with its layer) and its pattern tiled from the page's origin.
    static bool apply(const QString &json, QImage &below, const QTransform &pageToPicture, const QRectF &fillRect,
                      const QRectF &page = QRectF());
    // Whether the kind of json changes colour only (the fills replace alpha as well).
    static bool keepsAlpha(const QString &json);
    static bool keepsAlphaOfType(int effectType);
};
