// The window's answers to the canvas view's own signals: after a press ends or the view
// scrolls, the position report of the selected object and the rulers follow.
#include "CVDMainWindow.h"
#include "WindowNames.h"

#include "CVDGraphicsView.h"
#include "CVDRootObject.h"

#include <QCursor>

namespace {

constexpr int FirstScaleType = 1;
constexpr int LastScaleType = 4;

} // namespace

void CVDMainWindow::slotMouseRelease()
{
    if (g_mainWindowClosing)
        return;
    notifyPositionChanged(getSelectedObject());
    QPoint cursor = QCursor::pos();
    updateRulerPos(cursor);
}

void CVDMainWindow::slotScrollValueChanged()
{
    if (g_mainWindowClosing)
        return;
    QPoint cursor = QCursor::pos();
    updateRulerPos(cursor);
}
