#pragma once

#include "CWbUndoCmd.h"
#include "PageAdjustParams.h"

#include <QByteArray>

class ICanvasHost;

// Undoable change of the page size: 0 image size, 1 canvas size, 2 cut canvas.
class CPageAdjustCommand : public CWbUndoCmd
{
public:
    enum Mode { ImageSize = 0, CanvasSize = 1, CutCanvas = 2 };

    CPageAdjustCommand(ICanvasHost *host, int mode, const QByteArray &params, QUndoCommand *parent = nullptr);
    ~CPageAdjustCommand() override;

    void undo() override;
    void redo() override;

private:
    ICanvasHost *m_host = nullptr;
    int m_mode = ImageSize;
    PageAdjustParams m_params; // read once from the block
};
