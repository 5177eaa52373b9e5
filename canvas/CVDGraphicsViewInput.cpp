// Canvas input: mouse, wheel, touch, pen and file drops.
#include "CVDGraphicsView.h"

#include "CGmicGuide.h"
#include "CPageInteraction.h"
#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FileUtil.h"
#include "Framework.h"
#include "GuideManager.h"
#include "ICanvasHost.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "ImageLayerRule.h"
#include "PageString.h"
#include "ViewZoomRules.h"

#include <QApplication>
#include <QDebug>
#include <QDropEvent>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTimer>
#include <QTouchDevice>
#include <QTouchEvent>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int ZoomInMode = 1;
// Qt reports wheel turns in eighths of a degree; a usual notch is 15 degrees, which makes 120.
constexpr int WheelStep = 120;
constexpr int DropOpenDelayMs = 100;
constexpr int UndoCode = 2;
constexpr int RedoCode = 3;

// These are the tools whose input goes to the painter engine first; the scene gets only what the
// engine does not take.
bool isPainterTool(int tool)
{
    return tool == ToolCode::Brush || tool == ToolCode::Eraser;
}
} // namespace

// Copies the values because Qt's event object is valid only inside its handler. Press and move
// both store, so simulateMouseRelease can build a release at the last known position.
void CVDGraphicsView::storeMouse(QMouseEvent *event)
{
    m_storedLocal = event->localPos();
    m_storedWindow = event->windowPos();
    m_storedScreen = event->screenPos();
    m_storedButton = event->button();
    m_storedButtons = event->buttons();
    m_storedModifiers = event->modifiers();
}

// Needs a host: callers check m_host first. The rate depends on the current view scale and on the
// direction only, not on how far the mouse or wheel moved.
float CVDGraphicsView::zoomStep(bool zoomIn) const
{
    return ViewZoomRules::loupeClickRate(m_host->getViewScaleValue(), zoomIn);
}

// The pad controller's matrix notice joins here when the pad panels exist.
void CVDGraphicsView::viewChangeFollowUp()
{
    // Only an active filter needs to hear that the visible part of the page has changed.
    if (m_host && m_host->getFilterState())
        m_host->notifyFilterViewChanged();
}

void CVDGraphicsView::showNoImageNotice()
{
    if (m_host)
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_MSGBOX_INFO_TITLE", "info"),
             translated("IDS_LABEL_UNSELECTED_IMAGE",
                        "This function requires an image object to be selected, please confirm.")});
}

void CVDGraphicsView::showHiddenObjectWarning()
{
    if (m_host)
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_MSGBOX_WARN_TITLE"), translated("IDS_MSGINFO_HIDEDSELECTEDIMGOBJECT_WARNING")});
}

// Works out what the tool would act on, then tests it in turn for being there, locked, hidden and
// of the right kind. Each refusal shows its own message before returning false. Without a host or
// page there is nothing to check, and the press passes.
bool CVDGraphicsView::pressGuardsPass(int tool, const QMouseEvent *press)
{
    IVdPage *page = m_document ? m_document->getCurrentPage() : nullptr;
    if (!m_host || !page)
        return true;
    if (tool == ToolCode::Brush) {
        CVDRootObject *layerObject = m_host->getSelectedLayerObject();
        if (layerObject && !layerObject->isShowContent()) {
            showHiddenObjectWarning();
            return false;
        }
        return true;
    }
    if (tool != ToolCode::Selection && tool != ToolCode::AiMagicPen && tool != ToolCode::Eraser)
        return true;
    QList<CVDRootObject *> objects = page->getSelectedObjects();
    // The eraser works on the selected layer, not on the page's selection. The list then has
    // exactly one entry, which may be null, hence the null tests further down.
    if (tool == ToolCode::Eraser)
        objects = {m_host->getSelectedLayerObject()};
    IFramework *framework = GetRunningFramework();
    if (tool == ToolCode::Selection && framework
        && framework->getStringValue(QStringLiteral("key_selection")) == QLatin1String("bucket")) {
        // Without a chosen picture the bucket fills what lies under the click.
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [](CVDRootObject *o) { return !o || o->GetType() != ObjectType::Image; }),
                      objects.end());
        if (objects.isEmpty())
            return true;
    }
    if (objects.isEmpty() && tool == ToolCode::Selection) {
        // With nothing chosen, the selection tool works on the picture under the press.
        CPageInteraction *interaction = CPageInteraction::existing(page);
        // Uses existing, so an interaction may be missing; then nothing counts as being under the
        // press.
        CVDRootObject *under = interaction ? interaction->objectAt(mapToScene(press->pos())) : nullptr;
        if (under && ImageLayerRule::isImageLayer(under, ImageLayerRule::Use::Select)) {
            // Selects the picture on the page too, so the scene and later presses see the same
            // target as the checks below.
            page->setSelection({under});
            objects = {under};
        }
    }
    if (objects.isEmpty()) {
        showNoImageNotice();
        return false;
    }
    // With several objects selected, the lock, visibility and picture checks are skipped.
    if (objects.size() > 1)
        return true;
    CVDRootObject *object = objects.first();
    // A locked object gets the same notice as a missing one, since neither can be worked on.
    if (object && object->isLocked()) {
        showNoImageNotice();
        return false;
    }
    if (object && !object->isShowContent()) {
        showHiddenObjectWarning();
        return false;
    }
    // The AI pen is left out here, so it never leads to the question about converting.
    if (object && (tool == ToolCode::Eraser || tool == ToolCode::Selection)
        && !ImageLayerRule::isImageLayer(object, ImageLayerRule::Use::Select)) {
        // Set only while an answered press is repeated. Without it, an object that is still no
        // image layer after the conversion would bring up the same question again.
        if (m_pressAnswered)
            return true;
        // The answer comes after this handler has returned, when the event is gone, so its values
        // are copied for the lambda.
        const QPointF local = press->localPos();
        const QPointF screen = press->screenPos();
        const Qt::MouseButton button = press->button();
        const Qt::MouseButtons buttons = press->buttons();
        const Qt::KeyboardModifiers modifiers = press->modifiers();
        CVDMsgBoxQueue::instance()->ask(
            {translated("IDS_SETUP_MSG_TITLE", "Message"), translated("IDS_MSGINFO_SELECTIMAGEOBJECT_WARNING"),
             CVDMsgBox::ButtonsYesNo, CVDMsgBox::IconQuestion},
            this, [this, local, screen, button, buttons, modifiers](int answer) {
                if (answer != CVDMsgBox::ResultYes || !m_host)
                    return;
                // The conversion has to come before the repeated press, which looks up the
                // selected object again and must find the picture.
                m_host->doMenuproConvertToImage(true);
                // The press goes on on the converted picture, as if it had waited for the answer.
                QMouseEvent again(QEvent::MouseButtonPress, local, screen, button, buttons, modifiers);
                // The rollback resets the flag however mousePressEvent returns, so the next real
                // press is checked in full.
                const QScopedValueRollback<bool> answered(m_pressAnswered, true);
                mousePressEvent(&again);
            });
        // Ends the press for now; only a Yes brings it back.
        return false;
    }
    return true;
}

// Offers the press in a fixed order: crop frame handle, target checks, zoom tool, hand tool,
// painter engine, scene. The frame comes before the checks, so a handle can be dragged even where
// the tool would refuse the object.
void CVDGraphicsView::mousePressEvent(QMouseEvent *event)
{
    if (m_inputDisabled)
        return;
    if (m_nextPressModifiers != Qt::NoModifier && event->button() == Qt::LeftButton) {
        event->setModifiers(event->modifiers() | m_nextPressModifiers);
        // Cleared before the signal, so a slot can set modifiers for the press after this one
        // without losing them.
        m_nextPressModifiers = Qt::NoModifier;
        emit nextPressModifiersTaken();
    }
    // Set before any early return below, so simulateMouseRelease also works for a press that the
    // checks refused.
    m_pressPending = true;
    // Stored after the extra modifiers were added, so a simulated release carries them too.
    storeMouse(event);
    // A handle of the shown crop frame is the frame's whatever the tool: no dab, no pan.
    CPageInteraction *interaction = m_page ? CPageInteraction::existing(m_page) : nullptr;
    // Worked out anew for each press; a right press or one beside the handles sets it to false.
    m_framePress = event->button() == Qt::LeftButton && interaction
        && interaction->isFrameHandleAt(mapToScene(event->pos()));
    if (m_framePress) {
        if (m_host)
            m_host->setMousePress(true);
        m_pressed = true;
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const int tool = currentToolType();
    if (tool != ToolCode::Text && !pressGuardsPass(tool, event))
        return;
    if (m_host && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        m_host->setMousePress(true);
    if (m_host && m_host->getZoomToolMode() != 0) {
        event->accept();
        // Pressing does not zoom yet. The move handler zooms while dragging, and the release
        // handler compares with m_zoomPressX to tell a click from a drag.
        if (event->button() == Qt::LeftButton)
            m_zoomPressX = m_zoomLastX = event->x();
        return;
    }
    m_pressed = true;
    // A right press does not reach the scene, so it changes no selection; the menu arrives through
    // customContextMenuRequested.
    if (event->button() == Qt::RightButton)
        return;
    if (tool == ToolCode::Hand && m_page) {
        m_grabbing = true;
        setCursor(Qt::ClosedHandCursor);
        m_grabActive = true;
        m_grabPress = event->localPos();
        m_grabPageRect = m_page->getPageRect();
        // Paired with panEnd in the release handler.
        m_page->panBegin();
        const QScrollBar *h = horizontalScrollBar();
        const QScrollBar *v = verticalScrollBar();
        // Entries 2 and 5 are the scroll values that the move handler starts from, so the order
        // here and the indices there belong together.
        const int snapshot[6] = {h->minimum(), h->maximum(), h->value(), v->minimum(), v->maximum(), v->value()};
        std::copy(std::begin(snapshot), std::end(snapshot), std::begin(m_scrollSnapshot));
    }
    // While an effect's guide is on the canvas, a press is the guide's to take, not a dab.
    if (isPainterTool(tool) && !CGmicGuide::shown() && paintStroke(StrokeStep::Press, event->localPos(), 1.0)) {
        // A press the engine took stops here, so painting does not select or drag the items below.
        // If the engine refuses it, the scene gets it as usual.
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void CVDGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_inputDisabled)
        return;
    storeMouse(event);
    if (m_host && m_host->getZoomToolMode() != 0) {
        event->accept();
        if (event->buttons() & Qt::LeftButton) {
            m_zoomCurrentX = event->x();
            setTransformationAnchor(QGraphicsView::AnchorViewCenter);
            // Each move event that changes x gives one zoom step, however long the move: from 100
            // to 108 zooms in once, then back to 105 zooms out once. Vertical movement has no
            // effect.
            if (m_zoomCurrentX != m_zoomLastX) {
                const float s = zoomStep(m_zoomCurrentX > m_zoomLastX);
                m_zoomLastX = m_zoomCurrentX;
                QTransform identity;
                m_host->customViewZoom(s, true, false, &identity, true);
                viewChangeFollowUp();
            }
            setTransformationAnchor(QGraphicsView::AnchorViewCenter);
        }
        return;
    }
    // A frame drag goes straight to the scene, without panning, painting or guide hover.
    if (m_framePress) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    const int tool = currentToolType();
    if (tool == ToolCode::Hand && m_grabActive) {
        qDebug() << "grab move";
        // Measured from the press, not from the last move, so rounding errors do not add up. With
        // a scroll value of 200 at the press, dragging 30 to the right sets 170, and the page
        // follows the hand.
        const int dx = int(event->localPos().x() - m_grabPress.x());
        const int dy = int(event->localPos().y() - m_grabPress.y());
        horizontalScrollBar()->setValue(m_scrollSnapshot[2] - dx);
        verticalScrollBar()->setValue(m_scrollSnapshot[5] - dy);
        viewport()->update();
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    if (!isPainterTool(tool) || !paintStroke(StrokeStep::Move, event->localPos(), 1.0))
        QGraphicsView::mouseMoveEvent(event);
    // The hand tool keeps its own cursor: no guide hover and no eventMouseMove.
    if (tool == ToolCode::Hand)
        return;
    IFramework *framework = GetRunningFramework();
    IDocument *document = framework ? framework->getCurrentDocument() : nullptr;
    QPoint global = event->globalPos();
    if (GuideManager *guides = document ? document->getGuideManager() : nullptr) {
        // The global position is taken to the viewport first, as mapToScene expects viewport
        // coordinates.
        const QPointF scenePos = mapToScene(viewport()->mapFromGlobal(global));
        const QList<QVariantMap> hits = guides->guidesAt(scenePos, 0);
        if (!hits.isEmpty()) {
            const QVariant dir = hits.first().value(QStringLiteral("dir"));
            // Only an integer 0 counts as this direction; a missing value or another type gives
            // the other cursor.
            const bool vertical = dir.type() == QVariant::Int && dir.toInt() == 0;
            setCursor(vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
            // Over a guide eventMouseMove is not emitted, so its receivers cannot replace the
            // guide cursor in response to this move.
            return;
        }
    }
    emit eventMouseMove(global);
}

void CVDGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_inputDisabled)
        return;
    // Cleared first, so a simulateMouseRelease that comes later does not deliver a second release.
    m_pressPending = false;
    if (m_host && event->button() == Qt::LeftButton)
        m_host->setMousePress(false);
    if (m_host && m_host->getZoomToolMode() != 0) {
        m_zoomReleaseX = event->x();
        event->accept();
        // Equal x means a click, even if y has changed: press and release at 100 zoom once, while
        // a release at 103 adds nothing to the steps made during the drag.
        if (event->button() == Qt::LeftButton && m_zoomReleaseX == m_zoomPressX) {
            // The clicked point stays under the mouse for this one zoom; afterwards the centre
            // anchor is set again for the next drag.
            setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
            const float s = zoomStep(m_host->getZoomToolMode() == ZoomInMode);
            QPointF anchor = event->localPos();
            m_host->customViewZoomPC(s, true, false, &anchor);
            viewChangeFollowUp();
            setTransformationAnchor(QGraphicsView::AnchorViewCenter);
        }
        return;
    }
    m_pressed = false;
    if (m_framePress) {
        // Cleared before the scene gets the release, so anything that follows from it no longer
        // counts as a frame drag.
        m_framePress = false;
        QGraphicsView::mouseReleaseEvent(event);
        emit eventMouseRelease();
        return;
    }
    const int tool = currentToolType();
    // Tests m_grabActive as well as the tool, so panEnd runs only for a pan that a press began. A
    // hand release does not emit eventMouseRelease.
    if (tool == ToolCode::Hand && m_grabActive) {
        m_grabbing = false;
        setCursor(Qt::OpenHandCursor);
        m_grabActive = false;
        if (m_page)
            m_page->panEnd();
        viewport()->update();
        if (m_host && m_host->getFilterState())
            m_host->notifyFilterViewChanged();
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    // The scene gets the release only if the engine had no stroke to end, matching the way the
    // press was shared out.
    if (!isPainterTool(tool) || !paintStroke(StrokeStep::Release, event->localPos(), 1.0))
        QGraphicsView::mouseReleaseEvent(event);
    if (tool != ToolCode::Hand)
        emit eventMouseRelease();
}

// Qt sends the second press of a quick pair here instead of to mousePressEvent. With the zoom,
// hand and painter tools it is dropped, so that no item below reacts to a double click.
void CVDGraphicsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_inputDisabled)
        return;
    if (m_host && m_host->getZoomToolMode() != 0)
        return;
    IFramework *framework = GetRunningFramework();
    const int tool = framework ? currentToolType() : 0;
    if (tool == ToolCode::Hand || isPainterTool(tool))
        return;
    QGraphicsView::mouseDoubleClickEvent(event);
}

void CVDGraphicsView::wheelEvent(QWheelEvent *event)
{
    // Ctrl has to be the only modifier; Ctrl+Shift scrolls. The keyboard is asked as well, for
    // events that arrive without their modifiers.
    const bool ctrl = event->modifiers() == Qt::ControlModifier
        || QGuiApplication::queryKeyboardModifiers() == Qt::ControlModifier;
    if (ctrl && m_host) {
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setResizeAnchor(QGraphicsView::AnchorUnderMouse);
        // Only the sign counts: 120 zooms in, -120 zooms out, and 240 in one event is still a
        // single step.
        const float s = zoomStep(event->angleDelta().y() / WheelStep > 0);
        QPointF anchor = event->posF();
        m_host->customViewZoomPC(s, true, true, &anchor);
        viewChangeFollowUp();
        // Both anchors go back after the zoom, or later zooms and window resizes would follow the
        // mouse.
        setTransformationAnchor(QGraphicsView::AnchorViewCenter);
        setResizeAnchor(QGraphicsView::NoAnchor);
        event->accept();
        if (IFramework *framework = GetRunningFramework())
            framework->setViewZoom(s, false, true);
        return;
    }
    if (m_host && m_host->getFilterState())
        m_host->notifyFilterViewChanged();
    QGraphicsView::wheelEvent(event);
}

// Maps the point into the scene and passes it on: at scale 2 without scrolling, viewport point
// (50, 40) becomes (25, 20). False means the engine did not take it, and the caller must hand the
// event on to Qt.
bool CVDGraphicsView::paintStroke(StrokeStep step, const QPointF &viewportPos, double pressure)
{
    IFramework *framework = GetRunningFramework();
    IVdControllerApi *engine = framework ? framework->getPainterEngine() : nullptr;
    if (!engine)
        return false;
    // Unrounded, so that every device lays its dabs on the same scene points.
    const QPointF scenePos = viewportTransform().inverted().map(viewportPos);
    switch (step) {
    case StrokeStep::Press:
        return engine->beginStroke(scenePos, pressure);
    case StrokeStep::Move:
        return engine->strokeTo(scenePos, pressure);
    case StrokeStep::Release:
        // A release without a running stroke is not the engine's, so it goes to the scene.
        if (!engine->isPainting())
            return false;
        // Adds the release position before ending, so the stroke reaches the point where the pen
        // or button was lifted.
        engine->strokeTo(scenePos, pressure);
        engine->endStroke();
        return true;
    }
    return false;
}

// Tablet and touch events come to the view itself: their points are the view's, not the
// viewport's.
bool CVDGraphicsView::routePainterEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::TabletPress || type == QEvent::TouchBegin) && m_skipNextPress) {
        // Works once: this press goes to Qt's normal handling and the next one paints again.
        m_skipNextPress = false;
        return QGraphicsView::event(event);
    }
    // With the viewport at (1, 1) inside the view's frame, view point (101, 51) is viewport point
    // (100, 50), the same coordinates the mouse handlers pass.
    const QPointF viewportOffset = viewport()->pos();
    bool taken = false;
    switch (type) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        const auto *tablet = static_cast<QTabletEvent *>(event);
        const StrokeStep step = type == QEvent::TabletPress ? StrokeStep::Press
            : type == QEvent::TabletMove                    ? StrokeStep::Move
                                                            : StrokeStep::Release;
        taken = paintStroke(step, tablet->posF() - viewportOffset, tablet->pressure());
        break;
    }
    case QEvent::TouchBegin: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->touchPoints().isEmpty())
            break;
        m_touchPressPos = touch->touchPoints().first().pos() - viewportOffset;
        m_touchPressPending = true;
        // Qt sends the updates and the end of a touch only if its begin was accepted, so it is
        // accepted although nothing is painted yet.
        event->accept();
        return true;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        const bool pending = m_touchPressPending;
        // Cleared by whatever follows the begin, so a touch starts at most one stroke.
        m_touchPressPending = false;
        // An end or cancel that is still pending was a tap, so there is no stroke to finish and
        // the event goes to Qt.
        if (touch->touchPoints().isEmpty() || (type != QEvent::TouchUpdate && pending))
            break;
        // Only the first touch point paints; further fingers are ignored.
        const QTouchEvent::TouchPoint &point = touch->touchPoints().first();
        // Devices that do not report pressure paint at full strength, as the mouse does.
        const bool withPressure = touch->device() && (touch->device()->capabilities() & QTouchDevice::Pressure);
        const double pressure = withPressure ? point.pressure() : 1.0;
        // The first update starts the stroke where the finger went down. The call below then draws
        // on to the present position, so the stretch between the two is not lost.
        if (pending && !paintStroke(StrokeStep::Press, m_touchPressPos, pressure))
            break;
        // A cancelled touch ends its stroke just like a lifted finger.
        taken = paintStroke(type == QEvent::TouchUpdate ? StrokeStep::Move : StrokeStep::Release,
                            point.pos() - viewportOffset, pressure);
        break;
    }
    default:
        break;
    }
    if (!taken)
        return QGraphicsView::event(event);
    event->accept();
    return true;
}

void CVDGraphicsView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    IVdPage *page = m_document ? m_document->getCurrentPage() : nullptr;
    if (arrow && page && !page->getSelectedObjects().isEmpty()) {
        // An item that edits (a text) takes them first; else they go on to the window.
        event->ignore();
        // Sent to the scene directly, because the view's own handler would scroll with the arrow
        // keys. If no item accepts the event, it stays ignored and Qt offers it to the parent.
        if (scene())
            QApplication::sendEvent(scene(), event);
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

// Diverts tablet and touch events to the engine only while a painter tool is chosen; otherwise Qt
// handles them all.
bool CVDGraphicsView::event(QEvent *event)
{
    IFramework *framework = GetRunningFramework();
    const int tool = framework ? framework->getCurrentTool() : 0;
    if (!isPainterTool(tool))
        return QGraphicsView::event(event);
    // The framework is used without a null test, which relies on 0, the tool without a framework,
    // being neither the brush nor the eraser.
    IVdControllerApi *engine = framework->getPainterEngine();
    switch (event->type()) {
    case QEvent::FocusOut:
        // The engine is told and the event still goes on to the base class, which needs it for its
        // own focus handling.
        if (engine)
            engine->onFocusLost(0);
        break;
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (engine)
            return routePainterEvent(event);
        break;
    default:
        break;
    }
    return QGraphicsView::event(event);
}

void CVDGraphicsView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        // One existing local file is enough to accept the drag; whether its format is supported is
        // decided only at the drop.
        if (std::any_of(urls.begin(), urls.end(),
                        [](const QUrl &url) { return url.isLocalFile() && QFileInfo::exists(url.toLocalFile()); }))
            event->acceptProposedAction();
    }
}

void CVDGraphicsView::dragMoveEvent(QDragMoveEvent *event)
{
    // Needs no second check of the data, as Qt sends moves only after dragEnterEvent has accepted.
    event->acceptProposedAction();
}

void CVDGraphicsView::dropEvent(QDropEvent *event)
{
    QStringList paths;
    if (const QMimeData *data = event->mimeData()) {
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
    }
    openDroppedFiles(filterFiles(paths));
    event->acceptProposedAction();
}

void CVDGraphicsView::openDroppedFiles(const QStringList &files)
{
    if (files.isEmpty() || !m_host)
        return;
    CVDAppSetting *settings = CVDAppSetting::GetInstance();
    // The number of supported files decides: none or several only bring up a message, exactly one
    // leads to opening. The opening is delayed, so the drop can finish first, and Qt drops the
    // call if the view is destroyed in the meantime.
    const auto supported = std::count_if(files.begin(), files.end(),
                                         [settings](const QString &f) { return settings->supportFileFormat(f); });
    if (supported == 0) {
        CVDMsgBoxQueue::instance()->ask({translated("IDS_BATCH_FORMAT_NOT_SUPPORTED"), QString()});
    } else if (supported == 1) {
        // Paths only: the drop's data is gone by then.
        QTimer::singleShot(DropOpenDelayMs, this, [this, files] {
            for (const QString &file : files)
                m_host->openExternalDocumentImpl(file, false);
        });
    } else {
        CVDMsgBoxQueue::instance()->ask({translated("IDS_HOME_SELECT_MANY_FILES"), QString()});
    }
}

// Ends a press whose real release will not arrive. Without a pending press it does nothing, so
// calling it twice delivers only one release.
void CVDGraphicsView::simulateMouseRelease()
{
    if (!m_pressPending)
        return;
    m_pressPending = false;
    QMouseEvent release(QEvent::MouseButtonRelease, m_storedLocal, m_storedWindow, m_storedScreen, m_storedButton,
                        m_storedButtons, m_storedModifiers);
    mouseReleaseEvent(&release);
}

void CVDGraphicsView::handleundoRedoTimeout()
{
    if (!m_host)
        return;
    // The call is queued on the application object and may outlive the view, so the pointer is
    // tested again when it runs. The code is copied, so a later change of m_undoRedoCode does not
    // alter a call already waiting.
    QPointer<CVDGraphicsView> self(this);
    const int code = m_undoRedoCode;
    QMetaObject::invokeMethod(
        qApp,
        [self, code] {
            if (!self || !self->m_host)
                return;
            if (code == UndoCode)
                self->m_host->undo();
            else if (code == RedoCode)
                self->m_host->redo();
        },
        Qt::QueuedConnection);
}

void CVDGraphicsView::handleDoubleTimeout()
{
    // Nothing arms the click-or-double-click decision yet.
    if (!m_doubleTimer || !m_doublePress || !m_doubleRelease)
        return;
    m_doubleTimer->stop();
    IFramework *framework = GetRunningFramework();
    IVdPage *page = m_document ? m_document->getCurrentPage() : nullptr;
    if (framework && framework->getCurrentTool() == ToolCode::Text && page && !page->stateQuery()) {
        const QList<CVDRootObject *> selected = page->getSelectedObjects();
        // Qt lists the topmost item first, so the first CVDRootObject found decides; if it is not
        // selected, the click ends here.
        for (QGraphicsItem *item : items(m_doubleRelease->pos())) {
            CVDRootObject *object = dynamic_cast<CVDRootObject *>(item);
            if (!object)
                continue;
            if (!selected.contains(object))
                return;
            if (!m_host)
                continue;
            page->startEditObject(object);
            const QVariantMap attributes = object->getAllAttributes();
            PageParams params{{QStringLiteral("objType"), QString::number(object->GetType())}};
            const QString text = attributes.value(QStringLiteral("text")).toString();
            if (!text.isEmpty())
                params.append({QStringLiteral("defaultText"), text});
            const QSize size = m_host->getMainWindowSize();
            m_host->showDialog(QStringLiteral("./pad/VdMeTextInputDialog.qml"), encodePageString(params), false, 0, 0,
                               size.width(), size.height(), true);
            return;
        }
    }
    mousePressEvent(m_doublePress.get());
    mouseReleaseEvent(m_doubleRelease.get());
}
