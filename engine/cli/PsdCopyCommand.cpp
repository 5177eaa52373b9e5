#include "PsdCopyCommand.h"

#include "CPsdDocumentWriter.h"
#include "CPsdPageBuilder.h"
#include "IDocument.h"
#include "IFramework.h"
#include "psd/CPePsdParser.h"
#include "psd/PsdChannelCodec.h"

#include <QFile>
#include <QTextStream>

#include <memory>

namespace PsdCopyCommand {

namespace {

// The document's colour space for CMYK.
constexpr int kCmykDocument = 1;

} // namespace

int run(IFramework *framework, const QStringList &args)
{
    if (args.size() < 2 || !framework)
        return 2;
    const QStringList options = args.mid(2);
    for (const QString &option : options)
        if (option != QLatin1String("--cmyk") && option != QLatin1String("--zip"))
            return 2;
    auto parser = std::make_unique<CPePsdParser>();
    if (!CPsdPageBuilder::openFile(*parser, args.at(0)) || !parser->startReadData(true) || !parser->waitForRead()) {
        QTextStream(stderr) << "cannot read " << args.at(0) << ": " << parser->errorString() << "\n";
        return 1;
    }
    for (const QString &warning : parser->warnings())
        QTextStream(stderr) << args.at(0) << ": " << warning << "\n";
    const PSDHeader *header = parser->getPsdHeader();
    framework->setScreenSize(int(header->width), int(header->height));
    IDocument *document = framework->createDocument(1, QString(), true);
    const bool opened = CPsdPageBuilder(framework).populateDocument(document, parser.get());
    // The read's pattern files serve the document while it is open.
    const QStringList patternFiles = parser->getTmpPatternFiles();
    // The document holds what it shows, as the window's does once a file is open: the
    // reader's pictures go before the write.
    parser.reset();
    int result = 0;
    if (!opened) {
        QTextStream(stderr) << "cannot read " << args.at(0) << ": no page\n";
        result = 1;
    } else {
        if (options.contains(QLatin1String("--cmyk"))) {
            document->setColorSpace(kCmykDocument);
            document->setCmykProfile(true);
        }
        CPsdDocumentWriter writer;
        if (options.contains(QLatin1String("--zip")))
            writer.setChannelCompression(PsdChannelCodec::Zip);
        if (writer.savePage(document->getCurrentPage(), document->getDpi(), args.at(1))) {
            for (const QString &loss : writer.losses())
                QTextStream(stderr) << args.at(1) << ": " << loss << "\n";
        } else {
            QTextStream(stderr) << "cannot write " << args.at(1) << ": " << writer.errorString() << "\n";
            result = 1;
        }
    }
    framework->closeDocument(document);
    for (const QString &file : patternFiles)
        QFile::remove(file);
    return result;
}

} // namespace PsdCopyCommand
