// Imaging family: the stylize effect, its style list and the two roads (the image object's
// own filters, or the cloud's style transfer).
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "ImagingCommon.h"

#include "CImageCommandBlock.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "ImagePackages.h"
#include "PlatformPaths.h"

#include <QApplication>
#include <QFileInfo>

namespace {

constexpr int StylizeCode = 20;
constexpr int CustomStyle = 9;
using Imaging::Confirm;

} // namespace

// Rebuilds the shared icon list from nothing and announces it once, after the custom entry has
// been added at the end.
void CVDMainWindow::buildStylizePreviewList()
{
    d->m_iconModelList.clear();
    const QString common = CVDAppSetting::GetInstance()->getCommonSkinPath();
    // One index runs through both tables, so the text ids need the same order as the keys and at
    // least as many entries. The key also names the preview file and serves as the fallback label.
    for (int i = 0; i < g_stylizeStyleKeys.size(); ++i) {
        const QString& name = g_stylizeStyleKeys.at(i);
        d->m_iconModelList.append(QVariantMap {
            { QStringLiteral("icon"), common + QStringLiteral("style_preview/") + name + QStringLiteral(".jpg") },
            { QStringLiteral("label"), translated(g_stylizeStyleTextIds.at(i), name) } });
    }
    d->m_iconModelList.append(QVariantMap {
        { QStringLiteral("icon"),
            CVDAppSetting::GetInstance()->getFullSkinPath() + QStringLiteral("top_icon/image_open.svg") },
        { QStringLiteral("label"), translated(QStringLiteral("IDS_MODEL_FILTER_CUSTOM"), QStringLiteral("custom")) } });
    emit iconModelListChanged();
}

QString CVDMainWindow::stylize_preview_path()
{
    QString folder;
    // Called only for the folder it fills in; whether the effect is available does not matter
    // here.
    image_enable_stylize(folder);
    return PlatformPaths::toFileUrl(folder + QStringLiteral("/style_preview/"));
}

void CVDMainWindow::notifyPickedCustomStylizePicture(const QString& filePath, const QString& sceneType)
{
    emit notifyPickedCustomStylizePicturePath(filePath, sceneType);
}

void CVDMainWindow::doImageStylize(int stylizeType, bool isCustom, const QString& stylize, int stylizeMixedValue,
    int stylizeColorValue, const QString& action, bool bBackground, int nWidth, int nHeight)
{
    // Style 9 needs a picture path, the others just a number from 0 up: 9 with an empty path stops
    // here, while 3 with an empty path goes on.
    if (stylizeType == CustomStyle ? stylize.isEmpty() : stylizeType < 0)
        return;
    QString styleFolder;
    // The cloud is used only in online mode and when the local stylize is not available. Offline,
    // the availability check is not even made and the image object gets the command.
    if (CVDAppSetting::GetInstance()->isOnlineMode() && !image_enable_stylize(styleFolder)) {
        // A cloud job replaces the picture for good: previews and cancels start none.
        if (action != Confirm)
            return;
        prepareOnlineStylize(QVariantMap {
            { QStringLiteral("style_channels"), stylizeType },
            { QStringLiteral("style_image"), stylize },
            { QStringLiteral("style_ratio"), stylizeMixedValue },
            { QStringLiteral("color_ratio"), stylizeColorValue } });
        return;
    }
    IVdPage* page = GetCurrentPage();
    if (!page)
        return;
    // Only a confirm shows the wait cursor. The same flag guards the restore at the end, so no
    // return may be put between the two.
    const bool wait = action == Confirm;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    CImageCommandBlock block(StylizeCode, QStringLiteral("image_stylize"), action);
    // The order of these values is the format of the command, and the casts fix each number at 32
    // bits.
    block << qint32(stylizeType) << isCustom << stylize << qint32(stylizeMixedValue) << qint32(stylizeColorValue)
          << bBackground << qint32(nWidth) << qint32(nHeight);
    CVDRootObject* object = Imaging::firstSelected(page);
    const bool accepted = object && sendImageCommand(object, Imaging::EffectProperty, block.bytes(), true, false);
    // The folder is remembered only when the object took the command and a style picture was
    // named, so a built-in style leaves the last folder as it was.
    if (accepted && !stylize.isEmpty()) {
        const QString folder = QFileInfo(stylize).absolutePath();
        setCurDirectory(folder);
        setAppSaveDir(stylize);
    }
    if (wait)
        QApplication::restoreOverrideCursor();
}
