/*
 * Puts an object's stored fill from before or after a change back and then reports a style change,
 * so listeners hear of it after the object holds the new fill. Equal fills mark the step obsolete,
 * and a destroyed object is skipped.
 */
#include "CFillCmd.h"

#include "CBaseObject.h"
#include "CNotifyDispatcher.h"

CFillCmd::CFillCmd(CBaseObject *obj, const CPageBgProp &before, const CPageBgProp &after)
    : m_obj(obj), m_before(before), m_after(after)
{
    setText(QStringLiteral("IDS_IMAGE_ADJUST_ATTRIBUTE"));
    // A change to what already was is no step.
    setObsolete(before == after);
}

void CFillCmd::undo()
{
    if (!m_obj)
        return;
    m_obj->setFillPropEx(&m_before, QStringLiteral("init"));
    CNotifyDispatcher::objectStateChanged(m_obj, ObjectState::Style);
}

void CFillCmd::redo()
{
    if (!m_obj)
        return;
    m_obj->setFillPropEx(&m_after, QStringLiteral("init"));
    CNotifyDispatcher::objectStateChanged(m_obj, ObjectState::Style);
}
