/*
 * Keeps the transfer records in a vector and serves them to Qt views through named roles. Changes
 * find their row by guid with a linear search, alter the vector and announce it: insertions and
 * removals run between the begin and end calls, replaced rows are reported through rowChanged.
 * Dates stay in seconds and become local-time text only when a view asks for them.
 */
#include "CSendFileModel.h"

#include <QDateTime>

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr qint64 MsecsPerSecond = 1000;

QString dateText(qint64 seconds)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * MsecsPerSecond, Qt::LocalTime).toString(DateFormat);
}

} // namespace

CSendFileModel::CSendFileModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int CSendFileModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the root has rows.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant CSendFileModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which itemAt returns nullptr, so the view gets an empty
    // QVariant.
    const CSendFileItem *item = itemAt(index.row());
    if (!item || index.column() != 0 || index.parent().isValid())
        return {};
    switch (role) {
    case GuidRole: return item->guid;
    case PeerNameRole: return item->peername;
    case AsReceiverRole: return item->asreceiver;
    case FileNameRole: return item->filename;
    case FileDescRole: return item->filedesc;
    case FileSizeRole: return item->filesize;
    case FileUrlRole: return item->fileurl;
    case StatusRole: return item->status;
    case ResultRole: return item->result;
    case SendTypeRole: return item->sendtype;
    case CreateDateRole: return dateText(item->createdate);
    case ModifiedDateRole: return dateText(item->modifieddate);
    case TransferingRole: return item->transfering;
    case PercentRole: return item->percentText();
    default: return {};
    }
}

QHash<int, QByteArray> CSendFileModel::roleNames() const
{
    return {
        {GuidRole, "guid"},         {PeerNameRole, "peername"},     {AsReceiverRole, "asreceiver"},
        {FileNameRole, "filename"}, {FileDescRole, "filedesc"},     {FileSizeRole, "filesize"},
        {FileUrlRole, "fileurl"},   {StatusRole, "status"},         {ResultRole, "result"},
        {SendTypeRole, "sendtype"}, {CreateDateRole, "createdate"}, {ModifiedDateRole, "modifieddate"},
        {TransferingRole, "transfering"}, {PercentRole, "percent"},
    };
}

void CSendFileModel::addItem(const CSendFileItem &item, bool bAppend)
{
    CSendFileItem stamped = item;
    // Only the copy is stamped. Adding a known guid again therefore restarts its createdate too.
    stamped.createdate = stamped.modifieddate = QDateTime::currentSecsSinceEpoch();
    const int row = rowOf(stamped.guid);
    if (row >= 0) {
        m_items[row] = stamped;
        rowChanged(row);
        return;
    }
    // The row number must be the one the record will have after insertion: with three rows,
    // appending announces row 3.
    const int at = bAppend ? m_items.size() : 0;
    beginInsertRows(QModelIndex(), at, at);
    m_items.insert(at, stamped);
    endInsertRows();
}

void CSendFileModel::addItems(const QList<CSendFileItem> &items)
{
    // Qt needs last >= first in these calls; an empty list would announce rows 0 to -1, so both
    // halves are skipped when there is nothing to remove or insert.
    if (!m_items.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
        m_items.clear();
        endRemoveRows();
    }
    if (!items.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, items.size() - 1);
        m_items = items.toVector();
        endInsertRows();
    }
}

void CSendFileModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    m_items.clear();
    endRemoveRows();
}

void CSendFileModel::removeItem(const QString &guid)
{
    const int row = rowOf(guid);
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_items.removeAt(row);
    endRemoveRows();
}

void CSendFileModel::updateItem(const CSendFileItem &item)
{
    const int row = rowOf(item.guid);
    if (row < 0)
        return;
    m_items[row] = item;
    rowChanged(row);
}

void CSendFileModel::updateProgress(const QString &guid, quint64 bytesDone, quint64 bytesTotal)
{
    const int row = rowOf(guid);
    if (row < 0)
        return;
    CSendFileItem &item = m_items[row];
    if (item.bytesDone == bytesDone && item.bytesTotal == bytesTotal)
        return;
    // The new counts are stored either way, but views hear of them only when the text differs:
    // going from 1 to 9 of 1000 bytes stays "0%", and 10 makes it "1%".
    const QString before = item.percentText();
    item.bytesDone = bytesDone;
    item.bytesTotal = bytesTotal;
    if (item.percentText() != before)
        rowChanged(row, {PercentRole});
}

int CSendFileModel::rowOf(const QString &guid) const
{
    // The first match wins, so of duplicates loaded by addItems only the topmost is reached by
    // guid.
    for (int row = 0; row < m_items.size(); ++row)
        if (m_items.at(row).guid == guid)
            return row;
    return -1;
}

const CSendFileItem *CSendFileModel::itemAt(int row) const
{
    // Points into the vector, so it is good only until the list next changes.
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

void CSendFileModel::rowChanged(int row, const QVector<int> &roles)
{
    // An empty roles list tells Qt that every role of the row may have changed.
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed, roles);
}
