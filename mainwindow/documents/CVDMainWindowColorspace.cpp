// Colour management: the profile lists the pages show, the colour-space controller, and
// the profile steps of opening and writing a document.
#include "CVDMainWindow.h"

#include "CObjectListModel.h"
#include "CVdColorspaceUIControl.h"
#include "IDocument.h"
#include "MainWindowPanelHost.h"

#include <QQmlContext>

void CVDMainWindow::initColorspaceControl(QQmlContext *context)
{
    if (!m_rgbProfileModel)
        m_rgbProfileModel = new CObjectListModel(this);
    if (!m_cmykProfileModel)
        m_cmykProfileModel = new CObjectListModel(this);
    if (!m_colorspaceControl)
        m_colorspaceControl = new CVdColorspaceUIControl(MainWindowPanelHost::of(this), m_framework);
    context->setContextProperty(QStringLiteral("colorspaceController"), m_colorspaceControl);
    context->setContextProperty(QStringLiteral("rgbProfileModel"), m_rgbProfileModel);
    context->setContextProperty(QStringLiteral("cmykProfileModel"), m_cmykProfileModel);
}

bool CVDMainWindow::applyOpenedDocumentProfile(IDocument *document, const QString &path)
{
    if (!document || !m_colorspaceControl)
        return true;
    if (!m_colorspaceControl->checkOpenFileProfile(path, document->getIccProfile(), document->getColorSpace()))
        return false;
    document->setIccProfile(m_colorspaceControl->getFileProfileData());
    return true;
}

void CVDMainWindow::applyProfileBeforeWrite(IDocument *document)
{
    if (m_colorspaceControl)
        m_colorspaceControl->transformObjectColorspace(document);
}
