#include "FxMask.h"

#include <algorithm>

namespace Fx {

namespace {

QImage reinterpreted(const QImage &image, QImage::Format format)
{
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), format).copy();
}

} // namespace

QRect nonZeroBounds(const QImage &grey)
{
    int top = -1, bottom = -1, left = grey.width(), right = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        const uchar *first = std::find_if(row, row + grey.width(), [](uchar v) { return v != 0; });
        if (first == row + grey.width())
            continue;
        const auto last = std::find_if(std::make_reverse_iterator(row + grey.width()), std::make_reverse_iterator(row),
                                       [](uchar v) { return v != 0; });
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, int(first - row));
        right = std::max(right, int(last.base() - row) - 1);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage greyAsAlpha(const QImage &grey) { return reinterpreted(grey, QImage::Format_Alpha8); }
QImage alphaAsGrey(const QImage &alpha) { return reinterpreted(alpha, QImage::Format_Grayscale8); }

} // namespace Fx
