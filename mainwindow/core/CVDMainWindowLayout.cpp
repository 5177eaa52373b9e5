// Core family: the work area that the canvas view takes, the window's resize handling
// and the window buttons of the frameless shell.
#include "CVDMainWindow.h"

#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "Log.h"

#include <QQuickWidget>
#include <QResizeEvent>

namespace {

const QString TopToolBarPage = QStringLiteral("./pad/toolbar/VdMeTopToolBarPC.qml");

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
    if (m_showRuler) {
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
    setCurrentPage(m_currentPageName);
    emit documentCountChanged(int(m_viewList.size()));
    // Of the hosted pages that follow the window, only the top tool bar is built so far.
    if (QQuickWidget *topBar = m_quickDialogMap.value(TopToolBarPage)) {
        QWidget *container = m_dialogMap.value(TopToolBarPage);
        const QSize size(updateTopToolbarWidth(), container->height());
        container->resize(size);
        topBar->resize(size);
    }
    emit windowResized(event->size());
}

void CVDMainWindow::miniWindow()
{
    showMinimized();
}

void CVDMainWindow::normalWindow()
{
    // Maximise and restore come with the window shell's mouse handling.
}

void CVDMainWindow::quitWindow()
{
    writeLog(QStringLiteral("quitWindow 1"));
    close();
    writeLog(QStringLiteral("quitWindow 2"));
}
