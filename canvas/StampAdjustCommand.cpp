/*
 * Captures the target's parameter state when built, so the command must be created before the
 * changes are applied. Redo decodes and applies the stored changes; undo restores the captured
 * state. The QPointer turns null when the target is destroyed, after which both do nothing.
 */
#include "StampAdjustCommand.h"

#include "CScribbleStampObj.h"

#include <QDataStream>
#include <QIODevice>

StampAdjustCommand::StampAdjustCommand(CScribbleStampObj *target, const QVariantMap &changes, QUndoCommand *parent)
    : CWbUndoCmd(parent), m_target(target)
{
    QDataStream stream(&m_changes, QIODevice::WriteOnly);
    stream << changes;
    if (target)
        m_beforeState = target->parameterState();
}

StampAdjustCommand::~StampAdjustCommand() = default;

void StampAdjustCommand::redo()
{
    if (!m_target)
        return;
    QDataStream stream(m_changes);
    QVariantMap changes;
    stream >> changes;
    m_target->applyAttributes(changes);
}

void StampAdjustCommand::undo()
{
    if (!m_target)
        return;
    m_target->restoreParameterState(m_beforeState);
}
