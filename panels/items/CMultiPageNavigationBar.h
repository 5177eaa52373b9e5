#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QVector>
#include <QWidget>

class CBaseObject;
class CVDRootObject;
class IPanelHost;
class MultiPageListWidget;
class QLabel;
class QListWidgetItem;
class QPushButton;
class QSizeF;
class IVdPage;

// A widget bar of page buttons (new, first, previous, the page number, next, last, play,
// play settings, list) over which a list of the document's pages opens, each drawn as
// its export draws it.
class CMultiPageNavigationBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 9;
    static constexpr int LabelSlot = 3;
    static constexpr int PlaySlot = 6;

    // host: the window whose pages the bar steps through, null for none.
    CMultiPageNavigationBar(float scale, int yOffset, bool locked, IPanelHost *host, QWidget *parent = nullptr);

    void setCurrentObject(CVDRootObject *object);
    float scale() const { return m_scale; }
    bool isListShown() const { return m_listShown; }
    MultiPageListWidget *pageList() const { return m_list; }
    QLabel *pageLabel() const { return m_label; }
    QPushButton *slotButton(int slot) const { return m_buttons.value(slot); }

    // Appends a row for a page; `listHeight` grows by the row's height plus one gap.
    void addPageItem(IVdPage *page, const QSizeF &pageSize, int index, float &listHeight, float &rowHeight);
    void layoutButtons(bool connectSlots);
    void layoutPageList(float height);
    void updateListVisibility();
    void updateBarRect();
    void updatePageLabel();
    void selectCurrentPageItem();
    void gotoPageItem(int row);
    void deletePageItem(int pageNumber);
    // Moves the pages of the rows to the insertion place `slot` (0..count), provided the
    // rows still show the current document's pages as they stand.
    void movePageItems(const QList<QListWidgetItem *> &items, int slot);
    void rebuildPageList();
    // The rows, the counter and the marked row from the current document.
    void showDocument();
    // The counter and the marked row from the current document.
    void showCurrentPage();
    // Whether the rows show the current document's pages in their order.
    bool showsCurrentDocument() const;

    // The label's rich text for page `current` (from 0) of `count`.
    static QString pageLabelText(int current, int count);
    // Preview size and scale of a page at scale factor s.
    static void previewGeometry(const QSizeF &pageSize, float s, int &width, float &height, double &scale);

signals:
    void closeBtnVisableChanged(bool bVisible);

public slots:
    void slot_NewPage();
    void slot_FirstPage();
    void slot_PreviousPage();
    void slot_NextPage();
    void slot_LastPage();
    void slot_PagePlay();
    void slot_PagePlaySet();
    void slot_ShowHide();

private:
    int px(double design) const { return int(design * m_scale); }
    void afterPageStep();
    void fillRows(float &listHeight);
    void keepBottomEdge(float listHeight);
    QRect canvasRect() const;

    IPanelHost *m_host = nullptr;
    float m_scale = 1.0f;
    bool m_locked = false;
    QPointer<CBaseObject> m_currentObject;
    int m_yOffset = 0;
    QVector<QPushButton *> m_buttons;
    QLabel *m_label = nullptr;
    MultiPageListWidget *m_list = nullptr;
    bool m_listShown = false;
    float m_leftMargin = 0;
    float m_rowHeight = 0;
    float m_barWidth = 0;
    float m_listLeft = 0;
    float m_listWidth = 0;
    float m_listHeight = 0;
    QRect m_barRect;
    int m_barLeft = 0;
    int m_barBottom = 0;
    QStringList m_icons;
    QStringList m_tips;
};
