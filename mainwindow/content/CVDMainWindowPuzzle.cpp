// Content family: the puzzle page's native services (opening it, scaling large pictures,
// the save canvas, printing the saved collage and two folder pickers).
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CObjectListModel.h"
#include "CSimpleImageProcessThread.h"
#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDTranslator.h"
#include "FileDialogs.h"
#include "FileDownloadController.h"
#include "FileUtil.h"
#include "JsonFile.h"
#include "PlatformPaths.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace {
constexpr double ShadowBlurRadius = 8;
// One value serves red, green and blue alike, 0x33 or 51 of 255, which gives a neutral dark grey.
constexpr QRgb ShadowGrey = 0x33;
const QString PuzzlePage = QStringLiteral("PuzzleMain.qml");
const QString CreativeKind = QStringLiteral("puzzle_creative");

QString dataPath()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false);
}

QString templateFolder()
{
    // The subfolder is appended with no separator, so this relies on getAppDataPath returning a
    // path that ends in a slash.
    return dataPath() + QStringLiteral("puzzle_creative/template/");
}

// The local copy of a template picture: the address's last path component in the
// template folder, or "" when the address names no safe file.
QString templateCopyOf(const QString &url)
{
    const QString name = urlFileName(url);
    return name.isEmpty() ? QString() : templateFolder() + name;
}

QString text(const char *id, const char *fallback)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}
} // namespace

// Opens the puzzle page on strIndex. When online, it first queues downloads of the template
// pictures not yet on disk, under the same local names that drawItemCanvas looks up when saving.
void CVDMainWindow::doPuzzle(const QString &strIndex)
{
    // value() yields null when no creative model is registered; the downloads are then skipped and
    // the page still opens.
    if (CObjectListModel *model = d->m_materialItemModels.value(CreativeKind)) {
        QDir().mkpath(templateFolder());
        if (CVDAppSetting::GetInstance()->isOnlineMode()) {
            for (int row = 0; row < model->length(); ++row) {
                const QVariantMap params = model->get(row, QStringLiteral("puzzleParams")).toMap();
                for (const char *key : {"bgImg", "attachImg"}) {
                    const QString url = params.value(QLatin1String(key)).toString();
                    const QString local = url.isEmpty() ? QString() : templateCopyOf(url);
                    // Existing copies are left alone, so reopening the page queues only what is
                    // still absent. Entries that are not web addresses are never queued.
                    if (!local.isEmpty() && isWebUrl(url) && !QFileInfo::exists(local))
                        FileDownloadController::instance()->addTask(local, url, QVariantMap());
                }
            }
        }
    }
    hideMaterialListToolbar();
    d->m_materialListToolbarShown = false;
    // Without this test, opening the puzzle from the puzzle page would record that page as its own
    // predecessor in m_oldPageIndex.
    if (d->m_pageIndex != PuzzlePageIndex) {
        d->m_oldPageIndex = d->m_pageIndex;
        d->m_pageIndex = PuzzlePageIndex;
        emit mainPageChanged(PuzzlePageIndex);
    }
    showDialog(PuzzlePage, strIndex, false, 0, 0, width(), height(), false);
}

// Starts a background job for one picture and returns whether it started. The job is filed under
// sourceId so that cancelLoadImage can find it; m_tmpFileMutex guards that map.
bool CVDMainWindow::scaleBigImageForPuzzle(const QString &sourceId, const QString &filePath)
{
    auto *job = new CSimpleImageProcessThread(this);
    {
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        // Registered before the start, so a job can be cancelled as soon as it runs. A second call
        // with the same id replaces the entry but does not cancel the earlier job.
        d->m_simpleProcessJobs.insert(sourceId, job);
    }
    // The entry goes with its job, unless a newer job for the id took its place.
    connect(job, &QThread::finished, this, [this, job, sourceId] {
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        const auto entry = d->m_simpleProcessJobs.constFind(sourceId);
        if (entry != d->m_simpleProcessJobs.constEnd() && (entry->isNull() || entry->data() == job))
            d->m_simpleProcessJobs.remove(sourceId);
    });
    // The job is parented to the window, so without this each finished thread object would stay
    // until the window is destroyed.
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    if (job->startProcess(sourceId, PlatformPaths::toLocalPath(filePath)))
        return true;
    {
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        // The entry is removed only if it is still this job's, since another call may have
        // replaced it after the lock was released.
        if (d->m_simpleProcessJobs.value(sourceId) == job)
            d->m_simpleProcessJobs.remove(sourceId);
    }
    job->deleteLater();
    return false;
}

void CVDMainWindow::cancelLoadImage(const QString &sourceId)
{
    // The pointer is copied under the lock and used after it, so cancelProcess runs without the
    // mutex held. An unknown id, or a job already deleted, gives null and nothing happens.
    QPointer<CSimpleImageProcessThread> job;
    {
        std::lock_guard<std::mutex> lock(d->m_tmpFileMutex);
        job = d->m_simpleProcessJobs.value(sourceId);
    }
    if (job)
        job->cancelProcess();
}

QImage CVDMainWindow::loadImageForPuzzle(const QString &filePath)
{
    QImageReader reader(PlatformPaths::toLocalPath(filePath));
    // Applies the orientation stored in the file, so a photo taken sideways loads upright. A file
    // that can't be read gives a null image.
    reader.setAutoTransform(true);
    return reader.read();
}

QString CVDMainWindow::readLocalPuzzleJsonFile(const QString &fileType, const QString &fileName)
{
    const QString folder = dataPath();
    QDir().mkpath(folder);
    // With no fileName the type names the file: fileType "layout" and an empty fileName read
    // online_puzzle/layout.json in the data folder. If no bytes are read, the result is an empty
    // string.
    const QString name = fileName.isEmpty() ? fileType : fileName;
    QByteArray bytes;
    JsonFile::readBytes(QDir(folder).filePath(QStringLiteral("online_puzzle/") + name + QStringLiteral(".json")), bytes);
    return QString::fromUtf8(bytes);
}

void CVDMainWindow::notifyAddPicForPuzzle(const QString &filePath)
{
    emit notifyOpenFileForAddPic(filePath, QStringLiteral("puzzleAdd"));
}

void CVDMainWindow::puzzleImgSaved(const QString &filePath)
{
    emit notifyPuzzleImgSaved(filePath);
}

QString CVDMainWindow::doPageMoreImageGetfileOne()
{
    qDebug() << "CVDMainWindow::doPageMoreImageGetfileOne()";
    // The emptiness test must come first, because constLast() is not allowed on an empty list.
    return d->m_batchImageItems.isEmpty() ? QString() : d->m_batchImageItems.constLast();
}

void CVDMainWindow::beginSavePuzzleCanvas(const QString &fileName, int width, int height)
{
    d->m_puzzleCanvasError.clear();
    // A canvas still open from an earlier begin is destroyed here without endSavePuzzleCanvas
    // having saved it.
    d->m_puzzleCanvas = std::make_unique<PuzzleSaveCanvas>(PlatformPaths::toLocalPath(fileName), width, height);
}

bool CVDMainWindow::drawItemCanvas(const QVariantMap &param)
{
    if (!d->m_puzzleCanvas)
        return false;
    if (param.value(QStringLiteral("puzzleType")).toString() != QLatin1String("creative")) {
        d->m_puzzleCanvas->drawItem(param);
        return true;
    }
    // The parameters are const, so the picture paths are resolved in a copy, which is what gets
    // drawn.
    QVariantMap item = param;
    const QString cdnPuzzle = CVDAppSetting::GetInstance()->getCdnUrl() + QStringLiteral("/puzzle/");
    for (const char *key : {"bgImgFile", "attachImg"}) {
        QString path = PlatformPaths::toLocalPath(item.value(QLatin1String(key)).toString());
        // A creative item may lack either picture; a blank path is skipped and raises no warning.
        if (path.isEmpty())
            continue;
        // A picture still given by its CDN address is swapped for its downloaded copy: an address
        // ending in /puzzle/a/b.png becomes b.png in the template folder.
        if (path.contains(cdnPuzzle))
            path = templateCopyOf(path);
        item.insert(QLatin1String(key), path);
        // The path can be empty here even after the earlier test, because templateCopyOf returns
        // "" for an address without a usable file name.
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            const QString message = CVDAppSetting::GetInstance()->isOnlineMode()
                ? text("IDS_ONLINE_PUZZLE_SAVE_WARNING",
                       "The puzzle template file needs to be downloaded. Please restart the program before saving")
                : text("IDS_PUZZLE_SAVE_WARNING", "The puzzle template file is missing. Please contact customer "
                                                  "service personnel for handling. ");
            showMsgBox(text("IDS_MSGBOX_INFO_TITLE", "info"), message + QLatin1Char('!'), CVDMsgBox::ButtonsOk,
                       CVDMsgBox::iconByName(QStringLiteral("WARNING")), false);
            endSavePuzzleCanvas();
            // Set after endSavePuzzleCanvas, which overwrites the error text with its own outcome.
            d->m_puzzleCanvasError = message;
        }
    }
    // The loop goes on after a missing picture, so this is where the item is dropped once the
    // canvas has been closed.
    if (!d->m_puzzleCanvas)
        return false;
    d->m_puzzleCanvas->drawItem(item);
    return true;
}

bool CVDMainWindow::endSavePuzzleCanvas()
{
    if (!d->m_puzzleCanvas)
        return false;
    // Moving the canvas out closes it whether or not the save succeeds. A second call returns
    // false and leaves the error text as it was.
    const std::unique_ptr<PuzzleSaveCanvas> canvas = std::move(d->m_puzzleCanvas);
    const bool written = canvas->save();
    d->m_puzzleCanvasError = written ? QString() : canvas->errorString();
    return written;
}

void CVDMainWindow::getShadowImage(QImage &image)
{
    if (image.isNull())
        return;
    // The loop below writes QRgb values straight into the scan lines, which needs 32-bit pixels
    // with unmultiplied alpha.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Only the colour is replaced: a half-transparent red 0x80FF0000 becomes 0x80333333, so
        // the outline and soft edges survive.
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(ShadowGrey, ShadowGrey, ShadowGrey, qAlpha(line[x]));
    }
    QGraphicsScene scene;
    // The pixmap is a separate copy, so the scene can be painted back onto image. The scene owns
    // the item and the item owns the blur, so neither is deleted here.
    auto *item = new QGraphicsPixmapItem(QPixmap::fromImage(image));
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(ShadowBlurRadius);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QPainter painter(&image);
    scene.render(&painter, QRectF(), QRectF(image.rect()), Qt::KeepAspectRatio);
}

void CVDMainWindow::printPuzzleImage(const QString &)
{
    // The picture comes with the next notifyPuzzleImgSaved, once the page has saved it.
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // The file path argument is ignored; the docType text tells the print page what kind of
    // document to expect.
    showDialog(QStringLiteral("VdPrint.qml"), QStringLiteral("docType=puzzleImg"), true, 0, 0,
               setting->getScreenWidth(), setting->getScreenHeight(), true);
}

QString CVDMainWindow::getProductDownloadFilePath()
{
    // The empty start folder leaves the starting place to the dialog, whereas getTargetFilePath
    // passes the caller's folder.
    return FileDialogs::getExistingDirectory(this, text("IDS_MOTION_SELECTPATH", "Select Path"), QString());
}

QString CVDMainWindow::getTargetFilePath(const QString &strOpenPath)
{
    return FileDialogs::getExistingDirectory(this, text("IDS_MOTION_SELECTPATH", "Select Path"), strOpenPath);
}
