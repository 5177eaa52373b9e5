/*
 * Builds and reshapes one-byte masks in which 255 is fully on. One function guesses a mask from a
 * picture's border colour, one feathers and fades an existing mask, and the others measure it,
 * trace its outline or relabel its bytes for painting. Each works on its arguments alone and hands
 * back a new value, so no state is shared and no order of calls is needed.
 */
#include "FxMask.h"

#include "ImageBlur.h"
#include "FxFilter.h"

#include <QHash>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cstdlib>

namespace Fx {

namespace {

// Both formats must hold one byte a pixel, as the bytes are relabelled, not converted. The inner
// image only borrows the caller's buffer; copy() gives the result storage of its own, so it may
// outlive the source.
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
        // This search cannot fail, because the row is known to hold a non-zero pixel. base()
        // points one past the pixel found: in 0 0 9 7 0 it gives 4, so the right edge is 3.
        const auto last = std::find_if(std::make_reverse_iterator(row + grey.width()), std::make_reverse_iterator(row),
                                       [](uchar v) { return v != 0; });
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, int(first - row));
        right = std::max(right, int(last.base() - row) - 1);
    }
    // Both corners are inclusive, so a single lit pixel gives a 1 by 1 rectangle.
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage subjectMask(const QImage &picture, int feather)
{
    if (picture.isNull())
        return QImage();
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    // The border's mean colour stands for the background.
    qint64 sum[3] = {0, 0, 0};
    qint64 n = 0;
    const auto add = [&](int x, int y) {
        const QRgb p = argb.pixel(x, y);
        sum[0] += qRed(p);
        sum[1] += qGreen(p);
        sum[2] += qBlue(p);
        ++n;
    };
    for (int x = 0; x < w; ++x) {
        add(x, 0);
        add(x, h - 1);
    }
    // The corners were counted with the top and bottom rows, so the sides leave them out. A
    // picture that is not null adds at least two samples, which keeps n above zero for the
    // division.
    for (int y = 1; y + 1 < h; ++y) {
        add(0, y);
        add(w - 1, y);
    }
    const int bg[3] = {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
    constexpr int kTolerance = 48; // summed channel distance still counted as background
    constexpr int kMinAlpha = 16;
    QImage mask(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            const int distance =
                std::abs(qRed(p) - bg[0]) + std::abs(qGreen(p) - bg[1]) + std::abs(qBlue(p) - bg[2]);
            // The limit itself is still background: against a mean of 200, 200, 200, a pixel of
            // 184, 184, 184 is 48 away and becomes 0.
            out[x] = qAlpha(p) >= kMinAlpha && distance > kTolerance ? 255 : 0;
        }
    }
    boxBlurImage(mask, std::clamp(feather, 0, kMaxRadius));
    return mask;
}

QImage maskWithParameters(const QImage &grey, int density, int feather, int &margin)
{
    margin = 0;
    QImage out = grey.convertToFormat(QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    feather = std::clamp(feather, 0, kMaxRadius);
    if (feather > 0) {
        margin = feather;
        // One grey channel blurs as each channel of the same grey in colour would, a quarter
        // of the work.
        QImage wide(out.width() + 2 * margin, out.height() + 2 * margin, QImage::Format_Grayscale8);
        if (wide.isNull())
            return out;
        // White means shown, so the blur fades the mask's edges towards shown instead of repeating
        // its border pixels.
        wide.fill(Qt::white);
        for (int y = 0; y < out.height(); ++y)
            std::copy_n(out.constScanLine(y), out.width(), wide.scanLine(y + margin) + margin);
        boxBlurImage(wide, feather);
        out = wide;
    }
    density = std::clamp(density, 0, 255);
    // The fade comes after the blur and keeps 255 at 255, so the margin stays fully shown. At
    // density 128 a value of 0 becomes 127; at density 0 everything becomes 255.
    if (density < 255) {
        uchar faded[256];
        for (int v = 0; v < 256; ++v)
            faded[v] = uchar(255 - (255 - v) * density / 255);
        const int width = out.width();
        for (int y = 0; y < out.height(); ++y) {
            // The converted image may still share its pixels with the caller's mask; scanLine
            // detaches it before the first write.
            uchar *line = out.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = faded[line[x]];
        }
    }
    return out;
}

QPainterPath maskOutline(const QImage &mask)
{
    constexpr uchar kInside = 128;
    const int w = mask.width(), h = mask.height();
    const auto inside = [&](int x, int y) {
        // Places beyond the mask count as outside, so an inside that touches the border still gets
        // a closed boundary.
        return x >= 0 && y >= 0 && x < w && y < h && mask.constScanLine(y)[x] >= kInside;
    };
    // Every pixel side between inside and outside, turning clockwise round the inside.
    struct Edge {
        QPoint from, to;
        bool used = false;
    };
    QVector<Edge> edges;
    // A corner can start two sides, where inside pixels touch only diagonally, hence a multi-hash.
    QMultiHash<quint64, int> startingAt;
    const auto key = [](QPoint p) { return (quint64(quint32(p.y())) << 32) | quint32(p.x()); };
    const auto add = [&](QPoint from, QPoint to) {
        startingAt.insert(key(from), edges.size());
        edges.append({from, to});
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!inside(x, y))
                continue;
            // Top sides run right, right sides down, bottom sides left and left sides up. At every
            // corner as many sides end as start, so a walk can only get stuck where it began.
            // Holes come out turning the other way.
            if (!inside(x, y - 1))
                add({x, y}, {x + 1, y});
            if (!inside(x + 1, y))
                add({x + 1, y}, {x + 1, y + 1});
            if (!inside(x, y + 1))
                add({x + 1, y + 1}, {x, y + 1});
            if (!inside(x - 1, y))
                add({x, y + 1}, {x, y});
        }
    }
    // Chain the sides into loops; a straight run of sides becomes one line.
    QPainterPath outline;
    for (int first = 0; first < edges.size(); ++first) {
        if (edges[first].used)
            continue;
        QPolygon loop;
        loop.append(edges[first].from);
        int at = first;
        while (at >= 0) {
            Edge &edge = edges[at];
            edge.used = true;
            if (loop.size() >= 2) {
                const QPoint a = loop[loop.size() - 2], b = loop.last();
                // For two inside pixels side by side, (0,0), (1,0), (2,0) loses its middle point.
                if ((a.x() == b.x() && b.x() == edge.to.x()) || (a.y() == b.y() && b.y() == edge.to.y()))
                    loop.removeLast();
            }
            loop.append(edge.to);
            at = -1;
            const auto next = startingAt.equal_range(key(edge.to));
            for (auto it = next.first; it != next.second; ++it) {
                // Either unused side will do at a shared corner; sides left over are picked up by
                // this loop or a later one.
                if (!edges[*it].used) {
                    at = *it;
                    break;
                }
            }
        }
        outline.addPolygon(QPolygonF(loop));
        outline.closeSubpath();
    }
    return outline;
}

QImage greyAsAlpha(const QImage &grey) { return reinterpreted(grey, QImage::Format_Alpha8); }
QImage alphaAsGrey(const QImage &alpha) { return reinterpreted(alpha, QImage::Format_Grayscale8); }

} // namespace Fx
