#include "PdfLoadingThread.h"

#include "CVDMainWindow.h"

PdfLoadingThread::PdfLoadingThread(CVDMainWindow *window, const QString &path, bool asObject,
                                   const QString &objectType, QObject *parent)
    : QThread(parent)
    , m_window(window)
    , m_path(path)
    , m_asObject(asObject)
    , m_objectType(objectType)
{
}

PdfLoadingThread::~PdfLoadingThread()
{
    requestInterruption();
    quit();
    wait();
}

void PdfLoadingThread::run()
{
    if (m_window)
        m_window->doLoadPdfFile(m_path, m_asObject, m_objectType);
}
