/*
 * Sets one flag on a group of objects. Redo gives them a single common value, while undo gives
 * each object its own earlier value, matched by index; objects destroyed in the meantime are
 * skipped.
 */
#include "CFlagCmd.h"

#include "CBaseObject.h"
#include "CNotifyDispatcher.h"

CFlagCmd::CFlagCmd(const QList<CBaseObject *> &objs, Flag flag, const QList<bool> &before, bool after)
    : m_flag(flag), m_before(before), m_after(after)
{
    for (CBaseObject *obj : objs)
        m_objs.append(obj);
    setText(flag == Locked     ? QStringLiteral("IDS_ITEM_LOCK")
            : flag == ClipMask ? QStringLiteral("IDS_ITEM_CLIPMASK")
                               : QStringLiteral("IDS_ITEM_VISIBLE"));
}

void CFlagCmd::undo()
{
    // An index past the end of m_before reads as false.
    for (int i = 0; i < m_objs.size(); ++i)
        apply(m_objs.at(i), m_before.value(i), true);
}

void CFlagCmd::redo()
{
    // The caller reports its own change; undo and redo report theirs.
    const bool report = !m_firstRedo;
    // The first redo still sets the flags; it just leaves out the notification.
    m_firstRedo = false;
    for (const QPointer<CBaseObject> &obj : qAsConst(m_objs))
        apply(obj, m_after, report);
}

void CFlagCmd::apply(CBaseObject *obj, bool on, bool report)
{
    if (!obj)
        return;
    switch (m_flag) {
    case Visible:
        obj->setVisible(on, false);
        break;
    case Locked:
        obj->setLocked(on, false, false);
        break;
    case ShowContent:
        obj->setShowContent(on, false, false, false);
        break;
    case ClipMask:
        obj->setOtherParams(QStringLiteral("clipmask_enable"), on);
        break;
    }
    // Visibility, content and clipping-mask changes are all reported as Shown; Locked has its own
    // flag.
    if (report)
        CNotifyDispatcher::objectFlagChanged(obj, m_flag == Locked ? ObjectFlag::Locked : ObjectFlag::Shown);
}
