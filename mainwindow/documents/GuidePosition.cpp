#include "GuidePosition.h"
#include "WindowNames.h"

namespace GuidePosition {

namespace {
constexpr double Hundred = 100.0;
} // namespace

int toPixels(int position, int unit, int direction, int dpi, const QSize &pageSize)
{
    switch (unit) {
    case Millimetre:
        return int(position * double(dpi) / MillimetresPerInch);
    case Percentage: {
        const int side = direction == Horizontal ? pageSize.height() : pageSize.width();
        return int(side * double(position) / Hundred);
    }
    default:
        return position;
    }
}

} // namespace GuidePosition
