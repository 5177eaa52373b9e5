/*
 * Routes a downloaded file to the main window in two steps: applyFile() picks by class type, and
 * for some classes a helper then picks by operation. The file is applied only through m_host, a
 * reference that must outlive this object; nothing else is kept between calls. apply() wraps the
 * routing in reports: a failed download skips it, and success is reported only after applyFile()
 * has accepted the class. Accepting the class is all that success means here, as the host calls
 * that use the file return no result.
 */
#include "MaterialApplier.h"
#include "DialogPages.h"

#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "IMaterialHost.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringList>

namespace {
constexpr int PictureFill = 4;
constexpr int TextureFill = 3;
const QString ResetFrameName = QStringLiteral("original-image.jpg");

} // namespace

void MaterialApplier::apply(const QString &classType, const QString &id, const QString &file,
                            const QString &opType, const QString &baseName, bool downloaded)
{
    if (!downloaded) {
        m_host.notifyMaterialDownload(classType, id, true);
        // Only a template that cannot open says so; the panels mark the others for a retry.
        if (classType == QLatin1String("online_template"))
            CVDMsgBoxQueue::instance()->ask({translated("IDS_SETUP_MSG_TITLE", "Message"),
                                             translated("IDS_TEXT_DOWNLOAD_FAILED", "download error."),
                                             CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return;
    }
    if (!applyFile(classType, file, opType, baseName)) {
        qInfo().noquote() << "Material not applied, its class has no action:" << classType;
        // The last argument is the failed flag, so an unsupported class is reported just like a
        // failed download; the refusal after it carries the reason.
        m_host.notifyMaterialDownload(classType, id, true);
        m_host.notifyMaterialRefused(classType, id,
                                     translated("IDS_MATERIAL_NO_ACTION", "Materials of the kind \"%1\" cannot be used here.")
                                         .arg(classType));
        return;
    }
    m_host.notifyMaterialDownload(classType, id, false);
}

bool MaterialApplier::applyFile(const QString &classType, const QString &file, const QString &opType,
                                const QString &baseName)
{
    // Class types are compared exactly, case included, so "Sticker" would match nothing and reach
    // the false at the end.
    if (classType == QLatin1String("online_template")) {
        m_host.closeDialog(DialogPages::NewImage);
        m_host.openDocument(file, QString());
    } else if (classType == QLatin1String("sticker")) {
        m_host.doLoadImage(file, QStringLiteral("sticker"), baseName);
    } else if (classType == QLatin1String("background")) {
        // applyBackground and applyTexture return true for every operation, since their last
        // branch takes any name they do not list. False therefore comes only from an unknown
        // class.
        return applyBackground(file, opType, baseName);
    } else if (classType == QLatin1String("magic")) {
        if (opType == QLatin1String("stamp"))
            applyStamp(file);
        else
            m_host.createArtPenImages(file, baseName);
    } else if (classType == QLatin1String("frame")) {
        if (opType == QLatin1String("objectframe"))
            applyObjectFrame(file);
        else
            m_host.doLoadImage(file, QStringLiteral("frame"), baseName);
    } else if (classType == QLatin1String("texture")) {
        return applyTexture(file, opType, baseName);
    } else if (classType == QLatin1String("mask")) {
        m_host.applyMaskToObject(file);
    } else if (classType == QLatin1String("animation")) {
        m_host.doLoadImage(file, QStringLiteral("animation"), baseName);
    } else if (classType == QLatin1String("aiimage")) {
        // A picture of the AI picture library goes onto the page as a picture.
        m_host.doLoadImage(file, QStringLiteral("image"), baseName);
    } else {
        return false;
    }
    return true;
}

bool MaterialApplier::applyBackground(const QString &file, const QString &opType, const QString &baseName)
{
    static const QStringList Styles{QStringLiteral("strokeColor"), QStringLiteral("patternOverlay"),
                                    QStringLiteral("patternAdjustlayer")};
    if (opType == QLatin1String("add")) {
        // Reading the flag clears it, so it is asked for only here, where the answer is used.
        // Asking before the operation is known would lose it for a later add.
        if (m_host.takeDragOpen())
            m_host.openDocument(file, baseName);
        else
            m_host.doLoadImage(file, QStringLiteral("image"), baseName);
    } else if (opType == QLatin1String("replace")) {
        m_host.replaceObjectImage(file);
    } else if (opType == QLatin1String("canvasfill")) {
        m_host.setFillProperty(true, PictureFill, {{QStringLiteral("image"), file}});
    } else if (opType == QLatin1String("puzzleFill")) {
        m_host.notifyCanvasSetting(QStringLiteral("bgFillImage"), file);
    } else if (Styles.contains(opType)) {
        m_host.notifyPsdStyleTextureChanged(opType, file);
    } else {
        // Any operation not listed above, a misspelt one included, ends here as a picture fill
        // with isPage false.
        m_host.setFillProperty(false, PictureFill, {{QStringLiteral("image"), file}});
    }
    return true;
}

bool MaterialApplier::applyTexture(const QString &file, const QString &opType, const QString &baseName)
{
    // Only strokeColor is shared with the list for backgrounds. A texture sent with patternOverlay
    // is not found here and falls to the fill in the last branch.
    static const QStringList Styles{QStringLiteral("strokeColor"), QStringLiteral("textureOverlay"),
                                    QStringLiteral("textureAdjustlayer")};
    if (opType == QLatin1String("add")) {
        // Unlike a background, a texture does not read the drag-open flag, so a flag that is set
        // stays set.
        m_host.doLoadImage(file, QStringLiteral("image"), baseName);
    } else if (opType == QLatin1String("replace")) {
        m_host.replaceObjectImage(file);
    } else if (opType == QLatin1String("canvasfill")) {
        m_host.setFillProperty(true, TextureFill, {{QStringLiteral("image"), file}});
    } else if (opType == QLatin1String("puzzleFill")) {
        m_host.notifyCanvasSetting(QStringLiteral("bgFillImage"), file);
    } else if (Styles.contains(opType)) {
        m_host.notifyPsdStyleTextureChanged(opType, file);
    } else {
        m_host.setFillProperty(false, TextureFill, {{QStringLiteral("image"), file}});
    }
    return true;
}

void MaterialApplier::applyStamp(const QString &file)
{
    // Size and opacity come from this stored record, not from the downloaded item. A value missing
    // from the record reads as 0.
    const QVariantMap stamp = m_host.userRecordEntry(QStringLiteral("graffitistamp"));
    const int ratio = stamp.value(QStringLiteral("stamp_ratio")).toInt();
    const int opacity = stamp.value(QStringLiteral("stamp_opacity")).toInt();
    // A stored ratio of 50 becomes a scale of 0.5; dividing by 100.0 and not 100 keeps the
    // fraction. The opacity is passed on as stored.
    m_host.selectArtPenImage(file, ratio / 100.0, opacity);
}

void MaterialApplier::applyObjectFrame(const QString &file)
{
    const QString objectId = m_host.selectedObjectId();
    // Without a selection the frame is dropped, and apply() still reports the download as a
    // success.
    if (objectId.isEmpty())
        return;
    // Only the name without its folder is compared, case included. A file called
    // original-image.jpg asks for the reset, and its picture is not used.
    if (QFileInfo(file).fileName() == ResetFrameName)
        m_host.resetObjectFrame(objectId);
    else
        m_host.applyDownloadResult(file, objectId, QStringLiteral("frame"));
}
