#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QPointer>
#include <QVariantMap>

class CBaseObject;
class CVDRootObject;
class ICanvasHost;

// Undoable change of an object's other parameters (kinds 0 and 3), opacity (1) or
// rectangle (2).
class COtherParamCommand : public CWbUndoCmd
{
public:
    enum Kind { Params = 0, Opacity = 1, Position = 2, EffectLayer = 3 };

    // Records stay empty; the caller writes them before pushing.
    COtherParamCommand(ICanvasHost *host, CVDRootObject *object, int kind, QUndoCommand *parent = nullptr);
    COtherParamCommand(CVDRootObject *object, const QVariantMap &redoParams, const QVariantMap &undoParams,
                       QUndoCommand *parent = nullptr, int kind = Params);
    ~COtherParamCommand() override;

    QByteArray &undoRecord() { return m_undoRecord; }
    QByteArray &redoRecord() { return m_redoRecord; }
    int kind() const { return m_kind; }

    void undo() override;
    void redo() override;
    QString getActionName(ILocalize *localize) const override;

private:
    void apply(const QByteArray &record, bool fromUndo);

    QByteArray m_undoRecord;
    QByteArray m_redoRecord;
    ICanvasHost *m_host = nullptr;
    // The history outlives objects removed without undo.
    QPointer<CBaseObject> m_object;
    int m_kind = Params;
};
