// Operations of the tools and documents families that the notifications call; each does
// nothing (or answers "not done") until its family builds it.
#include "CVDMainWindow.h"

QVariantMap CVDMainWindow::getTextParam()
{
    return m_textAttribute;
}

QVariantMap CVDMainWindow::getArttextParam()
{
    return m_arttextAttribute;
}

void CVDMainWindow::loadVariantSettingList(const QString &, QVariantList &)
{
}

