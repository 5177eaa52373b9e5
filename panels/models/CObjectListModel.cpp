/*
 * Edits a list of string-keyed maps and tells attached views about it. Adding and removing rows is
 * wrapped in the begin and end calls that Qt requires around a change of row count, while changed
 * values are reported afterwards through dataChanged. A row is stored as a QVariant, so an edit
 * copies the map out, changes the copy and stores it back. Positions come from QML and are checked
 * or clamped before the list is touched.
 */
#include "CObjectListModel.h"

#include <QDebug>

#include <algorithm>

CObjectListModel::CObjectListModel(QObject *parent)
    : MapRowListModel(parent)
{
}

CObjectListModel::~CObjectListModel() = default;

void CObjectListModel::emitRowChanged(int row)
{
    const QModelIndex changed = index(row);
    // The empty role list tells views that any role may have changed, so callers need not map a
    // key to its role number.
    emit dataChanged(changed, changed, {});
}

bool CObjectListModel::setItemValue(int index, const QString &key, const QVariant &value)
{
    if (key.isEmpty() || !isRow(index))
        return false;
    QVariantMap row = m_list.at(index).toMap();
    row.insert(key, value);
    m_list[index] = row;
    // Announced even when the value is the same as before, unlike the three-argument setProperty,
    // which stays silent then.
    emitRowChanged(index);
    return true;
}

int CObjectListModel::length() const
{
    return m_list.size();
}

void CObjectListModel::append(const QVariantList &items)
{
    if (items.isEmpty())
        return;
    // Both row numbers are inclusive: two items added to three rows are announced as 3 to 4. An
    // empty list would give a last row before the first, hence the early return.
    beginInsertRows(QModelIndex(), m_list.size(), m_list.size() + items.size() - 1);
    m_list.append(items);
    endInsertRows();
}

void CObjectListModel::append(const QVariantMap &item)
{
    appendRow(item);
}

void CObjectListModel::prepend(const QVariantMap &item)
{
    insert(0, item);
}

void CObjectListModel::insert(int pos, const QVariantMap &item)
{
    // A position at or behind the end becomes an append, and a negative one is raised to 0 below,
    // so no position is refused.
    if (pos >= m_list.size()) {
        append(item);
        return;
    }
    pos = qMax(pos, 0);
    beginInsertRows(QModelIndex(), pos, pos);
    m_list.insert(pos, item);
    endInsertRows();
}

void CObjectListModel::remove(int index, int count)
{
    if (!isRow(index) || count < 1)
        return;
    // A count reaching past the end is cut: with five rows, index 3 and count 10 give last =
    // min(13, 5) - 1 = 4, so rows 3 and 4 go.
    const int last = qMin(index + count, m_list.size()) - 1;
    beginRemoveRows(QModelIndex(), index, last);
    m_list.erase(m_list.begin() + index, m_list.begin() + last + 1);
    endRemoveRows();
}

void CObjectListModel::remove(QList<int> &indexs)
{
    if (indexs.isEmpty())
        return;
    std::sort(indexs.begin(), indexs.end());
    const int first = indexs.first();
    const int last = indexs.last();
    // After sorting, the two ends bound all other indices. One index out of range rejects the
    // whole call, and no row is removed.
    if (first < 0 || first >= m_list.size() || last >= m_list.size())
        return;
    qDebug() << "CObjectListModel::remove" << ",first=" << first << ",last=" << last;

    // Each contiguous run is announced on its own, from the end, so that views never see
    // rows removed that stay, and repeated indices remove a row once.
    QList<int> rows = indexs;
    // For example 5, 2, 3, 3 becomes 2, 3, 5: row 5 goes first, then rows 2 to 3 together. Working
    // from the end keeps the smaller indices valid.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    int runEnd = rows.size() - 1;
    while (runEnd >= 0) {
        int runStart = runEnd;
        while (runStart > 0 && rows.at(runStart - 1) == rows.at(runStart) - 1)
            --runStart;
        const int from = rows.at(runStart);
        const int to = rows.at(runEnd);
        beginRemoveRows(QModelIndex(), from, to);
        m_list.erase(m_list.begin() + from, m_list.begin() + to + 1);
        endRemoveRows();
        runEnd = runStart - 1;
    }
}

void CObjectListModel::setProperty(int index, const QString &key, const QVariant &value)
{
    if (!isRow(index))
        return;
    QVariantMap row = m_list.at(index).toMap();
    if (row.value(key) == value)
        return;
    row.insert(key, value);
    m_list[index] = row;
    emitRowChanged(index);
}

void CObjectListModel::modifyItem(int index, const QVariantMap &item)
{
    if (!isRow(index))
        return;
    // Replaces the whole map, so keys missing from the new item are gone afterwards; setProperty
    // changes one key and keeps the rest.
    m_list[index] = item;
    emitRowChanged(index);
}

QVariant CObjectListModel::get(int index, const QString &key) const
{
    if (!isRow(index))
        return QVariant();
    return m_list.at(index).toMap().value(key);
}

QVariantMap CObjectListModel::get(int index) const
{
    if (!isRow(index))
        return QVariantMap();
    return m_list.at(index).toMap();
}

void CObjectListModel::clear()
{
    clearRows();
}

QVariantList &CObjectListModel::getList()
{
    // Edits through this reference emit nothing. updateRow and updateRows can announce changed
    // values afterwards, but not added or removed rows.
    return m_list;
}

void CObjectListModel::move(int from, int to, int count)
{
    to = qMax(to, 0);
    if (from == to || !isRow(from) || to >= m_list.size() || count < 1)
        return;
    count = qMin(count, m_list.size() - from);

    beginRemoveRows(QModelIndex(), from, from + count - 1);
    const QVariantList block = m_list.mid(from, count);
    m_list.erase(m_list.begin() + from, m_list.begin() + from + count);
    endRemoveRows();

    // The target counts in the list without the block: moving two rows of A B C D E from 0 to 3
    // leaves C D E and gives C D E A B. A target past the shortened end is pulled back to it.
    const int at = qMin(to, m_list.size());
    beginInsertRows(QModelIndex(), at, at + count - 1);
    for (int i = 0; i < block.size(); ++i)
        m_list.insert(at + i, block.at(i));
    endInsertRows();
}

void CObjectListModel::setProperty(const QString &key, const QVariant &value)
{
    // These properties belong to the model as a whole, apart from the rows; clear leaves them
    // alone and no signal is sent.
    m_properties.insert(key, value);
}

QVariantMap CObjectListModel::getProperty() const
{
    return m_properties;
}

int CObjectListModel::findItem(const QString &key, int value) const
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).toMap().value(key).toInt() == value)
            return i;
    }
    return -1;
}

int CObjectListModel::findItem(const QString &key, const QString &value) const
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).toMap().value(key).toString() == value)
            return i;
    }
    return -1;
}

bool CObjectListModel::removeItem(const QString &key, const QString &value)
{
    const int row = findItem(key, value);
    if (row >= 0)
        remove(row, 1);
    // At most the first match is removed, and the result is true even if there was none.
    return true;
}

void CObjectListModel::setList(const QVariantList &rows)
{
    // Silent by contract; a changed number of rows would leave views out of step, so that
    // case is announced as a reset.
    if (rows.size() == m_list.size()) {
        m_list = rows;
        return;
    }
    beginResetModel();
    m_list = rows;
    endResetModel();
}

void CObjectListModel::updateRow(int row)
{
    if (isRow(row))
        emitRowChanged(row);
}

void CObjectListModel::updateRows()
{
    if (m_list.isEmpty())
        return;
    emit dataChanged(index(0), index(m_list.size() - 1), {});
}
