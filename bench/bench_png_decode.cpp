// PNG decode of a 12 MPix picture through the engine's loader, against `vips copy in.png
// out.v` (decode, then a raw write) on the same file in the same run: an 8-bit photo that
// Qt's reader decodes, and a 16-bit colour picture with a transparency colour that goes
// through libpng.
#include "BenchSupport.h"
#include "PictureFixtures.h"
#include "QImageEx.h"

#include <QFile>
#include <QGuiApplication>

namespace {

void row(const char *name, const QString &png, const QString &dir)
{
    const QString peerOut = dir + QStringLiteral("/decode-vips.v");
    QVector<double> ours, peer;
    for (int i = 0; i < bench::pairCount(); ++i) {
        ours.append(bench::timeMs([&] {
            QImageEx image;
            if (!image.load(png))
                qFatal("decode failed: %s", qPrintable(png));
        }));
        peer.append(bench::runPeerMs(QStringLiteral("vips"), {QStringLiteral("copy"), png, peerOut}));
    }
    bench::report(name, "ms", ours, peer, "vips copy in.png out.v");
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QGuiApplication app(argc, argv);
    constexpr int w = 4000, h = 3000;
    const QString dir = bench::scratchDir();

    const QString photo = dir + QStringLiteral("/decode-photo.png");
    if (!bench::photoLike(w, h, 7).convertToFormat(QImage::Format_RGB32).save(photo, "png"))
        qFatal("could not write %s", qPrintable(photo));
    row("PNG decode 12 MPix", photo, dir);

    const QString keyed = dir + QStringLiteral("/decode-keyed16.png");
    QFile file(keyed);
    const QByteArray bytes = PictureFixtures::deepColourPng(w, h, false, 0);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(keyed));
    file.close();
    row("PNG decode 12 MPix 16-bit key", keyed, dir);
    return 0;
}
