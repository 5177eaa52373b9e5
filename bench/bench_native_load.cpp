// Opening a native document of 10 layers of 4000 × 3000, against libvips reading the
// same layers as a deflate multi-page TIFF (`vips avg file.tif[n=-1]`) in the same run;
// and the load's peak memory over the raw pixels (4 bytes a pixel), measured in a child
// process of this program so each load starts from the same state.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QFileInfo>

namespace {

constexpr int kLayers = 10;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kRawBytes = double(kLayers) * kWidth * kHeight * 4;

void writeInputs(const QString &dir)
{
    QStringList layers;
    {
        bench::Engine engine(QSize(kWidth, kHeight));
        for (int i = 0; i < kLayers; ++i) {
            const QImage layer = bench::photoLike(kWidth, kHeight, 100 + i);
            engine.addImage(layer);
            layers << dir + QStringLiteral("/layer%1.png").arg(i);
            layer.save(layers.last(), "png", 75);
        }
        if (engine.document->saveToFile(dir + QStringLiteral("/layers.pvd"), 0, 0, false, false) != 1)
            qFatal("could not save the document");
    }
    if (bench::processMs(QStringLiteral("gm"), QStringList{QStringLiteral("convert")} + layers
                             + QStringList{QStringLiteral("-compress"), QStringLiteral("zip"),
                                           dir + QStringLiteral("/layers.tif")})
        < 0)
        qFatal("could not write the TIFF");
}

// In the child: loads once, prints "ms peak-bytes-over-start".
int loadOnce(const QString &path)
{
    bench::Engine engine(QSize(kWidth, kHeight));
    const qint64 before = bench::peakRssBytes();
    const double ms = bench::timeMs([&] {
        if (!engine.document->loadFile(path, true))
            qFatal("could not load %s", qPrintable(path));
    });
    std::printf("%f %lld\n", ms, bench::peakRssBytes() - before);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--load-once")
        return loadOnce(QString::fromLocal8Bit(argv[2]));
    const QString dir = bench::scratchDir();
    if (!QFileInfo::exists(dir + QStringLiteral("/layers.pvd")) || !QFileInfo::exists(dir + QStringLiteral("/layers.tif")))
        writeInputs(dir);
    QVector<double> ours, peer, memory, ones;
    for (int i = 0; i < bench::pairCount(); ++i) {
        const QList<double> figures =
            bench::childFigures({QStringLiteral("--load-once"), dir + QStringLiteral("/layers.pvd")});
        ours.append(figures.value(0));
        memory.append(figures.value(1) / kRawBytes);
        ones.append(1.0);
        peer.append(bench::processMs(QStringLiteral("vips"),
                                     {QStringLiteral("avg"), dir + QStringLiteral("/layers.tif[n=-1]")}));
    }
    bench::report("native load 10 x 12 MPix", "ms", ours, peer, "vips reading the deflate TIFF (a whole process; ours in one)");
    bench::report("native load peak memory", "raw", memory, ones, "the raw pixels");
    return 0;
}
