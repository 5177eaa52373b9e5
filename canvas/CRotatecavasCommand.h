/*
 * Declares an undo step for turning or mirroring the canvas that holds its settings as bytes and
 * replays them forwards or backwards.
 */
#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>

class ICanvasHost;

// Undoable rotation, mirroring or flipping of the canvas.
class CRotatecavasCommand : public CWbUndoCmd
{
public:
    CRotatecavasCommand(ICanvasHost *host, bool mirror, bool flip, int angle, QUndoCommand *parent = nullptr,
                        const QString &text = QString());
    ~CRotatecavasCommand() override;

    void undo() override;
    void redo() override;

private:
    void apply(bool forward);

    ICanvasHost *m_host = nullptr;
    // Holds mirror, flip and angle; empty if there was no host.
    QByteArray m_record;
};
