#pragma once

#include "CDBRoot.h"
#include "HistoryRow.h"

#include <QList>
#include <QString>
#include <QTimer>

// The transfer history table: rows wait in memory and are written in batches, each batch
// in one transaction. A row that cannot be written stays queued for the next batch.
class CHistoryDBData : public CDBRoot
{
    Q_OBJECT

public:
    static constexpr int MaxQueuedRows = 500;
    static constexpr int AutoSaveMs = 5000;

    explicit CHistoryDBData(QObject *parent = nullptr);
    ~CHistoryDBData() override;

    // Opens folder/"history.db" (owner-only, the table created when missing), turns the
    // lock on and starts the auto-save. False when it cannot be opened.
    bool open(const QString &folder);
    // Writes what is queued and closes the connection; nothing when not open.
    void close();

    bool addRow(const HistoryRow &row);
    void flush();
    bool updateRowResult(const QString &guid, int result);
    bool updateRowState(const QString &guid, int status, int result, int toplatform);

    // The two statements of a flush: the new row's id (0 on failure), and whether a
    // table row changed.
    qint64 insertRow(const HistoryRow &row);
    bool updateRow(const HistoryRow &row);

    QList<HistoryRow> queuedRows() const;

private slots:
    void onAutoSaveTimeout();

private:
    // Rows changed by the update, or -1 when the statement failed.
    int runUpdate(const HistoryRow &row);
    bool runDirect(const QString &statement, const QVariantList &values);
    void noteFailure(const QString &error, int keptRows);

    QList<HistoryRow> m_queue;
    QTimer m_autoSave;
    QString m_lastError;
    QString m_statementError;
    QString m_connectionName;
};
