// Key dispatch of the main window: the painter engine sees a key first, then the modal key
// states (Space roaming, the loupe, Shift in the page-more dialog), the shortcut table and
// the single-letter tool keys of the editing page; none of them while the person types.
#include "CVDMainWindow.h"
#include "DialogPages.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CLayerController.h"
#include "CObjectHelper.h"
#include "CSelectionObject.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "KeyboardFocusKeeper.h"
#include "ShellImageUtil.h"
#include "ZoomTable.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

constexpr int AiMagicPenCursorSize = 50;
constexpr int BrushRadiusMax = 1000;
// Upper bound for the pens that isSmallAdjustPen names.
constexpr int AdjustPenSmallMax = 255;
// The largest pen the picture's pixel tools take.
constexpr int PixelToolSizeMax = 1000;

const QString CutoutAnimationPage = QStringLiteral("VdOnlineCutoutAnimation.qml");

// The values are the numbers that matchKeyEvent returns, so they must stay in step with the
// shortcut table. LayerDown to LayerTop must also stay consecutive, because runShortcut indexes an
// array with their distance from LayerDown.
enum Shortcut {
    ZoomPageFull = 0,
    OriginalSize = 1,
    SelectAll = 2,
    Browse = 3,
    Copy = 4,
    DeselectAll = 5,
    RemoveGuide = 6,
    CreateGuide = 7,
    HideObject = 9,
    HideGuide = 10,
    Share = 11,
    Quit = 12,
    Upload = 14,
    Paste = 15,
    QuickCopyPaste = 16,
    Cut = 17,
    Redo = 18,
    Undo = 19,
    RedoZ = 20,
    ZoomIn = 21,
    ZoomOut = 22,
    LockGuide = 23,
    Open = 24,
    Print = 25,
    NewCanvas = 26,
    CreateBlankImage = 27,
    Save = 28,
    SaveAsFile = 29,
    SaveAsImage = 30,
    LayerDown = 31,
    LayerBottom = 32,
    LayerUp = 33,
    LayerTop = 34,
    SharePuzzle = 35,
    UploadPuzzle = 36,
    ZoomInPuzzle = 37,
    ZoomOutPuzzle = 38,
    PrintPuzzle = 39,
    SavePuzzle = 40,
    ColorLevel = 41,
    Delete = 43,
    MergeRotation = 44,
    RightBrowse = 45,
    LeftBrowse = 46,
    UpBrowse = 47,
    DownBrowse = 48,
};

// One step of the painter radius: the thresholds compare the old value.
int stepBrushRadius(int r, bool up)
{
    // Going down, a value on a threshold takes the larger step of the range above it: 10 gives 5,
    // 50 gives 40, 100 gives 75, 300 gives 200. The smallest result is 1.
    if (!up) {
        if (r < 2)
            return 1;
        if (r < 10)
            return r - 1;
        if (r < 50)
            return r - 5;
        if (r < 100)
            return r - 10;
        if (r < 200)
            return r - 25;
        if (r < 300)
            return r - 50;
        return r - 100;
    }
    // Going up, 9 gives 10, 10 gives 15, 50 gives 60, 200 gives 250 and 950 stops at 1000. Up and
    // down are not exact mirrors: 10 goes down to 5, but 5 goes up to 6.
    if (r >= BrushRadiusMax)
        return BrushRadiusMax;
    if (r < 1)
        return r;
    if (r < 10)
        return r + 1;
    if (r < 50)
        return r + 5;
    if (r < 100)
        return r + 10;
    if (r < 200)
        return r + 25;
    if (r < 300)
        return r + 50;
    return qMin(r + 100, BrushRadiusMax);
}

// The pen a record arms inside a picture (a pixel pen or liquefy), with the key of its
// size; empty for every other record.
QString pixelToolOf(const QVariantMap &record, QString *sizeKey)
{
    // sizeKey is written in every case, also when the result is empty, so the returned pen decides
    // whether the key means anything.
    const QString type = record.value(QStringLiteral("type")).toString();
    *sizeKey = QStringLiteral("pen_width");
    if (type == QLatin1String("liquefy")) {
        *sizeKey = QStringLiteral("size");
        return type;
    }
    static const QStringList graffito{QStringLiteral("select"), QStringLiteral("clone"), QStringLiteral("erase")};
    static const QStringList erase{QStringLiteral("erase"), QStringLiteral("restore"), QStringLiteral("clean")};
    // As the picture reads it: the pen type, else the erase type.
    QString pen = record.value(QStringLiteral("pen_type")).toString();
    if (pen.isEmpty())
        pen = record.value(QStringLiteral("erase_type")).toString();
    // The type chooses which list the pen must be in: graffito takes select, clone or erase, and
    // erase takes erase, restore or clean. A pen from the wrong list, or another type, gives the
    // empty string.
    if (type == QLatin1String("graffito") ? !graffito.contains(pen) : type != QLatin1String("erase") || !erase.contains(pen))
        return QString();
    // A record without pen_width is read by its erase_pen_size: type erase with erase_type restore
    // and erase_pen_size 30 gives "restore" and that key. The second key is not checked here;
    // stepPixelToolSize does that.
    if (!record.contains(*sizeKey))
        *sizeKey = QStringLiteral("erase_pen_size");
    return pen;
}

// True for the pens whose size stops at AdjustPenSmallMax; the select pen and liquefy are not
// among them.
bool isSmallAdjustPen(const QString &pen)
{
    static const QStringList small{QStringLiteral("finger"), QStringLiteral("clone"), QStringLiteral("erase"),
                                   QStringLiteral("restore"), QStringLiteral("clean")};
    return small.contains(pen);
}

// Null without a page or with nothing selected, so callers test the result before they use it.
CVDRootObject *firstSelected(IVdPage *page)
{
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Maps a scene point into the object's own coordinates; an object without a graphics item gets the
// scene point unchanged.
QPointF itemPoint(CVDRootObject *object, const QPointF &scenePos)
{
    QGraphicsItem *item = object->GetGraphicsItemPtr();
    return item ? item->mapFromScene(scenePos) : scenePos;
}

} // namespace

// Builds a key event with empty text and a count of 1 and runs it through the handler below. The
// call is direct, so an event on the stack lives long enough.
void CVDMainWindow::keyPressEvent(int key, int modifiers, bool isAutoRepeat)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), isAutoRepeat, 1);
    keyPressEvent(&event);
}

// False means that no pixel pen is armed on the picture being edited and nothing was sent, which
// lets stepPenSize try the adjust pen instead.
bool CVDMainWindow::stepPixelToolSize(bool up)
{
    // The pixel pens and liquefy work on the picture being edited; their record is the
    // one the bar sent last, so a step sends it whole and the pen stays armed.
    QString sizeKey;
    const QString pen = pixelToolOf(d->m_lastImageSelectParams, &sizeKey);
    IVdPage *page = GetCurrentPage();
    CVDRootObject *image = getSelectedObject();
    // The selected object must be the very one the page is editing, and the record must hold the
    // size key; a missing key would otherwise read as size 0.
    if (pen.isEmpty() || !page || !image || page->getEditingObject() != image
        || !d->m_lastImageSelectParams.contains(sizeKey))
        return false;
    const int size = d->m_lastImageSelectParams.value(sizeKey).toInt();
    // Liquefy and the select pen grow up to 1000, the small pens up to 255. At a bound the size
    // stays, yet the record is still sent and the answer is still true: clone at 255 stepped up
    // sends 255 again.
    const int stepped = up ? qMin(size + 1, isSmallAdjustPen(pen) ? AdjustPenSmallMax : PixelToolSizeMax)
                           : qMax(size - 1, 1);
    QVariantMap record = d->m_lastImageSelectParams;
    record.insert(sizeKey, stepped);
    // The flag is up just while the new size goes out, so code reached from these two calls can
    // tell a size step from other changes.
    d->m_penSizePreview = true;
    setParamForImageSelect(record);
    emit notifyAttributeChanged(pen, stepped);
    d->m_penSizePreview = false;
    return true;
}

void CVDMainWindow::keyReleaseEvent(int key, int modifiers, bool isAutoRepeat)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), QString(), isAutoRepeat, 1);
    keyReleaseEvent(&event);
}

// The checks run from the most to the least exclusive: painter engine, typing, modal page, canvas
// cutting, selection tool, preview image, then shortcuts and tool keys. A check that keeps the key
// returns, so moving one changes who gets the key first.
void CVDMainWindow::keyPressEvent(QKeyEvent *event)
{
    if (d->m_painterController && d->m_painterController->keyEvent(event))
        return;
    if (event->modifiers() & Qt::KeypadModifier)
        qDebug() << "KeypadModifier (little keyboard):" << int(event->modifiers() & Qt::KeypadModifier);

    // The keys held at this moment win over those the event carries. The event's own are used when
    // the keyboard reports none, as with an event made by the integer overload while no modifier
    // is held.
    int modifiers = int(QGuiApplication::queryKeyboardModifiers());
    if (modifiers == 0)
        modifiers = int(event->modifiers());
    // The table is matched against the event itself, not the modifiers computed above; the result
    // is not used until the checks below have let the key through.
    const int function = d->m_shortcutRecords.matchKeyEvent(event);
    const int key = event->key();

    // Set ahead of the typing and modal checks, so Shift is noted even when they keep the key. The
    // release handler clears it under the same condition.
    if (key == Qt::Key_Shift && d->m_pageMoreOpen)
        d->m_keyFlags = true;
    // Back is announced and then goes on through the checks like another key.
    if (key == Qt::Key_Back) {
        qDebug() << "-----Key_Back-----" << key;
        emit backEventPressed();
    }
    // What a key does is decided by what the person types into: a key that a field or a
    // page text being edited left (it comes on from them) acts as no shortcut. Escape ends
    // the typing and goes on.
    if (key != Qt::Key_Escape && KeyboardFocusKeeper::typingInto(this) != KeyboardFocusKeeper::Typing::Nothing) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys that a modal page leaves are not the window's: its shortcuts wait behind it.
    if (isModalPageUp()) {
        QWidget::keyPressEvent(event);
        return;
    }

    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = GetCurrentPage();
    if (document && page && page->isCanvasCutting()) {
        // The character literals work because Qt's key codes for these printable characters equal
        // their character codes, with letters in upper case. The listed keys other than Return,
        // Enter and Escape go on to the shortcuts below; the rest go to QWidget.
        static const QList<int> cuttingKeys{'+', Qt::Key_Space, 'R', '=', '-', Qt::Key_Return, Qt::Key_Enter,
                                            Qt::Key_Escape};
        if (!cuttingKeys.contains(key)) {
            QWidget::keyPressEvent(event);
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit notifyCutCanvas();
            return;
        }
        // Escape leaves the cutting as Cancel does: without it only a cut would end it.
        if (key == Qt::Key_Escape) {
            leaveCanvasCutting();
            return;
        }
    }

    // Without a framework the tool counts as Select, which makes selectionTool false and skips the
    // cursor and polygon steps.
    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : ToolCode::Select;
    const bool selectionTool = page && page->getSelectionObject() && tool == ToolCode::Selection;
    // Shift and Alt can change the selection cursor without a mouse move, so it is refreshed on
    // the key itself; keyReleaseEvent refreshes it again when the key goes up.
    if (selectionTool && (modifiers & (Qt::ShiftModifier | Qt::AltModifier)))
        refreshSelectionCursor(page, Qt::KeyboardModifiers(modifiers));
    // Escape gives up the polygon being clicked out, as leaving the tool does.
    if (selectionTool && key == Qt::Key_Escape)
        if (auto *selection = dynamic_cast<CSelectionObject *>(page->getSelectionObject()))
            if (selection->dropUnfinishedShape())
                return;

    CVDRootObject *first = firstSelected(page);
    // While the first selected image is a preview, the editing page takes no shortcut or tool key.
    // Space stays usable when the focus blur or filter dialog is open, and selection images are
    // exempt.
    if (first && first->GetType() == ObjectType::Image && first->GetSubType() != ObjectSubType::SelectionImage
        && first->isPreview() && d->m_pageIndex == EditPageIndex
        && !((d->m_focusBlurOpen || d->m_filterDialogOpen) && key == Qt::Key_Space))
        return;
    if (d->m_imageClipMode && tool == ToolCode::Selection)
        return;
    if (isCurDialogVisible(CutoutAnimationPage))
        return;

    bool baseHandling = runShortcut(function, event, modifiers, selectionTool);
    // runRawKey stands on the left of || on purpose: in the other order a true baseHandling would
    // skip it and lose the tool key. QWidget gets the event when either call returns true, so a
    // matched shortcut on a key that runRawKey does not list still reaches it.
    baseHandling = runRawKey(event, modifiers) || baseHandling;
    if (baseHandling)
        QWidget::keyPressEvent(event);
}

// Works out the cursor for the last known mouse position, mapped into the selection's coordinates,
// so that it follows the modifiers while the mouse rests.
void CVDMainWindow::refreshSelectionCursor(IVdPage *page, Qt::KeyboardModifiers modifiers)
{
    CVDRootObject *selection = page->getSelectionObject();
    if (selection)
        setSelectionCursor(selection->getCurrentCursor(itemPoint(selection, d->m_lastScenePos), modifiers));
}

// The checks a photo function of the first selected object needs (colour levels, balance,
// curves, hue).
bool CVDMainWindow::canOpenPhotoFunc(CVDRootObject *first, std::function<void()> open)
{
    // The null test comes first because the later ones use the object. open is handed to the image
    // check as its follow-up; when this returns true the caller runs open itself, which is why
    // callers keep a named lambda.
    return first && first->isShowContent() && !first->isLocked() && first->GetType() != ObjectType::Group
        && checkSelectObject(true) && checkSelectedImageObject(true, std::move(open));
}

// Returns true when QWidget should still see the key. A matched shortcut returns false even if the
// current page has no use for it, so it does not count as unhandled.
bool CVDMainWindow::runShortcut(int function, QKeyEvent *event, int modifiers, bool selectionTool)
{
    const bool editing = d->m_pageIndex == EditPageIndex;
    const bool online = CVDAppSetting::GetInstance()->isOnlineMode();
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // Null without a document, so the guide cases test it before use.
    GuideManager *guides = document ? document->getGuideManager() : nullptr;
    IVdPage *page = GetCurrentPage();
    CVDRootObject *first = firstSelected(page);
    // Shows a dialog over the whole window, with the size taken at the moment it is called.
    const auto showFullDialog = [this](const QString &qmlName, const QString &pageData) {
        showDialog(qmlName, pageData, true, 0, 0, width(), height(), true);
    };

    switch (function) {
    case ZoomPageFull:
        if (editing)
            changeViewZoom(-20, false);
        break;
    case OriginalSize:
        if (editing)
            changeViewZoom(ZoomTable::ActualSizeIndex, false);
        break;
    case SelectAll:
        if (editing && page) {
            // With the selection tool this selects the picture's pixels, otherwise the objects of
            // the page.
            if (selectionTool)
                setParamForImageSelect({{QStringLiteral("type"), QStringLiteral("select")},
                                        {QStringLiteral("mode"), QStringLiteral("all")}});
            else
                page->selectAll();
        }
        break;
    case Browse:
        if (d->m_pageIndex == HomePageIndex || d->m_pageIndex == EditPageIndex)
            browse();
        break;
    case Copy:
        if (editing)
            copy();
        break;
    case DeselectAll:
        if (editing && page) {
            // Cancels the pixel selection when the selection tool is on, nothing is selected, or
            // the select action is current; otherwise it clears the object selection. A pressed
            // mouse button blocks the cancel, so a selection being drawn is not taken away midway.
            if (selectionTool || !first || d->m_curAction == SELECT) {
                if (!d->m_mousePressFlag)
                    setParamForImageSelect({{QStringLiteral("type"), QStringLiteral("select")},
                                            {QStringLiteral("action"), QStringLiteral("cancel")}});
            } else {
                page->clearSelection();
            }
        }
        break;
    case RemoveGuide:
        if (editing && guides)
            guides->removeGuide(-1, true);
        break;
    case CreateGuide:
        doMenuCreateGuide();
        break;
    case HideObject:
        if (editing) {
            if (CVDRootObject *object = getSelectedObject()) {
                // Read once before either call, so the layer list and the object get the same new
                // state even if the first call changes the object.
                const bool shown = object->isShowContent();
                if (d->m_layerController)
                    d->m_layerController->setLayerShow(CLayerController::objectId(object), !shown);
                object->setShowContent(!shown, false, true, true);
                if (QGraphicsItem *item = object->GetGraphicsItemPtr())
                    item->update();
            }
        }
        break;
    case HideGuide:
        if (editing && guides)
            guides->setGuideHidden(-1, !guides->isAllHidden());
        break;
    case Share:
        if (online && editing)
            share();
        break;
    case Quit:
        if (d->m_pageIndex == HomePageIndex || d->m_pageIndex == EditPageIndex)
            close();
        break;
    case Upload:
        if (online && editing)
            upload();
        break;
    case Paste:
        if (editing)
            paste();
        break;
    case QuickCopyPaste:
        if (editing && first) {
            copy();
            paste();
        }
        break;
    case Cut:
        if (editing) {
            copy();
            deleteObj();
        }
        break;
    case Redo:
    case RedoZ:
        if (editing)
            redo();
        break;
    case Undo:
        if (editing) {
            // Runs before the undo, so the masks are dealt with while the state they belong to is
            // still current.
            clearMaskObjectsForAiMagicPenV2IfNeeded();
            if (d->m_framework)
                d->m_framework->undo();
        }
        break;
    case ZoomIn:
    case ZoomOut:
        // The pad controller's matrix notice follows when that controller exists.
        if (editing)
            zoomStep(function == ZoomIn);
        break;
    case LockGuide:
        if (guides)
            guides->setGuideLocked(-1, !guides->isAllLocked());
        break;
    case Open:
        if (d->m_pageIndex == HomePageIndex || editing)
            emit menuFileOpenDocumet(QString());
        break;
    case Print:
        if (editing)
            doMenuprintFile();
        break;
    case NewCanvas:
        if (d->m_pageIndex == HomePageIndex || editing)
            showFullDialog(DialogPages::NewImage, QString());
        break;
    case CreateBlankImage:
        if (editing && page) {
            // The flag covers both the creation and the list update, and must be lowered on the
            // failing path as well.
            d->m_switchingTool = true;
            const QString name = CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_USER_NULL_IMAGENAME"),
                                                                         QStringLiteral("Blank image"));
            if (page->createBlankImage(name, QColor(Qt::transparent), true, true, true))
                updateObjectList(true, false);
            d->m_switchingTool = false;
        }
        break;
    case Save:
        if (editing)
            doSaveDocument();
        break;
    case SaveAsFile:
        if (editing)
            saveAsDocumentImpl();
        break;
    case SaveAsImage:
        // With nothing selected the picture is the page, as the header's export writes it.
        if (editing)
            doMenuSaveAsImageFile(getSelectedObjectsNumber() != 0);
        break;
    case LayerDown:
    case LayerBottom:
    case LayerUp:
    case LayerTop:
        if (d->m_framework && page) {
            // Indexed by the distance from LayerDown: LayerDown gives 2, LayerBottom 3, LayerUp 1
            // and LayerTop 0. LayerTop is 34 - 31 = 3, and where[3] is 0.
            static const int where[] = {2, 3, 1, 0};
            if (first)
                SetObjectZOrder(page, first, where[function - LayerDown]);
            // Runs even when nothing is selected and no object was moved.
            updateGroupRightAdjust();
        }
        break;
    case SharePuzzle:
        if (online && d->m_pageIndex == PuzzlePageIndex && d->m_puzzleBtnEnabled)
            emit notifyShareImage();
        break;
    case UploadPuzzle:
        if (online && d->m_pageIndex == PuzzlePageIndex && d->m_puzzleBtnEnabled)
            emit notifyUploadToAlbum();
        break;
    case ZoomInPuzzle:
    case ZoomOutPuzzle: {
        // The same two action names serve both pages: the puzzle page hears them by signal, the
        // browse page by a direct call.
        const QString action = function == ZoomInPuzzle ? QStringLiteral("zoomIn") : QStringLiteral("zoomOut");
        if (d->m_pageIndex == PuzzlePageIndex)
            emit notifyZoom(action);
        else if (d->m_pageIndex == BrowsePageIndex)
            browseShortcutKeyZoom(action);
        break;
    }
    case PrintPuzzle:
        if (d->m_pageIndex == PuzzlePageIndex && d->m_puzzleBtnEnabled)
            emit notifyPuzzlePrint();
        break;
    case SavePuzzle:
        if (d->m_pageIndex == PuzzlePageIndex && d->m_puzzleBtnEnabled)
            emit notifyPuzzleSave();
        break;
    case ColorLevel:
        if (editing) {
            // showFullDialog is captured by value, so open stays usable even if it runs after this
            // method has returned.
            const auto open = [showFullDialog] { showFullDialog(QStringLiteral("VdColorLevelSetting.qml"), QString()); };
            if (canOpenPhotoFunc(first, open))
                open();
        }
        break;
    case Delete:
        // Selected pixels go before the layer: when a region was deleted the layer stays. A false
        // answer, also for a locked picture, falls through to the layer deletion below.
        if (editing && deleteSelectedPixels())
            break;
        // A locked object can be deleted only while m_delEnabled is set.
        if (editing && first && (d->m_delEnabled || !first->isLocked())) {
            if (first->GetType() == ObjectType::EducationObject)
                deleteObj();
            deleteLayer();
        }
        break;
    case MergeRotation:
        // Exactly Ctrl: a further modifier held with it stops the action.
        if (modifiers == Qt::ControlModifier)
            doMergeRotationAttribute();
        break;
    case RightBrowse:
    case LeftBrowse:
    case UpBrowse:
    case DownBrowse:
        // When browsing, left and right move by one picture, up and down by three. On the editing
        // page the same keys go to the page as arrow keys.
        if (d->m_pageIndex == BrowsePageIndex) {
            if (function == RightBrowse)
                forwardImage(1);
            else if (function == LeftBrowse)
                backImage(1);
            else if (function == UpBrowse)
                backImage(3);
            else
                forwardImage(3);
        } else if (editing && page) {
            bool handled = false;
            page->handleArrowKeyPress(event, &handled);
        }
        break;
    default: {
        // Shift with an arrow nudges ten pixels: the table holds the plain arrows alone.
        const int key = event->key();
        const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
        // Shift must be the only modifier. The page's answer decides the result, so an arrow it
        // did not use goes on to QWidget.
        if (arrow && editing && page && modifiers == Qt::ShiftModifier) {
            bool handled = false;
            page->handleArrowKeyPress(event, &handled);
            return !handled;
        }
        // No shortcut, and the two without an action of their own.
        return true;
    }
    }
    return false;
}

// Handles keys by their code, whatever the shortcut table said. True comes back just for keys
// outside the switch; a listed key returns false even when its conditions fail and nothing
// happens.
bool CVDMainWindow::runRawKey(QKeyEvent *event, int modifiers)
{
    const bool editing = d->m_pageIndex == EditPageIndex;
    const bool noModifier = modifiers == 0;
    const bool controlAlone = modifiers == Qt::ControlModifier;
    IVdPage *page = GetCurrentPage();
    CVDRootObject *first = firstSelected(page);

    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_F5:
        return false;
    case Qt::Key_Alt:
        if (editing) {
            // Loupe mode 1 zooms in and 2 zooms out, with 0 for off. Alt turns 1 into 2 while it
            // is held, and the release handler turns it back.
            if (d->m_loupeMode == 1) {
                d->m_loupeMode = 2;
                setCustomCursor(QStringLiteral("zoomout"), 0);
            } else {
                qDebug() << "event press.autoRepeat:" << event->isAutoRepeat();
                const QVariantMap params = getParamForImageSelect();
                // With the clone pen armed, Alt shows the cursor for picking the source. Repeats
                // are skipped so the cursor is set once per press; the release brings back the
                // pen's circle.
                if (!event->isAutoRepeat() && d->m_curAction == ADJUSTPEN
                    && params.value(QStringLiteral("type")).toString() == QLatin1String("graffito")
                    && params.value(QStringLiteral("pen_type")).toString() == QLatin1String("clone"))
                    setCustomCursor(QStringLiteral("clone_selection"), 0);
            }
        }
        return false;
    case Qt::Key_Escape:
        if ((d->m_pageIndex == PuzzlePageIndex || d->m_pageIndex == BrowsePageIndex) && noModifier)
            emit notifyBrowseOrPuzzleClose();
        return false;
    case Qt::Key_Space:
        // Called with modifiers held as well, because the cursor is backed up in that case too.
        if (editing)
            startSpaceRoaming(noModifier);
        return false;
    case Qt::Key_B:
        if (editing) {
            // open is needed twice: as the follow-up given to the checks and for the direct call
            // when they pass.
            const auto open = [this] { openObjectPhotoFunc(QStringLiteral("color balance")); };
            if (controlAlone && canOpenPhotoFunc(first, open))
                open();
            else if (noModifier)
                chooseToolByKey(NEWGRAFFITI);
        }
        return false;
    case Qt::Key_C:
        if (editing && noModifier)
            startCanvasCutting(page);
        return false;
    case Qt::Key_E:
        if (editing && noModifier)
            chooseToolByKey(ERASEBRUSH);
        return false;
    case Qt::Key_G:
        // The tool is chosen here when the layer already supports it; the lambda carries the same
        // choice for the check to make later.
        if (editing && noModifier
            && adjustLayerWhetherSupportToolsPC(QStringLiteral("BUCKETPEN"), [this] { chooseToolByKey(BUCKETPEN); }))
            chooseToolByKey(BUCKETPEN);
        return false;
    case Qt::Key_M:
    case Qt::Key_U:
        if (editing && controlAlone) {
            const QString func = event->key() == Qt::Key_M ? QStringLiteral("curve") : QStringLiteral("hue");
            const auto open = [this, func] { openObjectPhotoFunc(func); };
            if (canOpenPhotoFunc(first, open))
                open();
        }
        return false;
    case Qt::Key_T:
        if (editing && noModifier)
            chooseToolByKey(TEXT);
        return false;
    case Qt::Key_V:
        if (editing && noModifier) {
            // The loupe is switched off first, so a later Alt press is not taken as zooming out.
            d->m_loupeMode = 0;
            setAction(SELECT);
            notifyCurrentToolChangedImpl(QStringLiteral("select_tool"), true);
            doSelect();
            emit notifyChooseLeftFunc(QStringLiteral("select"));
        }
        return false;
    case Qt::Key_W:
        if (editing && controlAlone) {
            emit notifyCloseCurProject();
        } else if (editing && noModifier) {
            chooseAiMagicPenByKey();
        }
        return false;
    case Qt::Key_Z:
        // Starts from mode 0 alone, so a repeated Z does not turn zooming out back into zooming
        // in.
        if (editing && noModifier && !isAiMagicPenActive() && d->m_loupeMode == 0) {
            setAction(LOUPE);
            d->m_loupeMode = 1;
            setCustomCursor(QStringLiteral("zoomin"), 0);
        }
        return false;
    case Qt::Key_BracketLeft:
    // Ignored while a mouse button is down, so the pen keeps its size within a stroke.
    case Qt::Key_BracketRight:
        if (editing && noModifier && !d->m_mousePressFlag)
            stepPenSize(event->key() == Qt::Key_BracketRight);
        return false;
    default:
        return true;
    }
}

// First half of the Space roaming; endSpaceRoaming is the second. It runs again for each repeat
// while Space is held, so its steps must bear repetition.
void CVDMainWindow::startSpaceRoaming(bool noModifier)
{
    if (d->m_graphicsView)
        d->m_graphicsView->backupCursor();
    if (!noModifier)
        return;
    // endSpaceRoaming and reselectRecordedTool find the way back from this value.
    d->m_recordedAction = d->m_curAction;
    // Image editing is switched off while the hand is in use and on again by reselectRecordedTool.
    // The move button notice is paired in the same way: true here, false there.
    if (d->m_recordedAction == ADJUSTPEN)
        doActivateImageEditing(false);
    else if (d->m_recordedAction == MOVE)
        emit notifyMoveBtnIsUsed(true);
    else if (d->m_recordedAction == LOUPE && d->m_loupeMode != 0)
        d->m_zoomKeyState = d->m_loupeMode;
    d->m_spaceRoaming = true;
    if (!d->m_mousePressFlag)
        setCustomCursor(QStringLiteral("move"), 0);
    if (d->m_framework)
        d->m_framework->setRoamMode(true);
}

void CVDMainWindow::startCanvasCutting(IVdPage *page)
{
    // The loupe would otherwise still answer Alt while the canvas is being cut.
    if (d->m_loupeMode != 0)
        d->m_loupeMode = 0;
    closeAiMagicPenV2IfNeeded();
    emit notifyCutCanvas();
    d->m_cutCanvasFlag = false;
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (page && document) {
        // The page size at the start is noted in the document before the cutter is shown; without
        // a page or a document this is skipped and the cutting still starts.
        const QSizeF size = page->getPageSize();
        document->setValue(QStringLiteral("zoom_CanvasPageWidth"), double(size.width()));
        document->setValue(QStringLiteral("zoom_CanvasPageHeight"), double(size.height()));
    }
    doSetCutterVisable(true);
    showCanvasCuttingBar();
    d->m_shortcutEnabled = false;
}

// Switches to a tool as a click on the tool bar would and announces it once the tool has accepted.
// A new key tool needs a name in funcNames, since an unlisted action would be announced with an
// empty string.
void CVDMainWindow::chooseToolByKey(int action)
{
    static const QHash<int, QString> funcNames{{NEWGRAFFITI, QStringLiteral("graffiti")},
                                               {ERASEBRUSH, QStringLiteral("eraser")},
                                               {BUCKETPEN, QStringLiteral("bucket")},
                                               {TEXT, QStringLiteral("text")}};
    quitBezierPenIfNeeded();
    // Must come before setAction, so that it sees the action being left; resetRecordMode relies on
    // it when the tool refuses.
    recordCurentMode();
    setAction(action);
    bool accepted = true;
    switch (action) {
    case NEWGRAFFITI:
    case ERASEBRUSH:
        accepted = doSelectBrush(action == ERASEBRUSH);
        break;
    case BUCKETPEN:
        accepted = doPaintBucket();
        break;
    case TEXT:
        doInsertTextV2();
        break;
    default:
        break;
    }
    // On refusal the recorded mode is brought back and no signal goes out, so the bar is not told
    // of a tool that did not start.
    if (!accepted) {
        resetRecordMode();
        return;
    }
    emit notifyChooseLeftFunc(funcNames.value(action));
}

// True once a delete has been sent to the layer. It needs the selection tool with a region, no
// active paint bucket, and an unlocked image layer; a failed condition leaves everything untouched
// and lets the Delete key act on the layer.
bool CVDMainWindow::deleteSelectedPixels()
{
    if (!d->m_framework || d->m_framework->getCurrentTool() != ToolCode::Selection || isPaintBucketActive()
        || !hasSelectionRegion())
        return false;
    CVDRootObject *layer = pictureLayerForTool();
    if (!layer || layer->GetType() != ObjectType::Image || layer->isLocked())
        return false;
    setSelectObjParam(layer, {{QStringLiteral("type"), QStringLiteral("select")},
                              {QStringLiteral("action"), QStringLiteral("delete")}});
    return true;
}

// The brush actions come first, then a pixel pen known by its record, and last the adjust pen.
// Each step takes one branch, so a key press changes one size.
void CVDMainWindow::stepPenSize(bool up)
{
    if (d->m_curAction == ERASEBRUSH || d->m_curAction == NEWGRAFFITI) {
        // From the size the bar shows: the engine's radius may still be another preset's.
        const bool eraser = d->m_curAction == ERASEBRUSH;
        // At 48 a step up gives 53 and a step down 43.
        const int radius = stepBrushRadius(eraser ? d->m_eraserSize : d->m_painterBrushSize, up);
        if (eraser)
            setEraserSize(radius);
        else
            setPainterBrushSize(radius);
        // The setter keeps the size for the next step, the engine gets the radius to paint with,
        // and the two signals tell the listeners. Leaving one out would let the shown and the
        // painted size drift apart.
        setParamForPainter(QStringLiteral("radius"), radius);
        emit brushEraserAdvanceParamsChanged(QStringLiteral("brushSize"), radius);
        emit notifyAttributeChanged(QStringLiteral("brush"), radius);
    } else if (d->m_curAction == GRAFFITI) {
        // This tool keeps its radius in m_painterParam instead of the two brush sizes.
        const int radius = stepBrushRadius(d->m_painterParam.toInt(), up);
        d->m_painterParam = radius;
        setParamForPainter(QStringLiteral("radius"), d->m_painterParam);
        emit notifyAttributeChanged(QStringLiteral("brush"), radius);
    } else if (stepPixelToolSize(up)) {
        return;
    } else if (d->m_curAction == ADJUSTPEN) {
        int width = d->m_cacheParam.toInt();
        if (!up) {
            width = qMax(width - 1, 1);
        } else {
            ++width;
            // A small pen at 255 goes to 256 and back to 255; one that uses the painter stops at
            // 1000. Other pens have no upper bound here. Going down, 1 is the floor for all of
            // them.
            if (isSmallAdjustPen(d->m_keyText))
                width = qMin(width, AdjustPenSmallMax);
            else if (isUsePainterForAdjustPen(d->m_keyText))
                width = qMin(width, BrushRadiusMax);
        }
        d->m_cacheParam = width;
        // Raised for the same reason as in stepPixelToolSize: the update and the signal belong to
        // a size step.
        d->m_penSizePreview = true;
        updateCacheParam(d->m_keyText, QStringLiteral("pen_width"), d->m_cacheParam);
        emit notifyAttributeChanged(d->m_keyText, width);
        d->m_penSizePreview = false;
    }
}

// The painter engine sees releases first, as it does presses. The typing and modal checks of the
// press are not repeated here, so a held state can end even if a field took the focus in between.
void CVDMainWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (d->m_painterController && d->m_painterController->keyEvent(event))
        return;
    const int key = event->key();
    // Cleared before the page test, so the flag does not stay set when there is no page.
    if (key == Qt::Key_Shift && d->m_pageMoreOpen)
        d->m_keyFlags = false;
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : ToolCode::Select;
    // The keyboard is asked directly, as it no longer counts the key that just went up.
    if (page->getSelectionObject() && tool == ToolCode::Selection)
        refreshSelectionCursor(page, QGuiApplication::queryKeyboardModifiers());

    const bool editing = d->m_pageIndex == EditPageIndex;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (editing) {
            bool handled = false;
            page->handleArrowKeyRelease(event, &handled);
        }
        break;
    case Qt::Key_Space:
        if (editing)
            endSpaceRoaming(event->isAutoRepeat());
        break;
    case Qt::Key_Alt:
        if (editing) {
            qDebug() << "event release.autoRepeat:" << event->isAutoRepeat();
            // A held Alt can send repeated releases; acting on them would switch the loupe or the
            // cursor back while the key is still down.
            if (event->isAutoRepeat())
                break;
            if (d->m_loupeMode == 2) {
                d->m_loupeMode = 1;
                setCustomCursor(QStringLiteral("zoomin"), 0);
                break;
            }
            const QVariantMap params = getParamForImageSelect();
            // pen_width must be present because the circle is drawn from it; a missing one would
            // give size 0.
            if (d->m_curAction == ADJUSTPEN && params.contains(QStringLiteral("type"))
                && params.contains(QStringLiteral("pen_type")) && params.contains(QStringLiteral("pen_width"))
                && params.value(QStringLiteral("type")).toString() == QLatin1String("graffito")
                && params.value(QStringLiteral("pen_type")).toString() == QLatin1String("clone"))
                createPenCursor(params.value(QStringLiteral("pen_width")).toInt(), false);
        }
        break;
    default:
        break;
    }
}

// Ends the roaming on the real release of Space and goes back to the recorded tool. Repeated
// releases while Space is held keep the roaming on.
void CVDMainWindow::endSpaceRoaming(bool autoRepeat)
{
    // Read before setRoamMode(false), which could change the answer. It tells whether the hand was
    // really in effect.
    const int toolInEffect = d->m_framework ? d->m_framework->getCurrentTool(1) : ToolCode::Select;
    // A repeated release during roaming just clears the loupe mode; startSpaceRoaming has kept the
    // old one in m_zoomKeyState.
    if (autoRepeat && d->m_spaceRoaming) {
        d->m_loupeMode = 0;
    } else {
        d->m_spaceRoaming = false;
        if (d->m_framework)
            d->m_framework->setRoamMode(false);
    }
    // When the hand was not in effect there is no tool to bring back. Without a framework the tool
    // reads as Select, so that case ends here too.
    if (autoRepeat || toolInEffect != ToolCode::Hand)
        return;
    // The action changed during the roaming: text editing is ended before the old action returns,
    // and the tool bar is told.
    if (d->m_recordedAction != d->m_curAction) {
        CObjectHelper::instance()->stopTextEditing(nullptr);
        d->m_curAction = d->m_recordedAction;
        emit leftToolBarChanged(d->m_curAction);
    }
    reselectRecordedTool();
    // Must follow the reselection, which sets the move cursor for this action; the cursor saved by
    // startSpaceRoaming then takes its place.
    if (d->m_recordedAction == MOVE && d->m_graphicsView)
        d->m_graphicsView->restoreCursor();
}

// Enters the recorded tool again through the same calls that select it, so the engine, the cursor
// and the bar agree. An action not listed changes nothing.
void CVDMainWindow::reselectRecordedTool()
{
    switch (d->m_recordedAction) {
    // The text actions come back as plain selecting, so no new text is started when Space is let
    // go.
    case SELECT:
    case TEXT:
    case ARTTEXT:
        doSelect();
        break;
    case SELECTION:
        // The three region tools share one call and differ in the name they pass; m_keyText
        // carries the variant that was in use.
        doInsertSelection(d->m_keyText, false, QStringLiteral("SELECTION"), false);
        break;
    case LASSO:
        doInsertSelection(d->m_keyText, false, QStringLiteral("LASSO"), false);
        break;
    case POLYGON:
        doInsertSelection(d->m_keyText, false, QStringLiteral("POLYGON"), false);
        break;
    case BUCKETPEN:
        doPaintBucket();
        break;
    case BLANKIMAGE:
        notifyCurrentToolChangedImpl(QStringLiteral("image"));
        break;
    case GRAFFITI:
        doSelectGraffiti();
        break;
    case SIGN:
        doSelectSign();
        break;
    case MOVE:
        // With a button down the cursor is left alone, as at the start of the roaming.
        if (!d->m_mousePressFlag)
            setCustomCursor(QStringLiteral("move"), 0);
        // Set just when the hand is not current already, which avoids a needless tool change.
        if (d->m_framework && d->m_framework->getCurrentTool() != ToolCode::Hand)
            d->m_framework->setCurrentTool(ToolCode::Hand, true);
        emit notifyMoveBtnIsUsed(false);
        emit notifyChooseLeftFunc(QStringLiteral("move"));
        break;
    case ADJUSTPEN:
        // Undoes the doActivateImageEditing(false) of startSpaceRoaming. The order is editing on,
        // then the Select tool, then an empty record in place of a new pen choice.
        doActivateImageEditing(true);
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::Select, true);
        setParamForImageSelect(QVariantMap());
        break;
    case DEFORM:
        doSelectDeformTool(d->m_keyText, false);
        break;
    case ERASEBRUSH:
        doSelectBrush(true);
        break;
    case NEWGRAFFITI:
        doSelectBrush(false);
        break;
    case BEZIER_PEN:
        selectBezierPen();
        if (d->m_framework)
            d->m_framework->setStringValue(QStringLiteral("BezierPen"), QString());
        break;
    case LOUPE:
        // The mode saved at the start decides the cursor: 1 zooms in, 2 zooms out. Any other value
        // restores the mode without a cursor.
        d->m_loupeMode = d->m_zoomKeyState;
        if (d->m_loupeMode == 1)
            setCustomCursor(QStringLiteral("zoomin"), 0);
        else if (d->m_loupeMode == 2)
            setCustomCursor(QStringLiteral("zoomout"), 0);
        break;
    case AIMAGICPEN:
        if (d->m_framework) {
            // The tool is set before its state is marked active, and the circle cursor comes last
            // so that the tool change cannot replace it.
            d->m_framework->setCurrentTool(ToolCode::AiMagicPen, false);
            d->m_framework->setStringValue(QStringLiteral("ai_magic_pen_state"), QStringLiteral("active"));
        }
        if (d->m_graphicsView)
            d->m_graphicsView->setCursor(QCursor(createCircleCursorPixmap(AiMagicPenCursorSize)));
        break;
    default:
        break;
    }
}
