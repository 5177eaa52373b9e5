/*
 * Swaps an object between two stored value maps, undo and redo sharing one apply that picks the
 * setter by kind. Once the object is gone, both do nothing.
 */
#include "CAttrCmd.h"

#include "CBaseObject.h"
#include "CNotifyDispatcher.h"

CAttrCmd::CAttrCmd(CBaseObject *obj, Kind kind, const QVariantMap &before, const QVariantMap &after,
                   const QString &nameId)
    : m_obj(obj), m_kind(kind), m_before(before), m_after(after)
{
    setText(nameId);
    // A change to what already was is no step.
    bool changes = false;
    // Looks at the keys of after alone: a key new in after counts as a change, a key found just in
    // before does not, and an empty after makes the step obsolete.
    for (auto it = after.cbegin(); it != after.cend() && !changes; ++it)
        changes = !before.contains(it.key()) || before.value(it.key()) != it.value();
    setObsolete(!changes);
}

void CAttrCmd::undo() { apply(m_before); }
void CAttrCmd::redo() { apply(m_after); }

void CAttrCmd::apply(const QVariantMap &values)
{
    if (!m_obj)
        return;
    if (m_kind == Attributes) {
        m_obj->setAllAttributes(values, false);
        CNotifyDispatcher::objectStateChanged(m_obj, ObjectState::Style);
    } else {
        m_obj->setOtherParams(values, true);
    }
}
