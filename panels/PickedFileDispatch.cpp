/*
 * Hands a picked file to the host call that fits the scene it was picked for. dispatch() compares
 * the scene name with fixed groups of names and makes the matching call on the window. Scenes it
 * does not know, and raw images picked for adding, go through openAsDocument(), which closes the
 * current document first. No state is kept between calls.
 */
#include "PickedFileDispatch.h"

#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "Framework.h"
#include "IFramework.h"
#include "IPanelHost.h"
#include "Log.h"

#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace {

// A missing framework counts as no document, so the file is then opened directly.
bool hasCurrentDocument()
{
    IFramework *framework = GetFramework();
    return framework && framework->getCurrentDocument();
}

// Opens the file as a document after closing the one in view, if any, as the scene asks.
void openAsDocument(IPanelHost *window, const QString &path, const QString &appType, bool toHome)
{
    // Captures copies because closeDocument() may run it only after the person has answered a
    // question. By the host's contract it runs after a refused close too, so the file opens either
    // way; it does not run when the index names no document.
    const auto open = [window, path, appType] { window->openDocument(path, false, true, true, 0, appType, QString()); };
    if (!hasCurrentDocument())
        open();
    else
        window->closeDocument(window->currentDocumentIndex(), toHome, open);
}

} // namespace

namespace PickedFileDispatch {

// The first matching group wins, and names must match exactly, case included. A scene that should
// do nothing needs its own empty branch, as "imagePen" has, or its file would be opened as a
// document.
void dispatch(IPanelHost *window, const QString &sceneType, const QString &fillType, const QString &filePath)
{
    if (!window)
        return;
    const QString &scene = sceneType;
    const QString &path = filePath;
    const auto is = [&scene](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (scene == QLatin1String(name))
                return true;
        }
        return false;
    };
    // Used only by the fill scenes below; every fill type other than "local_picture" becomes
    // OtherPictureFill.
    const int fillKind = fillType == QLatin1String("local_picture") ? LocalPictureFill : OtherPictureFill;
    const QVariantMap fillParams{{QStringLiteral("image"), path}};

    if (is({"puzzleAdd"})) {
        window->notifyAddPicForPuzzle(path);
    } else if (is({"feedbackSuggestion"})) {
        window->notifyAddPicForFeedbackSuggestion(path);
    } else if (is({"addPicture"})) {
        // A raw image is not placed on the page but opened as a document of its own.
        if (window->isRawImageFile(path))
            openAsDocument(window, path, path, true);
        else
            window->doLoadImage(path, QStringLiteral("image"), QString());
    } else if (is({"IccProfileForCamera", "IccProfileForColorSpace"})) {
        window->notifyPickedIccProfile(path, scene);
    } else if (is({"TransferPicture"})) {
        writeLog(scene + QStringLiteral(" ======开始执行传图======= ") + path);
        CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
        // Without a platform object the account is empty, and the transfer is still recorded under
        // that empty name.
        const QString account = platform ? platform->getReceiveAccount() : QString();
        const QVariantMap record{{QStringLiteral("user_name"), account},
                                 {QStringLiteral("user_pic"), CVDAppSetting::GetInstance()->getUserAvatar()},
                                 {QStringLiteral("pic_path"), path},
                                 {QStringLiteral("transfer_state"), 0}};
        window->addFileTransfer(account, record);
    } else if (is({"picMakePic"})) {
        window->notifyMakePicForPic(path);
    } else if (is({"picStylize"})) {
        window->notifyPickedCustomStylizePicture(path, scene);
    } else if (is({"add", "loadCapturePhoto"})) {
        window->doLoadImage(path, QStringLiteral("image"), QString());
    } else if (is({"browse"})) {
        window->doBrowseImage(path, -1);
    } else if (is({"replace", "replaceByCapturePhoto"})) {
        window->replaceObjectImage(path);
    } else if (is({"imgbgfill", "textfill", "arttextfill", "signfill", "selectionfill"})) {
        // The first argument separates the two fill groups: false here, true for the canvas.
        window->setFillProperty(false, fillKind, fillParams);
    } else if (is({"canvasfill"})) {
        window->setFillProperty(true, fillKind, fillParams);
    } else if (is({"imagePen"})) {
        // The image pen takes no picked file.
    } else if (is({"puzzleFill", "imageToVideo"})) {
        // The scene goes along because two scenes share this call and the receiver has to tell
        // them apart.
        window->notifyOpenFileForAddPic(path, scene);
    } else if (is({"strokeColor", "textureOverlay", "patternOverlay", "textureAdjustlayer", "patternAdjustlayer"})) {
        window->setPsdStyleTexture(scene, path);
    } else if (is({"pict2videoGetMusic"})) {
        window->setPict2VideoGetMusic(path, scene);
    } else if (is({"discssTextInput"})) {
        // The path is percent-encoded so that "&" or "=" in it cannot split the parameter text:
        // "a&b.png" becomes "a%26b.png".
        window->settingPageChanged(
            QStringLiteral("pageName=./pad/community/VdDiscussTextInput.qml&imageFilePath=")
            + QString::fromUtf8(QUrl::toPercentEncoding(path)));
    } else {
        // Reached by any other scene, an empty one included; the scene name is passed on as the
        // document's app type.
        openAsDocument(window, path, scene, false);
    }
}

} // namespace PickedFileDispatch
