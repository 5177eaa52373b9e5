// Opens a layered file as the application opens it (text kept as text) and saves the document
// again through the engine's PSD writer, as File > Save As does; no window is built:
//   inkvane-psd-resave <in.psd> <out.psd>
// Exit 0 when saved; what the save could not keep is printed, one "told: " line each.
// Exit 1 with "cannot read <file>: <why>" when the file was refused, 3 when the save failed.
// Runs offscreen with its own empty home folder.
#include "CPsdDocumentWriter.h"
#include "CPsdPageBuilder.h"
#include "CVDAppInstance.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "PlatformPaths.h"
#include "PsdTextLayer.h"
#include "StartUp.h"
#include "psd/CPePsdParser.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 800;
constexpr double ScreenDpi = 96.0;

void say(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: inkvane-psd-resave <in.psd> <out.psd>\n");
        return 2;
    }
    // Nothing of a person's settings is read or written.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString in = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    const QString out = QFileInfo(QFile::decodeName(argv[2])).absoluteFilePath();
    QStandardPaths::setTestModeEnabled(true);
    PlatformPaths::setApplicationDirForTesting(QStringLiteral(INKVANE_RUNTIME_DIR));
    CVDAppInstance::GetInstance()->init();
    // As start-up sets the engine up.
    configureFramework(ScreenWidth, ScreenHeight, QSizeF(ScreenDpi, ScreenDpi));
    IFramework *framework = GetFramework();

    int status = 0;
    CPePsdParser parser;
    parser.setKeepStored(true);
    if (!parser.openPsd(in) || !parser.startReadData(true) || !parser.waitForRead()) {
        say(QStringLiteral("cannot read %1: %2").arg(in, parser.errorString().simplified()));
        status = 1;
    } else {
        IDocument *document = framework->createDocument(1, QString(), true);
        CPsdPageBuilder builder(framework);
        builder.setTextObjectMaker([&parser](IVdPage *, PSDLayerRecord *record, const QImageEx &picture) {
            return createPsdTextObject(record, &parser, picture);
        });
        if (!builder.populateDocument(document, &parser)) {
            say(QStringLiteral("cannot read %1: not opened").arg(in));
            status = 1;
        } else {
            CPsdDocumentWriter writer;
            if (!writer.savePage(document->getCurrentPage(), document->getDpi(), out)) {
                say(QStringLiteral("cannot write %1: %2").arg(out, writer.errorString()));
                status = 3;
            }
            for (const QString &loss : writer.losses())
                say(QStringLiteral("told: ") + loss.simplified());
        }
        framework->closeDocument(document);
    }
    for (const QString &file : parser.getTmpPatternFiles())
        QFile::remove(file);
    CVDAppInstance::ReleaseInstance();
    ReleaseFramework();
    return status;
}
