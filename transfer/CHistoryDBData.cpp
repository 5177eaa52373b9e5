/*
 * Collects history rows in memory and writes them to an SQLite table in batches. New rows join a
 * queue, and the auto-save timer, a full queue or closing runs flush, which updates the row of
 * each guid and inserts it when the update matched none. A later change to a row is made in the
 * queue while the row waits there, and otherwise straight in the table. flush takes the lock
 * itself and the mutex is not recursive, so it must be called with the lock free.
 */
#include "CHistoryDBData.h"

#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString ConnectionName = QStringLiteral("history");
const QString FileName = QStringLiteral("history.db");

// guid has no unique constraint, so it is the update tried before the insert in flush that keeps a
// guid to one row.
const QString CreateStatement = QStringLiteral(
    "create table if not exists histories (guid text, userfrom text, fromplatform integer, userto text, "
    "toplatform integer, file text, filesize integer, filedesc text, url text, result integer, "
    "status integer, sendtype integer, createdate integer, modifieddate integer)");
// Values are bound by position: guid comes last here but first in the insert, with the thirteen of
// columnValues before or after it.
const QString UpdateStatement = QStringLiteral(
    "update histories set userfrom=?,fromplatform=?,userto=?,toplatform=?,file=?,filesize=?,filedesc=?,"
    "url=?,result=?,status=?,sendtype=?,createdate=?,modifieddate=? where guid=?");
const QString InsertStatement = QStringLiteral(
    "insert into histories ([guid], [userfrom], [fromplatform], [userto], [toplatform], [file], [filesize], "
    "[filedesc], [url], [result], [status], [sendtype], [createdate], [modifieddate]) "
    "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
const QString ResultStatement = QStringLiteral("update histories set result=? where guid=?");
const QString StateStatement = QStringLiteral("update histories set toplatform=?,result=?,status=? where guid=?");

// Every column but guid, in the table's order.
QVariantList columnValues(const HistoryRow &row)
{
    return {row.userfrom, row.fromplatform, row.userto, row.toplatform, row.file, row.filesize,
            row.filedesc, row.url, row.result, row.status, row.sendtype, row.createdate, row.modifieddate};
}

} // namespace

CHistoryDBData::CHistoryDBData(QObject *parent)
    : CDBRoot(parent)
{
    m_autoSave.setInterval(AutoSaveMs);
    connect(&m_autoSave, &QTimer::timeout, this, &CHistoryDBData::onAutoSaveTimeout);
}

CHistoryDBData::~CHistoryDBData()
{
    close();
}

bool CHistoryDBData::open(const QString &folder)
{
    if (m_open)
        return true;
    // Each open table has a connection of its own (two accounts may run in one process).
    m_connectionName = ConnectionName;
    // With "history" taken the next name is "history-2", then "history-3". Adding a connection
    // under a taken name would replace the one in use.
    for (int n = 2; QSqlDatabase::contains(m_connectionName); ++n)
        m_connectionName = ConnectionName + QLatin1Char('-') + QString::number(n);
    const QString path = QDir(folder).filePath(FileName);
    // Created owner-only before the database sees it; the journal takes the same mode.
    QFile file(path);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Read-write mode creates a missing file and leaves the content of an existing one in place.
    if (!file.open(QIODevice::ReadWrite) || !file.setPermissions(ownerOnly)) {
        writeLog(QStringLiteral("history: cannot create %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(path);
        QString error;
        if (!db.open())
            error = db.lastError().text();
        else if (QSqlQuery query(db); !query.exec(CreateStatement))
            error = query.lastError().text();
        if (!error.isEmpty()) {
            writeLog(QStringLiteral("history: cannot open %1: %2").arg(path, error));
            db.close();
            // Qt wants no handle left on a connection when it is removed, so the local one is
            // reset first; the query already ended with the if statement.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return false;
        }
        m_db = db;
    }
    enableLock();
    m_open = true;
    m_autoSave.start();
    return true;
}

void CHistoryDBData::close()
{
    if (!m_open)
        return;
    // Must run before the lock is taken below, since flush locks too. Rows that still cannot be
    // written are logged and then dropped.
    flush();
    m_autoSave.stop();
    lock();
    if (!m_queue.isEmpty())
        writeLog(QStringLiteral("history: %1 rows could not be written before closing").arg(m_queue.size()));
    m_queue.clear();
    m_db.close();
    // The member has to let go of the connection before its name can be removed.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
    unlock();
}

bool CHistoryDBData::addRow(const HistoryRow &row)
{
    // 500 rows trigger a write but are no hard cap: if the write fails, the queue keeps its rows
    // and the new one is still added.
    if (m_queue.size() >= MaxQueuedRows)
        flush();
    lock();
    m_queue.append(row);
    unlock();
    return true;
}

void CHistoryDBData::flush()
{
    lock();
    if (!m_open || m_queue.isEmpty()) {
        unlock();
        return;
    }
    // Nothing has been written at this point, so the queue stays whole for the next attempt.
    if (!m_db.transaction()) {
        noteFailure(m_db.lastError().text(), m_queue.size());
        unlock();
        return;
    }
    QList<HistoryRow> kept;
    QString error;
    for (const HistoryRow &row : qAsConst(m_queue)) {
        // A guid new to the table gives 0 and is inserted, a known one gives 1 and is done, and a
        // failed statement gives -1 and keeps the row.
        const int changed = runUpdate(row);
        // An update that failed is not followed by an insert: the row may exist.
        if (changed < 0 || (changed == 0 && insertRow(row) == 0)) {
            kept.append(row);
            if (error.isEmpty())
                error = m_statementError;
        }
    }
    // A failed commit undoes the whole batch, including rows whose statements succeeded. That is
    // why m_queue is replaced by kept only after the commit.
    if (!m_db.commit()) {
        noteFailure(m_db.lastError().text(), m_queue.size());
        m_db.rollback();
        unlock();
        return;
    }
    m_queue = kept;
    // Forgetting the error after a full success lets the same fault be logged again if it returns
    // later.
    if (kept.isEmpty())
        m_lastError.clear();
    else
        noteFailure(error, kept.size());
    unlock();
}

void CHistoryDBData::onAutoSaveTimeout()
{
    flush();
}

bool CHistoryDBData::updateRowResult(const QString &guid, int result)
{
    lock();
    // A queued row must be changed here and not in the table, because the next flush writes every
    // column and would overwrite the change.
    for (HistoryRow &row : m_queue) {
        if (row.guid == guid) {
            row.result = result;
            row.modifieddate = QDateTime::currentSecsSinceEpoch();
            unlock();
            return true;
        }
    }
    unlock();
    return runDirect(ResultStatement, {result, guid});
}

bool CHistoryDBData::updateRowState(const QString &guid, int status, int result, int toplatform)
{
    lock();
    for (HistoryRow &row : m_queue) {
        if (row.guid == guid) {
            row.status = status;
            row.result = result;
            row.toplatform = toplatform;
            row.modifieddate = QDateTime::currentSecsSinceEpoch();
            unlock();
            return true;
        }
    }
    unlock();
    // The values follow the placeholders of the statement, not the order of the parameters.
    return runDirect(StateStatement, {toplatform, result, status, guid});
}

qint64 CHistoryDBData::insertRow(const HistoryRow &row)
{
    QSqlQuery query(m_db);
    query.prepare(InsertStatement);
    query.addBindValue(row.guid);
    for (const QVariant &value : columnValues(row))
        query.addBindValue(value);
    if (!query.exec()) {
        m_statementError = query.lastError().text();
        return 0;
    }
    return query.lastInsertId().toLongLong();
}

bool CHistoryDBData::updateRow(const HistoryRow &row)
{
    return runUpdate(row) > 0;
}

QList<HistoryRow> CHistoryDBData::queuedRows() const
{
    lock();
    const QList<HistoryRow> rows = m_queue;
    unlock();
    return rows;
}

int CHistoryDBData::runUpdate(const HistoryRow &row)
{
    QSqlQuery query(m_db);
    query.prepare(UpdateStatement);
    for (const QVariant &value : columnValues(row))
        query.addBindValue(value);
    query.addBindValue(row.guid);
    if (!query.exec()) {
        m_statementError = query.lastError().text();
        return -1;
    }
    // SQLite counts matched rows even when their values stay the same, so 0 means that the guid is
    // absent.
    return query.numRowsAffected();
}

bool CHistoryDBData::runDirect(const QString &statement, const QVariantList &values)
{
    if (!m_open)
        return false;
    QSqlQuery query(m_db);
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // True says that the statement ran, also when no row has the guid.
    if (query.exec())
        return true;
    writeLog(QStringLiteral("history: update failed: %1").arg(query.lastError().text()));
    return false;
}

void CHistoryDBData::noteFailure(const QString &error, int keptRows)
{
    // A lasting fault is logged once, not on every auto-save.
    if (error == m_lastError)
        return;
    m_lastError = error;
    writeLog(QStringLiteral("history: %1 rows kept for the next write: %2").arg(keptRows).arg(error));
}
