// Layer blend modes and two adjustment layers on one generated 4000 × 3000 pair, each run as
// a process that reads the pictures, renders the page and writes the result, beside the
// peer doing the same in one command: the modes `vips composite` has; threshold beside
// `gm convert -threshold`, and posterize beside `vips maplut` with the same four-level table
// (this GraphicsMagick has no posterize). Both sides read and write PPM, the plainest format
// both know.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include "CEffectLayerParams.h"
#include "ImageUtil.h"
#include "LargeImage.h"
#include "QImageEx.h"

#include <QApplication>
#include <QFile>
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

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args.first() == kChildSwitch)
        return render(args.mid(1));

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
