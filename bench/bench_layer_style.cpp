// A drop shadow of size 40 (σ 20) under a 4000 × 3000 layer rendered through the page,
// beside vips blurring the layer's alpha by σ 20 and compositing the layer over the
// shadow: both are processes that read the same TIFF and write a TIFF. A second row gives
// the styled layer's cache: the page drawn again after the object moved, against a render
// that makes the style anew.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include "CVDRootObject.h"

#include <QApplication>
#include <QPainter>

namespace {

const QSize kLayer(4000, 3000);
constexpr int kShadowSize = 40;
constexpr int kSigma = kShadowSize / 2;

QVariantMap shadow()
{
    return {{"dropshadow_enable", true},   {"dropshadow_size", kShadowSize}, {"dropshadow_distance", 0},
            {"dropshadow_opacity", 100},   {"dropshadow_blendmode", "SourceOver"},
            {"dropshadow_fillcolor", "#000000"}};
}

// A photograph cut to an oval, so the shadow has an edge to follow.
QImage layerPicture()
{
    QImage image = bench::photoLike(kLayer.width(), kLayer.height(), 7);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    QImage cut(kLayer, QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::transparent);
    {
        QPainter oval(&cut);
        oval.setRenderHint(QPainter::Antialiasing);
        oval.setBrush(Qt::black);
        oval.drawEllipse(QRect(QPoint(300, 300), kLayer - QSize(600, 600)));
    }
    painter.drawImage(0, 0, cut);
    return image;
}

// In the child: reads the layer, renders the styled page, writes it.
int renderOnce(const QString &in, const QString &out)
{
    const QImage layer(in);
    if (layer.isNull())
        return 1;
    bench::Engine engine(kLayer);
    CVDRootObject *obj = engine.addImage(layer.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    obj->setOtherParams(shadow(), false);
    return engine.page->renderPageImage(false, false).save(out, "tiff") ? 0 : 1;
}

double vipsMs(const QStringList &args)
{
    return bench::processMs(QStringLiteral("vips"), args);
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--render-once")
        return renderOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString dir = bench::scratchDir();
    const auto path = [&dir](const char *name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    const QImage layer = layerPicture();
    if (!layer.convertToFormat(QImage::Format_ARGB32).save(path("style-in.tif"), "tiff"))
        qFatal("could not write the input");
    // The peer's inputs made once: the layer's alpha and a black picture to colour the shadow.
    if (vipsMs({"extract_band", path("style-in.tif"), path("style-alpha.v"), "3"}) < 0
        || vipsMs({"black", path("style-black.v"), QString::number(kLayer.width()), QString::number(kLayer.height()),
                   "--bands", "3"}) < 0)
        qFatal("vips could not prepare the peer's inputs");

    const bench::Pairs pairs = bench::alternate(
        [&] { return bench::selfMs({QStringLiteral("--render-once"), path("style-in.tif"), path("style-ours.tif")}); },
        [&] {
            const double steps[] = {
                vipsMs({"gaussblur", path("style-alpha.v"), path("style-blur.v"), QString::number(kSigma)}),
                vipsMs({"bandjoin", path("style-black.v") + QLatin1Char(' ') + path("style-blur.v"),
                        path("style-shadow.v")}),
                vipsMs({"copy", path("style-shadow.v"), path("style-shadow-rgb.v"), "--interpretation", "srgb"}),
                vipsMs({"composite2", path("style-shadow-rgb.v"), path("style-in.tif"), path("style-vips.tif"), "over"})};
            double sum = 0;
            for (double ms : steps) {
                if (ms < 0)
                    return -1.0;
                sum += ms;
            }
            return sum;
        });
    bench::report("drop shadow size 40 under 4000x3000, tif", "ms", pairs, "vips gaussblur + composite2");

    // The cache, in this process.
    bench::Engine engine(kLayer);
    CVDRootObject *obj = engine.addImage(layer);
    obj->setOtherParams(shadow(), false);
    engine.page->renderPageImage(false, false);
    int step = 0;
    const bench::Pairs cache = bench::alternate(
        [&] {
            obj->setPos(obj->getPos() + QPointF(++step % 2 ? 10 : -10, 0), false);
            return bench::timeMs([&] { engine.page->renderPageImage(false, false); });
        },
        [&] {
            obj->clearLayerEffectCache(0);
            return bench::timeMs([&] { engine.page->renderPageImage(false, false); });
        });
    bench::report("styled page again after a move (cached)", "ms", cache, "the same page, style made anew");
    return 0;
}
