// The engine's blur of a 25 MPix picture at radius 15 (three box passes of σ ≈ 5.5),
// against `vips gaussblur … 5`: both are processes that read the same TIFF and write a TIFF.
#include "BenchSupport.h"

#include "ImageBlur.h"

#include <QGuiApplication>

namespace {
constexpr int kRadius = 15;
constexpr int kSigma = 5;

// In the child: reads, blurs and writes, as the peer does.
int blurOnce(const QString &in, const QString &out)
{
    QImage image(in);
    if (image.isNull())
        return 1;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    boxBlurImage(image, kRadius);
    return image.save(out, "tiff") ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--blur-once")
        return blurOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString dir = bench::scratchDir();
    const QString in = dir + QStringLiteral("/blur-in.tif");
    // Four bands for vips as well: the engine blurs all four channels.
    if (!bench::photoLike(5000, 5000, 25).convertToFormat(QImage::Format_ARGB32).save(in, "tiff"))
        qFatal("could not write the input");
    const bench::Pairs pairs = bench::alternate(
        [&] { return bench::selfMs({QStringLiteral("--blur-once"), in, dir + QStringLiteral("/blur-ours.tif")}); },
        [&] {
            return bench::processMs(QStringLiteral("vips"), {QStringLiteral("gaussblur"), in,
                                                             dir + QStringLiteral("/blur-vips.tif"),
                                                             QString::number(kSigma)});
        });
    bench::report("blur 25 MPix sigma 5, tif to tif", "ms", pairs, "vips gaussblur");
    return 0;
}
