// Rendering a 4000 × 3000 page holding 20 image objects (some turned, some translucent), at
// full size and at a quarter (the view at 25 %), beside bare QPainter drawing the same
// pictures with the same transforms and opacities into an image of the same size.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QGraphicsItem>

namespace {

constexpr int kObjects = 20;
constexpr int kFramesPerRun = 5;
const QSize kPage(4000, 3000);

// What bare() needs to repeat one page object through plain QPainter: the pixels, the rectangle in
// the object's own coordinates, and the transform from there to the page.
struct Drawn {
    QImage image;
    QTransform transform;
    QRectF rect;
    double opacity;
};

// The seed picks both hues, and the modulo keeps them within the 0 to 359 that fromHsv accepts:
// seed 19 gives 703 % 360 = 343 and 1729 % 360 = 289.
QImage picture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 91) % 360, 160, 120));
    painter.fillRect(image.rect(), gradient);
    return image;
}

QImage bare(const QList<Drawn> &drawn, const QSize &size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform scale = QTransform::fromScale(double(size.width()) / kPage.width(),
                                                   double(size.height()) / kPage.height());
    for (const Drawn &d : drawn) {
        // The object's transform applies first, then the scale, so positions shrink along with the
        // pictures: at a quarter, x = 2800 lands on 700. The other order would leave the offsets
        // at full-page size.
        painter.setWorldTransform(d.transform * scale);
        painter.setOpacity(d.opacity);
        painter.drawImage(d.rect, d.image);
    }
    return out;
}

// Returns the mean time of one frame; a null image aborts the run, so a failed render can't count
// as a fast one.
double framesMs(const std::function<QImage()> &render)
{
    return bench::timeMs([&] {
               for (int i = 0; i < kFramesPerRun; ++i)
                   if (render().isNull())
                       qFatal("nothing rendered");
           })
        / kFramesPerRun;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    bench::Engine engine(kPage);
    QList<Drawn> drawn;
    for (int i = 0; i < kObjects; ++i) {
        const QImage image = picture(1200, 900, i);
        // Five columns by four rows, at steps smaller than the 1200 x 900 picture, so neighbours
        // overlap. The last, i = 19, sits at (2800, 1950) and, unturned, ends at (4000, 2850),
        // just inside the page.
        CVDRootObject *obj = engine.addImage(image, QPointF((i % 5) * 700.0, (i / 5) * 650.0));
        if (i % 4 == 1)
            obj->rotateObj(15.0 * i, false);
        // Objects 5 and 17 are both turned and translucent.
        const double opacity = i % 3 == 2 ? 0.6 : 1.0;
        if (opacity < 1.0)
            obj->setOpacity(int(opacity * 100));
        // Read after rotateObj, so that the transform holds the turn.
        drawn.append({image, obj->GetGraphicsItemPtr()->sceneTransform(), obj->getClientRect(), opacity});
    }
    IVdPage *page = engine.page;
    const QSize quarter(kPage / 4);
    const bench::Pairs full = bench::alternate([&] { return framesMs([&] { return page->renderPageImage(true, false); }); },
                                               [&] { return framesMs([&] { return bare(drawn, kPage); }); });
    bench::report("render page 4000x3000, 20 pictures", "ms", full, "bare QPainter, same pictures, one thread (ours: bands on all)");
    const bench::Pairs small = bench::alternate(
        [&] { return framesMs([&] { return page->renderPageImage(quarter, false); }); },
        [&] { return framesMs([&] { return bare(drawn, quarter); }); });
    bench::report("render page at 25 %", "ms", small, "bare QPainter at 25 %, one thread (ours: bands)");
    return 0;
}
