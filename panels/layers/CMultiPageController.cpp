#include "CMultiPageController.h"

#include "CObjectListModel.h"
#include "CVDPresentationWindow.h"
#include "IPanelHost.h"

#include <QTimer>

const QString CMultiPageController::RoleNames = QStringLiteral("page_no,aspect_ratio");


CMultiPageController::CMultiPageController(QObject *parent)
    : QObject(parent)
    , m_pageModel(new CObjectListModel)
    , m_selectedModel(new CObjectListModel)
{
    m_pageModel->initRoles(RoleNames);
    m_selectedModel->initRoles(RoleNames);
}

CMultiPageController::~CMultiPageController()
{
    delete m_pageModel;
    delete m_selectedModel;
}

void CMultiPageController::movePage(int from, int to)
{
    const int count = m_pageModel->length();
    if (from == to || from < 0 || from >= count || to < 0 || to >= count)
        return;
    if (IPanelHost *window = m_host)
        window->movePage(from, to);
}

void CMultiPageController::deletePage(int index)
{
    if (m_pageModel->length() == 1 || index < 0 || index >= m_pageModel->length())
        return;
    if (IPanelHost *window = m_host)
        window->deletePage(index);
}

void CMultiPageController::copyPage(int index)
{
    if (index < 0 || index >= m_pageModel->length())
        return;
    if (IPanelHost *window = m_host)
        window->copyPage(index);
}

void CMultiPageController::playPage(int index)
{
    QWidget *window = m_host ? m_host->windowWidget() : nullptr;
    const int last = m_pageModel->length() - 1;
    if (!window || index < 0 || index > last)
        return;
    // Queued, so that the page list's click handler returns before the show's dialog runs.
    QTimer::singleShot(0, window, [window, index, last] {
        CVDPresentationWindow show(window);
        show.playPresentation(index, last);
    });
}

void CMultiPageController::addPage(int pageNo, double aspectRatio)
{
    m_pageModel->append(QVariantMap{{QStringLiteral("page_no"), pageNo}, {QStringLiteral("aspect_ratio"), aspectRatio}});
}

void CMultiPageController::clearPages()
{
    m_pageModel->clear();
}

void CMultiPageController::markSelectedPage(int index)
{
    m_selectedModel->clear();
    m_selectedModel->append(m_pageModel->get(index));
}

void CMultiPageController::setPageAspectRatio(int index, double aspectRatio)
{
    m_pageModel->setProperty(index, QStringLiteral("aspect_ratio"), aspectRatio);
}
