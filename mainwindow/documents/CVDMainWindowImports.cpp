// Documents family: files that open through an options dialog of their own. A PDF or .ai
// file opens as one document with one image layer per page: the loading thread
// rasterises and loads pictures only, and every engine and window call runs here, in
// slots queued to the GUI thread. An EPS file opens through its options dialog (size,
// resolution, colour model, anti-aliasing), as a new document or as an image object of
// the current page. A camera RAW file opens through the development dialog, whose live
// preview the reader thread decodes; the document takes the reader's last picture.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CAdvanceRawReader.h"
#include "EpsLoadingThread.h"
#include "PdfLoadingThread.h"

#include "CImageCommandBlock.h"
#include "CLayerController.h"
#include "COperGuideController.h"
#include "CPageBgProp.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "EpsImageHandler.h"
#include "FileUtil.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "Log.h"
#include "PageString.h"
#include "PainterEngine.h"
#include "PdfPlugin.h"
#include "ScopedPlugin.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int PdfDpi = 300;
// 300 dots per inch divided by 0.0254 metres per inch is 11811.02, cut to a whole number.
constexpr int PdfDotsPerMetre = 11811;
// Caps the progress sent after each page. Three pages report 33, 66 and 99; finishPdfDoc alone
// sends the final value, once the document is really ready.
constexpr int ProgressBeforeEnd = 99;
constexpr unsigned long HandshakePollMs = 10;
// With 20 views open loadPdfDocument refuses before it starts a thread; the EPS route asks
// checkOpenDocumentCount instead.
constexpr int MaxOpenDocuments = 20;

// One folder serves all PDF imports, and rasterisePdf empties it at the start of each run, so the
// pictures of one run must be loaded before the next begins.
QString rasterFolder()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pdf2png");
}

// Reads the digits after the last underscore: "scan_12.png" gives 12. Without an underscore
// lastIndexOf gives -1, so the whole name is read, and a text that is no number gives 0.
int pageNumberOf(const QFileInfo &file)
{
    const QString base = file.completeBaseName();
    return base.mid(base.lastIndexOf(QLatin1Char('_')) + 1).toInt();
}

// Renders pages of pdfPath into the emptied output folder with the rasteriser's function
// and lists them in page order.
QStringList rasterisePdf(const QString &pdfPath, const char *function, int pageArgument)
{
    const QString folder = rasterFolder();
    QDir dir(folder);
    if (!dir.exists()) {
        qDebug() << (QDir().mkpath(folder) ? "Create folder success" : "Create folder fail");
    } else if (!dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty()) {
        // Pages left from an earlier PDF would otherwise be listed below as pages of this one. The
        // folder has to be made again, since the removal takes it away too.
        removeFolderRecursively(folder);
        qDebug() << (QDir().mkpath(folder) ? "Delete folder success" : "Delete folder fail");
    }
    ScopedPlugin rasteriser(PdfPlugin::FileName);
    if (!rasteriser.isLoaded()) {
        qDebug() << "Load dll failed!";
        return {};
    }
    const auto rasterise = rasteriser.entry<PdfPlugin::Render>(function);
    if (!rasterise) {
        qDebug() << "Resolve function failed!";
        return {};
    }
    rasterise(pdfPath, QStringLiteral("1"), folder, pageArgument, PdfDpi);
    // A failed unload is only logged: the pages are already on disk and are still returned.
    if (!rasteriser.unload()) {
        qDebug() << "Unload dll failed!";
        writeLog(QStringLiteral("Unload dll failed!"));
    }
    // The page files themselves are the result; an empty list is how callers learn that nothing
    // could be rendered.
    QFileInfoList pages = QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::NoSymLinks);
    // The rasteriser numbers its pages; the number, unlike the write time, cannot tie.
    std::sort(pages.begin(), pages.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return pageNumberOf(a) < pageNumberOf(b); });
    QStringList paths;
    for (const QFileInfo &page : pages)
        paths << page.absoluteFilePath();
    return paths;
}

// Gets the window through the untyped progressUser pointer that doLoadPdfFile sets. It answers
// false once the import is cancelled and ignores the percentage, since progress is reported per
// page and not per picture.
bool pdfPageProgress(void *window, int)
{
    return !static_cast<CVDMainWindow *>(window)->pdfImportCancelled();
}

const QString EpsOptionsPage = QStringLiteral("VdOpenEPSOption.qml");
constexpr int OptionDpi = 300;
constexpr int PostScriptPointsPerInch = 72;
constexpr int FromTypeUnnamed = 1;
constexpr double InchPerMetre = 0.0254;

QString openFailedText(const QString &path)
{
    return translated("IDS_OPEN_FILE_FAILED", "Can't open this file:") + QLatin1Char(' ') + path;
}

// The bounding box in points as the EPS reader reports it; (-1, -1) when it cannot tell.
QSize epsPoints(const QString &path)
{
    if (path.isEmpty())
        return QSize(-1, -1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSize(-1, -1);
    // Declared after the file, so the handler is destroyed first and never holds a device that is
    // gone.
    EpsImageHandler handler;
    handler.setDevice(&file);
    return handler.option(QImageIOHandler::Size).toSize();
}

const QString RawDialogPage = QStringLiteral("VdRawImageOpen.qml");

} // namespace

QStringList CVDMainWindow::getImagesFromPdf(const QString &pdfPath)
{
    return rasterisePdf(pdfPath, PdfPlugin::RenderPages, 1);
}

QStringList CVDMainWindow::getImagesFromPdfPage(const QString &pdfPath, int pageIndex)
{
    return rasterisePdf(pdfPath, PdfPlugin::RenderPage, pageIndex);
}

bool CVDMainWindow::pdfImportCancelled() const
{
    return d->m_importCancelled.load();
}

// Runs in the loading thread and polls every 10 ms until a GUI slot sets the handshake to 1. It
// gives up on a cancel or an interruption request, so a slot that never answers cannot hold the
// thread for good. The cancel flag is read once more at the end, because a slot that fails sets
// both flags.
bool CVDMainWindow::waitForPdfHandshake()
{
    while (d->m_loadHandshake.load() == 0) {
        if (d->m_importCancelled.load() || QThread::currentThread()->isInterruptionRequested())
            return false;
        QThread::msleep(HandshakePollMs);
    }
    return !d->m_importCancelled.load();
}

// Runs in the loading thread: renders all pages to files first, then loads them one at a time and
// hands each to the GUI thread. It waits for an answer after every page, so no more than one
// loaded picture is waiting to be inserted. Returning true means that all pages were handed over
// and finishPdfDoc is queued; the import counts as completed only when that has run.
bool CVDMainWindow::doLoadPdfFile(const QString &path, bool asObject, const QString &)
{
    // Common way out for failures: clears the completed flag and closes the progress dialog. A
    // cancel passes false, so the user is not told that the file failed to open.
    const auto stop = [this](bool withMessage, const QString &shown) {
        if (withMessage)
            emit notifyShowMessage(translated("IDS_OPEN_FILE_FAILED", "Can't open this file:") + QLatin1Char(' ') + shown);
        d->m_importCompleted = false;
        emit notifyImageProcessFinished();
        return false;
    };
    const QFileInfo source(path);
    QString working = path;
    if (source.suffix().toLower() == QLatin1String("ai")) {
        // The rasteriser is given a copy with a pdf suffix: "logo.ai" becomes "tmp/logo.pdf" in
        // the application data folder.
        working = QStringLiteral("%1/%2.%3")
                      .arg(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp"),
                           source.completeBaseName(), QStringLiteral("pdf"));
        QDir().mkpath(QFileInfo(working).absolutePath());
        // QFile::copy does not overwrite, so a copy left by an earlier run would make it fail.
        QFile::remove(working);
        if (!QFile::copy(path, working))
            return stop(true, path);
        // A read-only source still gives a copy the next run may replace, and nobody else reads it.
        QFile::setPermissions(working, QFile::ReadOwner | QFile::WriteOwner);
    }
    QStringList pages = getImagesFromPdf(working);
    if (pages.isEmpty())
        return stop(true, path);
    // Each page is added above the ones before it, so the last page goes in first and page 1 ends
    // on top.
    std::reverse(pages.begin(), pages.end());

    const int count = pages.size();
    QSizeF largest;
    for (int i = 0; i < count; ++i) {
        // The number counts insertions in the reversed list. For a three-page a.pdf, page 3 comes
        // with a_1.pvd and page 1 with a_3.pvd; each insert sets the file path, so the document
        // ends up as a_3.pvd.
        const QString docName = QStringLiteral("%1/%2_%3%4")
                                    .arg(source.absolutePath(), source.completeBaseName())
                                    .arg(i + 1)
                                    .arg(QStringLiteral(".pvd"));
        if (i == 0) {
            // Reset before the signal, not after it: the slot could otherwise answer first and
            // have its 1 overwritten, leaving this thread waiting. The document is made only once,
            // ahead of the first page.
            d->m_loadHandshake = 0;
            emit notifyCreatePdfDoc();
            if (!waitForPdfHandshake())
                return stop(false, path);
        }
        auto image = std::make_unique<QImageEx>();
        image->progressFunc = &pdfPageProgress;
        image->progressUser = this;
        image->setColorSpaceFactory(d->m_colorSpaceFactory);
        // The flag is tested even after a successful load, so a cancel during loading does not
        // send one more page.
        if (!image->load(pages.at(i)) || d->m_importCancelled.load())
            return stop(false, path);
        image->setDotsPerMeterX(PdfDotsPerMetre);
        image->setDotsPerMeterY(PdfDotsPerMetre);
        // Width and height grow separately: pages of 2480 x 3508 and 3508 x 2480 give 3508 x 3508.
        // The initial size is invalid (-1 x -1), so the first page replaces it.
        largest = largest.expandedTo(QSizeF(image->size()));
        d->m_loadHandshake = 0;
        // release gives the picture away; insertPdfImage takes it into a unique_ptr and deletes
        // it.
        emit notifyInsertPdfImage(nullptr, image.release(), docName, asObject);
        if (!waitForPdfHandshake())
            return stop(false, path);
        // Only the end reports 100, however many pages there are.
        emit notifyImageProcessProgress(std::min((i + 1) * ProgressDone / count, ProgressBeforeEnd));
    }
    // The document's size is the engine's: set on the GUI thread, after the last page.
    QMetaObject::invokeMethod(this, [this, largest] { finishPdfDoc(largest); }, Qt::QueuedConnection);
    return true;
}

// Runs on the GUI thread after the last insertPdfImage, because both are queued in that order. It
// is the only place that marks a PDF import as completed, so a cancel that arrives after the last
// page still makes the import end without success.
void CVDMainWindow::finishPdfDoc(const QSizeF &largest)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document || d->m_importCancelled) {
        d->m_importCompleted = false;
        emit notifyImageProcessFinished();
        return;
    }
    // Each insert has set the scene to the size of its own page; this widens it to hold the
    // largest one.
    updateSceneSize(int(largest.width()), int(largest.height()), false);
    // The first page lies on top and hides the others: it is the layer in hand, so that
    // what a tool does to it shows.
    if (IVdPage *page = GetCurrentPage(); page && !page->getObjects().isEmpty()) {
        page->setSelection({page->getObjects().last()});
        updateObjectList(true, true);
    }
    document->setModified(false);
    // Set before the finished signal, which closes the progress dialog and lets loadPdfDocument go
    // on to read the flag.
    d->m_importCompleted = true;
    emit notifyImageProcessProgress(ProgressDone);
    emit notifyImageProcessFinished();
}

// Answers the handshake even after a cancel, when it skips making the document.
void CVDMainWindow::createPdfDoc()
{
    if (!d->m_importCancelled)
        handle_for_afterLoadTool();
    d->m_loadHandshake = 1;
}

// Runs on the GUI thread for each page while the loading thread waits. It owns the picture from
// its first line, so every return frees it. All paths set the handshake to 1; on a failure the
// cancel flag is set before it, so the woken thread sees the cancel and stops instead of loading
// another page.
void CVDMainWindow::insertPdfImage(IVdPage *pPage, QImageEx *image, const QString &docName, bool)
{
    const std::unique_ptr<QImageEx> owned(image);
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = pPage ? pPage : GetCurrentPage();
    if (!document || !page)
        d->m_importCancelled = true;
    // After a cancel no page goes in, even one already handed over.
    if (d->m_importCancelled) {
        d->m_loadHandshake = 1;
        return;
    }
    document->setFilePath(docName);
    CVDRootObject *object = d->m_framework->createObjectFromImage(ObjectType::Image, owned.get(), -1, true, nullptr);
    if (!object) {
        d->m_importCancelled = true;
        d->m_loadHandshake = 1;
        return;
    }
    object->setOtherParams(QStringLiteral("isPDFOriginalFile"), true);
    document->setValue(QStringLiteral("isOnline"), false);
    document->setValue(QStringLiteral("isPDF"), true);
    placeImportedPicture(document, page, object, object->getImageSize(), PdfDpi);
    settleImportedDocument(document);
    refreshAfterDocumentChange(true, false);
    updateObjectList(true, false);
    updateWorkAreaAfterLoad();
    // From here the thread may load the next page while this slot finishes. Its next insert is
    // queued and cannot overlap with the remaining lines.
    d->m_loadHandshake = 1;
    buildHistoricalData(docName);
    if (COperGuideController *guide = CVDAppInstance::GetInstance()->getOperGuideController())
        guide->autoShowIfDue();
}

// Prepares the shared flags, runs the import to its end and turns the completed flag into a
// result. The flags are reset before the thread exists, so a cancel left from an earlier import
// cannot stop this one.
int CVDMainWindow::loadPdfDocument(const QString &path, bool insertAsObject, const QString &objectType)
{
    if (d->m_viewList.size() >= MaxOpenDocuments) {
        PdfDocumentCount();
        return ResultNothing;
    }
    // Made here, before the thread starts, because doLoadPdfFile gives it to each picture from the
    // other thread.
    if (!d->m_colorSpaceFactory)
        d->m_colorSpaceFactory = create_colorspace_factory();
    d->m_importCancelled = false;
    d->m_importCompleted = false;
    d->m_loadHandshake = 1;
    PdfLoadingThread thread(this, path, insertAsObject, objectType);
    runImportThread(thread);
    const bool completed = d->m_importCompleted.load();
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
        document->setLoadingImage(false);
    return completed ? ResultLoaded : ResultNothing;
}

// The nested event loops matter here: the loading thread stands still in waitForPdfHandshake until
// a slot has run on this thread, so blocking in QThread::wait could leave both waiting for each
// other.
void CVDMainWindow::runImportThread(QThread &thread)
{
    showProgressDialog(0);
    thread.start();
    waitModalResult(DialogPages::ProgressDialog);
    if (!thread.isFinished()) {
        QEventLoop loop;
        connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
        if (!thread.isFinished())
            loop.exec();
    }
}

// Gives page, document, defaults and scene the size and resolution of the picture before adding
// it. For a PDF this happens once per page with that page's own size; for an EPS the size is the
// one typed in the dialog.
void CVDMainWindow::placeImportedPicture(IDocument *document, IVdPage *page, CVDRootObject *object, const QSize &size,
                                         int dpi)
{
    // Filling is off and the type is none, so the red is not meant as a visible page colour.
    CPageBgProp background;
    background.setColor(QColor(255, 0, 0, 255));
    background.setFillType(CPageBgProp::FillNone);
    background.setFillEnable(false);
    background.setUseTransparentImage(true);
    page->setBackground(&background, false);
    d->m_framework->applyPageBackground(page, &background, true);
    d->m_docDefaultMap.insert(QStringLiteral("docWidth"), size.width());
    d->m_docDefaultMap.insert(QStringLiteral("docHeight"), size.height());
    d->m_docDefaultMap.insert(QStringLiteral("docRatio"), dpi);
    document->setValue(QStringLiteral("docDpi"), dpi);
    document->setDpi(dpi);
    document->setDocumentSize(QSizeF(size));
    updateSceneSize(size.width(), size.height(), false);
    page->addObject(object, QPointF(0, 0), true);
    d->m_zoomIndex = FitZoomIndex;
    changeViewZoom(FitZoomIndex, false);
}

// Puts an import into its resting state: no undo history, selection tool active, not modified. A
// PDF goes through this after every page, so undo cannot take single pages out again.
void CVDMainWindow::settleImportedDocument(IDocument *document)
{
    CUndoRedo::GetInstance()->clear();
    emit undoredoStatusChanged(d->m_framework->canUndo(), d->m_framework->canRedo());
    // The new document was made with the brush; the imported page is picked, not painted.
    exitPainter();
    d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    // The toolbar is told only when the action really changes, while doAfterToolChanged runs in
    // either case.
    if (d->m_curAction != SELECT) {
        d->m_curAction = SELECT;
        emit leftToolBarChanged(SELECT);
    }
    doAfterToolChanged(ToolCode::Select);
    if (d->m_graphicsView)
        d->m_graphicsView->centerScrollBars(false);
    document->setModified(false);
}

// The size is not used for rendering, which goes by resolution alone; openEpsFile or
// insertEpsImage brings the result to the requested size.
QImage CVDMainWindow::readEpsPicture(const QString &path, const QSize &, int dpi, int model, int antiAliasing)
{
    // Cancel in the progress dialog ends the renderer instead of waiting for its time limit.
    return EpsImageHandler::readFile(path, dpi, model, antiAliasing, [this] {
        return d->m_importCancelled.load() || QThread::currentThread()->isInterruptionRequested();
    });
}

// Gives the options dialog its suggested size in pixels at 300 dpi: option 1 is the width, option
// 2 the height. A side of 612 points gives 612 * 300 / 72 = 2550; fractions are cut off, so 595
// points give 2479. Another option or an unreadable file gives an empty string.
QString CVDMainWindow::getEpsSize(int option)
{
    if (option != 1 && option != 2)
        return QString();
    const QSize points = epsPoints(d->m_pendingEps.path);
    if (points.width() < 0 || points.height() < 0)
        return QString();
    const int side = option == 1 ? points.width() : points.height();
    return QString::number(side * OptionDpi / PostScriptPointsPerInch);
}

// The delay is used before the EPS and RAW dialogs open. Negative values become 0, which still
// runs one short event loop.
void CVDMainWindow::setSettleDelayMs(int ms)
{
    d->m_settleDelayMs = qMax(0, ms);
}

bool CVDMainWindow::showEpsOpenOptions(const QString &path)
{
    QEventLoop settle;
    QTimer::singleShot(d->m_settleDelayMs, &settle, &QEventLoop::quit);
    settle.exec();
    // Stored before the dialog is shown, since getEpsSize reads the path from here.
    d->m_pendingEps.path = path;
    qDebug().noquote() << "epsFilePath:" << path;
    const QSize points = epsPoints(path);
    if (points.width() < 0 || points.height() < 0) {
        d->m_pendingEps.pending = false;
        emit notifyShowMessage(openFailedText(path));
        return false;
    }
    showDialog(EpsOptionsPage, QString(), true, 0, 0, width(), height(), true);
    const QString answer = waitModalResult(EpsOptionsPage);
    // Copied before confirmOpenEps, which waits on a modal page of its own, the progress dialog.
    const QVariantMap results = d->m_modalResults;
    if (answer != QLatin1String("confirm")) {
        d->m_pendingEps.pending = false;
        return false;
    }
    const bool confirmed = confirmOpenEps(results.value(QStringLiteral("width")).toString(),
                                          results.value(QStringLiteral("height")).toString(),
                                          results.value(QStringLiteral("resolution")).toString(),
                                          results.value(QStringLiteral("model")).toInt(),
                                          results.value(QStringLiteral("antiAliasing")).toInt());
    // Cleared only after the import, because openEpsFile reads it in the loading thread to choose
    // between its two ways of inserting.
    d->m_pendingEps.pending = false;
    if (!confirmed || !d->m_epsInserted)
        return false;
    updateWorkAreaAfterLoad();
    return true;
}

// Returns true whenever the thread has run, even if nothing was opened; the outcome is in
// m_epsInserted, which the insert slots set and showEpsOpenOptions checks.
bool CVDMainWindow::confirmOpenEps(const QString &width, const QString &height, const QString &resolution, int model,
                                   int antiAliasing)
{
    d->m_loadHandshake = 1;
    d->m_epsInserted = false;
    d->m_importCancelled = false;
    EpsLoadingThread thread(this, width, height, resolution, model, antiAliasing);
    runImportThread(thread);
    return true;
}

// Runs in the loading thread: checks the typed values, renders the file and hands the picture over
// by signal. With a pending request from loadEpsFile it goes to insertEpsObject, otherwise to
// insertEpsImage for a new document. The early returns close the progress dialog themselves; the
// new-document route leaves that to the slot.
bool CVDMainWindow::openEpsFile(const QString &width, const QString &height, const QString &resolution, int model,
                                int antiAliasing)
{
    // Set on the GUI thread before this thread started, and left alone until it ends.
    const State::PendingEps pending = d->m_pendingEps;
    bool wOk = false;
    bool hOk = false;
    bool rOk = false;
    const int w = width.toInt(&wOk);
    const int h = height.toInt(&hOk);
    // A resolution below MinDpi is raised to it rather than refused; text that is no number is
    // still caught by rOk.
    const int dpi = std::max(resolution.toInt(&rOk), MinDpi);
    if (!wOk || !hOk || !rOk || w <= 0 || h <= 0) {
        emit notifyShowMessage(translated("IDS_INVALID_NUMERIC_ENTRY", "Invalid numeric entry."));
        emit notifyImageProcessFinished();
        return false;
    }
    const QImage picture = readEpsPicture(pending.path, QSize(w, h), dpi, model, antiAliasing);
    if (d->m_importCancelled.load()) {
        emit notifyImageProcessFinished();
        return false;
    }
    if (picture.isNull()) {
        emit notifyShowMessage(openFailedText(pending.path));
        emit notifyImageProcessFinished();
        return false;
    }
    // Adding 0.5 rounds to the nearest whole number: 72 dpi is 2834.6 and becomes 2835.
    const int dotsPerMetre = int(dpi / InchPerMetre + 0.5);
    if (pending.pending) {
        // Both typed sides are kept exactly, even if they distort the picture. The grey conversion
        // follows the scaling, because smooth scaling may return another pixel format.
        QImage placed = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (model == EpsImageHandler::Grey)
            placed = placed.convertToFormat(QImage::Format_Grayscale8);
        auto *image = new QImageEx(placed);
        image->setDotsPerMeterX(dotsPerMetre);
        image->setDotsPerMeterY(dotsPerMetre);
        // Sent before the finished signal, so the queued insert runs before the dialog closes and
        // m_epsInserted is set by the time it is read.
        emit notifyInsertEpsObject(pending.path, pending.asObject, pending.objectType, image);
        emit notifyImageProcessFinished();
        return true;
    }
    auto *image = new QImageEx(picture);
    image->setDotsPerMeterX(dotsPerMetre);
    image->setDotsPerMeterY(dotsPerMetre);
    // Carries the colour model across to insertEpsImage, which sets the document's colour space by
    // it.
    image->setCmyk(model == EpsImageHandler::Cmyk);
    emit notifyInsertEpsImage(image, width, height, resolution, model);
    return true;
}

// Runs on the GUI thread and builds a new document around the picture. m_epsInserted becomes true
// only near the end, so each early return leaves the false that confirmOpenEps set.
void CVDMainWindow::insertEpsImage(QImageEx *image, const QString &width, const QString &height,
                                   const QString &resolution, int model)
{
    const std::unique_ptr<QImageEx> owned(image);
    // Every way out closes the progress dialog.
    struct Finish {
        CVDMainWindow *window;
        ~Finish() { emit window->notifyImageProcessFinished(); }
    } finish{this};
    const int w = width.toInt();
    const int h = height.toInt();
    const int dpi = std::max(resolution.toInt(), MinDpi);
    if (!d->m_framework || !owned || !checkOpenDocumentCount())
        return;
    const QString path = toLocalFilePath(d->m_pendingEps.path);
    // A file that is already open is not opened twice: its view comes to the front and the
    // rendered picture is dropped.
    for (int i = 0; i < d->m_viewList.size(); ++i) {
        IDocument *open = d->m_viewList.at(i)->getDocument();
        if (open && open->getFilePath() == path) {
            switchDocument(i);
            return;
        }
    }
    IDocument *created = d->m_framework->createDocument(1, QString(), true);
    d->m_framework->setCurrentTool(ToolCode::Select, false, nullptr);
    setWorkspaceWidget(created, true);
    setCurrentPageIndex(0);
    IDocument *document = d->m_framework->getCurrentDocument();
    if (!document)
        return;
    // For this source type the document stays without a path; further down it gets a numbered name
    // and no entry in the recent files.
    if (d->m_epsFromType != FromTypeUnnamed)
        document->setFilePath(path);
    CUndoRedo::GetInstance()->clear();
    document->setModified(false);
    if (owned->isCmyk()) {
        document->setColorSpace(1);
        document->setCmykProfile(true);
        d->m_docDefaultMap.insert(QStringLiteral("docColorSpace"), 1);
    }
    refreshAfterDocumentChange(true, false);
    if (d->m_layerController)
        d->m_layerController->clearLayer();
    sortLayerRowsByZorder(d->m_layerController);
    selectFirstUnlockedObject();
    if (d->m_pageIndex != 1)
        emit switchEditPage();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    CVDRootObject *object = d->m_framework->createObjectFromImage(ObjectType::Image, owned.get(), -1, true, nullptr);
    if (!object)
        return;
    // Sized before placing, so the object fills the page of w x h whatever number of pixels the
    // rendering gave.
    object->setSize(QSizeF(w, h), false, true);
    object->setScaleType(ScaleTypeOwnSize);
    object->setScaleValue(ScaleValueFull);
    placeImportedPicture(document, page, object, QSize(w, h), dpi);
    if (model == EpsImageHandler::Grey) {
        // Grey in place: no preview and no undo step.
        object->doSelected(true, false);
        const QString grey = QStringLiteral("Image_Effect_grey");
        CImageCommandBlock block(getEffectType(grey), grey, QString());
        block << qint32(0);
        setImageProperty(block.bytes(), QString());
    }
    settleImportedDocument(document);
    if (d->m_epsFromType == FromTypeUnnamed) {
        // With the counter at 3 the name is "unnamed 3" and the next one gets 4. An empty
        // translation leaves the name empty and the counter unchanged.
        QString name = translated("IDS_USER_NULL_IMAGENAME", "unnamed");
        if (!name.isEmpty())
            name += QLatin1Char(' ') + QString::number(d->m_unnamedCounter++);
        document->setValue(QStringLiteral("docName"), name);
        document->setValue(QStringLiteral("isOnline"), true);
    } else {
        document->setValue(QStringLiteral("isOnline"), false);
        saveRecentlyUsedItems(path);
    }
    d->m_epsInserted = true;
    buildHistoricalData(path);
}

// Takes ownership of the picture and frees it after loading. A null picture leaves m_epsInserted
// false, so the import counts as not opened.
void CVDMainWindow::insertEpsObject(const QString &strFileName, bool isObject, const QString &strObjectType,
                                    QImageEx *pImage)
{
    const std::unique_ptr<QImageEx> owned(pImage);
    if (owned)
        d->m_epsInserted = loadImageWithProgress(strFileName, isObject, strObjectType, owned.get(), false, QString()) != 0;
}

// Records the request before the dialog opens, so that openEpsFile finds it later in the loading
// thread. The pending flag also covers opening as a document: insertAsObject is only passed along
// and does not choose the route. m_insertingImage holds for the whole time of the dialog and the
// import.
int CVDMainWindow::loadEpsFile(const QString &path, bool insertAsObject, const QString &objectType)
{
    d->m_pendingEps.pending = true;
    d->m_pendingEps.asObject = insertAsObject;
    d->m_pendingEps.objectType = objectType;
    d->m_insertingImage = insertAsObject;
    const bool opened = showEpsOpenOptions(path);
    d->m_insertingImage = false;
    return opened ? 1 : 0;
}

void CVDMainWindow::selectFirstUnlockedObject()
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getPage(document->getCurrentPageIndex()) : nullptr;
    if (!page)
        return;
    const QList<CVDRootObject *> objects = page->getObjects();
    if (objects.isEmpty())
        return;
    // Starts from the last object as the fallback: if all are locked, that one is selected.
    // Otherwise the loop takes the first unlocked one in page order.
    CVDRootObject *chosen = objects.last();
    for (CVDRootObject *object : objects) {
        if (!object->isLocked()) {
            chosen = object;
            break;
        }
    }
    updateObjectList(false, false);
    // The page's selection is what the layer list follows afterwards.
    page->selectObject(chosen);
    // Layer rows are found by the object's address written as a decimal number.
    if (d->m_layerController)
        d->m_layerController->setLayerSelectByObjId(QString::number(quintptr(chosen)));
    selectInsertedObject(chosen, true);
    if (chosen->GetType() == ObjectType::Image)
        emit objectSelectionChanged(QStringLiteral("image"));
    if (QGraphicsItem *item = chosen->GetGraphicsItemPtr())
        item->setSelected(true);
}

// Only shows the development dialog and tells whether it was confirmed; the document itself is
// made in loadRawDocument. The short event loop first lets waiting events be handled before the
// dialog covers the window.
bool CVDMainWindow::doOpenRawImageOption(const QString &filePath)
{
    QEventLoop settle;
    QTimer::singleShot(d->m_settleDelayMs, &settle, &QEventLoop::quit);
    settle.exec();
    setCurDirectory(QFileInfo(filePath).absolutePath());
    emit updateFolderInfo();
    setAppSaveDir(filePath);
    showDialog(RawDialogPage, encodePageString({{QStringLiteral("file"), filePath}}), true, 0, 0, width(), height(),
               true);
    return waitModalResult(RawDialogPage) == QLatin1String("confirm");
}

int CVDMainWindow::loadRawDocument(const QString &path, const QString &objectType, const QString &baseName)
{
    if (!d->m_rawReader)
        return ResultNothing;
    QImage picture;
    d->m_rawReader->waitForImage(picture);
    // A null picture means that the reader has nothing to show for the file, so the error is
    // reported and no document is made.
    if (picture.isNull()) {
        showMessageFileReadError(path);
        return ResultNothing;
    }
    // No loading thread takes part here: the slot is called directly on this thread, and the
    // handshake starts out as already answered.
    d->m_loadHandshake = 1;
    slotCreateObjectFinish(new QImageEx(picture), false, objectType, path, baseName);
    buildHistoricalData(path);
    return ResultLoaded;
}

void CVDMainWindow::notifyPickedIccProfile(const QString &filePath, const QString &sceneType)
{
    emit notifyPickedIccProfilePath(filePath, sceneType);
}
