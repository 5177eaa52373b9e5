/*
 * Reorders a document's pages, undoing with an inverse permutation worked out once.
 */
#include "CPageOrderCmd.h"

#include "CDocument.h"

CPageOrderCmd::CPageOrderCmd(CDocument *document, const QVector<int> &order)
    : m_document(document), m_order(order), m_inverse(order.size())
{
    setText(QStringLiteral("IDS_PAGE_MOVE"));
    // Needs order to hold each index from 0 to size - 1 once: {2, 0, 1} gives {1, 2, 0}.
    for (int i = 0; i < order.size(); ++i)
        m_inverse[order.at(i)] = i;
}

void CPageOrderCmd::undo()
{
    if (m_document)
        m_document->reorderPages(m_inverse);
}

void CPageOrderCmd::redo()
{
    if (m_document)
        m_document->reorderPages(m_order);
}
