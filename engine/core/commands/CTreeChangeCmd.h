#pragma once

#include "CVdPage.h"
#include "CWbUndoCmd.h"

#include <QPointer>

// A change of the page's object tree: add/delete (1004), group/ungroup (1016) or
// z-order/membership (1017). Objects taken out of the tree by the command's current
// state belong to it and die with it.
class CUndoRedo;

class CTreeChangeCmd : public CWbUndoCmd
{
public:
    enum NotifyMode { Structure, AddRemove };

    CTreeChangeCmd(CVdPage *page, const CVdPage::Placements &placements, UndoId::Code id, const QString &nameId,
                   NotifyMode mode, const QList<CVDRootObject *> &ownedIfDone,
                   const QList<CVDRootObject *> &ownedIfUndone);
    ~CTreeChangeCmd() override;

    void undo() override;
    void redo() override;
    int id() const override { return m_id; }
    // This command only puts obj into the tree.
    bool onlyAdds(const CVDRootObject *obj) const;

    // Applies the placements and sends the notifications of the change.
    static void apply(CVdPage *page, const CVdPage::Placements &placements, bool after, NotifyMode mode,
                      bool first);

private:
    CVdPage::Placements livePlacements() const;

    QPointer<CVdPage> m_page;
    CUndoRedo *m_stack;
    CVdPage::Placements m_placements;
    int m_id;
    NotifyMode m_mode;
    QList<CVDRootObject *> m_ownedIfDone;
    QList<CVDRootObject *> m_ownedIfUndone;
    bool m_done = false;
    bool m_first = true;
};
