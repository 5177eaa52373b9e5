#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QVariantList>

class ICanvasHost;

// Undoable move of a layer-list row; undo puts back every object's saved z value.
class CZorderAdjustCommand : public CWbUndoCmd
{
public:
    CZorderAdjustCommand(ICanvasHost *host, const QVariantList &savedZorders, int fromRow, int toRow,
                         QUndoCommand *parent = nullptr);
    ~CZorderAdjustCommand() override;

    void undo() override;
    void redo() override;

private:
    bool read(QVariantList &saved, int &fromRow, int &toRow) const;

    ICanvasHost *m_host = nullptr;
    QByteArray m_record;
};
