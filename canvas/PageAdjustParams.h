#pragma once

#include <QByteArray>

// Parameter block of a page size change: image size, canvas size or cut canvas.
struct PageAdjustParams
{
    int offsetX = 0;
    int offsetY = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int widthA = 100;
    int heightA = 100;
    int widthB = 100;
    int heightB = 100;
    int valueC = 300;
    int valueD = 300;
    int valueE = 100;
    int valueF = 100;

    // Writes the twelve fields in order, or reads them; a block that cannot be read
    // leaves the fields as they were and answers false.
    static bool serialize(PageAdjustParams &block, QByteArray &bytes, bool write);
};
