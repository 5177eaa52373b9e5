// Operations of other families that the key handlers call. Their families give the
// bodies; until then each does nothing, and the queries answer "not possible" so that the
// handlers take their quiet paths.
#include "CVDMainWindow.h"

// Picture browser: only a picture viewer window zooms, and none is attached.
void CVDMainWindow::browseShortcutKeyZoom(const QString &)
{
}
