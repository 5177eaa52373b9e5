// Printing over Qt's print support, behind the application's Printing.
#include "Printing.h"
#include "WriteFailure.h"

#include <QDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

#include <memory>

namespace {

// Serves the path without a dialog. For any range other than Current or Pages nothing is set, so
// the printer keeps its default.
void applyRange(QPrinter &printer, const PrintJob &job)
{
    if (job.range == PrintJob::Range::Current) {
        printer.setPrintRange(QPrinter::CurrentPage);
    } else if (job.range == PrintJob::Range::Pages) {
        // The mode is set before the bounds are checked. Pages 3 to 5 are passed on; 0 to 4 or 6
        // to 4 leaves the printer's bounds at 0, and print() hands those zeros to the painting
        // callback.
        printer.setPrintRange(QPrinter::PageRange);
        // A range that starts outside the pages prints none of them.
        if (job.fromPage >= 1 && job.fromPage <= job.toPage)
            printer.setFromTo(job.fromPage, job.toPage);
    }
}

PrintJob::Range rangeOf(const QPrinter &printer)
{
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        return PrintJob::Range::Current;
    case QPrinter::PageRange:
    case QPrinter::Selection:
        return PrintJob::Range::Pages;
    default:
        return PrintJob::Range::All;
    }
}

class QtPrinting : public Printing
{
public:
    // The job carries results back too: copies, range and page bounds are overwritten with what
    // the printer settled on before paint sees them. A cancelled dialog returns false, while a job
    // with nothing to paint returns true.
    bool print(PrintJob &job) override
    {
        QPrinter printer(QPrinter::ScreenResolution);
        if (!job.toPdf)
            printer.setPrinterName(job.printerName);
        // The number is checked before the cast to the enum. Custom passes this test but gives an
        // invalid QPageSize, so the printer's own size stays.
        if (job.sizeId >= 0 && job.sizeId <= QPageSize::LastPageSize) {
            const QPageSize paper(static_cast<QPageSize::PageSizeId>(job.sizeId));
            if (paper.isValid())
                printer.setPageSize(paper);
        }
        if (job.dpi > 0)
            printer.setResolution(job.dpi);
        printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (job.toPdf) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(job.outputPath);
        } else {
            printer.setOutputFormat(QPrinter::NativeFormat);
        }
        printer.setCopyCount(job.copies);

        // The callback gets a zero-based last page: 12 pages give 11, and a count of 0 is held at
        // 0.
        if (!job.showDialog)
            applyRange(printer, job);
        else if (!job.runDialog || job.runDialog(&printer, qMax(0, job.pageCount - 1)) != QDialog::Accepted)
            return false;

        // Read back from the printer, since the dialog may have changed it. Three copies reach
        // paint as 1 when the printer repeats them, otherwise as 3.
        int copies = printer.copyCount();
        if (copies <= 0)
            return false;
        // The printer repeats the set itself.
        if (copies > 1 && printer.supportsMultipleCopies())
            copies = 1;
        if (!job.hasContent || !job.paint)
            return true;
        job.copies = copies;
        job.range = rangeOf(printer);
        job.fromPage = printer.fromPage();
        job.toPage = printer.toPage();

        // A PDF is written whole or not at all; a printer takes the sheets as they come.
        std::unique_ptr<QSaveFile> pdfFile;
        // Declared after the file, so on every return the writer is destroyed while its file still
        // exists.
        std::unique_ptr<QPdfWriter> pdfWriter;
        QPagedPaintDevice *device = &printer;
        // The printer is asked, not job.toPdf, because the dialog works on the same printer and
        // can change its output.
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            if (printer.outputFileName().isEmpty())
                return false;
            pdfFile = std::make_unique<QSaveFile>(printer.outputFileName());
            if (!pdfFile->open(QIODevice::WriteOnly)) {
                WriteFailure::note(printer.outputFileName(), *pdfFile);
                return false;
            }
            pdfWriter = std::make_unique<QPdfWriter>(pdfFile.get());
            pdfWriter->setResolution(printer.resolution());
            pdfWriter->setPageLayout(printer.pageLayout());
            device = pdfWriter.get();
        }
        int sheets = 0;
        const bool finished = job.paint(device, job, &sheets);
        if (!pdfFile)
            return finished;
        // With no sheets painted the result can still be true, but an existing file at that path
        // is kept.
        if (!finished || sheets == 0) {
            pdfFile->cancelWriting();
            return finished;
        }
        // The writer goes first, so nothing can write to the file once commit has closed it.
        pdfWriter.reset();
        return WriteFailure::commit(*pdfFile);
    }

    // Turns the zero-based last page into the dialog's one-based limits: 11 allows pages 1 to 12.
    int runDialog(QPrinter *printer, QWidget *parent, int lastPage) override
    {
        QPrintDialog dialog(printer, parent);
        dialog.setMinMax(1, lastPage + 1);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
        return dialog.exec();
    }

    QVector<PrinterFacts> printers() override
    {
        QVector<PrinterFacts> list;
        const QString defaultName = QPrinterInfo::defaultPrinterName();
        const QList<QPrinterInfo> available = QPrinterInfo::availablePrinters();
        for (const QPrinterInfo &info : available)
            list.append({info.printerName(), info.printerName() == defaultName, info.supportedPageSizes()});
        return list;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT Printing *inkvanePrinting()
{
    // One shared object without state, owned by the plugin; callers must not delete it.
    static QtPrinting printing;
    return &printing;
}
