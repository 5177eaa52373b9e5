#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>

// Rows as string-keyed maps, read by QML delegates under role names given once as one
// comma-separated string. The common part of the application's map-row list models.
class MapRowListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MapRowListModel(QObject *parent = nullptr);

    // Role numbers from Qt::UserRole + 1, names exactly as written between the commas
    // (blanks and empty names kept); a second call overwrites from the first role on.
    void initRoles(const QString &names);

    // A flat list: rows have no children.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The row's value for the role's name; invalid for a nameless role or a missing key.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

protected:
    bool isRow(int index) const { return index >= 0 && index < m_list.size(); }
    // Announced to views; an empty model stays silent.
    void appendRow(const QVariantMap &row);
    bool clearRows();

    QHash<int, QByteArray> m_roles;
    QVariantList m_list;
};
