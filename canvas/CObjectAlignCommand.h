#pragma once

#include "CWbUndoCmd.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>

class CBaseObject;
class CVDRootObject;
class ICanvasHost;

// Undoable alignment or distribution of several objects. Each object's old and new
// position is taken from its data buffer when the command is made.
class CObjectAlignCommand : public CWbUndoCmd
{
public:
    CObjectAlignCommand(ICanvasHost *host, const QList<CVDRootObject *> &objects, QUndoCommand *parent,
                        const QString &mode);
    ~CObjectAlignCommand() override;

    const QList<QPair<QPointF, QPointF>> &positions() const { return m_positions; }

    void undo() override;
    void redo() override;

    // The record an object's data buffer holds: old position, then new position.
    static void writeRecord(CVDRootObject *object, const QPointF &oldPos, const QPointF &newPos);

private:
    ICanvasHost *m_host = nullptr;
    // The history outlives objects removed without undo.
    QList<QPointer<CBaseObject>> m_objects;
    QList<QPair<QPointF, QPointF>> m_positions;
};
