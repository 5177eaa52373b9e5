/*
 * Builds a row of page buttons with a page list that opens above it, and passes clicks on to the
 * panel host. The list is filled from the current document, each row tagged with its page's guid,
 * so moves and deletions can be refused once the rows no longer match. Layout rests on shared
 * numbers: updateBarRect records the place, m_listHeight is set next, layoutButtons puts the
 * buttons below that height and sizes the bar, and keepBottomEdge moves it so that it grows
 * upwards. Label and selection are read back from the document after a page step.
 */
#include "CMultiPageNavigationBar.h"

#include "CBaseObject.h"
#include "CPagePreview.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IPanelHost.h"
#include "IVdPage.h"
#include "ListBuddy.h"
#include "MultiPageListWidget.h"

#include <QDir>
#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>

namespace {

// Indexed by slot together with SlotTips and the handler table in layoutButtons, so the three must
// keep the same order. The empty entry is the page label's place.
const QStringList SlotIcons{"/obj/multipage_new.svg",      "/obj/multipage_firstpage.svg",
                            "/obj/multipage_prepage.svg",  QString(),
                            "/obj/multipage_nextpage.svg", "/obj/multipage_lastpage.svg",
                            "/obj/multipage_play.svg",     "/obj/multipage_set.svg",
                            "/obj/multipage_menu.svg"};
const QStringList SlotTips{"IDS_MULTIPAGE_NEWPAGE", "IDS_MULTIPAGE_FIRSTPAGE", "IDS_MULTIPAGE_PREVIOUSPAGE",
                           QString(),               "IDS_MULTIPAGE_NEXTPAGE",  "IDS_MULTIPAGE_LASTPAGE",
                           "IDS_SOUNDOBJ_PLAY",     "IDS_EDIT_SETTING",        "IDS_MULTIPAGE_LIST"};
// %1 is the normal picture, %2 the pressed and hovered one, %3 the checked one and %4 the
// background's red, green and blue.
const char *const ButtonStyle =
    "QPushButton { background-color: rgb(%4);}QPushButton { border-image:url(%1);}QPushButton:pressed "
    "{border-image:url(%2);background-color: rgb(121,121,121);}QPushButton:checked {border-image:url(%3);"
    "background-color: rgb(85,85,85);}QPushButton:hover {border-image:url(%2);background-color: rgb(127,127,127);}";
const char *const ListStyle =
    "QScrollBar:vertical{max-width:8px;background:#FFFFFF;padding-top:0px;padding-bottom:0px;padding-left:0px;"
    "padding-right:0px;border-left:0px solid #d7d7d7;}QScrollBar::handle:vertical{background:rgba(85, 85, 85, 1);"
    "border-radius:4px;}QScrollBar::handle:vertical:hover{background:rgba(121, 121, 121, 1);}"
    "QScrollBar::add-line:vertical{background:url(:/images/resource/images/checkout/down.png) center no-repeat;}"
    "QScrollBar::sub-line:vertical{background:url(:/images/resource/images/checkout/up.png) center no-repeat;}";
const QColor RowTextColour(127, 127, 127);
// A row keeps the guid of the page it shows.
constexpr int PageGuidRole = Qt::UserRole + 1;

// Read anew at every step: the document may have closed since the last one.
QString skinFile(const QString &relative)
{
    IFramework *framework = GetFramework();
    // With no framework the relative path comes back unchanged.
    return framework ? QDir::cleanPath(framework->getSkinFile(QString(), relative)) : relative;
}

QString skinString(const QString &id)
{
    IFramework *framework = GetFramework();
    return framework && !id.isEmpty() ? framework->getString(id, QString()) : QString();
}

} // namespace

CMultiPageNavigationBar::CMultiPageNavigationBar(float scale, int yOffset, bool locked, IPanelHost *host,
                                                 QWidget *parent)
    : QWidget(parent), m_host(host), m_scale(scale), m_locked(locked), m_yOffset(yOffset), m_buttons(SlotCount, nullptr),
      m_icons(SlotIcons), m_tips(SlotTips)
{
    m_leftMargin = 12 * m_scale;
    m_rowHeight = 18 * m_scale;
    // The one call that connects the buttons. It also sets the size that updateBarRect then reads.
    layoutButtons(true);
    updateBarRect();
}

void CMultiPageNavigationBar::setCurrentObject(CVDRootObject *object)
{
    // Nothing is redrawn here: the object's effect on the play slot's icon and tip shows at the
    // next layoutButtons.
    m_currentObject = CBaseObject::fromRoot(object);
}

QString CMultiPageNavigationBar::pageLabelText(int current, int count)
{
    // The index counts from zero, the text from one: index 2 of 10 pages reads 3/10.
    return QStringLiteral("<font color=#2878FF pixelsize = 14>") + QString::number(current + 1)
        + QStringLiteral("</ font><font color = #A0A0A0 pixelsize = 14>/") + QString::number(count)
        + QStringLiteral("< / font>");
}

// The width is fixed; the height follows the page only for portrait and square pages, and
// landscape ones get 75 times s. At s = 1 a 1920 x 1080 page gets 107 x 75 and the scale 107 /
// 1920, about 0.056, since 75 / 1080 is larger.
void CMultiPageNavigationBar::previewGeometry(const QSizeF &pageSize, float s, int &width, float &height,
                                              double &scale)
{
    const double w = pageSize.width();
    const double h = pageSize.height();
    width = int(107 * s);
    // An empty page size would divide by zero below, so it yields a height of 0 and a neutral
    // scale.
    if (w <= 0 || h <= 0) {
        height = 0;
        scale = 1.0;
        return;
    }
    height = h >= w ? float(width * h / w) : float(int(75 * s));
    // The whole page shows: the narrower fit wins.
    scale = qMin(width / w, height / h);
}

void CMultiPageNavigationBar::addPageItem(IVdPage *page, const QSizeF &pageSize, int index, float &listHeight,
                                          float &rowHeight)
{
    if (!m_list)
        layoutPageList(0);
    auto *row = new ListBuddy(this);
    // Connected as the row is made, so the signal sent after a refill reaches the new rows too.
    connect(this, &CMultiPageNavigationBar::closeBtnVisableChanged, row, &ListBuddy::onCloseBtnVisableChanged);
    row->numberLabel()->setText(QString::number(index + 1));
    int width = 0;
    float height = 0;
    double scale = 1.0;
    previewGeometry(pageSize, m_scale, width, height, scale);
    // The whole page, centred, from the page's own composition.
    row->preview()->setFixedSize(width, int(height));
    row->preview()->showPage(page);

    // The row's own height, while the sum takes one more scaled pixel per row: at a scale of 1 a
    // landscape page gives 75 + 5 = 80 here and adds 81 to listHeight.
    const float rowTotal = height + 5 * m_scale;
    row->setRowHeight(int(rowTotal));
    auto *item = new QListWidgetItem;
    item->setSizeHint(QSize(int(128 * m_scale), int(rowTotal)));
    item->setForeground(RowTextColour);
    m_list->addItem(item);
    // The list takes over the row widget, so clearing the list disposes of it along with its item.
    m_list->setItemWidget(item, row);
    rowHeight = rowTotal + m_scale;
    listHeight += rowHeight;
}

// Creates the label and buttons on the first call and only moves and restyles them later, so it
// can run after each change of m_listHeight. Pass true for connectSlots just once: a second
// connection would run a handler twice per click.
void CMultiPageNavigationBar::layoutButtons(bool connectSlots)
{
    using Slot = void (CMultiPageNavigationBar::*)();
    static const Slot handlers[SlotCount] = {&CMultiPageNavigationBar::slot_NewPage,
                                          &CMultiPageNavigationBar::slot_FirstPage,
                                          &CMultiPageNavigationBar::slot_PreviousPage,
                                          nullptr,
                                          &CMultiPageNavigationBar::slot_NextPage,
                                          &CMultiPageNavigationBar::slot_LastPage,
                                          &CMultiPageNavigationBar::slot_PagePlay,
                                          &CMultiPageNavigationBar::slot_PagePlaySet,
                                          &CMultiPageNavigationBar::slot_ShowHide};
    if (m_currentObject) {
        const QVariant movable = m_currentObject->getOtherParams().value(QStringLiteral("movable"));
        // An object without a "movable" entry counts as movable.
        const bool canMove = !movable.isValid() || movable.toBool();
        m_icons[PlaySlot] = canMove ? QStringLiteral("/obj/image_hatch_select.svg")
                                    : QStringLiteral("/obj/image_hatch_resize.svg");
        m_tips[PlaySlot] = canMove ? QStringLiteral("IDS_EDIT_SELECT_TOOLTIP") : QStringLiteral("IDS_EDIT_ADJUST_TOOLTIP");
    }
    const int y0 = int(m_listHeight) + px(2);
    int x = px(12) + px(2);
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (slot == LabelSlot) {
            if (!m_label)
                m_label = new QLabel(this);
            m_label->setGeometry(x, y0, px(30) - px(2), px(16) + px(2));
            m_label->setScaledContents(true);
            m_label->setAlignment(Qt::AlignCenter);
            m_label->setStyleSheet(QStringLiteral("border-image:url(:/image/bg.jpg);color:rgb(128,128,128);"));
            updatePageLabel();
            x += px(30);
            continue;
        }
        QPushButton *&button = m_buttons[slot];
        if (!button)
            button = new QPushButton(this);
        // Locking disables only the slots before the label; those after it stay usable.
        const bool enabled = slot > LabelSlot || !m_locked;
        button->setGeometry(x, y0, px(16) - px(2), px(16) - px(2));
        const QString icon = skinFile(m_icons.at(slot));
        // All four values go into a single arg call, so a percent sign in the icon path is not
        // taken for a place to fill.
        button->setStyleSheet(QString::fromLatin1(ButtonStyle)
                                  .arg(icon, icon, icon,
                                       enabled ? QStringLiteral("85,85,85") : QStringLiteral("160,160,160")));
        button->setToolTip(skinString(m_tips.at(slot)));
        button->setEnabled(enabled);
        if (connectSlots)
            connect(button, &QPushButton::clicked, this, handlers[slot]);
        x += px(16);
    }
    // x now stands past the last slot, so the slots alone decide the bar's width. The list is
    // indented and ends at the bar's right edge.
    m_barWidth = px(3) + x;
    m_listLeft = 2 * px(16);
    m_listWidth = m_barWidth - m_listLeft;
    // The list widget exists even while closed, squeezed to zero height in the bar.
    if (!m_listShown) {
        if (!m_list)
            layoutPageList(0);
        m_list->setGeometry(int(m_listLeft), int(m_listHeight + m_rowHeight), int(m_listWidth), 0);
    }
    // The size changes from the top left corner, so a caller that alters the height has to move
    // the bar afterwards to hold its bottom edge.
    setFixedSize(int(m_barWidth), int(m_listHeight + m_rowHeight));
}

void CMultiPageNavigationBar::layoutPageList(float height)
{
    if (!m_list)
        m_list = new MultiPageListWidget(this);
    // Left and width come from the latest layoutButtons run, so one must have computed them before
    // the list is opened.
    m_list->setGeometry(int(m_listLeft), 0, int(m_listWidth), int(height));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setViewMode(QListView::ListMode);
    m_list->setSpacing(0);
    m_list->setStyleSheet(QString::fromLatin1(ListStyle));
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QRect CMultiPageNavigationBar::canvasRect() const
{
    IPanelHost *w = m_host;
    CVDGraphicsView *view = w ? w->getCurrentCanvasView() : nullptr;
    return view ? view->geometry() : QRect();
}

void CMultiPageNavigationBar::fillRows(float &listHeight)
{
    if (!m_list)
        layoutPageList(0);
    // Starting from an empty list keeps row i and page i in step, which the guid stored below
    // depends on.
    m_list->clear();
    listHeight = 0;
    IDocument *document = GetCurrentDocument();
    if (!document)
        return;
    const QList<IVdPage *> pages = document->getPages();
    for (int i = 0; i < pages.size(); ++i) {
        float rowHeight = 0;
        addPageItem(pages.at(i), pages.at(i)->getPageSize(), i, listHeight, rowHeight);
        m_list->item(i)->setData(PageGuidRole, pages.at(i)->getPageGuid());
    }
}

// Compares the guids row by row, so a reordering is noticed as well as another document: rows A,
// B, C against pages B, A, C fail at row 0.
bool CMultiPageNavigationBar::showsCurrentDocument() const
{
    IDocument *document = GetCurrentDocument();
    // The count is checked first, which keeps getPage(row) within the document's pages.
    if (!document || !m_list || m_list->count() != document->getPageCount())
        return false;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(PageGuidRole).toString() != document->getPage(row)->getPageGuid())
            return false;
    }
    return true;
}

void CMultiPageNavigationBar::showDocument()
{
    // A hidden list is filled when it opens.
    if (m_listShown) {
        updateBarRect();
        updateListVisibility();
    } else if (m_list && m_list->count() > 0) {
        // Rows of a closed list would go stale, so they are dropped here.
        m_list->clear();
    }
    updatePageLabel();
}

void CMultiPageNavigationBar::showCurrentPage()
{
    updatePageLabel();
    if (m_listShown)
        selectCurrentPageItem();
}

void CMultiPageNavigationBar::keepBottomEdge(float listHeight)
{
    // With the bottom at 600, a button row of 18 and a list of 162 the bar moves to y = 420, and
    // its height of 180 ends at 600 again.
    move(m_barLeft, int(m_barBottom - m_rowHeight - listHeight));
}

// Refills and lays out the bar for the present m_listShown. updateBarRect has to run first, as the
// position is worked out from the left, top and bottom it recorded.
void CMultiPageNavigationBar::updateListVisibility()
{
    setAttribute(Qt::WA_TranslucentBackground);
    const QRect canvas = canvasRect();
    m_listHeight = 0;
    if (m_listShown) {
        float sum = 0;
        fillRows(sum);
        // The list may take the canvas height less the button row and the y offset. With 700, 18
        // and 24 that is 658, so ten rows of 81, 810 in all, are cut to 658 and scroll.
        const int cap = int(canvas.height() - m_rowHeight - m_yOffset);
        m_listHeight = qMin(sum, float(cap));
        layoutPageList(m_listHeight);
        layoutButtons(false);
        IPanelHost *w = m_host;
        CVDGraphicsView *view = w ? w->getCurrentCanvasView() : nullptr;
        const int room = view && parentWidget() ? view->mapFrom(parentWidget(), QPoint(m_barLeft, m_barRect.top())).y()
                                                : m_barRect.top();
        // A list taller than the space above the bar pins the bar to the canvas top and gives up
        // the fixed bottom edge.
        if (m_listHeight > room)
            move(m_barLeft, canvas.top());
        else
            keepBottomEdge(m_listHeight);
        selectCurrentPageItem();
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        layoutButtons(false);
        keepBottomEdge(0);
    }
    IDocument *document = GetCurrentDocument();
    // Sent after fillRows has replaced the rows, so the new ones hear it. A single page sends
    // false, in line with deletePageItem, which refuses to remove the last page.
    emit closeBtnVisableChanged(document && document->getPageCount() > 1);
}

void CMultiPageNavigationBar::updateBarRect()
{
    m_barRect = geometry();
    m_barLeft = m_barRect.left();
    // Top plus height, not QRect::bottom(), which is one less and would shift the bar up a pixel
    // when it is moved back.
    m_barBottom = m_barRect.top() + m_barRect.height();
}

void CMultiPageNavigationBar::updatePageLabel()
{
    IDocument *document = GetCurrentDocument();
    // Without a document the label keeps its last text.
    if (!m_label || !document)
        return;
    m_label->setText(pageLabelText(document->getCurrentPageIndex(), document->getPageCount()));
}

void CMultiPageNavigationBar::selectCurrentPageItem()
{
    IDocument *document = GetCurrentDocument();
    if (!m_list || !document)
        return;
    // item() gives null for an index outside the rows, so a list that is still empty selects
    // nothing.
    if (QListWidgetItem *item = m_list->item(document->getCurrentPageIndex()))
        m_list->setCurrentItem(item);
}

void CMultiPageNavigationBar::gotoPageItem(int row)
{
    if (IPanelHost *w = m_host)
        w->gotoPage(row);
    // Read back from the document after the host's call, so the label shows the page the document
    // is really on.
    updatePageLabel();
}

// pageNumber counts from one, like the number label on a row, while the host counts from zero.
void CMultiPageNavigationBar::deletePageItem(int pageNumber)
{
    IDocument *document = GetCurrentDocument();
    if (!document || document->getPageCount() <= 1 || !m_list)
        return;
    // A close button of rows that no longer show the document deletes nothing.
    if (!showsCurrentDocument())
        return;
    // Records the bottom edge before the page goes, so that a rebuild can keep it in place.
    updateBarRect();
    if (IPanelHost *w = m_host)
        w->deletePage(pageNumber - 1);
}

// Fills the rows anew and resizes the bar around the bottom edge last recorded by updateBarRect,
// which it does not call itself.
void CMultiPageNavigationBar::rebuildPageList()
{
    float sum = 0;
    fillRows(sum);
    const QRect canvas = canvasRect();
    m_listHeight = qMin(sum, float(int(canvas.height() - m_rowHeight - m_yOffset)));
    layoutPageList(m_listHeight);
    // The rows are filled even while the list is closed, but their height must not count then, or
    // layoutButtons would put the buttons below a list that does not show.
    if (!m_listShown)
        m_listHeight = 0;
    layoutButtons(false);
    keepBottomEdge(m_listHeight);
    IDocument *document = GetCurrentDocument();
    if (document && document->getPageCount() == 1)
        emit closeBtnVisableChanged(false);
}

void CMultiPageNavigationBar::movePageItems(const QList<QListWidgetItem *> &items, int slot)
{
    // Rows of another document, or of this one as it was, move nothing.
    if (!showsCurrentDocument()) {
        // Can clear the list and delete the items passed in, so they must not be touched after
        // this.
        showDocument();
        return;
    }
    // Turned into row numbers before the host is called, because a refill during the move would
    // delete the items. The numbers keep the order of the items given.
    QList<int> rows;
    for (QListWidgetItem *item : items)
        rows << m_list->row(item);
    if (IPanelHost *w = m_host; w && !rows.isEmpty())
        w->movePages(rows, slot);
}

void CMultiPageNavigationBar::afterPageStep()
{
    updatePageLabel();
    if (m_listShown)
        selectCurrentPageItem();
}

void CMultiPageNavigationBar::slot_NewPage()
{
    // Read again before the page is inserted, because the list's height limit is worked out from
    // it when the rows are refilled.
    m_yOffset = CVDAppSetting::GetInstance()->workArea().value(QStringLiteral("y_offset")).toInt();
    // The window's page-list notice fills the rows anew, the new page after the one in view.
    if (IPanelHost *w = m_host)
        w->insertPage(-1);
}

void CMultiPageNavigationBar::slot_FirstPage()
{
    if (IPanelHost *w = m_host)
        w->gotoPage(0);
    afterPageStep();
}

void CMultiPageNavigationBar::slot_PreviousPage()
{
    if (IPanelHost *w = m_host)
        w->previousPage();
    afterPageStep();
}

void CMultiPageNavigationBar::slot_NextPage()
{
    if (IPanelHost *w = m_host)
        w->nextPage();
    afterPageStep();
}

void CMultiPageNavigationBar::slot_LastPage()
{
    IDocument *document = GetCurrentDocument();
    // The last index comes from the document's page count, so without a document there is no page
    // to go to.
    if (!document)
        return;
    if (IPanelHost *w = m_host)
        w->gotoPage(document->getPageCount() - 1);
    afterPageStep();
}

void CMultiPageNavigationBar::slot_PagePlay()
{
    if (IPanelHost *w = m_host)
        w->startPresentation();
}

void CMultiPageNavigationBar::slot_PagePlaySet()
{
    if (IPanelHost *w = m_host)
        w->setupPresentation();
}

void CMultiPageNavigationBar::slot_ShowHide()
{
    // Flipped first, since the layout follows this flag. updateBarRect then still reads the old
    // geometry, whose bottom edge is the one to keep.
    m_listShown = !m_listShown;
    updateBarRect();
    updateListVisibility();
}
