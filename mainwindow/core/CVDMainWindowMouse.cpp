// Core family: the frameless window's own mouse handling. The window moves by its top
// band and resizes by its edges; its event filter sends the Qt Quick content's mouse
// events on the border to these handlers and keeps minimising and restoring whole.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"
#include "DialogPages.h"

#include "MaterialListToolbar.h"

#include "CBackFrame.h"
#include "CVDAppSetting.h"
#include "CVDTooltip.h"
#include "FirstFrameGate.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformScreen.h"
#include "ResizeRegion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

using namespace ResizeRegion;
// Design units, multiplied by the width ratio when a press arrives: at a ratio of 1.5 the home and
// edit pages take a drag from the upper 42 pixels.
constexpr int PressBandDesign = 28;
// Taller than the press band, so on the home page at a ratio of 1.5 a double click counts down to
// row 66 (45 * 1.5 cut to 67), while a drag has to start above row 42.
constexpr int HomeDoubleClickBandDesign = 45;
// A maximised window leaves that state only after a drag of more than this downwards.
constexpr int RestoreDragThreshold = 2;
// Global coordinate: the desktop preview frame appears while a dragged window's cursor is at this
// row or above it.
constexpr int TopEdgeY = 1;

const QString SliderPage = QStringLiteral("./pad/VdMeTopToolBarSlider.qml");

// The left tool bar's buttons with a shape menu, and the menu each opens (the one their
// corner arrow opens).
const std::pair<const char *, const char *> ShapeMenuButtons[] = {{"tool_selection", "SELECTION"},
                                                                  {"tool_lasso", "LASSO"},
                                                                  {"tool_polygon", "POLYGON"},
                                                                  {"toolAdjustPen", "ADJUSTPEN"},
                                                                  {"toolDeform", "DEFORMTOOL"}};

// Repeated buttons are items of the bar but not its QObject children.
QQuickItem *itemNamed(QQuickItem *item, const QString &name)
{
    // Depth first, testing the item before its children, so the first match in child order wins.
    // Null means no item in this subtree has the name.
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

float topBand()
{
    // The stored top is in design units and the ratio turns it into pixels. A missing or
    // non-numeric entry reads as 0, which leaves a band no point in the window falls into.
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return setting->workArea().value(QStringLiteral("top")).toInt() * setting->getObjectWidthRatio();
}

float widthRatio()
{
    return CVDAppSetting::GetInstance()->getObjectWidthRatio();
}

// Double clicks are not among the three types, so the event filter leaves them to the normal
// delivery and mouseDoubleClickEvent().
bool isMouse(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

// Once per user event: the top-level window sees each one first, the widgets and the Qt
// Quick content see copies after it.
bool isTopLevelWindow(QObject *watched)
{
    // isWindowType() holds for QWindow objects and not for widgets, which drops the widget copies.
    // A QQuickWindow is a QWindow too and needs the cast to be told apart.
    return watched->isWindowType() && !qobject_cast<QQuickWindow *>(watched);
}

} // namespace

bool CVDMainWindow::isCurrentPageBusy()
{
    // Framework, document and page may each be absent. No page counts as not busy, so the window
    // can still be moved and resized then.
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    return page && page->isBusy();
}

// Starts either a move or a resize. The resize region was found by the last hover, before the
// button went down, and it decides in mouseMoveEvent() which of the two the drag becomes.
void CVDMainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int band = d->m_pageIndex == HomePageIndex || d->m_pageIndex == EditPageIndex ? int(PressBandDesign * widthRatio())
                                                                                  : int(topBand());
    // The global position is mapped back to this window because the event filter also passes in
    // events whose local position belongs to another object.
    if (d->m_resizeRegion != NoRegion || mapFromGlobal(event->globalPos()).y() < band) {
        d->m_mousePressed = true;
        d->m_pressPos = event->globalPos();
        // Kept unchanged for the whole drag: each move adds the full distance from the press to
        // this geometry, so steps do not add up rounding errors.
        d->m_pressGeometry = geometry();
        if (d->m_materialListToolbar)
            d->m_toolbarPressRect = d->m_materialListToolbar->getToolbarRect();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CVDMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    // A busy page halts hover, move and resize alike, while a drag already begun stays recorded in
    // m_mousePressed.
    if (isCurrentPageBusy()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Without a button down the move only refreshes the region under the cursor, which the next
    // press will rely on.
    if (!d->m_mousePressed) {
        updateResizeRegion(event->globalPos());
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->globalPos() - d->m_pressPos;
    if (d->m_resizeRegion == NoRegion) {
        // Dragging a maximised window down by 3 pixels or more restores it, unless a dialog is
        // open. The flag is tested again below, so a window that has just left the maximised state
        // can follow the cursor within the same event.
        if (d->m_isMaximized && delta.y() > RestoreDragThreshold && !isAnyDialogVisible()) {
            d->m_restoreCentered = false;
            normalWindow();
        }
        if (!d->m_isMaximized) {
            if (event->globalPos().y() <= TopEdgeY) {
                if (!d->m_backFrame)
                    d->m_backFrame = new CBackFrame(this);
                d->m_backFrame->showFullDesktop();
            } else if (d->m_backFrame) {
                d->m_backFrame->hide();
            }
            // The window follows only while the cursor is inside its top band. Pressed at (300,
            // 110) with the window at (200, 100), a cursor now at (320, 115) gives a delta of (20,
            // 5) and moves the window to (220, 105).
            if (mapFromGlobal(event->globalPos()).y() < topBand() && !isAnyDialogVisible()) {
                move(d->m_pressGeometry.topLeft() + delta);
                event->accept();
            }
        }
    } else {
        int dx = 0;
        int dy = 0;
        int dw = 0;
        int dh = 0;
        const auto edge = [&](int region) { calcResizeDelta(&dx, &dy, &dw, &dh, region, delta.x(), delta.y()); };
        switch (d->m_resizeRegion) {
        // A corner is handled as its two edges: both calls write into the same four offsets before
        // the geometry is set once.
        case TopLeft:
            edge(Top);
            edge(Left);
            break;
        case BottomLeft:
            edge(Bottom);
            edge(Left);
            break;
        case BottomRight:
            edge(Bottom);
            edge(Right);
            break;
        case TopRight:
            edge(Top);
            edge(Right);
            break;
        default:
            edge(d->m_resizeRegion);
            break;
        }
        // adjusted() adds the offsets to the left, top, right and bottom edges, so dw shifts the
        // right edge and is not a change of width. With dx = 10 and the rest 0, an 800 pixel wide
        // window becomes 790 wide.
        setGeometry(d->m_pressGeometry.adjusted(dx, dy, dw, dh));
    }
    QWidget::mouseMoveEvent(event);
}

// A left release ends a move or resize; a right release looks for a tool button under the cursor
// and opens its shape menu.
void CVDMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        d->m_mousePressed = false;
        // Letting go of the window at the very top of the screen switches its state through
        // normalWindow(), the call a double click on the band makes too. The preview frame has to
        // go first.
        if (!d->m_isMaximized && d->m_resizeRegion == NoRegion && event->screenPos().y() < 1.0) {
            if (d->m_backFrame)
                d->m_backFrame->hide();
            d->m_restoreCentered = true;
            normalWindow();
        }
        if (d->m_resizeRegion != NoRegion) {
            // Gives back the mouse grab and the resize cursor. Qt stacks override cursors and one
            // restore removes one entry. The region itself is left as it is until the next hover
            // sets it again.
            releaseMouse();
            setCursor(Qt::ArrowCursor);
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    // The filter hands over the release seen by the top-level window, and the same release may
    // then arrive here as the widget's own event. The equal timestamp marks it as handled, or the
    // menu would open twice. A zero timestamp identifies nothing and is let through.
    if (event->timestamp() != 0 && event->timestamp() == d->m_shapeMenuReleaseTime)
        return;
    d->m_shapeMenuReleaseTime = event->timestamp();
    // The buttons live in the left tool bar's own view.
    QQuickWidget *bar = d->m_quickDialogMap.value(DialogPages::LeftToolBar);
    QQuickItem *root = bar ? bar->rootObject() : nullptr;
    if (!root)
        return;
    // In a QQuickWidget the widget position is the scene position, so this point can be mapped
    // into any item of the bar.
    const QPointF scenePoint = bar->mapFromGlobal(event->globalPos());
    for (const auto &button : ShapeMenuButtons) {
        QQuickItem *item = itemNamed(root, QLatin1String(button.first));
        // The test runs in the item's own coordinates, which takes scaling and nesting into
        // account. isVisible() is also false for an item inside a hidden parent.
        if (item && item->isVisible() && item->contains(item->mapFromScene(scenePoint))) {
            showMoreSelection(QLatin1String(button.second));
            return;
        }
    }
}

void CVDMainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The edit page uses the work area's top here, unlike in mousePressEvent(), where it
        // shares the fixed band with the home page.
        const int band = d->m_pageIndex == HomePageIndex ? int(HomeDoubleClickBandDesign * widthRatio()) : int(topBand());
        if (d->m_resizeRegion != NoRegion || mapFromGlobal(event->globalPos()).y() < band) {
            // With a dialog open the double click is swallowed without changing the window.
            if (!isAnyDialogVisible())
                normalWindow();
            return;
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}

// Returning true keeps the event from the watched object. That is how presses, moves and releases
// on the border reach this window's handlers and not the content below.
bool CVDMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The home page's first frame goes out with this paint; the editing pages follow it,
    // after what the frame itself set off in this turn.
    if (type == QEvent::Paint && !d->m_editPagesQueued && watched == d->m_quickWidget) {
        // Set before anything is queued, so later paints of the same widget do not start the
        // sequence again.
        d->m_editPagesQueued = true;
        QMetaObject::invokeMethod(
            this, [] { QTimer::singleShot(0, FirstFrameGate::instance(), &FirstFrameGate::open); },
            Qt::QueuedConnection);
        if (d->m_loginAfterFirstFrame)
            QMetaObject::invokeMethod(
                this, [this] { QTimer::singleShot(0, this, &CVDMainWindow::showPendingLoginPage); },
                Qt::QueuedConnection);
        // Each step waits for a queued call and then for a zero timer, so it runs after the events
        // already pending. The edit pages are posted last, behind the gate and the login page.
        QMetaObject::invokeMethod(
            this, [this] { QTimer::singleShot(0, this, &CVDMainWindow::buildEditPages); }, Qt::QueuedConnection);
    }
    if ((d->m_focusBlurOpen || d->m_filterDialogOpen)
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect g = geometry();
        QPoint p = mouse->globalPos();
        if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
            // The clamp works on a local copy: with a left edge of 100 and a width of 800, a left
            // drag at x = 950 counts as 900 and passes with its own coordinates. A press or a
            // plain hover at 950 is swallowed.
            p.setX(qBound(g.left(), p.x(), g.left() + g.width()));
            p.setY(qBound(g.top(), p.y(), g.top() + g.height()));
        }
        if (p.x() < g.left() || p.x() > g.left() + g.width() || p.y() < g.top() || p.y() > g.top() + g.height())
            return true;
    }

    if (isMouse(type)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseMove) {
            // Hovering looks for a resize edge only on window-level objects, and a hit is consumed
            // so the content does not react below the resize cursor.
            if (!d->m_mousePressed && !d->m_isMaximized) {
                if (!isCurrentPageBusy() && watched->isWindowType() && !isAnyDialogVisible()) {
                    updateResizeRegion(mouse->globalPos());
                    if (d->m_resizeRegion != NoRegion)
                        return true;
                }
            } else if (d->m_mousePressed && !d->m_isMaximized && d->m_resizeRegion != NoRegion) {
                // An edge drag goes to the handler whichever object the move was sent to, since
                // the cursor may cross the content meanwhile.
                mouseMoveEvent(mouse);
                return true;
            }
        } else if (type == QEvent::MouseButtonPress) {
            // A press anywhere but on the tip itself ends it.
            if (d->m_tooltip && d->m_tooltip->isVisible() && !d->m_tooltip->frameGeometry().contains(mouse->globalPos()))
                hideTooltip();
            if (d->m_resizeRegion != NoRegion) {
                mousePressEvent(mouse);
                return true;
            }
        } else {
            if (isTopLevelWindow(watched)) {
                // A release outside the slider popup and its handle closes the popup. Its geometry
                // is compared with global coordinates, which requires the popup to be a top-level
                // widget.
                if (QWidget *slider = d->m_dialogMap.value(SliderPage)) {
                    const QRect g = slider->geometry();
                    const QPoint p = mouse->globalPos();
                    const float r = widthRatio();
                    const bool inPopup = g.x() < p.x() && p.x() < g.x() + g.width() && g.y() < p.y()
                        && p.y() < g.y() + g.height();
                    // The handle is a strip centred above the popup. At ratio 1, with a popup 100
                    // wide at (400, 200), it spans x from 420 to 480 and y from 149 to 187, the
                    // borders not counted.
                    const int handleWidth = int(60 * r);
                    const int handleLeft = g.x() + g.width() / 2 - handleWidth / 2;
                    const int handleBottom = g.y() - int(13 * r);
                    const bool inHandle = handleLeft < p.x() && p.x() < handleLeft + handleWidth
                        && handleBottom - int(38 * r) < p.y() && p.y() < handleBottom;
                    if (!inPopup && !inHandle)
                        emit sliderClose();
                }
            }
            if (d->m_resizeRegion != NoRegion) {
                mouseReleaseEvent(mouse);
                return true;
            }
            // Right releases are passed on for the shape menus from the top-level window alone,
            // and the event still continues to its target.
            if (mouse->button() == Qt::RightButton && isTopLevelWindow(watched))
                mouseReleaseEvent(mouse);
        }
    } else if (type == QEvent::KeyPress) {
        // Swallows Escape on the puzzle page as long as a message is showing.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && d->m_pageIndex == PuzzlePageIndex
            && d->m_messageShowing)
            return true;
    } else if (type == QEvent::WindowDeactivate && watched == this) {
        windowSwitch();
    } else if (type == QEvent::WindowStateChange && watched == this) {
        // The event carries just the old state and the window holds the new one. Comparing both
        // singles out real changes into or out of the minimised state.
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        const bool minimised = windowState() & Qt::WindowMinimized;
        const bool wasMinimised = old & Qt::WindowMinimized;
        if (minimised && !wasMinimised) {
            // Saved for the way back: the branch below puts a window that was not maximised at
            // exactly this geometry.
            d->m_geometryBeforeMinimize = geometry();
            showMinimized();
        } else if (wasMinimised && !minimised) {
            if (d->m_isMaximized) {
                const PlatformScreen::WorkArea area = PlatformScreen::workArea();
                // A work area reported taller than the screen is filled by hand, two pixels short
                // of its height: 1120 against a screen of 1080 gives 1118. Otherwise Qt maximises
                // the window.
                if (area.height() > PlatformScreen::screenHeight()) {
                    setGeometry(0, 0, area.width(), area.height() - 2);
                    show();
                } else {
                    showMaximized();
                }
            } else {
                setGeometry(d->m_geometryBeforeMinimize);
                show();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
