#pragma once

#include "CBaseObject.h"
#include "CWbUndoCmd.h"

#include <QPointer>

// A change of an object's layer mask (id 1101, a change of what its pixels show).
class CMaskCmd : public CWbUndoCmd
{
public:
    // The object already shows `after`; the first redo does nothing.
    CMaskCmd(CBaseObject *obj, const CBaseObject::MaskState &before, const CBaseObject::MaskState &after,
             const QString &nameId);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Pixels; }

private:
    QPointer<CBaseObject> m_obj;
    CBaseObject::MaskState m_before;
    CBaseObject::MaskState m_after;
    bool m_firstRedo = true;
};
