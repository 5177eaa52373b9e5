// An outline of 256 sub-paths, each one excluded from or intersected with those before it,
// drawn over a 4000 x 3000 page, against an outline of one sub-path on the same page, in
// the same run: the many passes cost what their shapes cover, not a page each.
#include "BenchSupport.h"

#include "psd/PsdBytes.h"
#include "psd/PsdVectorMask.h"

#include <QGuiApplication>

namespace {

const QSize Page(4000, 3000);
constexpr int kSubPaths = 256;
constexpr int kGrid = 16;
// 8.24 fixed point, in parts of the page.
constexpr double kPathUnit = 16777216.0;
enum { Exclude = 0, Combine = 1, Intersect = 3 };

using PsdBytes::put16;
using PsdBytes::put32;

void rectangle(QByteArray &records, const QRectF &r, int operation)
{
    QByteArray length;
    put16(length, 0);
    put16(length, 4);
    put16(length, operation);
    length.append(20, '\0');
    records += length;
    for (const QPointF &p : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
        QByteArray knot;
        put16(knot, 1);
        for (int i = 0; i < 3; ++i) {
            put32(knot, quint32(qint32(p.y() / Page.height() * kPathUnit)));
            put32(knot, quint32(qint32(p.x() / Page.width() * kPathUnit)));
        }
        records += knot;
    }
}

PSDVectorMask oneSubPath()
{
    PSDVectorMask mask;
    rectangle(mask.records, QRectF(200, 150, 3600, 2700), Combine);
    return mask;
}

// A large rectangle, then small ones across it excluded from it, halfway all of them
// intersected with the middle of the page.
PSDVectorMask manySubPaths()
{
    PSDVectorMask mask;
    rectangle(mask.records, QRectF(200, 150, 3600, 2700), Combine);
    const QSizeF cell(Page.width() / double(kGrid), Page.height() / double(kGrid));
    for (int i = 1; i < kSubPaths; ++i) {
        if (i == kSubPaths / 2) {
            rectangle(mask.records, QRectF(1000, 750, 2000, 1500), Intersect);
            continue;
        }
        const QPointF corner((i % kGrid) * cell.width(), (i / kGrid) * cell.height());
        rectangle(mask.records, QRectF(corner + QPointF(20, 20), cell * 0.6), Exclude);
    }
    return mask;
}

double rasteriseMs(const PSDVectorMask &mask)
{
    return bench::timeMs([&] {
        if (PsdVectorMask::rasterise(mask, Page, QRect(QPoint(0, 0), Page)).isNull())
            qFatal("no outline drawn");
    });
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QGuiApplication app(argc, argv);
    const PSDVectorMask many = manySubPaths();
    const PSDVectorMask one = oneSubPath();
    const bench::Pairs pairs = bench::alternate([&] { return rasteriseMs(many); }, [&] { return rasteriseMs(one); });
    bench::report("outline of 256 sub-paths, 4000 x 3000", "ms", pairs, "one sub-path on the same page");
    return 0;
}
