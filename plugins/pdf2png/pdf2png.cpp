// Renders PDF pages as numbered PNG files. Encrypted or broken documents write nothing.
#include "ImageLimits.h"
#include "WriteFailure.h"

#include <poppler-qt5.h>

#include <QElapsedTimer>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Turns one page or a whole PDF into PNG files. Both exported functions check the resolution, open
// the document, check its page count and hand the pages to one shared routine, which checks the
// size, renders under a time limit and saves. For a whole document the calling thread and a few
// helpers draw page indexes from a shared atomic counter, so a slow page holds up just its own
// worker. A page that fails is skipped and is missing from the returned count.
constexpr int kMaxPages = 5000;
constexpr int kMaxWorkers = 4;
constexpr int kMinDpi = 1;
constexpr int kMaxDpi = 1200;
constexpr double kPointsPerInch = 72.0;
// The renderer's bitmap and the picture made from it.
constexpr int kRenderBytesPerPixel = 8;
// A page that takes longer is given up, so a hostile file cannot hold a batch for minutes.
constexpr qint64 kPageTimeLimitMs = 20000;

// Poppler polls this while rendering, and true abandons the page. The closure carries the address
// of renderPage's clock; without one the page is not cut short.
bool pastDeadline(const QVariant &closure)
{
    const auto *clock = static_cast<const QElapsedTimer *>(closure.value<void *>());
    return clock && clock->elapsed() > kPageTimeLimitMs;
}

std::unique_ptr<Poppler::Document> openDocument(const QString &path)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    // A document still locked needs a password, and is treated like one that did not load.
    if (!document || document->isLocked())
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

bool renderPage(Poppler::Document &document, const QString &pdf, int index, const QString &target, int dpi)
{
    std::unique_ptr<Poppler::Page> page(document.page(index));
    if (!page)
        return false;
    const QSizeF points = page->pageSizeF();
    // Points to pixels, rounded up: 595 points at 150 dpi make 1239.58, so 1240 pixels.
    const double w = std::ceil(points.width() * dpi / kPointsPerInch);
    const double h = std::ceil(points.height() * dpi / kPointsPerInch);
    // The negated test also refuses NaN. The sizes stay doubles until their range is known, as
    // casting a huge double to qint64 is undefined.
    if (!(w >= 1 && h >= 1 && w <= ImageLimits::kMaxSide && h <= ImageLimits::kMaxSide)
        || !ImageLimits::allowed(qint64(w), qint64(h), kRenderBytesPerPixel)) {
        qWarning().noquote() << ImageLimits::refusal(QStringLiteral("%1 page %2").arg(pdf).arg(index + 1),
                                                     qint64(qMax(0.0, qMin(w, 1e12))), qint64(qMax(0.0, qMin(h, 1e12))),
                                                     kRenderBytesPerPixel);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    const QImage image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                                             pastDeadline, QVariant::fromValue(static_cast<void *>(&clock)));
    // Checked again after rendering, so that a picture cut short by the callback is not saved as a
    // whole page.
    if (image.isNull() || clock.elapsed() > kPageTimeLimitMs)
        return false;
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && WriteFailure::commit(file);
}

QString pageName(const QString &folder, const QString &base, int number)
{
    return QStringLiteral("%1/%2_%3.png").arg(folder, base).arg(number);
}

} // namespace

// Returns the number of pages written.
extern "C" Q_DECL_EXPORT int pdf2png(QString pdf, QString base, QString folder, int first, int dpi)
{
    if (dpi < kMinDpi || dpi > kMaxDpi)
        return 0;
    const std::unique_ptr<Poppler::Document> document = openDocument(pdf);
    if (!document)
        return 0;
    const int pages = document->numPages();
    if (pages <= 0 || pages > kMaxPages)
        return 0;
    // Pages render side by side, each worker on a document of its own (one document is not
    // safe to render from two threads).
    const int workers = std::max(1, std::min({QThread::idealThreadCount(), kMaxWorkers, pages}));
    std::atomic<int> next{0};
    std::atomic<int> written{0};
    // The atomic increment gives each index to exactly one worker.
    const auto work = [&](Poppler::Document &own) {
        for (int i = next++; i < pages; i = next++) {
            if (renderPage(own, pdf, i, pageName(folder, base, first + i), dpi))
                ++written;
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread is a worker too. A helper that cannot open its
    // document quits, and the others take the pages.
    for (int w = 1; w < workers; ++w) {
        threads.emplace_back([&] {
            if (const std::unique_ptr<Poppler::Document> own = openDocument(pdf))
                work(*own);
        });
    }
    work(*document);
    // The threads use this function's locals by reference, so they must end before it returns.
    for (std::thread &thread : threads)
        thread.join();
    return written;
}

// Renders the page at index (from 0) as base + "_" + (index + 1) + ".png".
extern "C" Q_DECL_EXPORT int getIndexImage(QString pdf, QString base, QString folder, int index, int dpi)
{
    if (dpi < kMinDpi || dpi > kMaxDpi)
        return 0;
    const std::unique_ptr<Poppler::Document> document = openDocument(pdf);
    if (!document || index < 0 || index >= document->numPages() || document->numPages() > kMaxPages)
        return 0;
    return renderPage(*document, pdf, index, pageName(folder, base, index + 1), dpi) ? 1 : 0;
}
