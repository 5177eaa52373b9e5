// The layered-document commands alone, linked against the imaging library only, so that
// timing them measures the reader and writer rather than the start of a large program:
//   inkvane-psd info <file> [--composite-only]
//   inkvane-psd copy <in> <out> [--cmyk] [--zip]
#include "FileNameCodec.h"
#include "PsdCommands.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    FileNameCodec::install();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    const int result = command == QLatin1String("info")   ? PsdCommands::info(args.mid(1))
                       : command == QLatin1String("copy") ? PsdCommands::copy(args.mid(1))
                                                          : 2;
    if (result == 2)
        QTextStream(stderr) << "usage: inkvane-psd info <file> [--composite-only]\n"
                               "       inkvane-psd copy <in> <out> [--cmyk] [--zip]\n";
    return result;
}
