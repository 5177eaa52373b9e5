/*
 * Exercises two list models, CObjectListModel and AlbumInfoManager, through their C++ calls, their
 * signals and, for the first, a QML script. The object list tests mostly build a small model with
 * rows A, B, C and so on, make one change, then compare the joined names and the recorded signals
 * with the expected ones. A model tester stays attached in most tests, so a change announced with
 * the wrong rows fails even where the test itself reads only the values. Tests share no state:
 * each builds its own model, and the data functions feed the test of the same name once per row.
 */
#include "AlbumInfoManager.h"
#include "CObjectListModel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QVariantMap rowNamed(const QString &name)
{
    return {{QStringLiteral("name"), name}};
}

// A model with the rows A, B, C ... under the role "name", watched by the model tester.
struct Watched {
    // Declared before the tester so that it is destroyed after it: members go in reverse order,
    // and the tester must not outlive the model it watches.
    std::unique_ptr<CObjectListModel> model = std::make_unique<CObjectListModel>();
    std::unique_ptr<QAbstractItemModelTester> tester;

    explicit Watched(int rows)
    {
        // Roles come first because the tester and the reads by name both work on the roles set
        // here.
        model->initRoles(QStringLiteral("name"));
        // Row i gets the letter 'A' + i, so Watched(3) holds A, B, C. One letter a row lets a
        // whole order be compared as one string.
        for (int i = 0; i < rows; ++i)
            model->append(rowNamed(QString(QChar('A' + i))));
        // Attached only after the filling, so the start rows are its baseline and only later
        // changes are checked. The QtTest mode turns a broken model rule into a failure of the
        // running test.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Reads through the model's own get, in row order. A row without a name adds nothing, so a
    // lost name shows up as a shorter string.
    QString names() const
    {
        QString text;
        for (int i = 0; i < model->length(); ++i)
            text += model->get(i, QStringLiteral("name")).toString();
        return text;
    }
};

} // namespace

class TestObjectListModel : public QObject
{
    Q_OBJECT

private slots:
    void rolesAreTakenAsWritten()
    {
        CObjectListModel model;
        // Split at the commas and nothing else: the blank before y stays part of the name, and the
        // gap between two commas is a name of its own. That gives four roles, numbered from
        // Qt::UserRole + 1 = 257 to 260.
        model.initRoles(QStringLiteral("x, y,,z"));
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.size(), 4);
        QCOMPARE(roles.value(257), QByteArray("x"));
        QCOMPARE(roles.value(258), QByteArray(" y"));
        QCOMPARE(roles.value(259), QByteArray(""));
        QCOMPARE(roles.value(260), QByteArray("z"));

        // The keys have to match the role names exactly, blank included, for data() to find them.
        model.append(QVariantMap{{"x", 1}, {" y", 2}, {"", 3}, {"z", 4}});
        const QModelIndex first = model.index(0);
        QCOMPARE(model.data(first, 257), QVariant(1));
        QCOMPARE(model.data(first, 258), QVariant(2));
        QVERIFY(!model.data(first, 259).isValid()); // an empty name never delivers
        // 261 is one past the last role, so there is no name to look up.
        QVERIFY(!model.data(first, 261).isValid());
        // Writing through the role with the empty name is refused, just as reading through it
        // gives nothing.
        QVERIFY(!model.setData(first, 9, 259));

        // A second call overwrites from 257 on and keeps the higher roles.
        model.initRoles(QStringLiteral("page_no"));
        // One name was given, so only 257 changes from x to page_no; 258 to 260 keep their old
        // names.
        QCOMPARE(model.roleNames().value(257), QByteArray("page_no"));
        QCOMPARE(model.roleNames().value(260), QByteArray("z"));
    }

    void readingOutsideTheRows()
    {
        Watched w(3);
        // A row outside the range gives an empty map, and a single value gives an invalid
        // QVariant. Callers can therefore read without checking the range first, but cannot tell a
        // missing row from an empty one.
        QCOMPARE(w.model->get(5), QVariantMap());
        QVERIFY(!w.model->get(5, "name").isValid());
        QVERIFY(!w.model->get(0, "missing").isValid());
        // The row exists, but DisplayRole is not among the roles set by initRoles, so standard
        // roles deliver nothing.
        QVERIFY(!w.model->data(w.model->index(0), Qt::DisplayRole).isValid());
        QCOMPARE(w.model->get(-1), QVariantMap());
    }

    void rowSignals()
    {
        Watched w(3);
        QSignalSpy changed(w.model.get(), &QAbstractItemModel::dataChanged);

        w.model->setProperty(1, "name", "Q");
        // The second write stores the value already there and must stay silent: one signal for two
        // calls.
        w.model->setProperty(1, "name", "Q");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
        // An empty role list in dataChanged tells views that any role may have changed, so they
        // reread the whole row.
        QVERIFY(changed.first().at(2).value<QVector<int>>().isEmpty());

        changed.clear();
        // Unlike setProperty, setItemValue announces the row even when the value is equal, hence
        // two signals for two identical calls.
        QVERIFY(w.model->setItemValue(1, "name", "R"));
        QVERIFY(w.model->setItemValue(1, "name", "R"));
        QCOMPARE(changed.size(), 2);

        changed.clear();
        // An empty key and a row equal to the row count are both refused with false. The void
        // calls after them ignore a bad row in silence.
        QVERIFY(!w.model->setItemValue(1, "", "S"));
        QVERIFY(!w.model->setItemValue(3, "name", "S"));
        w.model->setProperty(3, "name", "S");
        w.model->modifyItem(-1, rowNamed("S"));
        w.model->updateRow(7);
        QCOMPARE(changed.size(), 0);
        // Only the row written above differs: B became Q, then R, and none of the refused writes
        // left a trace.
        QCOMPARE(w.names(), QStringLiteral("ARC"));

        // An empty key is an ordinary key for setProperty.
        w.model->setProperty(0, "", 5);
        QCOMPARE(w.model->get(0, ""), QVariant(5));

        changed.clear();
        // The given map replaces the row instead of being merged into it, so the name C is gone
        // afterwards.
        w.model->modifyItem(2, QVariantMap{{"other", 1}});
        QCOMPARE(changed.size(), 1);
        QVERIFY(!w.model->get(2, "name").isValid());

        changed.clear();
        w.model->updateRows();
        // All rows are announced by a single signal whose last row is 2, not by one signal for
        // each row.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
    }

    void insertions_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pos");
        // The first row that rowsInserted reports. It can differ from the position asked for: 7 in
        // a model of three rows is announced as 3, and -4 as 0.
        QTest::addColumn<int>("announced");
        QTest::addColumn<QString>("names");
        QTest::newRow("past the end appends") << 3 << 7 << 3 << "ABCN";
        QTest::newRow("at the end") << 3 << 3 << 3 << "ABCN";
        QTest::newRow("at the front") << 3 << 0 << 0 << "NABC";
        QTest::newRow("inside") << 3 << 1 << 1 << "ANBC";
        QTest::newRow("negative goes first") << 3 << -4 << 0 << "NABC";
        QTest::newRow("into an empty model") << 0 << 2 << 0 << "N";
    }

    void insertions()
    {
        QFETCH(int, rows);
        QFETCH(int, pos);
        QFETCH(int, announced);
        QFETCH(QString, names);
        Watched w(rows);
        QSignalSpy inserted(w.model.get(), &QAbstractItemModel::rowsInserted);
        w.model->insert(pos, rowNamed("N"));
        // Exactly one announcement is expected, and it must carry the position after clamping; the
        // raw one would put views out of step with the rows.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), announced);
        QCOMPARE(w.names(), names);
    }

    void prependAndAppendAnnounce()
    {
        Watched w(3);
        QSignalSpy inserted(w.model.get(), &QAbstractItemModel::rowsInserted);
        w.model->prepend(rowNamed("P"));
        // The prepended row makes four rows, so this pair lands on rows 4 and 5 and is announced
        // as one block.
        w.model->append(QVariantList{rowNamed("X"), rowNamed("Y")});
        w.model->append(QVariantList{});
        // Two signals for three calls: appending an empty list announces nothing, since a range
        // without rows cannot be described.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(1).at(1).toInt(), 4);
        QCOMPARE(inserted.at(1).at(2).toInt(), 5);
        QCOMPARE(w.names(), QStringLiteral("PABCXY"));
    }

    void moves_data()
    {
        QTest::addColumn<int>("from");
        // The row where the block starts after the move, not the gap it is dropped into as
        // beginMoveRows counts it. Moving B from 1 to 3 in ABCD gives ACDB, with B on row 3.
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("names");
        QTest::newRow("down to the last row") << 1 << 3 << 1 << "ACDB";
        QTest::newRow("up to the top") << 3 << 0 << 1 << "DABC";
        // A target equal to the row count is no row, so nothing moves, whereas a negative target
        // is raised to 0.
        QTest::newRow("to the row count") << 0 << 4 << 1 << "ABCD";
        QTest::newRow("onto itself") << 2 << 2 << 1 << "ABCD";
        QTest::newRow("from outside") << 4 << 0 << 1 << "ABCD";
        QTest::newRow("negative target counts as 0") << 2 << -3 << 1 << "CABD";
        QTest::newRow("count below one") << 0 << 2 << 0 << "ABCD";
        QTest::newRow("block of two") << 0 << 2 << 2 << "CDAB";
        // The count is cut to the rows left: from row 2 of four, 9 becomes 2, and C and D go to
        // the top together.
        QTest::newRow("count past the end") << 2 << 0 << 9 << "CDAB";
    }

    void moves()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, count);
        QFETCH(QString, names);
        Watched w(4);
        // The attached tester also checks the announced move, so a right order with wrong move
        // signals still fails.
        w.model->move(from, to, count);
        QCOMPARE(w.names(), names);
    }

    void removals_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("names");
        QTest::newRow("one") << 1 << 1 << "ACDE";
        QTest::newRow("run") << 1 << 3 << "AE";
        // From row 3 of five only two rows remain, so 9 is cut to 2 and D and E go. A start
        // outside the rows or a count below one removes nothing.
        QTest::newRow("past the end is cut") << 3 << 9 << "ABC";
        QTest::newRow("outside") << 5 << 1 << "ABCDE";
        QTest::newRow("negative") << -1 << 2 << "ABCDE";
        QTest::newRow("count below one") << 1 << 0 << "ABCDE";
    }

    void removals()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QString, names);
        Watched w(5);
        w.model->remove(index, count);
        QCOMPARE(w.names(), names);
    }

    void removingAnIndexList_data()
    {
        QTest::addColumn<QList<int>>("indexs");
        // What the caller's own list looks like after the call: sorted, with repeats kept.
        QTest::addColumn<QList<int>>("sorted");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("logged");
        QTest::newRow("unsorted run") << QList<int>{3, 1, 2} << QList<int>{1, 2, 3} << "AE"
                                      << "CObjectListModel::remove ,first= 1 ,last= 3";
        // The logged first and last are merely the smallest and largest index. B, C and D lie
        // between 0 and 4 and stay.
        QTest::newRow("gap") << QList<int>{4, 0} << QList<int>{0, 4} << "BCD"
                             << "CObjectListModel::remove ,first= 0 ,last= 4";
        QTest::newRow("repeats") << QList<int>{2, 2, 1} << QList<int>{1, 2, 2} << "ADE"
                                 << "CObjectListModel::remove ,first= 1 ,last= 2";
        // One index outside the rows stops the whole removal: C at index 2 stays too, although the
        // list has already been sorted.
        QTest::newRow("past the end") << QList<int>{2, 5} << QList<int>{2, 5} << "ABCDE" << "";
        QTest::newRow("negative") << QList<int>{-1, 2} << QList<int>{-1, 2} << "ABCDE" << "";
        QTest::newRow("empty") << QList<int>{} << QList<int>{} << "ABCDE" << "";
    }

    void removingAnIndexList()
    {
        QFETCH(QList<int>, indexs);
        QFETCH(QList<int>, sorted);
        QFETCH(QString, names);
        QFETCH(QString, logged);
        Watched w(5);
        // Registered before the call because the message is matched as it arrives, and an expected
        // message that never comes fails the test. Rows that remove nothing expect no message.
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, qPrintable(logged));
        w.model->remove(indexs);
        // remove takes the list by reference and sorts it in place, so a caller must not rely on
        // its earlier order.
        QCOMPARE(indexs, sorted);
        QCOMPARE(w.names(), names);
    }

    void clearing()
    {
        Watched empty(0);
        QSignalSpy removedEmpty(empty.model.get(), &QAbstractItemModel::rowsRemoved);
        empty.model->clear();
        // Clearing a model without rows sends no signal, as there is no row range to name.
        QCOMPARE(removedEmpty.size(), 0);

        Watched w(3);
        QSignalSpy removed(w.model.get(), &QAbstractItemModel::rowsRemoved);
        w.model->clear();
        QCOMPARE(removed.size(), 1);
        // The third argument is the last removed row: 2 for three rows, all in one announcement.
        QCOMPARE(removed.first().at(2).toInt(), 2);
        QCOMPARE(w.model->length(), 0);
    }

    void finding()
    {
        Watched w(0);
        w.model->append(QVariantList{QVariantMap{{"id", "7"}, {"n", 1}}, QVariantMap{{"n", 2}},
                                     QVariantMap{{"id", "7"}, {"n", 3}}});
        // Rows 0 and 2 both carry the id 7; the search runs from the top and returns the first.
        QCOMPARE(w.model->findItem("id", QStringLiteral("7")), 0);
        QCOMPARE(w.model->findItem("n", 3), 2);
        QCOMPARE(w.model->findItem("n", 9), -1);
        // A row without the key reads as 0 and as "".
        QCOMPARE(w.model->findItem("id", QString()), 1);
        // The lacking key counts as a match, so row 1 is found. A search for 0 or for an empty
        // text cannot tell such a row from one that really holds that value.
        QCOMPARE(w.model->findItem("id", 0), 1);

        // Removes the first match only: the other row with id 7 survives, which leaves two rows.
        QVERIFY(w.model->removeItem("id", "7"));
        // The result is true even though nothing matched, so it cannot be used to learn whether a
        // row went.
        QVERIFY(w.model->removeItem("id", "none"));
        QCOMPARE(w.model->length(), 2);
        QCOMPARE(w.model->get(0, "n"), QVariant(2));
    }

    void listReplacement()
    {
        Watched w(2);
        QSignalSpy reset(w.model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(w.model.get(), &QAbstractItemModel::dataChanged);
        // With the row count unchanged the values are swapped silently. Neither signal comes, so
        // views are not told to reread; updateRows is the call that announces the rows.
        w.model->setList(QVariantList{rowNamed("X"), rowNamed("Y")});
        QCOMPARE(reset.size(), 0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(w.names(), QStringLiteral("XY"));
        // Another number of rows is announced, so views stay in step.
        w.model->setList(QVariantList{rowNamed("Z")});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(w.names(), QStringLiteral("Z"));
        // Equal addresses prove that getList returns a reference to one stored list and not a
        // fresh copy.
        QCOMPARE(&w.model->getList(), &w.model->getList());
        QCOMPARE(w.model->getList().size(), 1);
    }

    void propertyMapIsApart()
    {
        Watched w(1);
        QSignalSpy changed(w.model.get(), &QAbstractItemModel::dataChanged);
        // The overload without a row writes to a map beside the rows: no row gains the key and no
        // row signal is sent.
        w.model->setProperty(QStringLiteral("mode"), 2);
        QCOMPARE(w.model->getProperty(), (QVariantMap{{"mode", 2}}));
        QCOMPARE(changed.size(), 0);
        QVERIFY(!w.model->get(0, "mode").isValid());
    }

    void scriptSeesTheInterface()
    {
        QQmlEngine engine;
        CObjectListModel model;
        model.initRoles(QStringLiteral("name"));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Set before the component is created, because the binding on count reads listModel during
        // creation.
        engine.rootContext()->setContextProperty("listModel", &model);
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\n"
                          "QtObject {\n"
                          "  property int bound: listModel.count\n"
                          "  function run() {\n"
                          "    listModel.append({name: 'A'})\n"
                          "    var now = listModel.count\n"
                          "    listModel.insert(7, {name: 'B'})\n"
                          "    listModel.move(1, 0, 1)\n"
                          "    listModel.setProperty(0, 'name', 'C')\n"
                          "    listModel.remove(5, 1)\n"
                          "    return [now, listModel.count, listModel.get(0).name, listModel.get(1, 'name'),\n"
                          "            listModel.getList() === undefined, listModel.findItem('name', 'A')]\n"
                          "  }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVariant result;
        QVERIFY(QMetaObject::invokeMethod(object.get(), "run", Q_RETURN_ARG(QVariant, result)));
        // Traced: one row after append, B lands behind A, the move gives B, A, and the rename
        // gives C, A. Removing row 5 does nothing, so two rows remain and A is found on row 1.
        // getList can be called from script but yields undefined there.
        QCOMPARE(result.toList(), (QVariantList{1, 2, "C", "A", true, 1}));
        // Declared constant: a binding keeps its first value.
        QCOMPARE(object->property("bound").toInt(), 0);
        QVERIFY(model.metaObject()->property(model.metaObject()->indexOfProperty("count")).isConstant());
    }

    void invokablesKeepTheirOrder()
    {
        const QMetaObject *meta = &CObjectListModel::staticMetaObject;
        QStringList signatures;
        // Starts at methodOffset so that inherited methods are left out. Order counts in the
        // comparison as much as the names do.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            signatures << QString::fromLatin1(meta->method(i).methodSignature());
        // This is the class's own callable surface for script. removeItem and setList, which other
        // tests call from C++, are not in it.
        const QStringList expected{"setItemValue(int,QString,QVariant)", "length()", "append(QVariantList)",
                                   "append(QVariantMap)", "prepend(QVariantMap)", "insert(int,QVariantMap)",
                                   "remove(int,int)", "remove(QList<int>&)", "setProperty(int,QString,QVariant)",
                                   "modifyItem(int,QVariantMap)", "get(int,QString)", "get(int)", "clear()",
                                   "getList()", "move(int,int,int)", "setProperty(QString,QVariant)",
                                   "getProperty()", "findItem(QString,int)", "findItem(QString,QString)"};
        QCOMPARE(signatures, expected);
    }

    void albumStatus_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("7") << 7 << 0;
        QTest::newRow("4") << 4 << 4;
        QTest::newRow("1") << 1 << 1;
        // Values outside the accepted ones, here -1 and 7, are stored as 0 instead of being kept
        // or ignored.
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("0") << 0 << 0;
    }

    void albumStatus()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        AlbumInfoManager albums;
        albums.setAuthorizationStatusInt(value);
        QCOMPARE(albums.getAuthorizationStatusInt(), stored);
        // The enum getter and the int getter must agree on the same stored state.
        QCOMPARE(int(albums.getAuthorizationStatus()), stored);
    }

    void albumRows()
    {
        AlbumInfoManager albums;
        albums.initRoles(QStringLiteral("albumName,albumPath,coverPath,mediaCount"));
        QAbstractItemModelTester tester(&albums, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy removed(&albums, &QAbstractItemModel::rowsRemoved);
        albums.clear();
        QCOMPARE(removed.size(), 0);
        albums.append(QVariantMap{{"albumName", "Camera"}, {"mediaCount", 3}});
        albums.append(QVariantMap{{"albumName", "Screenshots"}});
        QCOMPARE(albums.length(), 2);
        // mediaCount is the fourth role name, so its number is 257 + 3 = 260.
        QCOMPARE(albums.data(albums.index(0), 260), QVariant(3));
        QCOMPARE(albums.get(1, "albumName"), QVariant("Screenshots"));
        QVERIFY(!albums.get(2, "albumName").isValid());
        // Row 1 was appended without a mediaCount; writing through the role adds the key to the
        // row.
        QVERIFY(albums.setData(albums.index(1), 5, 260));
        QCOMPARE(albums.get(1).value("mediaCount"), QVariant(5));
        albums.clear();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(albums.getList().size(), 0);
        const QMetaProperty count = albums.metaObject()->property(albums.metaObject()->indexOfProperty("count"));
        // Here count is not declared constant, unlike in CObjectListModel, yet it has no notify
        // signal either, so a binding is not told when it changes.
        QVERIFY(!count.isConstant() && !count.isWritable() && !count.hasNotifySignal());
    }
};

// A core application is enough, as nothing in these tests opens a window or paints.
QTEST_GUILESS_MAIN(TestObjectListModel)
#include "tst_objectlistmodel.moc"
