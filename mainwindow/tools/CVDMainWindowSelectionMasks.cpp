// Masks of image objects: the mask set-up dialog, frames and masks from files, custom
// masks made from a selection or a mask conversion, and clipping masks. The canvas
// cutter: the crop frame shown over the page, its size, centre and locks, and the tool
// state given back when it hides; and the start of image clip.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "ObjectEditing.h"
#include "CVDMsgBox.h"

#include "CBaseObject.h"
#include "CCutterObj.h"
#include "CMaterialController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "FileUtil.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "QImageEx.h"
#include "ShellImageUtil.h"

#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QTransform>

namespace {

constexpr int PreviewSide = 100;
// Masks of fewer pixels are their own preview.
constexpr int PreviewCopyPixels = 10001;
// A reserved name, not a file to load: applyFileToSelected takes it as the request to remove the
// frame or mask.
const QString kOriginalImage = QStringLiteral("original-image.jpg");

// Shrinks to fit MaskSide with the proportions kept, and does not enlarge. Fast transformation
// picks existing pixels instead of blending neighbours, so no new grey levels appear in a mask.
QImage fitMaskSide(const QImage &image)
{
    if (image.width() > MaskSide || image.height() > MaskSide)
        return image.scaled(MaskSide, MaskSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    return image;
}

// The preview beside a large mask file; an existing one is kept.
bool writeMaskPreview(const QString &large, const QString &small)
{
    if (QFileInfo::exists(small))
        return true;
    QImageReader reader(large);
    const QSize size = reader.size();
    // 100 by 100 is 10000 pixels and is copied as a file; 101 by 100 is 10100 and is scaled down.
    // If the reader cannot tell the size, the image is read and scaled as well.
    if (size.isValid() && size.width() * size.height() < PreviewCopyPixels)
        return QFile::copy(large, small);
    // Must be set before reading, so that an orientation stored in the file is applied to the
    // pixels.
    reader.setAutoTransform(true);
    const QImage preview = readImageBounded(reader, large).scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // An unreadable file gives a null image, which stays null when scaled and is reported as
    // failure here.
    return !preview.isNull() && preview.save(small, "PNG");
}

QString customTagName()
{
    return ObjectEditing::translated("IDS_MODEL_FILTER_CUSTOM", "custom");
}

constexpr int ShownFrameArg = 2106377;
// Above every page object, below the selection outline.
constexpr double CutterZ = 1e10;
// The crop frame's eight resize handles.
constexpr int HandleFirst = 20;

// The cutting bar's place under the top tool bar, in design pixels.
constexpr int CuttingBarLeft = 96;
constexpr int CuttingBarGap = 8;
constexpr int CuttingBarWidth = 1040;
constexpr int CuttingBarHeight = 52;
const QString CuttingBarPage = QStringLiteral("./pad/toolbar/VdMeCanvasCuttingToolBar.qml");
const QString ImageClipBarPage = QStringLiteral("./pad/toolbar/VdMeImageClipPC.qml");
constexpr int ImageClipBarWidth = 300;

const QString kObjScale = QStringLiteral("objscale");
const QString kObjLockSize = QStringLiteral("objlocksize");

// A new crop frame on the page's scene whose double click asks QML to cut.
CCutterObj *newCutter(CVDMainWindow *window, IVdPage *page, int arg)
{
    auto *frame = new CCutterObj(arg, false);
    frame->setZValue(CutterZ);
    if (QGraphicsScene *scene = page->getScene())
        scene->addItem(frame);
    // The window is the receiver, so Qt removes the connection when either side is destroyed.
    QObject::connect(frame, &CCutterObj::doubleClickEvent, window, &CVDMainWindow::notifyCutCanvas);
    // The cutting bar's fields show the frame as a drag leaves it.
    QObject::connect(frame, &CCutterObj::frameChanged, window, [window, frame] {
        // The frame pointer captured here is also the sender, so the lambda cannot run after the
        // frame is gone. The size is rounded to whole pixels.
        const QSize size = frame->getSize().toSize();
        emit window->cutterFrameChanged(size.width(), size.height());
    });
    return frame;
}

} // namespace

// Creates the mask folder on demand, one for each account name; without an account it is
// custommask/mask/. The result ends in a slash, so file names are appended directly. An empty
// result means the folder could not be made, and callers must test for it before saving.
QString CVDMainWindow::getCustomMaskObjectPath()
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QString account = setting->getAccountNo();
    const QString path = setting->getAppDataPath(false) + QStringLiteral("custommask/")
        + (account.isEmpty() ? QString() : safeIdName(account) + QLatin1Char('/')) + QStringLiteral("mask/");
    QDir().mkpath(path);
    return QFileInfo(path).isDir() ? path : QString();
}

// Drops the cached source image. The cache is not tied to an object: while it is filled,
// processMaskCustomImage and setCustomMaskObject go on using it even after the selection changes.
void CVDMainWindow::emptyMaskObject()
{
    d->m_customMaskImage = QImage();
}

// Type 1 converts the whole picture to grey, types 2 to 5 take one channel, and the brightness is
// adjusted afterwards. For other types, or when the conversion fails, image_new is left as it was,
// so callers pass a null image and test it.
void CVDMainWindow::imageToMaskType(QImage &image_Old, QImage &image_new, int maskType, int factor)
{
    QImage grey;
    if (maskType == 1)
        grey = toGray8Image(image_Old);
    else if (maskType >= 2 && maskType <= 5)
        grey = channelToGray8Image(image_Old, maskType);
    else
        return;
    if (grey.isNull())
        return;
    image_new = adjustBrightness(grey, factor);
}

// Answers an image request whose id starts with "maskcustom" and carries masktype and brightness
// as query values. The source is cached on the first request, so later changes of type or
// brightness start from the same unconverted picture.
QImage CVDMainWindow::processMaskCustomImage(const QString &id)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj || !id.startsWith(QLatin1String("maskcustom")))
        return QImage();
    const QVariantMap query = parseImageProviderQuery(id);
    // A missing value reads as 0, which imageToMaskType does not convert, so the answer is a null
    // image.
    const int maskType = query.value(QStringLiteral("masktype")).toInt();
    const int brightness = query.value(QStringLiteral("brightness")).toInt();
    if (d->m_customMaskImage.isNull()) {
        const QImage original = obj->getImageByName(QStringLiteral("original"), nullptr, 0);
        // fitMaskSide may return the image it was given, which shares its pixels; copy() gives the
        // cache its own.
        if (!original.isNull())
            d->m_customMaskImage = fitMaskSide(original).copy();
    }
    QImage result;
    imageToMaskType(d->m_customMaskImage, result, maskType, brightness);
    return result;
}

// A frame or mask file for the selected object; "original-image.jpg" takes it back.
static void applyFileToSelected(CVDMainWindow *window, const QString &fileName, const QString &kind)
{
    CVDRootObject *obj = window->getSelectedObject();
    if (!obj)
        return;
    if (fileName == kOriginalImage)
        window->doImageFrameOrMaskReset(kind, obj);
    else
        window->OnDownloadResult(fileName, QString::number(quintptr(obj)), kind, QString());
}

void CVDMainWindow::applyFrameToObject(const QString &strFileName)
{
    applyFileToSelected(this, strFileName, QStringLiteral("frame"));
}

void CVDMainWindow::applyMaskToObject(const QString &strFileName)
{
    applyFileToSelected(this, strFileName, QStringLiteral("mask"));
}

// Sends the object a block that takes back its frame or mask; for kind "mask" the second field is
// "original_mask".
void CVDMainWindow::doImageFrameOrMaskReset(const QString &kind, CVDRootObject *obj)
{
    if (!obj)
        return;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    // The stream holds no field names, so the order and types written here are the format the
    // receiver has to follow. The + binds tighter than <<, so the joined name is written as one
    // string.
    out << qint32(18) << QStringLiteral("original_") + kind << QStringLiteral("") << kind;
    obj->SetSpecialProperty(202, block, true);
}

// Turns the placement chosen for the set-up mask into a grey mask: scaled, mirrored, rotated, then
// positioned and blurred, and sent to the object as a block. The start and size arguments are in
// the object's pixels.
void CVDMainWindow::doApplyMaskToObject(int iSrcWidth, int iSrcHeight, int iStartX, int iStartY, double dAngle,
                                        bool imgMirror, int iExpandValue, bool imgNegative, const QString &strAction)
{
    const auto fail = [this] {
        CVDMsgBoxQueue::instance()->ask({ObjectEditing::translated("IDS_MSGBOX_INFO_TITLE", "info"),
                                         ObjectEditing::translated("IDS_COMMEN_EXCEPTION", "exception"),
                                         CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
    };
    CVDRootObject *obj = getSelectedObject();
    if (d->m_maskSetupImage.isNull() || !obj) {
        fail();
        return;
    }
    const QSizeF objSize = obj->getSize();
    const int w = qRound(objSize.width()), h = qRound(objSize.height());
    // Large objects are worked on in reduced coordinates. With a longer side of twice MaskSide, f
    // is 0.5 and a start of 400 becomes 200.
    const float f = (w > MaskSide || h > MaskSide) ? float(MaskSide) / float(qMax(w, h)) : 1.0f;
    const int sw = int(iSrcWidth * f), sh = int(iSrcHeight * f);
    // The centre is kept rather than the corner, because a rotation changes the image's width and
    // height. With f = 1, a start of 100 and a width of 300 give a centre of 250.
    const int cx = int(iStartX * f) + sw / 2, cy = int(iStartY * f) + sh / 2;
    // Offered as the layer looks, the mask is applied over the layer's own alpha: divided by it.
    const QImage offered = d->m_maskSetupOwnAlpha.isNull() ? QImage()
                                                           : maskUnderAlpha(d->m_maskSetupImage, d->m_maskSetupOwnAlpha);
    // Falls back to the mask as set up when there is no own alpha or the division gives no image.
    // Both candidates outlive this reference.
    const QImage &source = offered.isNull() ? d->m_maskSetupImage : offered;
    // A side truncated to 0 would make a null image, so it is raised to 1. The format with alpha
    // lets the corners uncovered by a rotation stay transparent.
    QImage img = source.scaled(qMax(1, sw), qMax(1, sh), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
    if (imgMirror)
        img = img.mirrored(true, false);
    // The rotated image is the bounding box of the old one: 200 by 100 turned by 90 degrees
    // becomes 100 by 200.
    if (!(imgMirror && dAngle == 0.0))
        img = img.transformed(QTransform().rotate(dAngle), Qt::FastTransformation);
    img = toGray8Image(img);
    // The offsets are half the rotated size minus the wanted centre: width 300 and centre 250 give
    // -100, the negative of where the left edge belongs. The other size passed is that of the
    // set-up mask, not of the object.
    const QImage mask = blurImage(img, img.width() / 2 - cx, img.height() / 2 - cy, d->m_maskSetupImage.width(),
                                  d->m_maskSetupImage.height(), iExpandValue);
    if (mask.isNull()) {
        fail();
        return;
    }
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    // Writing order is the block's format: number, kind, action, mask image, negative flag. The
    // negation is passed on as a flag and not applied to the pixels here.
    out << qint32(5) << QStringLiteral("mask") << strAction << mask << imgNegative;
    // The last argument is true for the action "confirm" alone; other actions send the same block
    // with false.
    obj->SetSpecialProperty(202, block, strAction == QLatin1String("confirm"));
}

// The dialog gets the object's size as query text with fractions cut off: 640.7 by 480 becomes
// "imgWidth=640&imgHeight=480".
void CVDMainWindow::doMaskSetup()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj) {
        CVDMsgBoxQueue::instance()->ask({ObjectEditing::translated("IDS_MSGBOX_INFO_TITLE", "info"),
                                         ObjectEditing::translated("IDS_BUTTON_MASKSETUP_WARNING", ""),
                                         CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return;
    }
    const QSizeF size = obj->getSize();
    showDialog(QStringLiteral("VdMaskSetupDlg.qml"),
               QStringLiteral("imgWidth=%1&imgHeight=%2").arg(int(size.width())).arg(int(size.height())), true, 0, 0,
               width(), height(), true);
}

void CVDMainWindow::showCustomMaskDialog()
{
    showDialog(QStringLiteral("VdShowCustomMaskDialog.qml"), QStringLiteral("picResource=edit"), true, 0, 0, width(),
               height(), true);
}

// Adds an entry to the list given as JSON text and writes the new text back into listText. Empty
// text starts a new list. Text that does not parse returns false and leaves listText unchanged, so
// the caller can stop before saving.
bool CVDMainWindow::appendCustomMaskEntry(QString &listText, const QString &maskId, const QString &tagName)
{
    // This name has to match the preview that finishCustomMask writes, the id followed by _s.png.
    const QJsonObject entry{{QStringLiteral("file"), maskId + QStringLiteral("_s.png")},
                            {QStringLiteral("id"), maskId},
                            {QStringLiteral("liabel"), QString()},
                            {QStringLiteral("url"), QString()},
                            {QStringLiteral("flag"), QStringLiteral("customMask")},
                            {QStringLiteral("likeCount"), 0},
                            {QStringLiteral("downloadCount"), 0}};
    QJsonObject list;
    if (listText.isEmpty()) {
        list = {{QStringLiteral("type"), QStringLiteral("custom")},
                {QStringLiteral("tagName"), tagName},
                {QStringLiteral("list"), QJsonArray{entry}}};
    } else {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(listText.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            qDebug().noquote() << "Json format error." << error.error;
            return false;
        }
        list = doc.object();
        // A parsed list without a type gets both type and tag name; one that has a type keeps its
        // own tag name.
        if (!list.contains(QStringLiteral("type"))) {
            list.insert(QStringLiteral("type"), QStringLiteral("custom"));
            list.insert(QStringLiteral("tagName"), tagName);
        }
        if (list.value(QStringLiteral("list")).isArray()) {
            // toArray returns a copy, so the extended array has to be inserted again to take
            // effect.
            QJsonArray entries = list.value(QStringLiteral("list")).toArray();
            entries.append(entry);
            list.insert(QStringLiteral("list"), entries);
        }
    }
    listText = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    return true;
}

// Steps shared by the mask dialog and the selection: preview, list entry, list refresh.
static bool finishCustomMask(CVDMainWindow *window, const QString &dir, const QString &id, const QString &large)
{
    // The preview comes first: if it fails, no list entry is made that would point to a missing
    // picture.
    if (!writeMaskPreview(large, dir + id + QStringLiteral("_s.png"))) {
        qDebug().noquote() << "save file error!";
        return false;
    }
    // The stored list is read, extended and written back whole; the refresh comes last so that it
    // follows the saving.
    QString text = window->readCustomMaskFile(dir);
    if (!CVDMainWindow::appendCustomMaskEntry(text, id, customTagName()))
        return false;
    window->saveCustomMaskObject(dir, text);
    window->getMaskMaterialItem(QStringLiteral("mask"));
    return true;
}

// Saves the converted mask as a new custom mask. The source is the cached image if there is one,
// so the file has the same source as the dialog's preview; otherwise the page is rendered.
void CVDMainWindow::setCustomMaskObject(int maskType, int factor)
{
    const QString dir = getCustomMaskObjectPath();
    if (dir.isEmpty())
        return;
    // The id is the local time down to the millisecond, 17 digits, and names both the large file
    // and the preview.
    const QString id = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const QString large = dir + id + QStringLiteral("_l.png");
    CVDRootObject *obj = getSelectedObject();
    IVdPage *page = GetCurrentPage();
    if (!obj || !page)
        return;
    if (d->m_customMaskImage.isNull()) {
        QList<QGraphicsItem *> include, exclude;
        page->getRenderLists(include, exclude);
        // The background is white with zero alpha, so places without objects stay transparent in
        // the rendering.
        const QImage rendering = page->renderToImage(QColor(255, 255, 255, 0), 0, include, exclude, QRect(), false);
        const QSize imageSize = obj->getImageSize();
        // The object's image size decides about shrinking, not the rendering's. A rendering larger
        // than MaskSide is kept in full when the object's own image is within the limit.
        d->m_customMaskImage = (imageSize.width() > MaskSide || imageSize.height() > MaskSide) ? fitMaskSide(rendering)
                                                                                           : rendering;
    }
    QImage mask;
    imageToMaskType(d->m_customMaskImage, mask, maskType, factor);
    // A type without a conversion leaves no file, so no preview or entry either.
    if (mask.isNull())
        return;
    if (!mask.save(large, "PNG")) {
        qDebug().noquote() << "save file error!";
        return;
    }
    // The signal is sent after the preview, list entry and refresh have gone through; a failed
    // step leaves it out.
    if (finishCustomMask(this, dir, id, large))
        emit setCustomMaskUpdates();
}

// Writes the selected object's picture, reduced to MaskSide if needed, as test.png in the mask
// folder. The name is fixed, so a new call replaces the former file.
bool CVDMainWindow::getObjectMaskData()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return false;
    const QSize size = obj->getImageSize();
    QImageEx picture;
    if (!obj->getPreviewImage(picture, size.width(), size.height(), true, 0) || picture.isNull())
        return false;
    QImage source = picture;
    if (size.width() > MaskSide || size.height() > MaskSide)
        source = fitMaskSide(source);
    // Without the account's mask folder the name would land in the working folder.
    const QString dir = getCustomMaskObjectPath();
    if (dir.isEmpty() || !source.save(dir + QStringLiteral("test.png"))) {
        qDebug().noquote() << "save file error!";
        return false;
    }
    return true;
}

// Makes a custom mask from the page's selection object and returns true once files and list are
// done. A user who is not logged on gets the login dialog first, and the method waits for it.
bool CVDMainWindow::createCustomMaskFromSelection()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (!setting->getUserLogon()) {
        const QString login = getLoginQmlName();
        showDialog(login, QString(), true, 0, 0, width(), height(), true);
        waitModalResult(login);
        // The dialog may be closed without logging on, so the state is read again instead of
        // relying on the dialog having ended.
        if (!setting->getUserLogon())
            return false;
    }
    // Asked for after the login, since the folder depends on the account number.
    const QString dir = getCustomMaskObjectPath();
    if (dir.isEmpty())
        return false;
    const QString id = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const QString large = dir + id + QStringLiteral("_l.png");
    IVdPage *page = GetCurrentPage();
    CVDRootObject *selection = page ? page->getSelectionObject() : nullptr;
    if (!selection)
        return false;
    const QImage image = selection->getImageByName(QStringLiteral("create_mask"), nullptr, 0);
    if (image.isNull())
        return false;
    // This also replaces the cached source, so a later processMaskCustomImage converts the
    // selection's mask until emptyMaskObject is called.
    d->m_customMaskImage = fitMaskSide(image);
    if (!d->m_customMaskImage.save(large, "PNG")) {
        qDebug().noquote() << "save file error!";
        return false;
    }
    if (!finishCustomMask(this, dir, id, large))
        return false;
    emit setCustomMaskUpdates();
    return true;
}

void CVDMainWindow::rebuildMaskObject()
{
    getMaskMaterialItem(QStringLiteral("mask"));
}

void CVDMainWindow::deleteCustomMaskFile(const QString &fileName, int itemIndex)
{
    if (CMaterialController *materials = CVDAppInstance::GetInstance()->getMaterialController())
        materials->deleteCustomMaskFile(fileName, itemIndex);
}

void CVDMainWindow::doDeleteCustomMaskFile(const QString &fileName, int itemIndex)
{
    deleteCustomMaskFile(fileName, itemIndex);
}

// Without a material controller the result is empty, which appendCustomMaskEntry takes as the
// start of a new list.
QString CVDMainWindow::readCustomMaskFile(const QString &folder)
{
    CMaterialController *materials = CVDAppInstance::GetInstance()->getMaterialController();
    return materials ? materials->readCustomMaskFile(folder) : QString();
}

// The text is parsed again, and anything but a JSON object is dropped, so the stored list is not
// replaced by broken text.
void CVDMainWindow::saveCustomMaskObject(const QString &folder, const QString &listText)
{
    CMaterialController *materials = CVDAppInstance::GetInstance()->getMaterialController();
    const QJsonDocument list = QJsonDocument::fromJson(listText.toUtf8());
    if (materials && list.isObject())
        materials->saveCustomMaskObject(folder, list.object());
}

void CVDMainWindow::getMaskMaterialItem(const QString &key)
{
    if (CMaterialController *materials = CVDAppInstance::GetInstance()->getMaterialController())
        materials->getMaskMaterialItem(key);
}

// True whenever there is a page, also with nothing selected.
static bool changeClipMask(CVDMainWindow *window, bool on)
{
    IVdPage *page = window->GetCurrentPage();
    if (!page)
        return false;
    if (CVDRootObject *obj = window->getSelectedObject()) {
        if (on)
            page->setClipMask(obj, true);
        else
            page->releaseClipMask(obj, true);
        window->updateObjectList(false, true);
    }
    return true;
}

bool CVDMainWindow::setObjToClipMask()
{
    return changeClipMask(this, true);
}

bool CVDMainWindow::unsetObjToClipMask()
{
    return changeClipMask(this, false);
}

// Selects the object remembered for the AI magic pen again and, if asked for, makes that tool
// current. When nothing is remembered, or the object is already selected, it returns early and the
// restore flag keeps its value.
void CVDMainWindow::setObjBeforeDoAiMagicPenEffect(bool clearMaskObjects)
{
    // Done before the selection is compared, since the deleted regions may include the selected
    // object.
    if (clearMaskObjects)
        clearMaskObjectsForAIMagicPen();
    CVDRootObject *remembered = d->m_aiMagicPenObject.data();
    if (!remembered || remembered == getSelectedObject())
        return;
    if (IVdPage *page = GetCurrentPage())
        page->clearSelection();
    remembered->doSelected(true, false);
    if (d->m_restoreAiMagicPenTool) {
        notifyCurrentToolChanged(QStringLiteral("aiMagicPen"));
        setAction(AIMAGICPEN);
    }
    // The request holds for one restoration, so it is cleared whether or not the tool was
    // switched.
    d->m_restoreAiMagicPenTool = false;
}

void CVDMainWindow::clearMaskObjectsForAIMagicPen()
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    // The regions are collected first and deleted in one call, so the object list is not changed
    // while it is being walked.
    QList<CVDRootObject *> regions;
    for (CVDRootObject *object : page->getAllObjects()) {
        if (object->GetSubType() == ObjectType::Region)
            regions << object;
    }
    if (regions.isEmpty())
        return;
    page->deleteObjects(regions, false);
    page->updateRect(QRectF());
}

// Stores the page size as it is at this moment; a later resize does not reach the two document
// values.
void CVDMainWindow::setCutCanvasOriginalSize()
{
    IVdPage *page = GetCurrentPage();
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!page || !document)
        return;
    const QSizeF size = page->getPageSize();
    document->setValue(QStringLiteral("zoom_CanvasPageWidth"), size.width());
    document->setValue(QStringLiteral("zoom_CanvasPageHeight"), size.height());
}

// Position and size are truncated after scaling: at a ratio of 1.25 the left edge is 120, the gap
// 10, the width 1300 and the height 65.
void CVDMainWindow::showCanvasCuttingBar()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const float ratio = setting->getObjectWidthRatio();
    const auto px = [ratio](int design) { return int(design * ratio); };
    const int top = px(setting->workArea().value(QStringLiteral("top")).toInt());
    showDialog(CuttingBarPage, QString(), false, px(CuttingBarLeft), top + px(CuttingBarGap), px(CuttingBarWidth),
               px(CuttingBarHeight), true);
}

// The frame is hidden while the bar is still open, so isCutting can still answer true for code run
// by the hiding.
void CVDMainWindow::leaveCanvasCutting()
{
    doSetCutterVisable(false);
    closeDialog(CuttingBarPage);
    d->m_shortcutEnabled = true;
}

// Both directions run through here, with the shared page and handle update after the branch. The
// part after the second test of bVisable belongs to hiding and chooses signal and cursor from
// m_lastSelectedItem and m_curAction.
void CVDMainWindow::doSetCutterVisable(bool bVisable)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    d->m_cutterVisible[0] = bVisable;
    const QSizeF pageSize = page->getPageSize();
    const int w = int(pageSize.width()), h = int(pageSize.height());
    if (bVisable) {
        // Holds the page size at the time of showing; hiding leaves it, so it can differ from the
        // page after a cut.
        d->m_cropScale[0] = w;
        d->m_cropScale[1] = h;
    }
    // Half of the surplus goes to either side: a page of 1000 by 600 gives position (200, 0) and
    // side 600. A square page gives (0, 0) and its full side.
    const QPoint squarePos = w > h ? QPoint((w - h) / 2, 0) : QPoint(0, (h - w) / 2);
    const int side = w > h ? h : w;
    CVDRootObject *frame = page->getCutterObject();
    if (bVisable) {
        // QML's cut answers with the view; the window keeps owning it.
        if (d->m_graphicsView)
            QQmlEngine::setObjectOwnership(d->m_graphicsView, QQmlEngine::CppOwnership);
        // A frame made earlier is reused, including a hidden one from doUpdateCutterSize, but its
        // position and size are reset below.
        if (!frame)
            frame = newCutter(this, page, ShownFrameArg);
        frame->setPos(squarePos, false);
        frame->setSize(QSizeF(side, side), false, true);
        // Registering has to come before doLockCutterScale, which gets the frame from the page and
        // does nothing without one.
        page->setCutterObject(frame);
        frame->GetGraphicsItemPtr()->setVisible(true);
        // The locks last chosen survive hiding.
        if (d->m_cutterParams.contains(kObjScale) && d->m_cutterParams.contains(kObjLockSize))
            doLockCutterScale(d->m_cutterParams.value(kObjLockSize).toBool(), d->m_cutterParams.value(kObjScale).toBool());
        else if (d->m_cutterParams.contains(kObjScale))
            doLockCutterScale(false, d->m_cutterParams.value(kObjScale).toBool());
        emit objectSelectionChanged(QStringLiteral("canvascutting"));
    } else {
        if (frame) {
            frame->GetGraphicsItemPtr()->setVisible(false);
            if (d->m_graphicsView)
                d->m_graphicsView->viewport()->update();
        }
        // The frame hides after a cut too: the status line shows the canvas as it is now.
        if (d->m_docDefaultMap.value(QStringLiteral("docWidth")).toInt() != w
            || d->m_docDefaultMap.value(QStringLiteral("docHeight")).toInt() != h) {
            d->m_docDefaultMap.insert(QStringLiteral("docWidth"), w);
            d->m_docDefaultMap.insert(QStringLiteral("docHeight"), h);
            emit updateDocInfo();
        }
        if (d->m_maskObject) {
            closeInkVaneMask();
            continueInkVane();
            if (d->m_framework && d->m_framework->getCurrentTool() == ToolCode::AiMagicPen) {
                // If the object does not pass, the method ends here, without the handle update and
                // the tool state below.
                if (!checkObjectBeforeUseAIMagicPen())
                    return;
                emit restoreAiMagicPenActiveState();
            }
        }
    }
    page->updateRect(QRectF());
    if (frame)
        frame->setShowHandles(nullptr, bVisable, false);
    if (bVisable)
        return;
    // Give back the tool state of the object the selection handler saw last.
    CVDRootObject *last = d->m_lastSelectedItem;
    bool textMode = false;
    // An image under another action, such as TEXT, falls through; the shape branch may still take
    // it by its subtype.
    if (last && last->GetType() == ObjectType::Image
        && (d->m_curAction == SELECT || d->m_curAction == BUCKETPEN || d->m_curAction == MOVE || d->m_curAction == ERASEBRUSH
            || d->m_curAction == NEWGRAFFITI || d->m_curAction == LOUPE)) {
        emit objectSelectionChanged(QStringLiteral("image"));
        // One call serves both brushes: true selects for ERASEBRUSH, false for NEWGRAFFITI.
        if (d->m_curAction == ERASEBRUSH || d->m_curAction == NEWGRAFFITI)
            doSelectBrush(d->m_curAction == ERASEBRUSH);
        else if (d->m_curAction == BUCKETPEN)
            setCustomCursor(QStringLiteral("paintbucket"), 0);
        else if (d->m_curAction == LOUPE) {
            // imageClip sets the loupe mode to 0, so it is taken afresh from the zoom key state
            // here. With a state other than 1 or 2 the cursor is not changed.
            d->m_loupeMode = d->m_zoomKeyState;
            if (d->m_loupeMode == 2)
                setCustomCursor(QStringLiteral("zoomout"), 0);
            else if (d->m_loupeMode == 1)
                setCustomCursor(QStringLiteral("zoomin"), 0);
        }
    } else if (last && last->GetType() == ObjectType::Text
               && (d->m_curAction == SELECT || d->m_curAction == TEXT || d->m_curAction == MOVE || d->m_curAction == LOUPE)) {
        emit objectSelectionChanged(QStringLiteral("text"));
        textMode = true;
    } else if (last && last->GetSubType() == ObjectType::Shape) {
        emit objectSelectionChanged(QStringLiteral("shape"));
    } else if (!last && d->m_curAction == TEXT) {
        // The text tool can be active with nothing selected, and then it gets its signal and
        // cursor back as well.
        emit objectSelectionChanged(QStringLiteral("text"));
        textMode = true;
    }
    if (textMode && d->m_graphicsView) {
        QVariantMap record;
        {
            // The lock covers just the copy; the calls below work on the local record.
            QMutexLocker lock(&d->m_userRecordMutex);
            record = d->m_userRecordMap.value(QStringLiteral("textparam")).toMap();
        }
        // Horizontal is the default when the record has no such value.
        const bool horizontal = record.value(QStringLiteral("text_horizontal"), true).toBool();
        setCustomCursor(horizontal ? QStringLiteral("text-horizontal") : QStringLiteral("text-vertical"), 0);
        if (d->m_textAttribute.isEmpty())
            setTextAttribute(record);
    }
}

// Fits a shape into the page when bRatio is set. For 1 to 1 on 800 by 600 the page is wider than
// the shape, so the result is 600 by 600; for 2 to 1 it is 800 by 400. Fractions are cut off, so
// the frame does not exceed the page.
QSize CVDMainWindow::calcCutterSize(bool bRatio, const QSizeF &pageSize, int width, int height)
{
    if (!bRatio)
        return QSize(width, height);
    // A ratio with a zero side, or an empty page, keeps the frame as asked.
    if (width <= 0 || height <= 0 || pageSize.height() <= 0)
        return QSize(width, height);
    const double pageW = pageSize.width(), pageH = pageSize.height();
    if (pageW / pageH > double(width) / double(height))
        return QSize(int(pageH * width / height), int(pageH));
    return QSize(int(pageW), int(pageW * height / width));
}

// Changes size and, with bCenter, position of the crop frame. A missing frame is made invisible,
// so setting a size does not by itself show the cutter.
void CVDMainWindow::doUpdateCutterSize(bool bRatio, bool bCenter, int width, int height)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    // A side of 0 would make an empty frame: nothing changes.
    if (width <= 0 || height <= 0)
        return;
    CVDRootObject *frame = page->getCutterObject();
    const bool created = !frame;
    if (created)
        frame = newCutter(this, page, 0);
    const QSizeF pageSize = page->getPageSize();
    const QSize size = calcCutterSize(bRatio, pageSize, width, height);
    if (created)
        frame->GetGraphicsItemPtr()->setVisible(false);
    // The position is computed from the final size, not from the arguments, which may be mere
    // proportions. A frame of 600 on a page 800 wide starts at 100.
    if (bCenter)
        frame->setPos(QPointF((int(pageSize.width()) - size.width()) / 2, (int(pageSize.height()) - size.height()) / 2),
                      false);
    frame->setSize(QSizeF(size), false, true);
    // A new frame reaches the page once it is hidden, placed and sized; an existing one is already
    // registered.
    if (created)
        page->setCutterObject(frame);
    doSelectObject();
}

// Also reports the size of a hidden frame. With no page or no frame it returns an invalid size, -1
// by -1, rather than 0 by 0.
QSize CVDMainWindow::cutterFrameSize()
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *frame = page ? page->getCutterObject() : nullptr;
    return frame ? frame->getSize().toSize() : QSize();
}

// Keeps the document's proportions by computing the width from the height, and ignores the width
// passed in. For a document of 1600 by 800, height 300 becomes 600 by 300 before
// doUpdateCutterSize applies bRatio and bCenter.
void CVDMainWindow::doKeepOriginalScale(bool bRatio, bool bCenter, bool bOrigina, int, int height)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!bOrigina || !document)
        return;
    const QSize docSize = document->getDocumentSize();
    if (docSize.height() <= 0)
        return;
    const int newWidth = int(float(docSize.width()) / float(docSize.height()) * float(height));
    doUpdateCutterSize(bRatio, bCenter, newWidth, height);
}

// Stores both locks, passes them to the frame and disables the matching resize handles. Without a
// frame nothing is stored, so the locks must be set while one exists.
void CVDMainWindow::doLockCutterScale(bool bLockSize, bool bLockScale)
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *frame = page ? page->getCutterObject() : nullptr;
    if (!frame)
        return;
    d->m_cutterParams.insert(kObjScale, bLockScale);
    d->m_cutterParams.insert(kObjLockSize, bLockSize);
    frame->setAllAttributes(d->m_cutterParams, false);
    const bool either = bLockSize || bLockScale;
    // Handles 21, 23, 26 and 20 follow the size lock; 22, 24, 25 and 27 either lock.
    const bool disabled[8] = {bLockSize, bLockSize, either, bLockSize, either, either, bLockSize, either};
    // With bLockSize set, the eight handles are disabled whatever bLockScale is. With bLockScale
    // alone, four stay usable: 20, 21, 23 and 26.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 0})
        frame->setHandlesDisable(HandleFirst + i, disabled[i]);
}

// Covers both canvas cutting and image clip, and rests on their bars being visible, so it turns
// false once the bar closes.
bool CVDMainWindow::isCutting()
{
    return isCurDialogVisible(CuttingBarPage) || isCurDialogVisible(ImageClipBarPage);
}

// Starts clipping the selected object. The steps depend on their order: the selection tool is set
// first, the page must accept the clip, and after that the window's mode, tool bar and dimming
// change.
void CVDMainWindow::imageClip(int, int posY)
{
    d->m_loupeMode = 0;
    CVDRootObject *object = getSelectedObject();
    if (!object) {
        CVDMsgBoxQueue::instance()->ask({ObjectEditing::translated("IDS_MSGBOX_INFO_TITLE", "info"),
                                         ObjectEditing::translated("IDS_MSGINFO_SELECTOBJECT_WARNING", ""),
                                         CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return;
    }
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
    object->setShowHandles(object->GetGraphicsItemPtr(), false, true);
    // Remembered before the clip begins, and it stays set when beginImageClip refuses.
    d->m_objectBeforeAiMagicPen = CBaseObject::fromRoot(object);
    // A refusal leaves m_imageClipMode as it was and shows no mask or bar.
    if (!page->beginImageClip(object, 0))
        return;
    d->m_imageClipMode = true;
    setParamForImageSelect({{QStringLiteral("type"), QStringLiteral("select")}, {QStringLiteral("action"), QStringLiteral("move")}});
    emit notifyImageToolBarChanged(QStringLiteral("clip"));
    showInkVaneMask(width(), posY);
    showImageClipBar(); // over the dimming

    emit notifyAIGCStateChanged(false);
    stopInkVane();
}

// Placed like the canvas cutting bar but narrower: at a ratio of 1.5 it is 450 wide, against 1560.
void CVDMainWindow::showImageClipBar()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const float ratio = setting->getObjectWidthRatio();
    const auto px = [ratio](int design) { return int(design * ratio); };
    const int top = px(setting->workArea().value(QStringLiteral("top")).toInt());
    showDialog(ImageClipBarPage, QString(), false, px(CuttingBarLeft), top + px(CuttingBarGap), px(ImageClipBarWidth),
               px(CuttingBarHeight), true);
}
