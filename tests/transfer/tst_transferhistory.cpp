/*
 * Runs the transfer history table against a real SQLite file in a temporary folder. Rows given to
 * addRow() wait in a queue and reach the file in batches, on flush() or on close(); queuedRows()
 * shows what still waits, and a Reader with its own connection shows what has been written.
 * Results and states can be changed in either place, so the tests look at both. The log stays open
 * for the whole run, since one test waits for a logged line.
 */
#include "CHistoryDBData.h"
#include "Log.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Holds both kinds of quote, a statement end and a comment mark, so a statement put together from
// this text would break or do something else.
const QString HostileName = QStringLiteral("it's \"x\"; drop table histories;--.png");

// The dates are a fixed 100, far in the past, so a test can tell whether a change stamped the
// current time.
HistoryRow row(const QString &guid, const QString &file = QStringLiteral("a.png"))
{
    HistoryRow r;
    r.guid = guid;
    r.userfrom = QStringLiteral("me");
    r.fromplatform = 1;
    r.userto = QStringLiteral("phone");
    r.file = file;
    r.filesize = 10;
    r.status = 1;
    r.createdate = r.modifieddate = 100;
    return r;
}

// Reads the table through a connection of its own, as another program would.
class Reader
{
public:
    // The connection goes by a fixed name, and adding a second one under that name replaces the
    // first, so one Reader must be gone before the next is made.
    explicit Reader(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(path);
        db.open();
    }
    // No QSqlDatabase is kept as a member, because Qt wants no handle in use when a connection is
    // removed.
    ~Reader() { QSqlDatabase::removeDatabase(Name); }

    // The first column of the statement's rows.
    QVariantList column(const QString &statement, const QVariantList &values = {}) const
    {
        // Values are bound by position. A statement that fails gives an empty list, the same as
        // one that finds no rows.
        QSqlQuery query(QSqlDatabase::database(Name));
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        QVariantList result;
        if (query.exec())
            while (query.next())
                result << query.value(0);
        return result;
    }
    // An empty list turns into 0 here, so a failed select also counts as 0.
    int count() const { return column(QStringLiteral("select count(*) from histories")).value(0).toInt(); }
    QVariant value(const QString &column, const QString &guid) const
    {
        // The parameter hides the method of the same name, hence this->. A column name cannot be
        // bound and goes into the text, while the guid is bound and may hold any characters.
        return this->column(QStringLiteral("select %1 from histories where guid=?").arg(column), {guid}).value(0);
    }
    bool exec(const QString &statement) const { return QSqlQuery(QSqlDatabase::database(Name)).exec(statement); }

private:
    const QString Name = QStringLiteral("reader");
};

struct OpenTable {
    // Declared before the table, so the table is destroyed first and its folder removed
    // afterwards.
    QTemporaryDir dir;
    CHistoryDBData table;
    // A failed open is recorded as a failure, but QVERIFY just leaves this constructor and the
    // test body still runs.
    OpenTable() { QVERIFY(table.open(dir.path())); }
    QString path() const { return dir.filePath(QStringLiteral("history.db")); }
};

} // namespace

class TestTransferHistory : public QObject
{
    Q_OBJECT

    // The log echoes its lines to the debug output only while it is open.
    QTemporaryDir m_logDir;

private slots:
    void initTestCase() { openLog(m_logDir.filePath(QStringLiteral("VDLog.txt"))); }
    void cleanupTestCase() { closeLog(); }

    void tableCreatedOwnerOnly()
    {
        OpenTable t;
        const QFileInfo info(t.path());
        QVERIFY(info.exists());
        // Masks out the owner's bits; what is left for group and others must be empty.
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        Reader reader(t.path());
        const QVariantList types = reader.column(QStringLiteral("select type from pragma_table_info('histories')"));
        QCOMPARE(reader.column(QStringLiteral("select name from pragma_table_info('histories')")),
                 (QVariantList{"guid", "userfrom", "fromplatform", "userto", "toplatform", "file", "filesize",
                               "filedesc", "url", "result", "status", "sendtype", "createdate", "modifieddate"}));
        // Together the 14 columns listed above.
        QCOMPARE(types.count(QStringLiteral("TEXT")), 6);
        QCOMPARE(types.count(QStringLiteral("INTEGER")), 8);
    }

    void rowsAreWrittenInBatches()
    {
        OpenTable t;
        Reader reader(t.path());
        for (int i = 0; i < 1200; ++i) {
            t.table.addRow(row(QString::number(i)));
            // The 500th row (i = 499) fills the queue but writes nothing; the 501st sends the 500
            // before it to the file and waits itself.
            if (i == 499 || i == 500)
                QCOMPARE(reader.count(), i == 499 ? 0 : 500);
        }
        QCOMPARE(reader.count(), 1000);
        // The second batch left when row 1000 came, so rows 1000 to 1199 are waiting.
        QCOMPARE(t.table.queuedRows().size(), 200);
        QCOMPARE(t.table.queuedRows().first().guid, QStringLiteral("1000"));
        // Closing writes the 200 waiting rows before it removes the connection.
        t.table.close();
        QCOMPARE(reader.count(), 1200);
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("history")));
        t.table.close(); // closed: nothing at all
    }

    void aKnownGuidIsUpdated()
    {
        OpenTable t;
        // Flushed first, so the next row with this guid meets one already in the file.
        t.table.addRow(row(QStringLiteral("g")));
        t.table.flush();
        HistoryRow changed = row(QStringLiteral("g"), QStringLiteral("b.png"));
        changed.status = 3;
        changed.result = 500;
        t.table.addRow(changed);
        // A new guid in the same flush as a known one: one insert and one update in a batch.
        t.table.addRow(row(QStringLiteral("h")));
        t.table.flush();
        Reader reader(t.path());
        QCOMPARE(reader.count(), 2);
        QCOMPARE(reader.value(QStringLiteral("file"), QStringLiteral("g")).toString(), QStringLiteral("b.png"));
        QCOMPARE(reader.value(QStringLiteral("result"), QStringLiteral("g")).toInt(), 500);
        QVERIFY(t.table.queuedRows().isEmpty());
    }

    void resultAndStateOfQueuedAndWrittenRows()
    {
        OpenTable t;
        Reader reader(t.path());
        // Puts one row in the file and leaves one in the queue, so each update below is tried in
        // both places.
        t.table.addRow(row(QStringLiteral("written")));
        t.table.flush();
        t.table.addRow(row(QStringLiteral("queued")));
        const qint64 before = QDateTime::currentSecsSinceEpoch();

        QVERIFY(t.table.updateRowResult(QStringLiteral("queued"), 404));
        QCOMPARE(t.table.queuedRows().first().result, 404);
        QVERIFY(t.table.queuedRows().first().modifieddate >= before);
        // Goes straight to the file: the Reader sees 502 with no flush in between.
        QVERIFY(t.table.updateRowResult(QStringLiteral("written"), 502));
        QCOMPARE(reader.value(QStringLiteral("result"), QStringLiteral("written")).toInt(), 502);
        QVERIFY(t.table.updateRowState(QStringLiteral("written"), 3, 200, 1));
        QCOMPARE(reader.value(QStringLiteral("status"), QStringLiteral("written")).toInt(), 3);
        QCOMPARE(reader.value(QStringLiteral("toplatform"), QStringLiteral("written")).toInt(), 1);
        // The direct updates leave the row's own dates alone.
        QCOMPARE(reader.value(QStringLiteral("modifieddate"), QStringLiteral("written")).toLongLong(), qint64(100));
        QVERIFY(t.table.updateRowState(QStringLiteral("queued"), 2, 200, 4));
        // Changing the queued row must not have written it.
        QCOMPARE(reader.count(), 1);

        t.table.flush();
        // The 200 from updateRowState() replaced the earlier 404 while the row was still queued.
        QCOMPARE(reader.value(QStringLiteral("result"), QStringLiteral("queued")).toInt(), 200);
        QCOMPARE(reader.value(QStringLiteral("toplatform"), QStringLiteral("queued")).toInt(), 4);
        QVERIFY(reader.value(QStringLiteral("modifieddate"), QStringLiteral("queued")).toLongLong() >= before);
    }

    void hostileTextIsStoredVerbatim()
    {
        OpenTable t;
        HistoryRow hostile = row(HostileName, HostileName);
        hostile.filedesc = QStringLiteral("'); delete from histories; --");
        t.table.addRow(hostile);
        t.table.flush();
        // Here the text is the key of an update, not just a stored value.
        QVERIFY(t.table.updateRowResult(HostileName, 600));
        Reader reader(t.path());
        QCOMPARE(reader.count(), 1);
        QCOMPARE(reader.value(QStringLiteral("file"), HostileName).toString(), HostileName);
        QCOMPARE(reader.value(QStringLiteral("filedesc"), HostileName).toString(), hostile.filedesc);
        QCOMPARE(reader.value(QStringLiteral("result"), HostileName).toInt(), 600);
    }

    void rowsThatCannotBeWrittenStayQueued()
    {
        OpenTable t;
        {
            // The block ends this Reader before the one below takes the same connection name.
            Reader reader(t.path());
            // Makes the database refuse inserts, which stands for any write that fails.
            QVERIFY(reader.exec(QStringLiteral("create trigger refuse before insert on histories "
                                               "begin select raise(abort, 'refused'); end")));
        }
        t.table.addRow(row(QStringLiteral("a")));
        t.table.addRow(row(QStringLiteral("b")));
        // Must be set before the flush; the test fails if the message does not come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("history: 2 rows kept .*refused")));
        t.table.flush();
        t.table.flush(); // the same fault is not logged again
        QCOMPARE(t.table.queuedRows().size(), 2);

        Reader reader(t.path());
        QVERIFY(reader.exec(QStringLiteral("drop trigger refuse")));
        // The same two rows go through once the cause is gone, with no new addRow().
        t.table.flush();
        QVERIFY(t.table.queuedRows().isEmpty());
        QCOMPARE(reader.count(), 2);
    }

    void aSecondTableKeepsItsOwnConnection()
    {
        OpenTable t;
        QTemporaryDir other;
        CHistoryDBData second;
        // Opened while the first table is open in the same process.
        QVERIFY(second.open(other.path()));
        second.addRow(row(QStringLiteral("second")));
        t.table.addRow(row(QStringLiteral("first")));
        // Must write its own row and leave the first table's connection working, which the flush
        // below needs.
        second.close();
        t.table.flush();
        QCOMPARE(Reader(other.filePath(QStringLiteral("history.db"))).count(), 1);
        QCOMPARE(Reader(t.path()).count(), 1);
        QVERIFY(t.table.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestTransferHistory)
#include "tst_transferhistory.moc"
