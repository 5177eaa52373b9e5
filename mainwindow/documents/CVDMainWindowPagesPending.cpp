// Methods of other families that the page, zoom and canvas commands call. Each does
// nothing until its own family builds it.
#include "CVDMainWindow.h"

void CVDMainWindow::selectFirstUnlockedObject()
{
    // The first-layer selection comes with the tool modes.
}
