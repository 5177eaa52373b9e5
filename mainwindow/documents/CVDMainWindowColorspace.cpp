// Colour management: the profile lists the pages show, the colour-space controller, and
// the profile steps of opening and writing a document.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CObjectListModel.h"
#include "CVdColorspaceUIControl.h"
#include "IDocument.h"
#include "MainWindowPanelHost.h"

#include <QQmlContext>

// Creates the colour controller and two profile list models once, then publishes them to QML; the
// open and write steps below use that same controller and do nothing until it exists.
void CVDMainWindow::initColorspaceControl(QQmlContext *context)
{
    // The window is the parent, so Qt deletes the model with it; a repeated call reuses the model.
    if (!d->m_rgbProfileModel)
        d->m_rgbProfileModel = new CObjectListModel(this);
    if (!d->m_cmykProfileModel)
        d->m_cmykProfileModel = new CObjectListModel(this);
    if (!d->m_colorspaceControl)
        d->m_colorspaceControl = new CVdColorspaceUIControl(MainWindowPanelHost::of(this), d->m_framework);
    context->setContextProperty(QStringLiteral("colorspaceController"), d->m_colorspaceControl);
    context->setContextProperty(QStringLiteral("rgbProfileModel"), d->m_rgbProfileModel);
    context->setContextProperty(QStringLiteral("cmykProfileModel"), d->m_cmykProfileModel);
}

// False means the profile check refused the file; true can also mean that there was nothing to
// check with.
bool CVDMainWindow::applyOpenedDocumentProfile(IDocument *document, const QString &path)
{
    if (!document || !d->m_colorspaceControl)
        return true;
    if (!d->m_colorspaceControl->checkOpenFileProfile(path, document->getIccProfile(), document->getColorSpace()))
        return false;
    // Reached only after the check accepts, so a refusal sets no profile here.
    document->setIccProfile(d->m_colorspaceControl->getFileProfileData());
    return true;
}

void CVDMainWindow::applyProfileBeforeWrite(IDocument *document)
{
    if (d->m_colorspaceControl)
        d->m_colorspaceControl->transformObjectColorspace(document);
}
