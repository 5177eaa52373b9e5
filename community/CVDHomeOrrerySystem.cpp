/*
 * Wraps one web view in a widget: sizes and scripts are forwarded to it and each finished load
 * comes back as two signals, while a null view turns both forwarding calls into no-ops.
 */
#include "CVDHomeOrrerySystem.h"

#include "WebView.h"

CVDHomeOrrerySystem::CVDHomeOrrerySystem(QWidget *parent) : QWidget(parent), m_view(WebView::create(this))
{
    if (m_view)
        connect(m_view, &WebView::loadFinished, this, &CVDHomeOrrerySystem::onLoadFinished);
}

void CVDHomeOrrerySystem::resizeView(int width, int height)
{
    if (m_view)
        m_view->resize(width, height);
}

void CVDHomeOrrerySystem::runJavaScript(const QString &script)
{
    if (m_view)
        m_view->runJavaScript(script);
}

void CVDHomeOrrerySystem::onLoadFinished(bool loadDone)
{
    emit webLoadFinished();
    emit webLoadState(loadDone);
}
