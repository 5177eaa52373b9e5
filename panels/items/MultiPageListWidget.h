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

    // Where a drop at y lands: above the middle of a row its row, below it the next one,
    // else 0.
    int dropTarget(const QPoint &pos) const;

public slots:
    void OnClickedItem(QListWidgetItem *item);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    CMultiPageNavigationBar *m_bar = nullptr;
};
