// Documents family: the widget page bar over the canvas view, shown by the top bar's toggle.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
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
    const bool wanted = isPageBarShown() && d->m_graphicsView && d->m_currentPageName == EditPageName;
    if (!wanted) {
        if (d->m_pageBar)
            d->m_pageBar->hide();
        return;
    }
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (!d->m_pageBar) {
        const int yOffset = setting->workArea().value(QStringLiteral("y_offset")).toInt();
        d->m_pageBar = new CMultiPageNavigationBar(setting->getObjectWidthRatio(), yOffset, false,
                                               MainWindowPanelHost::of(this), this);
        d->m_pageBar->setObjectName(QStringLiteral("pageNavigationBar"));
    }
    d->m_pageBar->setCurrentObject(getSelectedObject());
    const QRect canvas = d->m_graphicsView->geometry();
    const int left = qMax(canvas.left(), int(LeftToolBarRight * setting->getObjectWidthRatio()));
    d->m_pageBar->move(left, canvas.bottom() + 1 - d->m_pageBar->height());
    d->m_pageBar->updateBarRect();
    d->m_pageBar->updatePageLabel();
    d->m_pageBar->show();
    d->m_pageBar->raise();
}

CMultiPageNavigationBar *CVDMainWindow::pageBar() const { return d->m_pageBar; }
