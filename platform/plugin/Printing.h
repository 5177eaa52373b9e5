#pragma once

#include <QList>
#include <QPageSize>
#include <QString>
#include <QVector>

#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// Qt's print support (printers, their dialog, the printer list) lives in a plug-in loaded on
// first use, so that start-up does not load it. Both sides are built from this tree with one
// compiler, so the plug-in hands out a C++ object.

struct PrinterFacts {
    QString name;
    bool isDefault = false;
    QList<QPageSize> pageSizes;
};

// One job: what the print page chose, and the window's part (the dialog and the sheets).
struct PrintJob {
    enum class Range { All, Current, Pages };

    QString printerName;
    bool toPdf = false;
    QString outputPath;
    // Outside the table of sizes, or the custom size: the printer's default paper.
    int sizeId = QPageSize::A4;
    // 0 or less keeps the printer's resolution.
    int dpi = 0;
    bool landscape = false;
    int copies = 1;
    // The range below is asked for when no dialog runs; pages count from 1.
    bool showDialog = false;
    int pageCount = 0;
    Range range = Range::All;
    int fromPage = 0;
    int toPage = 0;
    // False when there is nothing to paint: the job ends as printed before any device starts.
    bool hasContent = false;

    // The system dialog over the printer (QDialog's result); lastPage counts from 0.
    std::function<int(QPrinter *printer, int lastPage)> runDialog;
    // Paints the sheets; before the call copies, range, fromPage and toPage hold what the
    // printer (and its dialog) settled on. False when the device would not start or take a
    // sheet; sheets tells how many were painted.
    std::function<bool(QPagedPaintDevice *device, const PrintJob &job, int *sheets)> paint;
};

class Printing
{
public:
    static constexpr char PluginFile[] = "libprint.so";
    static constexpr char EntryName[] = "inkvanePrinting";
    // The plug-in's one instance, kept for the process.
    using Entry = Printing *(*)();

    virtual ~Printing() = default;

    // False for a cancelled dialog, no copies, a device that would not start, or a PDF
    // that could not be written whole (it is then not written at all).
    virtual bool print(PrintJob &job) = 0;
    virtual int runDialog(QPrinter *printer, QWidget *parent, int lastPage) = 0;
    // The system's printers in the order it reports them.
    virtual QVector<PrinterFacts> printers() = 0;
};
