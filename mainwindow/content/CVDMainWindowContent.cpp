// Content browsers family (materials, photos, puzzle, portraits): the names the content
// models publish and the batch page's picture grid; objects from files (sounds, stickers)
// and the special kinds (speech bubbles, fire, candles), the drop position, and selecting
// what an add-file insertion made.
#include "CVDMainWindow.h"
#include "DialogPages.h"
#include "CVDMainWindow_p.h"

#include "CVDAnimatedController.h"

#include "CBatchProcess.h"
#include "CMaterialController.h"
#include "CObjectListModel.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBoxQueue.h"
#include "CVDRootObject.h"
#include "CVDSoundController.h"
#include "CVDSoundMaterial.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FileDialogs.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "MaterialListToolbar.h"
#include "PlatformPaths.h"
#include "UserMessageList.h"
#include "WatermarkImageProvider.h"

#include <QDataStream>
#include <QDebug>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlContext>
#include <QRandomGenerator>

#include <memory>

namespace {

// Keeps the batch page's picture selection and hands new page objects over to the document. The
// selection is one list of file paths; the count and the current index are recomputed from it,
// then sent out by signals, and the stepping methods move only the index. Preview pictures travel
// through image providers that are touched only while their page is in the dialog map. The insert
// methods share one ownership pattern: a new object stays in a unique_ptr until the page accepts
// it, and is deleted on every earlier return.
const QString CropPreviewPage = QStringLiteral("VdPageMoreCropPreview.qml");
const QString BigPicturePage = QStringLiteral("VdPageMoreShowOnePic.qml");
// Sent as previewImageType with the UpdateImage command when the crop page steps to another
// picture.
constexpr int CropPreviewKind = 2;
// The crop preview opens this far left of the window, in unscaled pixels.
constexpr int CropPreviewX = -357;
// Used as a pixel budget of 960 x 680 = 652800 as well as the box that larger pictures are fitted
// into.
const QSize BigPictureBox(960, 680);

constexpr int BubbleKindProperty = 5001;
// An exclusive upper bound: the random step runs from 0 to 19.
constexpr int BubbleSpread = 20;
constexpr int BubbleStep = 15;
constexpr int BubbleOffset = 150;
const QString AddPhotoSheet = QStringLiteral("./pad/VdMeAddPhotoImageBtoomSheetPC.qml");

} // namespace

// May run again for another context: the three sound and animation objects are made once, as
// children of the window, and later calls publish the same ones. Only the sound controller is
// tested, so the three have to be created together.
void CVDMainWindow::initContentModels(QQmlContext *context)
{
    context->setContextProperty(QStringLiteral("photoListModel"), d->m_photoListModel);
    initMaterialListModel();
    if (!d->m_soundController) {
        d->m_soundController = new CVDSoundController(this);
        d->m_soundMaterial = new CVDSoundMaterial(this);
        d->m_animatedController = new CVDAnimatedController(this);
    }
    context->setContextProperty(QStringLiteral("soundController"), d->m_soundController);
    context->setContextProperty(QStringLiteral("soundMaterial"), d->m_soundMaterial);
}

void CVDMainWindow::releaseMaterialModels()
{
    // The models are children of the model set, which the window owns.
    d->m_materialListModels.clear();
    d->m_materialItemModels.clear();
}

void CVDMainWindow::moveMaterialListToolbarTo(const QPoint &topLeft)
{
    if (d->m_materialListToolbar)
        d->m_materialListToolbar->move(topLeft);
}

// Merges into the existing model in place, so views bound to it keep their model. Messages that
// come before the model exists are dropped.
void CVDMainWindow::onUpdateUserMessageModel(const QJsonArray &messageArr)
{
    if (d->m_userMessageModel)
        UserMessageList::merge(*d->m_userMessageModel, messageArr);
}

void CVDMainWindow::downloadSmallImageFile(const QString &, const QString &, const QString &)
{
}

bool CVDMainWindow::batchProcess(const QVariantMap &parameters)
{
    return CBatchProcess::GetInstance()->batchProcess(parameters);
}

void CVDMainWindow::batchProcessForceThreadEnd()
{
    CBatchProcess::GetInstance()->stopRunning();
}

// Adds or removes one picture and keeps count and current index in step with the list. An added
// picture goes to the end and becomes current, even if it was selected before. On removal the
// index changes only when it would fall past the end: with three pictures and index 2, removing
// one gives count 2 and index 1; removing the last one left gives count 0 and index -1, which
// stands for no picture.
void CVDMainWindow::batchProcessClickImage(const QString &strFileName, bool bAdd)
{
    qDebug() << "CVDMainWindow::batchProcessClickImage() : " + strFileName;
    if (strFileName.isEmpty())
        return;
    // The count follows the list, so a repeated click never counts a picture twice.
    d->m_batchImageItems.removeAll(strFileName);
    if (bAdd)
        d->m_batchImageItems.append(strFileName);
    d->m_batchSelectCount = d->m_batchImageItems.size();
    if (bAdd)
        d->m_batchCurIndex = d->m_batchSelectCount - 1;
    else if (d->m_batchCurIndex >= d->m_batchSelectCount)
        d->m_batchCurIndex = d->m_batchSelectCount - 1;
    emit notifySelectedImages(d->m_batchSelectCount);
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
}

void CVDMainWindow::batchProgress(float curValue, int total)
{
    emit updatePageMoreProgressBar(curValue, total);
}

// Page and provider are picked by the same two flags, so a new target needs a branch in both
// chains. An image for a page that is not open is dropped.
void CVDMainWindow::setBatchPreviewImage(BatchPreviewTarget target, const QImage &image)
{
    const bool panel = target == BatchPreviewTarget::Panel;
    const bool crop = target == BatchPreviewTarget::LargeCrop;
    // The crop page name is spelled out here and must stay equal to CropPreviewPage, under which
    // showCropPreview opens the dialog; otherwise the lookup in the dialog map fails and the crop
    // preview gets no image.
    const QString page = panel ? DialogPages::PageMore
                         : crop ? QStringLiteral("VdPageMoreCropPreview.qml")
                                : QStringLiteral("VdPageMoreWaterMarkPreview.qml");
    WatermarkImageProvider *provider = panel ? d->m_watermarkImageProvider
                                       : crop ? d->m_cropPreviewImageProvider
                                              : d->m_watermarkPreviewImageProvider;
    // A provider belongs to its page's engine and goes when the page is closed.
    if (provider && d->m_dialogMap.contains(page))
        provider->setImage(image);
}

void CVDMainWindow::refreshBatchPreview()
{
    emit callQmlRefeshImg();
}

// Closes the gap in the selection numbers after a picture was taken out. With numbers 1, 2, 3, 4
// and curIndex 2, the rows holding 3 and 4 become 2 and 3. The row that holds curIndex itself is
// not changed here, nor are unselected rows, whose number is 0.
void CVDMainWindow::batchProcessDecPicIndex(int curIndex)
{
    qDebug() << "CVDMainWindow::batchProcessDecPicIndex()";
    if (!d->m_photoListModel)
        return;
    const QString sortId = QStringLiteral("sortId");
    for (int row = 0; row < d->m_photoListModel->length(); ++row) {
        const int number = d->m_photoListModel->get(row, sortId).toInt();
        if (number > curIndex) {
            // Held for one row's write at a time, so another user of the list can get in between
            // rows.
            std::lock_guard<std::mutex> lock(d->m_photoListMutex);
            d->m_photoListModel->setProperty(row, sortId, number - 1);
        }
    }
}

// Resets list, count and index before the rows are touched, so receivers of the signals already
// see an empty selection. Each row goes back to unselected with number 0, the state that
// batchProcessDecPicIndex skips.
void CVDMainWindow::batchProcessImageClear()
{
    qDebug() << "CVDMainWindow::batchProcessImageClear()";
    d->m_batchImageItems.clear();
    d->m_batchSelectCount = 0;
    emit notifySelectedImages(0);
    d->m_batchCurIndex = -1;
    emit notifySelectedImageIndex(-1, 0);
    for (int row = 0; d->m_photoListModel && row < d->m_photoListModel->length(); ++row) {
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        d->m_photoListModel->setProperty(row, QStringLiteral("selected_flag"), false);
        d->m_photoListModel->setProperty(row, QStringLiteral("sortId"), 0);
    }
    // A null image replaces the panel's last preview, which belonged to a picture no longer
    // selected.
    if (d->m_pageMoreOpen)
        setBatchPreviewImage(BatchPreviewTarget::Panel, QImage());
    emit callQmlRefeshImg();
}

// Rebuilds the selection from the model in row order, dropping whatever order the clicks had
// given. The last picture becomes current; with no pictures the count is 0 and the index -1.
void CVDMainWindow::batchProcessSelectAll()
{
    qDebug() << "CVDMainWindow::batchProcessSelectAll()";
    d->m_batchImageItems.clear();
    for (int row = 0; d->m_photoListModel && row < d->m_photoListModel->length(); ++row) {
        const QString path = d->m_photoListModel->get(row, QStringLiteral("image_url")).toString();
        // The add-picture cell of a scan still running has no picture.
        if (path.isEmpty())
            continue;
        d->m_batchImageItems.append(path);
        std::lock_guard<std::mutex> lock(d->m_photoListMutex);
        d->m_photoListModel->setProperty(row, QStringLiteral("selected_flag"), true);
        // The number is the list size after the append, so it starts at 1 and has no gaps: if the
        // first row has no path, the second row gets 1. The current index, in contrast, counts
        // from 0.
        d->m_photoListModel->setProperty(row, QStringLiteral("sortId"), d->m_batchImageItems.size());
    }
    d->m_batchSelectCount = d->m_batchImageItems.size();
    d->m_batchCurIndex = d->m_batchSelectCount - 1;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    emit notifySelectedImages(d->m_batchSelectCount);
    emit notifyUpdatePreview();
}

// The selection is cleared first because it refers to rows of the listing that is about to be
// replaced. The new filter is stored before the folder is read again.
void CVDMainWindow::batchProcessChangeFilter(const QString &fileFormat)
{
    batchProcessImageClear();
    d->m_batchFilter = fileFormat;
    notifyFolderChanged(d->m_curDirectory, true, fileFormat);
}

// Loads one picture for the big picture page. If loading fails, the image stays null and is still
// handed to the provider, so the page does not go on holding the previous picture.
void CVDMainWindow::batchProcessPrepareImage(const QString &strFileName)
{
    if (strFileName.isEmpty())
        return;
    QImage image;
    const QFileInfo info(strFileName);
    // Only the all-lower and all-upper spellings are matched; a mixed-case suffix goes to the
    // ordinary image reader, as does a file that does not exist.
    if ((info.suffix() == QLatin1String("pnd") || info.suffix() == QLatin1String("PND")) && info.exists()) {
        QString folder;
        QString name;
        if (getExPreviewImage(strFileName, folder, name))
            image = readImageBounded(folder + name);
    } else {
        QImageReader reader(strFileName);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Compares areas, not sides, in 64 bits so that large dimensions cannot overflow. A 4000 x
        // 3000 picture exceeds 652800 pixels and is decoded at 906 x 680. A 2000 x 300 picture has
        // 600000 and keeps its size, though it is wider than the box. Setting the size on the
        // reader scales while decoding, which avoids holding the full picture where the format
        // supports it.
        if (size.isValid() && qint64(size.width()) * size.height() > qint64(BigPictureBox.width()) * BigPictureBox.height())
            reader.setScaledSize(size.scaled(BigPictureBox, Qt::KeepAspectRatio));
        image = readImageBounded(reader, strFileName);
    }
    // The provider belongs to the page's engine and goes when the page is closed.
    if (d->m_showBigPicProvider && d->m_dialogMap.contains(BigPicturePage))
        d->m_showBigPicProvider->setImage(image);
    emit callQmlRefeshImg();
}

// Stops at the last picture without wrapping. An empty selection stops here too: index -1 is not
// below count - 1, which is also -1. A non-empty type additionally copies the panel's preview to
// the large watermark page; its text is not looked at otherwise.
void CVDMainWindow::batchProcessWatermarkNextImage(const QString &type)
{
    if (d->m_batchCurIndex >= d->m_batchSelectCount - 1)
        return;
    ++d->m_batchCurIndex;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    if (type.isEmpty())
        return;
    // Read after the index signal, so directly connected receivers have already run and any
    // picture they put in the panel is the one copied.
    if (d->m_watermarkImageProvider && d->m_dialogMap.contains(DialogPages::PageMore))
        setBatchPreviewImage(BatchPreviewTarget::LargeWatermark, d->m_watermarkImageProvider->image());
    emit callQmlRefeshImg();
}

// Mirror of the next step: index 0 and the empty selection's -1 both stop here, so the index
// cannot become -1 by stepping back.
void CVDMainWindow::batchProcessWatermarkPrevImage(const QString &type)
{
    if (d->m_batchCurIndex < 1)
        return;
    --d->m_batchCurIndex;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    if (type.isEmpty())
        return;
    if (d->m_watermarkImageProvider && d->m_dialogMap.contains(DialogPages::PageMore))
        setBatchPreviewImage(BatchPreviewTarget::LargeWatermark, d->m_watermarkImageProvider->image());
    emit callQmlRefeshImg();
}

// An empty type moves the index and sends the signal but leaves the large preview alone.
void CVDMainWindow::batchProcessWatermarkNextImage()
{
    batchProcessWatermarkNextImage(QString());
}

void CVDMainWindow::batchProcessWatermarkPrevImage()
{
    batchProcessWatermarkPrevImage(QString());
}

// Unlike the watermark step, which copies a ready image, this asks the batch processor to produce
// the preview for the new index. The index is moved and announced before the command is sent, so
// the command runs with the new value in place.
void CVDMainWindow::batchProcessCropNextImage()
{
    qDebug() << "CVDMainWindow::batchProcessCropNextImage()";
    if (d->m_batchCurIndex >= d->m_batchSelectCount - 1)
        return;
    ++d->m_batchCurIndex;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                  {QStringLiteral("previewImageType"), CropPreviewKind}});
}

void CVDMainWindow::batchProcessCropPrevImage()
{
    qDebug() << "CVDMainWindow::batchProcessCropPrevImage()";
    if (d->m_batchCurIndex < 1)
        return;
    --d->m_batchCurIndex;
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                  {QStringLiteral("previewImageType"), CropPreviewKind}});
}

// Needs at least one selected picture; otherwise it shows a message and opens nothing. The page is
// opened before the signals are sent, since a signal reaches only receivers connected at that
// moment, and the first preview is started last.
void CVDMainWindow::showCropPreview(double x, double y, double w, double h, const QString &cropAlignType)
{
    qDebug() << "CVDMainWindow::showCropPreview()";
    if (d->m_batchImageItems.isEmpty()) {
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_SETUP_MSG_TITLE", "Message"),
             CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_NOT_SELECT_PIC"),
                                                     QStringLiteral("Not select picture yet!"))});
        return;
    }
    // The offset scales with the interface and is cut towards zero: at a ratio of 1.5, -357
    // becomes -535.5 and then -535.
    const int left = int(CropPreviewX * CVDAppSetting::GetInstance()->getObjectWidthRatio());
    showDialog(CropPreviewPage, QString(), false, left, 0, width(), height());
    emit notifySelectedImageIndex(d->m_batchCurIndex, d->m_batchSelectCount);
    emit notifyCropPreviewParas(x, y, w, h, cropAlignType);
    CBatchProcess::GetInstance()->batchProcessCropInitPreview();
}

// Returns false only when there is no current page; an already empty page still counts as cleared.
bool CVDMainWindow::clearFocusPage()
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return false;
    page->deleteObjects(page->getObjects(), true);
    return true;
}

void CVDMainWindow::exportVideoProgress(int percent)
{
    emit notifyImageProcessProgress(percent);
}

void CVDMainWindow::showInsertReadError(const QString &path)
{
    // arg() is applied to the second piece alone, before the texts are joined, so a percent sign
    // in the translated message cannot take the path's place.
    CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_WARN_TITLE"),
                                     translated("IDS_MSGBOX_ERRORREAD") + translated(" %1", " %1").arg(path),
                                     CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
}

// Adds the sound at the centre of the page, not at the stored drop position. A failed load is
// reported to the user, while a missing framework, object or page ends the call silently.
void CVDMainWindow::doInsertSoundFile(const QString &strFilePath, const QString &strBaseName)
{
    if (strFilePath.isEmpty() || !d->m_framework)
        return;
    const QString path = PlatformPaths::toLocalPath(strFilePath);
    setAppSaveDir(path);
    std::unique_ptr<CVDRootObject> object(d->m_framework->createObject(ObjectType::Sound, -1, false, nullptr));
    if (!object)
        return;
    if (!object->loadFromFile(path)) {
        showInsertReadError(path);
        return;
    }
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    // A name the object already has after loading wins; the file's base name only fills an empty
    // one.
    if (object->getOtherParams(QStringLiteral("object_name")).toString().isEmpty() && !strBaseName.isEmpty())
        object->setOtherParams(QStringLiteral("object_name"), strBaseName);
    CVDRootObject *added = object.get();
    if (!page->addObject(added, page->getPageRect().center(), true, true))
        return;
    // Ownership passes to the page only after addObject has succeeded. Releasing earlier would
    // leak a refused object, and not releasing would delete one the page holds.
    object.release();
    added->setVisible(true, false);
    selectInsertedObject(added, true);
}

void CVDMainWindow::doInsertSoundFile()
{
    const QString path = FileDialogs::getOpenFileName(this, translated("IDS_FILE_OPEN", "Open"), getAppSaveDir(),
                                                      QStringLiteral("Audio (*.mp3 *.wav)"));
    // baseName() stops at the first dot, so "my.song.mp3" gives the name "my".
    if (!path.isEmpty())
        doInsertSoundFile(path, QFileInfo(path).baseName());
}

void CVDMainWindow::doInsertSticker()
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return;
    // The page is looked up when the picture arrives, not when it is asked for, so the sticker
    // goes to the page current at that time. The callback holds a bare window pointer, so the
    // window must still exist when it runs.
    platform->GetAlbumImage(0, [this](const QString &path) {
        IVdPage *page = GetCurrentPage();
        std::unique_ptr<CVDRootObject> object(
            d->m_framework ? d->m_framework->createObjectFromFile(ObjectType::Image, path, -1, true, nullptr) : nullptr);
        // Tested before the page, so an unreadable picture is reported even when there is no page
        // to put it on.
        if (!object) {
            showInsertReadError(path);
            return;
        }
        if (!page || !page->addObject(object.get(), getObjInsertPos(), true, true))
            return;
        CVDRootObject *added = object.release();
        added->setVisible(true, false);
        emit objectSelectionChanged(QStringLiteral("sticker"));
    });
}

void CVDMainWindow::insertBubble()
{
    if (!d->m_framework)
        return;
    QByteArray bytes;
    // The writing stream is a temporary that ends with this statement, so the bytes are complete
    // before the reading stream is opened on them.
    QDataStream(&bytes, QIODevice::WriteOnly) << qint32(ObjectSubType::SpeechBubble);
    QDataStream value(bytes);
    d->m_framework->setDefaultSpecialProperty(ObjectType::ChemistryObject, BubbleKindProperty, value, false);
    std::unique_ptr<CVDRootObject> object(
        d->m_framework->createObject(ObjectType::ChemistryObject, ObjectSubType::SpeechBubble, true, nullptr));
    IVdPage *page = GetCurrentPage();
    if (!object || !page)
        return;
    QPointF position;
    if (d->m_graphicsView) {
        const QPointF c = QRectF(d->m_graphicsView->rect().adjusted(20, 20, -40, -40)).center();
        const int r = QRandomGenerator::global()->bounded(BubbleSpread);
        const QSizeF size = object->getSize();
        // Both axes use the same random step, so bubbles spread along a diagonal instead of piling
        // up. For a 1000 x 800 view the centre is (490, 390); with step 4 and a 200 x 100 bubble
        // the view point is (300, 250), which is then mapped to the scene. Without a view the
        // position stays (0, 0).
        position = d->m_graphicsView->mapToScene(QPoint(int(c.x() + BubbleStep * r - BubbleOffset - size.width() / 2),
                                                     int(c.y() + BubbleStep * r - BubbleOffset - size.height() / 2)));
    }
    if (page->addObject(object.get(), position, true, true))
        object.release();
}

void CVDMainWindow::insertFire(bool isCandle)
{
    if (d->m_framework) {
        std::unique_ptr<CVDRootObject> object(
            d->m_framework->createObject(isCandle ? ObjectType::Candle : ObjectType::Fire, -1, true, nullptr));
        IVdPage *page = GetCurrentPage();
        if (object && page && page->addObject(object.get(), getObjInsertPos(), true, true))
            object.release()->setVisible(true, false);
        // Runs whether or not the object was added, so the select tool is active after each call
        // that has a framework.
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    }
}

// Hands the file to the download result handler as if it had just been fetched, with the selected
// object's address as a decimal id. The sheet is closed even if nothing is selected.
void CVDMainWindow::replaceObjectImage(const QString &strFileName)
{
    if (CVDRootObject *object = getSelectedObject()) {
        const QString objId = QString::number(reinterpret_cast<quintptr>(object));
        QString file = strFileName;
        if (d->m_runCache.value(QStringLiteral("bMask")).toBool()) {
            const QFileInfo info(strFileName);
            // In mask mode the .png beside the given file is used: "/a/cat.v2.jpg" becomes
            // "/a/cat.v2.png", as completeBaseName() cuts only at the last dot. Both mask entries
            // are then reset, so the next replacement is an ordinary one.
            file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
            d->m_runCache.insert(QStringLiteral("MaskFile"), QString());
            d->m_runCache.insert(QStringLiteral("bMask"), false);
        }
        OnDownloadResult(file, objId, QStringLiteral("replaceImg"), QString());
    }
    closeDialog(AddPhotoSheet, QVariantMap());
}

// Takes view pixels and stores scene coordinates, so later scrolling or zooming does not move the
// stored point in the scene.
bool CVDMainWindow::setImgInsertPos(int x, int y)
{
    if (!d->m_graphicsView)
        return false;
    d->m_imgInsertPos = d->m_graphicsView->mapToScene(QPoint(x, y));
    return true;
}

void CVDMainWindow::clearImgInsertPos() { d->m_imgInsertPos = QPointF(0, 0); }

void CVDMainWindow::setDropImageName(const QString &DropImageName)
{
    // With no slash, lastIndexOf() gives -1 and the whole text is kept; "pics/cat.png" gives
    // "cat.png".
    d->m_dropImageName = DropImageName.mid(DropImageName.lastIndexOf(QLatin1Char('/')) + 1);
}

void CVDMainWindow::setAddFile(bool on)
{
    d->m_runCache.insert(QStringLiteral("bAddFile"), on);
}

bool CVDMainWindow::isAddFile()
{
    // An absent key is entered, empty, as the pages read the run state whole.
    return d->m_runCache[QStringLiteral("bAddFile")].toBool();
}

// Changes the page's selection only in add-file mode; the second argument is not used. The layer
// list then follows the last selected object in either mode, which need not be the one passed in.
void CVDMainWindow::selectInsertedObject(CVDRootObject *object, bool)
{
    IVdPage *page = GetCurrentPage();
    if (!object || !page)
        return;
    if (isAddFile()) {
        page->selectObject(object);
        if (QGraphicsItem *item = object->GetGraphicsItemPtr())
            item->setSelected(true);
    }
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    if (!selected.isEmpty())
        setObjLayerListCurrent(selected.last());
}

void CVDMainWindow::setObjFromType(const QString &, const QString &)
{
    // The window holds no element object that an origin record could go to.
}
