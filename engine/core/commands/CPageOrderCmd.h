#pragma once

#include "CWbUndoCmd.h"

#include <QVector>

class CDocument;

// Pages put in a new order. order[i] is the index, before the step, of the page that
// stands at i after it.
class CPageOrderCmd : public CWbUndoCmd
{
public:
    CPageOrderCmd(CDocument *document, const QVector<int> &order);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::PageOrder; }

private:
    CDocument *m_document;
    QVector<int> m_order;
    QVector<int> m_inverse;
};
