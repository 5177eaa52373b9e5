#pragma once

#include "MapRowListModel.h"

#include <QList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The list model behind nearly every QML list: a row is a string-keyed map, and the role
// names under which delegates read a row are given once as one comma-separated string.
// The model knows nothing of what its rows mean; owners choose the roles and keys.
class CObjectListModel : public MapRowListModel
{
    Q_OBJECT
    // Constant by contract: bindings read it once, script code reads the current number.
    Q_PROPERTY(int count READ length CONSTANT)

public:
    explicit CObjectListModel(QObject *parent = nullptr);
    ~CObjectListModel() override;

    // The order of the invokables is part of the QML interface.
    Q_INVOKABLE bool setItemValue(int index, const QString &key, const QVariant &value);
    Q_INVOKABLE int length() const;
    Q_INVOKABLE void append(const QVariantList &items);
    Q_INVOKABLE void append(const QVariantMap &item);
    Q_INVOKABLE void prepend(const QVariantMap &item);
    Q_INVOKABLE void insert(int pos, const QVariantMap &item);
    Q_INVOKABLE void remove(int index, int count);
    // Sorts the caller's list in place. Native code only.
    Q_INVOKABLE void remove(QList<int> &indexs);
    Q_INVOKABLE void setProperty(int index, const QString &key, const QVariant &value);
    Q_INVOKABLE void modifyItem(int index, const QVariantMap &item);
    Q_INVOKABLE QVariant get(int index, const QString &key) const;
    Q_INVOKABLE QVariantMap get(int index) const;
    Q_INVOKABLE void clear();
    // A reference result: QML calls get nothing back, native callers the rows themselves.
    Q_INVOKABLE QVariantList &getList();
    Q_INVOKABLE void move(int from, int to, int count);
    Q_INVOKABLE void setProperty(const QString &key, const QVariant &value);
    Q_INVOKABLE QVariantMap getProperty() const;
    // A row without the key reads as 0 or "", so searching for those also finds it.
    Q_INVOKABLE int findItem(const QString &key, int value) const;
    Q_INVOKABLE int findItem(const QString &key, const QString &value) const;

    bool removeItem(const QString &key, const QString &value);
    // Replaces the rows; the caller announces the change (updateRows) when the number of
    // rows stays the same.
    void setList(const QVariantList &rows);
    void updateRow(int row);
    void updateRows();

private:
    void emitRowChanged(int row);

    QVariantMap m_properties;
};
