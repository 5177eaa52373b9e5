// Operations of the tools and documents families that the notifications call; each does
// nothing (or answers "not done") until its family builds it.
#include "CVDMainWindow.h"

QVariantMap CVDMainWindow::getShapeParam()
{
    return m_shapeAttribute;
}

void CVDMainWindow::loadVariantSettingList(const QString &, QVariantList &)
{
}

void CVDMainWindow::doSetCutterVisable(bool)
{
}

bool CVDMainWindow::createPainterObject(bool)
{
    return false;
}

