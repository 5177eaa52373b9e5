// PNG export of a 12 MPix picture through the document saver, against
// `gm convert in.tif out.png` on the same picture in the same run; also the size of both files.
#include "BenchEngine.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    const QString dir = bench::scratchDir();
    const QImage picture = bench::photoLike(4000, 3000, 12).convertToFormat(QImage::Format_RGB32);
    const QString tif = dir + QStringLiteral("/export-in.tif");
    if (!picture.save(tif, "tiff"))
        qFatal("could not write %s", qPrintable(tif));

    bench::Engine engine(QSize(4000, 3000));
    engine.addImage(picture);
    IDocument *document = engine.document;

    const QString ourPng = dir + QStringLiteral("/export-ours.png");
    const QString peerPng = dir + QStringLiteral("/export-gm.png");
    QVector<double> ours, peer, ourSize, peerSize;
    for (int i = 0; i < bench::pairCount(); ++i) {
        ours.append(bench::timeMs([&] {
            if (document->saveToFile(ourPng, 0, 0, false, false) != 1)
                qFatal("export failed");
        }));
        peer.append(bench::runPeerMs(QStringLiteral("gm"), {QStringLiteral("convert"), tif, peerPng}));
        ourSize.append(QFileInfo(ourPng).size() / 1e6);
        peerSize.append(QFileInfo(peerPng).size() / 1e6);
    }
    bench::report("PNG export 12 MPix", "ms", ours, peer, "gm convert in.tif out.png");
    bench::report("PNG export 12 MPix size", "MB", ourSize, peerSize, "gm's file");
    return 0;
}
