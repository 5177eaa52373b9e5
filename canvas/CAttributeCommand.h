#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QPointer>
#include <QVariantMap>

class CBaseObject;
class CVDRootObject;

// Undoable change of an object's attribute record (text, art text, shape parameters).
class CAttributeCommand : public CWbUndoCmd
{
public:
    CAttributeCommand(CVDRootObject *object, const QVariantMap &redoAttributes, const QVariantMap &undoAttributes,
                      QUndoCommand *parent = nullptr);
    // The undo record is everything the object reports now.
    CAttributeCommand(CVDRootObject *object, const QVariantMap &redoAttributes, QUndoCommand *parent = nullptr);
    ~CAttributeCommand() override;

    void undo() override;
    void redo() override;

private:
    void apply(const QByteArray &record);

    // The history outlives objects removed without undo.
    QPointer<CBaseObject> m_object;
    QByteArray m_undoRecord;
    QByteArray m_redoRecord;
    // The object's whole record when made, until the first redo compares with it.
    QVariantMap m_before;
};
