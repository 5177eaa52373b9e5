// The engine's distortion, relief and focus blur kernels on a 4000 × 3000 picture, each
// beside the peer tool doing the like work: both are processes that read the same TIFF
// and write a TIFF.
#include "BenchSupport.h"

#include "CImageEffect.h"
#include "ImageUtil.h"
#include "LargeImage.h"

#include <QDataStream>
#include <QGuiApplication>

namespace {

// Focus blur at 20 has its outer level at radius 20, three box passes of σ ≈ 7.
constexpr int kFocusBlur = 20;
// Given to vips as its sigma, so it has to be worked out again whenever kFocusBlur changes, or the
// two sides of the focus row no longer do like work.
constexpr int kFocusSigma = 7;

// The stream writes straight into the local array, and fill has run to its end before the array is
// returned, so callers only list the fields in order.
QByteArray block(const std::function<void(QDataStream &)> &fill)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    fill(out);
    return bytes;
}

// The names are those of the rows in main. "focus" has no test of its own: it reaches the last
// return, as would any name not matched above it.
QByteArray blockFor(const QByteArray &name)
{
    if (name == "spiral")
        return block([](QDataStream &o) { o << qint32(14) << QStringLiteral("spiral") << QString("") << 90.0; });
    if (name == "ripple")
        return block([](QDataStream &o) {
            // The stream writes each value at the width of its type, so the casts set the byte
            // layout. 40 and 10 are the pair the peer gets as 10x40, in the opposite order.
            o << qint32(13) << QStringLiteral("ripple") << QString("") << qint64(0) << qint64(40) << qint64(10)
              << qint32(1);
        });
    if (name == "spread")
        return block([](QDataStream &o) { o << qint32(12) << QStringLiteral("spread") << QString("") << qint32(5); });
    if (name == "relief")
        return block([](QDataStream &o) {
            o << qint32(21) << QStringLiteral("Image_Effect_3DGray") << QString("") << qint32(0);
        });
    // 25 percent each way: 1000 of 4000 columns and 750 of 3000 rows, the shifts the roll row
    // gives vips.
    if (name == "roll")
        return block([](QDataStream &o) { o << qint32(16) << QStringLiteral("roll") << QString("") << 25 << 25; });
    return block([](QDataStream &o) {
        // Without the cast to double the int constant would go out as four bytes instead of eight,
        // and every field after it would be read from the wrong place.
        o << qint32(20) << QStringLiteral("focus_blur") << QStringLiteral("confirm") << qint32(3)
          << double(kFocusBlur) << 0.5 << 0.5 << 0.3 << 0.5 << 0.5 << 0.0 << 0.0;
    });
}

// In the child: reads, applies and writes, as the peer does.
int runOnce(const QByteArray &name, const QString &in, const QString &out)
{
    QImage image = readImageBounded(in); // the engine's picture road
    if (image.isNull())
        return 1;
    convertOpaqueAware(image, QImage::Format_ARGB32);
    const CImageEffect effect = CImageEffect::fromCommand(blockFor(name));
    // The effect works on the image in place, so the save below writes its result.
    if (!effect.run(image, nullptr))
        return 1;
    return image.save(out, "tiff") ? 0 : 1;
}

struct Row
{
    const char *name;
    const char *title;
    const char *peerName;
    QString program;
    QStringList peerArgs; // %IN and %OUT are replaced
};

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QGuiApplication app(argc, argv);
    // Tested before anything is written: a child that went past this point would start the whole
    // benchmark again.
    if (argc == 5 && QByteArray(argv[1]) == "--once")
        return runOnce(QByteArray(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    const QString dir = bench::scratchDir();
    const QString in = dir + QStringLiteral("/filters-in.tif");
    // Written once, before the timed runs, and shared by all rows.
    if (!bench::photoLike(4000, 3000, 7).convertToFormat(QImage::Format_ARGB32).save(in, "tiff"))
        qFatal("could not write the input");
    const QString gm = QStringLiteral("gm"), vips = QStringLiteral("vips");
    const QList<Row> rows{
        {"spiral", "spiral 90 degrees, 12 MPix", "gm convert -swirl", gm,
         {"convert", "%IN", "-swirl", "90", "%OUT"}},
        {"ripple", "ripple 10 px over 40 px, 12 MPix", "gm convert -wave", gm,
         {"convert", "%IN", "-wave", "10x40", "%OUT"}},
        {"spread", "frosted glass 5 px, 12 MPix", "gm convert -spread", gm, {"convert", "%IN", "-spread", "5", "%OUT"}},
        {"relief", "relief, 12 MPix", "gm convert -emboss", gm, {"convert", "%IN", "-emboss", "1", "%OUT"}},
        {"roll", "roll a quarter, 12 MPix", "vips wrap", vips, {"wrap", "%IN", "%OUT", "--x", "1000", "--y", "750"}},
        {"focus", "focus blur confirm 20, 12 MPix", "vips gaussblur", vips,
         {"gaussblur", "%IN", "%OUT", QString::number(kFocusSigma)}},
    };
    for (const Row &row : rows) {
        const QString ours = dir + QStringLiteral("/filters-ours.tif");
        const QString theirs = dir + QStringLiteral("/filters-peer.tif");
        // A copy, because the rows are const and replaceInStrings edits the list itself.
        QStringList peerArgs = row.peerArgs;
        peerArgs.replaceInStrings(QStringLiteral("%IN"), in);
        peerArgs.replaceInStrings(QStringLiteral("%OUT"), theirs);
        const bench::Pairs pairs = bench::alternate(
            [&] { return bench::selfMs({QStringLiteral("--once"), QLatin1String(row.name), in, ours}); },
            [&] { return bench::processMs(row.program, peerArgs); });
        bench::report(row.title, "ms", pairs, row.peerName);
    }
    return 0;
}
