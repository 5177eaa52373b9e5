// Methods whose own steps (the main image provider, shortcut table, window shell and the
// features of other families) are not built yet: each does nothing and reports nothing
// done, so callers take their "not shown" paths.
#include "CVDMainWindow.h"

#include "CVDAppSetting.h"
#include "DisplayFileSystemModel.h"

#include <QPixmap>

void CVDMainWindow::releaseFileSystemModel()
{
    delete m_fileSystemModel;
    m_fileSystemModel = nullptr;
}

QImage CVDMainWindow::requestImage(const QString &, QSize *, const QSize &)
{
    return m_providerImage;
}

QPixmap CVDMainWindow::requestPixmap(const QString &, QSize *, const QSize &)
{
    return QPixmap();
}

void CVDMainWindow::loadShortcutKeyTable()
{
}

void CVDMainWindow::onLoadSysFuncParamFinished()
{
}

void CVDMainWindow::onEndReportSysInfo()
{
}

void CVDMainWindow::doSolveTokenExpired()
{
}

void CVDMainWindow::slotScreenSizeChanged(QSize, QSize)
{
}

void CVDMainWindow::onFocusWindowChanged(QWindow *)
{
}

void CVDMainWindow::onScreenAdded(QScreen *)
{
}

void CVDMainWindow::onScreenRemoved(QScreen *)
{
}

void CVDMainWindow::onNotifyMessage(const QString &)
{
}

void CVDMainWindow::showTopAIGCParamToolBarPad(const QString &)
{
}

void CVDMainWindow::textLayerOption()
{
}

void CVDMainWindow::batchProcessForceThreadEnd()
{
    // The batch processor has no worker until batch processing is built.
}

void CVDMainWindow::updateColorLevelImage(int)
{
    // The colour level feature draws here when it is built.
}

void CVDMainWindow::answerSaveBeforeOpen(const QString &)
{
    // The save-before-open question comes with document opening.
}

void CVDMainWindow::cancelPresentationVideoExport()
{
    // The presentation window has no video export yet.
}
