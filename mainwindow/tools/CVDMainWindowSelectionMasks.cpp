// Masks of image objects: the mask set-up dialog, frames and masks from files, custom
// masks made from a selection or a mask conversion, and clipping masks.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CMaterialController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "FileUtil.h"
#include "CBaseObject.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ObjectEditing.h"
#include "QImageEx.h"
#include "ImageUtil.h"
#include "ShellImageUtil.h"

#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTransform>

namespace {

constexpr int PreviewSide = 100;
// Masks of fewer pixels are their own preview.
constexpr int PreviewCopyPixels = 10001;
const QString kOriginalImage = QStringLiteral("original-image.jpg");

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
    if (size.isValid() && size.width() * size.height() < PreviewCopyPixels)
        return QFile::copy(large, small);
    reader.setAutoTransform(true);
    const QImage preview = readImageBounded(reader, large).scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return !preview.isNull() && preview.save(small, "PNG");
}

QString customTagName()
{
    return ObjectEditing::translated("IDS_MODEL_FILTER_CUSTOM", "custom");
}

} // namespace

QString CVDMainWindow::getCustomMaskObjectPath()
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QString account = setting->getAccountNo();
    const QString path = setting->getAppDataPath(false) + QStringLiteral("custommask/")
        + (account.isEmpty() ? QString() : safeIdName(account) + QLatin1Char('/')) + QStringLiteral("mask/");
    QDir().mkpath(path);
    return QFileInfo(path).isDir() ? path : QString();
}

void CVDMainWindow::emptyMaskObject()
{
    d->m_customMaskImage = QImage();
}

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

QImage CVDMainWindow::processMaskCustomImage(const QString &id)
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj || !id.startsWith(QLatin1String("maskcustom")))
        return QImage();
    const QVariantMap query = parseImageProviderQuery(id);
    const int maskType = query.value(QStringLiteral("masktype")).toInt();
    const int brightness = query.value(QStringLiteral("brightness")).toInt();
    if (d->m_customMaskImage.isNull()) {
        const QImage original = obj->getImageByName(QStringLiteral("original"), nullptr, 0);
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

void CVDMainWindow::doImageFrameOrMaskReset(const QString &kind, CVDRootObject *obj)
{
    if (!obj)
        return;
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << qint32(18) << QStringLiteral("original_") + kind << QStringLiteral("") << kind;
    obj->SetSpecialProperty(202, block, true);
}

void CVDMainWindow::doApplyMaskToObject(int iSrcWidth, int iSrcHeight, int iStartX, int iStartY, double dAngle,
                                        bool imgMirror, int iExpandValue, bool imgNegative, const QString &strAction)
{
    const auto fail = [this] {
        showMsgBox(ObjectEditing::translated("IDS_MSGBOX_INFO_TITLE", "info"),
                   ObjectEditing::translated("IDS_COMMEN_EXCEPTION", "exception"), ObjectEditing::MsgBoxOk, ObjectEditing::MsgBoxWarning, false);
    };
    CVDRootObject *obj = getSelectedObject();
    if (d->m_maskSetupImage.isNull() || !obj) {
        fail();
        return;
    }
    const QSizeF objSize = obj->getSize();
    const int w = qRound(objSize.width()), h = qRound(objSize.height());
    const float f = (w > MaskSide || h > MaskSide) ? float(MaskSide) / float(qMax(w, h)) : 1.0f;
    const int sw = int(iSrcWidth * f), sh = int(iSrcHeight * f);
    const int cx = int(iStartX * f) + sw / 2, cy = int(iStartY * f) + sh / 2;
    QImage img = d->m_maskSetupImage.scaled(qMax(1, sw), qMax(1, sh), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
    if (imgMirror)
        img = img.mirrored(true, false);
    if (!(imgMirror && dAngle == 0.0))
        img = img.transformed(QTransform().rotate(dAngle), Qt::FastTransformation);
    img = toGray8Image(img);
    const QImage mask = blurImage(img, img.width() / 2 - cx, img.height() / 2 - cy, d->m_maskSetupImage.width(),
                                  d->m_maskSetupImage.height(), iExpandValue);
    if (mask.isNull()) {
        fail();
        return;
    }
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << qint32(5) << QStringLiteral("mask") << strAction << mask << imgNegative;
    obj->SetSpecialProperty(202, block, strAction == QLatin1String("confirm"));
}

void CVDMainWindow::doMaskSetup()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj) {
        showMsgBox(ObjectEditing::translated("IDS_MSGBOX_INFO_TITLE", "info"),
                   ObjectEditing::translated("IDS_BUTTON_MASKSETUP_WARNING", ""), ObjectEditing::MsgBoxOk, ObjectEditing::MsgBoxWarning, false);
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

bool CVDMainWindow::appendCustomMaskEntry(QString &listText, const QString &maskId, const QString &tagName)
{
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
        if (!list.contains(QStringLiteral("type"))) {
            list.insert(QStringLiteral("type"), QStringLiteral("custom"));
            list.insert(QStringLiteral("tagName"), tagName);
        }
        if (list.value(QStringLiteral("list")).isArray()) {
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
    if (!writeMaskPreview(large, dir + id + QStringLiteral("_s.png"))) {
        qDebug().noquote() << "save file error!";
        return false;
    }
    QString text = window->readCustomMaskFile(dir);
    if (!CVDMainWindow::appendCustomMaskEntry(text, id, customTagName()))
        return false;
    window->saveCustomMaskObject(dir, text);
    window->getMaskMaterialItem(QStringLiteral("mask"));
    return true;
}

void CVDMainWindow::setCustomMaskObject(int maskType, int factor)
{
    const QString dir = getCustomMaskObjectPath();
    if (dir.isEmpty())
        return;
    const QString id = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const QString large = dir + id + QStringLiteral("_l.png");
    CVDRootObject *obj = getSelectedObject();
    IVdPage *page = GetCurrentPage();
    if (!obj || !page)
        return;
    if (d->m_customMaskImage.isNull()) {
        QList<QGraphicsItem *> include, exclude;
        page->getRenderLists(include, exclude);
        const QImage rendering = page->renderToImage(QColor(255, 255, 255, 0), 0, include, exclude, QRect(), false);
        const QSize imageSize = obj->getImageSize();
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
    if (finishCustomMask(this, dir, id, large))
        emit setCustomMaskUpdates();
}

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

bool CVDMainWindow::createCustomMaskFromSelection()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (!setting->getUserLogon()) {
        const QString login = getLoginQmlName();
        showDialog(login, QString(), true, 0, 0, width(), height(), true);
        waitModalResult(login);
        if (!setting->getUserLogon())
            return false;
    }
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

QString CVDMainWindow::readCustomMaskFile(const QString &folder)
{
    CMaterialController *materials = CVDAppInstance::GetInstance()->getMaterialController();
    return materials ? materials->readCustomMaskFile(folder) : QString();
}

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

void CVDMainWindow::setObjBeforeDoAiMagicPenEffect(bool clearMaskObjects)
{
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
    d->m_restoreAiMagicPenTool = false;
}

void CVDMainWindow::clearMaskObjectsForAIMagicPen()
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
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
