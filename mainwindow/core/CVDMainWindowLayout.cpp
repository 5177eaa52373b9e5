// Core family: the work area that the canvas view takes, the dialogs that follow a
// resize, the window grab and the small geometry queries of QML.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "COperGuideController.h"
#include "MaterialListToolbar.h"

#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "DialogPages.h"
#include "FirstFrameGate.h"
#include "Log.h"

#include <QQuickWidget>
#include <QResizeEvent>
#include <QCoreApplication>
#include <QTimer>

namespace {

// The tool bar's rectangle is taken once the resize has settled.
constexpr int ToolbarRecordDelayMs = 50;
const QString AigcImagePreviewPage = QStringLiteral("./pad/aigc/VdAIGCImagePreview.qml");
const QString AigcPreviewListPage = QStringLiteral("./pad/aigc/VdAIGCPreviewListDialog.qml");
const QString ProductDetailsPage = QStringLiteral("./pad/community/VdProductDetailsPage.qml");

// Floating pages that a grab of the window keeps: the tool bars and the progress dialog.
const QStringList ShotKeepsPages{QStringLiteral("VdProgressDialog.qml"),
                                 QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml"),
                                 DialogPages::TopToolBar,
                                 QStringLiteral("./pad/aigc/VdAIGCTopToolBarPad.qml"),
                                 DialogPages::AigcTopParamToolBar,
                                 DialogPages::AigcTopRetentionToolBar,
                                 DialogPages::AigcBottomToolBar};

// A work-area value in window pixels: design pixels times the width ratio, truncated;
// a missing key counts as 0.
int workAreaValue(const char *key)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return int(setting->workArea().value(QLatin1String(key)).toInt() * setting->getObjectWidthRatio());
}

} // namespace

QRect CVDMainWindow::getEditViewRect(int x, int y, int w, int h)
{
    int dx = 0;
    int dy = 0;
    if (d->m_showRuler) {
        dx = workAreaValue("x_offset");
        dy = workAreaValue("y_offset");
    }
    return QRect(x + dx, y + dy, w - dx, h - dy);
}

bool CVDMainWindow::getGraphicsViewGeometry(QRect &viewRect, QSize &viewSize, const QRect &windowRect)
{
    const int right = workAreaValue("rightPanelWidth");
    const int foot = workAreaValue("footBarHeight");
    const int left = workAreaValue("left");
    const int top = workAreaValue("top");
    viewSize = QSize(windowRect.width() - right - left, windowRect.height() - foot - top);
    viewRect = getEditViewRect(left, top, windowRect.width() - right - left, windowRect.height() - foot - top);
    return true;
}

QVariantMap CVDMainWindow::getGraphicsViewPara()
{
    QRect viewRect;
    QSize viewSize;
    getGraphicsViewGeometry(viewRect, viewSize, geometry());
    return {{QStringLiteral("width"), viewRect.width()}, {QStringLiteral("height"), viewRect.height()}};
}

void CVDMainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setCurrentPage(d->m_currentPageName);
    emit documentCountChanged(int(d->m_viewList.size()));
    if (d->m_materialListToolbar)
        QTimer::singleShot(ToolbarRecordDelayMs, d->m_materialListToolbar,
                           [bar = d->m_materialListToolbar] { bar->getToolbarRect(); });
    // No partner view exists before the first frame, and asking the online state loads
    // the network plug-ins.
    if (d->m_pageIndex == HomePageIndex && FirstFrameGate::instance()->isOpen()
        && CVDAppSetting::GetInstance()->isOnlineMode() && isNetworkOnline())
        upHomeOrrerySystem();
    placeFollowingDialogs(event->size());
    // The guide's targets have moved: they record themselves again when next asked.
    COperGuideController::clearStepLayoutInfo();
    emit windowResized(event->size());
}

void CVDMainWindow::placeFollowingDialogs(const QSize &windowSize)
{
    const double s = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const int desktopWidth = CVDAppSetting::GetInstance()->getScreenWidth();
    const int winW = windowSize.width();
    const int winH = windowSize.height();
    const QMap<QString, QWidget *> dialogs = d->m_dialogMap;
    for (auto it = dialogs.cbegin(); it != dialogs.cend(); ++it) {
        const QString &name = it.key();
        QWidget *dialog = it.value();
        const QRect g = dialog->geometry();
        QQuickWidget *view = d->m_quickDialogMap.value(name);
        if (name == DialogPages::MagicPenToolBar) {
            dialog->setGeometry(int(355 * s), winH - int(18 * s) - g.height(), g.width(), g.height());
        } else if (name == AigcImagePreviewPage) {
            dialog->setGeometry(0, 0, winW, winH);
        } else if (name == ProductDetailsPage) {
            dialog->setGeometry(0, 0, winW, winH);
            if (view)
                view->resize(winW, winH);
        } else if (!view) {
            continue;
        } else if (name == DialogPages::TopToolBar) {
            const QSize size(updateTopToolbarWidth(), g.height());
            dialog->resize(size);
            view->resize(size);
        } else if (name == DialogPages::AigcWindowStatus) {
            dialog->setGeometry(int(winW - g.width() - 10 * s), int(winH - g.height() - 10 * s), g.width(),
                                g.height());
            dialog->raise();
        } else if (name == DialogPages::AigcTopParamToolBar || name == DialogPages::AigcTopRetentionToolBar) {
            const int x = winW == desktopWidth ? int(desktopWidth - g.width() - 25 * s) : winW - g.width();
            dialog->move(x, g.y());
        } else if (name == AigcPreviewListPage) {
            dialog->move(winW - g.width(), g.y());
        } else if (name == DialogPages::AigcStartButton) {
            dialog->move(g.x(), int(winH - g.height() - 26 * s));
            if (QWidget *bottomBar = d->m_dialogMap.value(DialogPages::AigcBottomToolBar))
                bottomBar->move(bottomBar->x(), int(winH - bottomBar->height() - 26 * s));
        }
    }
}

QImage CVDMainWindow::getMainWindowShot()
{
    if (!d->m_mainWindowShot.isNull())
        return d->m_mainWindowShot;
    QStringList hidden;
    const QMap<QString, QWidget *> dialogs = d->m_dialogMap;
    for (auto it = dialogs.cbegin(); it != dialogs.cend(); ++it) {
        if (!ShotKeepsPages.contains(it.key()) && it.value()->isVisible()) {
            hidden << it.key();
            it.value()->hide();
        }
    }
    d->m_mainWindowShot = grab(rect()).toImage();
    for (const QString &name : qAsConst(hidden)) {
        QWidget *dialog = d->m_dialogMap.value(name);
        if (dialog && dialog->isHidden())
            dialog->show();
    }
    return d->m_mainWindowShot;
}

void CVDMainWindow::forceRefreshUI()
{
    QCoreApplication::processEvents();
}

QRectF CVDMainWindow::initInputRect(double fX, double fY, double fWidth, double fHeight, int nValue)
{
    d->m_floatSliderValue = nValue;
    d->m_inputRect = QRectF(fX, fY, fWidth, fHeight);
    return d->m_inputRect;
}

bool CVDMainWindow::panelSwitchMinMax()
{
    d->m_extendVPPanel = d->m_rightPanelCurTabId == QLatin1String("programObject");
    return d->m_extendVPPanel;
}

void CVDMainWindow::miniWindow()
{
    showMinimized();
}

void CVDMainWindow::quitWindow()
{
    writeLog(QStringLiteral("quitWindow 1"));
    close();
    writeLog(QStringLiteral("quitWindow 2"));
}
