#pragma once

#include "PsdValue.h"

#include <QRect>
#include <QByteArray>
#include <QString>
#include <QVector>

// The text of a type layer ('TySh'): transform, text descriptor, engine data, warp and the
// text rectangle. The three engine dictionaries use the engine data's published keys.
struct PSDTextBounds {
    // Carried ahead of the four edges; 1 in every record this program writes.
    int unit = 1;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    bool operator==(const PSDTextBounds &o) const
    {
        return unit == o.unit && left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct PSDTextWarp {
    // 0 none, 1 arc ... 15 twist, in the format's order.
    int style = 0;
    // The bend, in percent.
    double value = 0.0;
    // Horizontal and vertical distortion, in percent.
    double perspective = 0.0;
    double perspectiveOther = 0.0;
    // 0 horizontal, 1 vertical.
    int rotate = 0;
    bool operator==(const PSDTextWarp &o) const
    {
        return style == o.style && value == o.value && perspective == o.perspective
               && perspectiveOther == o.perspectiveOther && rotate == o.rotate;
    }
};

struct PSDTextData {
    // The type block as read; empty for a text made here.
    QByteArray readBlock;
    // xx, xy, yx, yy, tx, ty.
    double transform[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    // 'Txt ': the whole text. The writer ends it (and the engine text) with "\r".
    QString text;
    // 'Ornt': "Hrzn" or "Vrtc".
    QString orientation = QStringLiteral("Hrzn");
    // 'AntA': "Anno", "AnCr", "AnSt", "AnSm", "antiAliasSharp", ...
    QString antiAlias = QStringLiteral("AnCr");
    PSDTextBounds bounds;
    PSDTextBounds boundingBox;
    // The engine data's three dictionaries. KinsokuSet is preset in both resource ones.
    PsdValue engineDict;
    PsdValue resourceDict;
    PsdValue documentResources;
    PSDTextWarp warp;
    // Only its width and height are used.
    QRect textRect;

    PSDTextData();
    // The first rendered shape's type: 1 box text, 0 point text (also without a shape).
    int shapeType() const;
    // The first rendered shape's box: x, y, width, height; empty for point text.
    QVector<double> boxBounds() const;
    bool isVertical() const { return orientation != QLatin1String("Hrzn"); }
};
