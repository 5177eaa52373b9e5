/*
 * Turns presses and drops on the page list into calls on the navigation bar, which does the page
 * work; the list itself moves no row.
 */
#include "MultiPageListWidget.h"

#include "CMultiPageNavigationBar.h"

#include <QDropEvent>
#include <QtDebug>

MultiPageListWidget::MultiPageListWidget(CMultiPageNavigationBar *bar)
    : QListWidget(bar), m_bar(bar)
{
    setAcceptDrops(true);
    setDragEnabled(true);
    setMouseTracking(true);
    connect(this, &QListWidget::itemPressed, this, &MultiPageListWidget::OnClickedItem);
}

void MultiPageListWidget::OnClickedItem(QListWidgetItem *item)
{
    if (m_bar && item)
        m_bar->gotoPageItem(row(item));
}

int MultiPageListWidget::dropSlot(const QPoint &pos) const
{
    if (count() == 0)
        return 0;
    // Probed at the middle of the viewport's width, so only the height of the drop counts.
    QListWidgetItem *item = itemAt(QPoint(viewport()->width() / 2, pos.y()));
    if (!item)
        return pos.y() < visualItemRect(this->item(0)).top() ? 0 : count();
    const QRect rect = visualItemRect(item);
    // For row 2 with top 100 and height 40, y 119 gives 2 and y 120 gives 3.
    return pos.y() < rect.top() + rect.height() / 2 ? row(item) : row(item) + 1;
}

void MultiPageListWidget::dropEvent(QDropEvent *event)
{
    qDebug() << "MultiPageListWidget::dropEvent";
    const QList<QListWidgetItem *> items = selectedItems();
    const int slot = dropSlot(event->pos());
    // With a move action, Qt's item view would remove the dragged rows itself once the drag ends.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (m_bar)
        m_bar->movePageItems(items, slot);
}
