/*
 * Finds the next zoom step by a halving search over the ascending rates, after clamping the scale
 * into the table.
 */
#include "ZoomTable.h"

#include <algorithm>

namespace ZoomTable {

int stepTarget(float scale, bool zoomIn)
{
    const float c = std::clamp(scale, Rates[0], Rates[MaxIndex]);
    int lo = 0;
    int hi = MaxIndex;
    int mid = (lo + hi) / 2;
    while (hi - lo > 1) {
        if (Rates[mid] == c)
            return zoomIn ? std::min(mid + 1, MaxIndex) : std::max(mid - 1, 0);
        if (Rates[mid] > c)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    // For 1.5, lo is 9 and hi is 10, so in gives 10 and out gives 9. The end rates also arrive
    // here, as mid never reaches them.
    return zoomIn ? std::min(lo + 1, MaxIndex) : std::max(hi - 1, 0);
}

} // namespace ZoomTable
