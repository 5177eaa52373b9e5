#pragma once

#include <QtGlobal>

// One placed stamp of a stamp stroke, in cache-image pixels.
struct StampRecord
{
    qint32 imageIndex = 0;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double brightness = 0.0;
    double angle = 0.0;
};
