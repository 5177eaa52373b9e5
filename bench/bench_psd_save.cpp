// Saving a page as a layered PSD file: the page made of the layers of the PSD benchmark's
// file (about 400 MB, ten 4000 × 3000 layers; bench/psd_read_write.sh writes it), saved
// with the PSD export, against ImageMagick writing the same file (`convert big.psd
// out.psd` minus its read, `convert big.psd null:`) in the same run. Ours also renders the
// page for the flattened picture, which ImageMagick copies from the file; the row says so.
//   bench_psd_save <big.psd>
#include "BenchEngine.h"
#include "BenchSupport.h"

#include "CPsdDocumentWriter.h"
#include "psd/CPePsdParser.h"

#include <QApplication>
#include <QFileInfo>

namespace {

constexpr double kDpi = 72.0;

// The file's pixel layers as pictures of the page, bottom first, in their places.
bool buildPage(bench::Engine &engine, const QString &path)
{
    CPePsdParser parser;
    if (!parser.openPsd(path) || !parser.startReadData(true) || !parser.waitForRead())
        return false;
    for (PSDLayerRecord *record : parser.getLayerInfo()->layers) {
        QImageEx *image = parser.getLayerImage(record->layerId);
        if (!image || image->isNull())
            continue;
        CVDRootObject *obj = engine.addImage(*image, QPointF(record->left, record->top));
        obj->setOtherParams(QStringLiteral("object_name"), record->name);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    if (argc != 2 || !QFileInfo::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: bench_psd_save <big.psd>\n");
        return 2;
    }
    const QString big = QString::fromLocal8Bit(argv[1]);
    CPePsdParser header;
    if (!header.openPsd(big))
        qFatal("cannot open %s", qPrintable(big));
    const QSize size(header.getPsdHeader()->width, header.getPsdHeader()->height);
    bench::Engine engine(size);
    if (!buildPage(engine, big))
        qFatal("cannot read the layers of %s", qPrintable(big));
    const QString dir = bench::scratchDir();
    const QString ours = dir + QStringLiteral("/psd-save-ours.psd");
    const QString theirs = dir + QStringLiteral("/psd-save-im.psd");

    const bench::Pairs pairs = bench::alternate(
        [&] {
            bool written = false;
            const double ms = bench::timeMs([&] { written = CPsdDocumentWriter().savePage(engine.page, kDpi, ours); });
            return written ? ms : -1.0;
        },
        [&] {
            const double read = bench::processMs(QStringLiteral("convert"), {big, QStringLiteral("null:")});
            const double copy = bench::processMs(QStringLiteral("convert"), {big, theirs});
            return read < 0 || copy < 0 ? -1.0 : copy - read;
        });
    bench::report("psd save of the opened page, 10 layers", "ms", pairs,
                  "convert out.psd minus read (ours renders its composite)");
    return pairs.ours.isEmpty() ? 1 : 0;
}
