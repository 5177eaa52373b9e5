#include "EpsLoadingThread.h"

#include "CVDMainWindow.h"

EpsLoadingThread::EpsLoadingThread(CVDMainWindow *window, const QString &width, const QString &height,
                                   const QString &resolution, int model, int antiAliasing, QObject *parent)
    : QThread(parent)
    , m_window(window)
    , m_width(width)
    , m_height(height)
    , m_resolution(resolution)
    , m_model(model)
    , m_antiAliasing(antiAliasing)
{
}

EpsLoadingThread::~EpsLoadingThread()
{
    requestInterruption();
    quit();
    wait();
}

void EpsLoadingThread::run()
{
    if (m_window)
        m_window->openEpsFile(m_width, m_height, m_resolution, m_model, m_antiAliasing);
}
