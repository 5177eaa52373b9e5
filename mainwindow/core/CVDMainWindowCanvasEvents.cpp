// The window's answers to the canvas view's own signals: after a press ends or the view
// scrolls, the position report of the selected object and the rulers follow.
#include "CVDMainWindow.h"

#include "CVDGraphicsView.h"
#include "CVDRootObject.h"

#include <QCursor>

namespace {

constexpr int FirstScaleType = 1;
constexpr int LastScaleType = 4;
constexpr int DefaultScaleValue = 4;

} // namespace

void CVDMainWindow::notifyPositionChanged(CVDRootObject *object)
{
    if (!object)
        return;
    const QPointF pos = object->getPos();
    const QSizeF size = object->getSize();
    int scaleType = object->getScaleType();
    if (scaleType < FirstScaleType || scaleType > LastScaleType)
        scaleType = FirstScaleType;
    int scaleValue = object->getScaleValue();
    if (scaleValue < 0)
        scaleValue = DefaultScaleValue;
    emit notifyUpdateScaleType(scaleType, scaleValue);
    emit objectPositionChanged(int(object->getRotate()), int(pos.x()), int(pos.y()), int(size.width()),
                               int(size.height()));
    if (m_graphicsView)
        m_graphicsView->updateInfoLabels(object, m_docDefaultMap);
}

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
