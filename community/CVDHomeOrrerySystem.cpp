#include "CVDHomeOrrerySystem.h"

#include <QWebEnginePage>
#include <QWebEngineView>

CVDHomeOrrerySystem::CVDHomeOrrerySystem(QWidget *parent) : QWidget(parent), m_view(new QWebEngineView(this))
{
    connect(m_view, &QWebEngineView::loadFinished, this, &CVDHomeOrrerySystem::onLoadFinished);
}

void CVDHomeOrrerySystem::resizeView(int width, int height)
{
    m_view->resize(width, height);
}

void CVDHomeOrrerySystem::runJavaScript(const QString &script)
{
    m_view->page()->runJavaScript(script);
}

void CVDHomeOrrerySystem::onLoadFinished(bool loadDone)
{
    emit webLoadFinished();
    emit webLoadState(loadDone);
}
