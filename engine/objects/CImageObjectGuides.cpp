// The G'MIC guide over the selected image: drawn from the framework's painter values and
// dragged by its handles.
#include "CImageObject.h"

#include "IVdPage.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QtMath>

// Decides whether the G'MIC guide belongs to this image and turns mouse events into guide drags. A
// left press is offered to m_guide while the guide is switched on and this object comes first in
// the page's selection. Moves and releases go straight to m_guide, whose answer tells the caller
// whether the event was used.
bool CImageObject::guideShown() const
{
    if (!CGmicGuide::shown() || !m_page)
        return false;
    const QList<CVDRootObject *> selected = m_page->getSelectedObjects();
    return !selected.isEmpty() && selected.first() == this;
}

double CImageObject::devicePixel(const QTransform &itemToDevice)
{
    // The root of the determinant is the linear scale whatever the rotation: a view at 200% gives
    // 4, scale 2, and 0.5 item units per device pixel. A collapsed transform yields 1 instead of a
    // division by zero.
    const double scale = std::sqrt(std::abs(itemToDevice.determinant()));
    return scale > 0 ? 1.0 / scale : 1.0;
}

bool CImageObject::guideMouseEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF at = mapFromScene(event->scenePos());
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: {
        const QWidget *viewport = event->widget();
        const QGraphicsView *view = viewport ? qobject_cast<const QGraphicsView *>(viewport->parentWidget()) : nullptr;
        const QTransform toDevice = view ? deviceTransform(view->viewportTransform()) : sceneTransform();
        return event->button() == Qt::LeftButton && guideShown()
               && m_guide.press(at, m_clientRect, devicePixel(toDevice));
    }
    case QEvent::GraphicsSceneMouseMove:
        if (!m_guide.move(at, m_clientRect))
            return false;
        update();
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        return m_guide.release();
    default:
        return false;
    }
}
