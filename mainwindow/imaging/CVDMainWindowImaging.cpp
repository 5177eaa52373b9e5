// Image adjustments, effects and AI image services family: nothing is built yet.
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
