/*
 * Drives the material manager through its public calls, with a local fake in place of the cloud
 * service, and checks the cached documents, the signals it emits, the requests it sends and the
 * files it leaves on disk. Each test builds its own Fixture, which sets up the data folder, the
 * settings and the fake before it creates the manager, and takes them down in the reverse sense.
 * Results that come from the worker thread or the network are polled with a time limit, while
 * those made during the call are compared at once. The clock is a plain number that tests advance
 * by hand, so half-hour rules are checked without waiting. Stopping the manager completes its
 * outstanding saves, so tests stop it before they look at saved files. The log file is shared by
 * the whole run, so a test that reads it first notes the current length and then looks only at
 * what follows.
 */
#include "CMaterialController.h"
#include "MessageBoxes.h"
#include "CPeMaterialManage.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "EncryptedFileStore.h"
#include "FakeCloudMaterials.h"
#include "FakeCloudService.h"
#include "FileDownloadControllerInterface.h"
#include "FileUtil.h"
#include "Framework.h"
#include "Log.h"
#include "PlatformPaths.h"
#include "TestHelpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

// Distinctive enough to be searched for: requests must carry it in their query, and the log must
// not contain it.
const QString Token = QStringLiteral("MAT-TOKEN-q7Zx");
// In milliseconds, like the fixture's clock. The two rules that use it differ at the edge: an
// update check is due again after exactly this time, whereas a task key is dropped only one
// millisecond later.
constexpr qint64 HalfHour = 30 * 60 * 1000;
// Upper limit in milliseconds for polled conditions. The polling macros return as soon as the
// condition holds, so a generous value costs time only when a test fails.
constexpr int Wait = 8000;
// The worker's pace where a check waits out passes in which nothing more may happen.
constexpr int ShortPassMs = 50;

// Stands in for the main window: records the message boxes.
class BoxWindow : public QWidget
{
    Q_OBJECT

public:
    // Declared before texts, because the reference below binds to a member of this object and
    // members are initialised in the order of declaration.
    MessageBoxes::Answerer answerer;
    const QStringList &texts = answerer.texts;
};

// Records the preview downloads handed to it, in order.
class RecordingDownloader : public FileDownloadControllerInterface
{
public:
    QStringList files;
    QStringList urls;
    // Tasks are handed over while the manager's worker is running, so the two lists are extended
    // together under one lock and stay in step: files[i] always belongs to urls[i].
    QMutex mutex;
    void addTask(const QString &filePath, const QString &url, const QVariantMap &) override
    {
        QMutexLocker lock(&mutex);
        files << filePath;
        urls << url;
    }
    void stopTask(const QString &) override {}
    void setRequestHeaders(const std::map<QString, QString> &) override {}
    // Answering no for each path makes the recorder look as if nothing were in progress, so
    // repeated files have to be sorted out by the manager itself.
    bool hasTask(const QString &) override { return false; }
};

// A data folder, an installation pointed at the fake, online or not, and a manager that
// is stopped at the end.
struct Fixture {
    // Both temporary folders are deleted with the fixture, after its destructor body has already
    // stopped the manager, so no worker is left writing into them.
    QTemporaryDir dataHome;
    QTemporaryDir appDir;
    FakeCloudService fake;
    BoxWindow window;
    // Milliseconds, starting at a large value so that a time stamp of 0 counts as long expired.
    // Tests add to it to move the manager's time; it never advances by itself.
    qint64 time = 1000000000000;
    std::unique_ptr<CPeMaterialManage> manager;

    // Sets up the surroundings in the order they are needed: data folder, running fake, ini file
    // with the fake's address, settings, main window and last the manager. A manager built earlier
    // would meet an environment that is not there yet.
    explicit Fixture(bool online, bool withToken = true)
    {
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        // The fake has to be started before the ini file is written, since its base address goes
        // into that file.
        fake.start();
        FakeCloudMaterials::install(fake);
        PlatformPaths::setApplicationDirForTesting(appDir.path());
        QDir().mkpath(appDir.filePath("setting"));
        QFile ini(appDir.filePath("setting/setting.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[transfer]\nBackEndUrl=" + fake.baseUrl().toLatin1() + "\n[VDSetting]\nOnlineMode=" +
                      (online ? "true" : "false") + "\n");
        ini.close();
        // The previous fixture released this singleton, so asking for it here creates a fresh one
        // for this application folder and this online mode.
        CVDAppSetting *settings = CVDAppSetting::GetInstance();
        if (withToken) {
            settings->setUserLogon(true);
            settings->setUserToken(Token);
        }
        CVDAppInstance::GetInstance()->setMainWindow(&window);
        manager = std::make_unique<CPeMaterialManage>();
        // The lambda keeps a pointer to this fixture, so the manager must not outlive it and the
        // fixture must stay where it was built.
        manager->setClock([this] { return time; });
    }
    ~Fixture()
    {
        // The manager goes first because its worker may still use the singletons. The application
        // instance is released before the window member dies, so it does not keep a pointer to a
        // destroyed window.
        manager.reset();
        CVDAppInstance::ReleaseInstance();
        CVDAppSetting::ReleaseInstance();
    }

    // Ends with a separator, which is why the tests append relative names such as
    // "texture/texture_v2.json" directly.
    QString root() const { return manager->cacheFolder(); }
    // Puts a file below the cache folder, creating its parent folders first because opening a file
    // for writing does not create them. The text is flushed when the QFile goes out of scope.
    void writeFile(const QString &relative, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(root() + relative).path());
        QFile file(root() + relative);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Produces a ".dat" cache file with EncryptedFileStore, so that the manager reads genuine
    // enciphered content instead of bytes made up by the test.
    void writeEnciphered(const QString &relative, const QByteArray &text) const
    {
        QDir().mkpath(QFileInfo(root() + relative).path());
        EncryptedFileStore().saveEncryptedData(root() + relative, QString::fromUtf8(text));
    }
};

// The process id keeps test programs that run at the same time from writing to one log.
QString logPath()
{
    return QDir::temp().filePath(QStringLiteral("tst_materialmanager-%1.log").arg(QCoreApplication::applicationPid()));
}

// Reads the whole log anew on each call. Tests take size() of this text as their mark; it counts
// decoded characters, so it fits mid() on a later result but is not a byte offset into the file.
QString logText()
{
    QFile file(logPath());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Text that is damaged or holds an array instead of an object gives an empty object, so a
// comparison with expected content fails instead of crashing.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// A picture class document with one category of the given items.
QJsonObject classDocument(const QJsonArray &items, const QJsonArray &extraCategories = {})
{
    QJsonArray categories{QJsonObject{{"catagoryId", 8}, {"itemlist", items}}};
    for (const QJsonValue &c : extraCategories)
        categories.append(c);
    // A class document holds one class as an object under "classlist". The "text_material" and
    // "picture_material" documents hold an array of classes under the same name, so the two shapes
    // need different access paths.
    return {{"classlist", QJsonObject{{"cid", 5}, {"ename", "texture"}, {"catagorylist", categories}}}};
}

// The picture class list of the fake plus a mask class, and the texture class cached with
// items in its first category.
void seedPictureClasses(CPeMaterialManage &manager)
{
    // Selections and pages name a class by number, while documents are stored by name. This list
    // provides the link, for example from 7 to "mask", so it must be stored before a picture class
    // is selected.
    QJsonArray classes = FakeCloudMaterials::classes("0");
    classes.append(QJsonObject{{"cid", 7}, {"ename", "mask"}});
    manager.updateMaterialClassList("0", classes);
}

// A texture document whose first category has one item, "old", and the version "3", while the
// others stay as the fake gives them. Tests use the item to see whether cached content survives an
// update.
QJsonObject cachedTexture()
{
    QJsonArray categories = FakeCloudMaterials::categories(FakeCloudMaterials::TextureClass);
    QJsonObject first = categories.first().toObject();
    first.insert("itemlist", QJsonArray{QJsonObject{{"id", "old"}}});
    first.insert("version", "3");
    // QJsonArray hands out copies, so the changed category has to be put back; without this the
    // insertions above would be lost.
    categories.replace(0, first);
    return {{"classlist", QJsonObject{{"cid", FakeCloudMaterials::TextureClass},
                                      {"ename", "texture"},
                                      {"catagorylist", categories}}}};
}

// The texture document with the fake's categories taken over unchanged, for tests that watch the
// item pages arrive one after another.
QJsonObject uncachedItems()
{
    using namespace FakeCloudMaterials;
    return {{"classlist", QJsonObject{{"cid", TextureClass}, {"ename", "texture"},
                                      {"catagorylist", categories(TextureClass)}}}};
}

// Fits class documents only. For a document whose "classlist" is an array, the object conversion
// gives an empty object and the result is an empty array.
QJsonArray categoriesOf(const QJsonObject &document)
{
    return document.value("classlist").toObject().value("catagorylist").toArray();
}

// A document, category or item list that does not exist yet gives an empty array. Polling for a
// certain size can therefore begin before the first page has been stored.
QJsonArray itemsOf(const QJsonObject &document, int position)
{
    return categoriesOf(document).at(position).toObject().value("itemlist").toArray();
}

// The signal arguments as (materialType, modelType, updateType, index, array size).
QString updateText(const QList<QVariant> &args)
{
    // The first arg() call fills three places at once and the following two fill the numbers. A
    // change of one entry at position 20 in the texture list reads "texture item modify 20 1".
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(args.at(0).toString(), args.at(1).toString(), args.at(2).toString())
        .arg(args.at(3).toInt())
        .arg(args.at(4).toJsonArray().size());
}

// One text for each emission, in the order they were emitted, so a single list comparison checks
// content, order and number of signals together.
QStringList updates(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << updateText(args);
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order they are declared here and feeds each slot the rows
// of its "_data" partner. The tests share nothing but the log file and the process environment.
class tst_MaterialManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void workerStartsAndStops();
    void pagingRequestsNewestOnly_data();
    void pagingRequestsNewestOnly();
    void savesAreWrittenInOrderAlsoAtStop();
    void destroyingDuringStalledReportReturns();
    void controllerWithoutManager();
    void switchingSpacesUpdateChecks();
    void catagoryTaskKeys();
    void searchTaskKeysAndExpiry();
    void loadCacheFiles_data();
    void loadCacheFiles();
    void builtinPresets_data();
    void builtinPresets();
    void hostileCacheFiles_data();
    void hostileCacheFiles();
    void saveForms();
    void versionNumbers_data();
    void versionNumbers();
    void deleteCustomMask();
    void smallPhotoQueue();
    void classListRequests_data();
    void classListRequests();
    void rejectsPagingWithoutClass();
    void mergesClassList();
    void failedPageReleasesKeys();
    void reports_data();
    void reports();
    void existingDownloadFinishesAtOnce();
    void downloadReportsTheItemAskedFor();
    void pictureCatagoryLists_data();
    void pictureCatagoryLists();
    void textCatagoryLists();
    void itemPages();
    void textPagesAndSearch();
    void puzzlePageAsksForParameters();
    void puzzleMergeAsksOncePerItem();
    void selectingClasses();
    void selectingCatagoryRequests_data();
    void selectingCatagoryRequests();
    void searching();
    void updateChecks();
    void refreshAndVariants();
    void newCanvasBuiltinPresets_data();
    void newCanvasBuiltinPresets();
    void newCanvasRecentPresets();
    void newCanvasPresetsReadAfterAsked();
    void newCanvasFavorites_data();
    void newCanvasFavorites();
};

// A log left behind under the same process id is removed before the new one is opened, because
// some tests search the text from its beginning.
void tst_MaterialManager::initTestCase()
{
    QFile::remove(logPath());
    openLog(logPath());
}

// The log is closed before it is deleted, since an open file cannot be removed on every platform.
void tst_MaterialManager::cleanupTestCase()
{
    closeLog();
    QFile::remove(logPath());
}

// Checks the life of the worker through its log lines, as the thread itself cannot be observed
// from outside. Stopping must wait for the thread, so isRunning() has to be false the moment
// stopManage() returns.
void tst_MaterialManager::workerStartsAndStops()
{
    Fixture fx(false);
    const int mark = logText().size();
    fx.manager->startManage();
    QTRY_VERIFY_WITH_TIMEOUT(logText().mid(mark).contains("CPeMaterialManage::run() begin"), Wait);
    fx.manager->stopManage();
    const QString log = logText().mid(mark);
    // The worker may end before or after the stop logs its wait; what holds is that it
    // ends only once asked, and that the stop returns only once the worker has ended.
    const int enter = log.indexOf("CPeMaterialManage::stopManage() enter");
    const int wait = log.indexOf("CPeMaterialManage::stopManage() wait");
    const int end = log.indexOf("CPeMaterialManage::run() end");
    const int end2 = log.indexOf("CPeMaterialManage::run() end2");
    QVERIFY(enter >= 0 && enter < wait && enter < end);
    // The text ending in "end" is also the beginning of the one ending in "end2". Had only the
    // second line been written, both searches would find the same position, so the strict
    // comparison proves that both were logged, in this order.
    QVERIFY(end2 > end);
    const int leave = log.indexOf("CPeMaterialManage::stopManage() leave");
    // A missing line has the index -1. Since wait and end2 are compared with strictly smaller
    // positions and end follows enter, a positive result here also shows that the stop was logged
    // to its very end.
    QVERIFY(leave > wait && leave > end2);
    QVERIFY(!fx.manager->isRunning());

    // A stop right after the start, before the loop, still ends the worker.
    fx.manager->startManage();
    fx.manager->stopManage();
    QVERIFY(!fx.manager->isRunning());
}

void tst_MaterialManager::pagingRequestsNewestOnly_data()
{
    QTest::addColumn<bool>("online");
    QTest::newRow("online") << true;
    QTest::newRow("offline") << false;
}

// Paging requests that pile up between two passes are reduced to the latest one, so fast scrolling
// does not send a message per step. Offline the worker runs as well but must send nothing.
void tst_MaterialManager::pagingRequestsNewestOnly()
{
    QFETCH(bool, online);
    Fixture fx(online);
    QSignalSpy sent(fx.manager.get(), &CPeMaterialManage::sendMessageList);
    fx.manager->setPassIntervalMs(ShortPassMs);
    // Both are queued before the worker's first pass.
    fx.manager->requestMoreMaterialItems("0", 77, 88, 1, 0, 20);
    fx.manager->requestMoreMaterialItems("0", 77, 88, 1, 20, 20);
    fx.manager->startManage();
    if (online) {
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, Wait);
        // The two requests start at 0 and 20; the value 20 shows that the later one replaced the
        // earlier one.
        QCOMPARE(sent.first().first().toMap().value("startSeq").toInt(), 20);
        // The manager's own class and category, not the caller's.
        QCOMPARE(sent.first().first().toMap().value("classId").toInt(), 0);
    }
    // Three further passes give a forgotten first request time to show up. An immediate comparison
    // would succeed even if a second message were still to come.
    QTest::qWait(3 * ShortPassMs);
    QCOMPARE(sent.size(), online ? 1 : 0);
}

// Saves are carried out by the worker, so two updates in quick succession must leave the later
// content. An update directly before the stop must reach the disk too, or the last change before
// closing would be lost.
void tst_MaterialManager::savesAreWrittenInOrderAlsoAtStop()
{
    Fixture fx(false);
    const QString file = fx.root() + "text_material/text_material.json";
    fx.manager->updateMaterialCache("text_material", {{"classlist", QJsonArray{1}}});
    fx.manager->updateMaterialCache("text_material", {{"classlist", QJsonArray{2}}});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), Wait);
    QTRY_COMPARE_WITH_TIMEOUT(fx.manager->document("text_material").value("classlist").toArray().first().toInt(), 2,
                              Wait);
    // No wait follows this update, so only the stop itself can guarantee that the third document
    // is written.
    fx.manager->updateMaterialCache("text_material", {{"classlist", QJsonArray{3}}});
    fx.manager->stopManage();
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(json(written.readAll()).value("classlist").toArray(), QJsonArray{3});
}

// Closing the program must not hang on a slow server. The fake holds its answer back for 20
// seconds, the report gives up after 300 milliseconds, and the destruction has to be over within 5
// seconds.
void tst_MaterialManager::destroyingDuringStalledReportReturns()
{
    Fixture fx(true);
    fx.fake.setReply("/api/v1/materials/love",
                     [] {
                         FakeReply reply = FakeReply::json(R"({"code":0,"data":1})");
                         reply.delivery = FakeReply::Delivery::Stall;
                         reply.stallMs = 20000;
                         return reply;
                     }());
    fx.manager->setReportTimeoutMs(300);
    // The limit is static and would carry over into later tests. The guard resets it even when a
    // failed check leaves the function early.
    const auto restore = qScopeGuard([] { CPeMaterialManage::setReportTimeoutMs(0); });
    // The controller receives a plain pointer. Its destructor stops the manager's worker but
    // leaves the manager itself to the fixture, which is why isRunning() can still be asked
    // afterwards.
    auto controller = std::make_unique<CMaterialController>(fx.manager.get());
    controller->addMessage("texture", "like", "m1", QString(), 1);
    // Makes sure that the worker is in the middle of the call before the controller is destroyed;
    // otherwise the test could pass without anything having stalled.
    QVERIFY(fx.fake.waitForRequests("/api/v1/materials/love", 1, Wait));
    QElapsedTimer timer;
    timer.start();
    controller.reset();
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(!fx.manager->isRunning());
}

// The controller accepts a null manager: calls then do nothing, emit no model and return an empty
// string where text is expected.
void tst_MaterialManager::controllerWithoutManager()
{
    CMaterialController controller(nullptr);
    QSignalSpy models(&controller, &CMaterialController::notifyUpdateMaterialModel);
    controller.requestMaterialClassLists();
    controller.switchManage("text_material");
    controller.deleteCustomMaskFile("a_s.png", 0);
    controller.getMaskMaterialItem("mask");
    controller.addMessage("texture", "like", "m1", QString(), 1);
    QCOMPARE(controller.readCustomMaskFile("/tmp/"), QString());
    QCOMPARE(models.size(), 0);
}

// Switching publishes the class list at once but lets the worker announce the update check. A
// space that is already current is not published again, and returning to a space asks for a new
// check only after half an hour.
void tst_MaterialManager::switchingSpacesUpdateChecks()
{
    Fixture fx(false);
    fx.manager->setPassIntervalMs(ShortPassMs);
    fx.writeFile("text_material/text_material.json", R"({"classlist":[{"cid":9,"catagorylist":[]}]})");
    fx.manager->loadMaterialCache("text_material", "1");
    QSignalSpy models(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    QSignalSpy checks(fx.manager.get(), &CPeMaterialManage::notifyCheckUpdate);

    fx.manager->switchManage("text_material");
    QCOMPARE(models.size(), 1);
    QCOMPARE(models.first().at(1).toString(), QString("root"));
    // The top model carries the classes without their categories, although the cached class
    // contains an empty category list.
    QVERIFY(!models.first().at(4).toJsonArray().first().toObject().contains("catagorylist"));
    QTRY_COMPARE_WITH_TIMEOUT(checks.size(), 1, Wait);
    QCoreApplication::processEvents(); // the check itself runs on this thread

    fx.manager->switchManage("text_material"); // already current
    QCOMPARE(models.size(), 1);

    const int mark = logText().size();
    // A detour through a key without a document makes "text_material" no longer current; switching
    // to it directly would be ignored, as shown above.
    fx.manager->switchManage("nothing cached");
    fx.manager->switchManage("text_material");
    QVERIFY(logText().mid(mark).contains("CPeMaterialManage::switchManage() text_material not timeout "));
    QTest::qWait(3 * ShortPassMs);
    // The clock has not moved, so the number of checks must still be one after three passes of the
    // worker.
    QCOMPARE(checks.size(), 1);

    fx.time += HalfHour;
    fx.manager->switchManage("nothing cached");
    fx.manager->switchManage("text_material");
    QTRY_COMPARE_WITH_TIMEOUT(checks.size(), 2, Wait);
}

// Each requested position has a key made of class, category and position. Registering returns true
// only when the positions have all been answered already, which tells the caller that no request
// is needed.
void tst_MaterialManager::catagoryTaskKeys()
{
    Fixture fx(false);
    CPeMaterialManage &m = *fx.manager;
    // A start of 20 and a count of 20 cover the keys "5-8-20" to "5-8-39"; the end, 40, is not
    // included.
    QVERIFY(!m.registerCatagoryTasks(5, 8, 20, 20));
    QStringList expected;
    for (int i = 20; i < 40; ++i)
        expected << QStringLiteral("5-8-%1").arg(i);
    QStringList keys = m.pendingTaskKeys();
    // Both sides are sorted so that the test does not depend on the order in which the keys are
    // kept.
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(keys, expected);

    for (const QString &key : expected)
        m.markTaskAnswered(key);
    QVERIFY(m.registerCatagoryTasks(5, 8, 20, 20)); // all answered: nothing to ask

    // Takes one answered key away, so the next registration meets 19 answered positions and one
    // unknown one and must ask again.
    m.removeTasksContaining("5-8-39");
    const qint64 before = m.taskRequestTime("5-8-20");
    fx.time += 1000;
    QVERIFY(!m.registerCatagoryTasks(5, 8, 20, 20));
    QCOMPARE(m.taskRequestTime("5-8-39"), fx.time);
    // An answered position keeps its first time when it is asked for again. It therefore expires
    // by its own age and is not kept alive by repeated requests.
    QCOMPARE(m.taskRequestTime("5-8-20"), before);
    // An unanswered position is renewed when asked for again.
    fx.time += 1000;
    QVERIFY(!m.registerCatagoryTasks(5, 8, 20, 20));
    QCOMPARE(m.taskRequestTime("5-8-39"), fx.time);

    // Removing class 5 must not touch class 50, whose key also begins with the digit 5. The class
    // number has to be matched as a whole, up to the dash.
    m.registerCatagoryTasks(50, 8, 0, 1);
    m.removeClassTasks(5);
    QCOMPARE(m.pendingTaskKeys(), QStringList{"50-8-0"});
}

// Shows how search tasks differ from category tasks. Their keys contain the search word, and they
// carry no real time, so the first expiry run removes them while a category task registered at the
// same moment stays.
void tst_MaterialManager::searchTaskKeysAndExpiry()
{
    Fixture fx(false);
    CPeMaterialManage &m = *fx.manager;
    QVERIFY(!m.registerSearchTasks(3, "cat", 0, 20));
    QVERIFY(!m.registerSearchTasks(3, "cat", 0, 20));
    QStringList keys = m.pendingTaskKeys();
    std::sort(keys.begin(), keys.end());
    // Two equal calls for 20 positions leave just these two keys, where a category registration
    // would have added one key for each position.
    QCOMPARE(keys, (QStringList{"3-cat-0", "3-cat-1"}));
    QVERIFY(!m.registerSearchTasks(3, "dog", 0, 1));
    // No answer was marked in between, yet the second call returns true. For a search the presence
    // of the key is enough, whereas an unanswered category position is asked for again.
    QVERIFY(m.registerSearchTasks(3, "dog", 0, 1));

    m.registerCatagoryTasks(3, 12, 0, 1);
    m.removeExpiredTasks(); // search tasks carry the time 0
    QCOMPARE(m.pendingTaskKeys(), QStringList{"3-12-0"});
    // At exactly half an hour the task is still valid. One millisecond more, added below, removes
    // it, so the comparison is a strict one.
    fx.time += HalfHour;
    m.removeExpiredTasks();
    QCOMPARE(m.pendingTaskKeys(), QStringList{"3-12-0"});
    fx.time += 1;
    m.removeExpiredTasks();
    QVERIFY(m.pendingTaskKeys().isEmpty());
}

// Each row describes the files found on disk and the document that must result. The plain file has
// priority over the enciphered one, and the accepted shape of "classlist" depends on the key and
// its version.
void tst_MaterialManager::loadCacheFiles_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("plain");      // written when not empty or "<empty>"
    QTest::addColumn<QByteArray>("enciphered"); // written enciphered when not empty
    QTest::addColumn<QByteArray>("raw");        // written as the enciphered file's bytes
    QTest::addColumn<QJsonObject>("expected");  // empty: nothing stored

    const QByteArray good = R"({"classlist":[{"cid":1}]})";
    // Differs from the good text only in the class number, so the result shows which of the two
    // files was read.
    const QByteArray other = R"({"classlist":[{"cid":2}]})";
    const QJsonObject goodObject = json(good);
    QTest::newRow("plain wins") << "text_material" << "1" << good << other << QByteArray() << goodObject;
    // An empty byte array means that no file is written at all, so a file of zero bytes needs a
    // marker of its own. Such a file counts as absent and the enciphered one is used.
    QTest::newRow("empty plain ignored") << "text_material" << "1" << QByteArray("<empty>") << good << QByteArray()
                                         << goodObject;
    // Unlike an empty file, a damaged plain file is not skipped: nothing is loaded even though a
    // good enciphered file lies beside it.
    QTest::newRow("damaged plain blocks") << "text_material" << "1" << QByteArray("{\"classlist\":[") << good
                                          << QByteArray() << QJsonObject();
    QTest::newRow("text without classlist") << "text_material" << "1" << QByteArray(R"({"x":1})") << QByteArray()
                                            << QByteArray() << json(R"({"x":1})");
    // The same content is accepted for "text_material" with version 1 but refused for a class
    // document of version 2, which must have a "classlist".
    QTest::newRow("class without classlist") << "texture" << "2" << QByteArray(R"({"x":1})") << QByteArray()
                                             << QByteArray() << QJsonObject();
    // This text has an array under "classlist", which is right for a list of classes; a class
    // document needs an object there.
    QTest::newRow("class of list kind") << "texture" << "2" << good << QByteArray() << QByteArray() << QJsonObject();
    QTest::newRow("class enciphered") << "texture" << "2" << QByteArray()
                                      << QByteArray(R"({"classlist":{"cid":5}})") << QByteArray()
                                      << json(R"({"classlist":{"cid":5}})");
    // The length is passed explicitly, so the array holds just the 30 bytes of the literal without
    // its terminating zero.
    QTest::newRow("foreign enciphered") << "text_material" << "1" << QByteArray() << QByteArray()
                                        << QByteArray("\x01\x02garbage that no cipher wrote", 30) << QJsonObject();
    QTest::newRow("truncated enciphered") << "text_material" << "1" << QByteArray() << QByteArray() << QByteArray("T")
                                          << QJsonObject();
    QTest::newRow("array document") << "text_material" << "1" << QByteArray("[1,2]") << QByteArray() << QByteArray()
                                    << QJsonObject();
    QTest::newRow("new_create other version") << "new_create" << "2" << QByteArray() << QByteArray() << QByteArray()
                                              << QJsonObject();
}

// Writes the files of the row, loads the key and compares the stored document. An empty expected
// object means that nothing was stored, since document() returns an empty object for such a key.
void tst_MaterialManager::loadCacheFiles()
{
    QFETCH(QString, key);
    QFETCH(QString, version);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, enciphered);
    QFETCH(QByteArray, raw);
    QFETCH(QJsonObject, expected);
    Fixture fx(false);
    // Version 1 uses the bare key and other versions add "_v2": "text_material" leads to
    // "text_material/text_material", and "texture" with version 2 to "texture/texture_v2". The
    // ending is added below.
    const QString base = key + "/" + key + (version == "1" ? QString() : QStringLiteral("_v2"));
    if (!plain.isEmpty())
        fx.writeFile(base + ".json", plain == "<empty>" ? QByteArray() : plain);
    if (!enciphered.isEmpty())
        fx.writeEnciphered(base + ".dat", enciphered);
    if (!raw.isEmpty())
        fx.writeFile(base + ".dat", raw);
    // The 30-byte row makes the cipher code print this warning and the one-byte row does not.
    // Announcing it is also a check, because Qt Test fails a test whose announced message never
    // appears.
    if (raw.size() > 1)
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    fx.manager->loadMaterialCache(key, version);
    QCOMPARE(fx.manager->document(key), expected);
}

void tst_MaterialManager::builtinPresets_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("firstGroup");
    QTest::newRow("English") << 0 << QString("Recent");
    QTest::newRow("other") << 1 << QString::fromUtf8("最近使用");
}

// With no file on disk, "new_create" is filled from the presets built into the program, unlike the
// other documents, which stay empty. Its first two groups are the recent presets and the
// favourites, both without entries at the start.
void tst_MaterialManager::builtinPresets()
{
    QFETCH(int, language);
    QFETCH(QString, firstGroup);
    Fixture fx(false);
    // The language has to be set before loading, because the group names are put into the document
    // at that time and the first one is checked below.
    CVDAppSetting::GetInstance()->setLanguageIndex(language);
    fx.manager->loadMaterialCache("new_create", "1");
    const QJsonArray groups = fx.manager->document("new_create").value("model").toArray();
    QCOMPARE(groups.first().toObject().value("name").toString(), firstGroup);
    QCOMPARE(groups.at(0).toObject().value("list").toArray(), QJsonArray()); // recent
    QCOMPARE(groups.at(1).toObject().value("code").toString(), QString("user_favorite"));
    QVERIFY(groups.at(1).toObject().value("list").toArray().isEmpty());
    QVERIFY(fx.manager->hasMaterialCache("new_create"));

    // The class list stands in empty: no class documents, nothing stored.
    fx.manager->loadPictureMaterialCache("picture_material");
    QVERIFY(fx.manager->document("picture_material").isEmpty());
    QVERIFY(!fx.manager->hasMaterialCache("text_material"));
}

// Makes one row for each file in the folder, so a new sample is tested as soon as it is placed
// there.
void tst_MaterialManager::hostileCacheFiles_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(TestHelpers::dataDir() + "/hostile/materials");
    for (const QString &name : dir.entryList(QDir::Files))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

// Gives the same bytes to three documents of different shape and then runs the steps that walk
// through them: loading, publishing, indexing, changing a property and looking for previews. Each
// must cope with wrong types and missing parts.
void tst_MaterialManager::hostileCacheFiles()
{
    QFETCH(QString, path);
    Fixture fx(false);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The plain form is used because it is read before an enciphered file, so the sample's bytes
    // are what the loader gets.
    for (const char *name : {"texture/texture_v2.json", "text_material/text_material.json",
                             "picture_material/picture_material.json"})
        fx.writeFile(name, bytes);
    fx.manager->loadMaterialCache("texture", "2");
    fx.manager->loadMaterialCache("text_material", "1");
    fx.manager->loadPictureMaterialCache("picture_material");
    fx.manager->publishTopModel("texture");
    fx.manager->publishClassModel("item", "texture", 8, 0);
    fx.manager->rebuildItemIndex();
    fx.manager->updateMaterialItemProperty("texture", "likeCount", "x", 1);
    fx.manager->checkSmallPhoto("texture", fx.manager->document("texture")
                                               .value("classlist").toObject().value("catagorylist").toArray()
                                               .first().toObject().value("itemlist").toArray());
    // The worker has ended after this call, so a file it might have written would exist by the
    // time of the check below.
    fx.manager->stopManage();
    // Nothing is written outside the cache folder.
    QVERIFY(!QFileInfo::exists(QFileInfo(fx.root() + "../../escape").absoluteFilePath()));
    QVERIFY(fx.manager->smallPhotoRequests().isEmpty());
}

// The online mode decides the form of a saved document. Online it is enciphered and plain files in
// the same folder are removed; offline it is readable JSON and an existing enciphered file is left
// alone.
void tst_MaterialManager::saveForms()
{
    {
        // Each half has its own block, so the first fixture releases the singletons before the
        // second one creates them with the other online mode.
        Fixture fx(true);
        fx.writeFile("texture/texture_v2.json", "{}");
        fx.writeFile("texture/other.json", "{}");
        const QJsonObject doc = json(R"({"classlist":{"cid":5,"catagorylist":[]}})");
        fx.manager->saveMaterialCache("texture", doc);
        // Both plain files are gone, including one that does not belong to the document. A
        // leftover "texture_v2.json" would be preferred at the next load and hide the newly saved
        // content.
        QCOMPARE(QDir(fx.root() + "texture").entryList(QDir::Files), QStringList{"texture_v2.dat"});
        fx.manager->loadMaterialCache("texture", "2");
        QCOMPARE(fx.manager->document("texture"), doc);
    }
    {
        Fixture fx(false);
        fx.writeEnciphered("new_create/new_create.dat", R"({"model":[]})");
        // The bytes are kept as they are on disk, since the later comparison asks for an untouched
        // file and not merely for equal content.
        const QByteArray before = [&] {
            QFile f(fx.root() + "new_create/new_create.dat");
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const QJsonObject doc{{"model", QJsonArray{QJsonObject{{"name", QString::fromUtf8("近期")}}}}};
        fx.manager->saveMaterialCache("new_create", doc);
        QFile plain(fx.root() + "new_create/new_create.json");
        QVERIFY(plain.open(QIODevice::ReadOnly));
        const QByteArray bytes = plain.readAll();
        // The file must start directly with the JSON text, without a byte order mark, and be
        // indented by four spaces. The Chinese name in the document checks that the text is
        // written as UTF-8.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\n    \"model\""));
        QCOMPARE(json(bytes), doc);
        QFile dat(fx.root() + "new_create/new_create.dat");
        QVERIFY(dat.open(QIODevice::ReadOnly));
        QCOMPARE(dat.readAll(), before);
    }
}

void tst_MaterialManager::versionNumbers_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("text") << QJsonValue("12") << qint64(12);
    QTest::newRow("leading zero") << QJsonValue("012") << qint64(12);
    // Only text is read as a version. The JSON number 12 gives 0 and is treated like a missing
    // version.
    QTest::newRow("number") << QJsonValue(12) << qint64(0);
    QTest::newRow("not a number") << QJsonValue("v3") << qint64(0);
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0);
}

// An undefined value stands for a row without the key, so nothing is inserted and the reader has
// to fall back to 0.
void tst_MaterialManager::versionNumbers()
{
    QFETCH(QJsonValue, value);
    QFETCH(qint64, expected);
    QJsonObject object;
    if (!value.isUndefined())
        object.insert("version", value);
    QCOMPARE(CPeMaterialManage::getVersionNumber(object, "version"), expected);
}

// A custom mask exists in four places: a small picture, a large picture, an entry in the folder's
// list and an item in the cached mask document. Deleting has to keep them in step and report the
// removed position.
void tst_MaterialManager::deleteCustomMask()
{
    Fixture fx(false);
    const QString folder = fx.root() + "custommask/" + safeIdName(QString()) + "/mask/";
    QVERIFY(QDir().mkpath(folder));
    // Compares the path put together here with the one from the settings, so that the file checks
    // below really look into the folder that is used for custom masks.
    QCOMPARE(CVDAppSetting::GetInstance()->getCustomMaskObjectPath(), folder);
    QJsonArray entries;
    for (const char *id : {"1001", "1002", "1003"}) {
        entries.append(QJsonObject{{"file", QString(id) + "_s.png"}, {"id", id}, {"flag", "customMask"}});
        for (const char *suffix : {"_s.png", "_l.png"}) {
            QFile file(folder + id + suffix);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // The list must be on disk before the mask document is loaded, because loading puts the custom
    // entries in as the first category, ahead of "Shapes".
    fx.manager->saveCustomMaskObject(folder, {{"type", "custom"}, {"list", entries}});
    fx.writeFile("mask/mask_v2.json",
                 R"({"classlist":{"cid":-1,"catagorylist":[{"catagoryId":4,"name":"Shapes"}]}})");
    fx.manager->loadMaterialCache("mask", "2");
    // Reads the document anew on each call, so a check after the deletion sees the current state
    // and not an earlier copy.
    const auto customItems = [&] {
        const QJsonArray categories =
            fx.manager->document("mask").value("classlist").toObject().value("catagorylist").toArray();
        return categories.first().toObject();
    };
    QCOMPARE(customItems().value("type").toString(), QString("custom"));
    QCOMPARE(customItems().value("itemlist").toArray().size(), 3);

    QSignalSpy models(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    // The name of the small picture leads to both files: "1002_s.png" also removes "1002_l.png".
    // The 1 is the position in the item list and comes back as the index of the "remove" signal.
    fx.manager->deleteCustomMaskFile("1002_s.png", 1);
    QVERIFY(!QFile::exists(folder + "1002_s.png"));
    QVERIFY(!QFile::exists(folder + "1002_l.png"));
    QVERIFY(QFile::exists(folder + "1003_l.png"));
    QCOMPARE(models.size(), 1);
    QCOMPARE(models.first().at(2).toString(), QString("remove"));
    QCOMPARE(models.first().at(3).toInt(), 1);
    const QJsonArray left = customItems().value("itemlist").toArray();
    QCOMPARE(left.size(), 2);
    // The entry for 1003 moves from position 2 to position 1, so positions held by a view are out
    // of date after a deletion.
    QCOMPARE(left.at(1).toObject().value("id").toString(), QString("1003"));
    QCOMPARE(fx.manager->readCustomMaskList(folder).value("list").toArray().size(), 2);

    // Neither the name nor the position exists. There must be no signal, and the cached items and
    // the saved list keep their two entries.
    fx.manager->deleteCustomMaskFile("9999_s.png", 7);
    QCOMPARE(models.size(), 1);
    QCOMPARE(customItems().value("itemlist").toArray().size(), 2);
    QCOMPARE(fx.manager->readCustomMaskList(folder).value("list").toArray().size(), 2);
}

// Previews are queued for download only when they are really missing, and each file only once. The
// recorder shows what reaches the downloader and in which order.
void tst_MaterialManager::smallPhotoQueue()
{
    Fixture fx(false);
    RecordingDownloader downloader;
    fx.manager->setDownloader(&downloader);
    fx.writeFile("texture/present.png", "x");
    fx.manager->checkSmallPhoto("texture", QJsonArray());
    QVERIFY(fx.manager->isRunning()); // woken also with nothing to queue
    // The worker is stopped between the two calls, so the following one also has to start it
    // again.
    fx.manager->stopManage();

    // Of the six items two remain. The empty name, the file already on disk and the name leading
    // out of the folder are dropped, and "a.png" appears twice: it keeps its place ahead of
    // "b.png" but takes the later address, which gives "new", "ub".
    fx.manager->checkSmallPhoto("texture", {QJsonObject{{"file", ""}, {"url", "u0"}},
                                            QJsonObject{{"file", "present.png"}, {"url", "u1"}},
                                            QJsonObject{{"file", "a.png"}, {"url", "old"}},
                                            QJsonObject{{"file", "b.png"}, {"url", "ub"}},
                                            QJsonObject{{"file", "../up.png"}, {"url", "uu"}},
                                            QJsonObject{{"file", "a.png"}, {"url", "new"}}});
    QTRY_COMPARE_WITH_TIMEOUT(downloader.urls.size(), 2, Wait);
    QCOMPARE(downloader.urls, (QStringList{"new", "ub"}));
    QCOMPARE(downloader.files.first(), fx.root() + "texture/a.png");
}

void tst_MaterialManager::classListRequests_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("requests");
    QTest::newRow("online") << true << 2;
    QTest::newRow("offline") << false << 0;
}

// One call asks for both kinds of class lists, "0" and "1", when online and sends nothing when
// offline. The answer ends up in the "picture_material" document and, after the stop, in its file.
void tst_MaterialManager::classListRequests()
{
    QFETCH(bool, online);
    QFETCH(int, requests);
    Fixture fx(online);
    QSignalSpy stored(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    fx.manager->requestMaterialClassLists();
    if (requests) {
        QVERIFY(fx.fake.waitForRequests("/api/v2/material/getclasslist", requests, Wait));
        const QList<FakeRequest> sent = fx.fake.requestsTo("/api/v2/material/getclasslist");
        QStringList types{json(sent.at(0).body).value("materialtype").toString(),
                          json(sent.at(1).body).value("materialtype").toString()};
        // The two requests may arrive in either order, so the types are sorted before they are
        // compared.
        types.sort();
        QCOMPARE(types, (QStringList{"0", "1"}));
        QCOMPARE(sent.at(0).queryValue("token"), Token);
        QTRY_COMPARE_WITH_TIMEOUT(fx.manager->document("picture_material").value("classlist").toArray(),
                                  FakeCloudMaterials::classes("0"), Wait);
        fx.manager->stopManage();
        QVERIFY(QFile::exists(fx.root() + "picture_material/picture_material.dat"));
        // Searches the log from its beginning, so the token must not have been written by an
        // earlier test either.
        QVERIFY(!logText().contains(Token));
    } else {
        // Nothing can be waited for when no request is expected, so a short fixed time is allowed
        // for one to arrive.
        QTest::qWait(200);
        QCOMPARE(fx.fake.requestsTo("/api/v2/material/getclasslist").size(), 0);
    }
}

// Calls the slot directly, without the worker, first with the class number 0 and then with a valid
// one. The single request counted at the end belongs to the second call.
void tst_MaterialManager::rejectsPagingWithoutClass()
{
    Fixture fx(true);
    const int mark = logText().size();
    fx.manager->onSendMessageList({{"materialType", "0"}, {"classId", 0}, {"catagoryId", 8}, {"startSeq", 0},
                                   {"reqCount", 20}});
    QVERIFY(logText().mid(mark).contains("onSendMessageList parameter error."));
    fx.manager->onSendMessageList({{"materialType", "0"}, {"classId", 5}, {"catagoryId", 8}, {"startSeq", 0},
                                   {"reqCount", 20}});
    QVERIFY(fx.fake.waitForRequests("/api/v2/material/getmateriallist", 1, Wait));
    QCOMPARE(fx.fake.requestsTo("/api/v2/material/getmateriallist").size(), 1);
}

// A received class list decides which classes exist, their order and their properties, while the
// categories already cached for a class are kept. Without this, each refresh would force the
// categories to be loaded again.
void tst_MaterialManager::mergesClassList()
{
    Fixture fx(false);
    const QJsonArray categories{QJsonObject{{"catagoryId", 8}}};
    fx.manager->updateMaterialCache(
        "picture_material",
        {{"classlist", QJsonArray{QJsonObject{{"cid", 5}, {"cname", "Old"}, {"catagorylist", categories}},
                                  QJsonObject{{"cid", 6}, {"catagorylist", categories}}}},
         {"other", 1}});
    const QJsonObject before = fx.manager->document("picture_material");
    // An empty list is ignored and does not clear the document, so an answer without classes
    // cannot wipe the cache.
    fx.manager->updateMaterialClassList("0", QJsonArray());
    QCOMPARE(fx.manager->document("picture_material"), before);

    // Class 6 is missing and disappears, class 7 is new and has no categories, and class 5 takes
    // the name "New" but keeps its category 8. The extra key "other" is not carried over.
    fx.manager->updateMaterialClassList("0", {QJsonObject{{"cid", 7}}, QJsonObject{{"cid", 5}, {"cname", "New"}}});
    const QJsonObject merged = fx.manager->document("picture_material");
    QCOMPARE(merged.keys(), QStringList{"classlist"});
    const QJsonArray classes = merged.value("classlist").toArray();
    QCOMPARE(classes.size(), 2);
    QVERIFY(!classes.at(0).toObject().contains("catagorylist"));
    QCOMPARE(classes.at(1).toObject().value("cname").toString(), QString("New"));
    QCOMPARE(classes.at(1).toObject().value("catagorylist").toArray(), categories);
}

// A failed page must release its positions, or they could not be asked for again until they
// expire. The keys do not contain the material type, so a failure of type "1" must not release the
// keys that belong to pictures.
void tst_MaterialManager::failedPageReleasesKeys()
{
    Fixture fx(true);
    // Describes the page by its request: class 3, category 12, start 0 and 20 entries, which are
    // exactly the keys "3-12-0" to "3-12-19" registered next.
    const QJsonObject failed{{"cid", 3}, {"catagoryid", 12}, {"currentpage", 0}, {"pagesize", 20}, {"searchkey", ""}};
    fx.manager->registerCatagoryTasks(3, 12, 0, 20);
    fx.manager->onMaterialItemList("1", -1, failed);
    QCOMPARE(fx.manager->pendingTaskKeys().size(), 20);
    fx.manager->onMaterialItemList("0", -1, failed);
    QVERIFY(fx.manager->pendingTaskKeys().isEmpty());
}

// The item starts with two likes, so 2 in the second column means unchanged. Only a success code
// together with a numeric count changes it; a number sent as text is not accepted.
void tst_MaterialManager::reports_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("likeCount");
    QTest::addColumn<QString>("box");
    QTest::newRow("counted") << QByteArray(R"({"code":0,"data":17})") << 17 << QString();
    QTest::newRow("refused") << QByteArray(R"({"code":1,"result":"X"})") << 2 << QString("X");
    QTest::newRow("mistyped") << QByteArray(R"({"code":0,"data":"17"})") << 2 << QString();
    QTest::newRow("html") << QByteArray("<html>busy</html>") << 2 << QString();
    QTest::newRow("cut short") << QByteArray(R"({"code":0,"da)") << 2 << QString();
}

// Follows a like from addMessage() through the worker to the server and back into the cached
// document. The count comes from the answer and is not added up locally, and a refusal with a text
// is shown in a message box.
void tst_MaterialManager::reports()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, likeCount);
    QFETCH(QString, box);
    Fixture fx(true);
    // The worker's first pass takes the report; it need not sleep out the whole interval.
    fx.manager->setPassIntervalMs(ShortPassMs);
    fx.fake.setReply("/api/v1/materials/love", FakeReply::bytes(answer, "application/json"));
    // The item m1 in one class, and another class holding m1 in the item index.
    fx.writeFile("texture/texture_v2.json",
                 QJsonDocument(classDocument({QJsonObject{{"id", "m1"}, {"likeCount", 2}}})).toJson());
    fx.manager->loadMaterialCache("texture", "2");
    QSignalSpy property(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModelProperty);
    const int mark = logText().size();
    fx.manager->addMessage("texture", "like", "m1", QString(), 1);
    QVERIFY(fx.fake.waitForRequests("/api/v1/materials/love", 1, Wait));
    const FakeRequest sent = fx.fake.requestsTo("/api/v1/materials/love").first();
    QCOMPARE(json(sent.body), (QJsonObject{{"id", "m1"}, {"status", 1}}));
    // The signal is awaited only in the row where the count changes; the other rows have nothing
    // to wait for here and are checked after the stop.
    if (likeCount != 2)
        QTRY_COMPARE_WITH_TIMEOUT(property.size(), 1, Wait);
    if (!box.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(fx.window.texts, QStringList{box}, Wait);
    fx.manager->stopManage();
    // Signals sent from the worker may still be queued for this thread. They are delivered before
    // counting, so that a surplus one is noticed.
    QCoreApplication::processEvents();
    QCOMPARE(property.size(), likeCount != 2 ? 1 : 0);
    const QJsonObject item = fx.manager->document("texture")
                                 .value("classlist").toObject().value("catagorylist").toArray()
                                 .first().toObject().value("itemlist").toArray().first().toObject();
    QCOMPARE(item.value("likeCount").toInt(), likeCount);
    QVERIFY(!logText().mid(mark).contains(Token));
}

// The panel waits on the class and item it asked for; a reply naming another class still
// ends that wait.
void tst_MaterialManager::downloadReportsTheItemAskedFor()
{
    Fixture fx(true);
    fx.fake.setReply("/files/m1.png", FakeReply::bytes("png", "image/png"));
    // The answer names the class "sticker" although "texture" was asked for, so the arguments
    // checked below can only come from the request.
    fx.fake.setReply("/api/v2/material/download",
                     FakeReply::envelope(0, QJsonObject{{"id", "m1"}, {"classtype", "sticker"}, {"downloadcount", 3},
                                                        {"url", "%BASE%/files/m1.png"}}));
    QVERIFY(QDir().mkpath(fx.root() + "texture"));
    QSignalSpy finished(fx.manager.get(), &CPeMaterialManage::notifyMaterialDownloadFinished);
    fx.manager->downloadMaterialImage("texture", "m1", fx.root() + "texture/m1.png", "add", "Stone");
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    const QList<QVariant> args = finished.first();
    QCOMPARE(args.at(0).toString(), QStringLiteral("texture"));
    QCOMPARE(args.at(1).toString(), QStringLiteral("m1"));
    QCOMPARE(args.last().toBool(), true);
}

// A file that is already in place needs no request. The signal is emitted before the call returns,
// so its count is compared without waiting, and callers must be ready for the answer during their
// own call.
void tst_MaterialManager::existingDownloadFinishesAtOnce()
{
    Fixture fx(true);
    fx.writeFile("texture/file.png", "x");
    QSignalSpy finished(fx.manager.get(), &CPeMaterialManage::notifyMaterialDownloadFinished);
    fx.manager->downloadMaterialImage("texture", "m1", fx.root() + "texture/file.png", "open", "file");
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().last().toBool(), true);
    QCOMPARE(fx.fake.requestsTo("/api/v2/material/download").size(), 0);
}

void tst_MaterialManager::pictureCatagoryLists_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("equal") << "texture" << "" << false;
    QTest::newRow("reordered") << "texture" << "reorder" << true;
    QTest::newRow("sort changed") << "texture" << "sort" << true;
    QTest::newRow("mask gets the custom category") << "mask" << "" << true;
}

// Compares a received category list with the cached one. An equal list changes nothing and keeps
// the items, while a different order or property replaces the whole list.
void tst_MaterialManager::pictureCatagoryLists()
{
    QFETCH(QString, key);
    QFETCH(QString, change);
    QFETCH(bool, replaced);
    Fixture fx(false);
    seedPictureClasses(*fx.manager);
    const int classId = key == "mask" ? 7 : FakeCloudMaterials::TextureClass;
    fx.manager->updateMaterialCache("texture", cachedTexture());
    // The class must be selected first, because the received list itself is passed on without a
    // key and is stored under the selected class.
    fx.manager->selectMaterialClass("0", classId, false);
    QJsonArray received = FakeCloudMaterials::categories(classId);
    if (change == "reorder")
        received = QJsonArray{received.at(1), received.at(0)};
    if (change == "sort") {
        QJsonObject second = received.at(1).toObject();
        second.insert("sort", 7);
        received.replace(1, second);
    }
    // Created only after the selection, so what the selection itself publishes is not counted
    // here.
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    const int mark = logText().size();
    fx.manager->updatePictureCatagoryMaterial(received);
    const QJsonArray stored = categoriesOf(fx.manager->document(key));
    if (!replaced) {
        QVERIFY(published.isEmpty());
        QVERIFY(logText().mid(mark).contains("updatePictureCatagoryMaterial catagory no changed."));
        // The item "old" is still there, so the unchanged list was not written over the cached
        // one.
        QCOMPARE(itemsOf(fx.manager->document(key), 0).size(), 1);
        return;
    }
    QCOMPARE(updates(published).first(), QString("%1 list new 0 %2").arg(key).arg(stored.size()));
    if (key == "mask") {
        // The received categories are preceded by the one for custom masks, which the program adds
        // itself. For this reason a mask list counts as changed and is published with one entry
        // more.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.first().toObject().value("type").toString(), QString("custom"));
    } else {
        // The stored list is exactly the received one: the items cached before are not carried
        // over, unlike in the text categories.
        QCOMPARE(stored, received);
    }
}

// Text categories are merged one by one by their number. Cached items and version are kept for a
// category that is still listed, so only new categories have to load their pages.
void tst_MaterialManager::textCatagoryLists()
{
    Fixture fx(false);
    const QJsonArray old{QJsonObject{{"catagoryId", 1}, {"itemlist", QJsonArray{"a"}}, {"version", "2"}},
                         QJsonObject{{"catagoryId", 2}, {"itemlist", QJsonArray{"b"}}, {"version", "5"}}};
    fx.manager->updateMaterialCache(
        "text_material", {{"classlist", QJsonArray{QJsonObject{{"cid", 9}, {"catagorylist", old}}}}});
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    const QJsonArray received{QJsonObject{{"catagoryId", 2}, {"parentId", 9}, {"name", "B"}},
                              QJsonObject{{"catagoryId", 3}, {"parentId", 9}}};
    // Category 1 is no longer listed and disappears, category 2 gets the name "B" and keeps its
    // item "b" with version "5", and category 3 is stored as received.
    fx.manager->updateTextCatagoryMaterial(received);
    const QJsonArray stored = fx.manager->document("text_material")
                                  .value("classlist").toArray().first().toObject().value("catagorylist").toArray();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).toObject(), (QJsonObject{{"catagoryId", 2}, {"parentId", 9}, {"name", "B"},
                                                   {"itemlist", QJsonArray{"b"}}, {"version", "5"}}));
    QCOMPARE(stored.at(1).toObject(), received.at(1).toObject());
    QCOMPARE(published.size(), 1);
    // The signal carries the list as received, without the items that the stored document keeps
    // for category 2.
    QCOMPARE(published.first().at(4).toJsonArray(), received);

    // An unknown class is published and stored nowhere.
    const QJsonObject before = fx.manager->document("text_material");
    fx.manager->updateTextCatagoryMaterial({QJsonObject{{"catagoryId", 4}, {"parentId", 99}}});
    QCOMPARE(fx.manager->document("text_material"), before);
    QCOMPARE(updates(published).last(), QString("text_material list new 0 1"));
}

// Follows one item list through its possible updates: first page, further page, equal page, page
// that is too long, new version and page of another category. It runs offline, so the pages given
// here are the only ones that arrive.
void tst_MaterialManager::itemPages()
{
    using namespace FakeCloudMaterials;
    Fixture fx(false);
    seedPictureClasses(*fx.manager);
    fx.manager->updateMaterialCache("texture", uncachedItems());
    // Puts this category on screen. Item pages of pictures are published only for the selected
    // category, as the last part of the test shows.
    fx.manager->selectMaterialCatagory("0", TextureClass, TextureCategory, 0, 0, 20);
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);

    fx.manager->updatePictureItemMaterial(page(TextureClass, TextureCategory, 0, 20));
    QJsonArray items = itemsOf(fx.manager->document("texture"), 0);
    // The first page brings 20 entries, but the list gets its full length of 45 at once. Positions
    // 20 to 44 are empty objects until their page arrives, so a view can show the final size from
    // the beginning.
    QCOMPARE(items.size(), ItemTotal);
    QCOMPARE(items.at(19).toObject().value("id").toString(), QString("m5-8-19"));
    QCOMPARE(items.at(20).toObject(), QJsonObject());
    QCOMPARE(updates(published), QStringList{"texture item new 0 45"});

    published.clear();
    fx.manager->updatePictureItemMaterial(page(TextureClass, TextureCategory, 20, 20));
    // A further page changes entries in place and reports each one separately, here positions 20
    // to 39, so a view keeps the rest as it is.
    QCOMPARE(published.size(), 20);
    QCOMPARE(updateText(published.first()), QString("texture item modify 20 1"));
    QCOMPARE(updateText(published.last()), QString("texture item modify 39 1"));

    published.clear();
    const QJsonObject before = fx.manager->document("texture");
    // The same page again must be recognised as equal entry by entry; publishing it would redraw
    // the view for nothing.
    fx.manager->updatePictureItemMaterial(page(TextureClass, TextureCategory, 20, 20));
    QVERIFY(published.isEmpty());
    QCOMPARE(fx.manager->document("texture"), before);

    // A page reaching past the cached end replaces the list instead of writing past it.
    QJsonObject overlong = page(TextureClass, TextureCategory, 40, 5);
    QJsonArray list = overlong.value("list").toArray();
    // The last regular page starts at 40 and has 5 entries. Five more would reach position 49,
    // beyond the 45 of the list.
    for (int i = 0; i < 5; ++i)
        list.append(QJsonObject{{"id", QString("extra%1").arg(i)}});
    overlong.insert("list", list);
    fx.manager->updatePictureItemMaterial(overlong);
    QCOMPARE(updates(published), QStringList{"texture item new 0 45"});
    items = itemsOf(fx.manager->document("texture"), 0);
    QCOMPARE(items.size(), ItemTotal);
    QCOMPARE(items.at(20).toObject(), QJsonObject());

    // A new version replaces the list; the other pages' entries are placeholders again.
    published.clear();
    fx.manager->updatePictureItemMaterial(page(TextureClass, TextureCategory, 0, 20));
    QJsonObject renewed = page(TextureClass, TextureCategory, 20, 20);
    renewed.insert("version", "4");
    // Version "4" differs from the stored one, so the entries of page 0 count as out of date and
    // become empty objects again; only positions 20 to 39 are filled.
    fx.manager->updatePictureItemMaterial(renewed);
    QCOMPARE(updates(published).last(), QString("texture item new 0 45"));
    items = itemsOf(fx.manager->document("texture"), 0);
    QCOMPARE(items.at(0).toObject(), QJsonObject());
    QCOMPARE(categoriesOf(fx.manager->document("texture")).first().toObject().value("version").toString(),
             QString("4"));

    // A category off screen is stored, not published.
    published.clear();
    fx.manager->updatePictureItemMaterial(page(TextureClass, TextureCategory + 1, 0, 20));
    QVERIFY(published.isEmpty());
    QCOMPARE(itemsOf(fx.manager->document("texture"), 1).size(), ItemTotal);
}

// Puzzle items need a further document with their layout. An item that already has "puzzleParams"
// is left alone, and for another one the document at "jsonPath" is fetched and stored in the item.
void tst_MaterialManager::puzzlePageAsksForParameters()
{
    Fixture fx(true);
    fx.fake.setReply("/puzzle/p1.json", FakeReply::json(R"({"id":"p1","cells":2})"));
    // The selection below also asks the service for the page; its list would replace the one
    // given here whenever it comes late.
    fx.fake.holdNext("/api/v2/material/getmateriallist");
    // The parameters are looked for in the class named "smart"; the list connects it with the
    // number 12 used by the page below.
    fx.manager->updateMaterialClassList("0", {QJsonObject{{"cid", 12}, {"ename", "smart"}}});
    fx.manager->updateMaterialCache(
        "smart", {{"classlist", QJsonObject{{"cid", 12}, {"ename", "smart"},
                                            {"catagorylist", QJsonArray{QJsonObject{{"catagoryId", 3}}}}}}});
    // "p0" brings its parameters along, so "p1" is the only item that gives a reason for a
    // request.
    const QJsonArray items{QJsonObject{{"id", "p0"}, {"puzzleParams", QJsonObject{{"cells", 1}}}},
                           QJsonObject{{"id", "p1"}, {"jsonPath", fx.fake.baseUrl() + "/puzzle/p1.json"}}};
    fx.manager->selectMaterialCatagory("0", 12, 3, 0, 0, 20);
    fx.manager->updatePictureItemMaterial(QJsonObject{{"cid", 12}, {"catagoryid", 3}, {"currentpage", 0},
                                                      {"totalcount", 2}, {"version", "1"}, {"list", items}});
    QVERIFY(fx.fake.waitForRequests("/puzzle/p1.json", 1, Wait));
    // The fetched document is stored whole, including its own "id", at the item's position in the
    // cached list.
    QTRY_COMPARE_WITH_TIMEOUT(itemsOf(fx.manager->document("smart"), 0).at(1).toObject().value("puzzleParams"),
                              QJsonValue(QJsonObject{{"id", "p1"}, {"cells", 2}}), Wait);
}

// A page that changes entries of a puzzle list asks for the changed entries' parameters,
// each once; the entries it keeps were asked for with the list (their answers failed here,
// so they still have none).
void tst_MaterialManager::puzzleMergeAsksOncePerItem()
{
    Fixture fx(true);
    fx.fake.holdNext("/api/v2/material/getmateriallist");
    fx.manager->updateMaterialClassList("0", {QJsonObject{{"cid", 12}, {"ename", "smart"}}});
    fx.manager->updateMaterialCache(
        "smart", {{"classlist", QJsonObject{{"cid", 12}, {"ename", "smart"},
                                            {"catagorylist", QJsonArray{QJsonObject{{"catagoryId", 3}}}}}}});
    const QStringList names{"p0", "p1", "p2", "q1", "q2"};
    // The error answers leave the items without parameters. A merge that simply asked for each
    // item lacking them would request "p0" twice.
    for (const QString &name : names)
        fx.fake.setReply("/puzzle/" + name + ".json", FakeReply::json(R"({"code":-1})", 404));
    const auto entry = [&fx](const QString &name) {
        return QJsonObject{{"id", name}, {"jsonPath", fx.fake.baseUrl() + "/puzzle/" + name + ".json"}};
    };
    const auto page = [](const QJsonArray &list) {
        return QJsonObject{{"cid", 12}, {"catagoryid", 3}, {"currentpage", 0},
                           {"totalcount", list.size()}, {"version", "1"}, {"list", list}};
    };
    fx.manager->selectMaterialCatagory("0", 12, 3, 0, 0, 20);
    fx.manager->updatePictureItemMaterial(page({entry("p0"), entry("p1"), entry("p2")}));
    // Waits until the first list has been asked for to its end, so that the requests after the
    // second page can only come from the merge.
    QVERIFY(fx.fake.waitForRequests("/puzzle/p2.json", 1, Wait));
    // "p0" is unchanged, while "q1" and "q2" take the places of "p1" and "p2". Two new requests
    // are expected, and each of the five names is counted once in the end.
    fx.manager->updatePictureItemMaterial(page({entry("p0"), entry("q1"), entry("q2")}));
    QVERIFY(fx.fake.waitForRequests("/puzzle/q2.json", 1, Wait));
    // Whatever else was asked arrives along with the last.
    QTest::qWait(300);
    for (const QString &name : names)
        QCOMPARE(fx.fake.requestsTo("/puzzle/" + name + ".json").size(), 1);
}

// Text pages follow the same merging as pictures, but their updates are published even if the
// category is not on screen, as no class is selected here.
void tst_MaterialManager::textPagesAndSearch()
{
    using namespace FakeCloudMaterials;
    Fixture fx(true);
    fx.manager->updateMaterialCache(
        "text_material",
        {{"classlist", QJsonArray{QJsonObject{{"cid", TextClass}, {"catagorylist", categories(TextClass)}}}}});
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    // Text pages are published whatever is on screen.
    fx.manager->updateTextItemMaterial(page(TextClass, TextureCategory, 0, 10));
    fx.manager->updateTextItemMaterial(page(TextClass, TextureCategory, 10, 10));
    // The first page replaces the list with one signal and the second one changes ten entries,
    // positions 10 to 19, which makes 11.
    QCOMPARE(published.size(), 11);
    QCOMPARE(updateText(published.first()), QString("text_material item new 0 45"));
    QCOMPARE(updateText(published.last()), QString("text_material item modify 19 1"));

    // A text search merged into a shorter stored result takes the whole list.
    published.clear();
    QJsonObject searchPage = page(TextClass, 0, 0, 10, "sun");
    searchPage.insert("materialtype", 1);
    fx.manager->updateSearchItemMaterial("1", searchPage);
    // A search result first clears the category list and then shows its items, so the two signals
    // must come in this order.
    QCOMPARE(updates(published), (QStringList{"text_material list new 0 0", "text_material item new 0 45"}));
}

// Selecting a class publishes what is cached and returns true only when the categories have to be
// asked for. The texture class has them cached; the other two classes do not.
void tst_MaterialManager::selectingClasses()
{
    using namespace FakeCloudMaterials;
    Fixture fx(true);
    seedPictureClasses(*fx.manager);
    fx.manager->updateMaterialCache("texture", cachedTexture());
    fx.manager->updateMaterialCache("text_material",
                                    {{"classlist", QJsonArray{QJsonObject{{"cid", TextClass}}}}});
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    QVERIFY(!fx.manager->selectMaterialClass("0", TextureClass, false));
    QCOMPARE(updates(published), QStringList{"texture list new 0 2"});
    QVERIFY(fx.manager->selectMaterialClass("0", ShapeClass, false));
    QVERIFY(fx.fake.waitForRequests("/api/v2/material/getcatagorylist", 1, Wait));
    // The first request already names the shape class, so selecting the cached texture class
    // before it has sent nothing.
    const FakeRequest sent = fx.fake.requestsTo("/api/v2/material/getcatagorylist").first();
    QCOMPARE(json(sent.body).value("cid").toInt(), ShapeClass);
    QCOMPARE(sent.queryValue("token"), Token);

    published.clear();
    QVERIFY(fx.manager->selectMaterialClass("1", TextClass, false));
    // A class without cached categories is published as an empty list right away, which clears the
    // previous class from the view while the answer is on its way.
    QCOMPARE(updates(published).first(), QString("text_material list new 0 0"));
    QVERIFY(fx.fake.waitForRequests("/api/v2/material/getcatagorylist", 2, Wait));
}

void tst_MaterialManager::selectingCatagoryRequests_data()
{
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<int>("requests");
    QTest::newRow("after the page arrived") << true << 1;
    QTest::newRow("before the page arrived") << false << 2;
}

// Selecting a category twice asks the server again only if the first page did not arrive. The
// cached list is published each time, without waiting for an answer.
void tst_MaterialManager::selectingCatagoryRequests()
{
    using namespace FakeCloudMaterials;
    QFETCH(bool, arrived);
    QFETCH(int, requests);
    Fixture fx(true);
    seedPictureClasses(*fx.manager);
    fx.manager->updateMaterialCache("texture", uncachedItems());
    const QString route = "/api/v2/material/getmateriallist";
    // A refusal with code 1 releases the requested positions, so the second selection finds them
    // free and sends the second request.
    if (!arrived)
        fx.fake.setReply(route, FakeReply::envelope(1, QJsonValue(), "busy"));
    fx.manager->selectMaterialCatagory("0", TextureClass, TextureCategory, 0, 0, 20);
    QVERIFY(fx.fake.waitForRequests(route, 1, Wait));
    if (arrived)
        QTRY_COMPARE_WITH_TIMEOUT(itemsOf(fx.manager->document("texture"), 0).size(), ItemTotal, Wait);
    else
        QTest::qWait(200);
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    fx.manager->selectMaterialCatagory("0", TextureClass, TextureCategory, 0, 0, 20);
    QCOMPARE(published.size(), 1);
    QTest::qWait(300);
    QCOMPARE(fx.fake.requestsTo(route).size(), requests);
    if (arrived) {
        // Half an hour later the positions are asked for again.
        fx.time += HalfHour + 1;
        fx.manager->removeExpiredTasks();
        fx.manager->selectMaterialCatagory("0", TextureClass, TextureCategory, 0, 0, 20);
        QVERIFY(fx.fake.waitForRequests(route, 2, Wait));
    }

    // A position whose category has another id publishes nothing.
    published.clear();
    // The category number belongs to position 0 but position 1 is given. Both have to agree, which
    // protects a view from being filled with the items of another category after the list has
    // changed.
    fx.manager->selectMaterialCatagory("0", TextureClass, TextureCategory, 1, 0, 20);
    QVERIFY(published.isEmpty());
}

// A search replaces the category view with its results, keeps them for further requests with the
// same word, and gives way to the categories when the word is empty.
void tst_MaterialManager::searching()
{
    using namespace FakeCloudMaterials;
    const QString route = "/api/v2/material/getmateriallist";
    {
        // The offline fixture lives in a block of its own, since two fixtures at once would share
        // the settings and the application instance.
        Fixture offline(false);
        seedPictureClasses(*offline.manager);
        QSignalSpy published(offline.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
        offline.manager->searchMaterialList("0", TextureClass, "sun", 0, 20);
        QTest::qWait(100);
        QVERIFY(published.isEmpty());
        QCOMPARE(offline.fake.requestsTo(route).size(), 0);
    }
    Fixture fx(true);
    seedPictureClasses(*fx.manager);
    fx.manager->updateMaterialCache("texture", uncachedItems());
    fx.manager->selectMaterialCatagory("0", TextureClass, TextureCategory, 0, 0, 20);
    QVERIFY(fx.fake.waitForRequests(route, 1, Wait));
    // The page of the selected category must have arrived before the spy is created; its signals
    // could otherwise be taken for search results.
    QTRY_COMPARE_WITH_TIMEOUT(itemsOf(fx.manager->document("texture"), 0).size(), ItemTotal, Wait);
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    fx.manager->searchMaterialList("0", TextureClass, "sun", 0, 20);
    QVERIFY(fx.fake.waitForRequests(route, 2, Wait));
    QCOMPARE(fx.fake.requestsTo(route).last().body.contains("sun"), true);
    QTRY_VERIFY_WITH_TIMEOUT(updates(published).contains("texture item new 0 45"), Wait);
    QVERIFY(updates(published).contains("texture list new 0 0"));

    // The same key republishes the stored result.
    published.clear();
    fx.manager->searchMaterialList("0", TextureClass, "sun", 20, 20);
    // The stored result has its full length of 45 already, so it is published immediately, before
    // an answer for the entries from 20 on can arrive.
    QCOMPARE(updates(published).first(), QString("texture item new 0 45"));

    // An empty key brings the categories back.
    published.clear();
    fx.manager->searchMaterialList("0", TextureClass, QString(), 0, 20);
    QCOMPARE(updates(published), QStringList{"texture list new 0 2"});
}

// The key decides which list is refreshed: an unknown key asks for the class lists, a known class
// for its categories, and "new_create" for the canvas presets, which use another route.
void tst_MaterialManager::updateChecks()
{
    using namespace FakeCloudMaterials;
    Fixture fx(true);
    seedPictureClasses(*fx.manager);
    fx.manager->updateMaterialCache("texture", cachedTexture());
    fx.manager->onNotifyCheckUpdate("unlisted");
    QVERIFY(fx.fake.waitForRequests("/api/v2/material/getclasslist", 1, Wait));
    fx.manager->onNotifyCheckUpdate("texture");
    QVERIFY(fx.fake.waitForRequests("/api/v2/material/getcatagorylist", 1, Wait));
    fx.manager->onNotifyCheckUpdate("new_create");
    QVERIFY(fx.fake.waitForRequests("/api/v1/canvas/info", 1, Wait));
    const FakeRequest canvas = fx.fake.requestsTo("/api/v1/canvas/info").first();
    QVERIFY(canvas.raw().contains("31"));
}

void tst_MaterialManager::refreshAndVariants()
{
    Fixture fx(false);
    seedPictureClasses(*fx.manager);
    QJsonObject document = cachedTexture();
    QJsonObject classObject = document.value("classlist").toObject();
    QJsonArray categories = classObject.value("catagorylist").toArray();
    QJsonObject first = categories.first().toObject();
    // Item "a" stands at position 0. Item "b" at position 1 has one variant, "b1", in a list of
    // its own, which is shown only after "b" has been opened.
    first.insert("itemlist", QJsonArray{QJsonObject{{"id", "a"}},
                                        QJsonObject{{"id", "b"}, {"subList", QJsonArray{QJsonObject{{"id", "b1"}}}}}});
    // The nested values are copies, so each level is put back into the next outer one, from the
    // category up to the document. Leaving out one step would lose the change.
    categories.replace(0, first);
    classObject.insert("catagorylist", categories);
    document.insert("classlist", classObject);
    fx.manager->updateMaterialCache("texture", document);
    fx.manager->selectMaterialCatagory("0", 5, 8, 0, 0, 20);
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    // After a download the manager is told only the item's name and has to find its place itself.
    // A name that is not in the cache has no effect.
    fx.manager->refreshDownloadedMaterial("nope");
    QVERIFY(published.isEmpty());
    fx.manager->refreshDownloadedMaterial("a");
    QCOMPARE(updates(published), QStringList{"texture item modify 0 1"});
    published.clear();
    // A variant of an item that is not open publishes nothing; once open it does.
    fx.manager->refreshDownloadedMaterial("b1");
    QVERIFY(published.isEmpty());
    // The arguments are the category position and the item position. Opening "b" publishes its
    // variants as a new item list, and the index 0 reported afterwards refers to that list.
    fx.manager->selectMaterialItemMore("texture", 0, 1);
    fx.manager->refreshDownloadedMaterial("b1");
    QCOMPARE(updates(published), (QStringList{"texture item new 0 1", "texture item modify 0 1"}));
    published.clear();
    // There is no item at position 9. An empty list is published, so the variants of the previous
    // item do not remain on screen.
    fx.manager->selectMaterialItemMore("texture", 0, 9);
    QCOMPARE(updates(published), QStringList{"texture item new 0 0"});
}

namespace {
// The "new_create" document of the installation, current, with the worker running.
void openPresets(Fixture &fx, QSizeF screen, qreal ratio)
{
    // Captures copies, because the manager keeps the function after this helper has returned. A
    // fixed size makes the results independent of the display the test runs on.
    fx.manager->setScreenSource([screen, ratio] { return CPeMaterialManage::ScreenMetrics{screen, ratio}; });
    fx.manager->loadMaterialCache("new_create", "1");
    fx.manager->startManage();
}

// Finds the group by its code, as the names are translated and the positions may vary. An unknown
// code or a document not yet loaded gives an empty list.
QJsonArray presetGroup(const CPeMaterialManage &manager, const QString &code)
{
    for (const QJsonValue &group : manager.document("new_create").value("model").toArray())
        if (group.toObject().value("code").toString() == code)
            return group.toObject().value("list").toArray();
    return {};
}

QJsonArray recentList(const CPeMaterialManage &manager)
{
    return presetGroup(manager, "recent_used");
}

// Collects one property of each preset as text. The detour through QVariant turns numbers into
// text as well, so a width of 640 reads "640" and a missing property gives an empty string.
QStringList field(const QJsonArray &presets, const QString &name)
{
    QStringList values;
    for (const QJsonValue &preset : presets)
        values << preset.toObject().value(name).toVariant().toString();
    return values;
}

// A preset as compact JSON text, the form in which addToUserRecentUsed() takes it. The defaults
// make two calls with equal sizes equal in colour and resolution as well.
QString preset(int w, int h, const QString &bg = "white", int dpi = 72)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"name", "p"}, {"w", w}, {"h", h}, {"dpi", dpi},
                                                       {"bgColor", bg}, {"code", "user_defined"}})
                                 .toJson(QJsonDocument::Compact));
}
} // namespace

void tst_MaterialManager::newCanvasBuiltinPresets_data()
{
    QTest::addColumn<QSize>("clipboard");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("descs");
    // The invalid QSize means that no picture is put on the clipboard. The screen entry is in real
    // pixels: 1280*800 at a ratio of 2 gives 2560*1600.
    QTest::newRow("empty clipboard") << QSize() << QStringList{"default_screen", "primary_screen"}
                                     << QStringList{"1024*1024pixel@72dpi", "2560*1600pixel@72dpi"};
    QTest::newRow("clipboard picture")
        << QSize(300, 200) << QStringList{"clipboard_image", "default_screen", "primary_screen"}
        << QStringList{"300*200pixel@72dpi", "1024*1024pixel@72dpi", "2560*1600pixel@72dpi"};
}

// Opening the recent group adds entries computed at that moment: the default size, the size of the
// screen and, if there is a picture on the clipboard, its size. They are renewed on each selection
// and must not pile up.
void tst_MaterialManager::newCanvasBuiltinPresets()
{
    QFETCH(QSize, clipboard);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, descs);
    Fixture fx(false);
    CreateFramework(0);
    QGuiApplication::clipboard()->clear();
    if (clipboard.isValid()) {
        QImage picture(clipboard, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
    }
    qreal ratio = 2.0;
    // Captures the ratio by reference, so changing the variable later has the same effect as
    // moving to another screen. The variable therefore has to live as long as the function is
    // used.
    fx.manager->setScreenSource([&ratio] { return CPeMaterialManage::ScreenMetrics{QSizeF(1280, 800), ratio}; });
    fx.manager->loadMaterialCache("new_create", "1");
    fx.manager->startManage();
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    fx.manager->selectMaterialList("new_create", 0);
    QJsonArray list = recentList(*fx.manager);
    QCOMPARE(field(list, "code"), codes);
    QCOMPARE(field(list, "desc"), descs);
    const QJsonObject screen = list.at(codes.indexOf("primary_screen")).toObject();
    QCOMPARE(screen.value("w").toDouble(), 2560.0);
    QCOMPARE(screen.value("name").toString(), CVDTranslator::GetInstance()->getString("IDS_SCREEN_SIZE", "Screen Size"));
    // With a picture on the clipboard its entry comes first and has a colour mode. Without one,
    // the default size is first and has none.
    QCOMPARE(list.first().toObject().value("colorMode").toString(), QString(clipboard.isValid() ? "RGB" : ""));
    // The dialog's list is headed by the default and the screen size wherever they stand.
    const QJsonArray shown = published.last().at(4).toJsonArray();
    QCOMPARE(field(shown, "code").mid(0, 2), (QStringList{"default_screen", "primary_screen"}));
    QCOMPARE(shown.size(), codes.size());

    // Another ratio replaces the screen size at the head; the clipboard follows the clipboard.
    ratio = 1.0;
    QGuiApplication::clipboard()->clear();
    fx.manager->selectMaterialList("new_create", 0);
    list = recentList(*fx.manager);
    // The new screen entry replaces the old one and moves in front of the default size, and the
    // entry for the cleared clipboard is gone. With a ratio of 1 the size is 1280*800.
    QCOMPARE(field(list, "code"), (QStringList{"primary_screen", "default_screen"}));
    QCOMPARE(field(list, "desc").first(), QString("1280*800pixel@72dpi"));
    ReleaseFramework();
}

void tst_MaterialManager::newCanvasPresetsReadAfterAsked()
{
    // The dialog may ask before the worker has read the kept list; it must not stay empty.
    Fixture fx(false);
    fx.fake.resetRoutes(); // no list from the server: the kept one is all the dialog gets
    CreateFramework(0);
    QGuiApplication::clipboard()->clear();
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    fx.manager->startManage();
    fx.manager->selectMaterialList("new_create", 0);
    QVERIFY(fx.manager->document("new_create").isEmpty());
    // Looks for an item list with at least one entry among the published signals. The first
    // selection may publish an empty one, which must not be taken for the result.
    const auto shownItems = [&published] {
        for (const QList<QVariant> &call : qAsConst(published))
            if (call.at(1).toString() == QLatin1String("item") && !call.at(4).toJsonArray().isEmpty())
                return true;
        return false;
    };
    // No second selection is made, so the manager itself has to publish the presets again once the
    // worker has loaded them.
    QTRY_VERIFY(shownItems());
    ReleaseFramework();
}

// Checks the rules for the recent presets: the newest comes first, equal ones are not repeated,
// the list is limited to 32 entries, and it is saved with the document.
void tst_MaterialManager::newCanvasRecentPresets()
{
    Fixture fx(false);
    CreateFramework(0);
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(picture);
    openPresets(fx, QSizeF(1280, 800), 1.0);
    fx.manager->selectMaterialList("new_create", 0);
    fx.manager->addToUserRecentUsed(preset(800, 600));
    fx.manager->addToUserRecentUsed(preset(640, 480));
    // The two added presets stand in front, latest first, followed by the clipboard size 300, the
    // default 1024 and the screen width 1280.
    QCOMPARE(field(recentList(*fx.manager), "w"),
             (QStringList{"640", "800", "300", "1024", "1280"}));
    // Equal in colour, size and resolution: moved to the head. The clipboard's size: both kept.
    fx.manager->addToUserRecentUsed(preset(800, 600));
    fx.manager->addToUserRecentUsed(preset(300, 200));
    QCOMPARE(field(recentList(*fx.manager), "w"), (QStringList{"300", "800", "640", "300", "1024", "1280"}));
    QCOMPARE(field(recentList(*fx.manager), "code").at(3), QString("clipboard_image"));
    // Size and resolution equal an existing preset but the background differs, so it is a new
    // entry and the count goes from 6 to 7.
    fx.manager->addToUserRecentUsed(preset(800, 600, "transparent"));
    QCOMPARE(recentList(*fx.manager).size(), 7);
    fx.manager->addToUserRecentUsed("not json");
    QCOMPARE(recentList(*fx.manager).size(), 7);

    // Each width is used once, so no addition is merged with an earlier one. From 7 entries, 25
    // more widths, 2000 to 2024, reach the limit of 32; the loop depends on each call adding one.
    for (int i = 0; recentList(*fx.manager).size() < 32; ++i)
        fx.manager->addToUserRecentUsed(preset(2000 + i, 10));
    const QString last = field(recentList(*fx.manager), "w").last();
    fx.manager->addToUserRecentUsed(preset(5000, 10));
    const QJsonArray full = recentList(*fx.manager);
    QCOMPARE(full.size(), 32);
    QCOMPARE(full.first().toObject().value("w").toInt(), 5000);
    // The new preset came in at the head, so an entry had to leave to keep the limit, and the
    // former last entry no longer ends the list.
    QVERIFY(field(full, "w").last() != last);

    // The additions are saved with the document.
    fx.manager->stopManage();
    QFile saved(fx.root() + "new_create/new_create.json");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(json(saved.readAll()).value("model").toArray().first().toObject().value("list").toArray().size(), 32);
    QGuiApplication::clipboard()->clear();
    ReleaseFramework();
}

void tst_MaterialManager::newCanvasFavorites_data()
{
    QTest::addColumn<QJsonValue>("w");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("desc");
    QTest::newRow("inch") << QJsonValue(8) << "inch" << "8*10inch@300dpi";
    // Sizes are read as whole numbers. A JSON value with a fraction such as 8.5 does not convert
    // and gives 0 instead of being rounded.
    QTest::newRow("fraction reads 0") << QJsonValue(8.5) << "inch" << "0*10inch@300dpi";
    // The description spells the unit out while the item keeps the short form. A unit that is not
    // known, such as "cm" below, is left out of the description but is kept in the item.
    QTest::newRow("millimetre") << QJsonValue(210) << "mm" << "210*10millimeter@300dpi";
    QTest::newRow("unknown unit") << QJsonValue(1) << "cm" << "1*10@300dpi";
}

// Favourites from the server get a description and a translated name and replace the content of
// their group. The reply slot is called directly, so the fixture can stay offline.
void tst_MaterialManager::newCanvasFavorites()
{
    QFETCH(QJsonValue, w);
    QFETCH(QString, unit);
    QFETCH(QString, desc);
    Fixture fx(false);
    openPresets(fx, QSizeF(100, 100), 1.0);
    fx.manager->selectMaterialList("new_create", 0);
    // Created after the selection, so that the two signals compared below are those caused by the
    // reply.
    QSignalSpy published(fx.manager.get(), &CPeMaterialManage::notifyUpdateMaterialModel);
    fx.manager->onReplyUserFavoriteList(0, QJsonArray{QJsonObject{{"w", w}, {"h", 10}, {"dpi", 300},
                                                                  {"sizeUnit", unit}}});
    auto favorites = [&] { return presetGroup(*fx.manager, "user_favorite"); };
    QCOMPARE(field(favorites(), "desc"), QStringList{desc});
    QCOMPARE(favorites().first().toObject().value("sizeUnit").toString(), unit);
    QCOMPARE(favorites().first().toObject().value("name").toString(),
             CVDTranslator::GetInstance()->getString("IDS_MODEL_FAVORITE_PICTURE", "net favorite"));
    // The group names, then the first group's presets.
    const QJsonArray groups = fx.manager->document("new_create").value("model").toArray();
    // The recent group is still the one on screen, so its presets are published after the group
    // list, not the favourites that have just changed.
    QCOMPARE(updates(published),
             (QStringList{QString("new_create list new 0 %1").arg(groups.size()),
                          QString("new_create item new 0 %1").arg(groups.first().toObject().value("list").toArray().size())}));

    // A failed reply changes nothing; an empty one keeps the favourites and still saves.
    fx.manager->onReplyUserFavoriteList(1, QJsonArray());
    fx.manager->onReplyUserFavoriteList(0, QJsonArray());
    QCOMPARE(field(favorites(), "desc"), QStringList{desc});
    fx.manager->stopManage();
    // The manager ran offline, hence the plain file. It also shows that the changed document was
    // saved without a further call.
    QVERIFY(QFile::exists(fx.root() + "new_create/new_create.json"));
}

// BoxWindow is a widget, so the generated main function has to create a full application object.
// The moc output is included below because classes with Q_OBJECT are defined in a source file and
// not in a header.
QTEST_MAIN(tst_MaterialManager)
#include "tst_materialmanager.moc"
