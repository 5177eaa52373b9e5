#pragma once

#include "CWbUndoCmd.h"

#include <memory>

class CDocument;
class CVdPage;

// Page insert or delete (id 1004). The page lives in the document while inserted and
// in the command while it is out.
class CPageCmd : public CWbUndoCmd
{
public:
    // insert true: redo inserts the held page at index; false: redo removes it.
    CPageCmd(CDocument *document, std::unique_ptr<CVdPage> page, int index);
    CPageCmd(CDocument *document, int index);
    ~CPageCmd() override;

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::AddRemove; }

private:
    void insert();
    void remove();

    CDocument *m_document;
    std::unique_ptr<CVdPage> m_held;
    int m_index;
    bool m_insert;
    // The page on show before the insert, shown again when the insert is undone.
    int m_shownBefore = -1;
};
