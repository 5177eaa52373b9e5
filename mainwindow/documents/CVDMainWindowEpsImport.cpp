// Documents family: an EPS file opens through its options dialog (size, resolution, colour
// model, anti-aliasing), as a new document or as an image object of the current page.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CImageCommandBlock.h"
#include "CLayerController.h"
#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "EpsImageHandler.h"
#include "EpsLoadingThread.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsItem>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Opens an EPS file by one of two routes that share an options dialog and an import thread.
// showEpsOpenOptions stores the path, asks for size, resolution, colour model and anti-aliasing,
// and has confirmOpenEps run the thread. openEpsFile renders the picture there and hands it on by
// signal: for insertEpsObject and the current page when m_pendingEps.pending is set, as
// loadEpsFile does, otherwise for insertEpsImage and a new document. The outcome comes back in
// m_epsInserted, which confirmOpenEps clears before the thread starts and the inserting methods
// set.
const QString EpsOptionsPage = QStringLiteral("VdOpenEPSOption.qml");
// The size that getEpsSize proposes is worked out at this fixed resolution; the rendering itself
// uses the one entered in the dialog.
constexpr int OptionDpi = 300;
constexpr int PostScriptPointsPerInch = 72;
// The value of m_epsFromType for which insertEpsImage gives the document a numbered name instead
// of the file's path.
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
    // The handler reads through the file, so it is declared after it and goes first when both
    // leave scope.
    EpsImageHandler handler;
    handler.setDevice(&file);
    return handler.option(QImageIOHandler::Size).toSize();
}

} // namespace

// Renders at the given resolution, and the size plays no part here: openEpsFile scales the result
// for an object, and insertEpsImage sizes the object instead of the pixels.
QImage CVDMainWindow::readEpsPicture(const QString &path, const QSize &, int dpi, int model, int antiAliasing)
{
    // Cancel in the progress dialog ends the renderer instead of waiting for its time limit.
    return EpsImageHandler::readFile(path, dpi, model, antiAliasing, [this] {
        return d->m_importCancelled.load() || QThread::currentThread()->isInterruptionRequested();
    });
}

// Proposes a side in pixels, 1 for the width and 2 for the height, from the box of the pending
// file, so showEpsOpenOptions has to store the path first. An unknown option or an unreadable box
// gives an empty string.
QString CVDMainWindow::getEpsSize(int option)
{
    if (option != 1 && option != 2)
        return QString();
    const QSize points = epsPoints(d->m_pendingEps.path);
    if (points.width() < 0 || points.height() < 0)
        return QString();
    const int side = option == 1 ? points.width() : points.height();
    // Whole-number arithmetic, cut and not rounded: 612 points give 612 * 300 / 72 = 2550, and 595
    // points give 2479.
    return QString::number(side * OptionDpi / PostScriptPointsPerInch);
}

// Answers true only when a picture really reached a document. Every way out after the box is read
// clears m_pendingEps.pending, so the object route chosen by loadEpsFile does not leak into the
// next file.
bool CVDMainWindow::showEpsOpenOptions(const QString &path)
{
    // A local event loop lets events already waiting be handled for SettleDelayMs before the
    // dialog is built.
    QEventLoop settle;
    QTimer::singleShot(SettleDelayMs, &settle, &QEventLoop::quit);
    settle.exec();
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
    // A copy, so the values read below no longer depend on the shared member.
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
    d->m_pendingEps.pending = false;
    // confirmOpenEps answers true even when the rendering failed or was cancelled; m_epsInserted
    // is what tells whether anything was inserted.
    if (!confirmed || !d->m_epsInserted)
        return false;
    updateWorkAreaAfterLoad();
    return true;
}

bool CVDMainWindow::confirmOpenEps(const QString &width, const QString &height, const QString &resolution, int model,
                                   int antiAliasing)
{
    // The state is reset before the thread starts: a cancel left over from an earlier import would
    // end the new rendering at once, and an old m_epsInserted would report a success that did not
    // happen.
    d->m_loadHandshake = 1;
    d->m_epsInserted = false;
    d->m_importCancelled = false;
    // The thread object lives on this stack frame, so it must have ended by the time
    // runImportThread returns.
    EpsLoadingThread thread(this, width, height, resolution, model, antiAliasing);
    runImportThread(thread);
    return true;
}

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
    // A resolution below MinDpi is raised to it, while text that is no whole number, such as
    // "12.5", is refused below.
    const int dpi = std::max(resolution.toInt(&rOk), MinDpi);
    if (!wOk || !hOk || !rOk || w <= 0 || h <= 0) {
        emit notifyShowMessage(translated("IDS_INVALID_NUMERIC_ENTRY", "Invalid numeric entry."));
        emit notifyImageProcessFinished();
        return false;
    }
    const QImage picture = readEpsPicture(pending.path, QSize(w, h), dpi, model, antiAliasing);
    // Looked at before the null check, so that a cancelled import closes the progress dialog
    // without an error message.
    if (d->m_importCancelled.load()) {
        emit notifyImageProcessFinished();
        return false;
    }
    if (picture.isNull()) {
        emit notifyShowMessage(openFailedText(pending.path));
        emit notifyImageProcessFinished();
        return false;
    }
    // Adding 0.5 rounds to the nearest whole number: 300 dpi is 11811.02 dots per metre and gives
    // 11811, 72 dpi is 2834.65 and gives 2835.
    const int dotsPerMetre = int(dpi / InchPerMetre + 0.5);
    if (pending.pending) {
        // The object route stretches the picture to exactly the size entered. Smooth scaling can
        // return a colour format, so grey is converted after it.
        QImage placed = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (model == EpsImageHandler::Grey)
            placed = placed.convertToFormat(QImage::Format_Grayscale8);
        // Allocated on the heap because the signal carries a bare pointer; insertEpsObject takes
        // ownership and deletes it.
        auto *image = new QImageEx(placed);
        image->setDotsPerMeterX(dotsPerMetre);
        image->setDotsPerMeterY(dotsPerMetre);
        emit notifyInsertEpsObject(pending.path, pending.asObject, pending.objectType, image);
        emit notifyImageProcessFinished();
        return true;
    }
    // The document route keeps the pixels as rendered and sends the entered size along as text.
    // The finish signal is left to insertEpsImage, which sends it on every way out.
    auto *image = new QImageEx(picture);
    image->setDotsPerMeterX(dotsPerMetre);
    image->setDotsPerMeterY(dotsPerMetre);
    image->setCmyk(model == EpsImageHandler::Cmyk);
    emit notifyInsertEpsImage(image, width, height, resolution, model);
    return true;
}

void CVDMainWindow::insertEpsImage(QImageEx *image, const QString &width, const QString &height,
                                   const QString &resolution, int model)
{
    // Takes over the picture that openEpsFile allocated, so each early return frees it. Such a
    // return also leaves m_epsInserted false.
    const std::unique_ptr<QImageEx> owned(image);
    // Every way out closes the progress dialog.
    struct Finish {
        CVDMainWindow *window;
        ~Finish() { emit window->notifyImageProcessFinished(); }
    } finish{this};
    // openEpsFile has already refused text that is not a number. The resolution arrives as typed,
    // so its lower limit is applied again.
    const int w = width.toInt();
    const int h = height.toInt();
    const int dpi = std::max(resolution.toInt(), MinDpi);
    if (!d->m_framework || !owned || !checkOpenDocumentCount())
        return;
    const QString path = toLocalFilePath(d->m_pendingEps.path);
    // A file that is already open is brought to the front instead of opened twice. Nothing is
    // inserted, so showEpsOpenOptions answers false.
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
    if (d->m_epsFromType != FromTypeUnnamed)
        document->setFilePath(path);
    CUndoRedo::GetInstance()->clear();
    document->setModified(false);
    // The document follows the colour model that openEpsFile marked on the picture; the default
    // map has to get the same value as the document.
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
    // The picture is only lent here: owned still deletes it when this method returns.
    CVDRootObject *object = d->m_framework->createObjectFromImage(ObjectType::Image, owned.get(), -1, true, nullptr);
    if (!object)
        return;
    // The object takes the size entered in the dialog, whatever number of pixels the rendering
    // gave.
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
    // Without a file path the document needs a name of its own: with the counter at 3 it becomes
    // "unnamed 3" and the counter moves to 4. An empty translation gets no number and leaves the
    // counter alone.
    if (d->m_epsFromType == FromTypeUnnamed) {
        QString name = translated("IDS_USER_NULL_IMAGENAME", "unnamed");
        if (!name.isEmpty())
            name += QLatin1Char(' ') + QString::number(d->m_unnamedCounter++);
        document->setValue(QStringLiteral("docName"), name);
        document->setValue(QStringLiteral("isOnline"), true);
    } else {
        document->setValue(QStringLiteral("isOnline"), false);
        saveRecentlyUsedItems(path);
    }
    // Set only once the picture is placed, because showEpsOpenOptions reads it as success.
    d->m_epsInserted = true;
    buildHistoricalData(path);
}

void CVDMainWindow::insertEpsObject(const QString &strFileName, bool isObject, const QString &strObjectType,
                                    QImageEx *pImage)
{
    // A null picture leaves m_epsInserted as confirmOpenEps set it, false.
    const std::unique_ptr<QImageEx> owned(pImage);
    if (owned)
        d->m_epsInserted = loadImageWithProgress(strFileName, isObject, strObjectType, owned.get(), false, QString()) != 0;
}

// Chooses the object route by setting pending before the dialog opens; openEpsFile reads it on the
// import thread. Answers 1 when the picture was inserted, else 0.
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

// Picks the first unlocked object in the page's order, or the last object when all are locked: of
// locked A, free B and free C it takes B. An empty page changes nothing.
void CVDMainWindow::selectFirstUnlockedObject()
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getPage(document->getCurrentPageIndex()) : nullptr;
    if (!page)
        return;
    const QList<CVDRootObject *> objects = page->getObjects();
    if (objects.isEmpty())
        return;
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
    // The layer list knows an object by its address written as a decimal number, so the same form
    // is needed here.
    if (d->m_layerController)
        d->m_layerController->setLayerSelectByObjId(QString::number(quintptr(chosen)));
    selectInsertedObject(chosen, true);
    if (chosen->GetType() == ObjectType::Image)
        emit objectSelectionChanged(QStringLiteral("image"));
    if (QGraphicsItem *item = chosen->GetGraphicsItemPtr())
        item->setSelected(true);
}
