/*
 * Sets a page's stored earlier or later background on undo and redo, and does nothing once the
 * page is destroyed.
 */
#include "CPageBackgroundCmd.h"

CPageBackgroundCmd::CPageBackgroundCmd(CVdPage *page, const CPageBgProp &before, const CPageBgProp &after)
    : m_page(page), m_before(before), m_after(after)
{
    setText(QStringLiteral("IDS_PAGE_BACKGROUND"));
}

void CPageBackgroundCmd::undo()
{
    if (m_page)
        m_page->setBackground(&m_before, true);
}

void CPageBackgroundCmd::redo()
{
    if (m_page)
        m_page->setBackground(&m_after, true);
}
