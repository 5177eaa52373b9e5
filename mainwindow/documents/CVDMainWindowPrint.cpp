// Documents family: printing the document's pages or a puzzle picture on a system printer
// or into a PDF file, the printer list and the placement of a picture on the paper.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "PluginLibrary.h"
#include "Printing.h"
#include "QImageEx.h"

#include <QDialog>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

// Doubles as an identifier: getPrinterList hands it out and doPrint compares the returned name
// with it to choose PDF output, so it has to come back unchanged.
const QString CVDMainWindow::PdfPrinterName = QStringLiteral("PDF file");

namespace {

// Centre of the 3 by 3 grid that getPrintRect reads: 4 % 3 and 4 / 3 are both 1.
constexpr int DefaultAlignment = 4;
const QString NormalImage = QStringLiteral("normalImg");
const QString PuzzleImage = QStringLiteral("puzzleImg");
const QString AutoFit = QStringLiteral("autoFit");
const QString WidthFit = QStringLiteral("widthFit");
const QString HeightFit = QStringLiteral("heightFit");

// Paper the PDF printer offers, in this order.
const QList<QPageSize::PageSizeId> PdfPaperSizes{QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5,
                                                 QPageSize::Letter, QPageSize::Legal};

QVariantMap paperEntry(const QPageSize &size, int dpi)
{
    return {{QStringLiteral("id"), int(size.id())},
            {QStringLiteral("key"), size.key()},
            {QStringLiteral("name"), size.name()},
            {QStringLiteral("size"), size.sizePixels(dpi)}};
}

QVariantMap printerEntry(const QString &name, bool isDefault, const QList<QPageSize> &sizes, int dpi)
{
    QVariantList papers;
    for (const QPageSize &size : sizes) {
        // A4 goes to the front wherever the printer lists it; the other sizes keep their order.
        if (size.id() == QPageSize::A4)
            papers.prepend(paperEntry(size, dpi));
        else
            papers.append(paperEntry(size, dpi));
    }
    return {{QStringLiteral("printerName"), name},
            {QStringLiteral("isDefault"), isDefault},
            {QStringLiteral("supportedPageSizes"), papers}};
}

// The start, centre or end offset of a length inside a larger one, never negative.
int alignedOffset(int outer, int inner, int place)
{
    if (place == 0)
        return 0;
    // With 100 outside and 60 inside, places 0, 1 and 2 give 0, 20 and 40. A longer inner length
    // makes the difference negative, and qMax turns that into 0.
    const int free = outer - inner;
    return qMax(0, place == 1 ? free / 2 : free);
}

// Draws pictures on the device one sheet each; the device is started by the first picture
// that shows something, so that a job without one leaves no sheet behind.
class SheetPainter
{
public:
    SheetPainter(QPagedPaintDevice *device, const QString &mode, int alignment)
        : m_device(device), m_mode(mode), m_alignment(alignment)
    {
    }

    // False when the device would not start or take another sheet.
    bool draw(const QImageEx &picture)
    {
        // A copy, because getPrintRect shrinks this size when it crops, while the full picture
        // size is still needed beside it.
        QSize size = picture.size();
        QRectF target;
        QRectF source;
        CVDMainWindow::getPrintRect(target, source, m_device, size, picture.size(), m_mode, m_alignment);
        if (target.isEmpty())
            return true;
        // begin already provides the first sheet, so newPage is called only from the second drawn
        // picture on; calling it earlier would leave a blank sheet in front.
        if (!m_painter.isActive()) {
            if (!m_painter.begin(m_device))
                return false;
        } else if (!m_device->newPage()) {
            return false;
        }
        painter_drawImageEx(m_painter, target, picture, source, 0);
        ++m_sheets;
        return true;
    }
    // A painter that was never started counts as success, so a job whose pictures were all skipped
    // ends with true and a sheet count of 0.
    bool finish() { return !m_painter.isActive() || m_painter.end(); }
    int sheets() const { return m_sheets; }

private:
    QPagedPaintDevice *m_device;
    QString m_mode;
    int m_alignment;
    QPainter m_painter;
    int m_sheets = 0;
};

// Our own range keys, used when no system dialog chooses the range.
void applyRange(PrintJob &job, const QVariantMap &params)
{
    // Any other value leaves the range that the job was constructed with. The end is capped here,
    // so 2 to 99 in a 10 page document becomes 2 to 10; the start is bounded later, in the paint
    // callback of doPrint.
    const QString range = params.value(QStringLiteral("printRange")).toString();
    if (range == QLatin1String("current")) {
        job.range = PrintJob::Range::Current;
    } else if (range == QLatin1String("range")) {
        job.range = PrintJob::Range::Pages;
        job.fromPage = params.value(QStringLiteral("fromPage"), 1).toInt();
        job.toPage = qMin(params.value(QStringLiteral("toPage"), job.pageCount).toInt(), job.pageCount);
    }
}

// Loaded once and kept for the process; null when the plug-in is missing.
Printing *printing()
{
    return PluginLibrary::kept<Printing>();
}

} // namespace

void CVDMainWindow::doMenuprintFile()
{
    // The docType text has to match NormalImage, since doPrint picks the content by that value.
    showDialog(QStringLiteral("VdPrint.qml"), QStringLiteral("docType=normalImg"), true, 0, 0, width(), height(), true);
}

int CVDMainWindow::runPrintDialog(QPrinter *printer, int lastPage)
{
    Printing *support = printing();
    // Without the plug-in the answer is the same as when the user cancels.
    return support ? support->runDialog(printer, this, lastPage) : int(QDialog::Rejected);
}

bool CVDMainWindow::doPrint(const QVariantMap &printParam, bool showPrintDialog)
{
    const int alignIndex = printParam.value(QStringLiteral("alignIndex"), DefaultAlignment).toInt();
    const QString positionMode = printParam.value(QStringLiteral("positionMode"), AutoFit).toString();
    const QString filePath = printParam.value(QStringLiteral("filePath")).toString();
    const QString docType = printParam.value(QStringLiteral("docType"), NormalImage).toString();
    const double freeScale = printParam.value(QStringLiteral("freeScale"), 1.0).toDouble();

    PrintJob job;
    job.printerName = printParam.value(QStringLiteral("printerName")).toString();
    job.toPdf = job.printerName == PdfPrinterName;
    job.outputPath = printParam.value(QStringLiteral("outputPath")).toString();
    job.sizeId = printParam.value(QStringLiteral("sizeId"), int(QPageSize::A4)).toInt();
    job.dpi = printParam.value(QStringLiteral("printDpi"), DefaultDpi).toInt();
    job.landscape = printParam.value(QStringLiteral("pageLayout"), QStringLiteral("y")).toString() == QLatin1String("x");
    job.copies = printParam.value(QStringLiteral("printNumber"), 1).toInt();
    job.showDialog = showPrintDialog;

    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    job.pageCount = document ? document->getPageCount() : 0;
    if (!showPrintDialog)
        applyRange(job, printParam);
    // A puzzle picture comes from filePath and needs no open document; page printing does.
    job.hasContent = docType == PuzzleImage || (docType == NormalImage && document);
    job.runDialog = [this](QPrinter *printer, int lastPage) { return runPrintDialog(printer, lastPage); };
    // Captures the locals of doPrint by reference, so it may run only while doPrint is still on
    // the stack. Range, copies and page count are read from the settled job, not from the request.
    job.paint = [&](QPagedPaintDevice *device, const PrintJob &settled, int *sheetCount) {
        SheetPainter sheets(device, positionMode, alignIndex);
        bool started = true;
        if (docType == PuzzleImage) {
            QImageEx picture;
            if (!picture.load(filePath))
                return false;
            for (int copy = 0; copy < settled.copies && started; ++copy)
                started = sheets.draw(picture);
        } else {
            int first = 0;
            int last = settled.pageCount - 1;
            if (settled.range == PrintJob::Range::Pages) {
                first = settled.fromPage - 1;
                last = settled.toPage - 1;
            } else if (settled.range == PrintJob::Range::Current) {
                first = last = document->getCurrentPageIndex();
            }
            // Bounds the indexes to existing pages. A current index of -1 gives first 0 and last
            // -1, so the loop below does not run.
            first = qMax(first, 0);
            last = qMin(last, settled.pageCount - 1);
            // Copies repeat the whole set: two copies of pages 1 to 3 come out as 1, 2, 3, 1, 2,
            // 3. The first failed sheet stops both loops.
            for (int copy = 0; copy < settled.copies && started; ++copy) {
                for (int index = first; index <= last && started; ++index) {
                    QImageEx picture = renderPageForOutput(document->getPage(index));
                    // The scale is applied to the pixels here, and getPrintRect then places the
                    // result one to one: 0.5 turns 2000 x 3000 into 1000 x 1500. A size that is
                    // not allowed yields an empty picture, which draw skips without failing the
                    // job.
                    if (positionMode == QLatin1String("freeScale")) {
                        const QSize scaled(int(picture.width() * freeScale), int(picture.height() * freeScale));
                        picture = QImageEx::sizeAllowed(scaled)
                            ? picture.scaledEx(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            : QImageEx();
                    }
                    started = sheets.draw(picture);
                }
            }
        }
        *sheetCount = sheets.sheets();
        // finish stands first so that the painter is ended even after a failed sheet; the other
        // order would skip it.
        return sheets.finish() && started;
    };
    Printing *support = printing();
    return support && support->print(job);
}

QVariantList CVDMainWindow::getPrinterList(int dpiValue)
{
    QVariantList printers;
    // Without the plug-in the PDF printer is the only one.
    if (Printing *support = printing()) {
        const QVector<PrinterFacts> available = support->printers();
        for (const PrinterFacts &facts : available)
            printers << printerEntry(facts.name, facts.isDefault, facts.pageSizes, dpiValue);
    }
    QList<QPageSize> pdfSizes;
    for (QPageSize::PageSizeId id : PdfPaperSizes)
        pdfSizes << QPageSize(id);
    // Added last and never marked as the default, after the system printers.
    printers << printerEntry(PdfPrinterName, false, pdfSizes, dpiValue);
    return printers;
}

// Computes where on the device (target) which part of the picture (source) is drawn. sourceSize is
// also an output: it shrinks to the part that remains after cropping. Both rectangles stay empty
// when there is nothing to place, which SheetPainter takes as a picture to skip.
void CVDMainWindow::getPrintRect(QRectF &target, QRectF &source, const QPaintDevice *device, QSize &sourceSize,
                                 const QSize &pictureSize, const QString &layoutMode, int alignment)
{
    target = QRectF();
    source = QRectF();
    const QSize page = device ? QSize(device->width(), device->height()) : QSize();
    // Nothing to place, or nowhere to place it: the fits below would divide by zero.
    if (page.isEmpty() || sourceSize.isEmpty() || pictureSize.isEmpty())
        return;
    QSize &s = sourceSize;
    // A mode that no branch below handles keeps the full page as target, so the picture is
    // stretched over it regardless of its proportions.
    QSize t = page;
    QString mode = layoutMode;
    if (mode == QLatin1String("trueSize") || mode == QLatin1String("freeScale")) {
        // One picture pixel per device pixel, with the excess cut off: 1200 x 800 on a 1000 x 1400
        // page keeps 1000 x 800.
        s = s.boundedTo(page);
        t = s;
    } else if (mode == AutoFit) {
        const float sourceRatio = float(s.width()) / float(s.height());
        const float pageRatio = float(page.width()) / float(page.height());
        // A picture relatively wider than the page is limited by the width, any other by the
        // height, so the whole picture fits: 2000 x 1000 on 1000 x 1400 becomes 1000 x 500.
        mode = sourceRatio > pageRatio ? WidthFit : HeightFit;
    }
    if (mode == WidthFit) {
        // The product is taken in 64 bits since it can exceed an int. The division rounds down, so
        // a 3000 x 1 picture on a page 1000 wide gets height 0 and an empty target.
        t.setHeight(int(qint64(s.height()) * page.width() / s.width()));
        if (t.height() > page.height()) {
            t.setHeight(page.height());
            // Too tall at full width: the scale is kept and the picture is cropped instead. 500 x
            // 1000 on 1000 x 1400 would need a height of 2000, so the target stops at 1400 and, at
            // scale 2, 700 picture rows remain.
            const float ratio = float(double(t.width()) / s.width());
            s.setHeight(int(t.height() / ratio));
        }
    } else if (mode == HeightFit) {
        t.setWidth(int(qint64(s.width()) * page.height() / s.height()));
        if (t.width() > page.width()) {
            t.setWidth(page.width());
            const float ratio = float(double(t.height()) / s.height());
            s.setWidth(int(t.width() / ratio));
        }
    }
    // Alignments run row by row from 0 at the top left to 8 at the bottom right, so 5 means right
    // edge, middle height. Values outside that range fall back to 0.
    const int place = alignment >= 0 && alignment <= 8 ? alignment : 0;
    const int across = place % 3;
    const int down = place / 3;
    target = QRectF(alignedOffset(page.width(), t.width(), across), alignedOffset(page.height(), t.height(), down),
                    t.width(), t.height());
    // The same alignment decides which part survives cropping: centred, 1000 of 1200 columns start
    // at column 100.
    source = QRectF(alignedOffset(pictureSize.width(), s.width(), across),
                    alignedOffset(pictureSize.height(), s.height(), down), s.width(), s.height());
}
