/*
 * Moves a page between the document and this command: insert gives up the held page, remove takes
 * it back. Undo and redo are the same pair, swapped by m_insert.
 */
#include "CPageCmd.h"

#include "CDocument.h"
#include "CVdPage.h"

CPageCmd::CPageCmd(CDocument *document, std::unique_ptr<CVdPage> page, int index)
    : m_document(document), m_held(std::move(page)), m_index(index), m_insert(true)
{
    setText(QStringLiteral("IDS_PAGE_INSERT"));
}

CPageCmd::CPageCmd(CDocument *document, int index) : m_document(document), m_index(index), m_insert(false)
{
    setText(QStringLiteral("IDS_PAGE_DELETE"));
}

CPageCmd::~CPageCmd() = default;

void CPageCmd::insert()
{
    if (!m_document || !m_held)
        return;
    // Read before attaching, as this is the page that remove asks to show again. A delete step
    // passes -1 instead.
    if (m_insert)
        m_shownBefore = m_document->getCurrentPageIndex();
    m_document->attachPage(m_index, std::move(m_held));
}

void CPageCmd::remove()
{
    if (m_document && !m_held)
        m_held = m_document->detachPage(m_index, m_insert ? m_shownBefore : -1);
}

void CPageCmd::undo() { m_insert ? remove() : insert(); }
void CPageCmd::redo() { m_insert ? insert() : remove(); }
