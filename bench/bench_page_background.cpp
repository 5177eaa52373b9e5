// Painting a 64 × 64 area of a page with a picture background, against the same page
// with a colour background, in the same run.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include "CPageBgProp.h"

#include <QApplication>
#include <QPixmap>

namespace {

constexpr int kPaintsPerRun = 200;

double paintUs(IVdPage *page)
{
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    const double ms = bench::timeMs([&] {
        for (int i = 0; i < kPaintsPerRun; ++i) {
            QPainter painter(&target);
            // The area follows a stroke across the page, a few pixels per paint.
            const QRectF area(1000 + (i * 4) % 2000, 1000 + (i * 3) % 1500, 64, 64);
            painter.translate(-area.topLeft());
            page->paint(&painter, area);
        }
    });
    return ms * 1000.0 / kPaintsPerRun;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    bench::Engine engine(QSize(4000, 3000));
    IVdPage *pictured = engine.page;
    IVdPage *coloured = engine.document->copyPage(pictured);

    CPageBgProp picture;
    picture.setPicture(QPixmap::fromImage(bench::photoLike(2000, 1500, 3)));
    picture.setFillType(CPageBgProp::FillPicture);
    picture.setFillEnable(true);
    pictured->setBackground(&picture, false);
    CPageBgProp colour;
    colour.setColor(QColor(240, 230, 200));
    colour.setFillType(CPageBgProp::FillColor);
    colour.setFillEnable(true);
    coloured->setBackground(&colour, false);

    // The first paint scales the picture once; what is measured is painting after that.
    paintUs(pictured);
    paintUs(coloured);
    const bench::Pairs pairs = bench::alternate([&] { return paintUs(pictured); }, [&] { return paintUs(coloured); });
    bench::report("paint 64x64, picture page", "us", pairs, "colour background");
    return 0;
}
