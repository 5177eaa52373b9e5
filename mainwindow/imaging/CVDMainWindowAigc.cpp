// AI generation results in the main window: generated pictures as layers, the save-as of
// an AI picture, the AI text snapshot, the picture of a picture-to-picture request and
// the relays that open the AI pages.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CJsonUtil.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "SaveFileRules.h"
#include "WaitCursor.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>

namespace {
// The longer side of the AI text snapshot, and of the copy a picture-to-picture request sends.
constexpr int AiTextSnapshotSide = 800;
constexpr int PicToPicUploadSide = 768;
// The largest size a picture-to-picture request may ask for.
constexpr int PicToPicRequestSide = 4000;

// The path ends in a slash because the callers append the file name directly. The folder may not
// exist yet, so they call mkpath before writing.
QString aigcTempFolder()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/");
}

// One string in the form Qt file dialogs expect, with ";;" between the entries. The first entry
// doubles as the fallback filter in getAigcSaveFileName.
QString aigcSaveFilters()
{
    return QStringLiteral("%1(*.png)").arg(translated(QStringLiteral("IDS_PNG_FILE"), QStringLiteral("PNG File")))
           + QStringLiteral(";;%1(*.jpg *.jpeg)")
                 .arg(translated(QStringLiteral("IDS_JPEG_FILE"), QStringLiteral("JPEG File")))
           + QStringLiteral(";;%1(*.bmp)").arg(translated(QStringLiteral("IDS_BMP_FILE"), QStringLiteral("BMP File")));
}

// Chooses the encoder from the final name: "a.BMP" is written as BMP, "a.jpeg" as JPG, and a name
// with any other suffix or none as PNG.
const char *aigcSaveFormat(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPG";
    return "PNG";
}
} // namespace

// The result file is used only when the code is zero; otherwise the message from the reply is
// shown and the document stays unchanged.
void CVDMainWindow::onReplyGenerateImg(int nCode, const QJsonObject &jsonObj)
{
    const QString message = jsonObj.value(QLatin1String("message")).toString();
    const QString resultFile = jsonObj.value(QLatin1String("strResultFile")).toString();
    if (nCode != 0) {
        showMsgBox(translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")), message,
                   MessageButtonsOk, MessageIconError, false);
        return;
    }
    doLoadImage(resultFile, QStringLiteral("image"), QString());
}

void CVDMainWindow::notifyMakePicForPic(const QString &filePath)
{
    emit notifyOpenPicForMakePic(filePath, QStringLiteral("picMakePic"));
}

void CVDMainWindow::toAddObjctAigcPage(const QString &strAiType)
{
    emit notifyToAigcPage(strAiType);
}

void CVDMainWindow::onNotitfySaveContent(const QString &strFilePath)
{
    if (strFilePath.isEmpty())
        return;
    // The target is asked for before the source is read, so cancelling the dialog costs no
    // decoding.
    const QString target = getAigcSaveFileName(translated(QStringLiteral("IDS_AIGC_DEFALUT_NAME"), QStringLiteral("Aigc")));
    if (target.isEmpty())
        return;
    const QImage picture = readImageBounded(strFilePath);
    if (!picture.isNull())
        picture.save(target, aigcSaveFormat(target));
    setAppSaveDir(target);
}

// An empty string stands for a cancelled dialog as well as for a missing framework, and the caller
// treats both as nothing to save.
QString CVDMainWindow::getAigcSaveFileName(const QString &defaultName)
{
    if (!CVDAppInstance::GetInstance() || !d->m_framework)
        return QString();
    QString selected;
    const QString chosen = FileDialogs::getSaveFileName(
        this, translated(QStringLiteral("IDS_FILE_SAVE_AS"), QStringLiteral("Save as")),
        QDir(getAppSaveDir()).filePath(defaultName), aigcSaveFilters(), &selected);
    if (chosen.isEmpty())
        return QString();
    // The extension must be settled here, because aigcSaveFormat later picks the format from the
    // name alone. If the dialog reports no filter, the first one, PNG, is used.
    return SaveFileRules::applyFilterExtension(chosen, selected.isEmpty() ? aigcSaveFilters().section(";;", 0, 0)
                                                                           : selected);
}

QString CVDMainWindow::saveFileForAIText()
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    const QString folder = aigcTempFolder();
    QDir().mkpath(folder);
    const QString path =
        folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".jpg");
    // Declared before the rendering starts and kept until the method returns, so it spans the
    // scaling and the writing too.
    WaitCursor wait;
    IVdPage *page = GetCurrentPage();
    if (!page)
        return QString();
    QImage snapshot = page->renderAreaToImage(page->getPageRect().toRect(), QColor(255, 255, 255, 0));
    if (snapshot.isNull())
        return QString();
    // Either side over 800 triggers the scaling, and the longer one ends at 800: 1000 x 2000
    // becomes 400 x 800.
    if (snapshot.width() > AiTextSnapshotSide || snapshot.height() > AiTextSnapshotSide)
        snapshot = snapshot.scaled(AiTextSnapshotSide, AiTextSnapshotSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    return snapshot.save(path, "JPG") ? path : QString();
}

// Separates what is sent from what is asked for: the file may be a copy reduced to 768, while
// width and height come from the original. An empty map tells the caller that there is nothing to
// send.
QVariantMap CVDMainWindow::imageScalingSave(const QString &filePath)
{
    if (!QFileInfo::exists(filePath)) {
        if (CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI())
            platform->showAlertDialog(translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                                      translated(QStringLiteral("IDS_LABEL_PIC_MAKE_PIC_LOSE")),
                                      translated(QStringLiteral("IDS_BTN_CONFIRM"), QStringLiteral("Confirm")), QString());
        emit imageRecChanged(100);
        return {};
    }
    const QSize size = getImageSize(filePath);
    const double w = size.width();
    const double h = size.height();
    // Both sides must fit. 768 x 768 is sent as it is, while 769 x 100 goes through the reduced
    // copy.
    if (w <= PicToPicUploadSide && h <= PicToPicUploadSide)
        return {{QStringLiteral("image"), filePath}, {QStringLiteral("width"), w}, {QStringLiteral("height"), h}};

    const QImage picture = readImageBounded(filePath);
    if (picture.isNull())
        return {};
    // The proportions stay: 3000 x 1500 becomes 768 x 384. The name below is made from this
    // reduced picture, so originals that reduce to the same pixels share one copy.
    const QImage small =
        picture.scaled(PicToPicUploadSide, PicToPicUploadSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    const QString folder = aigcTempFolder();
    QDir().mkpath(folder);
    const QString path = folder + GetJsonUtil()->nameFromImage(small) + QStringLiteral("_o.jpg");
    // An equal picture has an equal name: an existing copy is reused. A copy that cannot be
    // written is not sent as if it were there.
    if (!QFileInfo::exists(path) && !small.save(path, "JPG")) {
        qDebug() << "save file error!";
        return {};
    }
    int width = int(w);
    int height = int(h);
    // Sizes up to 4000 are asked for unchanged. Beyond that the ratio sets the shorter side: 5000
    // x 4000 has r = 1.25, so the width becomes 4000 and the height 4000 / 1.25 = 3200.
    if (w > PicToPicRequestSide || h > PicToPicRequestSide) {
        const double r = w / h;
        width = r > 1 ? PicToPicRequestSide : int(r * PicToPicRequestSide);
        height = r > 1 ? int(PicToPicRequestSide / r) : PicToPicRequestSide;
    }
    return {{QStringLiteral("image"), path}, {QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}
