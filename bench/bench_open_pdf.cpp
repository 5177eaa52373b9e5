// Opening a 20-page PDF through the PDF road (rasteriser at 300 dpi, then each page picture
// loaded) beside pdftoppm rendering the same file to PNG at the same resolution.
#include "BenchSupport.h"
#include "PdfPlugin.h"
#include "ScopedPlugin.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace bench;

namespace {

constexpr int Pages = 20;
// An A4 page at this resolution is about 2480 × 3508 pixels, some 8.7 megapixels to rasterise,
// encode and decode.
constexpr int Dpi = 300;

// False when a page cannot be started or the painter cannot finish. The hue steps by 17 a page, up
// to 19 × 17 = 323, so no two pages share a fill.
bool writePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one painter unit is one point, so the coordinates below are in points.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < Pages; ++page) {
        // The writer begins with its first page open; a new one is asked for only from the second
        // on, or the file would start blank.
        if (page > 0 && !writer.newPage())
            return false;
        painter.fillRect(QRectF(40, 40, 500, 300), QColor::fromHsv(page * 17 % 360, 160, 220));
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        for (int line = 0; line < 30; ++line)
            painter.drawText(QPointF(50, 380 + line * 14), QStringLiteral("Page %1, line %2: the quick brown fox").arg(page + 1).arg(line));
        painter.drawEllipse(QRectF(300, 60, 200, 200));
    }
    return painter.end();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform while the application object is constructed, so this has to come
    // first.
    useOffscreen();
    QGuiApplication app(argc, argv);
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("pages.pdf"));
    if (!work.isValid() || !writePdf(pdf))
        return 1;
    // The benchmarks are not beside the run-time folder's plug-ins.
    if (!qEnvironmentVariableIsSet("INKVANE_PLUGIN_DIR"))
        qputenv("INKVANE_PLUGIN_DIR", INKVANE_RUNTIME_DIR "/plugins");
    ScopedPlugin rasteriser(PdfPlugin::FileName);
    const auto rasterise = rasteriser.entry<PdfPlugin::Render>(PdfPlugin::RenderPages);
    if (!rasterise) {
        std::fprintf(stderr, "the rasteriser did not load\n");
        return 1;
    }
    // Empties and remakes the folder before the clock starts, so pages left by an earlier run are
    // neither listed nor timed.
    const auto fresh = [&work](const QString &name) {
        QDir folder(work.filePath(name));
        folder.removeRecursively();
        QDir().mkpath(folder.path());
        return folder.path();
    };
    const Pairs pairs = alternate(
        [&] {
            const QString folder = fresh(QStringLiteral("ours"));
            return timeMs([&] {
                rasterise(pdf, QStringLiteral("1"), folder, 1, Dpi);
                // Each picture is decoded and dropped at once, so the pages are never all held
                // together.
                for (const QFileInfo &page : QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files))
                    QImage(page.filePath());
            });
        },
        [&] {
            const QString folder = fresh(QStringLiteral("peer"));
            // This time includes starting the process, while our plug-in is loaded before any
            // timing.
            return processMs(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-png"), pdf, folder + QStringLiteral("/p")});
        });
    report("open a 20-page PDF at 300 dpi", "ms", pairs, "pdftoppm -r 300 -png");
    return 0;
}
