// Documents family: a PDF or .ai file opens as one document with one image layer per page.
// The loading thread rasterises and loads pictures only; every engine and window call
// runs here, in slots queued to the GUI thread.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "COperGuideController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FileUtil.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "Log.h"
#include "PainterEngine.h"
#include "PdfLoadingThread.h"
#include "PdfPlugin.h"
#include "ScopedPlugin.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

// Turns a PDF into PNG pictures on a loading thread and places them one by one in a single new
// document on the GUI thread. loadPdfDocument resets the shared flags and runs the thread.
// doLoadPdfFile rasterises the file, then asks through signals for the document and for each page
// to be inserted. After each request it waits until m_loadHandshake is 1 again, so only one page
// is in transit at a time. m_importCancelled stops both sides, and finishPdfDoc sets the final
// size and marks the import completed.
constexpr int PdfDpi = 300;
// This is PdfDpi in dots per metre: 300 / 0.0254 = 11811.02, rounded down. Change the two
// together.
constexpr int PdfDotsPerMetre = 11811;
constexpr int ProgressBeforeEnd = 99;
constexpr unsigned long HandshakePollMs = 10;
constexpr int MaxOpenDocuments = 20;


QString rasterFolder()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pdf2png");
}

// Takes the digits after the last underscore, so "x_12.png" gives 12. Without an underscore
// lastIndexOf gives -1 and the whole base name is parsed. Text that is no number counts as 0 and
// sorts first.
int pageNumberOf(const QFileInfo &file)
{
    const QString base = file.completeBaseName();
    return base.mid(base.lastIndexOf(QLatin1Char('_')) + 1).toInt();
}

// Renders pages of pdfPath into the emptied output folder with the rasteriser's function
// and lists them in page order.
QStringList rasterisePdf(const QString &pdfPath, const char *function, int pageArgument)
{
    // Every import uses this same folder, so the returned paths are good only until the next call
    // empties it.
    const QString folder = rasterFolder();
    QDir dir(folder);
    if (!dir.exists()) {
        qDebug() << (QDir().mkpath(folder) ? "Create folder success" : "Create folder fail");
    } else if (!dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty()) {
        // Old pictures have to go first: the listing below takes every PNG in the folder, and
        // pages of an earlier file would be mixed in with this one.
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
    // A failed unload is only logged, because the pages are already written and can still be
    // listed.
    if (!rasteriser.unload()) {
        qDebug() << "Unload dll failed!";
        writeLog(QStringLiteral("Unload dll failed!"));
    }
    QFileInfoList pages = QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::NoSymLinks);
    // The rasteriser numbers its pages; the number, unlike the write time, cannot tie.
    std::sort(pages.begin(), pages.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return pageNumberOf(a) < pageNumberOf(b); });
    QStringList paths;
    for (const QFileInfo &page : pages)
        paths << page.absoluteFilePath();
    return paths;
}

// Handed to QImageEx as its progress callback, with the window as user pointer. It answers false
// once the import is cancelled.
bool pdfPageProgress(void *window, int)
{
    return !static_cast<CVDMainWindow *>(window)->pdfImportCancelled();
}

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

// Runs on the loading thread and polls every 10 ms until a GUI slot sets the handshake to 1. It
// gives false on a cancel or an interruption request, and also when the slot answered but a cancel
// came in meanwhile, so the caller must stop on false.
bool CVDMainWindow::waitForPdfHandshake()
{
    while (d->m_loadHandshake.load() == 0) {
        if (d->m_importCancelled.load() || QThread::currentThread()->isInterruptionRequested())
            return false;
        QThread::msleep(HandshakePollMs);
    }
    return !d->m_importCancelled.load();
}

bool CVDMainWindow::doLoadPdfFile(const QString &path, bool asObject, const QString &)
{
    // Common end of a failed or cancelled run: the finished signal goes out on each of these
    // paths, and the false result lets callers write "return stop(...)". The message is asked for
    // when the copy or the rasterising fails.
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
        // The rasteriser gets an .ai file under a .pdf name: "logo.v2.ai" becomes
        // "tmp/logo.v2.pdf". Messages still show the path the user opened.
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
    // Pages are handed over last to first: a three-page file arrives as 3, 2, 1, and page one is
    // inserted last.
    std::reverse(pages.begin(), pages.end());

    const int count = pages.size();
    QSizeF largest;
    for (int i = 0; i < count; ++i) {
        // The number follows the order of insertion, not the page number. For "plan.pdf" the first
        // picture handed over carries "plan_1.pvd", the next "plan_2.pvd", and insertPdfImage sets
        // the document's path anew each time.
        const QString docName = QStringLiteral("%1/%2_%3%4")
                                    .arg(source.absolutePath(), source.completeBaseName())
                                    .arg(i + 1)
                                    .arg(QStringLiteral(".pvd"));
        if (i == 0) {
            // The handshake must be cleared before the signal is sent. Cleared afterwards, it
            // could wipe out an answer the GUI thread had already given, and the wait would not
            // end. The document is requested only now, so a file that cannot be rasterised leaves
            // no empty one behind.
            d->m_loadHandshake = 0;
            emit notifyCreatePdfDoc();
            if (!waitForPdfHandshake())
                return stop(false, path);
        }
        auto image = std::make_unique<QImageEx>();
        image->progressFunc = &pdfPageProgress;
        image->progressUser = this;
        image->setColorSpaceFactory(d->m_colorSpaceFactory);
        if (!image->load(pages.at(i)) || d->m_importCancelled.load())
            return stop(false, path);
        image->setDotsPerMeterX(PdfDotsPerMetre);
        image->setDotsPerMeterY(PdfDotsPerMetre);
        // Width and height grow separately: pages of 2480 x 3508 and 3508 x 2480 give 3508 x 3508,
        // so each page fits whatever its orientation.
        largest = largest.expandedTo(QSizeF(image->size()));
        d->m_loadHandshake = 0;
        // release() passes ownership through the signal to insertPdfImage, which frees the
        // picture. The loading thread must not touch it after this line.
        emit notifyInsertPdfImage(nullptr, image.release(), docName, asObject);
        if (!waitForPdfHandshake())
            return stop(false, path);
        // Only the end reports 100, however many pages there are.
        emit notifyImageProcessProgress(std::min((i + 1) * ProgressDone / count, ProgressBeforeEnd));
    }
    // The document's size is the engine's: set on the GUI thread, after the last page.
    QMetaObject::invokeMethod(this, [this, largest] { finishPdfDoc(largest); }, Qt::QueuedConnection);
    // True means that all pages were placed. The import counts as completed only once the queued
    // finishPdfDoc has run.
    return true;
}

void CVDMainWindow::finishPdfDoc(const QSizeF &largest)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // A cancel can still arrive between the last page and this queued call, so it is checked once
    // more before success is reported.
    if (!document || d->m_importCancelled) {
        d->m_importCompleted = false;
        emit notifyImageProcessFinished();
        return;
    }
    updateSceneSize(int(largest.width()), int(largest.height()), false);
    // Comes after the resize, so that a freshly imported document does not count as changed by the
    // user.
    document->setModified(false);
    // Set before the finished signal, so that whoever reacts to the signal already reads the right
    // result.
    d->m_importCompleted = true;
    emit notifyImageProcessProgress(ProgressDone);
    emit notifyImageProcessFinished();
}

void CVDMainWindow::createPdfDoc()
{
    if (!d->m_importCancelled)
        handle_for_afterLoadTool();
    // Released after a cancel too, since the loading thread may be waiting. The cancel flag then
    // tells it to stop.
    d->m_loadHandshake = 1;
}

void CVDMainWindow::insertPdfImage(IVdPage *pPage, QImageEx *image, const QString &docName, bool)
{
    // Owns the picture from the first line, so that every return below frees it.
    const std::unique_ptr<QImageEx> owned(image);
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = pPage ? pPage : GetCurrentPage();
    // Without a document or page the whole import is cancelled, not just this page, because later
    // pages would have no place either.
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
        // The cancel is set before the handshake, so the loading thread, once released, sees it
        // and stops instead of sending the next page.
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
    // Lets the next page load while the history entry is still being built. Its insertion is
    // queued and waits for this slot to return.
    d->m_loadHandshake = 1;
    buildHistoricalData(docName);
    if (COperGuideController *guide = CVDAppInstance::GetInstance()->getOperGuideController())
        guide->autoShowIfDue();
}

int CVDMainWindow::loadPdfDocument(const QString &path, bool insertAsObject, const QString &objectType)
{
    // At 20 open views the request is turned down before any flag is touched or a thread started.
    if (d->m_viewList.size() >= MaxOpenDocuments) {
        PdfDocumentCount();
        return ResultNothing;
    }
    // Made once and kept for later imports. It has to exist before the thread starts, because the
    // thread hands it to each picture.
    if (!d->m_colorSpaceFactory)
        d->m_colorSpaceFactory = create_colorspace_factory();
    // A cancel left from an earlier import would stop this one at its first wait.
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
