// Renders PDF pages as numbered PNG files. Encrypted or broken documents write nothing.
#include <poppler-qt5.h>

#include <QImage>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace {

constexpr int kMaxPages = 5000;
constexpr int kMinDpi = 1;
constexpr int kMaxDpi = 1200;
constexpr double kPointsPerInch = 72.0;
constexpr int kMaxSide = 20000;
constexpr qint64 kMaxPixels = qint64(200) * 1000 * 1000;

std::unique_ptr<Poppler::Document> openDocument(const QString &path)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->isLocked())
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

bool renderPage(Poppler::Document &document, int index, const QString &target, int dpi)
{
    std::unique_ptr<Poppler::Page> page(document.page(index));
    if (!page)
        return false;
    const QSizeF points = page->pageSizeF();
    const double w = points.width() * dpi / kPointsPerInch;
    const double h = points.height() * dpi / kPointsPerInch;
    if (!(w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= double(kMaxPixels)))
        return false;
    const QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull())
        return false;
    QSaveFile file(target);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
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
    int written = 0;
    for (int i = 0; i < pages; ++i) {
        if (renderPage(*document, i, pageName(folder, base, first + i), dpi))
            ++written;
    }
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
    return renderPage(*document, index, pageName(folder, base, index + 1), dpi) ? 1 : 0;
}
