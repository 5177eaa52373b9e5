// Methods whose own steps (the shortcut table, window shell and the
// features of other families) are not built yet: each does nothing and reports nothing
// done, so callers take their "not shown" paths.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDTranslator.h"

#include <QDesktopServices>
#include <QUrl>
#include "DisplayFileSystemModel.h"

#include <QPixmap>

void CVDMainWindow::releaseFileSystemModel()
{
    delete d->m_fileSystemModel;
    d->m_fileSystemModel = nullptr;
}

// The stretch mode (tools family) comes with its issue.
bool CVDMainWindow::getStretchMode()
{
    return false;
}

void CVDMainWindow::answerSaveBeforeOpen(const QString &)
{
    // The save-before-open question comes with document opening.
}
