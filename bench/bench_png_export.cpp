// PNG export of a 12 MPix picture through the document saver, against
// `gm convert in.tif out.png` on the same picture in the same run; also the size of both files.
#include "BenchSupport.h"

#include "CImageKindsCallback.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = bench::scratchDir();
    const QImage picture = bench::photoLike(4000, 3000, 12).convertToFormat(QImage::Format_RGB32);
    const QString tif = dir + QStringLiteral("/export-in.tif");
    if (!picture.save(tif, "tiff"))
        qFatal("could not write %s", qPrintable(tif));

    CImageKindsCallback callback;
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    framework->setScreenSize(4000, 3000);
    IDocument *document = framework->createDocument(1, QString(), true);
    document->setDocumentSize(4000, 3000);
    IVdPage *page = document->getCurrentPage();
    page->setPageSize(QSizeF(4000, 3000));
    page->addObject(framework->createObjectFromImage(3, picture, -1, true, page), QPointF(0, 0), false, false);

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
    ReleaseFramework();
    return 0;
}
