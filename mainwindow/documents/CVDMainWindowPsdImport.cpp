// Documents family: the ends of a layered-file import, and a page built from a chain of layer
// pictures.
#include "CVDMainWindow.h"

#include "IDocument.h"
#include "IFramework.h"

namespace {

constexpr int FitPageZoom = -20;

} // namespace

void CVDMainWindow::insertPsdLayerFinish(const QString &strFileName, bool bEnd)
{
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    document->setModified(false);
    handle_for_afterLoadImage(true, strFileName, false, true, 0);
    changeViewZoom(FitPageZoom, true);
    if (bEnd) {
        emit notifyImageProcessFinished();
        buildHistoricalData(strFileName);
    }
}

void CVDMainWindow::insertPsdLayerCanceled()
{
    emit notifyImageProcessFinished();
    if (m_viewList.isEmpty())
        return;
    if (IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr)
        document->setModified(false);
    // The import's own document is the last one opened.
    closeDocument(m_viewList.size() - 1, true);
}

void CVDMainWindow::insertPsdFile(IVdPage *, QImageEx *image, const int, const int, const int, const QString &)
{
    delete image;
}
