/*
 * Drives the list model of transfer records through adding, replacing, updating, removing and
 * progress, and checks both the rows and the signals that result. Tests of changing rows hold
 * their model in Watched, so the model tester checks its row signals and indexes while the test
 * runs. Records made by item() go in by guid and are read back as a joined guid string, through
 * data() or as the stored record. A signal spy counts from the moment it is made, so its place
 * among the calls is part of the test.
 */
#include "CSendFileModel.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Sets just the guid and the file name; without a name, item("a") is called "a.png".
CSendFileItem item(const QString &guid, const QString &name = QString())
{
    CSendFileItem record;
    record.guid = guid;
    record.filename = name.isEmpty() ? guid + QStringLiteral(".png") : name;
    return record;
}

// A model watched by the model tester, with the guids of its rows at hand.
struct Watched {
    // Declared before the tester, because members are destroyed in reverse order and the tester
    // must go before the model it points to.
    std::unique_ptr<CSendFileModel> model = std::make_unique<CSendFileModel>();
    // In QtTest mode an inconsistency found by the tester fails the running test.
    std::unique_ptr<QAbstractItemModelTester> tester = std::make_unique<QAbstractItemModelTester>(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Row order is kept and duplicates show, so "b,a" means that b is in row 0; an empty model
    // gives an empty string.
    QString guids() const
    {
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->data(model->index(row), CSendFileModel::GuidRole).toString();
        return list.join(QLatin1Char(','));
    }
};

} // namespace

class TestSendFileModel : public QObject
{
    Q_OBJECT

private slots:
    void rolesInOrder()
    {
        CSendFileModel model;
        // A name's place here fixes its role number: guid is Qt::UserRole + 1 and percent, the
        // fourteenth, Qt::UserRole + 14.
        const QByteArrayList names{"guid",     "peername", "asreceiver", "filename",   "filedesc",
                                   "filesize", "fileurl",  "status",     "result",     "sendtype",
                                   "createdate", "modifieddate", "transfering", "percent"};
        const QHash<int, QByteArray> roles = model.roleNames();
        // Catches an additional role, which the loop over the known names would miss.
        QCOMPARE(roles.size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(roles.value(Qt::UserRole + 1 + i), names.at(i));
    }

    void dataOfARow()
    {
        Watched w;
        CSendFileItem record = item(QStringLiteral("g1"));
        record.peername = QStringLiteral("phone");
        record.asreceiver = true;
        record.filedesc = QStringLiteral("desc");
        record.filesize = 3;
        record.fileurl = QStringLiteral("https://x/y");
        record.path = QStringLiteral("/home/u/secret/g1.png");
        record.status = 2;
        record.result = 200;
        record.sendtype = 0;
        record.transfering = true;
        w.model->addItem(record, false);
        // The dates go in through updateItem(), which keeps the caller's values. 86400 seconds is
        // one day after the epoch, so the two dates give different texts.
        record.createdate = 0;
        record.modifieddate = 86400;
        w.model->updateItem(record);

        const QModelIndex at = w.model->index(0);
        QCOMPARE(at.data(CSendFileModel::PeerNameRole).toString(), QStringLiteral("phone"));
        QCOMPARE(at.data(CSendFileModel::AsReceiverRole).toBool(), true);
        QCOMPARE(at.data(CSendFileModel::FileSizeRole).toInt(), 3);
        QCOMPARE(at.data(CSendFileModel::ResultRole).toInt(), 200);
        QCOMPARE(at.data(CSendFileModel::SendTypeRole).toInt(), 0);
        QCOMPARE(at.data(CSendFileModel::TransferingRole).toBool(), true);
        // The stored 0 is in seconds and this 0 in milliseconds, but both are the epoch. The
        // expected text is made in local time, so the test holds in any time zone.
        QCOMPARE(at.data(CSendFileModel::CreateDateRole).toString(),
                 QDateTime::fromMSecsSinceEpoch(0).toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        QCOMPARE(at.data(CSendFileModel::ModifiedDateRole).toString(),
                 QDateTime::fromSecsSinceEpoch(86400).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        // The local path travels with the record but no role shows it.
        QCOMPARE(w.model->itemAt(0)->path, record.path);
        for (int role : w.model->roleNames().keys())
            QVERIFY(!at.data(role).toString().contains(QStringLiteral("secret")));
        QVERIFY(!at.data(Qt::DisplayRole).isValid());
        // Row 1 does not exist, so sibling() gives an invalid index and the answer comes from
        // QModelIndex itself.
        QVERIFY(!w.model->index(0).sibling(1, 0).data(CSendFileModel::GuidRole).isValid());
        // Here the invalid index does reach the model's own data().
        QVERIFY(w.model->data(QModelIndex(), CSendFileModel::GuidRole).isNull());
    }

    void addingNewAndKnownGuids()
    {
        Watched w;
        // With false a new row goes on top, so adding a and then b gives "b,a"; with true it goes
        // to the end.
        w.model->addItem(item(QStringLiteral("a")), false);
        w.model->addItem(item(QStringLiteral("b")), false);
        QCOMPARE(w.guids(), QStringLiteral("b,a"));
        w.model->addItem(item(QStringLiteral("c")), true);
        QCOMPARE(w.guids(), QStringLiteral("b,a,c"));

        // Made after the three setup rows, so the spies count the repeated guid alone.
        QSignalSpy inserted(w.model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(w.model.get(), &QAbstractItemModel::dataChanged);
        CSendFileItem again = item(QStringLiteral("a"), QStringLiteral("new.png"));
        // A date long past, so that the current time replacing it can be seen.
        again.createdate = again.modifieddate = 5;
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        w.model->addItem(again, true);
        QCOMPARE(w.guids(), QStringLiteral("b,a,c"));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 1);
        // The known guid is replaced where it stands, in row 1 of "b,a,c"; the flag that asks for
        // the end does not move it.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(w.model->itemAt(1)->filename, QStringLiteral("new.png"));
        QVERIFY(w.model->itemAt(1)->createdate >= before);
        QCOMPARE(w.model->itemAt(1)->modifieddate, w.model->itemAt(1)->createdate);
    }

    void listTakenAsGivenAndFirstFound()
    {
        Watched w;
        w.model->addItem(item(QStringLiteral("old")), false);
        CSendFileItem first = item(QStringLiteral("d"), QStringLiteral("first.png"));
        first.createdate = 7;
        // Replaces the whole content, so "old" goes. Order, repeated guids and the caller's dates
        // stay as given.
        w.model->addItems({item(QStringLiteral("x")), first, item(QStringLiteral("d"), QStringLiteral("second.png"))});
        QCOMPARE(w.guids(), QStringLiteral("x,d,d"));
        // With two rows of one guid the first is found; the search below for "D" shows that case
        // matters.
        QCOMPARE(w.model->rowOf(QStringLiteral("d")), 1);
        QCOMPARE(w.model->itemAt(1)->createdate, qint64(7));
        QCOMPARE(w.model->rowOf(QStringLiteral("D")), -1);

        // Takes out the first match alone, and the second one moves up to row 1.
        w.model->removeItem(QStringLiteral("d"));
        QCOMPARE(w.guids(), QStringLiteral("x,d"));
        QCOMPARE(w.model->itemAt(1)->filename, QStringLiteral("second.png"));
        w.model->addItems({});
        QCOMPARE(w.model->rowCount(), 0);
    }

    void updateKeepsCallersDates()
    {
        Watched w;
        w.model->addItem(item(QStringLiteral("a")), false);
        CSendFileItem update = item(QStringLiteral("a"));
        update.status = 3;
        // Unlike addItem() with a known guid, updateItem() must not stamp the current time over
        // these.
        update.createdate = 11;
        update.modifieddate = 12;
        QSignalSpy changed(w.model.get(), &QAbstractItemModel::dataChanged);
        w.model->updateItem(update);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(w.model->itemAt(0)->status, 3);
        QCOMPARE(w.model->itemAt(0)->createdate, qint64(11));
        QCOMPARE(w.model->itemAt(0)->modifieddate, qint64(12));
    }

    void unknownGuidsAndEmptyClearEmitNothing()
    {
        Watched w;
        // The spies come before the clear() of a still empty model, which must be silent too. The
        // addItem() below inserts a row, a signal not watched here.
        QSignalSpy anything(w.model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(w.model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy changed(w.model.get(), &QAbstractItemModel::dataChanged);
        w.model->clear();
        w.model->addItem(item(QStringLiteral("a")), false);
        w.model->updateItem(item(QStringLiteral("zz")));
        w.model->removeItem(QStringLiteral("zz"));
        w.model->updateProgress(QStringLiteral("zz"), 1, 2);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(anything.count(), 0);
        w.model->clear();
        // Clearing a filled model is announced as one removal of rows.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(w.model->rowCount(), 0);
    }

    void percent_data()
    {
        QTest::addColumn<quint64>("done");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<QString>("text");
        // A total of 0 must not be divided by.
        QTest::newRow("nothing to move") << quint64(5) << quint64(0) << QStringLiteral("0%");
        // 200 / 3 is 66.67 and is cut to 66, not rounded to 67; 199 of 200 likewise gives 99.
        QTest::newRow("two of three") << quint64(2) << quint64(3) << QStringLiteral("66%");
        QTest::newRow("quarter") << quint64(50) << quint64(200) << QStringLiteral("25%");
        QTest::newRow("truncated") << quint64(199) << quint64(200) << QStringLiteral("99%");
        // 5 of 4 would be 125 and is capped at 100.
        QTest::newRow("more than all") << quint64(5) << quint64(4) << QStringLiteral("100%");
        // 6442450944 of 8589934592 bytes: neither number fits in 32 bits.
        QTest::newRow("over 4 GiB") << (quint64(3) << 31) << (quint64(1) << 33) << QStringLiteral("75%");
        // Multiplying done by 100 first would overflow 64 bits; the true share is just under one
        // half, hence 49.
        QTest::newRow("near the top") << (~quint64(0) / 2) << ~quint64(0) << QStringLiteral("49%");
    }

    void percent()
    {
        QFETCH(quint64, done);
        QFETCH(quint64, total);
        QFETCH(QString, text);
        Watched w;
        w.model->addItem(item(QStringLiteral("a")), false);
        QCOMPARE(w.model->index(0).data(CSendFileModel::PercentRole).toString(), QStringLiteral("0%"));
        QSignalSpy changed(w.model.get(), &QAbstractItemModel::dataChanged);
        w.model->updateProgress(QStringLiteral("a"), done, total);
        QCOMPARE(w.model->index(0).data(CSendFileModel::PercentRole).toString(), text);
        // The row already reads 0%, so a result of 0% changes nothing and must emit nothing.
        QCOMPARE(changed.count(), text == QLatin1String("0%") ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestSendFileModel)
#include "tst_sendfilemodel.moc"
