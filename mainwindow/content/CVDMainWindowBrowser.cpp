// Content family: the picture browser docked at the window's right, its local and online
// lists, the edit flows and two file pickers; and the local photo list of the current
// folder, filled by folder scanners.
#include "CVDMainWindow.h"
#include "DialogPages.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CLocalFolderManage.h"
#include "PictureBrowseSteps.h"

#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDTranslator.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWidget>
#include <QStandardPaths>

#include <cmath>

namespace {

const QString LocalSource = QStringLiteral("local");
constexpr int BrowserWidth = 360;
constexpr int BrowserMinWidth = 52;
constexpr int PuzzleOpenType = 2;
constexpr int FitZoomPreset = -100;
constexpr int LoadStarted = 1;

// The browser lies below the header band, whose window buttons stay in reach.
int headerBandHeight()
{
    // The top value is unscaled and grows with the width ratio: 40 at a ratio of 1.5 gives 60. A
    // work area without it gives 0.
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return int(setting->workArea().value(QStringLiteral("top")).toInt() * setting->getObjectWidthRatio());
}

// An entry's imgdata text is appended to this, so the thumbnail travels inside the URL itself.
const QString ThumbUrlPrefix = QStringLiteral("image://CodeImg/base64?data=");
const QString AudioFormat = QStringLiteral("audio");

// Serves both as the add-picture cell and as the starting values for picture rows. Its empty
// image_url is what getCurFolderOfPictures and stepBrowsedPicture recognise as no picture.
QVariantMap placeholderRow()
{
    return QVariantMap{{QStringLiteral("sortId"), -1},
                       {QStringLiteral("name"), QString()},
                       {QStringLiteral("thumb_url"), QString()},
                       {QStringLiteral("image_url"), QString()},
                       {QStringLiteral("image_storage_size"), 0},
                       {QStringLiteral("image_pixel_size"), 0},
                       {QStringLiteral("selected_flag"), false}};
}

} // namespace

void CVDMainWindow::forwardImage(int nStep) { stepBrowsedPicture(nStep, true); }

void CVDMainWindow::backImage(int nStep) { stepBrowsedPicture(nStep, false); }

// Moves m_browseIndex within the list of the current source and announces the picture found there.
// A source other than local is treated as online and needs a logged-on user.
void CVDMainWindow::stepBrowsedPicture(int nStep, bool forward)
{
    QString picture;
    int count = 0;
    if (d->m_browseSource == LocalSource) {
        if (!d->m_photoListModel)
            return;
        // The lock ends with this branch, before the signals below go out, so a directly connected
        // slot can take the mutex again without blocking on itself.
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        count = d->m_photoListModel->length();
        d->m_browseIndex = forward ? PictureBrowseSteps::localForward(d->m_browseIndex, count, nStep)
                                : PictureBrowseSteps::localBack(d->m_browseIndex, count, nStep);
        if (count > 0 && d->m_browseIndex >= 0 && d->m_browseIndex < count)
            picture = d->m_photoListModel->get(d->m_browseIndex, QStringLiteral("image_url")).toString();
    } else {
        if (!CVDAppSetting::GetInstance()->getUserLogon())
            return;
        count = d->m_onlineBrowseList.size();
        d->m_browseIndex = forward ? PictureBrowseSteps::onlineForward(d->m_browseIndex, count, nStep)
                                : PictureBrowseSteps::onlineBack(d->m_browseIndex, count, nStep);
        // The online list is a map keyed by the position as text, so index 3 is looked up as "3";
        // an absent key gives an empty picture.
        if (count > 0)
            picture = d->m_onlineBrowseList.value(QString::number(d->m_browseIndex)).toString();
    }
    // Nothing is announced for an empty path, such as the add-picture cell's, but m_browseIndex
    // keeps the position it moved to.
    if (picture.isEmpty())
        return;
    emit setCurBrowserImageFileName(picture);
    emit browseImageOrder(d->m_browseSource, d->m_browseIndex, count);
    if (d->m_browseSource != LocalSource)
        emit browseOnlineImageItem(picture, d->m_browseIndex);
}

// The next forwardImage or backImage counts from the index stored here.
void CVDMainWindow::doBrowseImage(const QString &, int index)
{
    // No picture viewer window is attached; the browser panel shows the picture itself.
    d->m_browseIndex = index;
}

// Replaces the online list and shows a picture from it at once. Text that is not a JSON array
// parses to an empty one, which leaves the list empty, the index at -1 and no signal sent.
void CVDMainWindow::setOnlineBrowseList(const QString &jsonList)
{
    if (!CVDAppSetting::GetInstance()->getUserLogon() || d->m_browseSource != QLatin1String("online"))
        return;
    d->m_onlineBrowseList.clear();
    d->m_browseIndex = -1;
    const QJsonArray list = QJsonDocument::fromJson(jsonList.toUtf8()).array();
    // The keys are array positions written as decimal text, the form stepBrowsedPicture looks up.
    for (int i = 0; i < list.size(); ++i) {
        const QJsonValue url = list.at(i).toObject().value(QStringLiteral("photoUrl"));
        if (url.isString())
            d->m_onlineBrowseList.insert(QString::number(i), url.toString());
    }
    if (d->m_onlineBrowseList.isEmpty())
        return;
    // -1 stands before the first entry, so the forward step below starts from the beginning of the
    // new list.
    d->m_browseIndex = -1;
    forwardImage(1);
}

void CVDMainWindow::browse()
{
    emit minVdRightPanel();
    // The panel is docked to the right edge: at a ratio of 1.5 it is 540 wide, and in a window
    // 1920 wide it starts at x 1380.
    const int w = int(BrowserWidth * CVDAppSetting::GetInstance()->getObjectWidthRatio());
    hideMaterialListToolbar();
    enterHostedPage(BrowsePageIndex);
    const QString pageData = QStringLiteral("oldPageIndex=%1").arg(d->m_returnPages.value(BrowsePageIndex));
    const int top = headerBandHeight();
    showDialog(DialogPages::Browse, pageData, false, width() - w, top, w, height() - top, true);
}

void CVDMainWindow::setBrowserSize(const QString &rightPanelSize)
{
    // A value other than "max" gives the narrow panel, 78 wide at a ratio of 1.5.
    const int base = rightPanelSize == QLatin1String("max") ? BrowserWidth : BrowserMinWidth;
    const int w = int(CVDAppSetting::GetInstance()->getObjectWidthRatio() * base);
    QWidget *container = d->m_dialogMap.value(DialogPages::Browse);
    if (!container)
        return;
    const int top = headerBandHeight();
    container->setGeometry(width() - w, top, w, height() - top);
    // The container is placed in window coordinates, while the view inside starts at its own 0,0
    // and takes the same size.
    if (QQuickWidget *view = d->m_quickDialogMap.value(DialogPages::Browse))
        view->setGeometry(0, 0, w, height() - top);
}

void CVDMainWindow::changeBrowserBgColor(const QString &)
{
    // Only a picture viewer window takes the colour, and none is attached.
}

void CVDMainWindow::browserBtnPressed(int btnIndex)
{
    // Button 0 means previous; every other index means next.
    if (btnIndex != 0)
        emit browserBtnNext();
    else
        emit browserBtnPre();
}

void CVDMainWindow::editImageFile(const QString &strFileName, bool isPuzzle, const QString &strTitle)
{
    setCurrentPage(QStringLiteral("VdImageCombine"));
    // The title is stored before openDocument, so that it is already in place while the document
    // is being opened.
    d->m_editTitle = strTitle;
    openDocument(strFileName, isPuzzle, false, false, isPuzzle ? PuzzleOpenType : 0, QString(), QString());
    if (d->m_framework)
        if (IDocument *document = d->m_framework->getCurrentDocument())
            document->setLoadingImage(true);
}

// Opens a picture for editing from the browser: an option page first for files other than EPS,
// then a switch to the document if it is already open, otherwise a fresh load. The early returns
// before the page change leave the browser open.
void CVDMainWindow::editPopImageFile(const QString &strFileName, bool isPuzzle, const QString &strTitle)
{
    d->m_editTitle = strTitle;
    if (!QFileInfo::exists(strFileName)) {
        qDebug() << "CVDMainWindow::openDocument failed!";
        return;
    }
    const bool eps = QFileInfo(strFileName).suffix().compare(QLatin1String("eps"), Qt::CaseInsensitive) == 0;
    // An EPS file's options are asked by the document road it opens through, once.
    if (eps) {
        d->m_epsName = strFileName;
    } else {
        const QString optionPage = QStringLiteral("VdRawImageOpen.qml");
        // Without its option page there is nothing to wait for.
        if (!showDialog(optionPage, QStringLiteral("file=") + strFileName, true, 0, 0, width(), height(), true))
            return;
        // Waits until the option page is answered. An answer other than "confirm" abandons the
        // opening before the page or a document has changed.
        if (waitModalResult(optionPage) != QLatin1String("confirm"))
            return;
    }
    setPageIndex(EditPageIndex);
    // A file that is already open is brought to the front instead of being loaded a second time.
    // Paths are compared as exact text, so another spelling of the same path does not match.
    for (int i = 0; i < d->m_viewList.size(); ++i) {
        IDocument *document = d->m_viewList.at(i)->getDocument();
        if (document && document->getFilePath() == strFileName) {
            switchDocument(i);
            closeDialog(DialogPages::Browse);
            return;
        }
    }
    if (eps) {
        openDocument(strFileName);
        closeDialog(DialogPages::Browse);
        return;
    }
    // Its own callback only: one an earlier open left behind would give this document that
    // file's name, and a save would then write over it.
    d->m_loadFinishedCallback = [this, strFileName, isPuzzle](bool ok) {
        if (ok)
            handle_for_afterLoadImage(ok, strFileName, isPuzzle, false, isPuzzle ? PuzzleOpenType : 0);
    };
    const int result = doLoadImageEx(strFileName, false, QStringLiteral("image"), nullptr, QString());
    // The callback captures this file's name, so it is dropped as soon as the load call returns
    // and cannot serve a later load.
    d->m_loadFinishedCallback = nullptr;
    // Only a result above LoadStarted enters the file in the recent list; raw images get their
    // historical data built as well.
    if (result > LoadStarted) {
        saveRecentlyUsedItems(strFileName);
        if (isRawImageFile(strFileName))
            buildHistoricalData(strFileName);
    }
    closeDialog(DialogPages::Browse);
    changeViewZoom(FitZoomPreset, false);
}

void CVDMainWindow::openBrowserFile()
{
    const QString path = getOpenDocumentName();
    if (path.isEmpty())
        return;
    // The chosen path also updates the application's save folder, which openPhotoAlbum does not
    // do. The choice itself is delivered through the pad controller's signal, with an empty scene
    // type.
    setAppSaveDir(path);
    emit CVDAppInstance::GetInstance()->getPadController()->documentPickerResultSignal(QString(), QString(), path);
}

void CVDMainWindow::openPhotoAlbum(const QString &sceneType)
{
    // One scene accepts JPG alone; the others offer PNG, JPEG and BMP. The scene type is passed
    // along with the chosen path, so that receivers can tell who asked.
    const QString filter = sceneType == QLatin1String("discssTextInput")
                               ? QStringLiteral("JPG Files(*.jpg)")
                               : QStringLiteral("PNG Files(*.png);;JPEG Files(*.jpg *.jpeg);;BMP Files(*.bmp)");
    const QString path = FileDialogs::getOpenFileName(
        this,
        CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_SETUP_SELECT_IMAGE_FILE"),
                                                QStringLiteral("Please choose an image file")),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), filter);
    if (path.isEmpty())
        return;
    emit CVDAppInstance::GetInstance()->getPadController()->documentPickerResultSignal(sceneType, QString(), path);
}

// Cuts the size down to whole units and adds digits from the last division's remainder: 1536 bytes
// leave 1 and remainder 512, giving "1.51KB", and 2500 leave 2 and 452, giving "2.45KB".
QString CVDMainWindow::formatFileSize(quint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    constexpr int LastUnit = 5;
    constexpr double Step = 1024.0;
    double m = double(bytes);
    int unit = 0;
    quint64 remainder = 0;
    // Each pass overwrites the remainder, so only the last division counts: 1048577 bytes leave 1,
    // then 0, and show as "1MB". The unit limit keeps larger sizes in PB instead of running past
    // the table.
    while (m >= Step && unit < LastUnit) {
        remainder = quint64(m) % 1024;
        m /= Step;
        ++unit;
    }
    QString text = QString::number(std::floor(m));
    // The first two digits of the remainder in bytes, not a rounded fraction.
    if (remainder != 0)
        text += QLatin1Char('.') + QString::number(remainder).left(2);
    return text + QLatin1String(units[unit]);
}

// Makes a folder the current one and has a scanner list it. A running scan of the same folder is
// either told to resend its list or, while the batch page is open, stopped and replaced; the rows
// arrive later through notifyUpgradePhotoListModel.
void CVDMainWindow::notifyFolderChanged(const QString &folderFullName, bool bForceRefresh, const QString &fileFormat)
{
    if (!d->m_photoListModel)
        return;
    if (!QFileInfo(folderFullName).isDir()) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // The fallback calls this method again at most once: the pictures folder has just been
        // found to exist, so the second call passes the check above. The refresh is forced, so it
        // is listed even if it is already the current directory.
        if (!pictures.isEmpty() && pictures != folderFullName && QFileInfo(pictures).isDir()) {
            notifyFolderChanged(pictures, true, QString());
            return;
        }
        // Neither folder exists: the list offers only its add-picture cell.
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        d->m_photoListModel->clear();
        d->m_photoListModel->append(placeholderRow());
        return;
    }
    // An explicit format takes precedence over m_batchFilter. For audio the method leaves before
    // the current directory or the rows are touched.
    if (fileFormat == AudioFormat || (fileFormat.isEmpty() && d->m_batchFilter == AudioFormat))
        return;
    if (folderFullName == d->m_curDirectory && !bForceRefresh)
        return;

    d->m_curDirectory = folderFullName;
    setUserOperRecord({{QStringLiteral("localpic"), QVariantMap{{QStringLiteral("curdir"), folderFullName}}}});
    emit updateFolderInfo();
    // A folder read again keeps its rows until the new list replaces them whole, so that the
    // browser's steps and the grid never meet an emptied list.
    if (folderFullName != d->m_lastListedFolder) {
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        d->m_photoListModel->clear();
    }

    // The old scanner is taken out of the map under the lock but stopped and deleted after it, so
    // that the map is not held while the thread winds down.
    CLocalFolderManage *replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->m_threadMapMutex);
        CLocalFolderManage *running = d->m_threadMap.value(folderFullName);
        // A scanner gets its context before it starts, so one already running cannot take up the
        // batch page's present settings; with that page open it is replaced instead.
        if (running && !d->m_pageMoreOpen) {
            // The running scan resends its whole list with its next notice.
            running->setRefreshAll();
            return;
        }
        if (running) {
            d->m_threadMap.remove(folderFullName);
            replaced = running;
        }
    }
    if (replaced) {
        replaced->exitThread();
        delete replaced;
    }

    const QString filter = !fileFormat.isEmpty() ? fileFormat : d->m_batchFilter;
    // The scanner has no parent. The map owns it until it is deleted in notifyFolderThreadEnd, by
    // a replacement here or in stopFolderThreads.
    auto *scanner = new CLocalFolderManage(folderFullName, filter);
    CLocalFolderManage::ScanContext context;
    // The window's state is copied here on the calling thread, so the scan works from a snapshot
    // and does not read the window's members.
    context.batchPageShown = d->m_pageMoreOpen;
    context.puzzlePageShown = d->m_puzzleDialogOpen;
    context.batchType = d->m_pageMoreType;
    context.recursive = d->m_traverseSubdirs;
    context.dropImageName = d->m_dropImageName;
    context.dataPath = CVDAppSetting::GetInstance()->getAppDataPath(false);
    scanner->setContext(context);
    // The scanner emits from its own thread while the window lives in the GUI thread, so these
    // automatic connections are queued and the slots run on the GUI thread.
    connect(scanner, &CLocalFolderManage::notifyUpgradePhotoListModel, this,
            &CVDMainWindow::notifyUpgradePhotoListModel);
    connect(scanner, &CLocalFolderManage::notifyFolderThreadEnd, this, &CVDMainWindow::notifyFolderThreadEnd);
    connect(scanner, &CLocalFolderManage::notifyDorpImageIndex, this, &CVDMainWindow::notifyDorpImageIndex);
    {
        // The scanner is registered before it starts, so that even a very short scan finds its
        // entry in the map when it ends.
        std::lock_guard<std::mutex> lock(d->m_threadMapMutex);
        d->m_threadMap.insert(folderFullName, scanner);
    }
    scanner->start(QThread::InheritPriority);
}

// Brings the photo list up to date from a scanner's notice: index -1 refills the whole list, any
// other index names the one entry that changed. Notices from a scan of a folder that is no longer
// current are dropped.
void CVDMainWindow::notifyUpgradePhotoListModel(const QString &strFolder, const QJsonArray &listArr, int index,
                                                int checkedCnt)
{
    if (strFolder != d->m_curDirectory || !d->m_photoListModel)
        return;
    const int count = listArr.size();
    // The folder can vanish while its notices are still queued; the list then falls back to the
    // add-picture cell alone.
    if (!QFileInfo(strFolder).isDir()) {
        {
            std::lock_guard<std::mutex> lock(d->m_photoListMutex);
            d->m_photoListModel->clear();
            d->m_photoListModel->append(placeholderRow());
        }
        emit updateProgressValue(0, 0);
        return;
    }

    bool whole = index == -1;
    // The first notice for a newly shown folder refills everything, even if it names a single
    // entry, because the rows do not yet hold this folder's pictures. The browse position restarts
    // with it.
    if (d->m_lastListedFolder != d->m_curDirectory) {
        d->m_lastListedFolder = d->m_curDirectory;
        d->m_browseIndex = -1;
        emit browseImageOrder(d->m_browseSource, -1, 0);
        whole = true;
    }

    // One row map serves the whole fill: a key an entry lacks keeps the value before it.
    QVariantMap row = placeholderRow();
    row.insert(QStringLiteral("selected_flag"), false);
    const auto fillRow = [this, &row](const QJsonObject &entry, int position) {
        // Outside the batch page the sort number is the entry's position from 0, after the -1 of
        // the add-picture cell; on the batch page every picture gets 0.
        row.insert(QStringLiteral("sortId"), d->m_pageMoreOpen ? 0 : position);
        if (entry.value(QStringLiteral("filename")).isString())
            row.insert(QStringLiteral("name"), entry.value(QStringLiteral("filename")).toString());
        if (entry.value(QStringLiteral("imgfile")).isString())
            row.insert(QStringLiteral("image_url"), entry.value(QStringLiteral("imgfile")).toString());
        const QString data = entry.value(QStringLiteral("imgdata")).toString();
        // Unlike name and size, the thumbnail is set for every entry, so a picture without one yet
        // shows none rather than its predecessor's.
        row.insert(QStringLiteral("thumb_url"), data.isEmpty() ? QString() : ThumbUrlPrefix + data);
        if (entry.value(QStringLiteral("filesize")).isDouble())
            row.insert(QStringLiteral("image_storage_size"),
                       formatFileSize(quint64(entry.value(QStringLiteral("filesize")).toVariant().toLongLong())));
        // A width of 800 and a height of 600 become "800*600".
        const QJsonValue w = entry.value(QStringLiteral("w"));
        const QJsonValue h = entry.value(QStringLiteral("h"));
        // A file whose size could not be read shows none, not "0*0".
        if (w.isDouble() && h.isDouble())
            row.insert(QStringLiteral("image_pixel_size"),
                       w.toDouble() > 0 && h.toDouble() > 0
                           ? tr("%1*%2").arg(QString::number(w.toDouble())).arg(QString::number(h.toDouble()))
                           : QString());
        row.insert(QStringLiteral("selected_flag"), false);
    };

    if (whole) {
        {
            std::lock_guard<std::mutex> lock(d->m_photoListMutex);
            // The add-picture cell takes row 0, so entry i of the scanner's array lands in row i +
            // 1.
            d->m_photoListModel->clear();
            d->m_photoListModel->append(placeholderRow());
        }
        emit updateProgressValue(0, count);
        // The lock is taken for each row rather than for the whole loop, and the progress signal
        // goes out between the locks.
        for (int i = 0; i < count; ++i) {
            fillRow(listArr.at(i).toObject(), i);
            {
                std::lock_guard<std::mutex> lock(d->m_photoListMutex);
                d->m_photoListModel->append(row);
            }
            emit updateProgressValue(0, count + 1);
        }
    } else if (index >= 0 && index < count) {
        fillRow(listArr.at(index).toObject(), index);
        {
            std::lock_guard<std::mutex> lock(d->m_photoListMutex);
            // Entry 4 belongs in row 5 and needs a list of at least 6 rows; an update for a row
            // the list does not hold is dropped.
            if (index + 1 < d->m_photoListModel->length())
                d->m_photoListModel->modifyItem(index + 1, row);
        }
        // Both numbers count the add-picture cell: with 10 pictures and 3 checked this reports 4
        // of 11.
        emit updateProgressValue(checkedCnt + 1, count + 1);
    }
    // Sent after single-row updates as well as after a full refill.
    emit updateProgressFinished();
}

void CVDMainWindow::notifyFolderThreadEnd(const QString &strFolder)
{
    if ((d->m_pageMoreOpen || d->m_shareImageOpen) && d->m_photoListModel) {
        {
            std::lock_guard<std::mutex> lock(d->m_photoListMutex);
            // The batch and share pages show pictures only, so the add-picture cell goes once the
            // scan is over. From then on entry i sits in row i, no longer in row i + 1.
            if (d->m_photoListModel->length() > 0)
                d->m_photoListModel->remove(0, 1);
        }
        batchProcessImageClear();
        emit notifyResetImageIndex();
    }
    // The end of a scan that was replaced must not end its successor.
    auto *from = qobject_cast<CLocalFolderManage *>(sender());
    CLocalFolderManage *ended = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->m_threadMapMutex);
        // A replaced scanner no longer matches the map's entry, so ended stays null and the delete
        // below does nothing.
        if (!from || d->m_threadMap.value(strFolder) == from)
            ended = d->m_threadMap.take(strFolder);
    }
    delete ended;
    // Shows a first picture once after the browser was opened; clearing the flag keeps later scans
    // from moving the user's position.
    if (d->m_pageIndex == BrowsePageIndex && d->m_browseOpen) {
        forwardImage(1);
        d->m_browseOpen = false;
    }
}

// Passes the scroll position to the current folder's scanner, which uses it to do the nearby rows
// first. Once that scan has ended the map has no entry and the call does nothing.
void CVDMainWindow::setCurListPosition(double dPos)
{
    CLocalFolderManage *scanner = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->m_threadMapMutex);
        scanner = d->m_threadMap.value(d->m_curDirectory);
    }
    if (scanner)
        scanner->setListPosition(dPos);
}

// Takes the folder of the first row that has a path, and falls back to the application's save
// folder when the list holds no picture.
QString CVDMainWindow::getCurFolderOfPictures() const
{
    // Row 0 is the add-picture cell outside the batch page; its path is empty.
    for (int row = 0; d->m_photoListModel && row < d->m_photoListModel->length(); ++row) {
        const QString path = d->m_photoListModel->get(row, QStringLiteral("image_url")).toString();
        if (!path.isEmpty())
            return QFileInfo(path).absolutePath();
    }
    return d->m_appSaveDir;
}

void CVDMainWindow::onSetCurBrowserImageFileName(const QString &fileName)
{
    // The picture's folder becomes the current directory before the signals go out, so their
    // receivers already find the new one.
    setCurDirectory(QFileInfo(fileName).absolutePath());
    emit updateFolderInfo();
    emit setCurBrowserImageFileName(fileName);
    emit setCurBrowserImageFileNameList();
}

void CVDMainWindow::stopFolderThreads()
{
    // The lock is held until the map is cleared, so that no lookup from another thread can return
    // a scanner already deleted in the loop. Each thread is told to exit before its object is
    // destroyed.
    std::lock_guard<std::mutex> lock(d->m_threadMapMutex);
    for (auto it = d->m_threadMap.begin(); it != d->m_threadMap.end(); ++it) {
        qDebug() << "try to stop thread: " + it.key();
        it.value()->exitThread();
        delete it.value();
        qDebug() << "thread " + it.key() + "stoped.";
    }
    d->m_threadMap.clear();
}
