/*
 * Puts an object's stored mask state back and reports a pixel change. The first redo is swallowed
 * because the mask is already in place; later ones apply it, provided the object still exists.
 */
#include "CMaskCmd.h"

#include "CNotifyDispatcher.h"

CMaskCmd::CMaskCmd(CBaseObject *obj, const CBaseObject::MaskState &before, const CBaseObject::MaskState &after,
                   const QString &nameId)
    : m_obj(obj), m_before(before), m_after(after)
{
    setText(nameId);
}

void CMaskCmd::undo()
{
    if (!m_obj)
        return;
    m_obj->setMaskState(m_before);
    CNotifyDispatcher::objectStateChanged(m_obj, ObjectState::Pixels);
}

void CMaskCmd::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    if (!m_obj)
        return;
    m_obj->setMaskState(m_after);
    CNotifyDispatcher::objectStateChanged(m_obj, ObjectState::Pixels);
}
