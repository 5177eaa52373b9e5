#pragma once

#include "EngineCodes.h"

#include <QUndoCommand>

class ILocalize;

// Base of every undo command, the engine's own and the application's.
//
// Lifetime rule for every command: the objects and pages it acts on are held through
// QPointer (beside the raw pointer, where the target is only an interface), and undo or
// redo of a target that is gone does nothing. A raw pointer alone is kept only for what
// outlives the stack (its document, the document's guides, the window), what the command
// itself owns, or what the stack's retire list keeps alive for it (tree changes).
class CWbUndoCmd : public QUndoCommand
{
public:
    explicit CWbUndoCmd(QUndoCommand *parent = nullptr);
    ~CWbUndoCmd() override;

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    int getIdxCmd() const { return m_idxCmd; }
    void setIdxCmd(int index) { m_idxCmd = index; }
    virtual QString getActionName(ILocalize *localize) const;

private:
    int m_idxCmd = -1;
};
