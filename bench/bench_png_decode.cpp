// PNG decode of a 12 MPix picture through the engine's loader, against `vips copy in.png
// out.v` on the same file in the same run; both sides are processes that decode, then write
// the raw pixels: an 8-bit photo that Qt's reader decodes, and a 16-bit colour picture with
// a transparency colour that goes through libpng.
#include "BenchSupport.h"
#include "PictureFixtures.h"
#include "QImageEx.h"

#include <QFile>
#include <QGuiApplication>

namespace {

constexpr char kDecodeSide[] = "--decode";

// Our side as a child process: decode, then write the pixels as they are.
int decodeAndWrite(const QString &png, const QString &out)
{
    QImageEx image;
    if (!image.load(png))
        return 1;
    const QImage pixels = image.toImage();
    QFile file(out);
    const auto size = static_cast<qint64>(pixels.sizeInBytes());
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(pixels.constBits()), size) != size)
        return 1;
    return 0;
}

// The peer converts to 8 bits per channel as our loader does (for an 8-bit file a plain copy).
void row(const char *name, const QString &png, const QString &dir, bool deep)
{
    const QString ourOut = dir + QStringLiteral("/decode-ours.raw");
    const QString peerOut = dir + QStringLiteral("/decode-vips.v");
    const bench::Pairs pairs =
        bench::alternate([&] { return bench::selfMs({QString::fromLatin1(kDecodeSide), png, ourOut}); },
                         [&] {
                             return bench::processMs(QStringLiteral("vips"),
                                                     deep ? QStringList{QStringLiteral("colourspace"), png, peerOut,
                                                                        QStringLiteral("srgb")}
                                                          : QStringList{QStringLiteral("copy"), png, peerOut});
                         });
    bench::report(name, "ms", pairs, deep ? "vips colourspace in.png out.v srgb (to 8 bits)" : "vips copy in.png out.v");
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QGuiApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kDecodeSide) == 0)
        return decodeAndWrite(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    constexpr int w = 4000, h = 3000;
    const QString dir = bench::scratchDir();

    const QString photo = dir + QStringLiteral("/decode-photo.png");
    if (!bench::photoLike(w, h, 7).convertToFormat(QImage::Format_RGB32).save(photo, "png"))
        qFatal("could not write %s", qPrintable(photo));
    row("PNG decode 12 MPix", photo, dir, false);

    const QString keyed = dir + QStringLiteral("/decode-keyed16.png");
    QFile file(keyed);
    const QByteArray bytes = PictureFixtures::deepColourPng(w, h, false, 0);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(keyed));
    file.close();
    row("PNG decode 12 MPix 16-bit key", keyed, dir, true);
    return 0;
}
