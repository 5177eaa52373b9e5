// Layer blend modes and two adjustment layers on one generated 4000 × 3000 pair, each run as
// a process that reads the pictures, renders the page and writes the result, beside the
// peer doing the same in one command: the modes `vips composite` has; threshold beside
// `gm convert -threshold`, and posterize beside `vips maplut` with the same four-level table
// (this GraphicsMagick has no posterize). Both sides read and write PPM, the plainest format
// both know. In the process itself: a small page of four fill layers drawn after a change,
// beside the same fills drawn bare, their parameters read once; and hit tests over 1,000
// pictures under an adjustment layer, beside the same hit tests without the layer.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include "CEffectLayerObject.h"
#include "CEffectLayerParams.h"
#include "CRenderGeneration.h"
#include "ImageUtil.h"
#include "effectlayer/CEffectLayerAdjuster.h"
#include "effectlayer/CELGradiantColorParams.h"
#include "effectlayer/CELLevelParams.h"
#include "effectlayer/CELPureColorParams.h"
#include "fx/FxBlend.h"
#include "LargeImage.h"
#include "QImageEx.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QSize kPage(4000, 3000);
constexpr int kEffectLayerType = 8;
const QString kChildSwitch = QStringLiteral("--render");

// Through the engine's picture road; opaque RGB32 from PPM is already premultiplied ARGB.
QImage readOpaque(const QString &path)
{
    QImage image = readImageBounded(path);
    convertOpaqueAware(image, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Our side: `--render <mode or layer> <bottom> <top or -> <out>`.
int render(const QStringList &args)
{
    const QString what = args.at(0);
    // The pictures are read, side by side, while the engine starts (its first page sets up
    // the fonts).
    const bool withTop = args.at(2) != QLatin1String("-");
    QFuture<QImage> bottomRead = QtConcurrent::run([&] { return readOpaque(args.at(1)); });
    QFuture<QImage> topRead = QtConcurrent::run([&] { return withTop ? readOpaque(args.at(2)) : QImage(); });
    bench::Engine engine(kPage);
    engine.addImage(bottomRead.result());
    if (withTop) {
        CVDRootObject *top = engine.addImage(topRead.result());
        top->setOtherParams(QStringLiteral("org_blendmode"), what);
    } else if (what != QLatin1String("none")) {
        const bool posterize = what == QLatin1String("posterize");
        auto params = CEffectLayerParams::create(posterize ? CEffectLayerParams::EL_Posterize
                                                           : CEffectLayerParams::EL_Threshold);
        QJsonObject json = QJsonDocument::fromJson(params->toJson().toUtf8()).object();
        json.insert(posterize ? QStringLiteral("levels") : QStringLiteral("level"), posterize ? 4 : 128);
        CVDRootObject *layer = engine.framework->createObject(kEffectLayerType, -1, true, nullptr);
        layer->setOtherParams(QStringLiteral("effectlayer_params"),
                              QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
        engine.page->addObject(layer, QPointF(0, 0), false, false);
    }
    // Through the engine's picture writer into a plain file, as the peers write theirs
    // (a saved document is also synced to disk first).
    const QImageEx out(engine.page->renderPageImage(false, false));
    QFile file(args.at(3));
    return file.open(QIODevice::WriteOnly) && out.saveToDevice(&file, "ppm") ? 0 : 1;
}

CVDRootObject *addEffectLayer(bench::Engine &engine, const QString &json)
{
    CVDRootObject *layer = engine.framework->createObject(kEffectLayerType, -1, true, nullptr);
    layer->setOtherParams(QStringLiteral("effectlayer_params"), json);
    engine.page->addObject(layer, QPointF(0, 0), false, false);
    return layer;
}

// Four fills, one a quarter of the page each: a colour and gradients of three styles.
QList<QPair<QString, QRectF>> quarterFills(const QSize &page)
{
    const double w = page.width() / 2.0, h = page.height() / 2.0;
    CELPureColorParams solid;
    solid.color = QColor(30, 160, 90);
    QList<QPair<QString, QRectF>> fills{{solid.toJson(), QRectF(0, 0, w, h)}};
    for (int style = 0; style < 3; ++style) {
        CELGradiantColorParams g;
        g.type = g.style = style * 2; // linear, angle, diamond
        g.angle = 30.0 * style;
        fills.append({g.toJson(), QRectF((style + 1) % 2 * w, (style + 1) / 2 * h, w, h)});
    }
    return fills;
}

void benchFillPage(const QSize &page, int draws)
{
    bench::Engine engine(page);
    QImage under(page, QImage::Format_ARGB32_Premultiplied);
    under.fill(QColor(230, 230, 230));
    CVDRootObject *picture = engine.addImage(under);
    const QList<QPair<QString, QRectF>> fills = quarterFills(page);
    for (const auto &fill : fills)
        addEffectLayer(engine, fill.first)->setOtherParams(CEffectLayerObject::fillRectKey(), fill.second);
    int turn = 0;
    // Each draw follows a change below, as when a person edits the page.
    const bench::Pairs pairs = bench::alternate(
        [&] {
            return bench::timeMs([&] {
                for (int i = 0; i < draws; ++i) {
                    picture->setOtherParams(QStringLiteral("bench_turn"), ++turn);
                    if (engine.page->renderPageImage(false, false).isNull())
                        qFatal("nothing rendered");
                }
            });
        },
        [&] {
            return bench::timeMs([&] {
                for (int i = 0; i < draws; ++i) {
                    QImage out = under.copy();
                    QPainter painter(&out);
                    for (const auto &fill : fills) {
                        QImage layer(page, QImage::Format_ARGB32);
                        CEffectLayerAdjuster::apply(fill.first, layer, QTransform(), fill.second);
                        painter.drawImage(0, 0, layer);
                    }
                }
            });
        });
    bench::report(qPrintable(QStringLiteral("page of four fill layers %1x%2, %3 draws")
                                 .arg(page.width())
                                 .arg(page.height())
                                 .arg(draws)),
                  "ms", pairs, "the fills drawn bare, read once");
}

void benchHitTests()
{
    constexpr int kPictures = 1000, kColumns = 40, kSide = 20, kHits = 2000;
    const QSize page(kColumns * kSide, kPictures / kColumns * kSide);
    bench::Engine engine(page);
    QImage tile(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor(200, 60, 30));
    for (int i = 0; i < kPictures; ++i)
        engine.addImage(tile, QPointF(i % kColumns * kSide, i / kColumns * kSide));
    CELLevelParams levels;
    levels.gamma[0] = 1.4;
    QGraphicsItem *layer = addEffectLayer(engine, levels.toJson())->GetGraphicsItemPtr();
    QGraphicsScene *scene = engine.page->getScene();
    const auto hits = [&] {
        return bench::timeMs([&] {
            for (int i = 0; i < kHits; ++i) {
                const QPointF at((i * 37) % page.width() + 0.5, (i * 53) % page.height() + 0.5);
                if (scene->items(at).isEmpty())
                    qFatal("nothing hit");
            }
        });
    };
    const bench::Pairs pairs = bench::alternate(
        [&] {
            layer->setVisible(true);
            return hits();
        },
        [&] {
            layer->setVisible(false);
            return hits();
        });
    layer->setVisible(true);
    bench::report("2000 hit tests, adjustment over 1000 pictures", "ms", pairs, "the same pictures, no layer");
}

// Linear dodge of a see-through 4000 × 3000 layer over a see-through backdrop through our
// kernel, beside the painter's plus it was drawn with before it mixed as layered files do.
void benchSeeThroughDodge()
{
    const auto seeThrough = [](int seed, int alpha) {
        QImage image = bench::photoLike(kPage.width(), kPage.height(), seed)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage faded(image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(alpha / 255.0);
        painter.drawImage(0, 0, image);
        return faded;
    };
    const QImage below = seeThrough(3, 200), above = seeThrough(8, 128);
    const BlendKernels::Kernel dodge = Fx::layerBlendByName(QStringLiteral("LinearDodge")).kernel;
    const bench::Pairs pairs = bench::alternate(
        [&] {
            QImage out = below.copy();
            return bench::timeMs([&] {
                if (!Fx::blendKernel(out, above, dodge))
                    qFatal("no kernel for linear dodge");
            });
        },
        [&] {
            QImage out = below.copy();
            return bench::timeMs([&] {
                QPainter painter(&out);
                painter.setCompositionMode(QPainter::CompositionMode_Plus);
                painter.drawImage(0, 0, above);
            });
        });
    bench::report("linear dodge, see-through 4000x3000", "ms", pairs, "the painter's plus");
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args.first() == kChildSwitch)
        return render(args.mid(1));

    // The fills alone, as run against an earlier commit's build of this benchmark.
    constexpr int kSmallDraws = 50, kLargeDraws = 3;
    const bool fillsOnly = args.contains(QStringLiteral("--fills"));
    if (!fillsOnly)
        benchSeeThroughDodge();
    benchFillPage(QSize(64, 64), kSmallDraws);
    benchFillPage(QSize(3000, 2000), kLargeDraws);
    if (fillsOnly)
        return 0;
    benchHitTests();

    const QString dir = bench::scratchDir();
    const QString bottom = dir + QStringLiteral("/blend-bottom.ppm");
    const QString top = dir + QStringLiteral("/blend-top.ppm");
    const QString out = dir + QStringLiteral("/blend-out.ppm");
    if (!bench::photoLike(kPage.width(), kPage.height(), 3).convertToFormat(QImage::Format_RGB888).save(bottom)
        || !bench::photoLike(kPage.width(), kPage.height(), 8).convertToFormat(QImage::Format_RGB888).save(top))
        qFatal("could not write the pair");

    // vips takes its blend modes by number on the command line.
    struct Mode {
        const char *ours;
        const char *vips;
        int number;
    };
    const QList<Mode> modes{{"Multiply", "multiply", 14}, {"Screen", "screen", 15},
                            {"Overlay", "overlay", 16},   {"Darken", "darken", 17},
                            {"SoftLight", "soft-light", 22}, {"Difference", "difference", 23}};
    for (const Mode &mode : modes) {
        const bench::Pairs pairs = bench::alternate(
            [&] { return bench::selfMs({kChildSwitch, QString::fromLatin1(mode.ours), bottom, top, out}); },
            [&] {
                return bench::processMs(QStringLiteral("vips"),
                                        {QStringLiteral("composite"), bottom + QLatin1Char(' ') + top, out,
                                         QString::number(mode.number)});
            });
        bench::report(qPrintable(QStringLiteral("%1 layer 4000x3000").arg(QLatin1String(mode.ours))), "ms", pairs,
                      qPrintable(QStringLiteral("vips composite %1").arg(QLatin1String(mode.vips))));
    }

    // The four-level table as a 256 × 1 picture, the form vips maps by.
    const QString table = dir + QStringLiteral("/posterize4.ppm");
    QImage lut(256, 1, QImage::Format_RGB888);
    for (int v = 0; v < 256; ++v) {
        const int level = qRound(qRound(v * 3 / 255.0) * 255 / 3.0);
        lut.setPixel(v, 0, qRgb(level, level, level));
    }
    if (!lut.save(table))
        qFatal("could not write the table");
    const bench::Pairs posterize = bench::alternate(
        [&] { return bench::selfMs({kChildSwitch, QStringLiteral("posterize"), bottom, QStringLiteral("-"), out}); },
        [&] { return bench::processMs(QStringLiteral("vips"), {QStringLiteral("maplut"), bottom, out, table}); });
    bench::report("posterize 4 layer 4000x3000", "ms", posterize, "vips maplut, four levels");
    const bench::Pairs threshold = bench::alternate(
        [&] { return bench::selfMs({kChildSwitch, QStringLiteral("threshold"), bottom, QStringLiteral("-"), out}); },
        [&] {
            return bench::processMs(QStringLiteral("gm"), {QStringLiteral("convert"), bottom,
                                                          QStringLiteral("-threshold"), QStringLiteral("50%"), out});
        });
    bench::report("threshold 128 layer 4000x3000", "ms", threshold, "gm convert -threshold 50%");
    // A row whose layer leaves the picture as it was measures nothing: each must change it.
    for (const QString &layer : {QStringLiteral("posterize"), QStringLiteral("threshold")}) {
        if (bench::selfMs({kChildSwitch, layer, bottom, QStringLiteral("-"), out}) < 0
            || readOpaque(out) == readOpaque(bottom))
            qFatal("the %s layer left the picture unchanged", qPrintable(layer));
    }

    // Reading and writing 36 MB of PPM outweighs a lookup table on either side: the same
    // runs without the layer and without the operation, and what the operation adds.
    const bench::Pairs plain = bench::alternate(
        [&] { return bench::selfMs({kChildSwitch, QStringLiteral("none"), bottom, QStringLiteral("-"), out}); },
        [&] { return bench::processMs(QStringLiteral("gm"), {QStringLiteral("convert"), bottom, out}); });
    bench::report("read and write only", "ms", plain, "gm convert, no operation");
    const double oursPlain = bench::median(plain.ours);
    const double peerPlain = bench::median(plain.peer);
    auto added = [](const QVector<double> &runs, double base) {
        QVector<double> out;
        for (double v : runs)
            out.append(std::max(0.0, v - base));
        return out;
    };
    // vips reads and writes PPM faster than gm: its maplut is measured against its own copy.
    const bench::Pairs vipsPlain = bench::alternate(
        [&] { return bench::selfMs({kChildSwitch, QStringLiteral("none"), bottom, QStringLiteral("-"), out}); },
        [&] { return bench::processMs(QStringLiteral("vips"), {QStringLiteral("copy"), bottom, out}); });
    bench::report("posterize 4 layer, added", "ms", added(posterize.ours, oursPlain),
                  added(posterize.peer, bench::median(vipsPlain.peer)), "vips maplut, added to vips' copy");
    bench::report("threshold 128 layer, added", "ms", added(threshold.ours, oursPlain),
                  added(threshold.peer, peerPlain), "gm -threshold, added");
    return 0;
}
