#pragma once

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QVariantList>

// Row and role rules shared by the map-row list models.
namespace ListModelRows {

// Role numbers from Qt::UserRole + 1, names exactly as written between the commas.
void addRoles(QHash<int, QByteArray> &roles, const QString &names);
// The row's value for the role's name; invalid for a bad row, a nameless role or a missing key.
QVariant value(const QVariantList &rows, const QHash<int, QByteArray> &roles, int row, int role);
// Writes the value under the role's name; false for a bad row or a nameless role.
bool write(QVariantList &rows, const QHash<int, QByteArray> &roles, int row, int role, const QVariant &value);

} // namespace ListModelRows
