#pragma once

#include "CWbUndoCmd.h"
#include "GuideManager.h"

// Guide add, move or delete (id 1104): swaps the whole guide list.
class CGuideCmd : public CWbUndoCmd
{
public:
    CGuideCmd(GuideManager *manager, const QList<GuideManager::Guide> &before,
              const QList<GuideManager::Guide> &after, const QString &nameId);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Guides; }

private:
    GuideManager *m_manager;
    QList<GuideManager::Guide> m_before;
    QList<GuideManager::Guide> m_after;
};
