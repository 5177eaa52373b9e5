// The canvas cutter: the crop frame shown over the page, its size, centre and locks, and
// the tool state given back when it hides; and the start of image clip.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CBaseObject.h"
#include "CCutterObj.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ObjectEditing.h"

#include <QGraphicsScene>
#include <QMutexLocker>
#include <QQmlEngine>

namespace {

constexpr int ShownFrameArg = 2106377;
// Above every page object, below the selection outline.
constexpr double CutterZ = 1e10;
// The crop frame's eight resize handles.
constexpr int HandleFirst = 20;

// The cutting bar's place under the top tool bar, in design pixels.
constexpr int CuttingBarLeft = 96;
constexpr int CuttingBarGap = 8;
constexpr int CuttingBarWidth = 1040;
constexpr int CuttingBarHeight = 52;
const QString CuttingBarPage = QStringLiteral("./pad/toolbar/VdMeCanvasCuttingToolBar.qml");
const QString ImageClipBarPage = QStringLiteral("./pad/toolbar/VdMeImageClipPC.qml");
constexpr int ImageClipBarWidth = 300;

const QString kObjScale = QStringLiteral("objscale");
const QString kObjLockSize = QStringLiteral("objlocksize");

// A new crop frame on the page's scene whose double click asks QML to cut.
CCutterObj *newCutter(CVDMainWindow *window, IVdPage *page, int arg)
{
    // The frame is handed back unregistered: the caller sizes it and gives it to the page with
    // setCutterObject, after which getCutterObject finds it.
    auto *frame = new CCutterObj(arg, false);
    frame->setZValue(CutterZ);
    if (QGraphicsScene *scene = page->getScene())
        scene->addItem(frame);
    // The window is the receiver, so Qt drops the connection when either the frame or the window
    // is destroyed.
    QObject::connect(frame, &CCutterObj::doubleClickEvent, window, &CVDMainWindow::notifyCutCanvas);
    return frame;
}

} // namespace

// Writes the page's present size into the document under two keys. The values are a snapshot: a
// page resized later leaves them as they are until the next call.
void CVDMainWindow::setCutCanvasOriginalSize()
{
    IVdPage *page = GetCurrentPage();
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!page || !document)
        return;
    const QSizeF size = page->getPageSize();
    document->setValue(QStringLiteral("zoom_CanvasPageWidth"), size.width());
    document->setValue(QStringLiteral("zoom_CanvasPageHeight"), size.height());
}

// Design values are scaled by the object width ratio and truncated. At a ratio of 1.5 the bar
// starts at 144, is 1560 wide and 78 high, and lies 12 below the scaled top of the work area.
void CVDMainWindow::showCanvasCuttingBar()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const float ratio = setting->getObjectWidthRatio();
    const auto px = [ratio](int design) { return int(design * ratio); };
    const int top = px(setting->workArea().value(QStringLiteral("top")).toInt());
    showDialog(CuttingBarPage, QString(), false, px(CuttingBarLeft), top + px(CuttingBarGap), px(CuttingBarWidth),
               px(CuttingBarHeight), true);
}

// Hides the frame before closing the bar. Shortcuts are switched on again even when there is no
// page, because doSetCutterVisable then returns to here without doing anything.
void CVDMainWindow::leaveCanvasCutting()
{
    doSetCutterVisable(false);
    closeDialog(CuttingBarPage);
    d->m_shortcutEnabled = true;
}

// Showing puts a centred square frame on the page and applies the remembered locks again. Hiding
// keeps the frame object for reuse, refreshes the document info and then picks the tool state from
// the last selected object and the current action.
void CVDMainWindow::doSetCutterVisable(bool bVisable)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    d->m_cutterVisible[0] = bVisable;
    const QSizeF pageSize = page->getPageSize();
    const int w = int(pageSize.width()), h = int(pageSize.height());
    if (bVisable) {
        // Written when showing but not when hiding, so after a cut these still hold the page size
        // from the moment the frame appeared.
        d->m_cropScale[0] = w;
        d->m_cropScale[1] = h;
    }
    // The largest centred square: a page of 1920 by 1080 gives position (420, 0) and side 1080,
    // one of 1080 by 1920 gives (0, 420) and the same side.
    const QPoint squarePos = w > h ? QPoint((w - h) / 2, 0) : QPoint(0, (h - w) / 2);
    const int side = w > h ? h : w;
    CVDRootObject *frame = page->getCutterObject();
    if (bVisable) {
        // QML's cut answers with the view; the window keeps owning it.
        if (d->m_graphicsView)
            QQmlEngine::setObjectOwnership(d->m_graphicsView, QQmlEngine::CppOwnership);
        if (!frame)
            frame = newCutter(this, page, ShownFrameArg);
        frame->setPos(squarePos, false);
        frame->setSize(QSizeF(side, side), false, true);
        // The frame has to be registered before the locks are applied, since doLockCutterScale
        // looks it up through getCutterObject and returns when there is none.
        page->setCutterObject(frame);
        frame->GetGraphicsItemPtr()->setVisible(true);
        // The locks last chosen survive hiding.
        if (d->m_cutterParams.contains(kObjScale) && d->m_cutterParams.contains(kObjLockSize))
            doLockCutterScale(d->m_cutterParams.value(kObjLockSize).toBool(), d->m_cutterParams.value(kObjScale).toBool());
        else if (d->m_cutterParams.contains(kObjScale))
            doLockCutterScale(false, d->m_cutterParams.value(kObjScale).toBool());
        emit objectSelectionChanged(QStringLiteral("canvascutting"));
    } else {
        if (frame) {
            frame->GetGraphicsItemPtr()->setVisible(false);
            if (d->m_graphicsView)
                d->m_graphicsView->viewport()->update();
        }
        // The frame hides after a cut too: the status line shows the canvas as it is now.
        if (d->m_docDefaultMap.value(QStringLiteral("docWidth")).toInt() != w
            || d->m_docDefaultMap.value(QStringLiteral("docHeight")).toInt() != h) {
            d->m_docDefaultMap.insert(QStringLiteral("docWidth"), w);
            d->m_docDefaultMap.insert(QStringLiteral("docHeight"), h);
            emit updateDocInfo();
        }
        if (d->m_maskObject) {
            closeInkVaneMask();
            continueInkVane();
            if (d->m_framework && d->m_framework->getCurrentTool() == ToolCode::AiMagicPen) {
                // A failed check ends the hiding here: the handle update and the return of the
                // tool state further down are skipped.
                if (!checkObjectBeforeUseAIMagicPen())
                    return;
                emit restoreAiMagicPenActiveState();
            }
        }
    }
    page->updateRect(QRectF());
    if (frame)
        frame->setShowHandles(nullptr, bVisable, false);
    if (bVisable)
        return;
    // Give back the tool state of the object the selection handler saw last.
    CVDRootObject *last = d->m_lastSelectedItem;
    bool textMode = false;
    // The branches are tried in order. An image whose current action is not in this list is still
    // tested for the shape subtype below.
    if (last && last->GetType() == ObjectType::Image
        && (d->m_curAction == SELECT || d->m_curAction == BUCKETPEN || d->m_curAction == MOVE || d->m_curAction == ERASEBRUSH
            || d->m_curAction == NEWGRAFFITI || d->m_curAction == LOUPE)) {
        emit objectSelectionChanged(QStringLiteral("image"));
        if (d->m_curAction == ERASEBRUSH || d->m_curAction == NEWGRAFFITI)
            doSelectBrush(d->m_curAction == ERASEBRUSH);
        else if (d->m_curAction == BUCKETPEN)
            setCustomCursor(QStringLiteral("paintbucket"), 0);
        else if (d->m_curAction == LOUPE) {
            // The loupe mode is taken from the zoom key state: 2 sets the zoom-out cursor, 1 the
            // zoom-in cursor, and other values leave the cursor alone.
            d->m_loupeMode = d->m_zoomKeyState;
            if (d->m_loupeMode == 2)
                setCustomCursor(QStringLiteral("zoomout"), 0);
            else if (d->m_loupeMode == 1)
                setCustomCursor(QStringLiteral("zoomin"), 0);
        }
    } else if (last && last->GetType() == ObjectType::Text
               && (d->m_curAction == SELECT || d->m_curAction == TEXT || d->m_curAction == MOVE || d->m_curAction == LOUPE)) {
        emit objectSelectionChanged(QStringLiteral("text"));
        textMode = true;
    } else if (last && last->GetSubType() == ObjectType::Shape) {
        emit objectSelectionChanged(QStringLiteral("shape"));
    } else if (!last && d->m_curAction == TEXT) {
        emit objectSelectionChanged(QStringLiteral("text"));
        textMode = true;
    }
    if (textMode && d->m_graphicsView) {
        QVariantMap record;
        {
            // The record is copied under the lock, which is released before the cursor and text
            // calls run.
            QMutexLocker lock(&d->m_userRecordMutex);
            record = d->m_userRecordMap.value(QStringLiteral("textparam")).toMap();
        }
        // A record without this key counts as horizontal text.
        const bool horizontal = record.value(QStringLiteral("text_horizontal"), true).toBool();
        setCustomCursor(horizontal ? QStringLiteral("text-horizontal") : QStringLiteral("text-vertical"), 0);
        // The saved record fills in when no text attribute is set; an attribute already there is
        // kept.
        if (d->m_textAttribute.isEmpty())
            setTextAttribute(record);
    }
}

// With bRatio, width and height are proportions, and the result is the largest frame of that shape
// inside the page. On 1920 by 1080, 4 to 3 gives 1440 by 1080; on 1000 by 1000, 16 to 9 gives 1000
// by 562. Without bRatio they are the size itself.
QSize CVDMainWindow::calcCutterSize(bool bRatio, const QSizeF &pageSize, int width, int height)
{
    if (!bRatio)
        return QSize(width, height);
    // A ratio with a zero side, or an empty page, keeps the frame as asked.
    if (width <= 0 || height <= 0 || pageSize.height() <= 0)
        return QSize(width, height);
    const double pageW = pageSize.width(), pageH = pageSize.height();
    // The page is wider than the wanted shape, so its height is the limit; otherwise its width is.
    if (pageW / pageH > double(width) / double(height))
        return QSize(int(pageH * width / height), int(pageH));
    return QSize(int(pageW), int(pageW * height / width));
}

// Resizes the page's crop frame, creating a hidden one if needed. A size set on a hidden frame
// does not last: doSetCutterVisable(true) sets the centred square again.
void CVDMainWindow::doUpdateCutterSize(bool bRatio, bool bCenter, int width, int height)
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    // A side of 0 would make an empty frame: nothing changes.
    if (width <= 0 || height <= 0)
        return;
    CVDRootObject *frame = page->getCutterObject();
    const bool created = !frame;
    if (created)
        frame = newCutter(this, page, 0);
    const QSizeF pageSize = page->getPageSize();
    const QSize size = calcCutterSize(bRatio, pageSize, width, height);
    if (created)
        frame->GetGraphicsItemPtr()->setVisible(false);
    // A frame larger than the page gets a negative position: 2000 on a page 1920 wide starts at
    // -40. Without bCenter the position is left alone.
    if (bCenter)
        frame->setPos(QPointF((int(pageSize.width()) - size.width()) / 2, (int(pageSize.height()) - size.height()) / 2),
                      false);
    frame->setSize(QSizeF(size), false, true);
    if (created)
        page->setCutterObject(frame);
    doSelectObject();
}

// The width argument is ignored and derived from the height and the document's proportions: a
// document of 3000 by 2000 with height 500 gives width 750. Without bOrigina nothing happens.
void CVDMainWindow::doKeepOriginalScale(bool bRatio, bool bCenter, bool bOrigina, int, int height)
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!bOrigina || !document)
        return;
    const QSize docSize = document->getDocumentSize();
    if (docSize.height() <= 0)
        return;
    const int newWidth = int(float(docSize.width()) / float(docSize.height()) * float(height));
    doUpdateCutterSize(bRatio, bCenter, newWidth, height);
}

void CVDMainWindow::doLockCutterScale(bool bLockSize, bool bLockScale)
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *frame = page ? page->getCutterObject() : nullptr;
    if (!frame)
        return;
    // Kept in the window so that the next showing can apply them again. With no frame the method
    // has already returned, so such a choice is not remembered.
    d->m_cutterParams.insert(kObjScale, bLockScale);
    d->m_cutterParams.insert(kObjLockSize, bLockSize);
    frame->setAllAttributes(d->m_cutterParams, false);
    const bool either = bLockSize || bLockScale;
    // Handles 21, 23, 26 and 20 follow the size lock; 22, 24, 25 and 27 either lock.
    const bool disabled[8] = {bLockSize, bLockSize, either, bLockSize, either, either, bLockSize, either};
    // Entry i stands for handle 20 + i. With the scale lock alone, 22, 24, 25 and 27 are disabled
    // while 20, 21, 23 and 26 stay usable.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 0})
        frame->setHandlesDisable(HandleFirst + i, disabled[i]);
}

// Judged by the visible bars, not by m_cutterVisible, so image clip counts as cutting too.
bool CVDMainWindow::isCutting()
{
    return isCurDialogVisible(CuttingBarPage) || isCurDialogVisible(ImageClipBarPage);
}

// Prepares the selected object, starts the clip on the page and then switches the window to clip
// mode. The first argument is unused; posY is passed on to the dimming mask.
void CVDMainWindow::imageClip(int, int posY)
{
    d->m_loupeMode = 0;
    CVDRootObject *object = getSelectedObject();
    if (!object) {
        showMsgBox(ObjectEditing::translated("IDS_MSGBOX_INFO_TITLE", "info"),
                   ObjectEditing::translated("IDS_MSGINFO_SELECTOBJECT_WARNING", ""), ObjectEditing::MsgBoxOk,
                   ObjectEditing::MsgBoxWarning, false);
        return;
    }
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
    object->setShowHandles(object->GetGraphicsItemPtr(), false, true);
    d->m_objectBeforeAiMagicPen = CBaseObject::fromRoot(object);
    // When the page refuses, the mode flag, mask and bar stay untouched, but the selection tool
    // and the remembered object are already set.
    if (!page->beginImageClip(object, 0))
        return;
    d->m_imageClipMode = true;
    setParamForImageSelect({{QStringLiteral("type"), QStringLiteral("select")}, {QStringLiteral("action"), QStringLiteral("move")}});
    emit notifyImageToolBarChanged(QStringLiteral("clip"));
    showInkVaneMask(width(), posY);
    showImageClipBar(); // over the dimming

    emit notifyAIGCStateChanged(false);
    stopInkVane();
}

// Takes the same place and height as the canvas cutting bar, with its own width of 300 design
// pixels.
void CVDMainWindow::showImageClipBar()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const float ratio = setting->getObjectWidthRatio();
    const auto px = [ratio](int design) { return int(design * ratio); };
    const int top = px(setting->workArea().value(QStringLiteral("top")).toInt());
    showDialog(ImageClipBarPage, QString(), false, px(CuttingBarLeft), top + px(CuttingBarGap), px(ImageClipBarWidth),
               px(CuttingBarHeight), true);
}
