/*
 * Turns a picture into a 256-entry histogram, a drawable chart and percentage shares. countChannel
 * fills the table, scaleColumns rewrites it in place as column heights, and drawLevelsPicture
 * paints those heights. percentages sums whatever the table holds, so shares of pixel counts must
 * be taken before scaling. Table pointers must address 256 ints.
 */
#include "HistogramLevels.h"

#include <QColor>
#include <QtMath>

#include <algorithm>

namespace HistogramLevels {

namespace {
    constexpr int MaxColumn = 256;
    constexpr int SpikeRuleMinColumns = 32;
    constexpr uchar Background = 96;
} // namespace

QSize previewSize(const QSize& pictureSize)
{
    if (pictureSize.isEmpty())
        return QSize();
    // Smaller pictures are enlarged too: 4000 x 3000 gives 256 x 192, and 64 x 32 gives 256 x 128.
    return pictureSize.scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio);
}

void countChannel(const QImage& argb32, int channel, int* table)
{
    std::fill(table, table + Levels, 0);
    for (int y = 0; y < argb32.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb32.constScanLine(y));
        for (int x = 0; x < argb32.width(); ++x) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            switch (channel) {
            case 0:
                // Each pixel adds two counts here, so the table sums to twice the pixel count; a
                // grey pixel hits the same column twice.
                ++table[std::min({ r, g, b })];
                ++table[std::max({ r, g, b })];
                break;
            case 1:
                ++table[r];
                break;
            case 2:
                ++table[g];
                break;
            case 3:
                ++table[b];
                break;
            default:
                // The weights add up to 32, so white gives 255 and the index stays inside the
                // table.
                ++table[(16 * g + 11 * r + 5 * b) / 32];
                break;
            }
        }
    }
}

void scaleColumns(int* table)
{
    // Starting at 1 keeps the divisor above zero for an empty table.
    int max = 1;
    int second = 0;
    int nonzero = 0;
    for (int i = 0; i < Levels; ++i) {
        const int v = table[i];
        if (v > 0)
            ++nonzero;
        if (v > max)
            max = v;
        else if (v > second)
            second = v;
    }
    // With 40 used columns, max 1000 and second 200, 500 exceeds 200, so the divisor is 200: a
    // count of 100 becomes 128 and the spike is cut to 256.
    int divisor = (nonzero > SpikeRuleMinColumns && max / 2 > second) ? second : max;
    if (divisor == 0)
        divisor = max;
    const double factor = double(MaxColumn) / divisor;
    // The cap is applied while the value is still a double, before the conversion to int.
    for (int i = 0; i < Levels; ++i)
        table[i] = int(std::min(std::trunc(table[i] * factor), double(MaxColumn)));
}

QImage drawLevelsPicture(const int* table)
{
    QImage picture(Levels, Levels, QImage::Format_RGB888);
    picture.fill(QColor(Background, Background, Background));
    for (int x = 0; x < Levels; ++x) {
        const int height = qBound(0, table[x], Levels);
        for (int y = Levels - height; y < Levels; ++y) {
            // RGB888 takes three bytes per pixel.
            uchar* pixel = picture.scanLine(y) + 3 * x;
            pixel[0] = pixel[1] = pixel[2] = 0;
        }
    }
    return picture;
}

std::array<int, 4> percentages(const int* table, int low, int gama, int high)
{
    low = qBound(0, low, Levels - 1);
    gama = qBound(0, gama, Levels - 1);
    high = qBound(0, high, Levels - 1);
    // An empty or reversed range sums to 0.
    const auto sum = [table](int from, int to) { // [from, to)
        qint64 s = 0;
        for (int i = std::max(from, 0); i < std::min(to, Levels); ++i)
            s += table[i];
        return s;
    };
    const qint64 a = sum(0, low);
    const qint64 b = sum(low, gama);
    const qint64 c = sum(gama, high + 1);
    const qint64 d = sum(high + 1, Levels);
    const double total = double(a + b + c + d);
    if (total == 0.0)
        return { 0, 0, 0, 0 };
    // Each share is rounded on its own, so three equal parts give 33 each and a sum of 99.
    const auto share = [total](qint64 part) { return int(std::round(part * 100.0 / total)); };
    return { share(a), share(b), share(c), share(d) };
}

} // namespace HistogramLevels

