// Methods of other families that the page, zoom and canvas commands call. Each does
// nothing until its own family builds it.
#include "CVDMainWindow.h"

void CVDMainWindow::doSetCutterVisable(bool)
{
    // The canvas cutter comes with the crop tool.
}

void CVDMainWindow::deactivatePainter(bool, bool)
{
    // The painter comes with the tool modes.
}

void CVDMainWindow::setPainterObjectParam()
{
    // The painter brush cursor comes with the tool modes.
}

void CVDMainWindow::closeAiMagicPenV2IfNeeded()
{
    // The AI magic pen comes with the AI image services.
}

void CVDMainWindow::selectFirstUnlockedObject()
{
    // The first-layer selection comes with the tool modes.
}

void CVDMainWindow::continueInkVane()
{
    // The AI scheduler comes with the output family.
}

void CVDMainWindow::createPenCursor(int, bool)
{
    // The pen cursor comes with the tool modes.
}
