#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include "PsdKeptText.h"

// The text kind's special property that makes a text object from a TextLayerRecord's payload.
inline constexpr int TextLayerPayloadCode = 108;

// A text layer of a layered file, as the import reads it and a text object is made from.
struct TextLayerRecord {
    QByteArray textData; // paragraphs and runs as compact JSON; never empty when used
    QRectF textRect;
    bool boxText = false;
    qint32 orientation = 1; // 1 horizontal, 2 vertical
    double left = 0;
    double top = 0;
    double transform[6] = {1, 0, 0, 1, 0, 0}; // xx, xy, yx, yy, tx, ty
    qint32 warpStyle = 0;
    qint32 warpDirection = 1; // 1 or 2
    double warpValues[3] = {0, 0, 0};
    QRectF boxRect;
    QRectF boxBounds;
    // A copy of the layer's pixels: it outlives the reader that rendered them.
    QImage layerImage;
};
