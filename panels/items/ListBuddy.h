/*
 * Declares a row that reads its page number from its label and reports deletions to the navigation
 * bar it was built for.
 */
#pragma once

#include "CPagePreview.h"

#include <QWidget>

class CMultiPageNavigationBar;
class QLabel;
class QPushButton;

// One row of the page list: page number, the page's picture, close button.
class ListBuddy : public QWidget
{
    Q_OBJECT

public:
    explicit ListBuddy(CMultiPageNavigationBar *bar);

    QLabel *numberLabel() const { return m_label; }
    CPagePreview *preview() const { return m_preview; }
    QPushButton *closeButton() const { return m_close; }
    int rowHeight() const { return m_rowHeight; }
    // Only stores the value for rowHeight(); the widget is not resized.
    void setRowHeight(int height) { m_rowHeight = height; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void slot_CloseItem();
    void onCloseBtnVisableChanged(bool bVisible);

private:
    void initUi();

    // Not owned: the bar is the parent given at construction.
    CMultiPageNavigationBar *m_bar = nullptr;
    QLabel *m_label = nullptr;
    CPagePreview *m_preview = nullptr;
    QPushButton *m_close = nullptr;
    int m_rowHeight = 0;
    // Pixels per design unit, at least 1; set before initUi, which multiplies by it.
    int m_unit = 1;
};
