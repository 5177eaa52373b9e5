/*
 * Restores an object's position, size, rotation, mirror and flip as one set. Undo and redo pass
 * their stored state to the static apply, which sets the values, repaints the overlay and then
 * sends one move notification for the whole change.
 */
#include "CGeometryCmd.h"

#include "CBaseObject.h"
#include "CNotifyDispatcher.h"
#include "CPageInteraction.h"

CGeometryCmd::CGeometryCmd(CBaseObject *obj, const State &before, const State &after, const QString &nameId)
    : m_obj(obj), m_before(before), m_after(after)
{
    setText(nameId);
}

void CGeometryCmd::undo()
{
    apply(m_obj, m_before);
}

void CGeometryCmd::redo()
{
    apply(m_obj, m_after);
}

// A null object gives the default state: zero position and rotation, no mirror or flip.
CGeometryCmd::State CGeometryCmd::stateOf(const CBaseObject *obj)
{
    State state;
    if (obj) {
        state.pos = obj->getPos();
        state.size = obj->getSize();
        state.rotate = obj->getRotate();
        state.mirror = obj->isMirror();
        state.flip = obj->isFlip();
    }
    return state;
}

void CGeometryCmd::apply(CBaseObject *obj, const State &state)
{
    // A destroyed object arrives here as null, because the guarded pointer clears itself.
    if (!obj)
        return;
    obj->setPos(state.pos, false);
    obj->setSize(state.size, false, true);
    obj->setRotateByCenter(state.rotate);
    obj->setMirror(state.mirror, false);
    obj->setFlip(state.flip, false);
    // The handles stand out of the object's own area: without this their old marks stay.
    if (CPageInteraction *interaction = CPageInteraction::existing(obj->GetPage()))
        interaction->repaintOverlay();
    CNotifyDispatcher::objectStateChanged(obj, ObjectState::Moved);
}
