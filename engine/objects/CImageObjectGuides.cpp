// The G'MIC guide over the selected image: drawn from the framework's painter values and
// dragged by its handles.
#include "CImageObject.h"

#include "IVdPage.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QtMath>

bool CImageObject::guideShown() const
{
    if (!CGmicGuide::shown() || !m_page)
        return false;
    const QList<CVDRootObject *> selected = m_page->getSelectedObjects();
    return !selected.isEmpty() && selected.first() == this;
}

double CImageObject::devicePixel(const QTransform &itemToDevice)
{
    const double scale = std::sqrt(std::abs(itemToDevice.determinant()));
    return scale > 0 ? 1.0 / scale : 1.0;
}

void CImageObject::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QGraphicsView *view = event->widget() ? qobject_cast<QGraphicsView *>(event->widget()->parentWidget()) : nullptr;
    const QTransform toDevice = view ? deviceTransform(view->viewportTransform()) : sceneTransform();
    if (event->button() == Qt::LeftButton && guideShown()
        && m_guide.press(event->pos(), m_clientRect, devicePixel(toDevice))) {
        event->accept();
        return;
    }
    CBaseObject::mousePressEvent(event);
}

void CImageObject::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_guide.move(event->pos(), m_clientRect)) {
        update();
        event->accept();
        return;
    }
    CBaseObject::mouseMoveEvent(event);
}

void CImageObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_guide.release()) {
        event->accept();
        return;
    }
    CBaseObject::mouseReleaseEvent(event);
}
