// The engine's blur of a 25 MPix picture at radius 15 (three box passes of σ ≈ 5.5),
// against `vips gaussblur … 5` on the same picture in the same run (vips' own format, so
// its reading and writing cost little).
#include "BenchSupport.h"

#include "ImageBlur.h"

#include <QGuiApplication>

namespace {
constexpr int kRadius = 15;
constexpr int kSigma = 5;
} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QGuiApplication app(argc, argv);
    const QString dir = bench::scratchDir();
    const QImage picture = bench::photoLike(5000, 5000, 25);
    const QString tif = dir + QStringLiteral("/blur-in.tif");
    const QString v = dir + QStringLiteral("/blur-in.v");
    // Four bands for vips as well: the engine blurs all four channels.
    if (!picture.convertToFormat(QImage::Format_ARGB32).save(tif, "tiff")
        || bench::runPeerMs(QStringLiteral("vips"), {QStringLiteral("copy"), tif, v}) < 0)
        qFatal("could not write the input");
    QVector<double> ours, vips;
    for (int i = 0; i < bench::pairCount(); ++i) {
        QImage copy = picture.copy();
        ours.append(bench::timeMs([&] { boxBlurImage(copy, kRadius); }));
        vips.append(bench::runPeerMs(QStringLiteral("vips"), {QStringLiteral("gaussblur"), v,
                                                              dir + QStringLiteral("/blur-out.v"),
                                                              QString::number(kSigma)}));
    }
    bench::report("blur 25 MPix sigma 5", "ms", ours, vips, "vips gaussblur");
    return 0;
}
