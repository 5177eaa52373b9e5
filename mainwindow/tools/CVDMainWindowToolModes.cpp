// Tools family: the tool-mode machine. QML sets the action, then calls the tool's
// selection method; a tool that can refuse is entered with the record protocol
// (recordCurentMode, setAction, the method, resetRecordMode when it refused). What the
// tool commands share after a switch (cursor, the sign-or-bezier flag, deform handles),
// the adjust-pen list and the load-completion callbacks. Whether a tool may work on what
// is selected: a refusal is told before the answer; a fill layer may be turned into an
// image first when the user agrees.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "JsAnswer.h"

#include "CVDMsgBoxQueue.h"
#include "HeldObject.h"
#include "ToolTable.h"

#include "CAITaskScheduler.h"
#include "CBaseObject.h"
#include "CLayerController.h"
#include "CObjectData.h"
#include "CObjectHelper.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ShellImageUtil.h"

#include <QDebug>
#include <QGraphicsItem>
#include <QJSEngine>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QQmlEngine>

namespace {

constexpr int kAiMagicPenCursorSize = 50;

// Kept apart from the size handles because checkAndSetDeformHandles switches it off whatever the
// mode is.
constexpr int kRotationHandle = 2;
constexpr int kFirstSizeHandle = 20;
constexpr int kLastSizeHandle = 27;

// The size handles 20 to 27 each deform mode keeps on.
QList<int> enabledHandles(const QString &mode)
{
    // Handles left out of the returned list are switched off by checkAndSetDeformHandles. A mode
    // not named here yields an empty list.
    if (mode == QLatin1String("deform"))
        return {20, 21, 23, 26};
    if (mode == QLatin1String("free_stretch"))
        return {20, 21, 22, 23, 24, 25, 26, 27};
    if (mode == QLatin1String("horizontal_stretch"))
        return {22, 27};
    if (mode == QLatin1String("vertical_stretch"))
        return {24, 25};
    return {};
}

// Must name the same modes as enabledHandles. A mode accepted here without a list there would have
// all eight size handles switched off.
bool isDeformMode(const QString &mode)
{
    return mode == QLatin1String("deform") || mode == QLatin1String("free_stretch")
        || mode == QLatin1String("horizontal_stretch") || mode == QLatin1String("vertical_stretch");
}

// One pen as plain literals, so the table needs no translator when it is built. The text pairs are
// an id and its English fallback, resolved later by buildAdjustPenModel, where family becomes
// "type" and key becomes "erase_type".
struct AdjustPenRow {
    const char *activeIcon;
    const char *icon;
    const char *toolTextId;
    const char *toolText;
    const char *family;
    const char *key;
    const char *tipTextId;
    const char *tipText;
};

// The order of the rows is the order in the model, and the first row is the one that starts out
// checked.
const AdjustPenRow AdjustPens[] = {
    {"active_graffiti_shiatsu.svg", "graffiti_shiatsu.svg", "IDS_SELECT_ACUPRESSSUREPEN", "acupressure pen", "graffito",
     "finger", "IDS_SELECT_ACUPRESSSURE", "acupressure"},
    {"active_graffiti_brighten.svg", "graffiti_brighten.svg", "IDS_SELECT_BRIGHTENPEN", "bright pen", "graffito",
     "bright", "IDS_SELECT_BRIGHTEN", "bright"},
    {"active_graffiti_darken.svg", "graffiti_darken.svg", "IDS_SELECT_DARKENPEN", "darken pen", "graffito", "dark",
     "IDS_SELECT_DARKEN", "darken"},
    {"blur_2x.svg", "blur_2x.svg", "IDS_MODEL_EFFECT_BLUR_PEN", "blur pen", "graffito", "blur_filter",
     "IDS_MODEL_EFFECT_BLUR", "blur"},
    {"sharpen_2x.svg", "sharpen_2x.svg", "IDS_MODEL_EFFECT_SHARPEN_PEN", "sharpen brush", "graffito", "sharp_filter",
     "IDS_MODEL_EFFECT_SHARPEN", "sharp"},
    {"active_graffiti_clone.svg", "graffiti_clone.svg", "IDS_SELECT_CLONEPEN", "clone pen", "graffito", "clone",
     "IDS_SELECT_CLONE", "clone"},
    {"active_graffiti_select.svg", "graffiti_select.svg", "IDS_SELECT_SELECTPEN", "selection pen", "graffito", "select",
     "IDS_SELECT_SELECT", "select"},
    {"active_graffiti_eraser.svg", "graffiti_eraser.svg", "IDS_SELECT_ERASERPEN", "erase pen", "graffito", "erase",
     "IDS_OBJECT_PHOTO_ERASER", "erase"},
    {"active_graffiti_restore.svg", "graffiti_restore.svg", "IDS_OBJECT_PHOTO_RECOVERY_PEN", "recovery pen", "erase",
     "restore", "IDS_OBJECT_PHOTO_RECOVERY", "recovery"},
    {"active_graffiti_clean.svg", "graffiti_clean.svg", "IDS_SELECT_CLEAN_PEN", "clean pen", "erase", "clean",
     "IDS_SELECT_CLEAN", "clean"},
};


QString lookup(const char *id, const char *fallback = "")
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

QString infoTitle()
{
    return lookup("IDS_MSGBOX_INFO_TITLE", "info");
}

// English wording for the messages the language files may not carry.
const char SelectObjectText[] = "Please select an object first.";
const char OneLayerText[] = "This tool works on one layer at a time. Please select a single layer.";
const char AdjustmentLayerText[] = "This tool cannot be used on an adjustment or fill layer.";
const char FillLayerText[] = "This tool cannot be used on a fill layer. Convert the layer into an image?";
const char UnselectedText[] = "This function requires an image object to be selected, please confirm.";
const char ConvertObjectText[] = "This function works on images. Convert the selected object into an image?";

// Decides whether a Painting tool offers a conversion or refuses: 1008 leads to the question, 1007
// to the notice. padToolCheck uses the same split for the main layer.
bool isFillLayer(int effectType)
{
    return effectType == 1004 || effectType == 1005 || effectType == 1008;
}

bool oneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// An unknown tool name has no row and matches no check, so a new tool escapes the effect-layer
// rules until the table lists it.
bool checks(const QString &tool, ToolTable::Check check)
{
    const ToolTable::Row *row = ToolTable::byCheckName(tool);
    return row && row->check == check;
}

// The one layer a person means when none is chosen: the object the canvas shows selected,
// else the layer the brush made and paints on.
CVDRootObject *soleCandidate(IVdPage *page, CVDGraphicsView *view)
{
    // The canvas's own selection flags are read here, not the page's selected list, which the
    // caller has already found empty. Two flagged objects give nullptr, since neither can be
    // preferred.
    const QList<CVDRootObject *> objects = page->getObjects();
    QList<CVDRootObject *> shown;
    for (CVDRootObject *object : objects) {
        QGraphicsItem *item = object->GetGraphicsItemPtr();
        if (item && item->isSelected())
            shown.append(object);
    }
    if (!shown.isEmpty())
        return shown.size() == 1 ? shown.first() : nullptr;
    CVDRootObject *painted = view ? view->getPainterObject() : nullptr;
    // All three conditions must hold: a painter object exists, it is on this page, and its data
    // marks it as a painter layer. Otherwise there is no candidate and adoptSoleLayer changes
    // nothing.
    return painted && objects.contains(painted) && painted->getObjectData().painterLayer ? painted : nullptr;
}

} // namespace

void CVDMainWindow::setAction(int act)
{
    // A tool chosen on the left bar, even the one in use, ends a canvas cutting not cut.
    if (IVdPage *page = GetCurrentPage(); page && page->isCanvasCutting())
        leaveCanvasCutting();
    // Any other tool leaves the loupe: its clicks would zoom instead of paint.
    if (act != LOUPE)
        d->m_loupeMode = 0;
    // This test stands after the cutting and loupe steps on purpose: choosing the current tool
    // again must still end those, but should not stop text editing or emit the signal.
    if (act == d->m_curAction)
        return;
    // Text editing is ended while the old action is still in force, before listeners hear of the
    // new one.
    CObjectHelper *helper = CObjectHelper::instance();
    if (CVDRootObject *text = helper->singleSelectedObject())
        helper->stopTextEditing(text);
    d->m_curAction = act;
    emit leftToolBarChanged(act);
}

QVariantMap CVDMainWindow::toolRow(int action) const
{
    return ToolTable::toVariant(ToolTable::byAction(action));
}

// There is one slot, not a stack, so a second record overwrites the first. Going from SELECT to a
// tool that refuses, this stores SELECT, setAction moves on, and resetRecordMode returns to
// SELECT.
void CVDMainWindow::recordCurentMode()
{
    d->m_recordedAction = d->m_curAction;
}

// Does nothing when the action did not change. Calling setAction anyway would still have side
// effects, since it ends canvas cutting and may clear the loupe before comparing actions.
void CVDMainWindow::resetRecordMode()
{
    if (d->m_recordedAction != d->m_curAction)
        setAction(d->m_recordedAction);
}

void CVDMainWindow::takeUpActionAgain(int action)
{
    // The refusal that stood for the question put the earlier tool back.
    if (d->m_curAction == action)
        return;
    // The tool in use now is recorded before the switch, so that if the repeated attempt is
    // refused again, resetRecordMode returns to this tool and not to an older record.
    recordCurentMode();
    setAction(action);
}

// Two independent steps. The page's painter object is dropped when an image is selected and the
// view has no painter, whatever the action; the framework tool and the cursor change only under
// SELECT with the loupe off.
void CVDMainWindow::doSelectObject()
{
    CVDRootObject *object = d->m_graphicsView ? getSelectedObject() : nullptr;
    if (object && object->GetType() == ObjectType::Image && !d->m_graphicsView->getPainterObject()) {
        if (IVdPage *page = GetCurrentPage())
            page->setPainterObject(nullptr, true);
    }
    if (d->m_curAction != SELECT || d->m_loupeMode != 0)
        return;
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    // The row is dereferenced directly, so the tool table must keep an entry for SELECT.
    setCustomCursor(QLatin1String(ToolTable::byAction(SELECT)->cursor), 0);
}

// With a selection, listeners get the selected objects; with none, the canvas panel is asked for.
// While the page shows its cutter and nothing is selected, neither signal is sent.
void CVDMainWindow::doSelect()
{
    doSelectObject();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    QList<CVDRootObject *> selected = page->getSelectedObjects();
    if (!selected.isEmpty()) {
        NotifySelectionChanged(selected);
        emit notifySelectTool();
        return;
    }
    if (page->isCutterShown())
        return;
    emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
    emit notifySelectTool();
}

// Only switches the panel. Unlike the other doSelect methods that name a panel, it does not go
// through doSelectObject, so the tool, cursor and painter stay as they are.
void CVDMainWindow::doSelectAdjustCanvas()
{
    emit objectSelectionChanged(QStringLiteral("adjustcanvas"));
}

void CVDMainWindow::doSelectAdjustImage()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("adjustimage"));
}

void CVDMainWindow::doSelectAnimation()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("animation"));
}

void CVDMainWindow::doSelectEdu()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("eduobj"));
}

void CVDMainWindow::doSelectFrame()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("frame"));
}

void CVDMainWindow::doSelectMagic()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("magic"));
}

void CVDMainWindow::doSelectSticker()
{
    doSelectObject();
    emit objectSelectionChanged(QStringLiteral("sticker"));
}

// The current directory is announced before the picture panel is asked for, so the folder notice
// comes first.
void CVDMainWindow::doSelectPicture()
{
    doSelectObject();
    notifyFolderChanged(d->m_curDirectory, false, QString());
    emit objectSelectionChanged(QStringLiteral("picture"));
}

// The action goes back to SELECT while the selection still stands, because setAction looks for a
// single selected object whose text editing it must stop; only then is the selection cleared.
void CVDMainWindow::doSelectClickNull()
{
    if (d->m_curAction != SELECT)
        setAction(SELECT);
    if (IVdPage *page = GetCurrentPage())
        page->clearSelection();
    emit objectSelectionChanged(QStringLiteral("clicknull"));
}

// Shared end of a tool switch. The painter is turned off and an open canvas cutting ended before
// currentToolChanged goes out, so listeners see the state after the cleanup.
void CVDMainWindow::notifyCurrentToolChangedImpl(const QString &toolName, bool switchPainterOff)
{
    // Tools that go on using the painter. Switching to "Graffiti" keeps it active, while
    // "transform" turns it off, provided the caller asked for that.
    static const QStringList keepPainter{QStringLiteral("filterPen"), QStringLiteral("Graffiti"),
                                         QStringLiteral("image"), QStringLiteral("grab")};
    if (switchPainterOff && !keepPainter.contains(toolName))
        deactivatePainter(true, true);
    // A tool chosen by a command ends a canvas cutting not cut, as one from the bar does.
    if (IVdPage *page = GetCurrentPage(); page && page->isCanvasCutting())
        leaveCanvasCutting();
    emit currentToolChanged(toolName);
    // The selection is read after the signal, so the handles are placed for whatever is selected
    // once the listeners have run.
    if (CVDRootObject *object = getSelectedObject())
        object->updataHandlePosition();
}

void CVDMainWindow::notifyCurrentToolChanged(const QString &toolName)
{
    notifyCurrentToolChangedImpl(toolName, true);
    // The pad controller's hidden page background is re-applied once that controller exists.
}

// Enters a deform tool under the record protocol: the caller has recorded the old action and set
// the new one. False means refused or waiting for the convert question; in both cases the earlier
// action is put back here.
bool CVDMainWindow::doSelectDeformTool(const QString &deformtype, bool bAutoTrigger)
{
    d->m_subToolName = deformtype;
    // Chosen again as it was chosen: under the action it was chosen with.
    const int action = d->m_curAction;
    // Everything is captured by value because the answer may arrive after this call has returned.
    // The action must be saved too, since resetRecordMode below changes the current one before a
    // Yes can bring the tool back.
    const auto again = [this, deformtype, bAutoTrigger, action] {
        takeUpActionAgain(action);
        doSelectDeformTool(deformtype, bAutoTrigger);
    };
    // The second check runs only if the first passes, so the user gets one message at most. For a
    // non-image object it puts the question and returns false; after a Yes, the repeat passes
    // here.
    if (!checkSelectObject(true) || !checkSelectedImageObject(true, again)) {
        resetRecordMode();
        return false;
    }
    emit objectSelectionChanged(QStringLiteral("transform"));
    notifyCurrentToolChanged(QStringLiteral("transform"));
    CVDRootObject *object = getSelectedObject();
    const bool isImage = object && object->GetType() == ObjectType::Image;
    // An automatic trigger skips the click signal and leaves the object's handles and transform
    // data as they were; the panel and tool switch still happen.
    if (!bAutoTrigger) {
        emit notifyDeformToolClicked(deformtype);
        if (isImage) {
            if (d->m_framework)
                d->m_framework->setStringValue(QStringLiteral("transform_tool"), deformtype);
            checkAndSetDeformHandles(object, deformtype);
            CObjectData &data = object->getObjectData();
            data.stretch = true;
            data.transformTool = deformtype;
            // A mode already stored on the object is kept, and only an empty one gets the default.
            if (data.transformMode.isEmpty())
                data.transformMode = QStringLiteral("FREE");
        }
    }
    if (d->m_framework)
        d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    // Liquefy goes on into image editing and returns here, so the step below that clears the
    // page's painter object does not run for it.
    if (deformtype == QLatin1String("liquefy")) {
        doActivateImageEditing(true);
        emit notifyTransformClicked(deformtype);
        return true;
    }
    if (isImage && d->m_graphicsView && !d->m_graphicsView->getPainterObject()) {
        if (IVdPage *page = GetCurrentPage())
            page->setPainterObject(nullptr, true);
    }
    return true;
}

void CVDMainWindow::doSelectAiMagicPen()
{
    if (!d->m_graphicsView)
        return;
    if (d->m_framework) {
        d->m_framework->setCurrentTool(ToolCode::AiMagicPen, false, nullptr);
        d->m_framework->setStringValue(QStringLiteral("ai_magic_pen_state"), QStringLiteral("active"));
    }
    // The pen's target is fixed when the tool is chosen. The cast gives nullptr when nothing is
    // selected or the object is not a CBaseObject.
    d->m_aiMagicPenObject = dynamic_cast<CBaseObject *>(getSelectedObject());
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    CAITaskScheduler *scheduler = pad ? pad->aiTaskScheduler() : nullptr;
    // The flag is set only when this tool really pauses the scheduler. One that was not observing
    // the canvas is left alone, and so is the flag.
    if (scheduler && scheduler->isAutoModeObservingCanvas()) {
        scheduler->pauseScheduler(true);
        aiSchedulerPausedByTool = true;
    }
    const QPixmap circle = createCircleCursorPixmap(kAiMagicPenCursorSize);
    // The hot spot is the middle of the circle, taken from the pixmap's real width: a pixmap 50
    // wide puts it at 25, 25.
    d->m_graphicsView->setCursor(QCursor(circle, circle.width() / 2, circle.height() / 2));
}

void CVDMainWindow::doRoam()
{
    if (d->m_graphicsView)
        setCustomCursor(QStringLiteral("move"), 0);
    // Asking for the current tool first avoids setting the hand tool again when it is already
    // active.
    if (d->m_framework && d->m_framework->getCurrentTool() != ToolCode::Hand)
        d->m_framework->setCurrentTool(ToolCode::Hand, true, nullptr);
}

void CVDMainWindow::doSyncTransformToolType(const QString &toolType, const QString &toolname, const QString &iconUrl)
{
    emit notifyDeformToolChanged(toolType, toolname, iconUrl, true);
}

void CVDMainWindow::upLeftToolAdjustPenBotton(const QString &pentype, const QString &penname, const QString &penicon)
{
    // Type and name are required, but an empty icon is passed on. A rejected call leaves the
    // remembered pen key unchanged.
    if (pentype.isEmpty() || penname.isEmpty())
        return;
    // The keyboard's pen-size steps act on the pen chosen last.
    d->m_keyText = pentype;
    emit notifyLeftToolAdjustPenClicked(pentype, penname, penicon);
}

void CVDMainWindow::upLeftToolSelectBotton(const QString &shapetype, const QString &shapekey,
                                           const QString &shapename, const QString &shapeicon)
{
    // Checked before the loupe is left, so a call without type or key changes nothing.
    if (shapetype.isEmpty() || shapekey.isEmpty())
        return;
    d->m_loupeMode = 0;
    emit notifyLeftToolSelectClicked(shapetype, shapekey, shapename, shapeicon);
}

// The cursor follows the code passed in, while the sign-or-bezier flag follows the tool the
// framework reports. Without a framework that tool counts as 0.
void CVDMainWindow::doAfterToolChanged(int toolCode)
{
    if (d->m_graphicsView && toolCode == ToolCode::Hand)
        d->m_graphicsView->setCursor(Qt::OpenHandCursor);
    else
        setCustomCursor(QStringLiteral("select"), 0);
    CVDRootObject *object = getSelectedObject();
    d->m_isSignOrBezierpen = false;
    const int current = d->m_framework ? d->m_framework->getCurrentTool() : 0;
    qDebug().noquote().nospace() << "-------- Tool Changed, pObjTem : " << static_cast<void *>(object) << ", toolType : " << current;
    // The flag is true only when tool and object agree. A BezierPen object needs the BezierPen
    // tool, and any other math object needs Sign; with Sign active on a BezierPen object it stays
    // false.
    if ((current == ToolCode::Sign || current == ToolCode::BezierPen) && object && object->GetType() == ObjectType::MathObject) {
        if (object->GetSubType() == ObjectType::BezierPen)
            d->m_isSignOrBezierpen = current == ToolCode::BezierPen;
        else
            d->m_isSignOrBezierpen = current == ToolCode::Sign;
    }
    emit toolOrObjectChanged();
}

// Switches the rotation handle off for any mode, including "liquefy", which is no deform mode and
// so leaves the size handles untouched. Nothing here switches the rotation handle on again.
void CVDMainWindow::checkAndSetDeformHandles(CVDRootObject *object, const QString &mode)
{
    if (!object)
        return;
    object->setHandlesDisable(kRotationHandle, true);
    if (isDeformMode(mode)) {
        const QList<int> enabled = enabledHandles(mode);
        // Each size handle is set explicitly, so nothing remains from an earlier mode. For
        // "horizontal_stretch", 22 and 27 stay on while 20, 21 and 23 to 26 go off.
        for (int handle = kFirstSizeHandle; handle <= kLastSizeHandle; ++handle)
            object->setHandlesDisable(handle, !enabled.contains(handle));
    }
    object->updataHandlePosition();
}

void CVDMainWindow::doColorSucker(const QString &opkey)
{
    if (CPadController *pad = CVDAppInstance::GetInstance()->getPadController())
        pad->doColorSucker(opkey);
}

// Fills the model from the pen table. The texts are translated at this point, so after a change of
// language the model has to be built again to show it.
void CVDMainWindow::buildAdjustPenModel()
{
    if (!d->m_adjustPenListModel)
        return;
    CVDTranslator *translator = CVDTranslator::GetInstance();
    QVariantList rows;
    bool first = true;
    for (const AdjustPenRow &pen : AdjustPens) {
        rows.append(QVariantMap{
            {QStringLiteral("btnChecked"), first},
            {QStringLiteral("activeicon"), QLatin1String(pen.activeIcon)},
            {QStringLiteral("icon"), QLatin1String(pen.icon)},
            {QStringLiteral("tooltext"), translator->getString(QLatin1String(pen.toolTextId), QLatin1String(pen.toolText))},
            {QStringLiteral("type"), QLatin1String(pen.family)},
            {QStringLiteral("erase_type"), QLatin1String(pen.key)},
            {QStringLiteral("tiptext"), translator->getString(QLatin1String(pen.tipTextId), QLatin1String(pen.tipText))},
        });
        first = false;
    }
    // The old rows are removed first, so building again replaces the list instead of doubling it.
    d->m_adjustPenListModel->clear();
    d->m_adjustPenListModel->append(rows);
}

// Path and flags are copied into the callback, but the window is held as a bare pointer and must
// outlive the load. The load is handled first, and only then does the armed after-open callback
// run.
std::function<void(bool)> CVDMainWindow::makeDocumentLoadCallback(const QString &path, bool a, bool b, int c)
{
    return [this, path, a, b, c](bool ok) {
        handle_for_afterLoadImage(ok, path, a, b, c);
        fireAfterOpenCallback(ok);
    };
}

// Same order as the document version, with the last two arguments of the load handler fixed at
// true and 0.
std::function<void(bool)> CVDMainWindow::makePictureLoadCallback(const QString &path, bool a)
{
    return [this, path, a](bool ok) {
        handle_for_afterLoadImage(ok, path, a, true, 0);
        fireAfterOpenCallback(ok);
    };
}

// Holds one callback, so arming again replaces one that has not fired. An empty function leaves
// nothing pending, which makes arming with it a way to disarm.
void CVDMainWindow::armAfterOpenCallback(std::function<void(bool)> callback)
{
    d->m_afterOpenCallback = std::move(callback);
    d->m_afterOpenPending = bool(d->m_afterOpenCallback);
}

void CVDMainWindow::fireAfterOpenCallback(bool ok)
{
    if (!d->m_afterOpenPending)
        return;
    // Taken out and disarmed first: the callback may open a document and arm a new one.
    std::function<void(bool)> callback = std::move(d->m_afterOpenCallback);
    d->m_afterOpenCallback = nullptr;
    d->m_afterOpenPending = false;
    if (callback)
        callback(ok);
}

// The callback is moved out and the member cleared before the call, so it runs once and may store
// a new one for the next load. With none stored, nothing happens.
void CVDMainWindow::runLoadFinishedCallback(bool ok)
{
    std::function<void(bool)> callback = std::move(d->m_loadFinishedCallback);
    d->m_loadFinishedCallback = nullptr;
    if (callback)
        callback(ok);
}

// Drops both callbacks without calling them, so whoever set them hears neither success nor
// failure.
void CVDMainWindow::forgetLoadCallbacks()
{
    d->m_loadFinishedCallback = nullptr;
    d->m_afterOpenCallback = nullptr;
    d->m_afterOpenPending = false;
}

// How the checks tell the user what a tool needs first: a notice (both variants now ask the
// one queue alike); nothing is at risk, so no warning's red.
struct CVDMainWindow::ToolCheckVoice {
    ToolCheckVoice(CVDMainWindow *window, bool alert, std::function<void(bool)> answered = {})
        : window(window)
        , alert(alert)
        , answered(std::move(answered))
    {
    }

    CVDMainWindow *window;
    bool alert;
    // Hears the convert question's answer (true: converted); the check itself said no.
    std::function<void(bool converted)> answered;
    // The check asked that question.
    mutable bool asked = false;

    // Done again once the object is converted, out of the answer's own call: what the
    // person asked for, as the window stands then. Its checks take the Yes as given.
    static std::function<void(bool)> again(CVDMainWindow *window, std::function<void()> action)
    {
        // The question may outlive the window, so the callback holds a guarded pointer that turns
        // null when the window is destroyed.
        const QPointer<CVDMainWindow> guard(window);
        return [guard, action](bool converted) {
            // A No ends it here, and so does an empty action: callers that give no action still
            // get the object converted on Yes, but nothing is repeated.
            if (!converted || !action || !guard)
                return;
            // A delay of 0 puts the action off until control is back in the event loop. With the
            // window as context, the timer does not fire once the window is gone.
            QTimer::singleShot(0, guard, [guard, action] {
                // The flag is up only while the action runs and gets its former value back however
                // the action ends. Left up, it would make later convert questions count as
                // answered.
                const QScopedValueRollback<bool> answered(guard->d->m_convertAnswered, true);
                action();
            });
        };
    }

    void tell(const char *id, const char *fallback = "") const
    {
        CVDMsgBoxQueue::instance()->ask({infoTitle(), lookup(id, fallback)});
    }
};

// Returns false as soon as the question is queued, so false means "not yet" as well as "no". The
// answer goes to the callback; true is returned only during a repeat after Yes.
bool CVDMainWindow::askConvertToImage(const char *questionId, const char *fallback, CVDRootObject *object,
                                      std::function<void(bool converted)> answered)
{
    // Done again after its Yes: the object was converted, as the Yes said.
    if (d->m_convertAnswered)
        return true;
    // The object is held from now on, because the selection or the object itself may have changed
    // by the time the user answers.
    const HeldObject asked = object;
    CVDMsgBoxQueue::instance()->ask(
        {lookup("IDS_SETUP_MSG_TITLE", "Message"), lookup(questionId, fallback), CVDMsgBox::ButtonsYesNo,
         CVDMsgBox::IconQuestion},
        this, [this, asked, answered](int answer) {
            const bool yes = answer == CVDMsgBox::ResultYes;
            if (yes) {
                // The object asked about is the one converted, whatever the canvas selection was.
                IVdPage *page = GetCurrentPage();
                // The page is fetched when the answer comes, not when the question was put. The
                // selection is replaced only if it differs from the held object and that object
                // still exists.
                if (page && asked && page->getSelectedObjects() != QList<CVDRootObject *>{asked.get()})
                    page->setSelection({asked.get()});
                // Has to follow the change of selection, so that the conversion meets the object
                // the question was about.
                doMenuproConvertToImage(true);
            }
            // Told after the conversion was started, and for a No as well: the pad's callback has
            // to report a refusal, while a repeat action ignores it.
            if (answered)
                answered(yes);
        });
    return false;
}

// Applies the tool's table check to an object with a nonzero effect type. Region tools are
// refused, Painting tools are refused or get the question, and others pass.
bool CVDMainWindow::effectRules(const QString &toolName, CVDRootObject *object, const ToolCheckVoice &voice)
{
    const int effect = getEffectLayerType(object);
    if (effect == 0)
        return true;
    if (checks(toolName, ToolTable::Check::Region)) {
        voice.tell("IDS_ADJUST_LAYER_TIP", AdjustmentLayerText);
        return false;
    }
    if (checks(toolName, ToolTable::Check::Painting)) {
        if (!isFillLayer(effect)) {
            voice.tell("IDS_ADJUST_LAYER_TIP", AdjustmentLayerText);
            return false;
        }
        // A queued question gives false, so asked becomes true and the tool is refused for now. On
        // the repeat after Yes the call gives true, asked stays false and the tool goes ahead.
        voice.asked = !askConvertToImage("IDS_ADJUST_LAYER_TIP2", FillLayerText, object, voice.answered);
        return !voice.asked;
    }
    return true;
}

// Run at the start of the checks, so that a single obvious layer is both selected and main before
// the rules look. It does nothing without a page or a layer controller.
void CVDMainWindow::adoptSoleLayer()
{
    IVdPage *page = GetCurrentPage();
    if (!page || !d->m_layerController)
        return;
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    CVDRootObject *main = mainLayerObject();
    // A multiple selection is left for selectionRules to refuse, and one that has a main layer is
    // taken as settled. One selected object without a main layer goes on and is made main.
    if (!selected.isEmpty() && (main || selected.size() > 1))
        return;
    // The main layer comes first, then the single selected object; soleCandidate is asked only
    // when there is neither.
    CVDRootObject *layer = main ? main : selected.isEmpty() ? soleCandidate(page, d->m_graphicsView) : selected.first();
    if (!layer)
        return;
    const QString id = CLayerController::objectId(layer);
    // A layer the brush has just made may not be listed yet.
    if (d->m_layerController->getIndexByObjId(id) < 0)
        updateObjectList(false, false);
    // Goes through the layer list by id, which is why a missing layer had to be listed first.
    adjustObjectByObjId(id, QStringLiteral("select"), QString());
}

// Falls back on the selection only when there is no main layer, and then only for exactly one
// object. The result may be nullptr.
CVDRootObject *CVDMainWindow::pictureLayerForTool()
{
    adoptSoleLayer();
    if (CVDRootObject *layer = mainLayerObject())
        return layer;
    return getSelectedObjectsNumber() == 1 ? getSelectedObject() : nullptr;
}

bool CVDMainWindow::adjustLayerWhetherSupportTools(const QString &toolName)
{
    // Without an action to repeat, a Yes to the convert question still converts the layer, but the
    // user has to choose the tool again.
    return adjustLayerWhetherSupportTools(toolName, {});
}

// The answer is for this moment: false may mean that the convert question is open. In that case
// the given action runs after a Yes, with the checks run again inside it.
bool CVDMainWindow::adjustLayerWhetherSupportTools(const QString &toolName, std::function<void()> again)
{
    adoptSoleLayer();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return true;
    const ToolCheckVoice voice{this, false, ToolCheckVoice::again(this, std::move(again))};
    return selectionRules(toolName, page->getSelectedObjects(), voice, nullptr, nullptr);
}

bool CVDMainWindow::adjustLayerWhetherSupportToolsPC(const QString &toolName)
{
    return adjustLayerWhetherSupportToolsPC(toolName, {});
}

// Differs from the base check by passing a lock message, which makes selectionRules look at locks
// and refuse aiMagicPen when nothing is selected.
bool CVDMainWindow::adjustLayerWhetherSupportToolsPC(const QString &toolName, std::function<void()> again)
{
    adoptSoleLayer();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return true;
    const ToolCheckVoice voice{this, true, ToolCheckVoice::again(this, std::move(again))};
    return selectionRules(toolName, page->getSelectedObjects(), voice, "IDS_LABEL_UNSELECTED_IMAGE", UnselectedText);
}

// The base variant (no lockedId) neither refuses the AI magic pen without a selection nor
// looks at locks.
bool CVDMainWindow::selectionRules(const QString &toolName, const QList<CVDRootObject *> &selected,
                                   const ToolCheckVoice &voice, const char *lockedId, const char *lockedText)
{
    const bool base = lockedId == nullptr;
    if (selected.isEmpty()) {
        // An empty selection stops only the tools named here; ERASEBRUSH, for one, passes. The
        // base variant lets aiMagicPen through as well.
        if (oneOf(toolName, {"LASSO", "BUCKETPEN"}) || (!base && toolName == QLatin1String("aiMagicPen"))) {
            if (base)
                voice.tell("IDS_MSGINFO_SELECTOBJECT_WARNING", SelectObjectText);
            else
                voice.tell("IDS_LABEL_UNSELECTED_IMAGE", UnselectedText);
            return false;
        }
        return true;
    }
    // Several objects are refused for any tool, including those the table does not list, because
    // this comes before the tool's own check.
    if (selected.size() > 1) {
        voice.tell("IDS_ADJUST_LAYER_TIP3", OneLayerText);
        return false;
    }
    CVDRootObject *object = selected.first();
    if (!object)
        return true;
    // Comes before the effect rules so that a locked layer is not offered for conversion. Tools
    // outside this list are not stopped by a lock here.
    if (!base && oneOf(toolName, {"BUCKETPEN", "aiMagicPen", "ERASEBRUSH"}) && object->isLocked()) {
        voice.tell(lockedId, lockedText);
        return false;
    }
    return effectRules(toolName, object, voice);
}

// Reports the result to QML once: straight away when the check settles it, or after the user's
// answer when the convert question was put.
void CVDMainWindow::adjustLayerWhetherSupportToolsPad(const QString &toolName, QObject *receiver,
                                                      const QJSValue &on_finished)
{
    // The answer may come after the QML page has closed, so the receiver is held by a guarded
    // pointer and tested again before its engine is used.
    const QPointer<QObject> page = receiver;
    const auto finish = [page, callback = JsAnswer(on_finished)](bool result) {
        if (!callback.isCallable())
            return;
        // Without a living receiver there is no engine to build the object, and the callback gets
        // undefined in place of an object with "result".
        QJSEngine *engine = page ? qmlEngine(page) : nullptr;
        QJSValue answer;
        if (engine) {
            answer = engine->newObject();
            answer.setProperty(QStringLiteral("result"), result);
        }
        callback.call({answer});
    };
    // The page hears the convert question's answer: Yes converted the layer for the tool.
    const ToolCheckVoice voice{this, true, finish};
    const bool result = padToolCheck(toolName, voice);
    // When a question is open, the voice's callback reports later: a Yes gives true, a No false.
    // Reporting here too would call QML twice, the first time with a false that a Yes would
    // contradict.
    if (!voice.asked)
        finish(result);
}

// For callers in C++: a Yes repeats their action, whereas the QML entry above only has the answer
// passed to its callback.
bool CVDMainWindow::padToolCheck(const QString &toolName, std::function<void()> again)
{
    return padToolCheck(toolName, ToolCheckVoice{this, true, ToolCheckVoice::again(this, std::move(again))});
}

bool CVDMainWindow::padToolCheck(const QString &toolName, const ToolCheckVoice &voice)
{
    adoptSoleLayer();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return true;
    // Drawing and erasing act on the main layer, so its lock and effect type are tested first.
    // With no main layer, the selection decides as it does for other tools.
    if (oneOf(toolName, {"NEWGRAFFITI", "ERASEBRUSH"})) {
        if (CVDRootObject *layer = mainLayerObject()) {
            if (layer->isLocked()) {
                voice.tell("IDS_LAYER_LOCKED", "The selected layer is locked.");
                return false;
            }
            const int effect = getEffectLayerType(layer);
            if (effect == 0)
                return true;
            // An effect type that is not a fill layer drops out of this block, and selectionRules
            // then judges it by the tool's table check.
            if (isFillLayer(effect)) {
                voice.asked = !askConvertToImage("IDS_ADJUST_LAYER_TIP2", FillLayerText, layer, voice.answered);
                return !voice.asked;
            }
        }
    }
    return selectionRules(toolName, page->getSelectedObjects(), voice, "IDS_LAYER_LOCKED",
                          "The selected layer is locked.");
}

bool CVDMainWindow::checkSelectObject(bool warn)
{
    // Without a framework the check passes at once, before the page is looked at; a missing page,
    // on the other hand, counts as nothing selected.
    if (!d->m_framework)
        return true;
    adoptSoleLayer();
    IVdPage *page = GetCurrentPage();
    if (!page)
        return false;
    if (!page->getSelectedObjects().isEmpty())
        return true;
    // The notice does not affect the result, so a caller can probe quietly by passing false.
    if (warn)
        ToolCheckVoice{this, false}.tell("IDS_MSGINFO_SELECTOBJECT_WARNING", SelectObjectText);
    return false;
}

// Asks for a main layer that is an image. The warn flag covers only the notice for a missing
// layer; a layer of another type brings up the convert question in either case.
bool CVDMainWindow::checkSelectedImageObject(bool warn, std::function<void()> again)
{
    adoptSoleLayer();
    CVDRootObject *object = mainLayerObject();
    if (!object) {
        if (warn)
            ToolCheckVoice{this, false}.tell("IDS_MSGINFO_SELECTOBJECT_WARNING", SelectObjectText);
        return false;
    }
    if (object->GetType() == ObjectType::Image)
        return true;
    // Returns false while the question is open. After a Yes the action runs again, and should the
    // layer still not be an image then, the raised flag makes this return true without asking a
    // second time.
    return askConvertToImage("IDS_MSGINFO_SELECTIMAGEOBJECT_WARNING", ConvertObjectText, object,
                             ToolCheckVoice::again(this, std::move(again)));
}

// Resolved from the controller's id on each call and not cached, so it follows changes of the main
// layer. An empty id means there is none.
CVDRootObject *CVDMainWindow::mainLayerObject()
{
    if (!d->m_layerController)
        return nullptr;
    const QString objId = d->m_layerController->getLayerMain();
    return objId.isEmpty() ? nullptr : getObjectById(objId);
}

void CVDMainWindow::closePaintBucketToolbarV2IfNeeded()
{
    // The bucket's bar is part of the top tool bar here, which follows the tool: nothing floats.
}
