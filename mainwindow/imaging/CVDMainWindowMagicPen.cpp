// The AI magic pen: the painted regions over a picture go to the cloud service with the
// picture, and the returned picture fills the painted area of that same picture.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CBaseObject.h"
#include "CJsonUtil.h"
#include "CPadController.h"
#include "CVDGraphicsView.h"
#include "CRegionObject.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImagingCommon.h"
#include "ShellImageUtil.h"

#include <QCursor>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QGraphicsView>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVariantMap>

#include <algorithm>

namespace {

const QString PenDialog = QStringLiteral("./pad/VdMeAiMagicPenDialog.qml");
const QString BusyOverlay = QStringLiteral("VdOnlineCutoutAnimation.qml");
const QString PenState = QStringLiteral("ai_magic_pen_state");
// The limit serves two checks: getMaskImageBySvgPath scales a larger capture down to it, and
// fitsTheService refuses an object whose rotated bounds exceed it on either side.
constexpr int LongestSide = 2000;
constexpr int AiFillCode = 109;
using Imaging::JobEnded;
using Imaging::layerId;
constexpr int PenAction = 19;
// Where the pen's bar opens, in design pixels: beside the left tool bar, as its button opens it.
constexpr int PenBarX = 72;
constexpr int PenBarY = 110;
constexpr int PenBarWidth = 320;
constexpr int PenBarHeight = 280;

// The returned path ends with a slash, so callers append the file name directly.
QString penTempFolder()
{
    const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/");
    QDir().mkpath(folder);
    return folder;
}

// Page outline of every painted region, in one path.
QPainterPath paintedRegions(IVdPage *page, bool *found)
{
    QPainterPath painted;
    for (CVDRootObject *object : page->getObjects()) {
        if (object->GetSubType() != ObjectType::Region)
            continue;
        *found = true;
        // The region already counts as found here, so one without a readable outline still tells
        // the caller that something was painted.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        if (!object->GetSpecialProperty(CRegionObject::kOutlineCode, out))
            continue;
        QDataStream in(bytes);
        QPainterPath outline;
        in >> outline;
        // A short or damaged buffer leaves the stream in an error state, and that outline is
        // dropped. Uniting merges overlapping strokes, where merely adding the paths could cancel
        // the overlap under the odd-even fill rule.
        if (in.status() == QDataStream::Ok)
            painted = painted.united(outline);
    }
    return painted;
}

// The block that pastes the returned picture through the painted mask.
QByteArray aiFillBlock(const QString &resultFile, const QString &maskFile)
{
    // The stream writes no field names, so order and types are the format: code, key, action,
    // result file, mask file. Whoever reads the block has to take them in this order.
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    // The key goes as 8-bit text with its terminating zero, not as a Qt string.
    out << qint32(AiFillCode) << "ai_fill" << Imaging::confirmAction() << resultFile << maskFile;
    return block;
}

// Takes text that is ready to show, such as the service's own error message; penBox looks a text
// id up first.
void penMessage(CVDMainWindow *window, const QString &text)
{
    window->showAlertDialog(translated(QStringLiteral("IDS_MSGBOX_INFO_TITLE"), QStringLiteral("info")), text,
                            translated(QStringLiteral("IDS_BTN_CONFIRM"), QStringLiteral("Confirm")), QString());
}

void penBox(CVDMainWindow *window, const QString &textId, const QString &defaultText)
{
    penMessage(window, translated(textId, defaultText));
}

} // namespace

void CVDMainWindow::initAiMagicPen(const QString &opType, int dialogPosX, int dialogPosY)
{
    showInkVaneMask(dialogPosX, dialogPosY);
    emit notifyAIOpTypeChanged(opType);
    doSelectAiMagicPen();
}

void CVDMainWindow::initAiMagicPenV2()
{
    doSelectAiMagicPen();
    emit changedToAiMagicPenTool();
}

void CVDMainWindow::updateObjBeforeDoAiMagicPenEffect()
{
    // The cast gives null when nothing is selected or the selection is no CBaseObject, and
    // getMaskImageBySvgPath then returns an empty map.
    d->m_aiMagicPenObject = dynamic_cast<CBaseObject *>(getSelectedObject());
}

void CVDMainWindow::notifyChangedToAiMagicPenTool()
{
    emit changedToAiMagicPenTool();
}

void CVDMainWindow::notifyLeaveFromAiMagicPenTool()
{
    emit leaveFromAiMagicPenTool();
}

// A Region object counts even when it misses the picture; whether the paint meets the picture is
// settled in getMaskImageBySvgPath.
bool CVDMainWindow::hasExistMaskObjectsForAiMagicPen()
{
    IVdPage *page = GetCurrentPage();
    if (!isAiMagicPenActive() || !page)
        return false;
    const QList<CVDRootObject *> objects = page->getObjects();
    return std::any_of(objects.cbegin(), objects.cend(),
                       [](CVDRootObject *object) { return object->GetSubType() == ObjectType::Region; });
}

void CVDMainWindow::changeAiMagicPenCursor()
{
    if (getAction() != PenAction || !d->m_graphicsView)
        return;
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    const QPixmap circle = createCircleCursorPixmap(pad ? pad->getAIMagicPenWidth() : CRegionObject::kDefaultWidth);
    // The hot spot is the middle of the circle: a pixmap 30 pixels wide is held at (15, 15).
    d->m_graphicsView->setCursor(QCursor(circle, circle.width() / 2, circle.height() / 2));
}

// The caller tells the outcomes apart by the entries. An empty map means no picture or no paint,
// isMagicMarker alone means paint that misses the picture, sizes without file names mean a failed
// write, and a full capture also holds image and maskImage.
QVariantMap CVDMainWindow::getMaskImageBySvgPath()
{
    QVariantMap result;
    CBaseObject *target = d->m_aiMagicPenObject.data();
    IVdPage *page = GetCurrentPage();
    if (!target || !d->m_framework || !page || page->getObjects().isEmpty())
        return result;

    const QImage source = target->getImageFromPainter();
    if (source.isNull())
        return result;
    // JPEG holds no alpha, so the pixels are laid over opaque white first; transparent parts come
    // out white.
    QImage picture(source.size(), QImage::Format_RGB32);
    picture.fill(QColor(Qt::white));
    {
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.drawImage(0, 0, source);
    }
    const int longest = qMax(picture.width(), picture.height());
    // Both sides take the same factor: 4000 × 3000 gives 0.5 and becomes 2000 × 1500. Smaller
    // pictures are not enlarged.
    if (longest > LongestSide) {
        const double factor = double(LongestSide) / longest;
        picture = picture.scaled(qRound(picture.width() * factor), qRound(picture.height() * factor),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QString folder = penTempFolder();
    const QString picturePath = folder + GetJsonUtil()->nameFromImage(picture) + QStringLiteral("_o.jpg");
    // The outcome is kept for later, so that missing paint is reported ahead of a failed write.
    const bool pictureWritten = picture.save(picturePath);

    bool found = false;
    // Regions are outlined in page coordinates, the client path in the object's own. With the
    // object at (100, 50), a page point (130, 70) becomes (30, 20).
    const QPainterPath painted = paintedRegions(page, &found).translated(-target->getPos());
    if (found)
        result.insert(QStringLiteral("isMagicMarker"), true);
    const QPainterPath area = target->getClientPath().intersected(painted);
    if (area.isEmpty())
        return result;

    // The client rectangle may hold the pixels at another scale.
    const QRectF client = target->getClientRect();
    // QTransform applies the translation first, then the scale. With a client rectangle starting
    // at x = 10 and 500 wide over 1000 source pixels, x = 30 maps to (30 - 10) × 2 = 40. An empty
    // rectangle leaves the path unscaled and avoids a division by zero.
    QTransform toPixels;
    if (!client.isEmpty())
        toPixels.scale(source.width() / client.width(), source.height() / client.height())
            .translate(-client.x(), -client.y());
    // Black is untouched and white is painted. The mask is drawn at the source size, which is what
    // toPixels maps to.
    QImage mask(source.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFFFFFFFF));
        p.drawPath(toPixels.map(area));
    }
    // Picture and mask must match pixel for pixel, so the mask takes the size the picture was
    // scaled to; iWidth and iHeight then hold for both.
    mask = mask.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString maskPath = folder + GetJsonUtil()->nameFromImage(mask) + QStringLiteral("_m.jpg");
    // Without both files on disk the request must not go out.
    result.insert(QStringLiteral("iWidth"), mask.width());
    result.insert(QStringLiteral("iHeight"), mask.height());
    // The sizes are already in the result at this point. Without them a failed write would return
    // isMagicMarker alone, and the user would be told to smear within the picture.
    if (!pictureWritten || !mask.save(maskPath)) {
        qWarning() << "magic pen: the capture files could not be written to" << folder;
        return result;
    }
    result.insert(QStringLiteral("image"), picturePath);
    result.insert(QStringLiteral("maskImage"), maskPath);
    return result;
}

// Whether the object is one the pen can send: false after its message box.
static bool fitsTheService(CVDMainWindow *window, CVDRootObject *object)
{
    // The bounds are measured after this call, so they reflect the object as it stands then. A
    // side of exactly 2000 passes.
    window->confirmRotate(object, false, false);
    const QRectF bounds = object->getRotateObjPos();
    if (bounds.width() <= LongestSide && bounds.height() <= LongestSide)
        return true;
    const QString text = translated(QStringLiteral("IDS_AIMAGICPEN_TIP5"));
    // The number is filled in only where the translation has a place for it; QString::arg without
    // a marker would print a warning.
    penMessage(window, text.contains(QLatin1String("%1")) ? text.arg(LongestSide) : text);
    return false;
}

bool CVDMainWindow::checkObjectBeforeUseAIMagicPen()
{
    if (!GetCurrentPage())
        return true;
    // This runs before the selection is read, so a selection it changes is the one checked below.
    adoptSoleLayer();
    const QString unselected = QStringLiteral("IDS_LABEL_UNSELECTED_IMAGE");
    const QString unselectedText =
        QStringLiteral("This function requires an image object to be selected, please confirm.");
    // No selection and a multiple selection both end as null and share one message.
    CVDRootObject *object = getSelectedObjectsNumber() == 1 ? getSelectedObject() : nullptr;
    if (!object) {
        penBox(this, unselected, unselectedText);
        return false;
    }
    // The lock is tested before the type, so a locked object that is no picture gets the lock
    // message.
    if (object->isLocked()) {
        penBox(this, QStringLiteral("IDS_LAYER_LOCKED"), QStringLiteral("The selected layer is locked."));
        return false;
    }
    if (object->GetType() != ObjectType::Image) {
        penBox(this, unselected, unselectedText);
        return false;
    }
    return fitsTheService(this, object);
}

void CVDMainWindow::chooseAiMagicPenByKey()
{
    // The order matters because the checks can open message boxes: with the pen already active,
    // none of them runs.
    if (isAiMagicPenActive() || !checkObjectBeforeUseAIMagicPen() || !padToolCheck(QStringLiteral("aiMagicPen")))
        return;
    quitBezierPenIfNeeded();
    // The mode is recorded before setAction, while the action is still the one in use before the
    // pen.
    recordCurentMode();
    setAction(PenAction);
    const double ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    // The product is cut to a whole pixel: at a ratio of 1.25, 72 becomes 90 and 110 becomes 137.
    const auto px = [ratio](int design) { return int(design * ratio); };
    showDialog(PenDialog, QString(), false, px(PenBarX), px(PenBarY), px(PenBarWidth), px(PenBarHeight), true);
    initAiMagicPen(QStringLiteral("elimination"), px(PenBarX), px(PenBarY));
}

void CVDMainWindow::doAiMagicPenEffect(const QVariantMap &params)
{
    QVariantMap request = params;
    // The capture comes first because it reads the painted regions, which
    // setObjBeforeDoAiMagicPenEffect(true) clears further down. A refused capture returns before
    // that, so the strokes stay for another try.
    const QVariantMap capture = getMaskImageBySvgPath();
    if (capture.isEmpty()) {
        penBox(this, QStringLiteral("IDS_AIMAGICPEN_TIP1"), QStringLiteral("Please smear first."));
        return;
    }
    if (capture.size() == 1 && capture.value(QStringLiteral("isMagicMarker")).toBool()) {
        penBox(this, QStringLiteral("IDS_AIMAGICPEN_TIP3"), QStringLiteral("Please smear within the picture."));
        return;
    }
    if (!capture.contains(QStringLiteral("image")) || !capture.contains(QStringLiteral("maskImage"))) {
        penBox(this, QStringLiteral("IDS_MSGBOX_ERRORWRITE"), QStringLiteral("The file could not be written."));
        return;
    }
    setObjBeforeDoAiMagicPenEffect(true);
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    const QString unselected = QStringLiteral("IDS_LABEL_UNSELECTED_IMAGE");
    const QString unselectedText =
        QStringLiteral("This function requires an image object to be selected, please confirm.");
    // The selection is read after the call above, and the object found here is the one whose id
    // the reply is matched to.
    CVDRootObject *object = getSelectedObjectsNumber() == 1 ? getSelectedObject() : nullptr;
    if (!object || object->GetType() != ObjectType::Image || object->isLocked()) {
        penBox(this, unselected, unselectedText);
        return;
    }
    if (!fitsTheService(this, object))
        return;
    // The overlay opens after the last check, since the returns above send no request whose reply
    // could end it.
    showDialog(BusyOverlay, QString(), true, 0, 0, width(), height(), true);
    request.insert(QStringLiteral("file"), capture.value(QStringLiteral("image")));
    // These are the sizes of the written files after scaling, not those of the object on the page.
    request.insert(QStringLiteral("width"), capture.value(QStringLiteral("iWidth")));
    request.insert(QStringLiteral("height"), capture.value(QStringLiteral("iHeight")));
    request.insert(QStringLiteral("maskfile"), capture.value(QStringLiteral("maskImage")));
    request.insert(QStringLiteral("negative_prompts"), QString());
    // The id is stored before the request goes out, so the reply finds it however soon it comes.
    d->m_aiMagicPenRequestObjectId = layerId(object);
    CVDAppInstance::GetInstance()->doAIMagicPenEffect(request);
}

void CVDMainWindow::onReplyAIMagicPenFilling(int nCode, const QJsonObject &jsonObj)
{
    qInfo() << "magic pen reply, code" << nCode;
    const QString message = jsonObj.value(QStringLiteral("message")).toString();
    const QString resultFile = jsonObj.value(QStringLiteral("strResultFile")).toString();
    const QString maskFile = jsonObj.value(QStringLiteral("maskFileUrl")).toString();
    // The end of the job is announced ahead of every return, so a failed request ends the wait
    // too.
    emit imageRecChanged(JobEnded);
    // The id is taken out and cleared at once: it serves one reply, and a further one without a
    // new request changes nothing.
    const QString requested = d->m_aiMagicPenRequestObjectId;
    d->m_aiMagicPenRequestObjectId.clear();
    if (nCode != 0) {
        penMessage(this, message);
        return;
    }
    // The picture the request was made for, not whatever is selected now.
    CVDRootObject *object = requested.isEmpty() ? nullptr : getObjectById(requested);
    if (!object || object->GetType() != ObjectType::Image || resultFile.isEmpty())
        return;
    // The canvas change is announced only when the object accepted the block.
    if (object->SetSpecialProperty(Imaging::EffectProperty, aiFillBlock(resultFile, maskFile), false))
        notifyAISchedulerCanvasChanged();
}

bool CVDMainWindow::isAiMagicPenActive()
{
    // The tool comes from the framework, whereas changeAiMagicPenCursor goes by the window's own
    // action. Without a framework the pen counts as inactive.
    return d->m_framework && d->m_framework->getCurrentTool() == int(ToolCode::AiMagicPen);
}

void CVDMainWindow::clearMaskObjectsForAiMagicPenV2IfNeeded()
{
    if (!isAiMagicPenActive())
        return;
    // The strokes go, the pen stays ready on its picture.
    d->m_restoreAiMagicPenTool = true;
    setObjBeforeDoAiMagicPenEffect(true);
}

// Unlike closeAiMagicPen, this clears the painted regions in every case and emits
// leaveFromAiMagicPenTool.
void CVDMainWindow::closeAiMagicPenV2()
{
    closeDialog(DialogPages::MagicPenToolBar, QVariantMap());
    if (d->m_framework)
        d->m_framework->setStringValue(PenState, QStringLiteral("deactive"));
    setObjBeforeDoAiMagicPenEffect(true);
    emit leaveFromAiMagicPenTool();
    continueInkVane();
    // With the picture forgotten, getMaskImageBySvgPath returns an empty map until one is
    // remembered again.
    d->m_aiMagicPenObject.clear();
}

void CVDMainWindow::closeAiMagicPenV2IfNeeded()
{
    // Both conditions are needed: if the pen is active but its tool bar is not open, neither the
    // closing nor the switch to graffiti takes place.
    if (!isAiMagicPenActive() || !checkQmlDialogExists(DialogPages::MagicPenToolBar))
        return;
    closeAiMagicPenV2();
    emit notifyChooseLeftFunc(QStringLiteral("graffiti"));
}

void CVDMainWindow::closeAiMagicPen(const QString &opType, bool needClearMaskObjects)
{
    closeDialog(PenDialog, QVariantMap());
    closeInkVaneMask();
    emit notifyAIOpTypeChanged(opType);
    if (d->m_framework)
        d->m_framework->setStringValue(PenState, QStringLiteral("deactive"));
    // The caller decides whether the painted regions go.
    setObjBeforeDoAiMagicPenEffect(needClearMaskObjects);
    continueInkVane();
    d->m_aiMagicPenObject.clear();
}
