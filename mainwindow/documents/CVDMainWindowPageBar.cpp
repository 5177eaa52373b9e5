// Documents family: the widget page bar over the canvas view, shown by the top bar's toggle.
#include "CVDMainWindow.h"
#include "WindowNames.h"

#include "CMultiPageNavigationBar.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "MainWindowPanelHost.h"

namespace {

// Design pixels right of which the bar stays clear of the floating left tool bar
// (its margin and width, and a gap).
constexpr double LeftToolBarRight = 16 + 64 + 8;

} // namespace

bool CVDMainWindow::isPageBarShown() const { return CVDAppSetting::GetInstance()->isPageBarShown(); }

void CVDMainWindow::setPageBarShown(bool shown)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (setting->isPageBarShown() == shown)
        return;
    setting->setPageBarShown(shown);
    placePageBar();
    emit pageBarShownChanged();
}

void CVDMainWindow::placePageBar()
{
    const bool wanted = isPageBarShown() && m_graphicsView && m_currentPageName == EditPageName;
    if (!wanted) {
        if (m_pageBar)
            m_pageBar->hide();
        return;
    }
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (!m_pageBar) {
        const int yOffset = setting->workArea().value(QStringLiteral("y_offset")).toInt();
        m_pageBar = new CMultiPageNavigationBar(setting->getObjectWidthRatio(), yOffset, false,
                                               MainWindowPanelHost::of(this), this);
        m_pageBar->setObjectName(QStringLiteral("pageNavigationBar"));
    }
    m_pageBar->setCurrentObject(getSelectedObject());
    const QRect canvas = m_graphicsView->geometry();
    const int left = qMax(canvas.left(), int(LeftToolBarRight * setting->getObjectWidthRatio()));
    m_pageBar->move(left, canvas.bottom() + 1 - m_pageBar->height());
    m_pageBar->updateBarRect();
    m_pageBar->updatePageLabel();
    m_pageBar->show();
    m_pageBar->raise();
}

CMultiPageNavigationBar *CVDMainWindow::pageBar() const { return m_pageBar; }
