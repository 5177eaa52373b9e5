// The image-select tool: entering it, the selection-shape popup, the page's selection
// object, and shapes or Bezier paths turned into selections and custom masks; where an
// image-select record goes (the engine's tool settings, the page's selection object, the
// selected image, the painter brush) and the stored tool records; read-only questions
// about the selection, and undo and redo.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBoxQueue.h"
#include "WindowNames.h"

#include "ObjectEditing.h"
#include "CVDMsgBox.h"

#include "CBaseObject.h"
#include "CLayerController.h"
#include "CObjectHelper.h"
#include "CPopupTool.h"
#include "CToolSettings.h"
#include "CUndoRedo.h"
#include "CVDAppSetting.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "MainWindowPanelHost.h"

#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// Both delayed shape steps of doInsertSelection share this wait, so a shape reaches the selection
// object from the event loop and not inside the call that asked for it.
constexpr int ShapeStepDelayMs = 200;
// Distance from the pointer to the popup's top left corner, applied rightwards and upwards in
// showSelectionPopup.
constexpr int kPopupGap = 12;

const QString kSelect = QStringLiteral("select");
const QString kType = QStringLiteral("type");
const QString kShape = QStringLiteral("shape");
// The engine string that holds the current shape key, or "move" once that action was asked for.
// doInsertSelection and setParamForImageSelect write it; restoreSelectionParams and
// getSelectionSubType read it.
const QString kKeySelection = QStringLiteral("key_selection");

// The page's selection object when the step runs, or null once the page is gone.
CVDRootObject *selectionOf(const QPointer<QObject> &page)
{
    // The cast gives null for a null pointer as well as for an object that is no page, so one test
    // covers both.
    IVdPage *p = dynamic_cast<IVdPage *>(page.data());
    return p ? p->getSelectionObject() : nullptr;
}

bool takesNoLayerStyle(int type)
{
    return type == ObjectType::EducationObject || type == ObjectType::Unlockable;
}

// A history step moves objects without the canvas's own input: the selection frames are
// drawn again over the whole page.
void repaintPage(IVdPage *page)
{
    if (QGraphicsScene *scene = page ? page->getScene() : nullptr)
        scene->update();
}

} // namespace

// Puts the engine on the selection tool, lets go of a selected object that is no image, makes sure
// the page has a selection object and schedules the shape for it. With generate_polygon the stored
// parameters are not restored and the selection signals stay silent. shapetype and offSignal
// matter only to notifySelectToolTypeClicked. Without a page it stops after the engine and the
// object have been dealt with, before its own signals.
void CVDMainWindow::doInsertSelection(const QString &shapekey, bool generate_polygon, const QString &shapetype,
                                      bool offSignal)
{
    d->m_selectionShapeKey = shapekey;
    if (d->m_framework) {
        d->m_framework->setCurrentTool(ToolCode::Selection, true);
        d->m_framework->setStringValue(kKeySelection, shapekey);
        if (generate_polygon) {
            d->m_framework->setStringValue(QStringLiteral("selection_last"),
                                        d->m_framework->getStringValue(kKeySelection));
            d->m_framework->setStringValue(QStringLiteral("current_shape"), QStringLiteral("polygon"));
        } else {
            d->m_framework->setStringValue(QStringLiteral("current_shape"), QStringLiteral("none"));
        }
    }
    // An empty key names no shape yet: the popup offers the choice, and the delayed steps further
    // down are skipped.
    if (shapekey.isEmpty())
        showMoreSelection(QStringLiteral("SELECTION"));
    CVDRootObject *selected = getSelectedObject();
    bool deselected = false;
    IVdPage *page = GetCurrentPage();
    if (selected && selected->GetType() != ObjectType::Image) {
        // Let go through the page, so that the tool's press finds nothing chosen and works on
        // the picture under it rather than offering to turn this object into one.
        if (page) {
            // Only this object leaves the page's list; whatever else was selected is put back as
            // it was.
            QList<CVDRootObject *> kept = page->getSelectedObjects();
            kept.removeAll(selected);
            page->setSelection(kept);
        }
        // The graphics item has a selected flag of its own, which is cleared besides the page's
        // list.
        if (QGraphicsItem *item = selected->GetGraphicsItemPtr())
            item->setSelected(false);
        deselected = true;
    }
    if (!page)
        return;
    // The delayed steps hold the page weakly and look its selection object up when they run.
    const QPointer<QObject> pageGuard(dynamic_cast<QObject *>(page));
    // A page gets its selection object on first use and keeps it for later calls. The new object
    // is given the page's size and position before the page receives it, so it covers the whole
    // page from the start.
    if (!page->getSelectionObject()) {
        CVDRootObject *selection =
            d->m_framework ? d->m_framework->createObject(ObjectType::Image, ObjectSubType::SelectionImage, false, page) : nullptr;
        if (selection) {
            const QRectF rect = page->getPageRect();
            selection->setSize(rect.size(), false, true);
            selection->setPos(rect.topLeft(), false);
            page->setSelectionObject(selection);
        }
        doAfterToolChanged(ToolCode::Selection);
        // The first shape goes through setImageSelectShape, so it also lands in the tool settings
        // and the stored selection record. Having the window as the timer's context drops the step
        // if the window is destroyed first.
        if (!shapekey.isEmpty())
            QTimer::singleShot(ShapeStepDelayMs, this, [this, pageGuard, shapekey] {
                if (pageGuard)
                    setImageSelectShape(shapekey);
            });
    } else if (!shapekey.isEmpty()) {
        // Here the record goes straight to the selection object, past the tool settings and the
        // stored record. The object is looked up when the timer fires, because the page may have
        // gone or changed it during the wait.
        QTimer::singleShot(ShapeStepDelayMs, this, [this, pageGuard, shapekey] {
            if (CVDRootObject *selection = selectionOf(pageGuard))
                setSelectObjParam(selection, {{kType, kSelect}, {kShape, shapekey}});
        });
    }
    if (!generate_polygon) {
        restoreSelectionParams();
        emit objectSelectionChanged(QStringLiteral("selection"));
        emit notifySelectionClicked(shapekey);
        // The object let go above changed what is selected, so listeners are told only in that
        // case.
        if (deselected)
            emit notifyObjectSelected(true);
    }
    if (!shapetype.isEmpty() && !offSignal)
        emit notifySelectToolTypeClicked(shapetype, shapekey);
    notifyCurrentToolChanged(QStringLiteral("selection"));
}

// Sends the stored selection record again when the tool is entered, so that the selection object
// gets the settings used last. Nothing is sent until a first record has been stored; the closing
// signal goes out either way.
void CVDMainWindow::restoreSelectionParams()
{
    if (d->m_toolParams.contains(QStringLiteral("selection"))) {
        // The "move" action is never part of the stored record, only of the engine's key, so it
        // has to be recognised here and sent as an action of its own.
        if (d->m_framework && d->m_framework->getStringValue(kKeySelection) == QLatin1String("move")) {
            setParamForImageSelect({{kType, kSelect}, {kAction, QStringLiteral("move")}});
        } else {
            QVariantMap record = d->m_toolParams.value(QStringLiteral("selection")).toMap();
            // The stored record still carries the last action, as setToolParam merges and never
            // removes keys. Blanking it keeps a one-time step from running again: after a
            // "reverse", restoring the record as it stands would ask for a second reversal.
            record.insert(kAction, QString());
            setParamForImageSelect(record);
        }
    }
    emit notifySelectionOperateChanged();
}

// Works out, in window coordinates, where the popup belongs for each tool type. With a ratio of 1
// and a top of 0, y0 is 16 and SELECTION gives (50, 74), LASSO (50, 122), POLYGON (50, 170),
// ADJUSTPEN (50, 362) and DEFORMTOOL (50, 622). An unknown type keeps g at 0 and gives (50, 26).
QPoint CVDMainWindow::selectionPopupPoint(const QString &tooltype)
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const double r = setting->getObjectWidthRatio();
    const int top = setting->workArea().value(QStringLiteral("top")).toInt();
    const int y0 = int(r * 16 + int(r * top));
    // The casts cut off fractions at each stage, so regrouping the terms can shift the result: at
    // a ratio of 1.1, int(r * 48) * 7 is 364 while int(r * 336) would be 369.
    int g = 0;
    if (tooltype == QLatin1String("SELECTION"))
        g = int(r * 48);
    else if (tooltype == QLatin1String("LASSO"))
        g = int(r * 96);
    else if (tooltype == QLatin1String("POLYGON"))
        g = int(r * 144);
    else if (tooltype == QLatin1String("ADJUSTPEN"))
        g = int(r * 48) * 7;
    else if (tooltype == QLatin1String("DEFORMTOOL"))
        g = int(r * 20 + int(r * 48) * 12);
    return QPoint(int(r * 50), int(r * 10 + (g + y0)));
}

void CVDMainWindow::showMoreSelection(const QString &tooltype)
{
    // These two types open only if checkSelectObject agrees; the other types need nothing
    // selected.
    if ((tooltype == QLatin1String("ADJUSTPEN") || tooltype == QLatin1String("DEFORMTOOL")) && !checkSelectObject(true))
        return;
    showSelectionPopup(tooltype, selectionPopupPoint(tooltype));
    notifyCurrentToolChanged(QStringLiteral("selection"));
}

void CVDMainWindow::showSelectionPopup(const QString &tooltype, const QPoint &windowPoint)
{
    CPopupTool *popup = CPopupTool::getInstance(this, MainWindowPanelHost::of(this));
    if (!popup)
        return;
    popup->setToolType(tooltype);
    // Beside the pointer that asked (a corner arrow of the bar), else where the bar's
    // button would be; whole on the screen either way.
    const QPoint cursor = QCursor::pos();
    // A pointer at (300, 200) inside the window puts the popup at (312, 188). windowPoint counts
    // only when the pointer is outside the window, and must be in window coordinates because it is
    // mapped from there.
    QPoint at = rect().contains(mapFromGlobal(cursor)) ? cursor + QPoint(kPopupGap, -kPopupGap)
                                                        : mapToGlobal(windowPoint);
    // A point on no screen gives null, and the popup then goes to that point unclamped.
    if (const QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        // Keeps the far edge visible too: on an area from 0 to 1919 with a popup 200 wide, an x of
        // 1900 becomes 1719.
        at.setX(qBound(area.left(), at.x(), area.right() - popup->width()));
        at.setY(qBound(area.top(), at.y(), area.bottom() - popup->height()));
    }
    popup->move(at);
    popup->show();
}

// Takes the choice made for a tool type and announces it with that type's signal. The SELECTION,
// LASSO and POLYGON types also apply the shape through setImageSelectShape, while the other two
// only announce it, apart from "liquefy".
void CVDMainWindow::onDoSelectionShapeChanged(const QString &tooltype, const QString &toolname,
                                              const QString &shapekey, const QString &iconurl)
{
    if (tooltype == QLatin1String("ADJUSTPEN") || tooltype == QLatin1String("DEFORMTOOL")) {
        // Repeats this whole call, check included. The strings are captured by value because the
        // parameters are references that may be gone by the time it runs.
        const auto again = [this, tooltype, toolname, shapekey, iconurl] {
            onDoSelectionShapeChanged(tooltype, toolname, shapekey, iconurl);
        };
        if (!checkSelectedImageObject(true, again))
            return;
    }
    if (tooltype == QLatin1String("SELECTION")) {
        emit notifySelectionShapeChanged(shapekey, toolname, iconurl);
        emit notifySelectionClicked(shapekey);
        setImageSelectShape(shapekey);
    } else if (tooltype == QLatin1String("LASSO")) {
        emit notifyLassoChanged(shapekey, toolname, iconurl);
        setImageSelectShape(shapekey);
    } else if (tooltype == QLatin1String("POLYGON")) {
        emit notifyPolygonChanged(shapekey, toolname, iconurl);
        setImageSelectShape(shapekey);
    } else if (tooltype == QLatin1String("ADJUSTPEN")) {
        emit notifyAdjustPenTypeChanged(shapekey, toolname, iconurl);
        emit notifyAdjustPenClicked(shapekey);
    } else if (tooltype == QLatin1String("DEFORMTOOL")) {
        emit notifyDeformToolChanged(shapekey, toolname, iconurl, false);
        // Only this deform tool switches image editing on from here; other keys stop at the signal
        // above.
        if (shapekey == QLatin1String("liquefy")) {
            doActivateImageEditing(true);
            emit notifyTransformClicked(shapekey);
        }
    }
}

// Returns true only if the user has been told that the selection is empty. That takes a successful
// bounds query with both a null mask and an empty rectangle; with no selected object, or a failed
// query, it returns false and shows nothing.
bool CVDMainWindow::showEmptySelection()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return false;
    QImage mask;
    QRect rect;
    if (obj->getObjectSelectionBouding(mask, rect) && mask.isNull() && rect.isEmpty()) {
        CVDMsgBoxQueue::instance()->ask(
            {ObjectEditing::translated("IDS_MSGBOX_INFO_TITLE", "info"),
             ObjectEditing::translated("IDS_TEXT_SELECTION_IS_EMPTY", "selection is empty!"), CVDMsgBox::ButtonsOk,
             CVDMsgBox::IconWarning});
        return true;
    }
    return false;
}

QString CVDMainWindow::getSelectionSubType()
{
    return d->m_framework ? d->m_framework->getStringValue(kKeySelection) : QString();
}

QVariantMap CVDMainWindow::getParamForImageSelect()
{
    return d->m_framework ? d->m_framework->getValue(QStringLiteral("select_tool")).toMap() : QVariantMap();
}

// A region counts only while one of the three selection actions is current, as last recorded by
// setToolType. With another tool active the answer is false even if the page still has a region.
bool CVDMainWindow::hasSelectionRegion()
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *selection = page ? page->getSelectionObject() : nullptr;
    return selection && selection->hasSelectionRegion()
        && (d->m_curAction == SELECTION || d->m_curAction == LASSO || d->m_curAction == POLYGON);
}

// Records the action that hasSelectionRegion later checks, ends text editing and announces the
// tool. Only the Select case also switches the engine's tool; a tool code without a case here is
// announced to nobody.
void CVDMainWindow::setToolType(int action, int toolCode, const QString &)
{
    d->m_curAction = action;
    // A document left with the loupe comes back zooming in; any other leaves the loupe.
    if (action != LOUPE)
        d->m_loupeMode = 0;
    else if (d->m_loupeMode == 0)
        d->m_loupeMode = LoupeZoomIn;
    CObjectHelper *helper = CObjectHelper::instance();
    // Text editing ends before the new tool is announced, so listeners do not meet an object still
    // being edited.
    if (CVDRootObject *text = helper->singleSelectedObject())
        helper->stopTextEditing(text);
    switch (toolCode) {
    case ToolCode::Select:
        if (d->m_framework)
            d->m_framework->setCurrentTool(ToolCode::Select, false);
        emit toolTypeChanged(QStringLiteral("tool_select_item"));
        break;
    case ToolCode::Hand:
        emit toolTypeChanged(QStringLiteral("tool_grab"));
        break;
    case ToolCode::Selection:
        emit toolTypeChanged(QStringLiteral("tool_selection"));
        break;
    case ToolCode::Brush:
        emit toolTypeChanged(QStringLiteral("tool_painter_brush"));
        break;
    case ToolCode::Eraser:
        emit toolTypeChanged(QStringLiteral("tool_painter_eraser"));
        break;
    default:
        break;
    }
}

// "cancel" is one of the stored actions, so it enters the stored record before it reaches the
// page's selection object; restoreSelectionParams blanks it again later.
void CVDMainWindow::closeSelection()
{
    setParamForImageSelect({{kType, kSelect}, {kAction, QStringLiteral("cancel")}});
}

// Turns the outline of a math object, Bezier paths included, into a list of scene points. An empty
// list means there is no usable outline, which callers take as the sign to stop.
QVariantList CVDMainWindow::shapeOutlinePoints(CVDRootObject *obj)
{
    QVariantList points;
    if (!obj || obj->GetType() != ObjectType::MathObject || !obj->GetGraphicsItemPtr())
        return points;
    // Shapes other than Bezier paths have their handles brought up to date before the path is
    // read.
    if (obj->GetSubType() != ObjectType::BezierPen)
        obj->updataHandlePosition();
    // The outline in the object's frame, placed on the page (a Bezier path's too).
    const QPainterPath path = obj->GetGraphicsItemPtr()->sceneTransform().map(obj->getClientPath());
    if (path.isEmpty())
        return points;
    // n + 1 points along the outline by length; an outline shorter than 1 gives two.
    const int n = qMax(1, int(path.length()));
    // The points lie about one scene unit apart: a length of 250.7 gives n = 250 and 251 points,
    // from 0 to 1 in steps of 1/250. Both ends are included.
    for (int i = 0; i <= n; ++i)
        points.append(path.pointAtPercent(double(i) / n));
    return points;
}

void CVDMainWindow::createSelectionByShapeOrBezierpen()
{
    // Tool and outline are both read before doInsertSelection, which switches the engine to the
    // selection tool and takes the shape out of the page's selection. Read afterwards, the tool to
    // return to and the source object would be lost.
    const int tool = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    const QVariantList points = shapeOutlinePoints(getSelectedObject());
    if (points.isEmpty())
        return;
    doInsertSelection(QStringLiteral("custom_shape"), false, QStringLiteral("bezierpen"), false);
    IVdPage *page = GetCurrentPage();
    // Looked up only after doInsertSelection, which creates the object on a page that had none.
    if (CVDRootObject *selection = page ? page->getSelectionObject() : nullptr)
        selection->SetSpecialProperty(203,
                                      objectParamBlock({{kType, QStringLiteral("create_selection")},
                                                        {QStringLiteral("points"), points}}),
                                      false);
    // Drawing goes on with the Bezier pen if that was the tool at the start; from any other tool
    // the engine ends on Sign.
    if (d->m_framework)
        d->m_framework->setCurrentTool(tool == ToolCode::BezierPen ? ToolCode::BezierPen : ToolCode::Sign, true);
}

// Builds the selection first, since "create_mask" works from the selection. The presence of
// "msgbox" alone chooses the kind of notice; its value is not looked at.
void CVDMainWindow::createCustomMaskByShapeOrBezierpen()
{
    createSelectionByShapeOrBezierpen();
    setParamForImageSelect(
        {{kAction, QStringLiteral("create_mask")}, {kType, kSelect}, {QStringLiteral("msgbox"), QStringLiteral("info")}});
}

using ObjectEditing::translated;

// Routes one image-select record. Types other than "select" go to the painter brush or the
// selected image; for "select" the action decides between the page's selection object, a copy, a
// mask and the selected image. False means that the record needed a selected image, or a page, and
// there was none.
bool CVDMainWindow::setParamForImageSelect(const QVariantMap &params)
{
    // Remembered and merged into the tool settings before any routing, so a record that is refused
    // below still leaves its trace in both.
    d->m_lastImageSelectParams = params;
    const QString type = params.value(QStringLiteral("type")).toString();
    CVDRootObject *selected = getSelectedObject();
    if (d->m_framework) {
        if (CToolSettings *settings = d->m_framework->getToolSettings())
            settings->mergeImageSelectParams(params);
    }
    if (type != QLatin1String("select")) {
        if (type == QLatin1String("graffito")) {
            if (d->m_framework)
                d->m_framework->setCurrentTool(ToolCode::AdjustPen, false, nullptr);
            doActivateImageEditing(true);
            const QString penType = params.value(QStringLiteral("pen_type")).toString();
            // Pens drawn by the painter are finished by handleBrightBrush and need no selected
            // image; the others go on to the selected image below.
            if (isUsePainterForAdjustPen(penType)) {
                handleBrightBrush(params, penType);
                return true;
            }
            // Asked again because the steps since the first switch may have left another tool
            // current, and these pens need AdjustPen.
            if (d->m_framework && d->m_framework->getCurrentTool() != ToolCode::AdjustPen)
                d->m_framework->setCurrentTool(ToolCode::AdjustPen, false, nullptr);
        }
        if (selected && selected->GetType() == ObjectType::Image) {
            setSelectObjParam(selected, params);
            return true;
        }
        return false;
    }

    const QString action = params.value(QStringLiteral("action")).toString();
    // Actions whose record is kept for restoreSelectionParams and then passed to the page's
    // selection object. The empty string covers records without an action, such as the plain shape
    // from setImageSelectShape. The strings are compared exactly as spelled here.
    static const QStringList storedActions{QString(), QStringLiteral("cancel"), QStringLiteral("reverse"),
                                           QStringLiteral("canvs_crop"), QStringLiteral("inflate_selection"),
                                           QStringLiteral("feather_selection")};
    if (action == QLatin1String("move")) {
        // Kept in the engine's key and not in the stored record; restoreSelectionParams looks for
        // it there. The record then goes on to the page's selection object.
        if (d->m_framework)
            d->m_framework->setStringValue(QStringLiteral("key_selection"), QStringLiteral("move"));
    } else if (storedActions.contains(action)) {
        setToolParam({{QStringLiteral("selection"), params}});
    } else if ((action == QLatin1String("duplicate") && !selected) || action == QLatin1String("union_copy")) {
        CVDAppSetting *settings = CVDAppSetting::GetInstance();
        // The setting is off only while the region is copied, and its earlier value is put back
        // afterwards. A "duplicate" with an object selected does not come here but goes to that
        // object if it is an image.
        const bool addSelected = settings->getAddObjSelected();
        settings->setAddObjSelected(false, false);
        copySelectionRegion(true);
        settings->setAddObjSelected(addSelected, false);
        return true;
    } else if (action == QLatin1String("create_mask")) {
        const bool made = createCustomMaskFromSelection();
        // Without "msgbox" the notice passes by itself, with no button to press.
        showMessageDialog(translated("IDS_MSGBOX_INFO_TITLE", "tip"),
                          made ? translated("IDS_CREATE_CUSTOM_MASK_SUCCESS", "Custom mask created.")
                               : translated("IDS_CREATE_CUSTOM_MASK_FAIL", "Could not create the custom mask."),
                          params.contains(QStringLiteral("msgbox")) ? QStringLiteral("info") : QStringLiteral("toast"));
        // True means the request was dealt with, even when no mask could be made; the notice tells
        // the user which it was.
        return true;
    } else {
        // The remaining actions change the selected image itself. Without one they are refused,
        // and only "delete" explains this to the user.
        if (selected && selected->GetType() == ObjectType::Image) {
            setSelectObjParam(selected, params);
            return true;
        }
        if (action == QLatin1String("delete"))
            CVDMsgBoxQueue::instance()->ask({translated("IDS_MSGBOX_WARN_TITLE", "Title"),
                                             translated("IDS_PLEASE_SELECT_IMAGE", "Please select one image"),
                                             CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return false;
    }

    // Reached by "move" and the stored actions. With a page but no selection object the answer is
    // still true, as the record has been kept for later.
    IVdPage *page = GetCurrentPage();
    if (!page)
        return false;
    if (CVDRootObject *selection = page->getSelectionObject())
        setSelectObjParam(selection, params);
    return true;
}

// Merges each tool's changes into its stored record key by key. A stored {shape: a, action:
// reverse} given {action: cancel} becomes {shape: a, action: cancel}; a tool without a record
// starts from an empty one.
void CVDMainWindow::setToolParam(const QVariantMap &records)
{
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        QVariantMap stored = d->m_toolParams.value(it.key()).toMap();
        const QVariantMap changes = it.value().toMap();
        for (auto change = changes.cbegin(); change != changes.cend(); ++change)
            stored.insert(change.key(), change.value());
        d->m_toolParams.insert(it.key(), stored);
    }
}

void CVDMainWindow::setImageSelectShape(const QString &shapeKey)
{
    setParamForImageSelect({{QStringLiteral("type"), QStringLiteral("select")}, {QStringLiteral("shape"), shapeKey}});
}

// Compares the selection with the layer list and then with the locks. Groups are replaced by their
// children for the count only; the lock tests use the selection as it stands.
bool CVDMainWindow::selectObjCanDelete()
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_layerController)
        return false;
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    QList<CVDRootObject *> expanded;
    for (CVDRootObject *object : selected) {
        QList<CVDRootObject *> members;
        if (object && object->GetType() == ObjectType::Group)
            CLayerController::getChildObjects(object, members, true);
        else
            members.append(object);
        // A child can be selected together with its group, so repeats are dropped: a group of two
        // plus one of its own children counts as two, not three.
        for (CVDRootObject *member : qAsConst(members)) {
            if (!expanded.contains(member))
                expanded.append(member);
        }
    }
    const int rows = d->m_layerController->getCount();
    if (rows == 0 || rows < expanded.size() || selected.isEmpty())
        return false;
    // A single object is also refused when a parent is locked, which its own flag does not show;
    // for several objects isAnyLocked decides.
    if (selected.size() == 1) {
        CVDRootObject *object = selected.first();
        if (!object)
            return true;
        if (object->isLocked() || (object->GetType() == ObjectType::Group && CLayerController::isGroupLocked(object)))
            return false;
        return !d->m_layerController->getParentState(object, QStringLiteral("locked"), QStringLiteral("true"));
    }
    return !CLayerController::isAnyLocked(selected);
}

bool CVDMainWindow::isImageObjectMainSelected()
{
    CVDRootObject *object = mainLayerObject();
    return object && object->GetType() == ObjectType::Image;
}

// Three answers: -1 for no main object, 0 for another type, 1 for an image. Compare with 1, since
// -1 also counts as true in a condition; isImageObjectMainSelected folds the first two into false.
int CVDMainWindow::isImageObjectSelected()
{
    CVDRootObject *object = mainLayerObject();
    if (!object)
        return -1;
    return object->GetType() == ObjectType::Image ? 1 : 0;
}

// A null argument stands for the selected object. For an object with a parent, it or that parent
// must be an SVG object; a Bezier path counts only when it has no parent.
bool CVDMainWindow::isSvgType(CVDRootObject *pObj)
{
    CVDRootObject *object = pObj ? pObj : getSelectedObject();
    if (!object)
        return false;
    if (CVDRootObject *parent = object->parentObject())
        return object->GetType() == ObjectType::SvgObject || parent->GetType() == ObjectType::SvgObject;
    return (object->GetType() == ObjectType::MathObject && object->GetSubType() == ObjectType::BezierPen)
        || object->GetType() == ObjectType::SvgObject;
}

// Needs exactly one selected object, of a type that takes a style; none or several give false.
bool CVDMainWindow::isEnableLayerStyle()
{
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    return selected.size() == 1 && selected.first() && !takesNoLayerStyle(selected.first()->GetType());
}

// Reads the first selected object only; with nothing selected, or that object hidden, the map is
// empty.
QVariantMap CVDMainWindow::getLayerEffectsParameters()
{
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    CVDRootObject *object = selected.isEmpty() ? nullptr : selected.first();
    return object && object->isVisible() ? object->getOtherParams() : QVariantMap();
}

void CVDMainWindow::undo()
{
    // The magic pen's state is dealt with before the history moves, and the flag records that this
    // tool was current when undo was asked for.
    if (d->m_framework && d->m_framework->getCurrentTool() == ToolCode::AiMagicPen) {
        d->m_restoreAiMagicPenTool = true;
        setObjBeforeDoAiMagicPenEffect(true);
    }
    if (!d->m_framework)
        return;
    d->m_framework->undo();
    markDocumentChanged();
    repaintPage(GetCurrentPage());
    // Both states are asked for after the step, so listeners get the position just reached.
    emit undoredoStatusChanged(d->m_framework->canUndo(), d->m_framework->canRedo());
}

void CVDMainWindow::redo()
{
    if (!d->m_framework)
        return;
    d->m_framework->redo();
    markDocumentChanged();
    repaintPage(GetCurrentPage());
    emit undoredoStatusChanged(d->m_framework->canUndo(), d->m_framework->canRedo());
}

void CVDMainWindow::undoRedoToIndex(bool, int index)
{
    CUndoRedo *stack = CUndoRedo::GetInstance();
    if (!stack)
        return;
    // Moves the history in whichever direction the index lies: from 5, an index of 2 undoes and 8
    // redoes. At the current index the history stays put, but the page is still repainted and the
    // document marked as changed.
    if (index < stack->index())
        stack->undoToIndex(index);
    else if (index > stack->index())
        stack->redoToIndex(index);
    repaintPage(GetCurrentPage());
    markDocumentChanged();
}
