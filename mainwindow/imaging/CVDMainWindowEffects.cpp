// Imaging family: how an image command block reaches the selected image (directly, in the
// progress bracket, or through the preview throttle and the worker), the effect-code
// table and the one-parameter effects; opening the effect and adjustment dialogs after
// the size checks; the focus blur command and the guide record its image draws from; the
// G'MIC filter command and the guides of the radial blur and circle transform dialogs on
// the canvas; the stylize effect, its style list and its two roads (the image object's
// own filters, or the cloud's style transfer); and the ends of an image clip: the picture
// is cropped to the clip frame ("confirm") or left as it was ("cancel"), and the object
// and the tool come back, all as one undo step.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "CEffectPreviewThrottle.h"
#include "CImageCommandBlock.h"
#include "CImageWorker.h"
#include "EffectCodes.h"
#include "FocusBlurRecord.h"
#include "ImagingCommon.h"

#include "CBaseObject.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImagePackages.h"
#include "PlatformPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QTimer>
#include <QtDebug>
#include <QtMath>

namespace {

constexpr int EditingProperty = 101;
constexpr int ProgressEnd = 2;
using Imaging::Confirm;
const QString Cancel = QStringLiteral("cancel");
const QString Preview = QStringLiteral("preview");
const QString FrostedGlassPage = QStringLiteral("VdObjectFrostedGlass.qml");

// Both dialog openers compare with >=, so 1e9 itself is over the limit. The focus blur skips this
// check and is measured against FocusBlurRecord::MaxPixels on confirm.
constexpr double TooManyPixels = 1e9;
const QString FocusBlurId = QStringLiteral("e-d-3");

struct FullWindowEffect {
    const char* id;
    const char* page;
    double question; // 0: never asks
};

// The ids are matched exactly, and an id without a row opens nothing. The question is the lowest
// count that asks: 2560000 is 1600 x 1600, so a picture of that size already brings up the message
// for "e-k-1".
const FullWindowEffect FullWindowEffects[] = {
    { "e-9-2", "VdObjectFrostedGlass.qml", 0 },
    { "e-d-5", "VdObjectLinearBlur.qml", 0 },
    { "e-h-1", "VdObjectBrushSmudge.qml", 3240000 },
    { "e-h-2", "VdObjectColoredPencil.qml", 4000000 },
    { "e-i-1", "VdObjectAddNoise.qml", 0 },
    { "e-i-2", "VdObjectReduceNoise.qml", 0 },
    { "e-j-2", "VdObjectStereographicProjection.qml", 0 },
    { "e-k-1", "VdObjectTricolorPoster.qml", 2560000 },
    { "e-l-1", "VdObjectHalftone.qml", 4000000 },
    { "e-l-2", "VdObjectSquareLattice.qml", 0 },
    { "e-o-1", "VdObjectRepairDocument.qml", 0 },
};

// Placed at the window's right edge: x = W - right r, y, width and height in units of r.
struct AnchoredEffect {
    const char* id;
    const char* page;
    float right, y, width, height;
};

// The offset "right" is larger than the width, which leaves a gap to the window's edge: 720 - 360
// = 360 units for "e-d-4", 760 - 400 = 360 for "e-j-1" and 795 - 420 = 375 for "e-d-3".
const AnchoredEffect AnchoredEffects[] = {
    { "e-d-4", "VdObjectRadialBlur.qml", 720, 88, 360, 270 },
    { "e-j-1", "VdObjectCircleTransform.qml", 760, 88, 400, 350 },
    { "e-d-3", "VdObjectSettingEffectFocusBlur.qml", 795, 96, 420, 540 },
};

QString text(const char* id, const char* fallback)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QString::fromUtf8(fallback));
}

constexpr int GmicFilterCode = 107;
const QString AngularBlur = QStringLiteral("fx_blur_angular");
const QString CircleTransform = QStringLiteral("fx_circle_transform");

// The first selected object when it is visible.
CVDRootObject* visibleTarget(IVdPage* page)
{
    CVDRootObject* object = Imaging::firstSelected(page);
    return object && object->isVisible() ? object : nullptr;
}

constexpr int StylizeCode = 20;
constexpr int CustomStyle = 9;

} // namespace

// The plain road to the first selected image. Only a confirm gets the progress bracket; previews
// and cancels go out without it. The result of the command is dropped, so callers that need it use
// sendImageCommand directly.
void CVDMainWindow::setImageProperty(const QByteArray& block, const QString& action)
{
    if (!d->m_framework)
        return;
    if (CVDRootObject* object = Imaging::firstSelected(GetCurrentPage()))
        sendImageCommand(object, Imaging::EffectProperty, block, true, action == Confirm);
}

// Returns what the object answers, or false when there is no object. The bracket also needs the
// framework; without one the command is still sent, only with no progress shown.
bool CVDMainWindow::sendImageCommand(CVDRootObject* object, int code, const QByteArray& block, bool flag, bool bracket)
{
    if (!object)
        return false;
    if (!bracket || !d->m_framework)
        return object->SetSpecialProperty(code, block, flag);
    // The progress callback reads the flag: it must rise before the start and fall after the end.
    d->m_asyncImageProcessing = true;
    d->m_framework->notifyProgress(0, 0, ProgressStart);
    // The result is held until the bracket is closed, so a command that fails still ends the
    // progress and lowers the flag.
    const bool result = object->SetSpecialProperty(code, block, flag);
    d->m_framework->notifyProgress(0, 0, ProgressEnd);
    d->m_asyncImageProcessing = false;
    return result;
}

// A preview returns at once and leaves its dialog open for further changes; only confirm and
// cancel close it.
void CVDMainWindow::closeEffectDialog(const QString& action, const QString& closeQmlName)
{
    if (action != Confirm && action != Cancel)
        return;
    // The frosted glass dialog closes itself.
    if (!closeQmlName.isEmpty() && closeQmlName != FrostedGlassPage)
        closeDialog(closeQmlName, QVariantMap());
    // Pending events are handled before the caller starts its command, which may keep this thread
    // busy. Any handler can run here, so do not rely on a selection or pointer read before this
    // call.
    QCoreApplication::processEvents();
}

void CVDMainWindow::registerImageEffectTypes() { EffectCodes::registerAll(d->m_effectTypes); }

// Returns -1 for an unknown id, because 0 is a valid code. The table is empty until
// registerImageEffectTypes() has run.
int CVDMainWindow::getEffectType(const QString& effectId) const
{
    const auto found = d->m_effectTypes.find(effectId);
    return found == d->m_effectTypes.end() ? -1 : found->second;
}

// Looks up the code, closes the dialog if the action ends it, then packs the single parameter and
// sends it. The lookup comes first, so an unknown id leaves the dialog open. Previews are sent at
// once here too, since the lazy flag is false.
void CVDMainWindow::doImageEffect(
    const QString& strEffectId, int iPara, const QString& action, const QString& closeQmlName)
{
    const int code = getEffectType(strEffectId);
    // An id missing from the table would otherwise be read as code 0 and grey the picture.
    if (code < 0 || !d->m_framework)
        return;
    closeEffectDialog(action, closeQmlName);
    CImageCommandBlock block(code, strEffectId, action);
    block << qint32(iPara);
    setImagePropertyForEffect(block.bytes(), action, false);
}

// Not lazy: the block is applied before the call returns, with a wait cursor on confirm. Lazy:
// previews are handed to the throttle and later to the worker, while any other action is applied
// directly after the worker has finished.
void CVDMainWindow::setImagePropertyForEffect(const QByteArray& block, const QString& action, bool lazy)
{
    CEffectPreviewThrottle& throttle = CEffectPreviewThrottle::instance();
    if (!lazy) {
        const bool wait = action == Confirm;
        if (wait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        setImageProperty(block, action);
        if (wait)
            QApplication::restoreOverrideCursor();
        return;
    }
    // Case is folded for this test only, so "Preview" is throttled like "preview".
    if (action.toLower() != Preview) {
        // A preview still running in the worker must end first, or it could work on the same image
        // as the final command.
        if (d->m_imageWorker)
            d->m_imageWorker->waitFinished();
        setImageProperty(block, action);
        throttle.reset();
        return;
    }
    if (!d->m_framework)
        return;
    // The timer carries no data: the block waits in the shared throttle and
    // timerImagePropertyForEffectLazy fetches it. Each preview starts a timer of its own, so
    // several may fire for few blocks.
    throttle.offer(block, CEffectPreviewThrottle::now());
    QTimer::singleShot(throttle.intervalMs(), this, &CVDMainWindow::timerImagePropertyForEffectLazy);
}

// Runs after each throttle interval. While the throttle says Wait it starts itself again;
// otherwise it passes the waiting block, if there is one, to the worker.
void CVDMainWindow::timerImagePropertyForEffectLazy()
{
    CEffectPreviewThrottle& throttle = CEffectPreviewThrottle::instance();
    if (throttle.tick(CEffectPreviewThrottle::now()) == CEffectPreviewThrottle::Tick::Wait) {
        QTimer::singleShot(throttle.intervalMs(), this, &CVDMainWindow::timerImagePropertyForEffectLazy);
        return;
    }
    // The target is looked up now and not when the preview was offered, so a changed selection
    // receives the block. With nothing selected the block is not taken from the throttle.
    CVDRootObject* object = Imaging::firstSelected(GetCurrentPage());
    if (!object)
        return;
    QByteArray block;
    if (throttle.takeForApply(&block) && d->m_imageWorker)
        d->m_imageWorker->process(object, block);
}

// Acts on image objects only. Activating sends the editing property to the object; deactivating
// clears the page's editing object.
void CVDMainWindow::doActivateImageEditing(bool bActive)
{
    CVDRootObject* object = getSelectedObject();
    if (!object)
        return;
    CVDRootObject* painted = d->m_graphicsView ? d->m_graphicsView->getPainterObject() : nullptr;
    if (object->GetType() != ObjectType::Image)
        return;
    if (bActive) {
        QByteArray empty;
        // The stream is empty: the property code alone carries the request, and the call merely
        // needs a stream to pass.
        QDataStream stream(&empty, QIODevice::ReadOnly);
        object->SetSpecialProperty(EditingProperty, stream, false);
        return;
    }
    // While the view has a painter object, the editing object is left in place. A missing view
    // counts as having none.
    if (!painted) {
        if (IVdPage* page = GetCurrentPage())
            page->setEditingObject(nullptr, true);
    }
}

void CVDMainWindow::setMousePress(bool buttonState)
{
    // Stored before the signal, so a slot that reads the flag sees the new state. A release
    // changes the flag but emits nothing.
    d->m_mousePressFlag = buttonState;
    if (buttonState)
        emit notifyClickCanvas();
}

QColor CVDMainWindow::colorFromCMYK(double c, double m, double y, double k) const
{
    // QColor::fromCmykF gives an invalid colour for parts outside 0 to 1, so they are clamped
    // first: c = 1.2 becomes 1 and k = -0.1 becomes 0. Alpha is always 1.
    return QColor::fromCmykF(qBound(0.0, c, 1.0), qBound(0.0, m, 1.0), qBound(0.0, y, 1.0), qBound(0.0, k, 1.0), 1.0);
}

// The first selected object when there is one and it is visible, with the pixel count an
// effect would process: the selection's when there is one, else the object's size.
static CVDRootObject* effectTarget(CVDMainWindow* window, QVariantMap& selectionInfo, double* pixels)
{
    IVdPage* page = window->GetCurrentPage();
    const QList<CVDRootObject*> selected = page ? page->getSelectedObjects() : QList<CVDRootObject*>();
    CVDRootObject* object = selected.isEmpty() ? nullptr : selected.first();
    if (!object || !object->isVisible())
        return nullptr;
    // Adds the missing key to the window's selection map itself, which outlives this call.
    if (!selectionInfo.contains(QStringLiteral("pixels")))
        selectionInfo.insert(QStringLiteral("pixels"), 0);
    // Zero counts as no selection, and then the object's area is used: 3000 x 2000 gives 6000000.
    // On a null return the output is not touched, so callers must test the object first.
    const double selection = selectionInfo.value(QStringLiteral("pixels")).toDouble();
    const QSizeF size = object->getSize();
    *pixels = selection != 0 ? selection : size.width() * size.height();
    return object;
}

// Opens the dialog at once for ordinary pictures. For a large one the row's question is queued
// first, and the dialog is opened from the answer's callback.
void CVDMainWindow::showSpecialEffectDialog(const QString& strEid)
{
    double pixels = 0;
    if (!effectTarget(this, d->m_selectionInfo, &pixels))
        return;
    if (pixels >= TooManyPixels) {
        CVDMsgBoxQueue::instance()->ask(
            {text("IDS_SETUP_MSG_TITLE", "Message"),
             text("IDS_PHOTO_PIXELS_LARGE_INFO", "The image is too pixellate to apply the effect")});
        return;
    }
    for (const FullWindowEffect& effect : FullWindowEffects) {
        if (strEid != QLatin1String(effect.id))
            continue;
        const QString page = QLatin1String(effect.page);
        // The page name is captured by value, so it is still valid if the answer arrives after
        // this method has returned. The width and height are read when the lambda runs, so the
        // dialog fits the window as it is then.
        const auto open = [this, page] {
            showDialog(page, QString(), true, 0, 0, width(), height(), true);
            setShortcutEnabled(false);
        };
        // Rows with 0 must be kept out by the first test, since every count is >= 0. With 4000000,
        // an object of 2000 x 2000 asks and one of 1999 x 2000 does not.
        if (effect.question > 0 && pixels >= effect.question) {
            CVDMsgBoxQueue::instance()->ask(
                {text("IDS_SETUP_MSG_TITLE", "Message"),
                 text("IDS_MSG_TEXT_PIXELS_LARGE_INFO", "The picture pixel is high, and the loading speed will be "
                                                        "significantly affected. Continue processing? "),
                 CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion},
                this, [open](int answer) {
                    // Any other answer does nothing, and the shortcuts stay enabled because only
                    // open() turns them off.
                    if (answer == CVDMsgBox::ResultYes)
                        open();
                });
            return;
        }
        open();
        return;
    }
}

void CVDMainWindow::showSpecialEffectWithAnchorPoint(const QString& strEid)
{
    double pixels = 0;
    CVDRootObject* object = effectTarget(this, d->m_selectionInfo, &pixels);
    if (!object)
        return;
    // Merged before the limit is tested, so a refused picture has its rotation merged as well. The
    // count in "pixels" still comes from the size before the merge.
    if (object->getRotate() != 0)
        doMergeRotationAttribute();
    // The focus blur has its own limit when it is confirmed.
    if (strEid != FocusBlurId && pixels >= TooManyPixels) {
        CVDMsgBoxQueue::instance()->ask(
            {text("IDS_SETUP_MSG_TITLE", "Message"),
             text("IDS_PHOTO_PIXELS_LARGE_INFO", "The image is too pixellate to apply the effect")});
        return;
    }
    for (const AnchoredEffect& effect : AnchoredEffects) {
        if (strEid != QLatin1String(effect.id))
            continue;
        // All four table values are scaled by this ratio and cut to whole pixels. With r = 1.5 and
        // a window 1920 wide, "e-d-3" gets x = 1920 - 1192.5 = 727.5, cut to 727, and a size of
        // 630 x 810.
        const float r = CVDAppSetting::GetInstance()->getObjectWidthRatio();
        const float w = float(width());
        // Stays "disable" while the dialog is in use. doFocusBlur sets it back to "enable" on any
        // action but a preview, and closeGmicPainter does so as well.
        if (d->m_framework)
            d->m_framework->setValue(QStringLiteral("eventTransparent"), QStringLiteral("disable"));
        showDialog(QLatin1String(effect.page), QString(), false, int(w - effect.right * r), int(effect.y * r),
            int(effect.width * r), int(effect.height * r), true);
        setShortcutEnabled(false);
        return;
    }
}

void CVDMainWindow::openObjectPhotoFunc(const QString& funcName)
{
    static const QMap<QString, QPair<QString, QString>> Pages {
        { QStringLiteral("curve"), { QStringLiteral("VdObjectPhotoCurve.qml"), QStringLiteral("optype=bright") } },
        { QStringLiteral("hue"), { QStringLiteral("VdObjectPhotoHueSaturation.qml"), QString() } },
        { QStringLiteral("color balance"), { QStringLiteral("VdObjectPhotoColorBalance.qml"), QString() } },
    };
    // An unknown name finds no entry and is ignored without a message. Selection and size are not
    // checked here.
    const auto page = Pages.constFind(funcName);
    if (page != Pages.constEnd())
        showDialog(page->first, page->second, true, 0, 0, width(), height(), true);
}

void CVDMainWindow::doPreviewBlur(const QString& strEid)
{
    CVDRootObject* object = getSelectedObject();
    if (!object) {
        CVDMsgBoxQueue::instance()->ask(
            {text("IDS_MSGBOX_INFO_TITLE", "info"), text("IDS_BUTTON_IMAGEEDIT_WARNING", "")});
        return;
    }
    // The size of the image itself is passed, which can differ from the object's size on the
    // canvas.
    const QSize size = object->getImageSize();
    const QString pageData
        = QStringLiteral("eid=%1&imgWidth=%2&imgHeight=%3").arg(strEid).arg(size.width()).arg(size.height());
    // Shortcuts are turned off only if the dialog really opened; otherwise they would be off with
    // no dialog there to need it.
    if (showDialog(QStringLiteral("VdObjectBlurPreview.qml"), pageData, true, 0, 0, width(), height(), true))
        setShortcutEnabled(false);
}

// Sends the parameters to the visible selected image as one block. A preview also stores the guide
// record for getFocusBlurGuide; any other action ends the dialog's hold on canvas events.
void CVDMainWindow::doFocusBlur(const QVariantMap& parameters)
{
    qDebug() << "CVDMainWindow::doFocusBlur()";
    IVdPage* page = GetCurrentPage();
    CVDRootObject* object = Imaging::visibleSelectedImage(page);
    if (!object)
        return;
    QString action = parameters.value(QStringLiteral("doFlag")).toString();
    bool tooBig = false;
    // Only a confirm is measured. One that is too big is turned into a cancel, so the object is
    // told to cancel instead of being left in preview. As an example of the product, 50000 x 50000
    // is 2500000000, above the 32-bit maximum of 2147483647.
    if (action == Imaging::confirmAction()) {
        const QSize pixels = object->getImageSize();
        // 64-bit: a 32-bit product of a huge picture turns negative and would pass.
        tooBig = qint64(pixels.width()) * pixels.height() > FocusBlurRecord::MaxPixels;
        if (tooBig)
            action = QStringLiteral("cancel");
    }
    // The action is passed separately because "doFlag" in the parameters still holds the original
    // value, which may have been changed above.
    if (object->SetSpecialProperty(Imaging::EffectProperty, FocusBlurRecord::block(parameters, action), true)) {
        if (QGraphicsScene* scene = page->getScene())
            scene->update();
    }
    if (tooBig)
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_SETUP_MSG_TITLE", "Message"),
             CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_BIGIMAGE_ISNOT_SUPPORTED"),
                                                     QStringLiteral("Focus blur: Big image is not supported."))});
    if (action == QLatin1String("preview")) {
        // Assigns through the reference to the object's own data, so the guide stays with the
        // object after this call.
        object->getDataPtr() = FocusBlurRecord::guide(parameters, object->getSize());
        return;
    }
    if (d->m_framework)
        d->m_framework->setValue(QStringLiteral("eventTransparent"), QStringLiteral("enable"));
}

// Reads back the record stored by the last preview; without a visible selected image the map is
// empty.
QVariantMap CVDMainWindow::getFocusBlurGuide()
{
    CVDRootObject* object = Imaging::visibleSelectedImage(GetCurrentPage());
    return object ? FocusBlurRecord::values(object->getDataPtr()) : QVariantMap();
}

// Uses the lazy road: previews are throttled and run in the worker, while a confirm or cancel
// waits for the worker and is applied directly.
void CVDMainWindow::doImageGmicFilter(const QString& gmicCommand, const QString& action, const QString& filter)
{
    if (!d->m_framework)
        return;
    // Without a title the filter is sent empty, not null.
    CImageCommandBlock block(GmicFilterCode, filter.isNull() ? QStringLiteral("") : filter, action);
    block << gmicCommand;
    setImagePropertyForEffect(block.bytes(), action, true);
}

// Changes no pixels: it publishes the picture's position, size and guide points as framework
// values, then has the canvas redrawn. Names other than the two known ones update only position
// and size.
void CVDMainWindow::doGmicEffect(const QVariantMap& parameters)
{
    const QString gmicName = parameters.value(QStringLiteral("gmicName")).toString();
    CVDRootObject* object = visibleTarget(GetCurrentPage());
    if (!object || !d->m_framework)
        return;
    const QPointF position = object->getPos();
    const QSizeF size = object->getSize();
    const double w = size.width(), h = size.height();
    d->m_framework->setValue(QStringLiteral("photoOffsetX"), position.x());
    d->m_framework->setValue(QStringLiteral("photoOffsetY"), position.y());
    d->m_framework->setValue(QStringLiteral("imgW"), w);
    d->m_framework->setValue(QStringLiteral("imgH"), h);
    // The dialog sends percentages of the picture's width or height. A missing key reads as 0,
    // which is the left or top edge.
    const auto percent = [&](const char* key) { return parameters.value(QLatin1String(key)).toDouble(); };
    if (gmicName == AngularBlur) {
        d->m_framework->setValue(QStringLiteral("filterName"), gmicName);
        d->m_framework->setValue(QStringLiteral("centerX"), percent("centerX") * w / 100);
        d->m_framework->setValue(QStringLiteral("centerY"), percent("centerY") * h / 100);
    } else if (gmicName == CircleTransform) {
        // The radius values are a point on the circle, not lengths. In an 800 x 600 picture, a
        // centre of 50/50 is (400, 300) and a radius point of 75/50 is (600, 300), so radiusR
        // below becomes 200.
        const double px = percent("centerX") * w / 100, py = percent("centerY") * h / 100;
        const double qx = percent("radiusX") * w / 100, qy = percent("radiusY") * h / 100;
        d->m_framework->setValue(QStringLiteral("filterName"), gmicName);
        d->m_framework->setValue(QStringLiteral("centerX"), px);
        d->m_framework->setValue(QStringLiteral("centerY"), py);
        d->m_framework->setValue(QStringLiteral("radiusX"), qx);
        d->m_framework->setValue(QStringLiteral("radiusY"), qy);
        d->m_framework->setValue(QStringLiteral("radiusR"), qSqrt((px - qx) * (px - qx) + (py - qy) * (py - qy)));
        repaint();
    }
    // The guide is drawn over the canvas.
    if (d->m_graphicsView)
        d->m_graphicsView->viewport()->update();
}

// Gives the canvas its events back even when no object is selected; the filter name is cleared
// only on a visible one. The final update repaints the canvas without waiting for another change.
void CVDMainWindow::closeGmicPainter()
{
    if (!d->m_framework)
        return;
    d->m_framework->setValue(QStringLiteral("eventTransparent"), QStringLiteral("enable"));
    if (CVDRootObject* object = visibleTarget(GetCurrentPage()))
        object->setOtherParams(QStringLiteral("gmicName"), QString());
    if (d->m_graphicsView)
        d->m_graphicsView->viewport()->update();
}

void CVDMainWindow::buildStylizePreviewList()
{
    // Emptied first, so that calling this again rebuilds the list instead of adding every style
    // twice.
    d->m_iconModelList.clear();
    const QString common = CVDAppSetting::GetInstance()->getCommonSkinPath();
    for (int i = 0; i < g_stylizeStyleKeys.size(); ++i) {
        // The key serves as picture file name and as fallback label. The text ids are read with
        // the same index, so both lists must keep the same order and the ids must not be fewer
        // than the keys.
        const QString& name = g_stylizeStyleKeys.at(i);
        d->m_iconModelList.append(QVariantMap {
            { QStringLiteral("icon"), common + QStringLiteral("style_preview/") + name + QStringLiteral(".jpg") },
            { QStringLiteral("label"), translated(g_stylizeStyleTextIds.at(i), name) } });
    }
    // The custom entry comes after all the built-in styles, and the signal is sent once the list
    // is complete.
    d->m_iconModelList.append(QVariantMap {
        { QStringLiteral("icon"),
            CVDAppSetting::GetInstance()->getFullSkinPath() + QStringLiteral("top_icon/image_open.svg") },
        { QStringLiteral("label"), translated(QStringLiteral("IDS_MODEL_FILTER_CUSTOM"), QStringLiteral("custom")) } });
    emit iconModelListChanged();
}

QString CVDMainWindow::stylize_preview_path()
{
    QString folder;
    // Called only for the folder it fills in; whether stylizing is enabled does not matter here.
    image_enable_stylize(folder);
    return PlatformPaths::toFileUrl(folder + QStringLiteral("/style_preview/"));
}

void CVDMainWindow::notifyPickedCustomStylizePicture(const QString& filePath, const QString& sceneType)
{
    emit notifyPickedCustomStylizePicturePath(filePath, sceneType);
}

// Checks the style, picks the road, and on the local one sends a single block to the first
// selected object. The cloud road is taken only in online mode when image_enable_stylize says no.
void CVDMainWindow::doImageStylize(int stylizeType, bool isCustom, const QString& stylize, int stylizeMixedValue,
    int stylizeColorValue, const QString& action, bool bBackground, int nWidth, int nHeight)
{
    // A custom style needs its picture path, and any other needs a type of at least 0. Type 9 with
    // an empty path stops here, as does -1, while type 0 goes on.
    if (stylizeType == CustomStyle ? stylize.isEmpty() : stylizeType < 0)
        return;
    QString styleFolder;
    // Offline, the second test is never run, so the local road is taken whatever it would return.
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
    const bool wait = action == Confirm;
    // Qt keeps override cursors on a stack, so this must be matched by the restore at the end. Do
    // not add a return between the two.
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    CImageCommandBlock block(StylizeCode, QStringLiteral("image_stylize"), action);
    // The values are written without names, so their order and widths must match what the object
    // reads. The casts fix the integers at 32 bits.
    block << qint32(stylizeType) << isCustom << stylize << qint32(stylizeMixedValue) << qint32(stylizeColorValue)
          << bBackground << qint32(nWidth) << qint32(nHeight);
    CVDRootObject* object = Imaging::firstSelected(page);
    // Sent without the progress bracket even on confirm; the wait cursor is the only sign of work.
    const bool accepted = object && sendImageCommand(object, Imaging::EffectProperty, block.bytes(), true, false);
    // The style's folder is remembered only after the object accepted the command, so a rejected
    // picture does not move it.
    if (accepted && !stylize.isEmpty()) {
        const QString folder = QFileInfo(stylize).absolutePath();
        setCurDirectory(folder);
        setAppSaveDir(stylize);
    }
    if (wait)
        QApplication::restoreOverrideCursor();
}

// Runs only in clip mode with the selection tool current. Past that check there is no early
// return, which keeps the undo group's begin and end paired. An action other than confirm or
// cancel skips the crop and cancel commands but still restores the tool.
void CVDMainWindow::doImageClip(const QString &action)
{
    if (!d->m_imageClipMode || !d->m_framework || d->m_framework->getCurrentTool() != ToolCode::Selection)
        return;
    d->m_framework->beginUndoGroup(QStringLiteral("imageClip"));
    QVariantMap params{{QStringLiteral("type"), QStringLiteral("select")}};
    const bool confirm = action == QLatin1String("confirm");
    if (confirm) {
        params.insert(QStringLiteral("action"), QStringLiteral("crop"));
        setParamForImageSelect(params);
    }
    if (confirm || action == QLatin1String("cancel")) {
        // Replaces the "crop" value under the same key. A confirm thus sends two commands, crop
        // and then cancel, in that order; a cancel sends only this one.
        params.insert(QStringLiteral("action"), QStringLiteral("cancel"));
        setParamForImageSelect(params);
    }
    // A picture deleted meanwhile (gone, or off the scene in an undo step) stays unselected.
    if (!action.isEmpty() && d->m_objectBeforeAiMagicPen && d->m_objectBeforeAiMagicPen->scene()) {
        CBaseObject *object = d->m_objectBeforeAiMagicPen;
        object->doSelected(true, false);
        object->setShowHandles(object->GetGraphicsItemPtr(), true, true);
        // Cleared once the object is selected again, so a later clip cannot bring back an old
        // picture.
        d->m_objectBeforeAiMagicPen = nullptr;
    }
    // The tool returned to depends on the window's current action: the hand with its move cursor
    // for MOVE, the select tool for anything else.
    if (d->m_curAction == MOVE) {
        d->m_framework->setCurrentTool(ToolCode::Hand, true, nullptr);
        setCustomCursor(QStringLiteral("move"), 0);
    } else {
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    }
    emit notifyImageToolBarChanged(QStringLiteral("image"));
    closeInkVaneMask();
    emit notifyAIGCStateChanged(true);
    continueInkVane();
    // Lowered only after the commands and signals above, so whatever they call directly still
    // finds the clip mode on.
    d->m_imageClipMode = false;
    d->m_framework->endUndoGroup();
}
