// Methods whose own steps (the main image provider, shortcut table, window shell and the
// features of other families) are not built yet: each does nothing and reports nothing
// done, so callers take their "not shown" paths.
#include "CVDMainWindow.h"

#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDTranslator.h"

#include <QDesktopServices>
#include <QUrl>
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

void CVDMainWindow::onLoadSysFuncParamFinished()
{
}

void CVDMainWindow::onEndReportSysInfo()
{
}

void CVDMainWindow::doSolveTokenExpired()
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

// Tool cursors (tools family) come with their issues.
void CVDMainWindow::setCustomCursor(const QString &, int)
{
}

void CVDMainWindow::setSelectionCursor(const QString &)
{
}

bool CVDMainWindow::getStretchMode()
{
    return false;
}

void CVDMainWindow::upHomeOrrerySystem()
{
    // The partner web system comes with the login and partner-web issue; no home view yet.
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
