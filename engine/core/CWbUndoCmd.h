#pragma once

#include <QUndoCommand>

class ILocalize;

// Base of every undo command, the engine's own and the application's.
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
