// Tool and object family. What is here so far: the tool property values; the rest does
// nothing until the tools are built.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "Framework.h"
#include "IFramework.h"
#include "IVdControllerApi.h"

// The top tool bar shows its object buttons while this is true; no object state turns it off.
bool CVDMainWindow::objectNormalState()
{
    return true;
}

void CVDMainWindow::setPainterBrushSize(int size)
{
    if (d->m_painterBrushSize == size)
        return;
    d->m_painterBrushSize = size;
    emit painterBrushSizeChanged();
}

void CVDMainWindow::setPainterBrushOpacity(int opacity)
{
    if (d->m_painterBrushOpacity == opacity)
        return;
    d->m_painterBrushOpacity = opacity;
    emit painterBrushOpacityChanged();
}

void CVDMainWindow::setEraserSize(int size)
{
    if (d->m_eraserSize == size)
        return;
    d->m_eraserSize = size;
    emit eraserSizeChanged();
}

void CVDMainWindow::setEraserOpacity(int opacity)
{
    if (d->m_eraserOpacity == opacity)
        return;
    d->m_eraserOpacity = opacity;
    emit eraserOpacityChanged();
}

