// Opening a layered file as a document through the window's road (the read under its
// progress dialog, then one object per layer) beside ImageMagick and libvips reading the
// same file. bench/psd_read_write.sh runs it on its 100 MB file.
#include "BenchSupport.h"

#include "CPsdLoaderHelper.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "Framework.h"
#include "IFramework.h"
#include "PlatformPaths.h"
#include "StartUp.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

// The application's quit order needs the window's view release.
struct BenchWindow : CVDMainWindow {
    using CVDMainWindow::releaseQmlViews;
};

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenQuick();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_open_psd <file.psd>\n");
        return 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir work;
    QStandardPaths::setTestModeEnabled(true);
    PlatformPaths::setApplicationDirForTesting(QStringLiteral(INKVANE_RUNTIME_DIR));
    CreateFramework(0);
    CVDAppInstance::GetInstance()->init();
    registerQmlTypes();
    auto window = std::make_unique<BenchWindow>();
    window->buildEditPages();
    window->show();
    // The progress dialog closes itself once the read has ended: nothing to answer.
    const auto ours = [&] {
        const int before = window->framework()->getDocuments().size();
        const double ms = bench::timeMs([&] { CPsdLoaderHelper(window.get()).loadPsdFile(path); });
        const bool opened = window->framework()->getDocuments().size() == before + 1;
        window->closeDocument(before, true);
        return opened ? ms : -1.0;
    };
    const bench::Pairs convert = bench::alternate(
        ours, [&] { return bench::processMs(QStringLiteral("convert"), {path, QStringLiteral("null:")}); });
    bench::report("psd open as a document (about 400 MB)", "ms", convert, "convert big.psd null:");
    const bench::Pairs vips = bench::alternate(ours, [&] {
        return bench::processMs(QStringLiteral("vips"),
                                {QStringLiteral("copy"), path, work.filePath(QStringLiteral("x.v"))});
    });
    bench::report("psd open as a document (about 400 MB)", "ms", vips,
                  "vips copy big.psd x.v (vips reads PSD through ImageMagick)");
    // As the application's quit does: the QML views go before the services they read.
    window->releaseQmlViews();
    CVDAppInstance::ReleaseInstance();
    ReleaseFramework();
    window.reset();
    return 0;
}
