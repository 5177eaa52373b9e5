/*
 * Holds albums as rows of key and value maps, together with the album authorization status.
 */
#include "AlbumInfoManager.h"

AlbumInfoManager::AlbumInfoManager(QObject *parent)
    : MapRowListModel(parent)
{
}

void AlbumInfoManager::append(const QVariantMap &album)
{
    appendRow(album);
}

void AlbumInfoManager::clear()
{
    clearRows();
}

QVariant AlbumInfoManager::get(int index, const QString &key) const
{
    return get(index).value(key);
}

QVariantMap AlbumInfoManager::get(int index) const
{
    // A bad index gives an empty map, so the keyed get returns an invalid QVariant.
    if (!isRow(index))
        return QVariantMap();
    return m_list.at(index).toMap();
}

void AlbumInfoManager::setAuthorizationStatusInt(int type)
{
    // A number outside Restricted to Limited becomes NotDetermined.
    m_status = (type >= Restricted && type <= Limited) ? AlbumAuthorizationStatus(type) : NotDetermined;
}
