// The layered-document commands alone, so that timing them measures the reader and writer
// rather than the start of a large program:
//   inkvane-psd info <file> [--composite-only] [--pixels]
//   inkvane-psd copy <in> <out> [--cmyk] [--zip]   (through a document, as psd-copy)
#include "CImageKindsCallback.h"
#include "FileNameCodec.h"
#include "Framework.h"
#include "IFramework.h"
#include "PsdCommands.h"
#include "PsdCopyCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: inkvane-psd info <file> [--composite-only] [--pixels]\n"
                           "       inkvane-psd copy <in> <out> [--cmyk] [--zip]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    FileNameCodec::install();
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("info")) {
        QCoreApplication app(argc, argv);
        const int result = PsdCommands::info(app.arguments().mid(2));
        return result == 2 ? usage() : result;
    }
    if (command != QLatin1String("copy"))
        return usage();
    // A copy goes through a document, whose pages draw with the window system's classes.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CImageKindsCallback callback;
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    const int result = PsdCopyCommand::run(framework, app.arguments().mid(2));
    ReleaseFramework();
    return result == 2 ? usage() : result;
}
