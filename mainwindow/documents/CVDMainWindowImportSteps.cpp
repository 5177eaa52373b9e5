// Documents family: the steps the PDF and EPS imports share.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CPageBgProp.h"
#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QEventLoop>
#include <QThread>

namespace {


} // namespace

// Runs the loading thread behind the progress dialog and returns only when the thread has ended.
// Callers keep the thread object on their stack, and destroying a QThread that still runs aborts
// the program.
void CVDMainWindow::runImportThread(QThread &thread)
{
    showProgressDialog(0);
    thread.start();
    waitModalResult(DialogPages::ProgressDialog);
    // The dialog can close before the thread ends. A local event loop, unlike QThread::wait, still
    // delivers the slots the thread may be waiting for.
    if (!thread.isFinished()) {
        QEventLoop loop;
        connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
        // Asked again after connecting: a thread that ended between the first test and the connect
        // has already sent its signal, and the loop would never quit.
        if (!thread.isFinished())
            loop.exec();
    }
}

void CVDMainWindow::placeImportedPicture(IDocument *document, IVdPage *page, CVDRootObject *object, const QSize &size,
                                         int dpi)
{
    CPageBgProp background;
    background.setColor(QColor(255, 0, 0, 255));
    background.setFillType(CPageBgProp::FillNone);
    background.setFillEnable(false);
    background.setUseTransparentImage(true);
    page->setBackground(&background, false);
    d->m_framework->applyPageBackground(page, &background, true);
    // These defaults outlive the import; doMenuCreateGuide reads docRatio from them.
    d->m_docDefaultMap.insert(QStringLiteral("docWidth"), size.width());
    d->m_docDefaultMap.insert(QStringLiteral("docHeight"), size.height());
    d->m_docDefaultMap.insert(QStringLiteral("docRatio"), dpi);
    document->setValue(QStringLiteral("docDpi"), dpi);
    document->setDpi(dpi);
    document->setDocumentSize(QSizeF(size));
    updateSceneSize(size.width(), size.height(), false);
    // Page and picture have the same size by now, so the origin makes the picture cover the page.
    page->addObject(object, QPointF(0, 0), true);
    d->m_zoomIndex = FitZoomIndex;
    changeViewZoom(FitZoomIndex, false);
}

void CVDMainWindow::settleImportedDocument(IDocument *document)
{
    // Clearing comes before the signal, so the undo and redo state it carries is that of the
    // emptied history.
    CUndoRedo::GetInstance()->clear();
    emit undoredoStatusChanged(d->m_framework->canUndo(), d->m_framework->canRedo());
    // The new document was made with the brush; the imported page is picked, not painted.
    exitPainter();
    d->m_framework->setCurrentTool(ToolCode::Select, true, nullptr);
    if (d->m_curAction != SELECT) {
        d->m_curAction = SELECT;
        emit leftToolBarChanged(SELECT);
    }
    doAfterToolChanged(ToolCode::Select);
    if (d->m_graphicsView)
        d->m_graphicsView->centerScrollBars(false);
    // Kept last, so that none of the steps above leaves the fresh import marked as modified.
    document->setModified(false);
}
