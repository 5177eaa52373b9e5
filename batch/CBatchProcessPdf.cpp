// PDF generation from pictures or PDF pages, and PDF pages to numbered PNG files.
#include "BatchImageRun.h"
#include "BatchSource.h"
#include "BatchText.h"
#include "CBatchProcess.h"
#include "Log.h"
#include "PdfPlugin.h"
#include "ScopedPlugin.h"
#include "WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>
#include <memory>

namespace {

// Builds one PDF from a list of pictures or PDF pages, and turns PDFs into numbered PNG files. For
// a PDF, a page layout is chosen first, then each picture goes through one drawing step that opens
// pages as needed, and the result reaches its target only at a final commit. PDF input takes a
// detour: a plugin renders each document to PNG files in a temporary folder, and these are drawn
// in page order. Painter, writer and file depend on one another, so they have to be closed in that
// order. The PNG export uses the same plugin but writes straight to the destination folder.
constexpr int kPdfDpi = 300;
// 300 dots per inch in Qt's unit: 300 / 0.0254 m is about 11811.
constexpr int kDotsPerMetre300 = 11811;
constexpr int kMinResolution = 72;
constexpr int kMaxResolution = 300;

using Pdf2PngFunc = PdfPlugin::Render;

// The rasteriser's entry point, or null (logged) when the module does not load.
Pdf2PngFunc loadPdf2Png(ScopedPlugin &rasteriser)
{
    if (!rasteriser.isLoaded()) {
        qDebug() << "Load dll failed!";
        return nullptr;
    }
    // A module can load and still lack this entry point. That also gives null, so callers have a
    // single value to test.
    auto render = rasteriser.entry<Pdf2PngFunc>(PdfPlugin::RenderPages);
    if (!render)
        qDebug() << "Resolve function failed!";
    return render;
}

// Inches for 1 and millimetres for 2. Any other number means points, including the 0 that a
// missing parameter converts to.
QPageSize::Unit customUnit(int unit)
{
    switch (unit) {
    case 1:
        return QPageSize::Inch;
    case 2:
        return QPageSize::Millimeter;
    default:
        return QPageSize::Point;
    }
}

// One picture pixel becomes one point of page: a 600 × 800 picture gets a 600 × 800 point page,
// which is 2500 × 3333 dots at 300 dpi. ExactMatch keeps Qt from swapping in a standard paper size
// that is merely close.
void setOriginalPage(QPdfWriter &writer, const QSize &size)
{
    const QPageSize pageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point, QMarginsF()));
}

// By the page number in a rendered page's name, so that page 10 follows page 9.
QStringList pageImagesInOrder(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::NoSymLinks);
    static const QRegularExpression number(QStringLiteral("_(\\d+)\\.png$"), QRegularExpression::CaseInsensitiveOption);
    auto pageOf = [](const QString &name) {
        const QRegularExpressionMatch m = number.match(name);
        // A name without a page number gets -1 and so sorts ahead of the numbered pages.
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    };
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const qint64 pa = pageOf(a);
        const qint64 pb = pageOf(b);
        // Equal numbers, as in a_1.png and a_01.png, fall back to the name, so the order does not
        // depend on the folder listing.
        return pa != pb ? pa < pb : a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace

// Returns where a picture lands on the page, both sizes being in dots. "Original" fills the whole
// area, "A4Center" keeps a picture that is smaller both ways at its own size, and the rest are
// scaled to fit with their proportions kept.
QRect CBatchProcess::pdfPlacement(const QString &type, const QSize &picture, const QSize &area)
{
    const int w = picture.width();
    const int h = picture.height();
    const int p = area.width();
    const int q = area.height();
    if (type == QLatin1String("Original"))
        return QRect(QPoint(0, 0), area);
    // A 1000 × 500 picture on a 2000 × 3000 area lands at (500, 1250) unscaled. A picture that
    // reaches the area in either direction falls through to the scaling below.
    if (type == QLatin1String("A4Center") && w < p && h < q)
        return QRect((p - w) / 2, (q - h) / 2, w, h);
    // Has to come before the divisions below, which use all four values as divisors or factors.
    if (w <= 0 || h <= 0 || p <= 0 || q <= 0)
        return QRect();
    // The side that fills more of the area sets the scale. For 1000 × 500 on 2000 × 3000, 0.5
    // beats 0.17, so the width becomes 2000, the height 1000, and the top margin (3000 - 1000) / 2
    // = 1000.
    if (double(w) / p > double(h) / q) {
        const double scaled = double(p) / w * h;
        return QRect(0, int((q - scaled) * 0.5), p, int(scaled));
    }
    // The height is the limit here: 500 × 1000 on 2000 × 1500 becomes 750 × 1500 with a left
    // margin of 625.
    const double scaled = double(q) / h * w;
    return QRect(int((p - scaled) * 0.5), 0, int(scaled), q);
}

void CBatchProcess::showPdf2PngFailed()
{
    progress(1.0f, 1);
    emit notifyShowMessage(batchText("IDS_BATCH_PDF_PNG_FAILED", "PdfToPng failed:"));
}

void CBatchProcess::batchProcessGenPDF(const QVariantMap &parameters)
{
    qDebug() << "CBatchProcess::batchProcessGenPDF()";
    const QStringList images = m_images;
    const int total = images.size();
    const QString fileName = parameters.value(QStringLiteral("filename")).toString();
    // value(0) gives an empty string for an empty list, where indexing would not be allowed.
    const QString folder = parameters.value(QStringLiteral("isSourceDir")).toBool()
                               ? QFileInfo(images.value(0)).path()
                               : parameters.value(QStringLiteral("destDir")).toString();
    const QString type = parameters.value(QStringLiteral("type")).toString();
    const int hvType = parameters.value(QStringLiteral("hv_type")).toInt();
    qDebug() << "filename:" << fileName << "folder:" << folder << "type:" << type << "hv_type:" << hvType;
    QString target = fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                         ? QStringLiteral("%1/%2").arg(folder, fileName)
                         : QStringLiteral("%1/%2%3").arg(folder, fileName, QStringLiteral(".pdf"));
    qDebug() << "dest:" + target;
    if (m_useUniqueNames)
        target = getUniqueFilePath(target);

    // A run that ends before any page leaves an existing file as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        progress(1.0f, 1);
        return;
    }
    auto writer = std::make_unique<QPdfWriter>(&file);
    writer->setResolution(kPdfDpi);
    const bool original = type == QLatin1String("Original");
    // The first entry decides for the whole run whether the list is handled as PDFs or as
    // pictures.
    const bool pdfInput = QFileInfo(images.value(0)).suffix().toLower() == QLatin1String("pdf");
    BatchItemProgress none;
    // The painter opens the first page as soon as it begins, so that page's size must be known
    // earlier. This is why the first picture is read here and once more in the loop.
    if (original && !pdfInput) {
        const QImage first = readBatchSource(images.value(0), none);
        if (first.width() != 0)
            setOriginalPage(*writer, first.size());
    } else if (type == QLatin1String("A4Center") || type == QLatin1String("A4Stretch")) {
        writer->setPageSize(QPageSize(QPageSize::A4));
        // Only 0 gives landscape, and a missing hv_type also converts to 0.
        writer->setPageOrientation(hvType == 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
    } else if (type == QLatin1String("Custom")) {
        const QSizeF size(parameters.value(QStringLiteral("width")).toInt(), parameters.value(QStringLiteral("height")).toInt());
        // FuzzyMatch lets Qt take a standard paper size when the given one is very close to it.
        const QPageSize pageSize(size, customUnit(parameters.value(QStringLiteral("unit")).toInt()), QString(),
                                 QPageSize::FuzzyMatch);
        writer->setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point, QMarginsF()));
    }
    progress(0, total);

    // Declared after the writer so that an early return destroys the painter first; a painter must
    // not outlive the device it paints on.
    std::unique_ptr<QPainter> painter;
    int drawn = 0;
    int leftOut = 0;
    auto drawPicture = [&](const QImage &image) {
        // A new layout takes effect with the next page, so it is set before the painter begins or
        // newPage() is called.
        if (original)
            setOriginalPage(*writer, image.size());
        if (!painter)
            painter = std::make_unique<QPainter>(writer.get());
        // The painter has already opened page one, so only the second and later pictures ask for a
        // page.
        if (drawn > 0)
            writer->newPage();
        // Measured after the page change, because with "Original" the writer's width and height
        // differ from page to page.
        const QRect place = pdfPlacement(type, image.size(), QSize(writer->width(), writer->height()));
        painter->drawImage(place, image, image.rect());
        ++drawn;
    };
    // Called after each item, so a stop request takes effect once the current picture or page is
    // finished. It closes everything itself, and the caller only has to return.
    auto aborted = [&] {
        if (!stopRequested())
            return false;
        showAbortMessage();
        progress(total, total);
        // The pages drawn so far are kept.
        if (painter)
            painter->end();
        painter.reset();
        writer.reset();
        WriteFailure::commit(file);
        return true;
    };

    if (!pdfInput) {
        painter = std::make_unique<QPainter>(writer.get());
        for (int i = 0; i < total; ++i) {
            const QImageEx image = readBatchSource(images[i], none);
            if (!image.isNull()) {
                drawPicture(image);
            } else if (image.loadDamage() != QImageEx::NotDamaged) {
                // A damaged picture makes no grey page: it is named and left out.
                ++leftOut;
                emit notifyShowMessage(batchFailureMessage(batchText("IDS_BATCH_PDF_LEFT_OUT", "Left out of the PDF:"),
                                                           images[i], batchReadFailure(images[i], image)));
            }
            if (aborted())
                return;
            progress(i + 1, total);
        }
        progress(total, total);
    } else {
        ScopedPlugin rasteriser(PdfPlugin::FileName);
        const Pdf2PngFunc render = loadPdf2Png(rasteriser);
        if (!render) {
            showPdf2PngFailed();
            // The file is not committed on this path, so QSaveFile drops its temporary data and an
            // existing target stays.
            return;
        }
        const QString temp = m_pdfTempFolder;
        qDebug() << (QDir().mkpath(temp) ? "Create folder success" : "Create folder fail");
        for (int i = 0; i < total; ++i) {
            // Numbering restarts at 1 for each document, so leftovers would be drawn again: after
            // a ten-page PDF, a three-page one would still find pages 4 to 10.
            if (!QDir(temp).isEmpty())
                qDebug() << (clearFolderFiles(temp) ? "Delete folder success" : "Delete folder fail");
            render(images[i], QStringLiteral("pdf"), temp, 1, kPdfDpi);
            for (const QString &name : pageImagesInOrder(temp)) {
                QImage image(QDir(temp).filePath(name));
                if (!image.isNull()) {
                    image.setDotsPerMeterX(kDotsPerMetre300);
                    image.setDotsPerMeterY(kDotsPerMetre300);
                    drawPicture(image);
                }
                // Tested per page, not per document, so a long PDF can be stopped partway.
                if (aborted())
                    return;
            }
            progress(i + 1, total);
        }
        if (!rasteriser.unload())
            writeLog(QStringLiteral("Unload dll failed!"));
    }
    // With PDF input the painter is still null if no page could be drawn.
    if (painter)
        painter->end();
    painter.reset();
    // The writer holds a pointer to the file and must be finished with it before the commit puts
    // the new content in place.
    writer.reset();
    if (!WriteFailure::commit(file)) {
        emit notifyShowMessage(batchText("IDS_OPEN_FILE_FAILED", "Open file failed:") + target);
        return;
    }
    // No success is announced over a picture left out.
    if (leftOut == 0)
        emit notifyShowMessage(batchText("IDS_BATCH_PDF_SUCCESS", "PDF file success:"));
}

void CBatchProcess::batchProcessPdf2Png(const QVariantMap &parameters)
{
    const QStringList images = m_images;
    const int total = images.size();
    ScopedPlugin rasteriser(PdfPlugin::FileName);
    const Pdf2PngFunc render = loadPdf2Png(rasteriser);
    if (!render) {
        showPdf2PngFailed();
        return;
    }
    const QString folder = parameters.value(QStringLiteral("isSourceDir")).toBool()
                               ? QFileInfo(images.value(0)).path()
                               : parameters.value(QStringLiteral("destDir")).toString();
    const QString name = parameters.value(QStringLiteral("fileName")).toString();
    const int resolution = parameters.value(QStringLiteral("resolution")).toInt();
    int number = parameters.value(QStringLiteral("serialNum")).toInt();
    // Both limits are allowed values: 72 and 300 pass, 71 and 301 are refused.
    if (resolution < kMinResolution || resolution > kMaxResolution) {
        // Closes the progress display, which would otherwise stay open.
        progress(total, total);
        emit notifyShowMessage(resolution < kMinResolution
                                   ? batchText("IDS_BATCH_RESOLUTION_LESS_THAN", "Resolution cannot be less than 72")
                                   : batchText("IDS_BATCH_RESOLUTION_GREATER_THAN", "Resolution cannot be greater than 300"));
        return;
    }
    progress(0, total);
    QSet<QString> written;
    for (int i = 0; i < total; ++i) {
        // Listed afresh for each PDF, since the one before has just added files to the same
        // folder.
        QSet<QString> taken;
        for (const QFileInfo &entry : QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::NoSymLinks))
            taken.insert(entry.fileName().section(QLatin1Char('.'), 0, 0));
        // Moves to the first free number. With scan_1.png and scan_2.png present, a start of 1
        // becomes 3; if that PDF writes scan_3 to scan_5, the next one starts at 6.
        while (taken.contains(QStringLiteral("%1_%2").arg(name).arg(number)))
            ++number;
        const int pages = render(images[i], name, folder, number, resolution);
        // The plugin's return value is used as the page count, so zero or a negative result
        // records no files.
        for (int k = 0; k < pages; ++k)
            written.insert(QStringLiteral("%1/%2_%3.png").arg(folder, name).arg(number + k));
        if (stopRequested()) {
            showAbortMessage();
            progress(total, total);
            return;
        }
        progress(i + 1, total);
    }
    setImagesDpi(written, resolution);
    if (!rasteriser.unload())
        writeLog(QStringLiteral("Unload dll failed!"));
    emit notifyShowMessage(batchText("IDS_BATCH_PDF2PNG_SUCCESS", "PdfToPng success:"));
}
