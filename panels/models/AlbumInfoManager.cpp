#include "AlbumInfoManager.h"

AlbumInfoManager::AlbumInfoManager(QObject *parent)
    : MapRowListModel(parent)
{
}

void AlbumInfoManager::append(const QVariantMap &album)
{
    beginInsertRows(QModelIndex(), m_list.size(), m_list.size());
    m_list.append(album);
    endInsertRows();
}

void AlbumInfoManager::clear()
{
    if (m_list.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_list.size() - 1);
    m_list.clear();
    endRemoveRows();
}

QVariant AlbumInfoManager::get(int index, const QString &key) const
{
    return get(index).value(key);
}

QVariantMap AlbumInfoManager::get(int index) const
{
    if (!isRow(index))
        return QVariantMap();
    return m_list.at(index).toMap();
}

void AlbumInfoManager::setAuthorizationStatusInt(int type)
{
    m_status = (type >= Restricted && type <= Limited) ? AlbumAuthorizationStatus(type) : NotDetermined;
}
