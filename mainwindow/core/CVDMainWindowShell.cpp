// Core family: the frameless window's shell. It does what a window manager would do:
// the resize border and its cursors, moving by the top band, maximise and restore inside
// the work area, the re-fit on screen changes, and the close sequence that saves the
// documents. Its event filter sends the Qt Quick content's mouse events on the border to
// the mouse handlers here and keeps minimising and restoring whole.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CBackFrame.h"
#include "CUserRecordManage.h"
#include "CVDTooltip.h"
#include "DialogPages.h"
#include "MainWindowPanelHost.h"
#include "ResizeRegion.h"

#include "CStartUpThread.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBoxQueue.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FirstFrameGate.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "Log.h"
#include "MaterialListToolbar.h"
#include "PlatformScreen.h"
#include "native/CRecoveryManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <cmath>
#include <utility>

namespace {

constexpr int MaximiseDelayMs = 100;
constexpr int FocusLostReason = 0;

using namespace ResizeRegion;

const Qt::CursorShape RegionCursors[] = {Qt::SizeVerCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor,
                                         Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                         Qt::SizeFDiagCursor, Qt::SizeBDiagCursor};

void popOverrideCursor()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// A left or top edge: the size shrinks by the delta.
int leadingEdgeDelta(int size, int delta, int minimum, int maximum)
{
    if (size - delta <= minimum)
        return size - minimum;
    if (size - delta >= maximum)
        return size - maximum;
    return delta;
}

// A right or bottom edge: the size grows by the delta.
int trailingEdgeDelta(int size, int delta, int minimum, int maximum)
{
    int v = delta;
    if (size + delta <= minimum)
        v = minimum - size;
    if (size + v >= maximum)
        v = maximum - size;
    return v;
}

bool within(int value, int low, int high)
{
    return low <= value && value <= high;
}

constexpr int PressBandDesign = 28;
constexpr int HomeDoubleClickBandDesign = 45;
// A maximised window leaves that state only after a drag of more than this downwards.
constexpr int RestoreDragThreshold = 2;
constexpr int TopEdgeY = 1;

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
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return setting->workArea().value(QStringLiteral("top")).toInt() * setting->getObjectWidthRatio();
}

float widthRatio()
{
    return CVDAppSetting::GetInstance()->getObjectWidthRatio();
}

bool isMouse(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

// Once per user event: the top-level window sees each one first, the widgets and the Qt
// Quick content see copies after it.
bool isTopLevelWindow(QObject *watched)
{
    return watched->isWindowType() && !qobject_cast<QQuickWindow *>(watched);
}

} // namespace

void CVDMainWindow::updateResizeRegion(const QPoint &globalPos)
{
    if (d->m_isMaximized) {
        d->m_resizeRegion = NoRegion;
        return;
    }
    const QPoint tl = mapToGlobal(rect().topLeft());
    const QPoint br = mapToGlobal(rect().bottomRight());
    const int b = d->m_resizeBorder;
    const int x = globalPos.x();
    const int y = globalPos.y();
    popOverrideCursor();

    const bool nearLeft = within(x, tl.x(), tl.x() + b);
    const bool nearRight = within(x, br.x() - b, br.x());
    const bool nearTop = within(y, tl.y(), tl.y() + b);
    const bool nearBottom = within(y, br.y() - b, br.y());
    int region = NoRegion;
    if (nearLeft && nearTop)
        region = TopLeft;
    else if (nearRight && nearBottom)
        region = BottomRight;
    else if (nearLeft && nearBottom)
        region = BottomLeft;
    else if (nearRight && nearTop)
        region = TopRight;
    else if (nearLeft)
        region = Left;
    else if (nearRight)
        region = Right;
    else if (nearTop)
        region = Top;
    else if (nearBottom)
        region = Bottom;
    d->m_resizeRegion = region;
    if (region != NoRegion) {
        QApplication::setOverrideCursor(QCursor(RegionCursors[region]));
        return;
    }

    QRect inner;
    if (d->m_currentPageName == g_imageCombinePage && d->m_graphicsView) {
        // The view's own rectangle: its geometry is in the window's coordinates.
        const QRect view = d->m_graphicsView->rect();
        inner = QRect(d->m_graphicsView->mapToGlobal(view.topLeft()), d->m_graphicsView->mapToGlobal(view.bottomRight()));
    } else {
        inner = QRect(tl, br).adjusted(b, b, -b, -b);
    }
    if (!inner.contains(globalPos))
        setCursor(Qt::ArrowCursor);
    popOverrideCursor();
}

void CVDMainWindow::calcResizeDelta(int *dx, int *dy, int *dw, int *dh, int region, int deltaX, int deltaY)
{
    const QRect &r = d->m_pressGeometry;
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const int desktopW = setting->getScreenWidth();
    const int desktopH = setting->getScreenHeight();
    switch (region) {
    case Top:
        *dy = leadingEdgeDelta(r.height(), deltaY, minimumHeight(), desktopH);
        break;
    case Bottom:
        *dh = trailingEdgeDelta(r.height(), deltaY, minimumHeight(), desktopH);
        break;
    case Left:
        *dx = leadingEdgeDelta(r.width(), deltaX, minimumWidth(), desktopW);
        break;
    case Right:
        *dw = trailingEdgeDelta(r.width(), deltaX, minimumWidth(), desktopW);
        break;
    default:
        break;
    }
}

bool CVDMainWindow::isWin7() const
{
    return false;
}

// The geometry of the screen the window is on; the settings' desktop when Qt knows none.
static QRect screenOf(const QWidget *window)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int number = int(screens.indexOf(window->screen()));
    if (number < 0 || number >= screens.size()) {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        return QRect(0, 0, setting->getScreenWidth(), setting->getScreenHeight());
    }
    return screens.at(number)->geometry();
}

void CVDMainWindow::normalWindow()
{
    QSize scaledPage;
    if (IVdPage *page = GetCurrentPage()) {
        const float scale = getViewScaleValue();
        scaledPage = QSize(int(std::lround(page->getPageSize().width() * scale)),
                           int(std::lround(page->getPageSize().height() * scale)));
    }
    // The scroll bars are centred again only when the whole page fits the view; a fitted
    // page was placed by its fit again as the window resized.
    const auto centreWhenPageFits = [this, scaledPage] {
        if (d->m_graphicsView && !d->m_viewFitted && scaledPage.isValid()
            && d->m_graphicsView->width() >= scaledPage.width() && d->m_graphicsView->height() >= scaledPage.height())
            d->m_graphicsView->centerScrollBars(false);
    };

    d->m_isMaximized = !d->m_isMaximized;
    const QRect screen = screenOf(this);
    if (d->m_isMaximized) {
        // A maximised window has no border; a region left from the last hover would
        // turn every later press into a resize.
        d->m_resizeRegion = NoRegion;
        popOverrideCursor();
        d->m_normalGeometry = geometry();
        QTimer::singleShot(MaximiseDelayMs, this, [this, screen, centreWhenPageFits] {
            // A restore within the delay wins.
            if (!d->m_isMaximized)
                return;
            const int screenHeight = PlatformScreen::screenHeight();
            const int workHeight = PlatformScreen::workArea().height();
            if (workHeight > screenHeight) {
                const QScreen *current = this->screen();
                setGeometry(current ? current->availableGeometry() : screen);
            } else {
                setGeometry(screen.x(), screen.y(), screen.width(), screen.height() - (screenHeight - workHeight));
            }
            centreWhenPageFits();
        });
    } else {
        showNormal();
        if (d->m_restoreCentered) {
            d->m_restoreCentered = false;
            const QSize size = firstRestoreSize();
            d->m_normalGeometry = QRect(screen.x() + (screen.width() - size.width()) / 2,
                                     screen.y() + (screen.height() - size.height()) / 2, size.width(), size.height());
        } else if (d->m_normalGeometry.top() < 1) {
            d->m_normalGeometry.moveTop(1);
        }
        // The part on the screen, never below the minimum: the layout follows the geometry
        // asked for, and the window would not take a smaller one.
        QRect normal = d->m_normalGeometry & screen;
        normal.setSize(normal.size().expandedTo(minimumSize()));
        setGeometry(normal);
        centreWhenPageFits();
    }
    emit updateIsBeMaximizedChanged();
}

QSize CVDMainWindow::firstRestoreSize() const
{
    // Most of the desktop, as the window first comes out of maximised.
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QSize desktop(setting->getScreenWidth(), setting->getScreenHeight());
    const float ratio = setting->getObjectWidthRatio();
    return QSize(desktop.width() * 4 / 5 + int(330 * ratio), int(10 * ratio) + desktop.height() * 3 / 4)
        .boundedTo(desktop)
        .expandedTo(minimumSize());
}

void CVDMainWindow::windowSwitch()
{
    if (d->m_loupeMode == LoupeZoomOut) {
        d->m_loupeMode = LoupeZoomIn;
        setCustomCursor(QStringLiteral("zoomin"), 0);
    }
}

void CVDMainWindow::onScreenAdded(QScreen *)
{
    if (!d->m_isMaximized)
        return;
    if (const QScreen *current = screen())
        setGeometry(current->availableGeometry());
    normalWindow();
    normalWindow();
}

void CVDMainWindow::onScreenRemoved(QScreen *screen)
{
    onScreenAdded(screen);
}

void CVDMainWindow::slotScreenSizeChanged(QSize szNew, QSize)
{
    // The signal carries the settings' new available desktop size. The minimum never
    // exceeds the desktop.
    const double s = szNew.width() / 1920.0;
    setMinimumSize((SmallestWindow * s).boundedTo(szNew));
    const QRect windowRect(0, 0, szNew.width(), szNew.height());
    setGeometry(windowRect);
    if (d->m_graphicsView) {
        QRect viewRect;
        QSize viewSize;
        if (getGraphicsViewGeometry(viewRect, viewSize, windowRect))
            d->m_graphicsView->setGeometry(viewRect);
    }
    d->m_resizeRegion = NoRegion;
    d->m_isMaximized = true;
}

void CVDMainWindow::onFocusWindowChanged(QWindow *window)
{
    if (window)
        return;
    if (d->m_painterController)
        d->m_painterController->onFocusLost(FocusLostReason);
    if (d->m_curAction == AIMAGICPEN) {
        if (d->m_currentObject && d->m_currentObject->GetType() == ObjectType::SvgObject && d->m_graphicsView)
            d->m_graphicsView->simulateMouseRelease();
        // The pen-width circle cursor comes with the pad controller, which keeps the width.
    }
}

bool CVDMainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    // The hand-over arrives over the local server and deactivation as a Qt event.
    return QWidget::nativeEvent(eventType, message, result);
}

void CVDMainWindow::confirmCloseDocument(IDocument *document, std::function<void(bool)> answer)
{
    // The close made the document current; a refused or failed save keeps the window open.
    askToSaveBeforeClose(document, std::move(answer));
}

void CVDMainWindow::confirmClosing(QList<QPointer<CVDGraphicsView>> changed, QPointer<CVDGraphicsView> shown)
{
    // A document closed or saved meanwhile is not asked about.
    while (!changed.isEmpty()
           && (!changed.first() || !d->m_viewList.contains(changed.first()) || !changed.first()->getDocument()
               || !changed.first()->getDocument()->isModified()))
        changed.removeFirst();
    if (changed.isEmpty()) {
        g_mainWindowClosing = false;
        d->m_closeConfirmed = true;
        // The close is done again, out of the answer's own event.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    const QPointer<CVDGraphicsView> view = changed.takeFirst();
    // Asked in view: canvas, tab, panels and status line show the document named.
    switchDocument(int(d->m_viewList.indexOf(view)));
    confirmCloseDocument(view->getDocument(), [this, changed, shown](bool mayClose) {
        if (mayClose) {
            confirmClosing(changed, shown);
            return;
        }
        // Everything as it was: the document that was in view comes back.
        const int back = int(d->m_viewList.indexOf(shown));
        if (back >= 0)
            switchDocument(back);
        g_mainWindowClosing = false;
    });
}

void CVDMainWindow::takeKeyboard()
{
    if (!isVisible())
        return;
    activateWindow();
    // A page shown over the whole window that was given the keyboard (My page) keeps it.
    if (QWidget *focused = QApplication::focusWidget()) {
        for (QWidget *container : qAsConst(d->m_dialogMap)) {
            if (container && container->isVisible() && container->geometry() == rect()
                && container->isAncestorOf(focused))
                return;
        }
    }
    QWidget *target = d->m_quickWidget;
    for (const QString &name : qAsConst(d->m_modalPages)) {
        QWidget *container = d->m_dialogMap.value(name);
        if (container && container->isVisible()) {
            target = d->m_quickDialogMap.value(name);
            break;
        }
    }
    if (target == d->m_quickWidget && d->m_pageIndex == EditPageIndex && d->m_graphicsView && d->m_graphicsView->isVisible())
        target = d->m_graphicsView;
    if (target)
        target->setFocus(Qt::ActiveWindowFocusReason);
}

bool CVDMainWindow::isModalPageUp() const
{
    for (const QString &name : qAsConst(d->m_modalPages)) {
        QWidget *container = d->m_dialogMap.value(name);
        if (container && container->isVisible())
            return true;
    }
    return false;
}

void CVDMainWindow::closeEvent(QCloseEvent *event)
{
    writeLog(QStringLiteral("CVDMainWindow closeEvent begin"));
    // A stroke or typing under way is a change the question about changed documents must see.
    CRecoveryManager::endHeldSteps();
    if (d->m_graphicsView && (!d->m_painterController || !d->m_painterController->statusQuery())) {
        // Without a painter object the view's finish does nothing.
        d->m_graphicsView->finishPainterObject(false);
        if (d->m_painterController)
            d->m_graphicsView->requestPainterUpdate();
    }
    if (g_mainWindowClosing) {
        event->ignore();
        return;
    }
    g_mainWindowClosing = true;

    // Changed documents are asked about one after another; the window stays until every
    // answer lets it close, and the close is then done again.
    const bool confirmed = std::exchange(d->m_closeConfirmed, false);
    if (d->m_framework && !confirmed) {
        QList<QPointer<CVDGraphicsView>> changed;
        for (CVDGraphicsView *view : qAsConst(d->m_viewList)) {
            if (view->getDocument() && view->getDocument()->isModified())
                changed.append(view);
        }
        if (!changed.isEmpty()) {
            event->ignore();
            confirmClosing(changed, d->m_graphicsView);
            return;
        }
    }

    closeCachedDialog();
    if (IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr) {
        if (IVdPage *page = document->getPage(document->getCurrentPageIndex()))
            page->onClosing();
    }
    if (QQuickWidget *view = d->m_quickWidget) {
        // Until the deferred delete runs the view stays usable; then nothing points to it.
        connect(view, &QObject::destroyed, this, [this, view] {
            if (d->m_quickWidget == view)
                d->m_quickWidget = nullptr;
        });
        view->deleteLater();
    }
    g_mainWindowClosing = false;

    if (d->m_framework) {
        d->m_framework->close();
        d->m_framework->registerNotify(nullptr);
    }
    if (d->m_startUpThread) {
        // A login reply that comes after this is dropped.
        d->m_startUpThread->stop();
        delete d->m_startUpThread;
        d->m_startUpThread = nullptr;
    }
    if (d->m_userRecordManage)
        d->m_userRecordManage->saveUserRecord();
    delete d->m_userRecordManage;
    d->m_userRecordManage = nullptr;
    CVDAppInstance::GetInstance()->setMainWindow(nullptr);
    delete findChild<MainWindowPanelHost *>(QString(), Qt::FindDirectChildrenOnly);
    if (d->m_materialListToolbar)
        d->m_materialListToolbar->close();
    writeLog(QStringLiteral("CVDMainWindow closeEvent end"));
}

bool CVDMainWindow::isCurrentPageBusy()
{
    IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
    IVdPage *page = document ? document->getCurrentPage() : nullptr;
    return page && page->isBusy();
}

void CVDMainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int band = d->m_pageIndex == HomePageIndex || d->m_pageIndex == EditPageIndex ? int(PressBandDesign * widthRatio())
                                                                                  : int(topBand());
    // Where the press landed as delivered: asking the window system where the window is now
    // can lag behind a move it has not finished.
    if (d->m_resizeRegion != NoRegion || event->pos().y() < band) {
        d->m_mousePressed = true;
        d->m_pressPos = event->globalPos();
        d->m_pressLocal = event->pos();
        d->m_pressGeometry = geometry();
        if (d->m_materialListToolbar)
            d->m_toolbarPressRect = d->m_materialListToolbar->getToolbarRect();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CVDMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (isCurrentPageBusy()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (!d->m_mousePressed) {
        updateResizeRegion(event->globalPos());
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->globalPos() - d->m_pressPos;
    if (d->m_resizeRegion == NoRegion) {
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
            // Where the press held the window: the pointer may outrun a window the window
            // system has not moved yet, and the window then still follows it.
            if (d->m_pressLocal.y() < topBand() && !isAnyDialogVisible()) {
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
        setGeometry(d->m_pressGeometry.adjusted(dx, dy, dw, dh));
    }
    QWidget::mouseMoveEvent(event);
}

void CVDMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        d->m_mousePressed = false;
        if (!d->m_isMaximized && d->m_resizeRegion == NoRegion && event->screenPos().y() < 1.0) {
            if (d->m_backFrame)
                d->m_backFrame->hide();
            d->m_restoreCentered = true;
            normalWindow();
        }
        if (d->m_resizeRegion != NoRegion) {
            releaseMouse();
            setCursor(Qt::ArrowCursor);
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    if (event->timestamp() != 0 && event->timestamp() == d->m_shapeMenuReleaseTime)
        return;
    d->m_shapeMenuReleaseTime = event->timestamp();
    // The buttons live in the left tool bar's own view.
    QQuickWidget *bar = d->m_quickDialogMap.value(DialogPages::LeftToolBar);
    QQuickItem *root = bar ? bar->rootObject() : nullptr;
    if (!root)
        return;
    const QPointF scenePoint = bar->mapFromGlobal(event->globalPos());
    for (const auto &button : ShapeMenuButtons) {
        QQuickItem *item = itemNamed(root, QLatin1String(button.first));
        if (item && item->isVisible() && item->contains(item->mapFromScene(scenePoint))) {
            showMoreSelection(QLatin1String(button.second));
            return;
        }
    }
}

void CVDMainWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int band = d->m_pageIndex == HomePageIndex ? int(HomeDoubleClickBandDesign * widthRatio()) : int(topBand());
        if (d->m_resizeRegion != NoRegion || mapFromGlobal(event->globalPos()).y() < band) {
            if (!isAnyDialogVisible())
                normalWindow();
            return;
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}

bool CVDMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The home page's first frame goes out with this paint; the editing pages follow it,
    // after what the frame itself set off in this turn.
    if (type == QEvent::Paint && !d->m_editPagesQueued && watched == d->m_quickWidget) {
        d->m_editPagesQueued = true;
        QMetaObject::invokeMethod(
            this, [] { QTimer::singleShot(0, FirstFrameGate::instance(), &FirstFrameGate::open); },
            Qt::QueuedConnection);
        if (d->m_loginAfterFirstFrame)
            QMetaObject::invokeMethod(
                this, [this] { QTimer::singleShot(0, this, &CVDMainWindow::showPendingLoginPage); },
                Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            this, [this] { QTimer::singleShot(0, this, &CVDMainWindow::buildEditPages); }, Qt::QueuedConnection);
    }
    if ((d->m_focusBlurOpen || d->m_filterDialogOpen)
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QRect g = geometry();
        QPoint p = mouse->globalPos();
        if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton)) {
            p.setX(qBound(g.left(), p.x(), g.left() + g.width()));
            p.setY(qBound(g.top(), p.y(), g.top() + g.height()));
        }
        if (p.x() < g.left() || p.x() > g.left() + g.width() || p.y() < g.top() || p.y() > g.top() + g.height())
            return true;
    }

    if (isMouse(type)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseMove) {
            if (!d->m_mousePressed && !d->m_isMaximized) {
                if (!isCurrentPageBusy() && watched->isWindowType() && !isAnyDialogVisible()) {
                    updateResizeRegion(mouse->globalPos());
                    if (d->m_resizeRegion != NoRegion)
                        return true;
                }
            } else if (d->m_mousePressed && !d->m_isMaximized && d->m_resizeRegion != NoRegion) {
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
            if (d->m_resizeRegion != NoRegion) {
                mouseReleaseEvent(mouse);
                return true;
            }
            if (mouse->button() == Qt::RightButton && isTopLevelWindow(watched))
                mouseReleaseEvent(mouse);
        }
    } else if (type == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && d->m_pageIndex == PuzzlePageIndex
            && CVDMsgBoxQueue::instance()->isShowing())
            return true;
    } else if (type == QEvent::WindowDeactivate && watched == this) {
        windowSwitch();
    } else if (type == QEvent::WindowStateChange && watched == this) {
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent *>(event)->oldState();
        const bool minimised = windowState() & Qt::WindowMinimized;
        const bool wasMinimised = old & Qt::WindowMinimized;
        if (minimised && !wasMinimised) {
            d->m_geometryBeforeMinimize = geometry();
            showMinimized();
        } else if (wasMinimised && !minimised) {
            if (d->m_isMaximized) {
                const PlatformScreen::WorkArea area = PlatformScreen::workArea();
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
