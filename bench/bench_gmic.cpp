// The G'MIC dialogs' lines on one 4000 x 3000 picture: our in-process bridge (read the
// file, run the line, write the pixels) beside Debian's `gmic` running the same line on the
// same file in the same run (`gmic in.png <line> -o out.cimg`). Both sides are processes.
#include "BenchSupport.h"
#include "ImageUtil.h"
#include "fx/GmicRunner.h"

#include <QFile>
#include <QGuiApplication>

namespace {

constexpr char kRunSide[] = "--run";

// The dialogs' default lines.
const char *const kLines[][2] = {
    {"add noise", "noise 10,0"},
    {"reduce noise", "bilateral 10,20"},
    {"brush smudge", "smooth 60,0.16,0.63,0.6,1.1"},
    {"coloured pencil", "fx_pencilbw 0.3,60,30,0.5"},
    {"tricolour poster", "quantize 3,1,1"},
    {"halftone", "halftone 5,8,8,5,0.1"},
    {"square lattice", "imagegrid 10,10"},
    {"repair document", "normalize_local 2,6,5,24,1,0,255"},
    {"stereographic projection", "fx_project_stereographic 0,50,50,50,75,0,0,0,0,0,50,50"},
    {"linear blur", "fx_blur_linear 10,0.5,0,0,1,7,0"},
    {"radial blur", "fx_blur_angular 2,50,50,0,0,7,0"},
    {"circle transform", "fx_circle_transform 50,50,75,50,-2,-2,0,1,3,1"},
};

// Our side as a child process.
int runLine(const QString &png, const QString &line, const QString &out)
{
    QImage pixels = readImageBounded(png).convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull() || !GmicRunner::run(pixels, line, nullptr))
        return 1;
    QFile file(out);
    const auto size = static_cast<qint64>(pixels.sizeInBytes());
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(pixels.constBits()), size) != size)
        return 1;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QGuiApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], kRunSide) == 0)
        return runLine(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    constexpr int w = 4000, h = 3000;
    const QString dir = bench::scratchDir();
    const QString photo = dir + QStringLiteral("/gmic-photo.png");
    if (!bench::photoLike(w, h, 11).save(photo, "png"))
        qFatal("could not write %s", qPrintable(photo));
    const QString ourOut = dir + QStringLiteral("/gmic-ours.raw");
    const QString peerOut = dir + QStringLiteral("/gmic-peer.cimg");
    for (const auto &entry : kLines) {
        const QString line = QString::fromLatin1(entry[1]);
        QStringList peerArgs{photo};
        peerArgs += line.split(QLatin1Char(' '));
        peerArgs += {QStringLiteral("-o"), peerOut};
        const bench::Pairs pairs = bench::alternate(
            [&] { return bench::selfMs({QString::fromLatin1(kRunSide), photo, line, ourOut}); },
            [&] { return bench::processMs(QStringLiteral("gmic"), peerArgs); });
        const QByteArray row = QByteArray("G'MIC ") + entry[0] + " 12 MPix";
        bench::report(row.constData(), "ms", pairs, "gmic in.png <line> -o out.cimg (ours always RGBA)");
    }
    return 0;
}
