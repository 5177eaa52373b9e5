#pragma once

#include <QListWidget>

class CMultiPageNavigationBar;
class QDropEvent;

// The navigation bar's list of page previews; a drop moves the selected pages.
class MultiPageListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit MultiPageListWidget(CMultiPageNavigationBar *bar);

    // The insertion place (0..count) of a drop at y: above the middle of a row its row, from
    // the middle on the next one; above every row 0, below every row the end.
    int dropSlot(const QPoint &pos) const;

public slots:
    void OnClickedItem(QListWidgetItem *item);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    CMultiPageNavigationBar *m_bar = nullptr;
};
