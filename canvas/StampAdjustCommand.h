#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QPointer>
#include <QVariantMap>

class CScribbleStampObj;

// Undoable change of a stamp stroke's parameters. Undo restores the parameters; the
// stamps are laid out anew.
class StampAdjustCommand : public CWbUndoCmd
{
public:
    StampAdjustCommand(CScribbleStampObj *target, const QVariantMap &changes, QUndoCommand *parent = nullptr);
    ~StampAdjustCommand() override;

    void undo() override;
    void redo() override;

private:
    QPointer<CScribbleStampObj> m_target;
    QByteArray m_beforeState;
    QByteArray m_changes;
};
