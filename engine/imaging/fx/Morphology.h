#pragma once

#include <QImage>

#include <vector>

// Shape operations on 8-bit coverage (Format_Alpha8) used by the layer styles.
namespace Fx {

// Grey-level dilation and erosion over a square of side 2·radius + 1; a radius of 0 or
// less answers the input.
QImage dilate(const QImage &alpha8, int radius);
QImage erode(const QImage &alpha8, int radius);

// Euclidean distance in pixels from each pixel to the nearest pixel of the set
// (coverage ≥ half when `toCovered`, below half otherwise); 0 on the set itself, row by
// row. With an empty set every distance is a large number.
std::vector<float> distanceTo(const QImage &alpha8, bool toCovered);

// From each pixel's centre to the nearest pixel with any coverage at all: how far, and that
// pixel's coverage (0 where nothing is covered). Row by row.
struct TouchedDistance
{
    std::vector<float> distance;
    std::vector<uchar> cover;
};
TouchedDistance touchedDistance(const QImage &alpha8);
// From each pixel's centre to the nearest square of a pixel covered at least half, its
// corners too; 0 inside such a pixel. Row by row.
std::vector<float> distanceToCoveredSquares(const QImage &alpha8);
// Signed distance in pixels from each pixel's centre to the edge of the covered part
// (coverage ≥ half, as for distanceTo), positive outside it: found to a fraction of a
// pixel from the coverage of the pixels the edge runs through. Row by row; with nothing
// covered, or all, every distance is a large number of the sign of the pixels' side.
std::vector<float> edgeDistance(const QImage &alpha8);

} // namespace Fx
