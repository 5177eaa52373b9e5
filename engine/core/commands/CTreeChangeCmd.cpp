/*
 * Moves a page's objects between two recorded sets of places, before and after, and announces the
 * change. Undo and redo drop the placements of retired objects and hand the rest to the static
 * apply, which sorts the objects into added, removed and moved. m_done records which side is in
 * force, and the destructor reads it to choose the objects it deletes.
 */
#include "CTreeChangeCmd.h"

#include "CBaseObject.h"
#include "CNotifyDispatcher.h"
#include "CUndoRedo.h"

CTreeChangeCmd::CTreeChangeCmd(CVdPage *page, const CVdPage::Placements &placements, UndoId::Code id,
                               const QString &nameId, NotifyMode mode, const QList<CVDRootObject *> &ownedIfDone,
                               const QList<CVDRootObject *> &ownedIfUndone)
    : m_page(page), m_stack(page ? page->undoStack() : nullptr), m_placements(placements), m_id(id), m_mode(mode),
      m_ownedIfDone(ownedIfDone), m_ownedIfUndone(ownedIfUndone)
{
    setText(nameId);
}

// An undone addition leaves its objects outside the tree, while an applied one does not, so m_done
// picks the list. Objects that the page contains or the stack reports as retired are skipped.
CTreeChangeCmd::~CTreeChangeCmd()
{
    const QList<CVDRootObject *> &owned = m_done ? m_ownedIfDone : m_ownedIfUndone;
    // With the page gone, its tree went with its scene; what this command holds was outside it.
    for (CVDRootObject *obj : owned) {
        if (m_page && m_page->contains(obj))
            continue;
        if (m_stack && m_stack->isRetired(obj))
            continue;
        delete obj;
    }
}

CVdPage::Placements CTreeChangeCmd::livePlacements() const
{
    // An object retired since (removed without undo) is left where it is.
    if (!m_stack || m_stack->retiredCount() == 0)
        return m_placements;
    CVdPage::Placements live;
    live.reserve(m_placements.size());
    for (const CVdPage::Placement &p : m_placements)
        if (!m_stack || !m_stack->isRetired(p.obj))
            live.append(p);
    return live;
}

bool CTreeChangeCmd::onlyAdds(const CVDRootObject *obj) const
{
    // A command with several placements does not qualify, even when obj is among those added.
    return m_placements.size() == 1 && m_placements.first().obj == obj && !m_placements.first().before.inTree
        && m_placements.first().after.inTree;
}

void CTreeChangeCmd::undo()
{
    if (!m_page)
        return;
    apply(m_page, livePlacements(), false, m_mode, false);
    m_done = false;
}

void CTreeChangeCmd::redo()
{
    if (!m_page)
        return;
    apply(m_page, livePlacements(), true, m_mode, m_first);
    m_first = false;
    m_done = true;
}

void CTreeChangeCmd::apply(CVdPage *page, const CVdPage::Placements &placements, bool after, NotifyMode mode,
                           bool first)
{
    // A change applied the first time was worked out from the places of this moment.
    const QVector<CVdPage::Location> was = page->applyPlacements(placements, after, after && first);
    // Compares the place each object had just before with its target. Undoing an addition finds
    // the object in the tree with a target outside it, so it counts as removed; one already
    // outside lands in no list. Nor does a change of order within the same container.
    QList<CVDRootObject *> added, removed, moved;
    for (int i = 0; i < placements.size(); ++i) {
        const CVdPage::Placement &p = placements.at(i);
        const CVdPage::Location &now = was.at(i);
        const CVdPage::Location &target = after ? p.after : p.before;
        if (target.inTree && !now.inTree)
            added.append(p.obj);
        else if (!target.inTree && now.inTree)
            removed.append(p.obj);
        else if (target.inTree && now.container != target.container)
            moved.append(p.obj);
    }
    page->pruneSelection();

    if (mode == AddRemove) {
        for (CVDRootObject *obj : qAsConst(added))
            CNotifyDispatcher::objectCreated(obj);
        if (removed.size() == 1)
            CNotifyDispatcher::objectRemoved(removed.first());
        else if (removed.size() > 1)
            CNotifyDispatcher::objectListRemoved(removed);
        // The first application leaves this update out; undo and later redos send it.
        if (!first)
            CNotifyDispatcher::updateObjectList();
        return;
    }
    // Only a change of container is announced per object here; additions, removals and reordering
    // get just the list update below.
    for (CVDRootObject *obj : qAsConst(moved))
        if (CBaseObject *base = CBaseObject::fromRoot(obj))
            CNotifyDispatcher::objectStateChanged(base, ObjectState::TreeChanged);
    CNotifyDispatcher::updateObjectList();
}
