// Pictures for native code and the drag preview.
#include "CVDMainWindow.h"

#include "CDragthumb.h"
#include "CVDAppInstance.h"

CMultiPageController *CVDMainWindow::multiPageController() const
{
    return CVDAppInstance::GetInstance()->getMultiPageController();
}

void CVDMainWindow::doDragthumb(const QString &source)
{
    // An existing preview is shown again with its first picture.
    if (!m_dragThumb)
        m_dragThumb = new CDragthumb(requestAnyImage(source), this);
    connect(m_dragThumb, &CDragthumb::closeDrag, this, &CVDMainWindow::closeDragthumb, Qt::UniqueConnection);
    m_dragThumb->show();
}

void CVDMainWindow::closeDragthumb()
{
    if (!m_dragThumb)
        return;
    disconnect(m_dragThumb, &CDragthumb::closeDrag, this, &CVDMainWindow::closeDragthumb);
    m_dragThumb->close();
    // The click that ends the preview is still being delivered to it.
    m_dragThumb->deleteLater();
    m_dragThumb = nullptr;
}

void CVDMainWindow::exitDragthumb()
{
    closeDragthumb();
}
