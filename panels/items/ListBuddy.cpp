/*
 * Builds one row of the page list and turns a click on its close button into a page deletion by
 * the bar. The constructor fixes a whole-number unit from the framework's scale factor, and initUi
 * places the children in multiples of it. The row keeps no page number besides the label's text,
 * which is read back when the button is clicked.
 */
#include "ListBuddy.h"

#include "CMultiPageNavigationBar.h"
#include "CPagePreview.h"
#include "CVDAppSetting.h"
#include "Framework.h"
#include "IFramework.h"
#include "PlatformPaths.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <cmath>

namespace {

const char *const CloseStyle =
    "QPushButton{background-color:#D90011;border-image: url(%1/top_icon/icon_delete.svg);border-radius: 8px;"
    "/*border:10px;*/}QPushButton:hover{background-color:#E90030;}QPushButton:pressed{background-color:#F90011;}";

} // namespace

ListBuddy::ListBuddy(CMultiPageNavigationBar *bar)
    : QWidget(bar), m_bar(bar)
{
    IFramework *framework = GetFramework();
    // Rounded to whole pixels and kept at 1 or more: a factor of 1.5 gives 2, and 0.3 gives 1
    // instead of children of no size.
    m_unit = qMax(1, int(std::round(framework ? framework->getScaleFactor() : 1.0f)));
    initUi();
}

void ListBuddy::initUi()
{
    const int u = m_unit;
    m_label = new QLabel(this);
    m_label->setFixedSize(11 * u, 11 * u);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::Text, Qt::gray);
    palette.setColor(QPalette::WindowText, Qt::gray);
    m_label->setPalette(palette);
    m_label->move(3 * u, 3 * u);

    m_preview = new CPagePreview(this);
    // Clicks and drags belong to the list's row.
    m_preview->setEnabled(false);
    m_preview->move(11 * u, 3 * u);
    m_preview->installEventFilter(this);

    // Created after the preview, so it is stacked above it wherever the two overlap.
    m_close = new QPushButton(this);
    m_close->setFixedSize(9 * u, 9 * u);
    QString skin = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getSkinPath(true));
    // The style sheet puts its own slash after the path, so a trailing one is dropped.
    if (skin.endsWith(QLatin1Char('/')))
        skin.chop(1);
    m_close->setStyleSheet(QString::fromLatin1(CloseStyle).arg(skin));
    m_close->move(112 * u, 2 * u);
    connect(m_close, &QPushButton::clicked, this, &ListBuddy::slot_CloseItem);
}

bool ListBuddy::eventFilter(QObject *watched, QEvent *event) { return QWidget::eventFilter(watched, event); }

void ListBuddy::slot_CloseItem()
{
    bool ok = false;
    // Text that is no decimal number, an empty label included, deletes nothing.
    const int number = m_label->text().toInt(&ok, 10);
    if (ok && m_bar)
        m_bar->deletePageItem(number);
}

void ListBuddy::onCloseBtnVisableChanged(bool bVisible) { m_close->setVisible(bVisible); }
