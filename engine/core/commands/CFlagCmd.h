/*
 * Declares an undo step for one flag over several objects, held by guarded pointers so that
 * deleted ones can be passed over.
 */
#pragma once

#include "CWbUndoCmd.h"

#include <QList>
#include <QPointer>

class CBaseObject;

// Lock, visibility, layer-eye or clipping-mask change of objects (id 1105).
class CFlagCmd : public CWbUndoCmd
{
public:
    enum Flag { Visible, Locked, ShowContent, ClipMask };

    CFlagCmd(const QList<CBaseObject *> &objs, Flag flag, const QList<bool> &before, bool after);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Flag; }

private:
    void apply(CBaseObject *obj, bool on, bool report);

    QList<QPointer<CBaseObject>> m_objs;
    Flag m_flag;
    // Runs parallel to m_objs: entry i is the earlier value of object i.
    QList<bool> m_before;
    bool m_after;
    bool m_firstRedo = true;
};
