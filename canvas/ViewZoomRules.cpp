/*
 * Maps free zoom rates to table positions, label texts and loupe steps. The functions keep no view
 * state and take their limits from ZoomTable, whose rates must ascend for the halving search to
 * work.
 */
#include "ViewZoomRules.h"

#include "ZoomTable.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ViewZoomRules {

namespace {
constexpr double LoupeFactor = 0.9;
constexpr double LoupeSnapDistance = 0.05;
} // namespace

int nearestIndex(float rate)
{
    const auto &rates = ZoomTable::Rates;
    int lo = 0;
    int hi = ZoomTable::MaxIndex;
    int mid = (lo + hi) / 2;
    while (hi - lo > 1) {
        if (rates[mid] == rate)
            return mid;
        if (rates[mid] > rate)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    // A rate of 1.5 lies between 1.0 and 2.0 at equal distance and gives the lower index 9. Rates
    // beyond the table end at its first or last index.
    return rate - rates[lo] > rates[hi] - rate ? hi : lo;
}

QString percentLabel(float rate, int decimals)
{
    return QString::number(double(rate) * 100.0, 'f', decimals) + QLatin1Char('%');
}

QString shortPercentLabel(float rate)
{
    // Two decimals are always printed first, so the zeros of a whole number are shielded by the
    // point: "250.00" becomes "250", not "25".
    static const QRegularExpression trailingZeros(QStringLiteral("(\\.){0,1}0+$"));
    QString text = QString::number(double(rate) * 100.0, 'f', 2);
    text.remove(trailingZeros);
    return text + QLatin1Char('%');
}

float loupeClickRate(float current, bool zoomIn)
{
    double rate = zoomIn ? current / LoupeFactor : current * LoupeFactor;
    // Clicking out from 1.1 gives 0.99, which becomes exactly 1.
    if (std::fabs(rate - 1.0) < LoupeSnapDistance)
        rate = 1.0;
    return std::clamp(float(rate), ZoomTable::Rates[0], ZoomTable::Rates[ZoomTable::MaxIndex]);
}

} // namespace ViewZoomRules
