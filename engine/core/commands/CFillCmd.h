#pragma once

#include "CPageBgProp.h"
#include "CWbUndoCmd.h"

#include <QPointer>

class CBaseObject;

// Fill change of one object confirmed by the user (id 1103).
class CFillCmd : public CWbUndoCmd
{
public:
    CFillCmd(CBaseObject *obj, const CPageBgProp &before, const CPageBgProp &after);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Attributes; }

private:
    QPointer<CBaseObject> m_obj;
    CPageBgProp m_before;
    CPageBgProp m_after;
};
