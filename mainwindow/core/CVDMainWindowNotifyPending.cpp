// Operations of the tools and documents families that the notifications call; each does
// nothing (or answers "not done") until its family builds it.
#include "CVDMainWindow.h"

void CVDMainWindow::loadVariantSettingList(const QString &, QVariantList &)
{
}

