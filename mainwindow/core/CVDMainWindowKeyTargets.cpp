// Operations of other families that the key handlers call. Their families give the
// bodies; until then each does nothing, and the queries answer "not possible" so that the
// handlers take their quiet paths.
#include "CVDMainWindow.h"

// Layers family.
void CVDMainWindow::copy()
{
}

void CVDMainWindow::paste()
{
}

void CVDMainWindow::deleteObj()
{
}

void CVDMainWindow::updateGroupRightAdjust()
{
}

// Tool modes family.
void CVDMainWindow::notifyCurrentToolChangedImpl(const QString &, bool)
{
}

void CVDMainWindow::setParamForImageSelect(const QVariantMap &)
{
}

QVariantMap CVDMainWindow::getParamForImageSelect()
{
    return QVariantMap();
}

void CVDMainWindow::setParamForPainter(const QString &, const QVariant &)
{
}

void CVDMainWindow::doMergeRotationAttribute()
{
}

void CVDMainWindow::doSetCutterVisable(bool)
{
}

bool CVDMainWindow::adjustLayerWhetherSupportToolsPC(const QString &)
{
    // Without adjustment layers no tool is restricted.
    return true;
}

bool CVDMainWindow::checkSelectObject(bool)
{
    return false;
}

bool CVDMainWindow::checkSelectedImageObject(bool)
{
    return false;
}

bool CVDMainWindow::isUsePainterForAdjustPen(const QString &)
{
    return false;
}

void CVDMainWindow::createPenCursor(int, bool)
{
}

void CVDMainWindow::doPaintBucket()
{
}

void CVDMainWindow::doSelectGraffiti()
{
}

void CVDMainWindow::selectBezierPen()
{
}

// Documents family (saving and sharing).
void CVDMainWindow::doSaveDocument()
{
}

void CVDMainWindow::saveAsDocumentImpl()
{
}

void CVDMainWindow::setFileModified(bool)
{
}

void CVDMainWindow::saveFileForShare()
{
}

// AI magic pen and photo functions.
void CVDMainWindow::clearMaskObjectsForAiMagicPenV2IfNeeded()
{
}

void CVDMainWindow::closeAiMagicPenV2IfNeeded()
{
}

bool CVDMainWindow::isAiMagicPenActive()
{
    return false;
}

void CVDMainWindow::openObjectPhotoFunc(const QString &)
{
}

// Picture browser.
void CVDMainWindow::browse()
{
}

void CVDMainWindow::browseShortcutKeyZoom(const QString &)
{
}
