// Operations of other families that the key handlers call. Their families give the
// bodies; until then each does nothing, and the queries answer "not possible" so that the
// handlers take their quiet paths.
#include "CVDMainWindow.h"

// AI magic pen and photo functions.
void CVDMainWindow::clearMaskObjectsForAiMagicPenV2IfNeeded()
{
}

bool CVDMainWindow::isAiMagicPenActive()
{
    return false;
}

// Picture browser: only a picture viewer window zooms, and none is attached.
void CVDMainWindow::browseShortcutKeyZoom(const QString &)
{
}
