// New-canvas presets: the built-in, recent and favourite groups. The work on using
// materials fills these bodies; until then the stored preset document is left as it is.
#include "CPeMaterialManage.h"

void CPeMaterialManage::selectMaterialList(const QString &, int)
{
}

void CPeMaterialManage::addToUserRecentUsed(const QString &)
{
}

void CPeMaterialManage::refreshBuiltinPresets()
{
}

void CPeMaterialManage::removeClipboardPreset()
{
}

void CPeMaterialManage::onReplyUserFavoriteList(int, const QJsonArray &)
{
}
