// The recent-projects records: seeding with the sample templates, reading into the home
// page's model, the writer, the migration from the shared file, the record actions, free
// names for copies, the local JSON stores and the guarded deletes.
#include "MainWindowFixture.h"
#include "MessageBoxes.h"
#include "CVDMainWindow_p.h"
#include "FileSizeLimit.h"

#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDGraphicsView.h"
#include "FileNameCodec.h"
#include "IDocument.h"
#include "IFramework.h"
#include "QuickTestHelpers.h"
#include "RecentRecords.h"

#include <QImageReader>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records the message boxes instead of running them.
class RecordsWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
    // Texts of the boxes in the order they were raised. init() empties the list, so a test can
    // compare it with the complete set of messages its own actions caused.
    QStringList boxes;

    // Gives Yes to whatever box is raised, so a question asked by a delete or a close goes ahead
    // without a user. It is declared after boxes, which makes it the first of the two to be
    // destroyed; the lambda therefore does not outlive the list it writes to.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        boxes << box.text;
        return int(CVDMsgBox::ResultYes);
    }};
};

// Folder of one user's own records and copied samples, with a trailing slash so that a file name
// can be appended directly. The folder name is the user id; "0" is the signed-out user, which is
// the state init() leaves behind.
QString production(const QString &user = QStringLiteral("0"))
{
    return dataFolder() + QStringLiteral("production/") + user + QLatin1Char('/');
}

// Holds the thumbnails and also the shared recent.json that the migration tests read from. It ends
// in a slash, like production().
QString thumbFolder()
{
    return dataFolder() + QStringLiteral("recent_projects/");
}

// The order matters: it is the order in which the samples stand in the records file, and the home
// page shows it reversed. SampleSizes is matched to this list by index, so the two must be changed
// together.
const QStringList Samples{QString::fromUtf8("绘画.pvt"), QString::fromUtf8("蝴蝶兰.pvt"), QString::fromUtf8("古风.pvt")};
const QStringList SampleSizes{"1244*1240", "1312*1310", "696*1058"};

// Replaces the whole file and creates missing parent folders first, as QFile does not. A failed
// QVERIFY here is recorded as a failure but returns from this helper alone; the calling test
// carries on.
void writeRecentText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same. Tests that care about the difference check QFileInfo::exists as well.
QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Wraps the records in the object the application reads: one key, "list", whose array runs from
// the oldest record to the newest.
void writeRecords(const QString &path, const QJsonArray &list)
{
    writeRecentText(path, QJsonDocument(QJsonObject{{"list", list}}).toJson());
}

// A missing file, broken JSON or a "list" that is not an array all come out as an empty array,
// because each step of the chain falls back to an empty value. The text itself has to be compared
// where a broken file must stay as it was.
QJsonArray records(const QString &path)
{
    return QJsonDocument::fromJson(readText(path)).object().value("list").toArray();
}

// Keeps the order of the file, so the newest record is last, the opposite of shownRows(). A "file"
// that is not a string becomes an empty entry and does not shorten the result.
QStringList filesOf(const QJsonArray &list)
{
    QStringList files;
    for (const QJsonValue &record : list)
        files << record.toObject().value("file").toString();
    return files;
}

// Leaves a key out when its argument is empty, so that a test can have a record without a size or
// thumbnail. For example, record(path) gives an object with "file" alone, which the home page
// shows with the size "--".
QJsonObject record(const QString &file, const QString &size = QString(), const QString &thumb = QString())
{
    QJsonObject object{{"file", file}};
    if (!size.isEmpty())
        object.insert("size", size);
    if (!thumb.isEmpty())
        object.insert("thumbFileName", thumb);
    return object;
}

// The file gets the single byte "x" whatever its suffix, and an existing file is overwritten. That
// is enough for tests about names and existence, but the result is no picture that could be
// decoded.
void touch(const QString &path)
{
    writeRecentText(path, "x");
}

// A shown item of the page whose text is text (an item hidden itself or by a parent is not).
QQuickItem *shownText(QQuickItem *from, const QString &text)
{
    // isVisible() gives the effective visibility, so the window must be shown before anything can
    // match. An item without a text property yields an empty string, which means text should not
    // be empty here.
    return QuickTestHelpers::findItemWhere(
        from, [&text](QQuickItem *item) { return item->isVisible() && item->property("text").toString() == text; });
}

// Sets the token and the id together so that they agree: an id of 0 or less clears the token. The
// settings object is one for the whole process, so the user stays signed in until init() signs out
// again.
void signIn(int userId)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    setting->setUserToken(userId > 0 ? QStringLiteral("user-token") : QString());
    setting->setUserId(userId);
}

// The tests share one window, built in initTestCase() because it is costly to repeat, and depend
// on init() to bring folders, models, recorded boxes and documents back to a known state. A test
// that changes anything init() does not reset has to restore it itself.
class TestRecentRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<RecordsWindow>> m_session;
    // Stands for the places outside the data folder where a user keeps projects. init() empties it
    // before each test row, so files must be created in the test body and not in a _data function.
    QTemporaryDir m_files;
    RecordsWindow *window() const { return m_session->window.get(); }
    CObjectListModel *model() const { return window()->d->m_fileRecordsModel; }

    // The shown rows after the new-canvas tile: file name and size.
    QStringList shownRows() const
    {
        // Starts at 1 because row 0 is the tile. Rows come out newest first, for example "c.pvd
        // 5*6" before "a.png 1*2". A model that was merely cleared also gives an empty list, so an
        // empty result does not prove that a read took place.
        QStringList rows;
        for (int i = 1; i < model()->length(); ++i)
            rows << model()->get(i, "file").toString() + QLatin1Char(' ') + model()->get(i, "size").toString();
        return rows;
    }

    // Returns the full path and creates the file when it is absent, leaving an existing one
    // untouched. The name may contain folders, such as "outside/keep.png", since writeRecentText()
    // makes them.
    QString file(const QString &name) const
    {
        const QString path = m_files.filePath(name);
        if (!QFileInfo::exists(path))
            touch(path);
        return path;
    }

    // The canvas size travels through setDocInfo(), which therefore has to come before
    // doNewDocument(). writerRecordsSizeAndThumbnail() depends on it when it expects 1244*1240 in
    // the record.
    void newCanvas(int width, int height)
    {
        window()->setDocInfo({{"docName", QString()}, {"docWidth", width}, {"docHeight", height}, {"docRatio", 72},
                              {"docBgColor", "white"}, {"docColorSpace", 0}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(GetFramework()->getCurrentDocument());
    }

    // Reads the list afresh so that the model matches the file the test has just written, then
    // marks the row in the model, where the record actions look for it. A found row must be above
    // 0: row 0 is the tile, and a failed search must not pass as a selection.
    void selectRow(const QString &path)
    {
        window()->readingFileRecords(8);
        const int row = model()->findItem("path", path);
        QVERIFY2(row > 0, qPrintable(path));
        model()->setProperty(row, "bSelected", true);
    }

    // The scratch list is a second view of the same recent.json, with its own model and its own
    // versions of the copy, rename and delete actions.
    CPadController *pad() const { return CVDAppInstance::GetInstance()->getPadController(); }
    CObjectListModel *scratch() const { return pad()->getScratchFilesModel(); }

    // Counterpart of selectRow() for the scratch list. Row 0 is a valid result here, because this
    // model has no tile in front of the records.
    void selectScratch(const QString &path)
    {
        pad()->readingFileRecords();
        const int row = scratch()->findItem("path", path);
        QVERIFY2(row >= 0, qPrintable(path));
        scratch()->setProperty(row, "bSelected", true);
    }

private slots:
    void initTestCase()
    {
        // The full-disk check limits every file of the process: the QML loader's threads
        // must not be writing their cache then.
        qputenv("QML_DISABLE_DISK_CACHE", "1");
        // Folders and QML types have to be ready before the session is built, since building it
        // creates the window that uses them. The environment variable above is set earlier still,
        // before any QML is loaded.
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<RecordsWindow>>(true);
        window()->resize(1280, 800);
        // Seeding copies the samples from the skin folder. Without them several tests would fail
        // for an unrelated reason; a failure in initTestCase() stops the run at once and names the
        // cause.
        QVERIFY(QFileInfo::exists(CVDAppSetting::GetInstance()->getSkinPath(false) + "file_records/" + Samples.first()));
    }

    // Ends the session while the temporary folder still exists. Left to the destructor, m_files
    // would go first, as members are destroyed in reverse order of declaration.
    void cleanupTestCase() { m_session.reset(); }

    // Runs before each test and before each data row. It signs out first, then clears the files
    // and after that the models, so that nothing from the previous row can be listed, and finally
    // closes the documents the previous row opened.
    void init()
    {
        signIn(0);
        // recent_projects is among them because the shared records file lies there: one left over
        // would offer its records to the next migration. Removing a folder that does not exist
        // does no harm.
        for (const char *folder : {"production", "recent_projects", "canvas_size", "online_image"})
            QDir(dataFolder() + folder).removeRecursively();
        QDir(m_files.path()).removeRecursively();
        QDir().mkpath(m_files.path());
        // Made again at once because the tests save pictures straight into it, and QImage::save()
        // does not create folders.
        QDir().mkpath(thumbFolder());
        model()->clear();
        scratch()->clear();
        window()->boxes.clear();
        // browserPictureRowGoesOnlyWithItsFile() points this at a model on its own stack. Should
        // that test stop early on a failed check, this line drops the stale pointer before the
        // next test runs.
        window()->d->m_photoListModel = nullptr;
        // A document no longer marked as modified can be closed without its changes being an
        // issue, which lets the loop below close what earlier tests drew on.
        for (IDocument *document : GetFramework()->getDocuments())
            document->setModified(false);
        // Closes the first view until a single one without a document is left. The break keeps a
        // refused close from turning this into an endless loop.
        while (window()->d->m_viewList.size() > 1 || window()->d->m_viewList.first()->getDocument()) {
            if (!window()->closeDocument(0, false))
                break;
        }
    }

    void seedingCopiesTheSamplesInOrder()
    {
        // Seeding starts here with neither a shared list nor a user's list, as on a first start.
        QDir(thumbFolder()).removeRecursively();
        window()->insertDefFileRecords();
        const QJsonArray list = records(production() + "recent.json");
        QCOMPARE(list.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list.at(i).toObject().value("file").toString(), production() + Samples.at(i));
            QCOMPARE(list.at(i).toObject().value("size").toString(), SampleSizes.at(i));
            QVERIFY(QFileInfo(production() + Samples.at(i)).isFile());
        }
        QVERIFY(CVDAppSetting::GetInstance()->getReplaceDefFileRecord());
        // The file holds the samples in the order 0, 1, 2, and the page shows 2, 1, 0, because the
        // record added last counts as the newest.
        QCOMPARE(shownRows(), QStringList({Samples.at(2) + " 696*1058", Samples.at(1) + " 1312*1310",
                                           Samples.at(0) + " 1244*1240"}));
        // The tile's row carries no values at all, which is how it differs from a record's row.
        QVERIFY(model()->get(0).isEmpty());
    }

    // The presence of the file decides, not its content: even text that is no JSON counts as the
    // user's list, so neither the file is rewritten nor a sample copied.
    void seedingLeavesAnExistingListAlone()
    {
        writeRecentText(production() + "recent.json", "not json");
        window()->insertDefFileRecords();
        QCOMPARE(readText(production() + "recent.json"), QByteArray("not json"));
        QVERIFY(!QFileInfo::exists(production() + Samples.first()));
    }

    // Qt Test calls this before init() empties the folder for each row, so only paths are put
    // together here and the files are created in the test body. The paths are quoted so that they
    // can be placed in the JSON as strings; gone.png is not created at all.
    void readingShowsNewestFirst_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("rows");
        const QString a = QStringLiteral("\"%1\"").arg(m_files.filePath("a.png"));
        const QString aid = QStringLiteral("\"%1\"").arg(m_files.filePath("b.aid"));
        const QString c = QStringLiteral("\"%1\"").arg(m_files.filePath("c.pvd"));
        const QString gone = QStringLiteral("\"%1\"").arg(m_files.filePath("gone.png"));
        // Three records go in and two rows come out: b.aid exists on disk but is left out for its
        // kind, and the other two appear in reverse order.
        QTest::newRow("AI document in the middle")
            << QStringLiteral(R"({"list":[{"file":%1,"size":"1*2"},{"file":%2,"size":"3*4"},{"file":%3,"size":"5*6"}]})")
                   .arg(a, aid, c).toUtf8()
            << QStringList{"c.pvd 5*6", "a.png 1*2"};
        QTest::newRow("no size") << QStringLiteral(R"({"list":[{"file":%1}]})").arg(a).toUtf8() << QStringList{"a.png --"};
        QTest::newRow("missing file") << QStringLiteral(R"({"list":[{"file":%1},{"file":%2}]})").arg(a, gone).toUtf8()
                                      << QStringList{"a.png --"};
        QTest::newRow("invalid JSON") << QByteArray("{\"list\": [") << QStringList();
        QTest::newRow("list not an array") << QByteArray(R"({"list":{"file":"x"}})") << QStringList();
        // One malformed record spoils the whole list: a.png is valid and present, yet no row is
        // expected. The next case shows the same for a wrong type in an optional key.
        QTest::newRow("file not a string")
            << QStringLiteral(R"({"list":[{"file":%1},{"file":7}]})").arg(a).toUtf8() << QStringList();
        QTest::newRow("bSelected not a bool")
            << QStringLiteral(R"({"list":[{"file":%1,"bSelected":"yes"}]})").arg(a).toUtf8() << QStringList();
    }

    void readingShowsNewestFirst()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, rows);
        file("a.png");
        file("b.aid");
        file("c.pvd");
        writeRecentText(production() + "recent.json", text);
        window()->readingFileRecords(8);
        // The extra one is the tile, which is there even when the file cannot be parsed; "invalid
        // JSON" thus ends with a model of length 1.
        QCOMPARE(model()->length(), rows.size() + 1);
        QCOMPARE(shownRows(), rows);
        // Reading never rewrites the file: records of missing files stay in it.
        QCOMPARE(readText(production() + "recent.json"), text);
    }

    // The home page decodes a record's thumbnail at the size it draws it, however large the
    // file; its note on an empty list shows only while there is nothing to list.
    void homePageDrawsThumbnailsAtTheirShownSize()
    {
        const QString thumb = thumbFolder() + QStringLiteral("large.jpg");
        QImage large(2400, 1800, QImage::Format_RGB32);
        large.fill(Qt::darkCyan);
        QVERIFY(large.save(thumb, "JPEG"));
        const QString emptyNote = QStringLiteral("No recent projects yet");
        QQuickItem *root = window()->quickWidget()->rootObject();
        // Without an exposed window every item counts as invisible, and neither the note nor the
        // picture could be found.
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->readingFileRecords(8);
        // The page updates its items through the event loop, so this and the later lookups poll
        // for the result and do not expect it right after the read.
        QTRY_VERIFY(shownText(root, emptyNote));

        writeRecords(production() + "recent.json", {record(file("big.pvd"), "2400*1800", thumb)});
        window()->readingFileRecords(8);
        QQuickItem *cell = nullptr;
        // The number in the object name is the model row. Row 0 is the tile, so the single record
        // is found as homeRecent_1.
        QTRY_VERIFY((cell = QuickTestHelpers::findItem(root, QStringLiteral("homeRecent_1"))));
        QQuickItem *picture = nullptr;
        // The thumbnail is recognised by its asynchronous property being true, as its item has no
        // name to search for. An item without that property gives false and is passed over.
        for (QQuickItem *child : cell->childItems()) {
            if (child->property("asynchronous").toBool())
                picture = child;
        }
        QVERIFY(picture);
        QTRY_VERIFY(picture->isVisible());
        // As an example, a 2400*1800 picture covering a box of 200*100 is decoded at 200*150: the
        // width matches although the height does not, hence the "or" below. Decoded in full, its
        // implicit size would exceed a box of this size on both sides.
        QVERIFY(picture->width() > 0 && picture->width() < large.width());
        // Scaled to cover the drawn box, which it is then fitted into: one side matches it.
        QVERIFY(picture->implicitWidth() <= picture->width() || picture->implicitHeight() <= picture->height());
        QVERIFY(!shownText(root, emptyNote));
        window()->hide();
    }

    void missingProjectIsReportedAndDropsFromTheList()
    {
        const QString kept = file("kept.png");
        const QString gone = m_files.filePath("gone.png");
        writeRecords(production() + "recent.json", {record(gone), record(kept)});
        // The model is filled by hand with the missing project alone and without a tile. The row
        // for kept.png expected below can therefore only come from the list being read again.
        model()->append(QVariantMap{{"path", gone}});
        QVERIFY(window()->checkUpdateFileRecords(kept));
        QVERIFY(window()->boxes.isEmpty());
        QVERIFY(!window()->checkUpdateFileRecords(gone));
        QCOMPARE(window()->boxes,
                 QStringList{"Cannot open the selected project because the file cannot be found."});
        QCOMPARE(shownRows(), QStringList{"kept.png --"});
        // Only the shown list loses the entry. The file still has both records, so the project can
        // reappear once its file is back, for instance on a drive that was not mounted.
        QCOMPARE(records(production() + "recent.json").size(), 2);
    }

    void writerRecordsSizeAndThumbnail()
    {
        const QString path = file("art.pvd");
        newCanvas(1244, 1240);
        window()->saveRecentlyUsedItems(path);
        QJsonArray list = records(production() + "recent.json");
        QCOMPARE(list.size(), 1);
        const QJsonObject first = list.first().toObject();
        QCOMPARE(first.value("size").toString(), QStringLiteral("1244*1240"));
        // Both keys must be written even though they hold defaults. A missing key would be an
        // undefined value, which equals neither false nor an empty string.
        QCOMPARE(first.value("bSelected"), QJsonValue(false));
        QCOMPARE(first.value("fileName"), QJsonValue(QString()));
        const QString thumb = first.value("thumbFileName").toString();
        // The extra slash is deliberate: dataFolder() already ends in one, and the writer stores
        // the path with both. A comparison with thumbFolder() would fail, although the two name
        // the same folder.
        QVERIFY2(thumb.startsWith(dataFolder() + "/recent_projects/"), qPrintable(thumb));
        QImageReader reader(thumb);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The longer side becomes 256 and the other follows in proportion: 1240 * 256 / 1244 is
        // about 255.2, so 255.
        QCOMPARE(reader.size(), QSize(256, 255));
        QCOMPARE(shownRows(), QStringList{"art.pvd 1244*1240"});

        // Again, after another file: the record moves to the end, one thumbnail file.
        window()->saveRecentlyUsedItems(file("other.png"));
        window()->saveRecentlyUsedItems(path);
        list = records(production() + "recent.json");
        QCOMPARE(filesOf(list), QStringList({m_files.filePath("other.png"), path}));
        QCOMPARE(list.last().toObject().value("thumbFileName").toString(), thumb);
        // Saving art.pvd twice reuses its thumbnail file, and other.png adds no picture to this
        // folder even though a canvas was open when it was recorded.
        QCOMPARE(QDir(thumbFolder()).entryList({"*.jpg"}, QDir::Files), QStringList{QFileInfo(thumb).fileName()});
        QCOMPARE(shownRows().first(), QStringLiteral("art.pvd 1244*1240"));
    }

    // The limit applies after the new record is appended: 100 + 1 = 101 fits, whereas 101 + 1 =
    // 102 loses its first entry, which leaves 101 beginning with /nowhere/1.png.
    void writerKeepsAtMostOneHundredAndOne_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("dropsOldest");
        QTest::newRow("100 grow") << 100 << false;
        QTest::newRow("101 drop the oldest") << 101 << true;
    }

    void writerKeepsAtMostOneHundredAndOne()
    {
        QFETCH(int, before);
        QFETCH(bool, dropsOldest);
        QJsonArray list;
        // None of these files exist. The writer keeps such records and counts them towards the
        // limit, in line with reading, which hides them but does not delete them.
        for (int i = 0; i < before; ++i)
            list.append(record(QStringLiteral("/nowhere/%1.png").arg(i)));
        writeRecords(production() + "recent.json", list);
        const QString path = file("new.png");
        window()->saveRecentlyUsedItems(path);
        const QStringList files = filesOf(records(production() + "recent.json"));
        QCOMPARE(files.size(), 101);
        QCOMPARE(files.first(), dropsOldest ? QStringLiteral("/nowhere/1.png") : QStringLiteral("/nowhere/0.png"));
        QCOMPARE(files.last(), path);
    }

    // A disk that fills up while the list is rewritten keeps the list that was there.
    void fullDiskKeepsTheOldList()
    {
        // Has to be smaller than the list, so that rewriting it runs into the limit, and larger
        // than the one-byte new.png created under the same limit. The size check below guards the
        // first condition should the records ever get shorter.
        constexpr qint64 RoomLeft = 2048;
        QJsonArray list;
        for (int i = 0; i < 100; ++i)
            list.append(record(QStringLiteral("/nowhere/%1.png").arg(i)));
        const QString listPath = production() + "recent.json";
        writeRecords(listPath, list);
        QFile before(listPath);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        QVERIFY(bytes.size() > RoomLeft);
        {
            // The limit covers the whole process, so it is confined to this block and gone before
            // the results are checked. isActive() keeps the test from passing without a limit in
            // force.
            const FileSizeLimit full(RoomLeft);
            QVERIFY(full.isActive());
            window()->saveRecentlyUsedItems(file("new.png"));
        }
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(before.readAll(), bytes);
        // The wildcard also catches names that begin with recent.json, so a half-written file left
        // beside the list by the failed save would show up here.
        QCOMPARE(QDir(production()).entryList({"recent.json*"}, QDir::Files), QStringList{"recent.json"});
    }

    // A path that does not exist and one ending in .lumaroo.main are not recorded, and the broken
    // list is not touched for them. The first file that is recorded replaces the broken text with
    // a valid list holding just that record.
    void writerSkipsAndRepairs()
    {
        writeRecentText(production() + "recent.json", "{ broken");
        window()->saveRecentlyUsedItems(m_files.filePath("missing.png"));
        window()->saveRecentlyUsedItems(file("x.lumaroo.main"));
        QCOMPARE(readText(production() + "recent.json"), QByteArray("{ broken"));
        const QString path = file("ok.png");
        window()->saveRecentlyUsedItems(path);
        QCOMPARE(filesOf(records(production() + "recent.json")), QStringList{path});
    }

    // A record belongs to the user whose id is the folder name below production, with 0 for nobody
    // signed in. The two rows that mix the ids show that being signed in does not claim the
    // signed-out user's records, nor the other way round.
    void oldRecordsCountForTheirUser_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("userId");
        QTest::addColumn<bool>("counts");
        QTest::newRow("logged out, production/0") << "0" << 0 << true;
        QTest::newRow("user 17, production/0") << "0" << 17 << false;
        QTest::newRow("user 17, production/17") << "17" << 17 << true;
        QTest::newRow("logged out, production/17") << "17" << 0 << false;
    }

    void oldRecordsCountForTheirUser()
    {
        QFETCH(QString, folder);
        QFETCH(int, userId);
        QFETCH(bool, counts);
        signIn(userId);
        // a.pvd is not created, so the answer rests on the path in the record and not on a file
        // being there.
        writeRecords(thumbFolder() + "recent.json", {record(dataFolder() + "production/" + folder + "/a.pvd")});
        QCOMPARE(window()->hasOldRecentProjectsData(), counts);
    }

    void signedInMigrationMovesRecords()
    {
        signIn(17);
        const QString loose = file("loose.png");
        const QString other = production("5") + "theirs.pvd";
        touch(other);
        touch(thumbFolder() + "beauty.png");
        // Four records with different fates: loose.png moves to user 17, theirs.pvd stays for user
        // 5, beauty.png is dropped although it exists, and gone.png is dropped because it does
        // not.
        writeRecords(thumbFolder() + "recent.json", {record(loose, "1*1"), record(other), record(thumbFolder() + "beauty.png"),
                                                     record(m_files.filePath("gone.png"))});
        window()->recentProjectsDataMigration();
        QStringList expected;
        for (const QString &name : Samples)
            expected << production("17") + name;
        // User 17 had no list yet, so the new one begins with the three samples and the migrated
        // record follows them as the newest.
        QCOMPARE(filesOf(records(production("17") + "recent.json")), expected << loose);
        QCOMPARE(filesOf(records(thumbFolder() + "recent.json")), QStringList{other});

        // Once the other user's record has moved too, the old file goes.
        signIn(5);
        window()->recentProjectsDataMigration();
        QVERIFY(!QFileInfo::exists(thumbFolder() + "recent.json"));
        QCOMPARE(filesOf(records(production("5") + "recent.json")).last(), other);
    }

    void replacingPutsFreshSamplesIntoEveryUsersFile()
    {
        // The flag is kept in the process-wide settings and seeding in an earlier test sets it, so
        // it has to be cleared for the replacement to be due.
        CVDAppSetting::GetInstance()->setReplaceDefFileRecord(false);
        const QString kept = file("kept.pvd");
        for (const QString &user : QStringList{"0", "17"}) {
            writeRecords(production(user) + "recent.json",
                         {record(production(user) + "beauty.png"), record(kept), record(production(user) + Samples.at(1))});
        }
        // Nobody is signed in at this point, yet user 17's file is changed as well. In both lists
        // beauty.png and the old sample go, kept.pvd stays in front, and the three samples are
        // added after it.
        window()->replaceDefFileRecords();
        for (const QString &user : QStringList{"0", "17"}) {
            const QJsonArray list = records(production(user) + "recent.json");
            QStringList expected{kept};
            for (const QString &name : Samples)
                expected << production(user) + name;
            QCOMPARE(filesOf(list), expected);
            // Index 3 is the last sample: kept.pvd is at 0 and the samples take 1 to 3.
            QCOMPARE(list.at(3).toObject().value("fileName").toString(), Samples.at(2));
            QVERIFY(QFileInfo(production(user) + Samples.at(2)).isFile());
        }
        QVERIFY(CVDAppSetting::GetInstance()->getReplaceDefFileRecord());
    }

    // cat_1.pvd is already taken, so the copy becomes cat_2.pvd. Its record goes to the end as the
    // newest and takes over the size of the source.
    void copyFindsAFreeName()
    {
        const QString cat = production() + "cat.pvd";
        touch(cat);
        touch(production() + "cat_1.pvd");
        touch(thumbFolder() + "cat.jpg");
        writeRecords(production() + "recent.json", {record(cat, "4*3", thumbFolder() + "cat.jpg")});
        selectRow(cat);
        window()->menuTypeFileRecords("copy");
        const QJsonArray list = records(production() + "recent.json");
        QCOMPARE(filesOf(list), QStringList({cat, production() + "cat_2.pvd"}));
        QVERIFY(QFileInfo(production() + "cat_2.pvd").isFile());
        QCOMPARE(list.last().toObject().value("size").toString(), QStringLiteral("4*3"));
        // The thumbnail is copied too, into the folder of the new project and under its old name,
        // so the copy does not share a picture with the original.
        QCOMPARE(list.last().toObject().value("thumbFileName").toString(), production() + "cat.jpg");
        QVERIFY(QFileInfo(production() + "cat.jpg").isFile());
    }

    // An empty expected file means that the rename is refused. The new name gets the suffix of the
    // source, and a template's thumbnail name includes its suffix: plan.pvt renamed to trip gives
    // trip_pvt_thumb.jpg, while a png gives holiday_thumb.jpg.
    void renameMovesFileAndThumbnail_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("thumb");
        QTest::newRow("picture") << "pic.png" << "holiday" << "holiday.png" << "holiday_thumb.jpg";
        QTest::newRow("template") << "plan.pvt" << "trip" << "trip.pvt" << "trip_pvt_thumb.jpg";
        QTest::newRow("parent folder") << "pic.png" << "../x" << "" << "";
        QTest::newRow("dot dot") << "pic.png" << ".." << "" << "";
        QTest::newRow("existing file") << "pic.png" << "taken.png" << "" << "";
        QTest::newRow("empty") << "pic.png" << "" << "" << "";
    }

    void renameMovesFileAndThumbnail()
    {
        QFETCH(QString, source);
        QFETCH(QString, newName);
        QFETCH(QString, file);
        QFETCH(QString, thumb);
        // The fetched file variable hides the member function of that name, hence this->.
        // taken.png is created in every row, so that the name clash is real where a row asks for
        // it.
        const QString path = this->file(source);
        this->file("taken.png");
        touch(thumbFolder() + "t.jpg");
        writeRecords(production() + "recent.json", {record(path, "2*2", thumbFolder() + "t.jpg")});
        const QByteArray before = readText(production() + "recent.json");
        selectRow(path);
        window()->menuTypeFileRecords("reName", newName);
        // A refusal must leave the project, its thumbnail and the text of the list untouched. An
        // empty name counts as giving up and raises no box; the other refused names raise one.
        if (file.isEmpty()) {
            QVERIFY(QFileInfo::exists(path));
            QVERIFY(QFileInfo::exists(thumbFolder() + "t.jpg"));
            QCOMPARE(readText(production() + "recent.json"), before);
            QCOMPARE(window()->boxes.size(), newName.isEmpty() ? 0 : 1);
            return;
        }
        const QJsonArray list = records(production() + "recent.json");
        QCOMPARE(filesOf(list), QStringList{m_files.filePath(file)});
        QCOMPARE(list.first().toObject().value("thumbFileName").toString(), thumbFolder() + thumb);
        QCOMPARE(list.first().toObject().value("fileName").toString(), file);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFileInfo::exists(thumbFolder() + thumb));
    }

    // Deleting from the home page removes three things together: the project, its thumbnail and
    // its record. The shown list is refreshed as well, without a separate read by the test.
    void deleteRemovesFileThumbnailAndRecord()
    {
        const QString path = file("old.png");
        const QString kept = file("kept.png");
        touch(thumbFolder() + "old.jpg");
        writeRecords(production() + "recent.json", {record(path, "1*1", thumbFolder() + "old.jpg"), record(kept)});
        selectRow(path);
        window()->menuTypeFileRecords("delete");
        QCOMPARE(filesOf(records(production() + "recent.json")), QStringList{kept});
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(thumbFolder() + "old.jpg"));
        QCOMPARE(shownRows(), QStringList{"kept.png --"});
    }

    // The same rules as on the home page, without the tile: c.aid is skipped though it exists, and
    // b.pvd, the last record, is at row 0. A list that cannot be parsed also clears the rows shown
    // before.
    void scratchFilesListEveryShownRecord()
    {
        const QString a = file("a.png");
        const QString b = file("b.pvd");
        file("c.aid");
        writeRecords(production() + "recent.json", {record(a, "1*2"), record(m_files.filePath("c.aid")), record(b)});
        pad()->readingFileRecords();
        QCOMPARE(scratch()->length(), 2);
        QCOMPARE(scratch()->get(0, "path").toString(), b);
        QCOMPARE(scratch()->get(1, "file").toString(), QStringLiteral("a.png"));
        QCOMPARE(scratch()->get(1, "size").toString(), QStringLiteral("1*2"));

        writeRecentText(production() + "recent.json", "{\"list\": [");
        pad()->readingFileRecords();
        QCOMPARE(scratch()->length(), 0);
    }

    // The copy lands in the folder of its source, with the next free number after cat_1.png.
    // Unlike the home page's copy, its record has no thumbnail key, even though the source record
    // has one.
    void scratchCopyStaysBesideTheDocument()
    {
        const QString cat = file("cat.png");
        file("cat_1.png");
        touch(thumbFolder() + "cat.jpg");
        writeRecords(production() + "recent.json", {record(cat, "4*3", thumbFolder() + "cat.jpg")});
        selectScratch(cat);
        pad()->menuTypeFileRecords("copy");
        const QJsonArray list = records(production() + "recent.json");
        QCOMPARE(filesOf(list), QStringList({cat, m_files.filePath("cat_2.png")}));
        QVERIFY(QFileInfo(m_files.filePath("cat_2.png")).isFile());
        QCOMPARE(list.last().toObject().value("size").toString(), QStringLiteral("4*3"));
        QVERIFY(!list.last().toObject().contains("thumbFileName"));
        QCOMPARE(scratch()->length(), 2);
    }

    void scratchDeleteKeepsTheThumbnail()
    {
        const QString old = file("old.png");
        const QString kept = file("kept.png");
        touch(thumbFolder() + "old.jpg");
        writeRecords(production() + "recent.json", {record(old, "1*1", thumbFolder() + "old.jpg"), record(kept)});
        // Set up before the row is selected, so the later count of 1 also shows that reading the
        // list does not emit the signal; only the delete does.
        QSignalSpy changed(pad(), &CPadController::notifyCacheSizeChanged);
        selectScratch(old);
        pad()->menuTypeFileRecords("delete");
        QCOMPARE(filesOf(records(production() + "recent.json")), QStringList{kept});
        QVERIFY(!QFileInfo::exists(old));
        // The home page's delete removes the thumbnail; the scratch list's delete takes the
        // project and its record but leaves the picture on disk.
        QVERIFY(QFileInfo::exists(thumbFolder() + "old.jpg"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(scratch()->length(), 1);

        // Nothing selected: the file is written back as it was, and the sizes still refresh.
        const QJsonArray before = records(production() + "recent.json");
        pad()->menuTypeFileRecords("delete");
        QCOMPARE(records(production() + "recent.json"), before);
        QCOMPARE(changed.size(), 2);
    }

    // An empty renamed column means refusal, and boxes is the number of messages expected with it.
    // A suffix typed by the user is not doubled: trip.png stays trip.png, whereas holiday becomes
    // holiday.png.
    void scratchRename_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<int>("boxes");
        QTest::newRow("plain name") << "holiday" << "holiday.png" << 0;
        QTest::newRow("name with suffix") << "trip.png" << "trip.png" << 0;
        QTest::newRow("folder") << "a/b" << "" << 1;
        QTest::newRow("backslash") << "a\\b" << "" << 1;
        QTest::newRow("control character") << "a\tb" << "" << 1;
        QTest::newRow("dot") << "." << "" << 1;
        QTest::newRow("dot dot") << ".." << "" << 1;
        QTest::newRow("existing file") << "taken.png" << "" << 1;
        QTest::newRow("empty") << "" << "" << 0;
    }

    void scratchRename()
    {
        QFETCH(QString, newName);
        QFETCH(QString, renamed);
        QFETCH(int, boxes);
        const QString path = file("pic.png");
        file("taken.png");
        touch(thumbFolder() + "t.jpg");
        writeRecords(production() + "recent.json", {record(path, "2*2", thumbFolder() + "t.jpg")});
        const QByteArray before = readText(production() + "recent.json");
        selectScratch(path);
        pad()->menuTypeFileRecords("reName", newName);
        QCOMPARE(window()->boxes.size(), boxes);
        if (renamed.isEmpty()) {
            QVERIFY(QFileInfo::exists(path));
            QCOMPARE(readText(production() + "recent.json"), before);
            return;
        }
        const QJsonArray list = records(production() + "recent.json");
        QCOMPARE(filesOf(list), QStringList{m_files.filePath(renamed)});
        // The record keeps the name as it was typed, "holiday" and not "holiday.png". The home
        // page's rename stores the complete file name in the same key.
        QCOMPARE(list.first().toObject().value("fileName").toString(), newName);
        // The renamed record loses its thumbnail key, while the picture itself stays on disk under
        // its old name.
        QVERIFY(!list.first().toObject().contains("thumbFileName"));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(QFileInfo::exists(m_files.filePath(renamed)));
        QVERIFY(QFileInfo::exists(thumbFolder() + "t.jpg"));
    }

    // The two checks treat case differently: the raw check accepts nef but not NEF, while the
    // rendered check accepts both. A jpg is in neither group.
    void fileKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<bool>("rendered");
        QTest::newRow("nef") << "y.nef" << true << true;
        QTest::newRow("NEF") << "y.NEF" << false << true;
        QTest::newRow("PSD") << "x.PSD" << false << true;
        QTest::newRow("template") << "t.pvt" << false << true;
        QTest::newRow("eps") << "e.eps" << false << true;
        QTest::newRow("jpg") << "z.jpg" << false << false;
        QTest::newRow("no suffix") << "readme" << false << false;
    }

    void fileKinds()
    {
        QFETCH(QString, name);
        QFETCH(bool, raw);
        QFETCH(bool, rendered);
        // The first call takes a bare suffix and the second a path. The path does not exist, so
        // the name alone decides.
        QCOMPARE(pad()->isRawFormat(QFileInfo(name).suffix()), raw);
        QCOMPARE(pad()->isSpecifiedFormatThumbnail("/home/u/" + name), rendered);
    }

    // A name that is not UTF-8 comes back from the records file with its bytes, so that
    // its entry opens it again.
    void nonUtf8NameKeepsItsBytes()
    {
        // The codec has to be in place before the path is decoded, otherwise the stray byte would
        // already be lost in the QString. E9 is an accented e in Latin-1, but followed by a dot it
        // is no valid UTF-8 sequence.
        FileNameCodec::install();
        const QString path = QFile::decodeName(QFile::encodeName(m_files.path()) + "/caf\xE9.pvd");
        touch(path);
        QVERIFY(QFileInfo::exists(path));
        const QString records = m_files.filePath("records.json");
        QVERIFY(RecentRecords::writeList(records, {QJsonObject{{"file", path}, {"size", "8*8"}}}, QString()));
        bool opened = false;
        const QJsonArray list = RecentRecords::readList(records, &opened);
        QVERIFY(opened);
        QCOMPARE(list.size(), 1);
        const QJsonObject record = list.at(0).toObject();
        QCOMPARE(record.value("file").toString(), path);
        QVERIFY(RecentRecords::isShown(record.value("file").toString()));
        // Whatever the file stores to preserve the bytes, a record read back shows just the keys
        // it was written with.
        QCOMPARE(record.keys(), (QStringList{"file", "size"}));
        // Read and written again, it stays the same.
        QVERIFY(RecentRecords::writeList(records, list, QString()));
        QCOMPARE(RecentRecords::readList(records, &opened), list);
    }

    // The number at the end of the name is raised until a name is free, starting from the one
    // already there: pic_5 with pic_6 taken gives pic_7. Leading zeros are not kept, so c_09
    // becomes c_10. A name without a number gets _1 first, and neither a word after an underscore
    // nor a number in the folder's name counts.
    void freeNames_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList() << "a_1.png" << "a_1.png";
        QTest::newRow("counts up") << QStringList{"b_1.png", "b_2.png", "b_3.png"} << "b_1.png" << "b_4.png";
        QTest::newRow("leading zero") << QStringList{"c_09.jpg"} << "c_09.jpg" << "c_10.jpg";
        QTest::newRow("from five") << QStringList{"pic_5.pvd", "pic_6.pvd"} << "pic_5.pvd" << "pic_7.pvd";
        QTest::newRow("no number") << QStringList{"pic.png", "pic_1.png"} << "pic.png" << "pic_2.png";
        QTest::newRow("word after underscore") << QStringList{"my_photo.png"} << "my_photo.png" << "my_photo_1.png";
        QTest::newRow("folder with a number") << QStringList{"a_1.d/pic.png"} << "a_1.d/pic.png" << "a_1.d/pic_1.png";
    }

    void freeNames()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        for (const QString &name : present)
            file(name);
        // The call only works out a path; it creates nothing. A path that is still free comes back
        // unchanged, as the row "free" shows.
        QCOMPARE(window()->hasFileExistsAppend(m_files.filePath(path)), m_files.filePath(expected));
    }

    void deleteDirectoryFilesKeepsFoldersAndStaysInside()
    {
        const QString root = dataFolder() + "pdf_pages/";
        touch(root + "one.png");
        touch(root + "sub/two.png");
        const QString outside = file("outside/keep.png");
        // A link inside the folder leads out of it. Following it would delete keep.png, so the
        // link itself must go and its target must stay.
        QVERIFY(QFile::link(QFileInfo(outside).absolutePath(), root + "link"));
        QVERIFY(window()->deleteDirectoryFiles(root));
        // QDir::System makes the listing include links whose target is gone, so a leftover link
        // could not go unnoticed. The folder sub remains, emptied of two.png.
        QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{"sub"});
        QVERIFY(QDir(root + "sub").isEmpty());
        QVERIFY(QFileInfo::exists(outside));

        // Four paths that must be refused: a link that lies in the data folder but resolves
        // outside it, an empty path, a relative one and a folder outside the data folder. The
        // first shows that the resolved location counts, not where the link lies.
        const QString outsideFolder = QDir::rootPath() + "usr";
        const QString linkToOutside = dataFolder() + "linked";
        QVERIFY(QFile::link(outsideFolder, linkToOutside));
        QVERIFY(!window()->deleteDirectoryFiles(linkToOutside));
        QVERIFY(!window()->deleteDirectoryFiles(QString()));
        QVERIFY(!window()->deleteDirectoryFiles("relative/folder"));
        QVERIFY(!window()->deleteDirectoryFiles(outsideFolder));
        // init() does not clear this link or the pdf_pages folder, so the test removes both
        // itself. QFile::remove() takes away the link and not what it points to.
        QFile::remove(linkToOutside);
        QDir(root).removeRecursively();
    }

    // deleteFile() handles files alone and leaves a folder standing. The empty and the relative
    // path put among the temporary files must not disturb the cleanup, which deletes loader.tmp
    // and ends with an empty list.
    void deleteFileAndTemporaryFiles()
    {
        const QString folder = m_files.filePath("folder");
        QDir().mkpath(folder);
        window()->deleteFile(folder);
        QVERIFY(QFileInfo(folder).isDir());
        window()->deleteFile(file("gone.txt"));
        QVERIFY(!QFileInfo::exists(m_files.filePath("gone.txt")));

        const QString temporary = file("loader.tmp");
        window()->insertNewTmpFile(temporary);
        window()->insertNewTmpFile(QString());
        window()->insertNewTmpFile("relative.tmp");
        window()->deleteTmpFile();
        QVERIFY(!QFileInfo::exists(temporary));
        QVERIFY(window()->d->m_tmpFiles.isEmpty());
    }

    void browserPictureRowGoesOnlyWithItsFile()
    {
        // The picture browser's model comes with the browser; a stand-in takes its place.
        CObjectListModel stand(window());
        // The role has to be known before rows are appended, as the rows are filled and looked up
        // by that name.
        stand.initRoles("path");
        CObjectListModel *photos = &stand;
        window()->d->m_photoListModel = photos;
        for (const char *name : {"p0.png", "p1.png", "p2.png"})
            photos->append(QVariantMap{{"path", file(name)}});
        window()->d->m_browseIndex = 1;
        // The row index is valid but the file does not exist, so nothing is deleted and the three
        // rows stay.
        window()->deleteImageFile(m_files.filePath("missing.png"), 1);
        QCOMPARE(photos->length(), 3);
        window()->deleteImageFile(m_files.filePath("p1.png"), 1);
        QVERIFY(!QFileInfo::exists(m_files.filePath("p1.png")));
        QCOMPARE(photos->length(), 2);
        // With p1.png gone the rows are p0.png and p2.png, so the unchanged index 1 now means
        // p2.png.
        QCOMPARE(photos->get(1, "path").toString(), m_files.filePath("p2.png"));
        // The browser steps on to the picture that took the deleted one's place.
        QCOMPARE(window()->d->m_browseIndex, 1);
        window()->d->m_photoListModel = nullptr;
    }

    // Two files are passed in, yet five disappear. original.jpg is found through the value stored
    // in the document, and the png of the same base name goes with its jpg; two.jpg has no such
    // png, which is no obstacle.
    void beautyFilesGoWithTheirCompanionPictures()
    {
        newCanvas(40, 30);
        GetFramework()->getCurrentDocument()->setValue("BeautyOriginalFile", file("original.jpg"));
        for (const char *name : {"original.png", "one.jpg", "one.png", "two.jpg"})
            file(name);
        window()->doCleanTmpFile({m_files.filePath("one.jpg"), m_files.filePath("two.jpg")});
        QCOMPARE(QDir(m_files.path()).entryList(QDir::Files), QStringList());
    }

    // holiday.pvd is never created: the name is taken from the path alone. It is stored in the
    // document and sent once with the signal, without its folder.
    void originalNameFollowsTheFile()
    {
        newCanvas(40, 30);
        QSignalSpy shown(window(), &CVDMainWindow::notifyHistoryShowThumbnail);
        window()->upOriginalThumbnail(m_files.filePath("holiday.pvd"));
        QCOMPARE(GetFramework()->getCurrentDocument()->getValue("OriginalDocName").toString(), QStringLiteral("holiday.pvd"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QStringLiteral("holiday.pvd"));
    }

    // canvas_size is a single store whose text gains an "id" when saved. Saving text that is not
    // JSON leaves nothing to read, so the result is empty and not the earlier content.
    void localJsonStores()
    {
        window()->saveLocalJsonFile("canvas_size", R"({"w": 3})");
        const QJsonObject read = QJsonDocument::fromJson(window()->readLocalJsonFile("canvas_size").toUtf8()).object();
        QCOMPARE(read.value("id").toString(), QStringLiteral("1"));
        QCOMPARE(read.value("w").toInt(), 3);
        QVERIFY(readText(dataFolder() + "canvas_size/canvas_size.json").endsWith('\n'));
        window()->saveLocalJsonFile("canvas_size", "{ broken");
        QCOMPARE(window()->readLocalJsonFile("canvas_size"), QString());

        window()->saveLocalJsonFile("online_image", "{}", "a1");
        window()->saveLocalJsonFile("online_image", "{}", "b2");
        // The id becomes part of the file name, so one that leads out of the store's folder is
        // refused, for writing and for reading alike.
        window()->saveLocalJsonFile("online_image", "{}", "../escape");
        QVERIFY(!QFileInfo::exists(dataFolder() + "escape.json"));
        QCOMPARE(window()->readLocalJsonFile("online_image", "../escape"), QString());
        // Saving the list also tidies the folder: a1.json is no longer named by any jsonId and is
        // deleted, while b2.json stays with its content as it was.
        window()->saveLocalJsonFile("online_image", R"([{"jsonId": "b2"}])");
        QCOMPARE(QDir(dataFolder() + "online_image").entryList({"*.json"}, QDir::Files),
                 QStringList({"b2.json", "online_image.json"}));
        QCOMPARE(window()->readLocalJsonFile("online_image", "b2"), QStringLiteral("{}\n"));
    }
};

} // namespace

// The class carries Q_OBJECT and is defined in this source file inside an unnamed namespace, so
// its moc code must be included here, after the class, where the definition is visible.
QTEST_MAIN(TestRecentRecords)
#include "tst_recent_records.moc"
