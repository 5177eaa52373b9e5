// Operations of other families that the key handlers call. Their families give the
// bodies; until then each does nothing, and the queries answer "not possible" so that the
// handlers take their quiet paths.
#include "CVDMainWindow.h"

QVariantMap CVDMainWindow::getParamForImageSelect()
{
    return QVariantMap();
}

void CVDMainWindow::setParamForPainter(const QString &, const QVariant &)
{
}

void CVDMainWindow::selectBezierPen()
{
}

void CVDMainWindow::saveFileForShare()
{
}

// AI magic pen and photo functions.
void CVDMainWindow::clearMaskObjectsForAiMagicPenV2IfNeeded()
{
}

bool CVDMainWindow::isAiMagicPenActive()
{
    return false;
}

// Picture browser.
void CVDMainWindow::browse()
{
}

void CVDMainWindow::browseShortcutKeyZoom(const QString &)
{
}
