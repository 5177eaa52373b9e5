// Documents, pages and output family: the document-count warning and the slots of the open
// roads still to be built.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CHttpApi.h"
#include "CSelectionObject.h"
#include "CVDTranslator.h"
#include "IVdPage.h"

// The status line speaks of the document in front: its page's region.
void CVDMainWindow::refreshInfoLabels()
{
    IVdPage *page = GetCurrentPage();
    auto *selection = page ? dynamic_cast<CSelectionObject *>(page->getSelectionObject()) : nullptr;
    const QVariantMap info = selection ? selection->regionInfo() : CSelectionObject::emptyRegionInfo();
    if (info == d->m_selectionInfo)
        return;
    d->m_selectionInfo = info;
    emit selectionInfoChanged();
}

void CVDMainWindow::PdfDocumentCount()
{
    CVDTranslator *translator = CVDTranslator::GetInstance();
    showMessageDialog(translator->getString(QStringLiteral("IDS_MSGBOX_INFO_TITLE"), QString()),
                      translator->getString(QStringLiteral("IDS_DOCMENT_COUNT_WARNING"),
                                            QStringLiteral("Currently only 20 documents are supported!")),
                      QStringLiteral("warning"), true);
}

void CVDMainWindow::httpPostOnly(const QString &strUrl, const QString &jsonData)
{
    if (!d->m_httpApi)
        d->m_httpApi = new CHttpApi;
    d->m_httpApi->httpPostOnly(strUrl, jsonData);
}
