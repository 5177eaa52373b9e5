#pragma once

#include <QMenu>

// A frameless pop-up menu with rounded corners; its look comes from the style sheet.
class CCustomMenu : public QMenu
{
    Q_OBJECT

public:
    explicit CCustomMenu(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
