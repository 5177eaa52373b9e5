#pragma once

#include <QImage>
#include <QSize>

#include <array>

// The small rules behind the histogram pictures and the levels percentages.
namespace HistogramLevels {

constexpr int Levels = 256;
constexpr int PreviewSide = 256;

// The largest size of the same aspect that fits PreviewSide x PreviewSide.
QSize previewSize(const QSize& pictureSize);

// Counts an ARGB32 picture into the table: channel 0 adds min and max of R, G, B;
// 1-3 red, green, blue; 4 (16G + 11R + 5B) / 32. Transparent pixels count too.
void countChannel(const QImage& argb32, int channel, int* table);

// Turns counts into column heights 0-256: one tall spike is clipped and the rest scaled
// to the tallest remaining column. A rule that would divide by 0 scales by the maximum.
void scaleColumns(int* table);

// A 256 x 256 RGB888 picture, grey 96, each column's lowest table[x] pixels black.
QImage drawLevelsPicture(const int* table);

// Shares (percent, rounded) of [0, low), [low, gama), [gama, high], (high, 255]; bounds
// are clamped to 0-255 and a table summing to 0 gives four zeros.
std::array<int, 4> percentages(const int* table, int low, int gama, int high);

} // namespace HistogramLevels

