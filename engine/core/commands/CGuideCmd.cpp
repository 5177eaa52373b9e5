/*
 * Undoes and redoes guide changes by handing the manager the complete earlier or later list, so no
 * single guide is tracked.
 */
#include "CGuideCmd.h"

CGuideCmd::CGuideCmd(GuideManager *manager, const QList<GuideManager::Guide> &before,
                     const QList<GuideManager::Guide> &after, const QString &nameId)
    : m_manager(manager), m_before(before), m_after(after)
{
    setText(nameId);
}

void CGuideCmd::undo()
{
    if (m_manager)
        m_manager->restore(m_before);
}

void CGuideCmd::redo()
{
    if (m_manager)
        m_manager->restore(m_after);
}
