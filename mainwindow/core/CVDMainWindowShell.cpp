// Core family: the frameless window's shell. It does what a window manager would do:
// the resize border and its cursors, maximise and restore inside the work area, the
// re-fit on screen changes, and the close sequence that saves the documents.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "MaterialListToolbar.h"

#include "CStartUpThread.h"


#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CUserRecordManage.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "Log.h"
#include "MainWindowPanelHost.h"
#include "PlatformScreen.h"
#include "ResizeRegion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWidget>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

constexpr int MaximiseDelayMs = 100;
constexpr int FocusLostReason = 0;
constexpr int ButtonsYesNo = 4;
constexpr int IconQuestion = 2;
constexpr int AnswerYes = 0;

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
    // The scroll bars are centred again only when the whole page fits the view.
    const auto centreWhenPageFits = [this, scaledPage] {
        if (d->m_graphicsView && scaledPage.isValid() && d->m_graphicsView->width() >= scaledPage.width()
            && d->m_graphicsView->height() >= scaledPage.height())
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
            const QSize minimum = minimumSize();
            d->m_normalGeometry = QRect(screen.x() + (screen.width() - minimum.width()) / 2,
                                     screen.y() + (screen.height() - minimum.height()) / 2, minimum.width(),
                                     minimum.height());
        } else if (d->m_normalGeometry.top() < 1) {
            d->m_normalGeometry.moveTop(1);
        }
        setGeometry(d->m_normalGeometry & screen);
        centreWhenPageFits();
    }
    emit updateIsBeMaximizedChanged();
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
    // The signal carries the settings' new available desktop size.
    const double s = szNew.width() / 1920.0;
    setMinimumSize(szNew.width() * 4 / 5 + int(100 * s), int(10 * s) + szNew.height() * 3 / 4);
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

bool CVDMainWindow::confirmCloseDocument(IDocument *document)
{
    // The close made the document current; a refused or failed save keeps the window open.
    return askToSaveBeforeClose(document);
}

void CVDMainWindow::takeKeyboard()
{
    if (!isVisible())
        return;
    activateWindow();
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

    if (d->m_framework) {
        CVDGraphicsView *shown = d->m_graphicsView;
        const QList<CVDGraphicsView *> views = d->m_viewList;
        for (CVDGraphicsView *view : views) {
            // A question's own event loop may have moved the documents.
            const int index = int(d->m_viewList.indexOf(view));
            IDocument *document = index >= 0 ? view->getDocument() : nullptr;
            if (!document || !document->isModified())
                continue;
            // Asked in view: canvas, tab, panels and status line show the document named.
            switchDocument(index);
            if (!confirmCloseDocument(document)) {
                // Everything as it was: the document that was in view comes back.
                const int back = int(d->m_viewList.indexOf(shown));
                if (back >= 0)
                    switchDocument(back);
                g_mainWindowClosing = false;
                event->ignore();
                return;
            }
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
