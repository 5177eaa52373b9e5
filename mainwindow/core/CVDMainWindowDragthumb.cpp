// Pictures for native code and the drag preview.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CDragthumb.h"
#include "CVDAppInstance.h"

CMultiPageController *CVDMainWindow::multiPageController() const
{
    return CVDAppInstance::GetInstance()->getMultiPageController();
}

void CVDMainWindow::doDragthumb(const QString &source)
{
    // An existing preview is shown again with its first picture.
    if (!d->m_dragThumb)
        d->m_dragThumb = new CDragthumb(requestAnyImage(source), this);
    connect(d->m_dragThumb, &CDragthumb::closeDrag, this, &CVDMainWindow::closeDragthumb, Qt::UniqueConnection);
    d->m_dragThumb->show();
}

void CVDMainWindow::closeDragthumb()
{
    if (!d->m_dragThumb)
        return;
    disconnect(d->m_dragThumb, &CDragthumb::closeDrag, this, &CVDMainWindow::closeDragthumb);
    d->m_dragThumb->close();
    // The click that ends the preview is still being delivered to it.
    d->m_dragThumb->deleteLater();
    d->m_dragThumb = nullptr;
}

void CVDMainWindow::exitDragthumb()
{
    closeDragthumb();
}
