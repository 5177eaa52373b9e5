// Imaging family: smart beauty. The selected picture is written as the source file, each
// face tool works on the source or on the latest effect, and the dialog keeps the effects.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CJsonUtil.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "IDocument.h"
#include "IFramework.h"
#include "ImageUtil.h"
#include "Log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

namespace {

// Both paths are stored as values of the current document, so each document keeps its own source
// and latest effect, and switching documents switches the files the face tools work on.
const QString OriginalKey = QStringLiteral("BeautyOriginalFile");
const QString EffectKey = QStringLiteral("BeautyEffectFile");
const QString SmartBeautyPage = QStringLiteral("VdOpenSmartBeautyDialog.qml");

// Only the last suffix is replaced: "/tmp/a.b.jpg" becomes "/tmp/a.b.png". A path that already
// ends in ".png" comes back as the same file.
QString pngSibling(const QString &path)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png");
}

} // namespace

void CVDMainWindow::doSmartBeautyPage()
{
    emit notifyToSmartBeautyPage();
}

// Without a selected object the three results are left untouched, so the caller has to set them
// beforehand.
void CVDMainWindow::doCreateSmartBeautyInitImage(qint64 &image_size, int &imageW, int &imageH)
{
    CVDRootObject *object = getSelectedObject();
    if (!object)
        return;
    // The source is made at the size the object is shown at, not at its stored resolution.
    // Fractions are cut off, and since both sides are given, the aspect ratio is not kept
    // separately.
    const QSizeF shown = object->getSize();
    imageW = int(shown.width());
    imageH = int(shown.height());
    const QImageEx picture(object->getImageByName(QStringLiteral("original"))
                               .scaled(imageW, imageH, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // The flag outlives this call, so it is cleared first; otherwise an opaque picture would
    // inherit the mask of an earlier transparent one. It is read again below and when a retouch
    // result arrives.
    d->m_runCache.insert(QStringLiteral("bMask"), false);
    if (hasTransparentPixels(picture))
        saveTransparencyMaskFile(picture);
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/");
    QDir().mkpath(folder);
    // The preview and the JPEG share this stem and differ only in "_o.png" and "_o.jpg".
    const QString stem = folder + GetJsonUtil()->nameFromImage(picture);
    const QString path = stem + QStringLiteral("_o.jpg");
    if (!picture.isNull()) {
        // The preview shows the transparency the JPEG cannot hold.
        if (d->m_runCache.value(QStringLiteral("bMask")).toBool())
            picture.save(stem + QStringLiteral("_o.png"));
        if (!picture.save(path))
            writeLog(QStringLiteral("save file error!"));
    }
    // QFileInfo reports 0 when there is no file at the path, as with a null picture that was never
    // written.
    image_size = QFileInfo(path).size();
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr) {
        // A session starts with source and effect on the same file, so the first tool gets the
        // source whichever of the two it asks for.
        document->setValue(OriginalKey, path);
        document->setValue(EffectKey, path);
    }
}

// Prepares the source file before the dialog opens, because the page data carries its measures.
// App 7 with a picture of 800 by 600 and 51200 bytes gives
// "strAppID=7&image_width=800&image_heigth=600&image_size=51200".
void CVDMainWindow::doOpenSmartBeautyWindow(int appID)
{
    qint64 imageSize = 0;
    int imageW = 0;
    int imageH = 0;
    doCreateSmartBeautyInitImage(imageSize, imageW, imageH);
    // The preparation returns nothing, so the selection is asked again here to keep the dialog
    // shut when there was no picture.
    if (!getSelectedObject())
        return;
    const QString pageData = QStringLiteral("strAppID=%1&image_width=%2&image_heigth=%3&image_size=%4")
                                 .arg(appID)
                                 .arg(imageW)
                                 .arg(imageH)
                                 .arg(imageSize);
    showDialog(SmartBeautyPage, pageData, true, 0, 0, width(), height(), true);
}

// Sets which file the next tool continues from. An empty path makes smartBeautyFile fall back to
// the source.
void CVDMainWindow::doUpSmartBeautyInitImage(const QString &urlImage)
{
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
        document->setValue(EffectKey, urlImage);
}

// An empty answer means there is no document or no stored file, and each face tool then sends no
// request.
QString CVDMainWindow::smartBeautyFile(bool bOriginImage) const
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return QString();
    const QString effect = document->getValue(EffectKey).toString();
    // With every effect undone the current picture is the source again.
    if (bOriginImage || effect.isEmpty())
        return document->getValue(OriginalKey).toString();
    return effect;
}

// Asks for the retouch and returns; the outcome arrives in onReplyRetouchSkin. One degree other
// than 0 is enough, and the other then goes along as 0.
void CVDMainWindow::doRetouchSkin(bool bOriginImage, int retouchDegree, int whiteningDegree)
{
    const QString file = smartBeautyFile(bOriginImage);
    if ((retouchDegree != 0 || whiteningDegree != 0) && !file.isEmpty())
        CVDAppInstance::GetInstance()->doRetouchSkin(file, retouchDegree, whiteningDegree);
}

void CVDMainWindow::doLiquifyFace(bool bOriginImage, int slimDegree)
{
    const QString file = smartBeautyFile(bOriginImage);
    if (slimDegree != 0 && !file.isEmpty())
        CVDAppInstance::GetInstance()->doLiquifyFace(file, slimDegree);
}

void CVDMainWindow::doFaceBeauty(bool bOriginImage, int sharp, int smooth, int white)
{
    const QString file = smartBeautyFile(bOriginImage);
    if ((sharp != 0 || smooth != 0 || white != 0) && !file.isEmpty())
        CVDAppInstance::GetInstance()->doFaceBeauty(file, sharp, smooth, white);
}

// Unlike the tools with degrees, this one also sends a strength of 0.
void CVDMainWindow::doFaceMakeup(bool bOriginImage, int resourceType, int strength, int makeupType)
{
    const QString file = smartBeautyFile(bOriginImage);
    if (!file.isEmpty())
        CVDAppInstance::GetInstance()->doFaceMakeup(file, resourceType, strength, makeupType);
}

void CVDMainWindow::doFaceTidyup(bool bOriginImage, const QVariantList &param)
{
    const QString file = smartBeautyFile(bOriginImage);
    if (!file.isEmpty())
        CVDAppInstance::GetInstance()->doFaceTidyup(file, param);
}

// A code other than 0 shows the message and leaves the stored effect alone. A success without a
// file changes nothing either. In both cases the reply is still signalled at the end.
void CVDMainWindow::onReplyRetouchSkin(int nCode, const QJsonObject &jsonObj)
{
    const QString message = jsonObj.value(QLatin1String("message")).toString();
    const QString resultFile = jsonObj.value(QLatin1String("strResultFile")).toString();
    if (nCode != 0) {
        showAlertDialog(translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")), message,
                        translated(QStringLiteral("IDS_BTN_CONFIRM"), QStringLiteral("Confirm")), QString());
    } else if (!resultFile.isEmpty()) {
        if (d->m_runCache.value(QStringLiteral("bMask")).toBool()) {
            const QImage mask = readImageBounded(d->m_runCache.value(QStringLiteral("MaskFile")).toString());
            const QImage picture = readImageBounded(resultFile);
            QImage masked;
            // JPEG has no transparency, so the mask saved with the source is put back on the
            // result and written as a PNG beside it. If either picture cannot be read, this step
            // is skipped.
            if (!mask.isNull() && !picture.isNull() && applyImageMask(masked, picture, mask))
                masked.save(pngSibling(resultFile));
        }
        // The stored effect is the result file as received, not the masked sibling, so the next
        // tool builds on that path.
        if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
            document->setValue(EffectKey, resultFile);
    }
    // Sent on failure too, so that a listener learns the request has ended.
    emit replyRetouchSkin(nCode, message, resultFile);
}
