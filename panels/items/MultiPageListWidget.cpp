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

int MultiPageListWidget::dropTarget(const QPoint &pos) const
{
    QListWidgetItem *item = itemAt(pos);
    if (!item)
        return 0;
    const QRect rect = visualItemRect(item);
    const int top = rect.top();
    const int half = rect.height() / 2;
    const int y = pos.y();
    if (top < y && y < top + half)
        return row(item);
    if (top + half < y && y < top + rect.height())
        return row(item) + 1;
    return 0;
}

void MultiPageListWidget::dropEvent(QDropEvent *event)
{
    qDebug() << "MultiPageListWidget::dropEvent";
    const QList<QListWidgetItem *> items = selectedItems();
    const int target = dropTarget(event->pos());
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (m_bar)
        m_bar->movePageItems(items, target);
}
