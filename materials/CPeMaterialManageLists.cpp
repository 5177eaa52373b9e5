// Merging server lists into the cache, and selection and search of the material lists.
// The material lists work fills these bodies; until then a reply changes nothing and a
// selection publishes nothing.
#include "CPeMaterialManage.h"

void CPeMaterialManage::updateTextCatagoryMaterial(const QJsonArray &)
{
}

void CPeMaterialManage::updatePictureCatagoryMaterial(const QJsonArray &)
{
}

void CPeMaterialManage::updateTextItemMaterial(const QJsonObject &)
{
}

void CPeMaterialManage::updatePictureItemMaterial(const QJsonObject &)
{
}

void CPeMaterialManage::updateSearchItemMaterial(const QString &, const QJsonObject &)
{
}

// Returns whether a category request went out; none does yet.
bool CPeMaterialManage::selectMaterialClass(const QString &, int, bool)
{
    return false;
}

void CPeMaterialManage::selectMaterialCatagory(const QString &, int, int, int, int, int)
{
}

void CPeMaterialManage::searchMaterialList(const QString &, int, const QString &, int, int)
{
}

void CPeMaterialManage::selectMaterialItemMore(const QString &, int, int)
{
}

void CPeMaterialManage::refreshDownloadedMaterial(const QString &)
{
}

void CPeMaterialManage::publishTextMaterial(const QString &, int, int)
{
}
