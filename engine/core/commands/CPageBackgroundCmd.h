/*
 * Declares an undo step that keeps two full copies of a page's background and a guarded pointer to
 * the page.
 */
#pragma once

#include "CPageBgProp.h"
#include "CVdPage.h"
#include "CWbUndoCmd.h"

#include <QPointer>

// Page background change (id 1011).
class CPageBackgroundCmd : public CWbUndoCmd
{
public:
    CPageBackgroundCmd(CVdPage *page, const CPageBgProp &before, const CPageBgProp &after);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::PageBackground; }

private:
    QPointer<CVdPage> m_page;
    CPageBgProp m_before;
    CPageBgProp m_after;
};
