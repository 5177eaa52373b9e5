// PNG export of a 12 MPix picture through the document saver, against
// `gm convert in.tif out.png`: both are processes that read the same TIFF and write a PNG.
// Also the size of both files.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// In the child: reads the picture into a document and exports it, as the peer converts.
int exportOnce(const QString &in, const QString &out)
{
    const QImage picture(in);
    if (picture.isNull())
        return 1;
    bench::Engine engine(picture.size());
    engine.addImage(picture);
    return engine.document->saveToFile(out, 0, 0, false, false) == 1 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--export-once")
        return exportOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString dir = bench::scratchDir();
    const QString tif = dir + QStringLiteral("/export-in.tif");
    if (!bench::photoLike(4000, 3000, 12).convertToFormat(QImage::Format_RGB32).save(tif, "tiff"))
        qFatal("could not write %s", qPrintable(tif));

    const QString ourPng = dir + QStringLiteral("/export-ours.png");
    const QString peerPng = dir + QStringLiteral("/export-gm.png");
    const bench::Pairs pairs = bench::alternate(
        [&] { return bench::selfMs({QStringLiteral("--export-once"), tif, ourPng}); },
        [&] { return bench::processMs(QStringLiteral("gm"), {QStringLiteral("convert"), tif, peerPng}); });
    bench::report("PNG export 12 MPix, tif to png", "ms", pairs, "gm convert in.tif out.png");
    bench::report("PNG export 12 MPix, file size", "MB", {QFileInfo(ourPng).size() / 1e6},
                  {QFileInfo(peerPng).size() / 1e6}, "gm's file");
    return 0;
}
