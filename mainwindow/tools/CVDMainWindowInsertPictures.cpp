// Tools family: the quick picture commands (picked pictures, animated pictures) and the
// camera with its device check.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CPadController.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVoiceToTextController.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformCamera.h"
#include "PlatformPaths.h"

#include <functional>
#include <memory>

namespace {

// The QML page that cameraCapture opens through showDialog.
const QString CameraPage = QStringLiteral("VdCamera.qml");

} // namespace

// Asks for one picture and adds it unfitted at the insert position, announced as key;
// toolStep runs after every chosen file, also when nothing could be added.
static void insertPickedPicture(CVDMainWindow *window, IFramework *framework, const QString &key,
                                const std::function<void()> &toolStep)
{
    CPlatformAPI *platform = CVDAppInstance::GetInstance()->getPlatformAPI();
    if (!platform)
        return;
    // The callback captures by value, so key and toolStep are copied and stay valid if the answer
    // comes after this function has returned. The window and the framework are held as plain
    // pointers and must still exist when a path arrives.
    platform->GetAlbumImage(0, [=](const QString &path) {
        // Without a framework the object stays null, and the person gets the same read error as
        // for a file that gives no object.
        std::unique_ptr<CVDRootObject> object(
            framework ? framework->createObjectFromFile(ObjectType::Image, path, -1, true, nullptr) : nullptr);
        IVdPage *page = window->GetCurrentPage();
        if (!object) {
            window->showInsertReadError(path);
        } else if (page && page->addObject(object.get(), window->getObjInsertPos(), true, true)) {
            // The page has accepted the object, so the unique_ptr gives it up here. With no page,
            // or when addObject refuses, it keeps ownership and the object is deleted as the
            // callback ends.
            object.release()->setVisible(true, false);
            emit window->objectSelectionChanged(key);
        }
        toolStep();
    });
}

void CVDMainWindow::doInsertImage()
{
    // The three commands below switch to the select tool after the pick. This one leaves the tool
    // alone except on the browse page, where it goes to idle.
    insertPickedPicture(this, d->m_framework, QStringLiteral("image"), [this] {
        if (d->m_framework && d->m_pageIndex == BrowsePageIndex)
            d->m_framework->setCurrentTool(ToolCode::Idle, true, nullptr);
    });
}

void CVDMainWindow::doInsertFrame()
{
    insertPickedPicture(this, d->m_framework, QStringLiteral("frame"), [this] {
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    });
}

void CVDMainWindow::doInsertMagic()
{
    insertPickedPicture(this, d->m_framework, QStringLiteral("magic"), [this] {
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    });
}

void CVDMainWindow::doInsertAnimation()
{
    insertPickedPicture(this, d->m_framework, QStringLiteral("animation"), [this] {
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    });
}

// Works on a path it is given instead of asking for one, and selects the new object through
// selectInsertedObject rather than announcing a key.
void CVDMainWindow::doInsertAnimatedImage(const QString &strFilePath)
{
    if (!d->m_framework || strFilePath.isEmpty())
        return;
    const QString path = PlatformPaths::toLocalPath(strFilePath);
    std::unique_ptr<CVDRootObject> object(d->m_framework->createAnimatedImageObject(path));
    if (!object) {
        showInsertReadError(path);
        return;
    }
    if (IVdPage *page = GetCurrentPage()) {
        if (page->addObject(object.get(), getObjInsertPos(), true, true)) {
            CVDRootObject *added = object.release();
            added->setVisible(true, false);
            selectInsertedObject(added, true);
        }
    }
    // A selection region keeps the current tool. Otherwise the select tool is set, even when no
    // page took the object.
    if (!hasSelectionRegion()) {
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
        doAfterToolChanged(ToolCode::Select);
    }
}

void CVDMainWindow::cameraCapture()
{
    showDialog(CameraPage, QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::cameraCaptureDone(const QString &strPath)
{
    // The photo goes out on the pad controller's result signal, with the first two arguments empty
    // and the local path in the third. Without a pad controller nothing is sent.
    if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
        emit pad->documentPickerResultSignal(QString(), QString(), PlatformPaths::toLocalPath(strPath));
}

bool CVDMainWindow::checkCameraAvailable()
{
    const bool available = PlatformCamera::available();
    if (!available)
        showMessageDialog(translated("IDS_MSGBOX_INFO_TITLE", "info"), translated("IDS_NO_CAMERA_TIPS", "No Camera"),
                          QStringLiteral("OK"), true);
    return available;
}

bool CVDMainWindow::checkAudioInputAvailable(bool bPrompt)
{
    CVoiceToTextController *voice = CVDAppInstance::GetInstance()->getVoiceToTextController();
    // A missing controller counts as no input device. bPrompt decides whether the person is told
    // and does not change the result.
    const bool available = voice && voice->hasAudioInput();
    if (!available && bPrompt)
        showMessageDialog(translated("IDS_MSGBOX_INFO_TITLE", "info"),
                          translated("IDS_NO_AUDIOINPUT_TIPS", "No Audio Input Device"), QStringLiteral("OK"), true);
    return available;
}
