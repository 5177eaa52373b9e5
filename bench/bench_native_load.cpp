// Opening a native document of 10 layers of 4000 × 3000, against libvips reading the
// same layers as a deflate multi-page TIFF (`vips avg file.tif[n=-1]`) in the same run;
// and the load's peak memory over the raw pixels (4 bytes a pixel), measured in a child
// process of this program so each load starts from the same state.
#include "BenchSupport.h"

#include "CImageKindsCallback.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QFileInfo>

namespace {

constexpr int kLayers = 10;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kRawBytes = double(kLayers) * kWidth * kHeight * 4;

IFramework *startFramework(CImageKindsCallback &callback)
{
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    framework->setScreenSize(kWidth, kHeight);
    return framework;
}

void writeInputs(const QString &dir)
{
    CImageKindsCallback callback;
    IFramework *framework = startFramework(callback);
    IDocument *document = framework->createDocument(1, QString(), true);
    document->setDocumentSize(kWidth, kHeight);
    IVdPage *page = document->getCurrentPage();
    page->setPageSize(QSizeF(kWidth, kHeight));
    QStringList layers;
    for (int i = 0; i < kLayers; ++i) {
        const QImage layer = bench::photoLike(kWidth, kHeight, 100 + i);
        page->addObject(framework->createObjectFromImage(3, layer, -1, true, page), QPointF(0, 0), false, false);
        layers << dir + QStringLiteral("/layer%1.png").arg(i);
        layer.save(layers.last(), "png", 75);
    }
    if (document->saveToFile(dir + QStringLiteral("/layers.pvd"), 0, 0, false, false) != 1)
        qFatal("could not save the document");
    ReleaseFramework();
    if (bench::runPeerMs(QStringLiteral("gm"), QStringList{QStringLiteral("convert")} + layers
                             + QStringList{QStringLiteral("-compress"), QStringLiteral("zip"),
                                           dir + QStringLiteral("/layers.tif")})
        < 0)
        qFatal("could not write the TIFF");
}

// In the child: loads once, prints "ms peak-bytes-over-start".
int loadOnce(const QString &path)
{
    CImageKindsCallback callback;
    IFramework *framework = startFramework(callback);
    IDocument *document = framework->createDocument(1, QString(), true);
    const qint64 before = bench::peakRssBytes();
    const double ms = bench::timeMs([&] {
        if (!document->loadFile(path, true))
            qFatal("could not load %s", qPrintable(path));
    });
    std::printf("%f %lld\n", ms, bench::peakRssBytes() - before);
    ReleaseFramework();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--load-once")
        return loadOnce(QString::fromLocal8Bit(argv[2]));
    const QString dir = bench::scratchDir();
    if (!QFileInfo::exists(dir + QStringLiteral("/layers.pvd")) || !QFileInfo::exists(dir + QStringLiteral("/layers.tif")))
        writeInputs(dir);
    QVector<double> ours, peer, memory, ones;
    for (int i = 0; i < bench::pairCount(); ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--load-once"), dir + QStringLiteral("/layers.pvd")});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            qFatal("the loading child failed");
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        ours.append(figures.value(0).toDouble());
        memory.append(figures.value(1).toDouble() / kRawBytes);
        ones.append(1.0);
        peer.append(bench::runPeerMs(QStringLiteral("vips"),
                                     {QStringLiteral("avg"), dir + QStringLiteral("/layers.tif[n=-1]")}));
    }
    bench::report("native load 10 x 12 MPix", "ms", ours, peer, "vips reading the deflate TIFF");
    bench::report("native load peak memory", "raw", memory, ones, "the raw pixels");
    return 0;
}
