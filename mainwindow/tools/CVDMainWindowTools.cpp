// Tool and object family. What is here so far: the painter resource loading and the
// tool property values; the rest does nothing until the tools are built.
#include "CVDMainWindow.h"

#include "Framework.h"
#include "IFramework.h"
#include "IVdControllerApi.h"

void CVDMainWindow::load_painter_resource_impl()
{
    if (!m_painterController || m_painterLoadStarted)
        return;
    m_painterLoadStarted = true;
    m_painterController->loadResources();
    if (m_framework)
        m_framework->setPainterEngine(m_painterController);
    m_painterLoadDone.release();
    m_painter_resouce_loaded = true;
}

// The top tool bar shows its object buttons while this is true; no object state turns it off.
bool CVDMainWindow::objectNormalState()
{
    return true;
}

void CVDMainWindow::onDoSelectionShapeChanged(const QString &, const QString &, const QString &, const QString &)
{
}

void CVDMainWindow::setPhantomAttribute(const QVariantMap &attrs)
{
    if (m_phantomAttribute == attrs)
        return;
    m_phantomAttribute = attrs;
    emit updatePhantomAttribute();
}

void CVDMainWindow::setPainterBrushSize(int size)
{
    if (m_painterBrushSize == size)
        return;
    m_painterBrushSize = size;
    emit painterBrushSizeChanged();
}

void CVDMainWindow::setPainterBrushOpacity(int opacity)
{
    if (m_painterBrushOpacity == opacity)
        return;
    m_painterBrushOpacity = opacity;
    emit painterBrushOpacityChanged();
}

void CVDMainWindow::setEraserSize(int size)
{
    if (m_eraserSize == size)
        return;
    m_eraserSize = size;
    emit eraserSizeChanged();
}

void CVDMainWindow::setEraserOpacity(int opacity)
{
    if (m_eraserOpacity == opacity)
        return;
    m_eraserOpacity = opacity;
    emit eraserOpacityChanged();
}

void CVDMainWindow::doInsertSelection(const QString &, bool, const QString &, bool)
{
}

void CVDMainWindow::showMoreSelection(const QString &)
{
}

