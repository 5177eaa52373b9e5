/*
 * Supplies the defaults of undo commands: undo and redo run the child commands through
 * QUndoCommand, and nothing merges.
 */
#include "CWbUndoCmd.h"

#include "ILocalize.h"

CWbUndoCmd::CWbUndoCmd(QUndoCommand *parent) : QUndoCommand(parent) {}
CWbUndoCmd::~CWbUndoCmd() = default;

void CWbUndoCmd::undo() { QUndoCommand::undo(); }
void CWbUndoCmd::redo() { QUndoCommand::redo(); }
int CWbUndoCmd::id() const { return UndoId::None; }
bool CWbUndoCmd::mergeWith(const QUndoCommand *) { return false; }

QString CWbUndoCmd::getActionName(ILocalize *localize) const
{
    if (!localize)
        return text();
    // An empty translation counts as missing, so the untranslated text is returned.
    const QString translated = localize->getLocalizedString(text(), QString());
    return translated.isEmpty() ? text() : translated;
}
