/*
 * Holds the page rows for QML and a second model with a copy of the current page's row. Move, copy
 * and delete requests are checked against the rows and handed to the host window without changing
 * a row here; without a host they do nothing. The new state comes back through showPages, which
 * turns the old rows into the new list with few model changes.
 */
#include "CMultiPageController.h"

#include "CObjectListModel.h"
#include "CVDPresentationWindow.h"
#include "IPanelHost.h"

#include <QTimer>

const QString CMultiPageController::RoleNames = QStringLiteral("page_no,aspect_ratio,page_guid");

namespace {

const QString PageNoKey = QStringLiteral("page_no");
const QString AspectRatioKey = QStringLiteral("aspect_ratio");
const QString PageGuidKey = QStringLiteral("page_guid");

QVariantMap pageRow(int pageNo, const CMultiPageController::PageRow &page)
{
    return QVariantMap{{PageNoKey, pageNo}, {AspectRatioKey, page.aspectRatio}, {PageGuidKey, page.guid}};
}

} // namespace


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

void CMultiPageController::movePages(const QList<int> &pages, int slot)
{
    const int count = m_pageModel->length();
    if (pages.isEmpty() || slot < 0 || slot > count)
        return;
    // One bad index rejects the whole request, so the window never gets a partly valid list.
    for (int page : pages) {
        if (page < 0 || page >= count)
            return;
    }
    if (IPanelHost *window = m_host)
        window->movePages(pages, slot);
}

// Moving page 1 to 3 asks for slot 4, and moving page 3 to 1 asks for slot 1.
void CMultiPageController::movePage(int from, int to)
{
    // The row lands at to; the window takes the insertion place, which moving down lies
    // behind the page it passes.
    movePages({from}, to > from ? to + 1 : to);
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
    // The guid stays empty, so a later showPages with real guids replaces this row.
    m_pageModel->append(pageRow(pageNo, PageRow{QString(), aspectRatio}));
}

void CMultiPageController::clearPages()
{
    m_pageModel->clear();
}

void CMultiPageController::showPages(const QVector<PageRow> &pages)
{
    CObjectListModel *model = m_pageModel;
    const int wanted = pages.size();
    const auto guidAt = [model](int row) { return model->get(row, PageGuidKey).toString(); };
    // Rows that already show their page stay; what lies between the equal head and tail changed.
    int head = 0;
    while (head < wanted && head < model->length() && guidAt(head) == pages.at(head).guid)
        ++head;
    // The tail stops at the head, so no row is counted in both.
    int tail = 0;
    while (tail < wanted - head && tail < model->length() - head
           && guidAt(model->length() - 1 - tail) == pages.at(wanted - 1 - tail).guid)
        ++tail;
    const int oldEnd = model->length() - tail;
    const int newEnd = wanted - tail;
    // One page taken from one end of the changed stretch to the other: one row moves.
    if (oldEnd - head == newEnd - head && newEnd - head > 1) {
        // From A B C D to A C D B the head is 1 and the tail 0; B is found at the far end, and a
        // single move from 1 to 3 does it.
        const int last = newEnd - 1;
        if (guidAt(head) == pages.at(last).guid)
            model->move(head, last, 1);
        else if (guidAt(last) == pages.at(head).guid)
            model->move(last, head, 1);
    }
    for (int row = head; row < qMin(oldEnd, newEnd); ++row) {
        if (guidAt(row) != pages.at(row).guid)
            model->modifyItem(row, pageRow(row, pages.at(row)));
    }
    // Surplus rows go, or missing ones are inserted below. From A B C D to A C D, head 1 and tail
    // 2 leave just row 1 to remove.
    if (oldEnd > newEnd)
        model->remove(newEnd, oldEnd - newEnd);
    for (int row = oldEnd; row < newEnd; ++row)
        model->insert(row, pageRow(row, pages.at(row)));
    // Every row carries its place: renumber those after the change and keep each ratio.
    for (int row = head; row < wanted; ++row) {
        if (model->get(row, PageNoKey).toInt() != row)
            model->setItemValue(row, PageNoKey, row);
        if (model->get(row, AspectRatioKey).toDouble() != pages.at(row).aspectRatio)
            model->setItemValue(row, AspectRatioKey, pages.at(row).aspectRatio);
    }
}

void CMultiPageController::markSelectedPage(int index)
{
    // This is a snapshot: later changes to the page's row, such as a new ratio, need another call.
    m_selectedModel->clear();
    m_selectedModel->append(m_pageModel->get(index));
}

void CMultiPageController::setPageAspectRatio(int index, double aspectRatio)
{
    m_pageModel->setProperty(index, QStringLiteral("aspect_ratio"), aspectRatio);
}
