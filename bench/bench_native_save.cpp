// Saving a native document of 10 layers of 4000 × 3000, against libvips writing the same
// layers as a deflate multi-page TIFF (`vips tiffsave … --compression deflate`) in the same
// run; and the save's peak memory over the raw pixels (4 bytes a pixel), the document's
// own pixels included, measured in a child process of this program.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kLayers = 10;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kRawBytes = double(kLayers) * kWidth * kHeight * 4;

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// In the child: builds the document, saves it once, prints "ms peak-bytes".
int saveOnce(const QString &path)
{
    const qint64 start = statusBytes("VmRSS");
    bench::Engine engine(QSize(kWidth, kHeight));
    for (int i = 0; i < kLayers; ++i)
        engine.addImage(bench::photoLike(kWidth, kHeight, 100 + i));
    // Only the save's own high-water mark counts.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        qFatal("cannot reset the peak memory figure");
    reset.close();
    const double ms = bench::timeMs([&] {
        if (engine.document->saveToFile(path, 0, 0, false, false) != 1)
            qFatal("could not save %s", qPrintable(path));
    });
    std::printf("%f %lld\n", ms, statusBytes("VmHWM") - start);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--save-once")
        return saveOnce(QString::fromLocal8Bit(argv[2]));
    const QString dir = bench::scratchDir();
    const QString stacked = dir + QStringLiteral("/layers-stacked.v");
    if (!QFileInfo::exists(stacked)) {
        QStringList layers;
        for (int i = 0; i < kLayers; ++i) {
            layers << dir + QStringLiteral("/save-layer%1.png").arg(i);
            bench::photoLike(kWidth, kHeight, 100 + i).convertToFormat(QImage::Format_ARGB32).save(layers.last(), "png", 75);
        }
        if (bench::processMs(QStringLiteral("vips"), {QStringLiteral("arrayjoin"), layers.join(' '), stacked,
                                                      QStringLiteral("--across"), QStringLiteral("1")})
            < 0)
            qFatal("could not stack the layers");
    }
    QVector<double> ours, peer, memory, ones;
    for (int i = 0; i < bench::pairCount(); ++i) {
        const QList<double> figures =
            bench::childFigures({QStringLiteral("--save-once"), dir + QStringLiteral("/saved.pvd")});
        ours.append(figures.value(0));
        memory.append(figures.value(1) / kRawBytes);
        ones.append(1.0);
        peer.append(bench::processMs(QStringLiteral("vips"),
                                     {QStringLiteral("tiffsave"), stacked, dir + QStringLiteral("/saved.tif"),
                                      QStringLiteral("--compression"), QStringLiteral("deflate"),
                                      QStringLiteral("--page-height"), QString::number(kHeight)}));
    }
    bench::report("native save 10 x 12 MPix", "ms", ours, peer, "vips writing a deflate TIFF");
    bench::report("native save peak memory", "raw", memory, ones, "the raw pixels");
    return 0;
}
