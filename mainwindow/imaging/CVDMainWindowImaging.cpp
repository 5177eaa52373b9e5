// Image adjustments, effects and AI image services family: what is not built yet.
#include "CVDMainWindow.h"

void CVDMainWindow::buildStylizePreviewList()
{
}

void CVDMainWindow::onReplyRetouchSkin(int, const QJsonObject &)
{
}

void CVDMainWindow::onReplyGenerateImg(int, const QJsonObject &)
{
}

void CVDMainWindow::onReplyAIMagicPenFilling(int, const QJsonObject &)
{
}

void CVDMainWindow::doImageStylize(int, bool, const QString &, int, int, const QString &, bool, int, int)
{
}

void CVDMainWindow::closeAiMagicPen(const QString &, bool)
{
}

void CVDMainWindow::setObjBeforeDoAiMagicPenEffect(bool)
{
}

void CVDMainWindow::clickAdjustLayer(bool)
{
}

QString CVDMainWindow::getSelectedImageObjectPath(CVDRootObject *)
{
    return QString();
}

int CVDMainWindow::getEffectLayerType(CVDRootObject *)
{
    // Every layer is an ordinary one until effect layers are built.
    return 0;
}
