// The AI tools in the main window. The AI magic pen: the painted regions over a picture
// go to the cloud service with the picture, and the returned picture fills the painted
// area of that same picture. AI generation results: generated pictures as layers, the
// save-as of an AI picture, the AI text snapshot, the picture of a picture-to-picture
// request and the relays that open the AI pages. The live generation's task scheduler:
// pausing it while a tool works on the canvas, feeding it canvas changes, and the top
// parameter bars.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"
#include "CVDMsgBox.h"

#include "ImagingCommon.h"

#include "CAITaskScheduler.h"
#include "CBaseObject.h"
#include "CJsonUtil.h"
#include "CPadController.h"
#include "CPlatformAPI.h"
#include "CRegionObject.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "QImageEx.h"
#include "ShellImageUtil.h"
#include "WaitCursor.h"

#include <QCursor>
#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QVariantMap>
#include <QWidget>

#include <algorithm>

namespace {

const QString PenDialog = QStringLiteral("./pad/VdMeAiMagicPenDialog.qml");
const QString BusyOverlay = QStringLiteral("VdOnlineCutoutAnimation.qml");
const QString PenState = QStringLiteral("ai_magic_pen_state");
// Serves two limits: getMaskImageBySvgPath scales the sent picture down until its longer side has
// this many pixels, and fitsTheService refuses an object whose rotated bounds are wider or higher
// than this.
constexpr int LongestSide = 2000;
constexpr int AiFillCode = 109;
using Imaging::JobEnded;
using Imaging::layerId;
// Both the action set when the pen is chosen by key and the one changeAiMagicPenCursor looks for.
// isAiMagicPenActive asks the framework for its current tool instead.
constexpr int PenAction = 19;
// Where the pen's bar opens, in design pixels: beside the left tool bar, as its button opens it.
constexpr int PenBarX = 72;
constexpr int PenBarY = 110;
constexpr int PenBarWidth = 320;
constexpr int PenBarHeight = 280;


// Page outline of every painted region, in one path.
QPainterPath paintedRegions(IVdPage *page, bool *found)
{
    // Grows by union, so strokes that overlap count once and the order of the objects does not
    // matter.
    QPainterPath painted;
    for (CVDRootObject *object : page->getObjects()) {
        if (object->GetSubType() != ObjectType::Region)
            continue;
        *found = true;
        // The outline is handed out only through a data stream, so it is written to a buffer and
        // read back as a path. The found flag is already set by then: a region whose outline
        // cannot be read still counts as painted. It is never reset here, so the caller must start
        // it at false.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        if (!object->GetSpecialProperty(CRegionObject::kOutlineCode, out))
            continue;
        QDataStream in(bytes);
        QPainterPath outline;
        in >> outline;
        // A cut-off or damaged outline is left out, while the other regions still make up the
        // result.
        if (in.status() == QDataStream::Ok)
            painted = painted.united(outline);
    }
    return painted;
}

// The block that pastes the returned picture through the painted mask.
QByteArray aiFillBlock(const QString &resultFile, const QString &maskFile)
{
    QByteArray block;
    // The stream carries no field names, so order and types are the whole format: code, key,
    // confirm action, result file, mask file. The key is written as a length and its bytes; with
    // the closing zero, "ai_fill" takes a length of 8.
    QDataStream out(&block, QIODevice::WriteOnly);
    // The key goes as 8-bit text with its terminating zero, not as a Qt string.
    out << qint32(AiFillCode) << "ai_fill" << Imaging::confirmAction() << resultFile << maskFile;
    return block;
}

// Takes finished text, so the service's own message can be shown as it came. penBox is the way in
// for a translation id with a default text.
void penMessage(const QString &text)
{
    CVDMsgBoxQueue::instance()->ask(
        {translated(QStringLiteral("IDS_MSGBOX_INFO_TITLE"), QStringLiteral("info")), text});
}

void penBox(const QString &textId, const QString &defaultText)
{
    penMessage(translated(textId, defaultText));
}

// The longer side of the AI text snapshot, and of the copy a picture-to-picture request sends.
constexpr int AiTextSnapshotSide = 800;
constexpr int PicToPicUploadSide = 768;
// The largest size a picture-to-picture request may ask for.
constexpr int PicToPicRequestSide = 4000;


// The entries are joined by ";;", and getAigcSaveFileName cuts at the first one to preselect PNG.
// Keep PNG in front, since aigcSaveFormat also falls back to it.
QString aigcSaveFilters()
{
    return QStringLiteral("%1(*.png)").arg(translated(QStringLiteral("IDS_PNG_FILE"), QStringLiteral("PNG File")))
           + QStringLiteral(";;%1(*.jpg *.jpeg)")
                 .arg(translated(QStringLiteral("IDS_JPEG_FILE"), QStringLiteral("JPEG File")))
           + QStringLiteral(";;%1(*.bmp)").arg(translated(QStringLiteral("IDS_BMP_FILE"), QStringLiteral("BMP File")));
}

// The suffix is compared in lower case, so "photo.JPEG" gives JPG. An unknown or missing suffix
// gives PNG. The results are string literals, so the caller frees nothing.
const char *aigcSaveFormat(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPG";
    return "PNG";
}

const QString SplitStatus = QStringLiteral("split");
constexpr int SlideMs = 200;
// How far the parameter bar stays in view when slid out, in design pixels.
constexpr double SlidVisible = 40.0;

// Null when there is no pad controller or when it has no scheduler, so each caller tests the
// result before using it.
CAITaskScheduler *scheduler()
{
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    return pad ? pad->aiTaskScheduler() : nullptr;
}

} // namespace

void CVDMainWindow::initAiMagicPen(const QString &opType, int dialogPosX, int dialogPosY)
{
    showInkVaneMask(dialogPosX, dialogPosY);
    emit notifyAIOpTypeChanged(opType);
    doSelectAiMagicPen();
}

// Unlike initAiMagicPen this shows no mask around the canvas and announces no operation type. It
// emits the signal that closeAiMagicPenV2 later answers with leaveFromAiMagicPenTool.
void CVDMainWindow::initAiMagicPenV2()
{
    doSelectAiMagicPen();
    emit changedToAiMagicPenTool();
}

void CVDMainWindow::updateObjBeforeDoAiMagicPenEffect()
{
    // Stores null when nothing is selected or the selection is not a CBaseObject.
    // getMaskImageBySvgPath reads this target, so it must be set before a capture; with null the
    // capture comes back empty.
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

// Regions count only while the pen is the current tool; with another tool the answer is false even
// if the page holds some.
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
    // With another action set, a change of the pen's width must not replace that tool's cursor.
    if (getAction() != PenAction || !d->m_graphicsView)
        return;
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    const QPixmap circle = createCircleCursorPixmap(pad ? pad->getAIMagicPenWidth() : CRegionObject::kDefaultWidth);
    // The hot spot is the middle of the circle, so the ring surrounds the point being painted: a
    // pixmap 30 wide and high gets 15, 15.
    d->m_graphicsView->setCursor(QCursor(circle, circle.width() / 2, circle.height() / 2));
}

// The shape of the map tells doAiMagicPenEffect how the capture ended. Empty means no usable
// target or nothing painted; isMagicMarker alone means the paint lies outside the picture; sizes
// without file paths mean that writing failed; with "image" and "maskImage" present the request
// can go out. A new early return must keep these cases apart.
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
    // JPEG has no transparency, so the picture is laid on white first. Otherwise its clear parts
    // would depend on whatever colour lies under their zero alpha.
    QImage picture(source.size(), QImage::Format_RGB32);
    picture.fill(QColor(Qt::white));
    {
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.drawImage(0, 0, source);
    }
    const int longest = qMax(picture.width(), picture.height());
    // Only larger pictures are scaled: 4000 x 3000 has the factor 0.5 and becomes 2000 x 1500,
    // while 1200 x 900 stays as it is.
    if (longest > LongestSide) {
        const double factor = double(LongestSide) / longest;
        picture = picture.scaled(qRound(picture.width() * factor), qRound(picture.height() * factor),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QString folder = Imaging::tempFolder();
    // The endings "_o" and "_m" keep the picture and its mask apart in the shared temporary
    // folder.
    const QString picturePath = folder + GetJsonUtil()->nameFromImage(picture) + QStringLiteral("_o.jpg");
    const bool pictureWritten = picture.save(picturePath);

    bool found = false;
    // The outlines are in page coordinates and the client path is in the object's own, so the
    // paint is shifted back by the object's position before the two are intersected.
    const QPainterPath painted = paintedRegions(page, &found).translated(-target->getPos());
    if (found)
        result.insert(QStringLiteral("isMagicMarker"), true);
    // Cuts off strokes that run over the edge of the picture. Nothing left means either no paint
    // at all or paint beside the picture, which the marker inserted above tells apart.
    const QPainterPath area = target->getClientPath().intersected(painted);
    if (area.isEmpty())
        return result;

    // The client rectangle may hold the pixels at another scale.
    const QRectF client = target->getClientRect();
    // QTransform applies the call written last first: a point is moved to the client origin and
    // then scaled. With a client rectangle at 10, 10 of 100 x 50 and a source of 200 x 100, the
    // point 60, 35 moves to 50, 25 and lands on pixel 100, 50. An empty rectangle keeps the
    // identity, which avoids a division by zero.
    QTransform toPixels;
    if (!client.isEmpty())
        toPixels.scale(source.width() / client.width(), source.height() / client.height())
            .translate(-client.x(), -client.y());
    // Black everywhere with the painted area in white. It is drawn at the size of the source,
    // because toPixels maps to source pixels and not to those of the reduced picture.
    QImage mask(source.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFFFFFFFF));
        p.drawPath(toPixels.map(area));
    }
    // Brings the mask to the size of the picture that is sent, so that a pixel in one matches the
    // same pixel in the other. The width and height reported below therefore hold for both.
    mask = mask.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString maskPath = folder + GetJsonUtil()->nameFromImage(mask) + QStringLiteral("_m.jpg");
    // Without both files on disk the request must not go out.
    result.insert(QStringLiteral("iWidth"), mask.width());
    result.insert(QStringLiteral("iHeight"), mask.height());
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
    window->confirmRotate(object, false, false);
    const QRectF bounds = object->getRotateObjPos();
    // Each side is tested on its own, and exactly 2000 still passes.
    if (bounds.width() <= LongestSide && bounds.height() <= LongestSide)
        return true;
    // A translation may lack the place for the number. It is then shown unchanged, since arg needs
    // a marker to fill.
    const QString text = translated(QStringLiteral("IDS_AIMAGICPEN_TIP5"));
    penMessage(text.contains(QLatin1String("%1")) ? text.arg(LongestSide) : text);
    return false;
}

// Stops at the first reason to refuse and shows one box for it; the size is tested last. Without a
// page there is nothing to test and the answer is true, so a caller cannot take true as proof that
// a picture is selected.
bool CVDMainWindow::checkObjectBeforeUseAIMagicPen()
{
    if (!GetCurrentPage())
        return true;
    adoptSoleLayer();
    const QString unselected = QStringLiteral("IDS_LABEL_UNSELECTED_IMAGE");
    const QString unselectedText =
        QStringLiteral("This function requires an image object to be selected, please confirm.");
    CVDRootObject *object = getSelectedObjectsNumber() == 1 ? getSelectedObject() : nullptr;
    if (!object) {
        penBox(unselected, unselectedText);
        return false;
    }
    // Tested before the type, so a locked object that is not a picture is reported as locked.
    if (object->isLocked()) {
        penBox(QStringLiteral("IDS_LAYER_LOCKED"), QStringLiteral("The selected layer is locked."));
        return false;
    }
    if (object->GetType() != ObjectType::Image) {
        penBox(unselected, unselectedText);
        return false;
    }
    return fitsTheService(this, object);
}

// The tests run from left to right and stop early: with the pen already active no box appears, and
// padToolCheck is asked only for a usable picture. It receives a callback that enters this method
// again from the top, so the conditions are tested anew.
void CVDMainWindow::chooseAiMagicPenByKey()
{
    if (isAiMagicPenActive() || !checkObjectBeforeUseAIMagicPen()
        || !padToolCheck(QStringLiteral("aiMagicPen"), [this] { chooseAiMagicPenByKey(); }))
        return;
    quitBezierPenIfNeeded();
    // The mode has to be recorded before setAction, or the pen itself would be the mode on record.
    recordCurentMode();
    setAction(PenAction);
    // Design pixels become window pixels: at a ratio of 1.5 the bar opens at 108, 165 with a size
    // of 480 x 420. The mask gets the same scaled position as the dialog.
    const double ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const auto px = [ratio](int design) { return int(design * ratio); };
    showDialog(PenDialog, QString(), false, px(PenBarX), px(PenBarY), px(PenBarWidth), px(PenBarHeight), true);
    initAiMagicPen(QStringLiteral("elimination"), px(PenBarX), px(PenBarY));
}

void CVDMainWindow::doAiMagicPenEffect(const QVariantMap &params)
{
    // Works on a copy. The capture's values are inserted later and replace entries of the same
    // name that the caller passed.
    QVariantMap request = params;
    // The capture has to come before setObjBeforeDoAiMagicPenEffect(true), which takes the strokes
    // off the page; afterwards there would be no paint left to read.
    const QVariantMap capture = getMaskImageBySvgPath();
    if (capture.isEmpty()) {
        penBox(QStringLiteral("IDS_AIMAGICPEN_TIP1"), QStringLiteral("Please smear first."));
        return;
    }
    // The marker alone means strokes exist but none touches the picture, so the user is told where
    // to paint and not merely to paint.
    if (capture.size() == 1 && capture.value(QStringLiteral("isMagicMarker")).toBool()) {
        penBox(QStringLiteral("IDS_AIMAGICPEN_TIP3"), QStringLiteral("Please smear within the picture."));
        return;
    }
    if (!capture.contains(QStringLiteral("image")) || !capture.contains(QStringLiteral("maskImage"))) {
        penBox(QStringLiteral("IDS_MSGBOX_ERRORWRITE"), QStringLiteral("The file could not be written."));
        return;
    }
    setObjBeforeDoAiMagicPenEffect(true);
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    const QString unselected = QStringLiteral("IDS_LABEL_UNSELECTED_IMAGE");
    const QString unselectedText =
        QStringLiteral("This function requires an image object to be selected, please confirm.");
    // The capture used the stored target, but the id for the reply comes from the selection. So
    // exactly one unlocked picture must be selected at this point.
    CVDRootObject *object = getSelectedObjectsNumber() == 1 ? getSelectedObject() : nullptr;
    if (!object || object->GetType() != ObjectType::Image || object->isLocked()) {
        penBox(unselected, unselectedText);
        return;
    }
    if (!fitsTheService(this, object))
        return;
    // Opened only once nothing can refuse the request any more, so no early return leaves the
    // overlay standing.
    showDialog(BusyOverlay, QString(), true, 0, 0, width(), height(), true);
    request.insert(QStringLiteral("file"), capture.value(QStringLiteral("image")));
    request.insert(QStringLiteral("width"), capture.value(QStringLiteral("iWidth")));
    request.insert(QStringLiteral("height"), capture.value(QStringLiteral("iHeight")));
    request.insert(QStringLiteral("maskfile"), capture.value(QStringLiteral("maskImage")));
    request.insert(QStringLiteral("negative_prompts"), QString());
    // An id is kept and not a pointer, because the picture may be deleted while the service works.
    // It is stored before the request starts, so the reply finds it.
    d->m_aiMagicPenRequestObjectId = layerId(object);
    CVDAppInstance::GetInstance()->doAIMagicPenEffect(request);
}

void CVDMainWindow::onReplyAIMagicPenFilling(int nCode, const QJsonObject &jsonObj)
{
    qInfo() << "magic pen reply, code" << nCode;
    const QString message = jsonObj.value(QStringLiteral("message")).toString();
    const QString resultFile = jsonObj.value(QStringLiteral("strResultFile")).toString();
    const QString maskFile = jsonObj.value(QStringLiteral("maskFileUrl")).toString();
    // Sent before the code is looked at, so the end of the job is reported after a failure as
    // well.
    emit imageRecChanged(JobEnded);
    // The id is taken out and cleared at once, so it serves a single reply. A further reply
    // without a new request finds it empty and changes no picture.
    const QString requested = d->m_aiMagicPenRequestObjectId;
    d->m_aiMagicPenRequestObjectId.clear();
    if (nCode != 0) {
        penMessage(message);
        return;
    }
    // The picture the request was made for, not whatever is selected now.
    CVDRootObject *object = requested.isEmpty() ? nullptr : getObjectById(requested);
    // A picture deleted in the meantime, or a reply without a result file, ends here without a
    // message.
    if (!object || object->GetType() != ObjectType::Image || resultFile.isEmpty())
        return;
    // The scheduler hears of a canvas change only if the object accepted the fill.
    if (object->SetSpecialProperty(Imaging::EffectProperty, aiFillBlock(resultFile, maskFile), false))
        notifyAISchedulerCanvasChanged();
}

bool CVDMainWindow::isAiMagicPenActive()
{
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

// Ends the pen completely: dialog, mask, state, strokes, the pause of the scheduler and the stored
// target. To drop only the strokes and keep painting, use clearMaskObjectsForAiMagicPenV2IfNeeded.
void CVDMainWindow::closeAiMagicPenV2()
{
    closeDialog(PenDialog, QVariantMap());
    // The desktop dialog shades the window around the canvas; the shade goes with the pen.
    closeInkVaneMask();
    if (d->m_framework)
        d->m_framework->setStringValue(PenState, QStringLiteral("deactive"));
    setObjBeforeDoAiMagicPenEffect(true);
    emit leaveFromAiMagicPenTool();
    continueInkVane();
    d->m_aiMagicPenObject.clear();
}

// Needs both the pen as current tool and its dialog open. Only this way out asks the left tool bar
// for "graffiti"; closeAiMagicPenV2 itself chooses no next tool.
void CVDMainWindow::closeAiMagicPenV2IfNeeded()
{
    if (!isAiMagicPenActive() || !checkQmlDialogExists(PenDialog))
        return;
    closeAiMagicPenV2();
    emit notifyChooseLeftFunc(QStringLiteral("graffiti"));
}

// Differs from closeAiMagicPenV2 in three points: the caller decides whether the strokes go, the
// operation type is announced, and leaveFromAiMagicPenTool is not emitted.
void CVDMainWindow::closeAiMagicPen(const QString &opType, bool needClearMaskObjects)
{
    closeDialog(PenDialog, QVariantMap());
    closeInkVaneMask();
    emit notifyAIOpTypeChanged(opType);
    if (d->m_framework)
        d->m_framework->setStringValue(PenState, QStringLiteral("deactive"));
    setObjBeforeDoAiMagicPenEffect(needClearMaskObjects);
    continueInkVane();
    d->m_aiMagicPenObject.clear();
}

// A code other than zero shows the service's message and adds no layer; zero loads the result file
// as an image.
void CVDMainWindow::onReplyGenerateImg(int nCode, const QJsonObject &jsonObj)
{
    const QString message = jsonObj.value(QLatin1String("message")).toString();
    const QString resultFile = jsonObj.value(QLatin1String("strResultFile")).toString();
    if (nCode != 0) {
        CVDMsgBoxQueue::instance()->ask({translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                                         message, CVDMsgBox::ButtonsOk, CVDMsgBox::IconError});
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
    // An empty name means that no path was chosen, and nothing is read or written.
    const QString target = getAigcSaveFileName(translated(QStringLiteral("IDS_AIGC_DEFALUT_NAME"), QStringLiteral("Aigc")));
    if (target.isEmpty())
        return;
    const QImageEx picture(readImageBounded(strFilePath));
    if (picture.isNull())
        return;
    // Through a save file: a full disk keeps the file that was there, and says so.
    if (!picture.save(target, aigcSaveFormat(target)))
        showFileWarning("IDS_MSGBOX_ERRORWRITE", target);
    // Also reached after a failed write, so the next dialog starts from the folder chosen here. An
    // unreadable source returns earlier and leaves the folder as it was.
    setAppSaveDir(target);
}

QString CVDMainWindow::getAigcSaveFileName(const QString &defaultName)
{
    if (!CVDAppInstance::GetInstance() || !d->m_framework)
        return QString();
    // Preset to the first filter, PNG, so the dialog opens with a format already chosen.
    QString selected = aigcSaveFilters().section(QStringLiteral(";;"), 0, 0);
    QString path;
    if (!chooseSavePath(translated(QStringLiteral("IDS_FILE_SAVE_AS"), QStringLiteral("Save as")),
                        QDir(getAppSaveDir()).filePath(defaultName), aigcSaveFilters(), QString(), &selected, &path))
        return QString();
    return path;
}

QString CVDMainWindow::saveFileForAIText()
{
    if (!d->m_framework || !d->m_framework->getCurrentDocument())
        return QString();
    const QString folder = Imaging::tempFolder();
    QDir().mkpath(folder);
    const QString path =
        folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".jpg");
    WaitCursor wait;
    IVdPage *page = GetCurrentPage();
    if (!page)
        return QString();
    QImage snapshot = page->renderAreaToImage(page->getPageRect().toRect(), QColor(255, 255, 255, 0));
    if (snapshot.isNull())
        return QString();
    // Shrinks to fit a square of 800 and keeps the proportions: 1600 x 1000 becomes 800 x 500. A
    // smaller page is not enlarged.
    if (snapshot.width() > AiTextSnapshotSide || snapshot.height() > AiTextSnapshotSide)
        snapshot = snapshot.scaled(AiTextSnapshotSide, AiTextSnapshotSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    // The path is returned only once the file is written; an empty string is the one sign of
    // failure.
    return snapshot.save(path, "JPG") ? path : QString();
}

// Returns the file to send together with the size to ask for, or an empty map if the file is
// missing, unreadable or its copy cannot be written. The size follows the original and not the
// reduced copy.
QVariantMap CVDMainWindow::imageScalingSave(const QString &filePath)
{
    if (!QFileInfo::exists(filePath)) {
        CVDMsgBoxQueue::instance()->ask({translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                                         translated(QStringLiteral("IDS_LABEL_PIC_MAKE_PIC_LOSE"))});
        emit imageRecChanged(100);
        return {};
    }
    const QSize size = getImageSize(filePath);
    const double w = size.width();
    const double h = size.height();
    // A picture that is small enough is sent as its own file, with no copy made.
    if (w <= PicToPicUploadSide && h <= PicToPicUploadSide)
        return {{QStringLiteral("image"), filePath}, {QStringLiteral("width"), w}, {QStringLiteral("height"), h}};

    const QImage picture = readImageBounded(filePath);
    if (picture.isNull())
        return {};
    const QImage small =
        picture.scaled(PicToPicUploadSide, PicToPicUploadSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    const QString folder = Imaging::tempFolder();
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
    // The longer side is capped and the other follows the ratio. 6000 x 3000 has r = 2 and asks
    // for 4000 x 2000; 3000 x 6000 has r = 0.5 and asks for 2000 x 4000. A square has r = 1, takes
    // the second branch and gets 4000 both ways.
    if (w > PicToPicRequestSide || h > PicToPicRequestSide) {
        const double r = w / h;
        width = r > 1 ? PicToPicRequestSide : int(r * PicToPicRequestSide);
        height = r > 1 ? int(PicToPicRequestSide / r) : PicToPicRequestSide;
    }
    return {{QStringLiteral("image"), path}, {QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
}

void CVDMainWindow::stopInkVane()
{
    CAITaskScheduler *aiScheduler = scheduler();
    if (!aiScheduler || !aiScheduler->isAutoModeObservingCanvas())
        return;
    aiScheduler->pauseScheduler(true);
    // Remembers that the pause was made here. continueInkVane resumes only then, so a pause from
    // elsewhere outlasts the tool.
    aiSchedulerPausedByTool = true;
}

// Does nothing without a pause made by stopInkVane, so the closing methods can call it every time.
// The flag is cleared even if automatic mode has ended meanwhile, so an old pause is not resumed
// later.
void CVDMainWindow::continueInkVane()
{
    if (!aiSchedulerPausedByTool)
        return;
    CAITaskScheduler *aiScheduler = scheduler();
    if (aiScheduler && aiScheduler->isInAutoMode() && aiScheduler->isAutoModePaused())
        aiScheduler->resumeScheduler();
    aiSchedulerPausedByTool = false;
}

void CVDMainWindow::notifyAISchedulerCanvasChanged()
{
    CAITaskScheduler *aiScheduler = scheduler();
    // Passes -1 where notifyAISchedulerUndoChanged passes a real undo index, because this change
    // comes without one.
    if (aiScheduler && aiScheduler->isAutoModeObservingCanvas())
        aiScheduler->onUndoRedoStatusChanged(-1);
}

// A change goes straight to a scheduler that observes the canvas. While automatic mode is paused
// it is only noted, so that a task is added right after the resume. In any other state it is
// ignored.
void CVDMainWindow::notifyAISchedulerUndoChanged(int index)
{
    CAITaskScheduler *aiScheduler = scheduler();
    if (!aiScheduler)
        return;
    if (aiScheduler->isAutoModeObservingCanvas())
        aiScheduler->onUndoRedoStatusChanged(index);
    else if (aiScheduler->isInAutoMode() && aiScheduler->isAutoModePaused())
        aiScheduler->setNeedImmediateAddTaskAfterAutoModeResume(true);
}

void CVDMainWindow::refreshAISchedulerForDocument()
{
    CAITaskScheduler *aiScheduler = scheduler();
    if (!aiScheduler)
        return;
    // Loads the settings of whichever document is current, so call this after the switch to the
    // new document.
    aiScheduler->setting()->loadCurrentDocumentSetting();
    aiScheduler->refreshSuccessTaskHistoryList();
}

void CVDMainWindow::showTopAIGCParamToolBarPad(const QString &currentStatus)
{
    const bool split = currentStatus == SplitStatus;
    if (QWidget *params = d->m_dialogMap.value(DialogPages::AigcTopParamToolBar))
        params->setVisible(split);
    // The second bar needs the split status and a stored seed; a missing scheduler counts as no
    // seed. A bar that was never opened is simply absent from the map.
    if (QWidget *retention = d->m_dialogMap.value(DialogPages::AigcTopRetentionToolBar)) {
        CAITaskScheduler *aiScheduler = scheduler();
        const bool seeded = aiScheduler && aiScheduler->setting()->getSeedKey() != CAITaskSchedulerSetting::NoSeed;
        retention->setVisible(split && seeded);
        if (split && seeded)
            emit updateKeepFeature(true);
    }
}

void CVDMainWindow::showTopAIGCParamToolBarPad(bool shown)
{
    QWidget *bar = d->m_dialogMap.value(DialogPages::AigcTopParamToolBar);
    if (!bar)
        return;
    const double ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const QRect from = bar->geometry();
    // The move is measured from where the bar stands, so calls must alternate between out and in.
    // At ratio 1 a bar 300 wide at x = 1000 slides out to 1260, leaving 40 in view, and back in to
    // 1260 - 300 + 40 = 1000.
    const double x = shown ? from.x() - from.width() + SlidVisible * ratio : from.x() + from.width() - SlidVisible * ratio;
    // The bar is the animation's parent: if the bar is destroyed during the slide, the animation
    // goes with it. Otherwise it deletes itself when it stops.
    auto *animation = new QPropertyAnimation(bar, "geometry", bar);
    animation->setDuration(SlideMs);
    animation->setStartValue(from);
    animation->setEndValue(QRect(int(x), from.y(), from.width(), from.height()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
