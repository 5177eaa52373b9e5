// Documents family: how a file reaches the document. The open road by kind (pictures,
// native documents), the background picture load behind the progress dialog, the steps
// after a load, and the start-up pass over named and unsaved files; and colour
// management: the profile lists the pages show, the colour-space controller, and the
// profile steps of opening and writing a document.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "COperGuideController.h"
#include "CPlatformAPI.h"
#include "CPsdLoaderHelper.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CVdColorspaceUIControl.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageProcessTask.h"
#include "ImageLimits.h"
#include "ImageUtil.h"
#include "Log.h"
#include "MainWindowPanelHost.h"
#include "PainterEngine.h"
#include "PlatformPaths.h"
#include "PlatformSignals.h"
#include "RawDecoder.h"
#include "ZipUtil.h"
#include "psd/CPePsdParser.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QScopeGuard>
#include <QQmlContext>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// The text before this ending in a record's file name becomes the document's name in
// openNativeDocument.
const QString OwnMainFileEnding = QStringLiteral(".lumaroo.main");
constexpr int DocumentKind = 1;
constexpr int SvgDpi = 300;
// Values of nameKind in handle_for_afterLoadImage. Any value other than these two makes the
// document keep the path of the file it came from.
constexpr int NameKindUnnamed = 1;
constexpr int NameKindNumbered = 2;
// Values of fromType. A native document opened with FromResource is renamed, and both values keep
// a picture out of the recent list in openDocument.
constexpr int FromResource = 1;
constexpr int FromPuzzle = 2;

// For these app types openDocumentByType skips its search for a tab that already shows the file,
// so the same picture can be opened again for the tool.
const QStringList &toolPageAppTypes()
{
    static const QStringList types{QStringLiteral("BuckleSeal"), QStringLiteral("BuckleFigure"),
                                   QStringLiteral("SuperResolution"), QStringLiteral("SmartBeauty")};
    return types;
}


int dpiOf(const QImage &image)
{
    // The added 0.5 rounds to the nearest whole number, where the cast alone would cut the
    // fraction off: 299.9994 becomes 300, not 299.
    return int(image.dotsPerMeterX() * InchPerMetre100 + 0.5);
}

void showFormatNotSupported()
{
    CVDMsgBoxQueue::instance()->ask({translated("IDS_SETUP_MSG_TITLE", "Message"),
                                     translated("IDS_BATCH_FORMAT_NOT_SUPPORTED", "Target format not supported yet!")});
}

} // namespace

// ---- Small file queries -------------------------------------------------------------------

QString CVDMainWindow::toLocalFilePath(const QString &path) const
{
    return PlatformPaths::toLocalPath(path);
}

bool CVDMainWindow::checkFileExists(const QString &fullFileName)
{
    // An existing folder passes too, because exists() does not tell files from folders.
    return QFileInfo::exists(toLocalFilePath(fullFileName));
}

bool CVDMainWindow::checkFileCanRead(const QString &fullFileName)
{
    return QFileInfo(toLocalFilePath(fullFileName)).isReadable();
}

// Takes a path that is already local: unlike the two checks above, it converts nothing. A missing
// file gives 0.
qlonglong CVDMainWindow::getLocalFileSize(const QString &filePath)
{
    return QFileInfo(filePath).size();
}

// Asks the header first, which is cheap, and decodes the picture only when the header gives no
// usable size.
QSize CVDMainWindow::getImageSize(const QString &filePath)
{
    QImageReader reader(filePath);
    // This acts on the fallback read below. size() reports the stored width and height before any
    // orientation is applied; getImgTransformation tells whether they trade places.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.width() >= 1 && size.height() >= 1)
        return size;
    // Formats that report no size up front answer after a read.
    return readImageBounded(reader, filePath).size();
}

// Tells only whether width and height trade places when the picture is shown upright. Quarter
// turns in either direction, mirrored or not, give 90; half turns and plain mirrors give 0.
int CVDMainWindow::getImgTransformation(const QString &filePath)
{
    QImageReader reader(filePath);
    switch (reader.transformation()) {
    case QImageIOHandler::TransformationRotate90:
    case QImageIOHandler::TransformationMirrorAndRotate90:
    case QImageIOHandler::TransformationFlipAndRotate90:
    case QImageIOHandler::TransformationRotate270:
        return 90;
    default:
        return 0;
    }
}

const QStringList &CVDMainWindow::cameraRawSuffixes()
{
    return rawPictureSuffixes();
}

// Judges by the suffix alone and does not look into the file. The name is cut at the last slash
// first, so a dot in a folder name does not count, and "Photo.NEF" is looked up as "nef".
bool CVDMainWindow::isRawImageFile(const QString &filePath) const
{
    const QStringList &rawSuffixes = cameraRawSuffixes();
    const QString name = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Without the test on dot, a name that has no dot would be looked up whole, since mid(-1 + 1)
    // returns all of it.
    return dot >= 0 && rawSuffixes.contains(name.mid(dot + 1).toLower());
}

void CVDMainWindow::insertNewTmpFile(const QString &path)
{
    // The list is changed under its mutex, so additions from different threads cannot overlap.
    // Other code that touches the list has to take the same lock.
    std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
    d->m_tmpFiles.append(path);
}

void CVDMainWindow::buildHistoricalData(const QString &)
{
    // The path is not used: the history and the thumbnail are taken from the current document, so
    // this has to run after the load has made its document current.
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return;
    updateUndoHistoryModel();
    createOriginalThumbnail();
    // The history thumbnails of the file come with the undo history list.
}

// ---- Open road ------------------------------------------------------------------------------

void CVDMainWindow::openDocument(const QString &filePath, bool bClear, bool, bool bUpdateFolder, int fromType,
                                 const QString &strAppType, const QString &strBaseName)
{
    // The path is settled first, from the argument or a file dialog. Then an untouched blank
    // document is closed, the after-open callback is armed, and openDocumentByType does the
    // loading. The recent list is touched last, when the result is known.
    QString path = filePath;
    // A record of an unsaved document never moves the current folder.
    bool updateFolder = bUpdateFolder && !path.endsWith(OwnMainFileSuffix);
    // Stored before anything else because the choice of file dialog below and the open-tab search
    // in openDocumentByType both read it.
    d->m_openAppType = strAppType;
    closeHostedPageForDocument();
    if (path.isEmpty()) {
        path = d->m_openAppType.isEmpty() ? getOpenDocumentName() : getOpenDocumentNameSeal();
        if (path.isEmpty()) {
            // A cancelled dialog must not leave the app type behind.
            d->m_openAppType.clear();
            return;
        }
        // A file picked in the dialog is an ordinary opening whatever the caller passed: it keeps
        // its path, may move the current folder and can enter the recent list.
        bClear = false;
        updateFolder = !path.endsWith(OwnMainFileSuffix);
        fromType = 0;
    }
    path = toLocalFilePath(path);
    // This leaves before the callback is armed, so openDocumentFinished is not emitted for a
    // missing file.
    if (!QFileInfo::exists(path)) {
        qDebug() << "CVDMainWindow::openDocument failed!";
        return;
    }
    // The open documents stay, each with its changes; only a blank one nobody has touched
    // gives way to the chosen file.
    if (d->m_pageIndex == EditPageIndex && d->m_graphicsView && isUntouchedBlankDocument(d->m_graphicsView->getDocument()))
        closeDocument(int(d->m_viewList.indexOf(d->m_graphicsView)), false);
    // The path is captured by value after the dialog and the conversion, so the callback sees the
    // file really opened. It moves the current folder only when the document keeps its file, that
    // is when bClear is false.
    armAfterOpenCallback([this, bClear, updateFolder, path](bool ok) {
        emit openDocumentFinished();
        if (!bClear && updateFolder) {
            setCurDirectory(QFileInfo(path).absolutePath());
            emit updateFolderInfo();
        }
        afterDocumentOpened(path, ok);
    });
    // The callbacks belong to this open alone: one its load did not run (a PDF, a failure, a
    // cancel) must not name or place the next load's document.
    const auto ended = qScopeGuard([this] { forgetLoadCallbacks(); });
    // Cleared before the load because only loadImageWithProgress sets it. Otherwise damage found
    // in an earlier picture would keep this file out of the recent list.
    d->m_lastLoadDamage = QImageEx::NotDamaged;
    const int result = openDocumentByType(path, bClear, updateFolder, fromType, strBaseName);
    if (result == ResultNothing)
        return;
    // A picture read only in part is not offered again as if it were whole.
    const bool partlyRead = d->m_lastLoadDamage == QImageEx::PartlyRead;
    // Native documents return ResultStarted and so do not pass here; openDocumentByType records
    // them itself.
    if (result == ResultLoaded && fromType != FromResource && fromType != FromPuzzle && !partlyRead) {
        saveRecentlyUsedItems(path);
        if (isRawImageFile(path))
            buildHistoricalData(path);
    }
    // The bezier pen and the remembered tool mode come with the tool-mode machine.
}

// Tries the roads in a fixed order: a tab that already shows the file, the document limit,
// readability, EPS, camera RAW options, pictures, and last the native format. ResultNothing means
// that no new document came of it, which includes switching to an open tab. ResultLoaded comes
// only from the picture road; ResultStarted also covers SVG, EPS and native files.
int CVDMainWindow::openDocumentByType(const QString &filePath, bool bClear, bool bUpdateFolder, int fromType,
                                      const QString &strBaseName)
{
    if (filePath.isEmpty())
        return ResultNothing;
    if (!d->m_framework)
        return ResultStarted;
    const QString path = toLocalFilePath(filePath);
    // With bClear the document is a fresh copy that drops its file path, so an open tab is no
    // substitute for it.
    if (!bClear && !toolPageAppTypes().contains(d->m_openAppType)) {
        for (int i = 0; i < d->m_viewList.size(); ++i) {
            IDocument *document = d->m_viewList.at(i)->getDocument();
            // A plain text comparison, which is why the path is converted to its local form first.
            if (document && document->getFilePath() == path) {
                switchDocument(i);
                emit backHomeShowMaterialList();
                if (d->m_pageIndex != EditPageIndex) {
                    d->m_pageIndex = EditPageIndex;
                    emit mainPageChanged(EditPageIndex);
                }
                return ResultNothing;
            }
        }
    }
    // Asked after the tab search, so that going back to a file that is already open works even
    // when the limit is reached.
    if (!checkOpenDocumentCount())
        return ResultNothing;
    // Before anything reads it: a named pipe or a device would hold the window in its open.
    if (!PlatformPaths::isReadableFile(path)) {
        showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE"),
                          translated("IDS_MSGBOX_FAILOPEN", "open failed")
                              + QStringLiteral(" %1\n%2").arg(path, translated("IDS_FILE_OPERATE_ERROR")),
                          QStringLiteral("warning"));
        return ResultNothing;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("eps")) {
        // Kept in a member because showEpsOpenOptions receives only the path. The pending mark of
        // an earlier EPS file is cleared before the options are shown for this one.
        d->m_epsFromType = fromType;
        d->m_pendingEps.pending = false;
        if (!showEpsOpenOptions(path))
            return ResultNothing;
        fireAfterOpenCallback(true);
        return ResultStarted;
    }
    // The options come before the load, and refusing them ends the opening with no document made.
    if (isRawImageFile(path) && !doOpenRawImageOption(path))
        return ResultNothing;
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    // Either the MIME type or the suffix is enough, so a pvg, ai or camera RAW file that the MIME
    // database reports as something else still takes the picture road. What matches neither is
    // treated as a native document.
    const bool imageLike = mime.startsWith(QLatin1String("image/")) || mime == QLatin1String("application/pdf")
        || mime == QLatin1String("application/illustrator") || suffix == QLatin1String("pvg")
        || suffix == QLatin1String("pdf") || suffix == QLatin1String("ai") || isRawImageFile(path);
    if (imageLike) {
        // Set before the load, because the load itself may run the callback, and emptied again
        // below so that it cannot reach a later one.
        d->m_loadFinishedCallback = makeDocumentLoadCallback(path, bClear, bUpdateFolder, fromType);
        const int result = doLoadImageEx(path, false, QStringLiteral("image"), nullptr, strBaseName);
        // An SVG comes back as ResultStarted with its object already inserted, so its naming and
        // refresh steps are run from here. A result of ResultLoaded does not run them at this
        // point.
        if (result == ResultStarted && suffix != QLatin1String("pdf"))
            runLoadFinishedCallback(true);
        // A PDF names its document after its pages, and a failed load made none to name.
        d->m_loadFinishedCallback = nullptr;
        if (result != ResultNothing) {
            // Inserting the picture counts as a change, but a file just opened has nothing to
            // save. This also lifts the loading mark that handle_for_afterLoadTool put on the new
            // document.
            if (IDocument *document = d->m_framework->getCurrentDocument()) {
                document->setModified(false);
                document->setLoadingImage(false);
            }
            // The AI task scheduler hears of the new canvas once it exists.
        }
        return result;
    }
    if (!openNativeDocument(path))
        return ResultNothing;
    IDocument *document = d->m_framework->getCurrentDocument();
    if (!bClear) {
        // A recovery copy is no place of the person's: it goes once the work is saved, so
        // it is no recent project; the next save starts where the work's own file is.
        const bool recoveryCopy = path.endsWith(OwnMainFileSuffix);
        if (!recoveryCopy)
            saveRecentlyUsedItems(path);
        // For a recovery copy the document's own path is the place of the work. It can be empty,
        // and then the save folder stays as it is.
        const QString ownFile = recoveryCopy && document ? document->getFilePath() : path;
        if (!ownFile.isEmpty())
            setAppSaveDir(ownFile);
        if (document && recoveryCopy)
            document->setMainFile(true);
        // A file keeps the name it was saved under inside; its tab names the file opened,
        // which may since have been copied or renamed.
        else if (document)
            document->setValue(QStringLiteral("docName"), QFileInfo(path).fileName());
    } else {
        if (!document)
            return ResultNothing;
        // Backslashes are turned first so that one search for the last slash serves both styles:
        // "C:\work\card.pvd" gives "card.pvd".
        QString fileName = path;
        fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
        fileName = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
        QString name = fileName;
        if (fromType == FromResource) {
            name = translated("IDS_USER_NULL_IMAGENAME", "unnamed");
            // The counter goes up only when a name is really built, giving "unnamed 3" and then
            // "unnamed 4". handle_for_afterLoadImage draws on the same counter, so pictures and
            // native documents share one series.
            if (!name.isEmpty())
                name += QLatin1Char(' ') + QString::number(d->m_unnamedCounter++);
        }
        document->setValue(QStringLiteral("isOnline"), fromType == FromResource);
        document->setValue(QStringLiteral("docName"), name);
        // The document is cut loose from the file it came from: with no path it is not found by
        // the open-tab search, and the source is not its own file.
        document->setFilePath(QString());
        document->setModified(false);
    }
    refreshAfterDocumentChange(true, true);
    // Opened from the home page or the command line, the document is shown, as a picture is.
    emit switchEditPage();
    // The engine reports no new objects while a file loads: the rows are built here.
    updateObjectList(true, true);
    // Fired after the refresh and the object list, so whoever waits for openDocumentFinished finds
    // the page and the rows in place.
    fireAfterOpenCallback(true);
    buildHistoricalData(path);
    return ResultStarted;
}

// The format is checked before the hosted page is closed, so an unsupported file brings a message
// and leaves that page standing.
void CVDMainWindow::openExternalDocumentImpl(const QString &filePath, bool bClear)
{
    if (!CVDAppSetting::GetInstance()->supportFileFormat(filePath)) {
        showFormatNotSupported();
        return;
    }
    closeHostedPageForDocument();
    openDocument(filePath, bClear, false, true, 0, QString(), QString());
}

// Acts on the first record of the file list. When there is none, the current document is closed
// instead. Outside the edit page it does nothing.
void CVDMainWindow::openDocumentFromList()
{
    if (d->m_pageIndex != EditPageIndex || !d->m_fileRecordsModel)
        return;
    const QString path = d->m_fileRecordsModel->length() > 0
        ? d->m_fileRecordsModel->get(0, QStringLiteral("path")).toString()
        : QString();
    if (!path.isEmpty())
        openDocument(path, false, false, true, 0, QString(), QString());
    else
        closeDocument(currentDocumentIndex(), true);
}

// A resource serves as a template: bClear and FromResource together give a document with no file
// path and a running name, and the current folder stays put.
void CVDMainWindow::openResourceDocument(const QString &filePath, const QString &appType)
{
    openDocument(filePath, true, false, false, FromResource, appType, QString());
    emit notifyCloseNewImage();
}

// Only "add" loads the picture here. The puzzle and texture kinds pass the path on by signal
// together with opType, from which the receiver can tell the uses apart.
void CVDMainWindow::openFileForAddPic(const QString &opType, const QString &)
{
    const QString path = getOpenFileForAddName();
    if (path.isEmpty())
        return;
    if (opType == QLatin1String("add")) {
        doLoadImage(path, QStringLiteral("image"), QString());
    } else if (opType == QLatin1String("browse")) {
        d->m_browseIndex = -1;
    } else if (opType == QLatin1String("puzzleAdd") || opType == QLatin1String("puzzleFill")) {
        emit notifyOpenFileForAddPic(path, opType);
    } else if (opType == QLatin1String("strokeColor") || opType == QLatin1String("textureOverlay")
               || opType == QLatin1String("patternOverlay") || opType == QLatin1String("textureAdjustlayer")
               || opType == QLatin1String("patternAdjustlayer")) {
        emit notifyPsdStyleTextureChanged(opType, path);
    }
    // Replacing a picture and picture fills come with the object properties.
}

// ---- Kind dispatch and the background picture load -------------------------------------------

bool CVDMainWindow::doLoadImage(const QString &strFileName, const QString &strObjectType, const QString &strBaseName)
{
    if (d->m_pageIndex != EditPageIndex)
        emit switchEditPage();
    // An inserted picture joins a document that already has its name and path, so the callback
    // does nothing in place of the naming steps of an opening.
    d->m_loadFinishedCallback = [](bool) {};
    // ResultStarted counts as success as well, since that is what an inserted SVG returns.
    const bool loaded =
        doLoadImageEx(toLocalFilePath(strFileName), true, strObjectType, nullptr, strBaseName) != ResultNothing;
    d->m_loadFinishedCallback = nullptr;
    return loaded;
}

// Chooses the loader by suffix. With insertAsObject the picture joins the current page, otherwise
// it gets a document of its own. A given sourceImage already holds the pixels, so the EPS and
// camera RAW readers are passed over for it. PDF, AI and RAW files that are inserted take the
// general picture load at the end.
int CVDMainWindow::doLoadImageEx(const QString &path, bool insertAsObject, const QString &objectType,
                                 QImageEx *sourceImage, const QString &baseName)
{
    qDebug().noquote() << logClockTime() << "CVDMainWindow::doLoadImageEx " + path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return ResultNothing;
    if (insertAsObject && (objectType == QLatin1String("image") || objectType == QLatin1String("imageForAIGC"))) {
        d->m_insertingImage = true;
        QString folder;
        QString fileName;
        // A native file inserted as a picture is represented by the preview stored in it, copied
        // out to the temporary folder. If it has none, the file goes on through the checks below.
        if ((suffix == QLatin1String("pvd") || suffix == QLatin1String("pvt"))
            && getExPreviewImage(path, folder, fileName))
            return loadImageWithProgress(folder + fileName, true, objectType, sourceImage, false, QString());
    }
    const bool psd = suffix == QLatin1String("psd") || suffix == QLatin1String("psb");
    const bool pdf = !insertAsObject && (suffix == QLatin1String("pdf") || suffix == QLatin1String("ai"));
    const bool eps = !sourceImage && suffix == QLatin1String("eps");
    const bool raw = !sourceImage && !insertAsObject && isRawImageFile(path);
    if (pdf)
        return loadPdfDocument(path, insertAsObject, objectType);
    if (eps)
        return loadEpsFile(path, insertAsObject, objectType);
    if (raw)
        return loadRawDocument(path, objectType, baseName);
    if (psd) {
        // The helper does the whole PSD import itself, so the mark for a picture being inserted is
        // taken back before it starts.
        d->m_insertingImage = false;
        CPsdLoaderHelper loader(this);
        const bool opened = insertAsObject ? loader.importPsdImage(path) : loader.loadPsdFile(path);
        return opened ? ResultLoaded : ResultNothing;
    }
    if (suffix == QLatin1String("svg"))
        return loadSvgDocument(path, insertAsObject, objectType);
    return loadImageWithProgress(path, insertAsObject, objectType, sourceImage, false, baseName);
}

QString CVDMainWindow::damagedFileText(const QString &path, bool partlyRead) const
{
    const QString text = partlyRead
        ? translated("IDS_MSGBOX_DAMAGED_PART", "The file is damaged; only part of it could be read:")
        : translated("IDS_MSGBOX_DAMAGED", "The file is damaged and could not be read:");
    return text + translated(" %1", " %1").arg(path);
}

int CVDMainWindow::loadSvgDocument(const QString &path, bool insertAsObject, const QString &objectType)
{
    if (!d->m_framework)
        return ResultNothing;
    // Read before a document is made for it, so a file that is no drawing leaves nothing behind.
    std::unique_ptr<CVDRootObject> object(d->m_framework->createObject(ObjectType::SvgObject, -1, true, nullptr));
    // On failure the unique_ptr frees the object, and the inserting mark set in doLoadImageEx is
    // taken back by hand.
    if (!object || !object->loadFromFile(path)) {
        d->m_insertingImage = false;
        CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_WARN_TITLE"),
                                         translated("IDS_MSGBOX_ERRORREAD") + translated(" %1", " %1").arg(path),
                                         CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return ResultNothing;
    }
    // Only a drawing opened on its own needs a new document; an inserted one goes into the current
    // document.
    if (!insertAsObject)
        handle_for_afterLoadTool();
    // release() hands the object over, so this function must not touch it afterwards. SvgDpi
    // stands in for the resolution that a picture made of pixels would bring along.
    doInsertImageObject(object.release(), insertAsObject, objectType, SvgDpi, path, QString());
    return ResultStarted;
}

// With a sourceImage the object is made and inserted at once. Otherwise a background task decodes
// the file while a modal progress dialog runs. The window thread waits for that task before it
// reads the outcome, and only then creates the object.
int CVDMainWindow::loadImageWithProgress(const QString &path, bool insertAsObject, const QString &objectType,
                                         QImageEx *sourceImage, bool removeAfterLoad, const QString &baseName)
{
    if (sourceImage) {
        CVDRootObject *object = d->m_framework
            ? d->m_framework->createObjectFromImage(ObjectType::Image, sourceImage, -1, true, nullptr)
            : nullptr;
        if (!object)
            return ResultNothing;
        return doInsertImageObject(object, insertAsObject, objectType, dpiOf(*sourceImage), path, baseName)
            ? ResultLoaded
            : ResultNothing;
    }
    // Made on first use and kept for later loads, which all share it.
    if (!d->m_colorSpaceFactory)
        d->m_colorSpaceFactory = create_colorspace_factory();
    // Armed here, before the task exists, so that a cancel can never be undone by a late start.
    d->m_loadHandshake = 1;
    auto image = std::make_unique<QImageEx>();
    // The progress function is a plain function without an object, so the window travels beside it
    // as the user pointer.
    image->progressFunc = &CVDMainWindow::loaderProgressCallback;
    image->progressUser = this;
    image->setColorSpaceFactory(d->m_colorSpaceFactory);
    bool ok = false;
    QImageEx::LoadDamage damage = QImageEx::NotDamaged;
    // Atomic because the window thread reads it while the task may still be running. ok and damage
    // need no such care: they are read after waitForFinished().
    std::atomic<bool> ended{false};
    showProgressDialog(0);
    // The task writes only into this frame, which outlives it: whatever ends the wait, the task
    // is awaited before anything here goes; a cancel or a quit signal stops it first.
    QFuture<void> task = ImageProcessTask::start([this, &image, &ok, &damage, &ended, path, removeAfterLoad] {
        ok = image->load(path);
        damage = image->loadDamage();
        if (removeAfterLoad) {
            // A file to be removed after the load gets a fixed resolution: 11811 dots per metre
            // times 0.0254 is 299.9994, which dpiOf would round to 300. The file is deleted even
            // when reading it failed.
            image->setDotsPerMeterX(11811);
            image->setDotsPerMeterY(11811);
            QFile::remove(path);
        }
        ended = true;
        // The dialog closes on this, which the task sends last.
        emit notifyImageProcessFinished();
    });
    const QString answer = waitModalResult(DialogPages::ProgressDialog);
    // A cancel counts even if the task has just ended, whereas a quit request counts only while it
    // is still running, so a picture already read is kept.
    const bool stopped = answer == QLatin1String("cancel") || (!ended && PlatformSignals::quitRequested());
    // Zero marks the load as given up, and handle_for_afterLoadImage then shows no read error for
    // it.
    if (stopped)
        d->m_loadHandshake = 0;
    // Needed on both roads. The task writes to image, ok and damage in this frame, so returning
    // earlier would leave it writing to dead variables.
    task.waitForFinished();
    d->m_lastLoadDamage = damage;
    if (stopped)
        return ResultNothing;
    // Ownership leaves the unique_ptr only for a picture that was read. After a failure the
    // pointer frees it, and the next step is still called, with null.
    QImageEx *loaded = ok ? image.release() : nullptr;
    slotCreateObjectFinish(loaded, insertAsObject, objectType, path, baseName);
    buildHistoricalData(path);
    if (loaded && damage == QImageEx::PartlyRead)
        CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_WARN_TITLE"), damagedFileText(path, true),
                                         CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
    return loaded ? ResultLoaded : ResultNothing;
}

// Only sets the marks and returns at once. The waiting and the clearing up stay with
// loadImageWithProgress.
void CVDMainWindow::cancel_load_image()
{
    d->m_importCancelled = true;
    d->m_loadHandshake = 0;
}

// True means that the container lists a preview, the JPEG being preferred to the PNG. The file is
// unpacked under its fixed name into one shared folder, so it should be used before the next
// container is asked.
bool CVDMainWindow::getExPreviewImage(const QString &containerPath, QString &folder, QString &fileName)
{
    QStringList entries;
    if (!zipGetFileList(containerPath, entries))
        return false;
    if (entries.contains(QStringLiteral("preview_01.jpg")))
        fileName = QStringLiteral("preview_01.jpg");
    else if (entries.contains(QStringLiteral("preview_01.png")))
        fileName = QStringLiteral("preview_01.png");
    else
        return false;
    folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp");
    QDir().mkpath(folder);
    folder += QLatin1Char('/');
    QStringList wanted{fileName};
    zipExtractFile(folder, containerPath, wanted);
    return true;
}

// ---- After a load ---------------------------------------------------------------------------

int CVDMainWindow::handle_for_afterLoadTool()
{
    // Makes the empty document that an opened picture goes into, and returns the index of its
    // view, or -1 without an engine.
    if (!d->m_framework)
        return -1;
    IDocument *document = d->m_framework->createDocument(DocumentKind, QString(), true);
    // The mark stays on until openDocumentByType clears it after the load.
    if (document)
        document->setLoadingImage(true);
    d->m_framework->setCurrentTool(ToolCode::Brush, false, nullptr);
    // The signal goes out only when the action really changes.
    if (d->m_curAction != NEWGRAFFITI) {
        d->m_curAction = NEWGRAFFITI;
        emit leftToolBarChanged(NEWGRAFFITI);
    }
    doSelectBrush(false);
    return setWorkspaceWidget(document, true);
}

// The closing steps of a picture load, run for failures too. A failure is reported unless the load
// was cancelled, and the name and path are set only on success. The refresh then follows for
// whichever document is current.
void CVDMainWindow::handle_for_afterLoadImage(bool ok, const QString &path, bool, bool updateFolder, int nameKind)
{
    qDebug().noquote() << logClockTime() << "CVDMainWindow::handle_for_afterLoadImage";
    if (!ok && d->m_loadHandshake > 0)
        showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE"),
                          translated("IDS_MSGBOX_ERRORREAD") + translated(" %1", " %1").arg(path),
                          QStringLiteral("warning"));
    // Only a file that was read moves the folders the next dialogs start in.
    if (updateFolder && ok) {
        setCurDirectory(QFileInfo(path).absolutePath());
        emit updateFolderInfo();
        setAppSaveDir(path);
    }
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // With no document to show, for instance after a failed first load, the home page comes back.
    if (!document) {
        emit switchToHomePage();
        return;
    }
    if (ok) {
        if (nameKind == NameKindUnnamed) {
            QString name = translated("IDS_USER_NULL_IMAGENAME", "unnamed");
            if (!name.isEmpty())
                name += QLatin1Char(' ') + QString::number(d->m_unnamedCounter++);
            document->setValue(QStringLiteral("docName"), name);
        } else if (nameKind == NameKindNumbered) {
            // The number follows the base directly: base "Card" with the counter at 2 gives
            // "Card2". An empty base leaves both the name and the counter alone.
            if (!d->m_namedBase.isEmpty())
                document->setValue(QStringLiteral("docName"), d->m_namedBase + QString::number(d->m_namedCounter++));
        } else {
            document->setFilePath(path);
        }
        document->setValue(QStringLiteral("isOnline"), nameKind == NameKindUnnamed);
    }
    // The steps that built the document are no edits of the person's, so they can be neither
    // undone nor counted as changes. The modified mark is cleared after the refresh for that
    // reason.
    CUndoRedo::GetInstance()->clear();
    refreshAfterDocumentChange(true, true);
    document->setModified(false);
    emit switchEditPage();
    // The left bar's view spans the window's height: the corner buttons stay over it, or
    // its transparent foot would take their clicks.
    for (const QString &dialog : {DialogPages::AigcBottomToolBar, DialogPages::LeftToolBar, DialogPages::TopToolBar,
                                  DialogPages::AigcStartButton, DialogPages::AigcWindowStatus}) {
        if (d->m_dialogMap.contains(dialog))
            raiseDialog(dialog);
    }
    if (COperGuideController *guide = CVDAppInstance::GetInstance()->getOperGuideController())
        guide->autoShowIfDue();
}

// ---- Native documents -------------------------------------------------------------------------

bool CVDMainWindow::openNativeDocument(const QString &path)
{
    // Makes the document and its view first, loads into them, then checks the colour profile. If
    // either step fails, the view is closed again.
    if (!d->m_framework)
        return false;
    QString name;
    QByteArray identity;
    const bool regular = !path.endsWith(OwnMainFileSuffix);
    if (!regular) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        // For "work/ab12.lumaroo.main" the slash is at 4 and the length is 22, so 22 - 4 - 1 - 13
        // leaves the 4 characters "ab12".
        if (slash >= 0)
            name = path.mid(slash + 1, path.size() - slash - 1 - OwnMainFileEnding.size());
    } else {
        d->m_framework->getGuidFromDocument(path, identity);
        // The hash turns the path into a name of 32 hex digits without slashes, and the same path
        // gives the same name each time.
        name = QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex());
        // openDocumentByType skips its own search for tool pages and for bClear, so this check is
        // what keeps such a file from being loaded a second time.
        for (IDocument *open : d->m_framework->getDocuments()) {
            if (open->getFilePath() == path) {
                qDebug() << "open file failed, the file with guid is opened!";
                return false;
            }
        }
    }
    IDocument *document = d->m_framework->createDocument(DocumentKind, name, true);
    if (!document)
        return false;
    document->setIdentity(identity);
    const int viewIndex = setWorkspaceWidget(document, true);
    // Hidden while the page is still being filled; it is shown again below, and only if the edit
    // page is the one on display.
    if (d->m_graphicsView)
        d->m_graphicsView->hide();
    d->m_framework->setBusy(true);
    d->m_framework->setCurrentDocument(document);
    // Raised just around loadFile and dropped straight after it, on success and failure alike, as
    // the busy mark is at the end of the function.
    d->m_layerListRebuilding = true;
    int status = 0;
    QImage preview;
    bool ok = document->loadFile(path, regular, &status, &preview);
    d->m_layerListRebuilding = false;
    // Refusing the profile counts as a failed load, so the document is closed by the same branch.
    if (ok)
        ok = applyOpenedDocumentProfile(document, path);
    if (ok) {
        const QSize size = document->getDocumentSize();
        d->m_docDefaultMap.insert(QStringLiteral("docWidth"), size.width());
        d->m_docDefaultMap.insert(QStringLiteral("docHeight"), size.height());
        document->setValue(QStringLiteral("isOnline"), false);
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
        setCurrentPageIndex(0);
        setWindowTitle(translated("IDS_LUMAROO_NAME", "Lumaroo Image"));
        if (d->m_graphicsView) {
            d->m_graphicsView->setPage(document->getPage(0));
            if (d->m_currentPageName == EditPageName)
                d->m_graphicsView->show();
        }
    } else {
        // Cleared before closing, so that a half-loaded document is not taken for one with changes
        // to save.
        document->setModified(false);
        closeDocument(viewIndex, true);
        // Someone who cancelled a dialog during the load already knows why nothing opened, so no
        // read error follows.
        if (d->m_modalResults.value(QStringLiteral("modal_result")).toString() != QLatin1String("cancel"))
            showMessageFileReadError(path);
    }
    d->m_framework->setBusy(false);
    return ok;
}

// The two lists and the controller are made once, so calling this again with another context
// offers the same objects there. Until it has run, the profile steps below leave documents as they
// are.
void CVDMainWindow::initColorspaceControl(QQmlContext *context)
{
    if (!d->m_rgbProfileModel)
        d->m_rgbProfileModel = new CObjectListModel(this);
    if (!d->m_cmykProfileModel)
        d->m_cmykProfileModel = new CObjectListModel(this);
    if (!d->m_colorspaceControl)
        d->m_colorspaceControl = new CVdColorspaceUIControl(MainWindowPanelHost::of(this), d->m_framework);
    context->setContextProperty(QStringLiteral("colorspaceController"), d->m_colorspaceControl);
    context->setContextProperty(QStringLiteral("rgbProfileModel"), d->m_rgbProfileModel);
    context->setContextProperty(QStringLiteral("cmykProfileModel"), d->m_cmykProfileModel);
}

// False makes openNativeDocument close the document. Otherwise the document takes over the profile
// the controller settled on, which need not be the one stored in the file.
bool CVDMainWindow::applyOpenedDocumentProfile(IDocument *document, const QString &path)
{
    if (!document || !d->m_colorspaceControl)
        return true;
    if (!d->m_colorspaceControl->checkOpenFileProfile(path, document->getIccProfile(), document->getColorSpace()))
        return false;
    document->setIccProfile(d->m_colorspaceControl->getFileProfileData());
    return true;
}

void CVDMainWindow::applyProfileBeforeWrite(IDocument *document)
{
    if (d->m_colorspaceControl)
        d->m_colorspaceControl->transformObjectColorspace(document);
}

// A size given by the caller spares the reading of the header. When neither gives a size the file
// is let through, as there is nothing to measure yet.
bool CVDMainWindow::checkOpenFilePixel(const QString &filePath, int imageW, int imageH)
{
    QSize size(imageW, imageH);
    if (imageW <= 0 || imageH <= 0) {
        QImageReader reader(PlatformPaths::toLocalPath(filePath));
        size = reader.size();
        if (!size.isValid())
            return true;
    }
    return ImageLimits::allowed(size);
}
