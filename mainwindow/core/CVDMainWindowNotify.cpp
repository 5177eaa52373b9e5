// What the engine reports through IFrameworkNotify: selections, objects created and
// removed, typed events, page modes and the page scene refresh; and the window's answers
// to the canvas view's own signals: after a press ends or the view scrolls, the position
// report of the selected object and the rulers follow.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CBaseObject.h"
#include "CDrawPanel.h"
#include "CLayerController.h"
#include "CMultiPageController.h"
#include "CObjectHelper.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPageBgProp.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IShapeToolController.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"

#include <QCursor>
#include <QDataStream>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Special property code of the engine.
constexpr int PropStartEditing = 101;

// Motion path rows and the z step below the owner.
constexpr int MotionPathDurationMs = 5000;
// How often the motion preview redraws while it plays.
constexpr int MotionPreviewFrameMs = 40;
// Subtracted from the owner's z: an owner at 12 puts its path at 11, directly beneath it.
constexpr double MotionPathZStep = 1.0;
constexpr int ObjectListRefreshMs = 100;
// Object name under which OnObjectCreated() finds its timer again, so no member has to hold it.
constexpr char ObjectListRefreshTimer[] = "objectListRefresh";

// Indexed by the cursor number the engine reports, so the order is part of the contract: 0 is the
// create cursor and 3 is "bezier_pen_drag_2". Inserting a name in the middle would shift every
// later cursor.
const char *const BezierCursors[] = {"bezier_pen_create", "bezier_pen_normal", "bezier_pen_drag_1",
                                     "bezier_pen_drag_2", "bezier_pen_drag_line", "bezier_pen_add",
                                     "bezier_pen_delete", "bezier_pen_arrow", "bezier_pen_close"};
constexpr int BezierCursorCount = int(sizeof(BezierCursors) / sizeof(BezierCursors[0]));

// Scale types the panel knows; others read as the first.
constexpr int ScaleTypeFirst = 1;
constexpr int ScaleTypeLast = 4;
// Stands in for any negative scale value in the selection report.
constexpr int ScaleValueNegative = 4;

QString idOf(const CVDRootObject *obj)
{
    return CLayerController::objectId(obj);
}

// The object's siblings bottom to top: its group's members, or the page's top level.
QList<CVDRootObject *> siblingsOf(IVdPage *page, CVDRootObject *obj)
{
    // Without an object the list is empty. A top-level object has no parent, so the page's own
    // list is used, or an empty one if there is no page either.
    if (!obj)
        return {};
    if (CVDRootObject *parent = obj->parentObject())
        return parent->getChildObjects(2);
    return page ? page->getObjects() : QList<CVDRootObject *>();
}

constexpr int FirstScaleType = 1;
constexpr int LastScaleType = 4;

} // namespace

// Brings the window up to date after an undo or redo: button states first, then the background
// signals where the step touched it, then the layer images and thumbnail.
void CVDMainWindow::onUndoRedoApplied(UndoStep::Kind step, UndoId::Code code)
{
    emit undoredoStatusChanged(d->m_framework && d->m_framework->canUndo(), d->m_framework && d->m_framework->canRedo());
    notifyAISchedulerUndoChanged(step);
    if (code == UndoId::PageBackground) {
        emit pageBgUndoredoChanged();
        emit pageBackgroundChanged();
    }
    // An empty id makes updatePageScene() take the selected object.
    updatePageScene(QString());
    // Only steps that may alter which objects exist, their nesting, order or pixels pay for
    // rebuilding the list; a page background step skips it.
    if (code == UndoId::AddRemove || code == UndoId::Grouping || code == UndoId::Restacking || code == UndoId::Pixels)
        updateObjectList(false, true);
}

// Follows a change of the current page. It is also called at the end of onPageListChanged(), so it
// has to cope with a document whose view is not there yet.
void CVDMainWindow::onPageSwitched()
{
    emit pageBackgroundChanged();
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // An open makes its document current before the document has a view: the view in
    // front is still the leaving document's and keeps its page, zoom and tool.
    if (document && d->m_graphicsView && d->m_graphicsView->getDocument() && d->m_graphicsView->getDocument() != document) {
        // The event can come more than once during an open. Saving only when nothing is saved yet
        // keeps a later call from overwriting the first status.
        if (!d->m_graphicsView->hasSavedStatus())
            d->m_graphicsView->saveViewStatus(d->m_curAction);
        return;
    }
    // Setting the index again is reported back with the same event.
    if (document && !d->m_pageSwitchReporting) {
        // Guards against recursion: the nested event raised by setCurrentPageIndex() finds the
        // flag set, skips this block and still syncs the list and zoom. Without it the two would
        // call each other endlessly.
        d->m_pageSwitchReporting = true;
        setCurrentPageIndex(document->getCurrentPageIndex());
        d->m_pageSwitchReporting = false;
    }
    syncPageList(false);
    updateSceneZoom();
}

// The rows are synced only if the view already shows this document. The page switch handling runs
// in either case and decides for itself what an opening document may change.
void CVDMainWindow::onPageListChanged()
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    // Rows of a document still opening come once it has its view.
    if (document && d->m_graphicsView && d->m_graphicsView->getDocument() == document)
        syncPageList(true);
    onPageSwitched();
}

void CVDMainWindow::onDocumentResized()
{
    // The scene matrix comes first because both branches below put the shown zoom on top of it.
    if (d->m_framework && d->m_framework->getCurrentDocument())
        UpdateViewMatrix();
    if (!d->m_keepZoomWhileSizing)
        updateSceneZoom();
    else if (d->m_framework && d->m_graphicsView)
        // The matrix above is the scene's, not the zoom shown: a kept zoom goes back on.
        rebuildViewMatrix(d->m_framework->getViewZoom());
}

void CVDMainWindow::onFileModifiedChanged(bool)
{
    showModifiedMarks();
}

void CVDMainWindow::onObjectFlagChanged(CVDRootObject *obj, ObjectFlag::Kind flag)
{
    if (!obj || !d->m_layerController)
        return;
    // Any flag other than Locked is treated as visibility. The new value is read from the object,
    // and the row is addressed by index for the lock but by id for visibility.
    if (flag == ObjectFlag::Locked)
        d->m_layerController->setLayerLocked(d->m_layerController->getIndexByObjId(idOf(obj)), obj->isLocked());
    else
        d->m_layerController->setLayerShow(idOf(obj), obj->isShowContent());
}

bool CVDMainWindow::onPainterLayerRequested()
{
    return createPainterObject(true);
}

void CVDMainWindow::onBezierCursorChanged(int cursor)
{
    // A number outside the table leaves the present cursor in place.
    if (cursor >= 0 && cursor < BezierCursorCount)
        setCustomCursor(QString::fromLatin1(BezierCursors[cursor]), 0);
}

void CVDMainWindow::onImageProgress(int percent)
{
    emit imageRecChanged(percent);
}

void CVDMainWindow::onFocusBlurSizes(int outerWidth, int outerHeight, int innerWidth, int innerHeight, int imageWidth)
{
    emit updateFocusBlurParas(outerWidth, outerHeight, innerWidth, innerHeight, imageWidth);
}

void CVDMainWindow::onFocusBlurOffset(float x, float y)
{
    emit updateFocusBlurOffsetXY(x, y);
}

void CVDMainWindow::onGmicBlurCentreMoved(double x, double y)
{
    emit gmicBlurUpdate(x, y);
}

void CVDMainWindow::onGmicCircleMoved(double centreX, double centreY, double radiusX, double radiusY)
{
    emit gmicCircleUpdate(centreX, centreY, radiusX, radiusY);
}

void CVDMainWindow::onSoundPlayStateChanged(CVDRootObject *sound, bool)
{
    // The sound panel shows the selected sound's state; others keep theirs in the object.
    if (sound && sound == getSelectedObject())
        loadSelectedSound(sound);
}

// Takes JSON of the form {"settings": [{"id": "idMotionPlay", "value": "true"}]} and sends one
// objectValueUpdate() per entry. Text that does not parse yields an empty object, fails the array
// test and changes nothing, as does an empty selection.
void CVDMainWindow::onObjectSettingsChanged(CVDRootObject *, const QString &settingsJson)
{
    CVDRootObject *selected = getSelectedObject();
    if (!selected || settingsJson.isEmpty())
        return;
    const QJsonObject document = QJsonDocument::fromJson(settingsJson.toUtf8()).object();
    if (!document.value(QStringLiteral("settings")).isArray())
        return;
    // The motion timer and the animated type belong to the current object, so they are touched
    // only when the selection is that same object.
    const bool current = selected == d->m_currentObject.get();
    const QJsonArray settings = document.value(QStringLiteral("settings")).toArray();
    for (const QJsonValue &item : settings) {
        const QJsonObject setting = item.toObject();
        // An entry lacking either key is skipped and the rest are still applied.
        if (!setting.contains(QStringLiteral("id")) || !setting.contains(QStringLiteral("value")))
            continue;
        // Going through a variant accepts numbers as well as text: an id of 12 becomes "12".
        const QString id = setting.value(QStringLiteral("id")).toVariant().toString();
        const QVariant value = setting.value(QStringLiteral("value")).toVariant();
        if (current && id == QLatin1String("idMotionPlay")) {
            // A JSON true turns into the text "true", so the boolean and the string both start the
            // preview.
            if (value.toString() == QLatin1String("true")) {
                // Play can be reported repeatedly. A unique connection keeps each tick to one
                // redraw, where plain connects would add another per report.
                connect(&d->m_motionPlayTimer, &QTimer::timeout, this, &CVDMainWindow::motionTimerTimeout,
                        Qt::UniqueConnection);
                d->m_motionPlayTimer.start(MotionPreviewFrameMs);
            } else {
                d->m_motionPlayTimer.stop();
            }
        }
        if (current && id == QLatin1String("idAnimatedType") && selected->GetType() == ObjectType::AnimatedPortrait) {
            d->m_vpAnimatedType = value.toInt();
            emit vpAnimatedTypeChanged();
        }
        // Entries with special handling above are sent out as well, as text like the others.
        emit objectValueUpdate(id, value.toString());
    }
}

// Takes over a new selection in two stages. The current object, the rulers and the scale report
// are updated first; the announcement and the closing signals follow only if none of the early
// returns applies. A return in between therefore leaves the first stage done.
void CVDMainWindow::NotifySelectionChanged(QList<CVDRootObject *> &objs)
{
    // Runs ahead of the checks, so the text snapshot is dropped even when the rest of the change
    // is ignored.
    dropTextSnapshot();
    IVdPage *page = GetCurrentPage();
    if (d->m_focusBlurOpen || !d->m_framework || !page)
        return;
    const QList<CVDRootObject *> pageSelection = page->getSelectedObjects();
    // The main object follows a single selection only; with several objects or none the previous
    // id stays.
    if (pageSelection.size() == 1 && d->m_layerSelectionSync)
        d->m_mainObjId = idOf(pageSelection.first());

    const int tool = d->m_framework->getCurrentTool();
    CVDRootObject *selected = getSelectedObject();
    // Ends up true in two cases: the bezier tool with a bezier pen object, or the sign tool with a
    // math object of another subtype. The bezier tool on any other math object gets the create
    // cursor and leaves the flag false.
    d->m_isSignOrBezierpen = false;
    if ((tool == ToolCode::Sign || tool == ToolCode::BezierPen) && selected && selected->GetType() == ObjectType::MathObject) {
        if (selected->GetSubType() == ObjectType::BezierPen) {
            if (tool == ToolCode::BezierPen)
                d->m_isSignOrBezierpen = true;
        } else if (tool == ToolCode::BezierPen) {
            setCustomCursor(QStringLiteral("bezier_pen_create"), 0);
        } else {
            d->m_isSignOrBezierpen = true;
        }
    }

    // Emitted once the flag above is settled, so listeners that read it see the new value.
    emit toolOrObjectChanged();
    // Set ahead of the busy test below, so the current object and the rulers keep up even while
    // the announcement is held back.
    d->m_currentObject = objs.isEmpty() ? nullptr : objs.first();
    // The rulers shade the selected object's extent.
    if (CDrawPanel *panel = getDrawPanel())
        panel->setCurrentObject(d->m_currentObject);
    if (d->m_currentObject) {
        // Unknown values are brought into range before they are sent: a type of 7 goes out as 1,
        // and a value of -3 as 4.
        int scaleType = d->m_currentObject->getScaleType();
        if (scaleType < ScaleTypeFirst || scaleType > ScaleTypeLast)
            scaleType = ScaleTypeFirst;
        int scaleValue = d->m_currentObject->getScaleValue();
        if (scaleValue < 0)
            scaleValue = ScaleValueNegative;
        emit notifyUpdateScaleType(scaleType, scaleValue);
        emit objectNormalStateChanged();
    }
    // With the bezier pen in use, an object of another subtype becomes current but is not
    // announced.
    if (d->m_currentObject && d->m_currentObject->GetSubType() != ObjectType::BezierPen && d->m_curAction == BEZIER_PEN
        && tool == ToolCode::BezierPen)
        return;

    const bool selectionRegion = hasSelectionRegion();
    if (page->isBusy()) {
        // Remembers that a selection was held back, for the check that follows on the next call.
        d->m_selectionSuppressed = true;
        return;
    }
    // Swallows one empty selection after a busy phase: the first empty report clears the flag and
    // stops here, a second one is announced. A selection with objects clears the flag and is
    // announced at once.
    if (d->m_selectionSuppressed && objs.isEmpty()) {
        d->m_selectionSuppressed = false;
        return;
    }
    d->m_selectionSuppressed = false;
    d->m_selectObjCount = objs.size();
    emit selectionCountChanged(d->m_selectObjCount);

    if (objs.isEmpty()) {
        // During a tool change the count has already gone out, but the empty selection must not
        // trigger another tool or key.
        if (d->m_switchingTool)
            return;
        announceEmptySelection();
    } else if (!announceSelectedObject(objs, selected, tool, selectionRegion)) {
        // False means the object is hidden: its own key has been sent and the closing signals are
        // left out.
        return;
    }
    emit selectObjCanDeleteChanged();
    emit selectObjCountChanged();
    emit notifyObjectSelectionChanged();
    clickAdjustLayer(false);
}

// Repeats the announcement for whatever the page has selected now. With nothing selected it sends
// an empty key directly, without announceEmptySelection(), so no tool or cursor is changed.
void CVDMainWindow::announceCurrentSelection()
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    QList<CVDRootObject *> selection = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    if (selection.isEmpty())
        emit objectSelectionChanged(QString());
    else
        NotifySelectionChanged(selection);
}

// Decides what an empty selection means for the active action. The caller has already checked the
// framework, which is used here without a test. The order of the three stages matters: some
// actions answer first, then the brush and eraser tools, then the remaining actions.
void CVDMainWindow::announceEmptySelection()
{
    const auto clearLayerSelection = [this] {
        if (d->m_layerController)
            d->m_layerController->setLayerSelectByObjId(QString());
    };
    switch (d->m_curAction) {
    case GRAFFITI:
        doSelectGraffiti();
        return;
    case SIGN:
        doSelectSign();
        return;
    case MOVE:
    case ADJUSTPEN:
        return;
    case SELECTION:
        // The selection tool stays in force although nothing is selected any more.
        d->m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
        emit objectSelectionChanged(QStringLiteral("selection"));
        return;
    default:
        break;
    }
    const int tool = d->m_framework->getCurrentTool();
    // Placed between the two switches so that the engine's tool wins over the later actions: SHAPE
    // with the brush tool active gives "clicknull" and not "shape".
    if (d->m_curAction == NEWGRAFFITI || tool == ToolCode::Brush || tool == ToolCode::Eraser) {
        clearLayerSelection();
        emit objectSelectionChanged(QStringLiteral("clicknull"));
        return;
    }
    switch (d->m_curAction) {
    // The pen stays ready for its next path, so no key goes out and the cursor is kept.
    case BEZIER_PEN:
        return;
    case AIMAGICPEN:
        emit objectSelectionChanged(QStringLiteral("region_by_magic_pen"));
        return;
    case SHAPE:
        emit objectSelectionChanged(QStringLiteral("shape"));
        return;
    case BUCKETPEN:
    case TEXT:
        return;
    default:
        break;
    }
    // With the loupe or the erase brush active the cursor and canvas mode below would disturb the
    // running work.
    if (d->m_loupeMode != 0 || d->m_curAction == ERASEBRUSH)
        return;
    // What remains is a click into empty space: select cursor, no layer row marked, canvas
    // adjustment, and last the key that reports it.
    setCustomCursor(QStringLiteral("select"), 0);
    clearLayerSelection();
    doSelectAdjustCanvas();
    emit objectSelectionChanged(QStringLiteral("clicknull"));
}

// Expects at least one object, since the first one determines the key. Returns false if that
// object is hidden, which makes the caller skip its closing signals.
bool CVDMainWindow::announceSelectedObject(const QList<CVDRootObject *> &objs, CVDRootObject *selected, int tool,
                                           bool selectionRegion)
{
    CVDRootObject *first = objs.first();
    d->m_objectMap.insert(idOf(first), first);
    if (first->GetType() == ObjectType::Group && !first->isLocked()) {
        // Ordering inside a group makes sense for one group only, so with several objects all four
        // directions are switched off.
        if (objs.size() == 1)
            updateGroupRightAdjust();
        else
            emit notifyUpdateAdjustOrder(false, false, false, false);
    }
    if (d->m_layerSelectionSync) {
        if (first->GetType() == ObjectType::Text || first->GetType() == ObjectType::ArtText) {
            d->m_aiMagicPenObject = nullptr;
            closeAiMagicPenV2IfNeeded();
        }
        // The first object becomes the current row and the loop, starting at index 1, adds the
        // others to the selection.
        setObjLayerListCurrent(first);
        if (d->m_layerController) {
            for (int i = 1; i < objs.size(); ++i)
                d->m_layerController->setLayerSelected(d->m_layerController->getIndexByObjId(idOf(objs.at(i))), true);
        }
    }
    // A hidden object has nothing to adjust, so the canvas key is sent, and position and opacity
    // are not reported.
    if (!first->isShowContent()) {
        emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
        return false;
    }
    const auto announce = [this](const char *key) { emit objectSelectionChanged(QString::fromLatin1(key)); };
    switch (first->GetType()) {
    case ObjectType::Image:
        if (getStretchMode())
            setStretchMode(false);
        // A selection image or an active region takes precedence over the current action: both
        // lead back to the selection tool.
        if (first->GetSubType() == ObjectSubType::SelectionImage || selectionRegion) {
            d->m_framework->setCurrentTool(ToolCode::Selection, true, nullptr);
            announce("selection");
            emit notifyObjectSelected(true);
        } else if (d->m_curAction == NEWGRAFFITI) {
        } else if (d->m_curAction == SHAPE) {
            // Picking an image with the shape action active switches back to the select tool
            // before the image is announced.
            doSelectObject();
            setAction(SELECT);
            notifyCurrentToolChangedImpl(QStringLiteral("select_tool"));
            announce("image");
        } else if (d->m_curAction == TEXT || d->m_curAction == MOVE || d->m_curAction == BEZIER_PEN || tool == ToolCode::Selection) {
        } else {
            // The graffiti, text, move and bezier actions and the selection tool reach the empty
            // branches above and send no key. Position and opacity are still reported after the
            // switch.
            announce("image");
        }
        break;
    case ObjectType::Text:
        // The parameters are fetched before the key goes out, so whoever reacts to the key finds
        // them in place.
        getTextParam();
        announce("text");
        break;
    case ObjectType::ArtText:
        getArttextParam();
        announce("arttext");
        break;
    case ObjectType::BaseScribble:
        announce("object");
        break;
    case ObjectType::PlainShape:
    case ObjectType::MathObject:
    case ObjectType::SimpleLine:
    case ObjectType::ArrowLine:
        getShapeParam();
        announce("signset");
        break;
    case ObjectType::StampStroke:
        // The page's selected object can differ from the first of the list or be null, so its
        // attributes are taken only if it is a stamp stroke too.
        if (selected && selected->GetType() == ObjectType::StampStroke) {
            d->m_phantomAttribute = selected->getAllAttributes();
            emit updatePhantomAttribute();
        }
        announce("phantom");
        break;
    case ObjectType::SvgObject:
        if (first->GetSubType() == ObjectType::Region) {
            announce("region_by_magic_pen");
        } else if (first->GetSubType() == ObjectType::Shape) {
            d->m_aiMagicPenObject = nullptr;
            // With the magic pen active the closing is left to the block below, which also changes
            // back to the select tool.
            if (d->m_curAction != AIMAGICPEN)
                closeAiMagicPenV2IfNeeded();
            IShapeToolController *shapeTool = d->m_framework->getShapeToolController();
            // Leaves the switch without a key, but position and opacity are still reported.
            if (!shapeTool)
                break;
            if (d->m_curAction == AIMAGICPEN) {
                closeAiMagicPenV2();
                setAction(SELECT);
                doSelectObject();
                notifyCurrentToolChangedImpl(QStringLiteral("select_tool"));
            }
            announce("shape");
            // The controller takes over the shape's values last, after the tool change and the
            // key.
            shapeTool->syncFromSelectedShape();
        } else {
            announce("object");
        }
        break;
    case ObjectType::AnimatedPortrait:
        loadSelectedPortrait(first);
        announce("animatedportrait");
        break;
    case ObjectType::Sound:
        loadSelectedSound(first);
        announce("sound");
        break;
    default:
        announce("object");
        break;
    }
    notifyPositionChanged(first);
    emit updateOpacity();
    return true;
}

void CVDMainWindow::UpdateObjectMovable(IVdPage *, CVDRootObject *obj)
{
    if (!obj)
        return;
    QVariantMap params = obj->getOtherParams();
    const QString key = QStringLiteral("movable");
    // Toggles the flag, and a missing entry counts as movable: the first call stores false, the
    // second true.
    params.insert(key, params.contains(key) ? !params.value(key).toBool() : false);
    obj->setOtherParams(params, false);
}

// Restacks an object among its siblings: 0 is top, 1 up, 2 down, 3 bottom, and 4 deletes. The page
// passed in is not used; the current page is.
void CVDMainWindow::SetObjectZOrder(IVdPage *, CVDRootObject *obj, int where)
{
    IVdPage *page = GetCurrentPage();
    if (!page || !obj)
        return;
    if (where == 4) {
        deleteLayer();
        return;
    }
    // Top, up, down and bottom; any other place changes nothing.
    if (where < 0 || where > 3)
        return;
    page->setActiveObject(obj);
    const QList<CVDRootObject *> siblings = siblingsOf(page, obj);
    // The anchor is the sibling the object ends up directly below, and null stands for the top.
    // Take A, B, C, D from bottom to top. Moving B up skips one and anchors at D, giving A, C, B,
    // D; moving C down anchors at B and gives the same order. Moving C up runs past the end, so
    // value() returns null and C goes on top.
    const int index = siblings.indexOf(obj);
    const bool last = index == siblings.size() - 1;
    CVDRootObject *anchor = nullptr;
    QString nameId;
    bool skip = false;
    switch (where) {
    case 0:
        skip = last;
        nameId = QStringLiteral("IDS_ITEM_MOVETOP");
        break;
    case 1:
        skip = last;
        anchor = siblings.value(index + 2, nullptr);
        nameId = QStringLiteral("IDS_ITEM_MOVEUP");
        break;
    case 2:
        skip = index <= 0;
        anchor = siblings.value(index - 1, nullptr);
        nameId = QStringLiteral("IDS_ITEM_MOVEDOWN");
        break;
    default:
        skip = index == 0;
        anchor = siblings.value(0, nullptr);
        nameId = QStringLiteral("IDS_ITEM_MOVEBOTTOM");
        break;
    }
    // An object already at the end it is sent to is not moved, so the call ends with only the list
    // refresh and the row selection.
    if (!skip)
        page->moveObjects(obj->parentObject(), anchor, {obj}, true, nameId, true);
    updateObjectList(false, false);
    // Looked up after the refresh, because the move has changed the row's index.
    if (d->m_layerController)
        d->m_layerController->setLayerSelected(d->m_layerController->getIndexByObjId(idOf(obj)), true);
}

QGraphicsView *CVDMainWindow::GetView()
{
    return d->m_graphicsView;
}

// Handles a new object in three steps: finish a motion path if one was being drawn, enter the
// object in the layer list, then complete what the active tool started.
void CVDMainWindow::OnObjectCreated(CVDRootObject *obj)
{
    if (!obj)
        return;
    if (d->m_drawingMotionPath && d->m_motionPathOwner) {
        if (obj->motionCanBePath()) {
            if (d->m_motionItemModel)
                d->m_motionItemModel->append(QVariantMap{{QStringLiteral("used"), true},
                                                      {QStringLiteral("guid"), obj->getObjectGUID()},
                                                      {QStringLiteral("duration"), MotionPathDurationMs}});
            obj->setZorder(d->m_motionPathOwner->getZorder() - MotionPathZStep, -1, false);
            obj->setShowContent(true, false, false, true);
            // Selection and tool go back to the owner, so the next stroke does not start from the
            // finished path.
            if (IVdPage *page = obj->GetPage())
                page->setActiveObject(d->m_motionPathOwner);
            if (QGraphicsItem *item = d->m_motionPathOwner->GetGraphicsItemPtr())
                item->setSelected(true);
            if (d->m_framework)
                d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
            doAfterToolChanged(ToolCode::Select);
        }
    }
    // Cleared after the first object whether or not it could serve as a path, so one request
    // covers one drawing.
    d->m_drawingMotionPath = false;
    d->m_motionPathOwner = nullptr;
    // Page index 3 gets neither a layer row nor a refresh nor the tool steps below; a motion path
    // has been finished by then.
    if (d->m_pageIndex == 3)
        return;
    // The drawing panel gets the current object here once it exists.
    addObjectToLayerList(d->m_layerController, obj, 0, QString(), true);
    // One refresh for a batch of new objects, not one per object.
    auto *refresh = findChild<QTimer *>(QLatin1String(ObjectListRefreshTimer), Qt::FindDirectChildrenOnly);
    // Created on first use as a child of the window, where the name lookup finds it for later
    // objects.
    if (!refresh) {
        refresh = new QTimer(this);
        refresh->setObjectName(QLatin1String(ObjectListRefreshTimer));
        refresh->setSingleShot(true);
        refresh->setInterval(ObjectListRefreshMs);
        connect(refresh, &QTimer::timeout, this, [this] { updateObjectList(false, true); });
    }
    // A running timer is not restarted, so objects arriving at 0, 30 and 60 ms share one refresh
    // at about 100 ms, and a steady stream cannot keep postponing it.
    if (!refresh->isActive())
        refresh->start();

    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    if (tool == ToolCode::BezierPen && obj->GetType() == ObjectType::MathObject) {
        setCustomCursor(QStringLiteral("bezier_pen_normal"), 0);
        obj->doSelected(true, false);
        // The subtype is what NotifySelectionChanged() checks to recognise a bezier pen object.
        obj->setSubType(ObjectType::BezierPen);
        if (QGraphicsItem *item = obj->GetGraphicsItemPtr()) {
            // Without text interaction a click on the item cannot put a text cursor into it.
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
                text->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        emit objectSelectionChanged(QStringLiteral("signset"));
        if (IVdPage *page = obj->GetPage()) {
            // The object is stretched over the whole page from its origin, so a path can be drawn
            // anywhere on it.
            obj->setPos(QPointF(0, 0), false);
            obj->setSize(page->getPageRect().size(), false, true);
        }
    } else if (tool == ToolCode::Sign && obj->GetType() == ObjectType::MathObject) {
        obj->doSelected(true, false);
    } else if (tool == ToolCode::Text && obj->GetType() == ObjectType::Text) {
        if (IVdPage *page = GetCurrentPage())
            page->textToolStep();
        // The text parameters are applied before editing starts, so typing begins with them.
        CObjectHelper::instance()->updateTextParam(obj);
        // Starting to edit needs no data; the empty stream only fills the parameter.
        QByteArray empty;
        QDataStream stream(&empty, QIODevice::ReadOnly);
        obj->SetSpecialProperty(PropStartEditing, stream, false);
        if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
            pad->exitTextInsertingMode();
    }
}

void CVDMainWindow::OnObjectRemoved(CVDRootObject *obj)
{
    // Raw pointers go whatever the page shows.
    forgetObject(obj);
    // Page index 3 adds no layer rows in OnObjectCreated(), so there is none to remove.
    if (d->m_pageIndex == 3 || !obj)
        return;
    if (d->m_layerController)
        d->m_layerController->removeLayerItem(idOf(obj));
}

void CVDMainWindow::OnObjectListRemoved(QList<CVDRootObject *> &objs)
{
    // All pointers are dropped before the layer list is told, and the rows then go in one call.
    // qAsConst() keeps the loop from detaching the shared list.
    for (CVDRootObject *obj : qAsConst(objs))
        forgetObject(obj);
    if (d->m_pageIndex == 3)
        return;
    if (d->m_layerController)
        d->m_layerController->removeLayer(objs);
}

QString CVDMainWindow::GetWord(const QString &id, const QString &def)
{
    return CVDTranslator::GetInstance()->getString(id, def);
}

void CVDMainWindow::StartEditObject(IVdPage *, CVDRootObject *obj)
{
    if (!obj)
        return;
    QByteArray empty;
    QDataStream stream(&empty, QIODevice::ReadOnly);
    obj->SetSpecialProperty(PropStartEditing, stream, false);
}

void CVDMainWindow::OnUpdateObjectList()
{
    // Engine reports can be muted through this flag; direct calls to updateObjectList() are not
    // affected.
    if (d->m_objectListAutoRefresh)
        updateObjectList(false, true);
}

// Completes a finished stroke: a math object receives the remembered shape attributes, a motion
// path stroke is tagged, and anything else goes on to merging. Merged stroke images are left alone
// from the start.
void CVDMainWindow::onPathDrawFinished(CVDRootObject *obj)
{
    if (!obj || (obj->GetType() == ObjectType::Image && obj->GetSubType() == ObjectSubType::MergedStrokes))
        return;
    if (obj->GetType() == ObjectType::MathObject) {
        if (CPageBgProp *fill = CVDAppSetting::GetInstance()->getBgProp()) {
            // The remembered fill is the shape's, not the page's.
            fill->setForPage(false);
            // The fill is serialised into the attribute map and replaces the earlier entry, so the
            // call below applies it together with the other attributes.
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            fill->save(stream);
            d->m_shapeAttribute.insert(QStringLiteral("fill_data"), bytes);
        }
        obj->setAllAttributes(d->m_shapeAttribute, false);
    }
    // A path being drawn has to stay an object of its own, so it returns before the merge; brush
    // strokes are marked as such a path on the way.
    if (d->m_drawingMotionPath) {
        if (obj->GetType() == ObjectType::BrushStroke)
            obj->setOtherParams(QStringLiteral("drawLineForPath"), QStringLiteral("true"));
        return;
    }
    mergeDrawLineForPath(obj, 2);
}

void CVDMainWindow::onCursorChanged(IVdPage *, const QVariantMap &cursor)
{
    // A map without the entry passes on an empty name.
    setSelectionCursor(cursor.value(QStringLiteral("cursor_name")).toString());
}

// Each state code refreshes just the part of the window it affects; codes not listed are ignored.
void CVDMainWindow::OnObjectStateChanged(CBaseObject *obj, ObjectState::Code code, const QString &)
{
    CVDRootObject *object = obj;
    switch (code) {
    case ObjectState::Moved:
        notifyPositionChanged(object);
        break;
    case ObjectState::Style:
        emit updateOpacity();
        if (d->m_layerController && object)
            d->m_layerController->setLayerStyle(d->m_layerController->getIndexByObjId(idOf(object)), object);
        // Effect layers have parameters of their own on display, so they send one more signal.
        if (object && object->GetType() == ObjectType::EffectLayer)
            emit notifyEffectLayerParamChanged();
        // Opacity and style show on the page thumbnails as well; they repaint once a frame.
        if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr)
            emit notifyUpdatePageScene(document->getCurrentPageIndex());
        break;
    case ObjectState::Pixels:
        updateAttributeHistogram();
        break;
    case ObjectState::TreeChanged:
        updateObjectList(true, false);
        break;
    default:
        break;
    }
}

// The three setters switch on modes 0, 1 and 2 of the current page. They share one mode value, so
// the latest call's value replaces the one before, and none of them turns another mode off.
void CVDMainWindow::SetPageModeOne(IVdPage *, qintptr value)
{
    if (IVdPage *page = GetCurrentPage()) {
        page->setMode(0, true);
        page->setModeValue(value);
    }
}

void CVDMainWindow::SetPageModeTwo(IVdPage *, qintptr value)
{
    if (IVdPage *page = GetCurrentPage()) {
        page->setMode(1, true);
        page->setModeValue(value);
    }
}

void CVDMainWindow::SetPageModeThree(IVdPage *, qintptr value)
{
    if (IVdPage *page = GetCurrentPage()) {
        page->setMode(2, true);
        page->setModeValue(value);
    }
}

// Switches off all three modes and resets their shared value, whichever of them was on.
void CVDMainWindow::ClearPageModes()
{
    if (IVdPage *page = GetCurrentPage()) {
        for (int mode = 0; mode < 3; ++mode)
            page->setMode(mode, false);
        page->setModeValue(0);
    }
}

void CVDMainWindow::OnDocumentChanged(IDocument *, DocumentChange::Code code, const QString &)
{
    if (code != DocumentChange::PageShown || !d->m_framework)
        return;
    IDocument *document = d->m_framework->getCurrentDocument();
    // A value that was not set reads as a null image, so the thumbnail is made the first time a
    // page is shown and kept afterwards.
    if (document && document->getValue(QStringLiteral("OriginalThumbnail")).value<QImage>().isNull())
        createOriginalThumbnail();
}

void CVDMainWindow::GetGuidePositionText(int axis, double *pos, QString *text)
{
    // Without a drawing panel both outputs keep what the caller put in them.
    if (CDrawPanel *panel = getDrawPanel())
        panel->getGuidePositionText(axis, pos, text);
}

// Tries to read a stroke as a known shape. Kind, points and score are filled by recognizeObject()
// and go to the painter controller only if it succeeds; a flag other than 0 skips the attempt.
void CVDMainWindow::onStrokeRecognize(IVdPage *, CVDRootObject *obj, int flag, const QVector<QPointF> &stroke)
{
    if (flag != 0 || !obj || !d->m_painterController || !d->m_framework)
        return;
    int kind = 0;
    QVector<QPointF> shape;
    double score = 0;
    // The document travels as a plain void pointer inside the variant, so the receiver has to take
    // it out as void pointer too.
    if (d->m_framework->recognizeObject(obj->GetPage(), kind, shape, score, stroke))
        d->m_painterController->recognisedShape(QVariant::fromValue<void *>(obj->getDocument()), true, kind, shape,
                                             score, 0);
}

// Refreshes the layer images and the page thumbnail. With an id only that object's images are
// updated; an empty id means the selection, and "0" is passed on when nothing is selected.
void CVDMainWindow::updatePageScene(const QString &objId)
{
    QString id = objId;
    if (id.isEmpty()) {
        CVDRootObject *selected = getSelectedObject();
        if (selected && selected->GetType() == ObjectType::Group)
            selected->doSelected(true, false);
        else if (selected && selected->GetType() == ObjectType::Image)
            emit updateOpacity();
        id = selected ? idOf(selected) : QStringLiteral("0");
    }
    if (d->m_layerController)
        d->m_layerController->updateLayerImages(id);
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    CMultiPageController *pages = multiPageController();
    // A page count that differs from the model means pages came or went, so the list is rebuilt
    // before the signal below names a page by its index.
    if (pages && pages->getMultiPageModel() && document->getPageCount() != pages->getMultiPageModel()->length())
        initPageRatioList();
    emit notifyUpdatePageScene(document->getCurrentPageIndex());
}

void CVDMainWindow::slotMouseRelease()
{
    // The view can still send signals while the window closes, when the objects used below may be
    // going away.
    if (g_mainWindowClosing)
        return;
    notifyPositionChanged(getSelectedObject());
    QPoint cursor = QCursor::pos();
    updateRulerPos(cursor);
}

void CVDMainWindow::slotScrollValueChanged()
{
    if (g_mainWindowClosing)
        return;
    // Scrolling moves the scene under a resting cursor, so the ruler position has to be worked out
    // again although the mouse did not move.
    QPoint cursor = QCursor::pos();
    updateRulerPos(cursor);
}
