/*
 * Keeps the rows and the role table that derived models share. data and setData turn a role number
 * into a name through that table and use the name as key in the row's map; while the table is
 * empty, data returns an invalid value and setData refuses.
 */
#include "MapRowListModel.h"

#include <QStringList>

MapRowListModel::MapRowListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void MapRowListModel::initRoles(const QString &names)
{
    const QStringList parts = names.split(QLatin1Char(','));
    for (int i = 0; i < parts.size(); ++i)
        m_roles.insert(Qt::UserRole + 1 + i, parts.at(i).toUtf8());
}

void MapRowListModel::appendRow(const QVariantMap &row)
{
    // First and last are both the old size, because the one new row lands behind the others.
    beginInsertRows(QModelIndex(), m_list.size(), m_list.size());
    m_list.append(row);
    endInsertRows();
}

bool MapRowListModel::clearRows()
{
    if (m_list.isEmpty())
        return false;
    // The last row is inclusive, so three rows go as 0 to 2; an empty list would give -1.
    beginRemoveRows(QModelIndex(), 0, m_list.size() - 1);
    m_list.clear();
    endRemoveRows();
    return true;
}

int MapRowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list.size();
}

QVariant MapRowListModel::data(const QModelIndex &index, int role) const
{
    const QByteArray name = m_roles.value(role);
    if (!index.isValid() || !isRow(index.row()) || name.isEmpty())
        return QVariant();
    return m_list.at(index.row()).toMap().value(QString::fromUtf8(name));
}

bool MapRowListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QByteArray name = m_roles.value(role);
    if (!index.isValid() || !isRow(index.row()) || name.isEmpty())
        return false;
    QVariantMap row = m_list.at(index.row()).toMap();
    row.insert(QString::fromUtf8(name), value);
    // The map above is a copy and must be stored back before dataChanged makes views read the row
    // again.
    m_list[index.row()] = row;
    emit dataChanged(index, index, {});
    return true;
}
