#pragma once

#include "CSendFileItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVector>

// The transfer list of the phone transfer, one row per transfer, keyed by guid.
class CSendFileModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        GuidRole = Qt::UserRole + 1,
        PeerNameRole,
        AsReceiverRole,
        FileNameRole,
        FileDescRole,
        FileSizeRole,
        FileUrlRole,
        StatusRole,
        ResultRole,
        SendTypeRole,
        CreateDateRole,
        ModifiedDateRole,
        TransferingRole,
        PercentRole,
    };

    explicit CSendFileModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new guid becomes row 0 (or the last row with bAppend); a known guid's row is
    // replaced in place. Either way the record gets the current time as both dates.
    void addItem(const CSendFileItem &item, bool bAppend);
    // The list becomes exactly items, duplicates included.
    void addItems(const QList<CSendFileItem> &items);
    void clear();
    void removeItem(const QString &guid);
    // Overwrites the row of item's guid with item, dates included.
    void updateItem(const CSendFileItem &item);
    // Bytes moved and bytes to move of the transfer guid, for its percentage.
    void updateProgress(const QString &guid, quint64 bytesDone, quint64 bytesTotal);
    int rowOf(const QString &guid) const;
    // The record of a row, or nullptr when row is out of range.
    const CSendFileItem *itemAt(int row) const;

private:
    void rowChanged(int row, const QVector<int> &roles = {});

    QVector<CSendFileItem> m_items;
};
