/*
 * Reads and writes map rows through a role table, both owned by the caller. The role number leads
 * to a name, and the name is the key in the row's map. No model signals are sent here, so
 * announcing a write is up to the caller.
 */
#include "ListModelRows.h"

#include <QStringList>
#include <QVariantMap>

namespace ListModelRows {

void addRoles(QHash<int, QByteArray> &roles, const QString &names)
{
    const QStringList parts = names.split(QLatin1Char(','));
    // For "id,,url" the offsets are 1, 2 and 3; the empty name at 2 makes value and write refuse
    // that role.
    for (int i = 0; i < parts.size(); ++i)
        roles.insert(Qt::UserRole + 1 + i, parts.at(i).toUtf8());
}

QVariant value(const QVariantList &rows, const QHash<int, QByteArray> &roles, int row, int role)
{
    const QByteArray name = roles.value(role);
    if (row < 0 || row >= rows.size() || name.isEmpty())
        return QVariant();
    return rows.at(row).toMap().value(QString::fromUtf8(name));
}

bool write(QVariantList &rows, const QHash<int, QByteArray> &roles, int row, int role, const QVariant &value)
{
    const QByteArray name = roles.value(role);
    if (row < 0 || row >= rows.size() || name.isEmpty())
        return false;
    QVariantMap map = rows.at(row).toMap();
    map.insert(QString::fromUtf8(name), value);
    rows[row] = map;
    return true;
}

} // namespace ListModelRows
