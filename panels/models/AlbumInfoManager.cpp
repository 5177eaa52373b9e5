#include "AlbumInfoManager.h"

#include "ListModelRows.h"

AlbumInfoManager::AlbumInfoManager(QObject *parent)
    : QAbstractListModel(parent)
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
    if (index < 0 || index >= m_list.size())
        return QVariantMap();
    return m_list.at(index).toMap();
}

void AlbumInfoManager::setAuthorizationStatusInt(int type)
{
    m_status = (type >= Restricted && type <= Limited) ? AlbumAuthorizationStatus(type) : NotDetermined;
}

void AlbumInfoManager::initRoles(const QString &names)
{
    ListModelRows::addRoles(m_roles, names);
}

int AlbumInfoManager::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.size();
}

QVariant AlbumInfoManager::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return ListModelRows::value(m_list, m_roles, index.row(), role);
}

bool AlbumInfoManager::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !ListModelRows::write(m_list, m_roles, index.row(), role, value))
        return false;
    emit dataChanged(index, index, {});
    return true;
}
