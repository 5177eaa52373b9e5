#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QVariantMap>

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

    CVDRootObject *m_object = nullptr;
    QByteArray m_undoRecord;
    QByteArray m_redoRecord;
};
