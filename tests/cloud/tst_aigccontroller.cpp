/*
 * Drives the application's CAIGCController against a local fake of the cloud service and checks
 * what it sends, stores and reports. A test sets the fake's replies, calls the controller, waits
 * for a signal or a script callback, and then compares the list models, the pending records and
 * the requests the fake kept. The application instance and its controller live for the whole run,
 * so rows, styles and pending records carry over from test to test; init() resets only the fake
 * and the window stub. Dialogs, message boxes and polling ticks are supplied by the tests, so
 * nothing waits for a user or a timer.
 */
#include "CAIGCBaseInfo.h"
#include "MessageBoxes.h"
#include "CAIGCController.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CloudTestSupport.h"
#include "FileDialogs.h"
#include "Framework.h"
#include "IFramework.h"

#include <QtTest>

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Upper limit in milliseconds for one wait. The waits end as soon as their condition holds, so
// only a failing test takes this long.
constexpr int AigcWait = 8000;
// Routes are bare paths, by which the fake picks its reply and files its requests; served() puts
// the base address in front where a full URL is needed.
const QString TextRoute = QStringLiteral("/api/v2/tool/ai/textgetimg");
const QString StyleRoute = QStringLiteral("/api/v2/tool/ai/style/queryall");
const QString RandomRoute = QStringLiteral("/api/v2/tool/ai/template/random");
const QString AigcListRoute = QStringLiteral("/api/v4/tool/aigc/sd/getusergclist");
const QString AigcDetailsRoute = QStringLiteral("/api/v4/tool/aigc/sd/getbygcid");
const QString DeleteRoute = QStringLiteral("/api/v4/tool/aigc/sd/deletegc");
const QString StartRoute = QStringLiteral("/api/v1/aigc/motioncomics/generate");
// Not a playable video: the tests only compare the saved file with these bytes.
const QByteArray VideoBytes = "served video bytes";

// One entry of the list answer. The controller is expected to keep a record of status 0 as pending
// and one of status 2 as finished. By the time an address reaches the model, %BASE% has become the
// fake's base address.
QJsonObject record(const QString &id, int status)
{
    return {{"id", id}, {"handletype", "gcmotionimg"}, {"surl", "%BASE%/c/" + id + ".png"}, {"status", status}};
}

// currPage is what the reply claims, whatever page was asked for, and totalPage stays at 2 however
// few records are given.
FakeReply page(int currPage, const QJsonArray &records)
{
    return FakeReply::envelope(0, QJsonObject{{"list", records}, {"currPage", currPage}, {"totalPage", 2}});
}

// The answer about a single record. Style and prompt sit inside value objects, and the controller
// is expected to put the bare texts "ink" and "waves" into the row. Without videos the photo list
// is an empty array.
FakeReply details(int status, const QJsonArray &videos = {})
{
    return FakeReply::envelope(
        0, QJsonObject{{"surl", "%BASE%/c/cover.png"},
                       {"status", status},
                       {"aigcparams", QJsonObject{{"style", QJsonObject{{"value", "ink"}}},
                                                  {"prompt", QJsonObject{{"value", "waves"}}},
                                                  {"refimage", QJsonArray{QJsonObject{{"fileurl", "%BASE%/r.png"}}}}}},
                       {"spacealbumphotolist", videos}});
}

// The suffix of the name picks the file format. A failed save gives an empty path instead of one
// that names no file.
QString writePicture(const QString &folder, const QString &name, const QSize &size, const QColor &colour = Qt::red)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = folder + QLatin1Char('/') + name;
    return picture.save(path) ? path : QString();
}

} // namespace

// Stands in for the main window: what the controller asks of it.
class WindowStub : public QWidget
{
    Q_OBJECT

public:
    // The answer of getDialogVisible. While it is true, a finished video must not raise the toast.
    bool pageVisible = false;
    // One entry for each showDialog call, as name, modal, x, y, width, height, top. The second
    // string argument is not kept, so the geometry sits at positions 2 to 5.
    QList<QVariantList> dialogs;
    QStringList messages;

    // Q_INVOKABLE makes these methods callable by name through the meta-object. Such a call is
    // matched by name and argument types at run time, so a changed parameter would still compile
    // and then fail to be found.
    Q_INVOKABLE bool getDialogVisible(const QString &) { return pageVisible; }
    Q_INVOKABLE bool showDialog(const QString &qmlName, const QString &, bool modal, int x, int y, int width,
                                int height, bool top)
    {
        dialogs << QVariantList{qmlName, modal, x, y, width, height, top};
        return true;
    }
    // Warnings are kept as title|text; any other box as "other".
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        // Buttons and icon must both match, so a warning that also offers a choice is kept as
        // "other" and fails the tests that look for a plain warning.
        const bool warning = box.buttons == CVDMsgBox::ButtonsOk && box.icon == CVDMsgBox::IconWarning;
        messages << (warning ? box.title + '|' + box.text : QStringLiteral("other"));
        return 0;
    }};
    // Does nothing and records nothing: expiredLoginIsSilent judges by the callback's answers
    // instead.
    Q_INVOKABLE void doSolveTokenExpired() {}
};

// A QML receiver: an object owned by a JS engine and a callback that keeps its answers.
struct JsReceiver {
    // Declared first and therefore destroyed last, so that the two script values below are
    // released while their engine still exists.
    QJSEngine engine;
    QObject *object = new QObject; // the engine's, through the wrapper
    QJSValue wrapper;
    QJSValue callback;

    JsReceiver()
    {
        // Wrapping ties the object to this engine, which a plain QObject lacks, and hands it over
        // to the engine as long as it has no parent. Giving it a parent, as one test does, makes
        // it outlive the engine.
        wrapper = engine.newQObject(object);
        // The script's value is its last expression, the function. The array is a global of the
        // engine, so that answers() can find it by name.
        callback = engine.evaluate("var answers = []; (function(v) { answers.push(v); })");
    }
    // Reads the array afresh at each call, so the QTRY macros can poll it while the event loop
    // runs.
    QVariantList answers() { return engine.globalObject().property("answers").toVariant().toList(); }
};

// Qt Test runs the private slots in the order they are declared, calls init() before each test and
// each data row, and takes a test's rows from the slot of the same name ending in _data.
class TestAigcController : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and reset in cleanupTestCase, so the application instance and the
    // settings are released while m_window still exists.
    std::unique_ptr<CloudFixture> m_cloud;
    WindowStub m_window;

    // Looked up at each call, so that no pointer is kept beyond the release of the application
    // instance.
    CAIGCController *controller() const { return CVDAppInstance::GetInstance()->getAIGCController(); }
    CObjectListModel *records() const
    {
        // The cast is unchecked and holds only as long as the getter hands out a CObjectListModel.
        return static_cast<CObjectListModel *>(controller()->getAIGCImageToVideoRecords());
    }
    // The tests append file names directly, so the folder is expected to end in a separator.
    QString temp() const { return CAIGCController::tempFolder(); }
    QString served(const QString &path) const { return m_cloud->fake.baseUrl() + path; }

    // Lists the first page as the fake answers it and waits for the answer.
    void listFirstPage()
    {
        // The receiver dies with this function, and answers for a dead receiver are dropped, so
        // the wait has to happen here. Callers set the reply of AigcListRoute first and rely on
        // the rows being in the model afterwards.
        JsReceiver receiver;
        controller()->getUserAIGCRecordsList({{"aiType", 5}, {"pageSize", 12}, {"currentPage", 1}}, receiver.object,
                                             receiver.callback);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.answers().size(), 1, AigcWait);
    }

private slots:
    void initTestCase()
    {
        // The order matters: the fixture points the settings at the fake before init() runs, and
        // its constructor installs a window of its own, so the stub can only take that place
        // afterwards.
        m_cloud = std::make_unique<CloudFixture>();
        CVDAppInstance::GetInstance()->init();
        CVDAppInstance::GetInstance()->setMainWindow(&m_window);
        QVERIFY(controller());
        // The tests tick the polling themselves.
        constexpr int Hour = 3600000;
        // With an hour's interval the timers can be seen as active without firing during the run.
        controller()->setPollingIntervals(Hour, Hour);
    }

    void cleanupTestCase()
    {
        // A test that fails early leaves its answerer installed, and that lambda refers to locals
        // which are gone; an empty one takes its place.
        FileDialogs::setAnswerer({});
        m_cloud.reset();
    }

    void init()
    {
        // Request counts start from zero in each data row. The controller keeps its state, so
        // tests list a page of their own or compare with a snapshot taken beforehand.
        m_cloud->fake.resetRoutes();
        m_cloud->fake.clearRequests();
        m_window.dialogs.clear();
        m_window.messages.clear();
        m_window.pageVisible = false;
    }

    void styleListsByGroup()
    {
        CAIGCController *c = controller();
        QSignalSpy styled(c, &CAIGCController::styleChanged);
        auto answer = [this](const QJsonArray &categories) {
            m_cloud->fake.setReply(StyleRoute, FakeReply::envelope(0, QJsonObject{{"list", categories}}));
        };
        // The second type is the number 7, which the model has to give back as the text "7". Its
        // empty style list must not cost the category its row.
        const QJsonArray two{QJsonObject{{"type", "paint"}, {"list", QJsonArray{QJsonObject{{"ename", "oil"}}}}},
                             QJsonObject{{"type", 7}, {"list", QJsonArray()}}};
        auto *turbo = static_cast<CObjectListModel *>(c->getAIGCStyleModelTurbo());
        auto *general = static_cast<CObjectListModel *>(c->getAIGCStyleModel());
        answer(two);
        c->doGetAIGCStyleList(QStringLiteral("turbo"));
        QTRY_COMPARE_WITH_TIMEOUT(turbo->length(), 2, AigcWait);
        QCOMPARE(turbo->get(1, "type").toString(), QString("7"));
        QCOMPARE(turbo->get(0, "list").toList().first().toMap().value("ename").toString(), QString("oil"));
        // An answer for the turbo group must leave the general group alone: no flag, no signal, no
        // rows. The general model is still empty because this is the first test to ask for styles.
        QVERIFY(!c->getBStyle());
        QCOMPARE(styled.size(), 0);
        QCOMPARE(general->length(), 0);

        // Without an argument the general group is asked for. The fake's count of 2 includes the
        // turbo request before it.
        c->doGetAIGCStyleList();
        QVERIFY(m_cloud->fake.waitForRequests(StyleRoute, 2, AigcWait));
        QTRY_COMPARE_WITH_TIMEOUT(styled.size(), 1, AigcWait);
        QVERIFY(c->getBStyle());
        QCOMPARE(general->length(), 2);
        QCOMPARE(m_cloud->fake.requestsTo(StyleRoute).last().queryValue("modelgroup"), QString("inkvane"));

        // A failure and a list that is no array change nothing; an empty array empties.
        m_cloud->fake.setReply(StyleRoute, FakeReply::envelope(3, QJsonValue(), "busy"));
        c->doGetAIGCStyleList(QStringLiteral("turbo"));
        m_cloud->fake.setReply(StyleRoute, FakeReply::envelope(0, QJsonObject{{"list", "oil"}}));
        c->doGetAIGCStyleList(QStringLiteral("turbo"));
        // Four counts the two earlier requests as well. The wait only shows that the requests
        // reached the fake; the pause then gives the controller time to read the answers before
        // the unchanged rows are checked.
        QVERIFY(m_cloud->fake.waitForRequests(StyleRoute, 4, AigcWait));
        QTest::qWait(100);
        QCOMPARE(turbo->length(), 2);
        answer({});
        c->doGetAIGCStyleList(QStringLiteral("turbo"));
        QTRY_COMPARE_WITH_TIMEOUT(turbo->length(), 0, AigcWait);
        // Still the one signal from the general list: no turbo answer, good or bad, adds another.
        QCOMPARE(styled.size(), 1);
    }

    void pictureSeries_data()
    {
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QList<int>>("codes"); // the fake's answers, in order
        QTest::addColumn<int>("requests");
        QTest::newRow("two, both made") << QVariant("2") << QList<int>{0, 0} << 2;
        // A failure ends the series, so three wanted pictures lead to a single request.
        QTest::newRow("three, the first fails") << QVariant("3") << QList<int>{5} << 1;
        // A count that is missing, negative or unreadable must still give one picture, not none
        // and not an endless series.
        QTest::newRow("no count") << QVariant() << QList<int>{0} << 1;
        QTest::newRow("minus one") << QVariant("-1") << QList<int>{0} << 1;
        QTest::newRow("not a number") << QVariant("many") << QList<int>{0} << 1;
    }

    void pictureSeries()
    {
        QFETCH(QVariant, count);
        QFETCH(QList<int>, codes);
        QFETCH(int, requests);
        QList<FakeReply> replies;
        for (int code : codes) {
            replies << (code == 0 ? FakeReply::envelope(0, QJsonObject{{"url", "%BASE%/result/generated.png"}})
                                  : FakeReply::envelope(code, QJsonValue(), "the service is busy"));
        }
        // Replies are served in the order of the requests, so codes.at(i) belongs to request i.
        m_cloud->fake.queueReplies(TextRoute, replies);
        CAIGCController *c = controller();
        QStringList order;
        // The controller outlives this function: the connections end with it, whatever fails.
        auto scope = std::make_unique<QObject>();
        // Both signals write into one list, which makes their order checkable: the stop has to
        // come after the last picture.
        connect(c, &CAIGCController::replyAIGCTxtGenerateImg, scope.get(),
                [&order](int code, const QJsonObject &) { order << (code == 0 ? "made" : "failed"); });
        connect(c, &CAIGCController::notifyGenerateImgStop, scope.get(),
                [&order](int progress) { order << "stop " + QString::number(progress); });
        // For the row without a count the key is left out altogether instead of being sent with an
        // empty value.
        QVariantMap params{{"prompt", "sea"}};
        if (count.isValid())
            params.insert("generate_number", count);
        c->doAIGCTxtGenerateImg(params);
        QTRY_VERIFY_WITH_TIMEOUT(order.contains("stop 100"), AigcWait);
        // A surplus picture or a second stop would come after the first stop, so it gets a moment
        // to show up.
        QTest::qWait(100);
        scope.reset();
        QCOMPARE(m_cloud->fake.requestsTo(TextRoute).size(), requests);
        // Two good replies give made, made, stop 100; the failing series gives failed, stop 100.
        QStringList expected;
        for (int i = 0; i < requests; ++i)
            expected << (codes.at(i) == 0 ? "made" : "failed");
        expected << "stop 100";
        QCOMPARE(order, expected);
        // The failing series ends with two of its three pictures never asked for, and they must
        // not stay counted into the next series.
        QCOMPARE(c->remainingPictures(), 0);
    }

    void randomParameters()
    {
        CAIGCController *c = controller();
        // steps is a text and guidance_scale a fraction on purpose. Both are expected to read as
        // 0, as QJsonValue::toInt does for anything but a whole number, while the plain integers
        // arrive unchanged.
        m_cloud->fake.setReply(RandomRoute,
                               FakeReply::envelope(0, QJsonObject{{"width", 640}, {"height", 384}, {"seed", 42},
                                                                  {"steps", "20"}, {"guidance_scale", 7.5},
                                                                  {"prompt", "a lighthouse"}, {"sampler", "euler"}}));
        QSignalSpy notice(c, &CAIGCController::aigcRandomNotifiUpParameter);
        QSignalSpy guidance(c->getAIGCRandom(), &CAIGCBaseInfo::guidanceScaleChanged);
        c->doGetAIGCRandom(2);
        QTRY_COMPARE_WITH_TIMEOUT(notice.size(), 1, AigcWait);
        // The argument of the request comes back with the notification.
        QCOMPARE(notice.first().first().toInt(), 2);
        CAIGCBaseInfo *info = c->getAIGCRandom();
        QCOMPARE(info->getWidth(), 640);
        QCOMPARE(info->getSeed(), 42);
        QCOMPARE(info->getSteps(), 0);
        QCOMPARE(info->getGuidanceScale(), 0);
        QCOMPARE(guidance.size(), 1);
        QCOMPARE(info->getPrompt(), QString("a lighthouse"));

        // A failure is passed on as a message only: the width of the earlier answer stays, and no
        // second notification is sent.
        m_cloud->fake.setReply(RandomRoute, FakeReply::envelope(4, QJsonValue(), "no templates"));
        QSignalSpy message(c, &CAIGCController::notifyMessage);
        c->doGetAIGCRandom(1);
        QTRY_COMPARE_WITH_TIMEOUT(message.size(), 1, AigcWait);
        QCOMPARE(message.first().first().toString(), QString("no templates"));
        QCOMPARE(info->getWidth(), 640);
        QCOMPARE(notice.size(), 1);
    }

    void serverParameters()
    {
        // A controller of its own: its lists start empty.
        CAIGCController c;
        QCOMPARE(c.getAiModeList(), QStringList());
        QSignalSpy changed(&c, &CAIGCController::aiModeListChanged);
        // An empty answer must not announce a change.
        c.onQueryParamByName(0, QJsonArray());
        QCOMPARE(changed.size(), 0);
        // instruct selects the parameter. The text "60" becomes the number 60, while "x" is no
        // number and reads as 0. After this answer the mode list holds ddim, although neither
        // entry names a mode.
        c.onQueryParamByName(0, QJsonArray{QJsonObject{{"name", "aiparam"}, {"instruct", "mindenoisingflux"}, {"value", "60"}},
                                           QJsonObject{{"name", "aiparam"}, {"instruct", "maxdenoisingflux"}, {"value", "x"}}});
        QCOMPARE(c.getFineModeDenoisingMinValue(), 60);
        QCOMPARE(c.getFineModeDenoisingMaxValue(), 0);
        QCOMPARE(c.getAiModeList(), QStringList{"ddim"});
        // The name is compared with its case: euler joins the list behind ddim, and the entry
        // under AI_MODEL is passed over.
        c.onQueryParamByName(0, QJsonArray{QJsonObject{{"name", "ai_model"}, {"value", "euler"}},
                                           QJsonObject{{"name", "AI_MODEL"}, {"value", "dpm"}}});
        // A failed query neither adds a mode nor takes one away.
        c.onQueryParamByName(-1, QJsonArray());
        QCOMPARE(c.getAiModeList(), (QStringList{"ddim", "euler"}));
        QCOMPARE(changed.size(), 3);
    }

    // The editing page's controller sends each queued kind by its own road; the
    // enlargements go by the scheduler itself, not through the queue.
    void queuedRequestsByKind_data()
    {
        // An empty route stands for a kind that must send nothing from here.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("route");
        QTest::newRow("manual") << 0 << "/api/v3/tool/aigc/sd/imggetimgpc";
        QTest::newRow("preview") << 1 << "/api/v3/tool/aigc/sd/imggetimgbyturbo";
        QTest::newRow("fine") << 4 << "/api/v3/tool/aigc/sd/imggetimgbyturboflux";
        QTest::newRow("large") << 2 << "";
        QTest::newRow("professional") << 3 << "";
    }

    void queuedRequestsByKind()
    {
        QFETCH(int, type);
        QFETCH(QString, route);
        QTemporaryDir dir;
        const QString path = writePicture(dir.path(), "p.jpg", QSize(64, 48));
        CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
        pad->onProcessTaskFromAITaskScheduler(type, {{"imgfile", path}, {"prompt", "a boat"}, {"taskRequestType", type}});
        // The two enlargement routes are listed too, to show that the last two kinds do not reach
        // them by this road.
        const QStringList routes{"/api/v3/tool/aigc/sd/imggetimgpc", "/api/v3/tool/aigc/sd/imggetimgbyturbo",
                                 "/api/v3/tool/aigc/sd/imggetimgbyturboflux", "/api/v3/tool/aigc/sd/extrasbase",
                                 "/api/v3/tool/aigc/sd/extrasface"};
        // Without a route there is nothing to wait for, so a fixed pause gives a stray request
        // time to arrive.
        if (!route.isEmpty())
            QVERIFY(m_cloud->fake.waitForRequests(route, 1, AigcWait));
        else
            QTest::qWait(200);
        // One request on the kind's own route and none on the others. An empty route equals none
        // of the paths, so all five must then be unused.
        for (const QString &other : routes)
            QCOMPARE(m_cloud->fake.requestsTo(other).size(), other == route ? 1 : 0);
    }

    void pictureTests_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sizeValid");
        QTest::addColumn<bool>("ratioValid");
        // The sizes sit on the limits: sides of 300 and 10000 pass, while 299 and 10001 do not.
        // Size and ratio are judged separately, so a picture can fail one test and pass the other.
        QTest::newRow("10000 x 300") << QSize(10000, 300) << true << false;
        QTest::newRow("500 x 299") << QSize(500, 299) << false << true;
        // 500 : 200 is exactly 2.5 and fails, while 500 : 201, about 2.49, passes.
        QTest::newRow("500 x 200") << QSize(500, 200) << false << false;
        QTest::newRow("500 x 201") << QSize(500, 201) << false << true;
        QTest::newRow("300 x 10001") << QSize(300, 10001) << false << false;
    }

    void pictureTests()
    {
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = writePicture(dir.path(), "p.png", size);
        QFETCH(bool, sizeValid);
        QFETCH(bool, ratioValid);
        QCOMPARE(controller()->checkImageSizeValid(path), sizeValid);
        QCOMPARE(controller()->checkImageRatioVaild(path), ratioValid);
    }

    void imageCrop()
    {
        QTemporaryDir dir;
        // White, so that the added dark columns stand out from the picture.
        const QString source = writePicture(dir.path(), "wide.png", QSize(800, 400), Qt::white);
        JsReceiver receiver;
        controller()->imageCrop(source, receiver.object, receiver.callback);
        // No waiting: the callback has been called by the time imageCrop returns.
        QCOMPARE(receiver.answers().size(), 1);
        const QString cropped = receiver.answers().first().toString();
        QVERIFY(cropped.startsWith(temp()));
        QVERIFY(cropped.endsWith(".jpg"));
        const QImage picture(cropped);
        // The picture is widened, not cut: 400 rows at two and a half times the height give 1000
        // columns, and (1000 - 800) / 2 leaves 100 on each side.
        QCOMPARE(picture.size(), QSize(1000, 400));
        // 100 zero columns each side, the picture between them.
        for (int x : {0, 95, 904, 999})
            QVERIFY2(qGray(picture.pixel(x, 200)) < 16, qPrintable(QString::number(x)));
        // The columns keep a few pixels away from the edges at 100 and 900, and the grey limits
        // leave some slack, because JPEG compression smears a sharp edge.
        for (int x : {105, 500, 894})
            QVERIFY2(qGray(picture.pixel(x, 200)) > 240, qPrintable(QString::number(x)));

        // No engine, no picture, nowhere to write: "" each time.
        QObject orphan;
        controller()->imageCrop(source, &orphan, receiver.callback);
        controller()->imageCrop(dir.filePath("missing.png"), receiver.object, receiver.callback);
        // cleanPath drops the trailing separator, so that the path can name a plain file. With a
        // file in the folder's place, nothing can be created beneath it.
        const QString folder = QDir::cleanPath(temp());
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        controller()->imageCrop(source, receiver.object, receiver.callback);
        // Removed before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests need the folder.
        QFile::remove(folder);
        QCOMPARE(receiver.answers(), (QVariantList{cropped, "", "", ""}));
    }

    void recordsAndPolling()
    {
        CAIGCController *c = controller();
        m_cloud->fake.setReply(AigcListRoute, page(1, {record("g1", 0), record("g2", 0), record("g3", 2)}));
        listFirstPage();
        CObjectListModel *rows = records();
        QCOMPARE(rows->length(), 3);
        QCOMPARE(c->pendingRecords().keys(), (QStringList{"g1", "g2"}));
        QVERIFY(c->isProgressTimerActive());
        QVERIFY(c->isStatusTimerActive());
        // The names differ between call and request: aiType goes out as type and pageSize as
        // pagesize.
        const FakeRequest asked = m_cloud->fake.requestsTo(AigcListRoute).last();
        QCOMPARE(asked.queryValue("type"), QString("5"));
        QCOMPARE(asked.queryValue("pagesize"), QString("12"));
        QCOMPARE(rows->get(2, "status").toInt(), 2);

        // One thirtieth a tick, up to about 0.9 and no further.
        c->onGenerateProgressTimeout();
        QCOMPARE(rows->get(0, "progress").toDouble(), CAIGCController::ProgressStep);
        // At a thirtieth each, about 27 ticks reach 0.9, so 40 more are well past the point where
        // the progress has to stand still.
        for (int i = 0; i < 40; ++i)
            c->onGenerateProgressTimeout();
        const double top = rows->get(1, "progress").toDouble();
        // The last step may carry the value past the limit by less than one step, hence a range
        // instead of an exact sum of fractions.
        QVERIFY(top >= CAIGCController::ProgressLimit && top < CAIGCController::ProgressLimit + CAIGCController::ProgressStep);
        // The finished record has taken no part in any tick.
        QCOMPARE(rows->get(2, "progress").toDouble(), 0.0);

        // The same page again updates its rows and keeps the shown progress.
        listFirstPage();
        // Known records are found again by their id; appending them would give six rows.
        QCOMPARE(rows->length(), 3);
        QCOMPARE(rows->get(1, "progress").toDouble(), top);

        // A ready record with two videos keeps the second; the toast waits for a document.
        m_cloud->fake.setReply(AigcDetailsRoute, details(2, {QJsonObject{{"url", "%BASE%/v/1.mp4"}},
                                                          QJsonObject{{"url", "%BASE%/v/2.mp4"}}}));
        QSignalSpy detailed(c, &CAIGCController::replyGetUserAIGCRecordByGCID);
        c->getUserAIGCRecordByGCID({{"aiType", 5}, {"gcid", "g1"}});
        QTRY_COMPARE_WITH_TIMEOUT(detailed.size(), 1, AigcWait);
        QCOMPARE(detailed.first().first().toInt(), 0);
        QCOMPARE(rows->get(0, "videoUrl").toString(), served("/v/2.mp4"));
        QCOMPARE(rows->get(0, "prompt").toString(), QString("waves"));
        QCOMPARE(rows->get(0, "style").toString(), QString("ink"));
        // The details reported status 2, which takes g1 off the pending records; g2 was not asked
        // about and stays.
        QCOMPARE(c->pendingRecords().keys(), QStringList{"g2"});
        QCOMPARE(m_window.dialogs.size(), 0);

        // Details that find no row, and a record deleted: neither is asked for again.
        c->getUserAIGCRecordByGCID({{"aiType", 5}, {"gcid", "gone"}});
        QTRY_COMPARE_WITH_TIMEOUT(detailed.size(), 2, AigcWait);
        JsReceiver receiver;
        c->deletUserAIGCRecordByGCID("g2", receiver.object, receiver.callback);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.answers().size(), 1, AigcWait);
        // This test sets no reply for DeleteRoute, so the code 0 is the fake's own answer after
        // resetRoutes().
        QCOMPARE(receiver.answers().first().toMap().value("code").toInt(), 0);
        QVERIFY(c->pendingRecords().isEmpty());
        QCOMPARE(QJsonDocument::fromJson(m_cloud->fake.requestsTo(DeleteRoute).last().body).object(),
                 (QJsonObject{{"gcid", "g2"}}));
        // The timer is checked after one more tick, the one that finds nothing pending.
        c->onGenerateStatusTimeout();
        QVERIFY(!c->isStatusTimerActive());
    }

    void finishedVideoToast()
    {
        CAIGCController *c = controller();
        // The toast is only shown over an open document, so this test creates one;
        // recordsAndPolling ran without it and saw no dialog.
        CreateFramework(0);
        GetFramework()->createDocument(1, QString(), true);
        // The width is fixed because the toast is centred on it.
        m_window.resize(1600, 900);
        m_cloud->fake.setReply(AigcListRoute, page(1, {record("t1", 0)}));
        // The first answer still says status 0; the finished one follows after finishSequence
        // below.
        m_cloud->fake.setSequence(AigcDetailsRoute, {details(0)}, details(2, {QJsonObject{{"url", "%BASE%/v/t.mp4"}}}));
        listFirstPage();
        QSignalSpy detailed(c, &CAIGCController::replyGetUserAIGCRecordByGCID);
        // The tick itself asks for the details of the pending record, so no request is made by
        // hand here.
        c->onGenerateStatusTimeout();
        QTRY_COMPARE_WITH_TIMEOUT(detailed.size(), 1, AigcWait);
        QCOMPARE(c->pendingRecords().keys(), QStringList{"t1"});
        QCOMPARE(m_window.dialogs.size(), 0);

        m_cloud->fake.finishSequence(AigcDetailsRoute);
        // With the page in view the record still leaves the pending list, but the user can see the
        // result there and no toast may appear.
        m_window.pageVisible = true;
        c->onGenerateStatusTimeout();
        QTRY_COMPARE_WITH_TIMEOUT(detailed.size(), 2, AigcWait);
        QVERIFY(c->pendingRecords().isEmpty());
        QCOMPARE(m_window.dialogs.size(), 0);

        m_window.pageVisible = false;
        // t1 is no longer pending, so a tick would not ask for it again. isForAutoCheck makes this
        // direct call count like one from the polling, which may raise the toast.
        c->getUserAIGCRecordByGCID({{"aiType", 5}, {"gcid", "t1"}, {"isForAutoCheck", true}});
        QTRY_COMPARE_WITH_TIMEOUT(m_window.dialogs.size(), 1, AigcWait);
        const double r = CVDAppSetting::GetInstance()->getObjectWidthRatio();
        // Sizes scale with the ratio and are cut to whole pixels. At a ratio of 1 the toast is 225
        // x 49 at a height of 111, and (1600 - 225) / 2 puts its left edge at 687.
        const int width = int(225 * r);
        QCOMPARE(m_window.dialogs.first(), (QVariantList{"./pad/aigc/VdAIGCImageToVideoToasts.qml", false,
                                                         (1600 - width) / 2, int(111 * r), width, int(49 * r), true}));
        if (qFuzzyCompare(r, 1.0))
            QCOMPARE(m_window.dialogs.first().mid(2, 4), (QVariantList{687, 111, 225, 49}));
        ReleaseFramework();
    }

    void receiverWithoutEngine()
    {
        CAIGCController *c = controller();
        QJSEngine engine;
        // The callback works and has an engine; it is the receiver that has none, or is null in
        // the delete call.
        QJSValue callback = engine.evaluate("var answers = []; (function(v) { answers.push(v); })");
        QObject plain;
        c->getUserAIGCRecordsList({{"aiType", 5}}, &plain, callback);
        c->deletUserAIGCRecordByGCID("g", nullptr, callback);
        c->doStartAIGCImageToVideo({{"type", "gcmotionimg"}}, &plain, callback);
        c->saveFileByUrl(served("/files/video.mp4"), &plain, callback);
        // Four calls, four answers of -1, already there without any waiting.
        QCOMPARE(engine.globalObject().property("answers").toVariant().toList(), (QVariantList{-1, -1, -1, -1}));
        // The pause lets a request that was sent after all reach the fake before its list is
        // checked.
        QTest::qWait(100);
        QVERIFY(m_cloud->fake.requests().isEmpty());
    }

    // A page closed while its requests run: the answers are dropped, whether its object
    // outlives its engine or goes with it.
    void answersAfterTheEngineWentAreDropped()
    {
        CAIGCController *c = controller();
        QObject keeper;
        auto receiver = std::make_unique<JsReceiver>();
        // An object with a parent is not deleted by the engine, so this receiver stays alive while
        // its engine goes. The second one below goes together with its engine.
        receiver->object->setParent(&keeper);
        c->getUserAIGCRecordsList({{"aiType", 5}}, receiver->object, receiver->callback);
        c->deletUserAIGCRecordByGCID("g", receiver->object, receiver->callback);
        c->doStartAIGCImageToVideo({{"type", "gcmotionimg"}}, receiver->object, receiver->callback);
        // Control has not returned to the event loop since the calls, so none of the answers can
        // have been delivered yet.
        receiver.reset();
        auto gone = std::make_unique<JsReceiver>();
        c->getUserAIGCRecordsList({{"aiType", 5}}, gone->object, gone->callback);
        gone.reset();
        // A page still open asks last; its answer comes after the others were read.
        QTRY_VERIFY_WITH_TIMEOUT(m_cloud->fake.requests().size() >= 4, AigcWait);
        JsReceiver open;
        c->getUserAIGCRecordsList({{"aiType", 5}}, open.object, open.callback);
        // The dropped answers leave no callback to look at. What counts is that reading them does
        // no harm and that the controller still answers a live page.
        QTRY_COMPARE_WITH_TIMEOUT(open.answers().size(), 1, AigcWait);
    }

    void expiredLoginIsSilent()
    {
        m_cloud->fake.setReply(AigcListRoute, FakeReply::json(R"({"code":12,"result":"expired"})"));
        m_cloud->fake.setReply(StartRoute, FakeReply::json(R"({"code":12,"result":"expired"})"));
        JsReceiver receiver;
        controller()->getUserAIGCRecordsList({{"aiType", 5}}, receiver.object, receiver.callback);
        controller()->doStartAIGCImageToVideo({{"type", "gcmotionimg"}}, receiver.object, receiver.callback);
        // Both calls share one receiver, yet only one answer may come, a map with code 12. The
        // pause below gives a second one time to show itself.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.answers().size(), 1, AigcWait);
        QVERIFY(m_cloud->fake.waitForRequests(AigcListRoute, 1, AigcWait));
        QTest::qWait(100);
        QCOMPARE(receiver.answers().size(), 1);
        QCOMPARE(receiver.answers().first().toMap().value("code").toInt(), 12);
    }

    void saveFileByUrl_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("dialogAnswer"); // "-": no dialog expected; "": cancelled
        QTest::addColumn<QString>("written");      // relative to the temporary folder, or "<answer>"
        QTest::addColumn<QString>("message");
        // The suffix is compared with its case: clip.mp4 opens the dialog, while video.Mp4 goes
        // straight to the temporary folder.
        QTest::newRow("Mp4 without a dialog") << "/files/video.Mp4" << VideoBytes << "-" << "video.Mp4" << "IDS_SAVE_MP4_SUCCESS";
        QTest::newRow("mp4 asks where") << "/files/clip.mp4" << VideoBytes << "chosen.mp4" << "<answer>"
                                        << "IDS_SAVE_MP4_SUCCESS";
        QTest::newRow("cancelled") << "/files/clip.mp4" << VideoBytes << "" << "" << "";
        // A download without content counts as a failure: the answer is -1, with no file and no
        // message.
        QTest::newRow("empty body") << "/files/empty.webm" << QByteArray() << "-" << "" << "";
        // A name that is nothing but the suffix does not open the dialog either.
        QTest::newRow("only a dot") << "/files/.mp4" << VideoBytes << "-" << ".mp4" << "IDS_SAVE_MP4_SUCCESS";
        // %2F decodes to a slash, which turns the name into ../x; only its last piece may be used.
        QTest::newRow("climbing name") << "/files/..%2Fx" << VideoBytes << "-" << "x" << "IDS_SAVE_MP4_SUCCESS";
    }

    void saveFileByUrl()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(QString, dialogAnswer);
        QFETCH(QString, written);
        QFETCH(QString, message);
        QTemporaryDir chosen;
        const QString answerPath = chosen.filePath(dialogAnswer);
        QList<FileDialogs::Request> asked;
        // The lambda refers to locals of this function, so it has to be taken out again before the
        // function ends.
        FileDialogs::setAnswerer([&](const FileDialogs::Request &request) {
            asked << request;
            // An empty file list stands for a cancelled dialog.
            return FileDialogs::Answer{dialogAnswer.isEmpty() ? QStringList() : QStringList{answerPath}, {}};
        });
        // The fake files its routes decoded, while the controller is given the encoded address.
        m_cloud->fake.setReply(QUrl::fromPercentEncoding(route.toLatin1()), FakeReply::bytes(body, "video/mp4"));
        // Without the folder no file from an earlier row can pass for the new one, and the
        // controller has to create the folder itself.
        QDir(temp()).removeRecursively();
        JsReceiver receiver;
        controller()->saveFileByUrl(served(route), receiver.object, receiver.callback);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.answers().size(), 1, AigcWait);
        FileDialogs::setAnswerer({});
        QCOMPARE(asked.size(), dialogAnswer == "-" ? 0 : 1);
        if (!asked.isEmpty()) {
            QCOMPARE(asked.first().folder, temp() + "clip.mp4");
            QCOMPARE(asked.first().filters, QString("MP4 File(*.mp4)"));
        }
        // Where the file should be: at the dialog's answer, nowhere, or under its own name in the
        // temporary folder.
        const QString target = written == "<answer>" ? answerPath : written.isEmpty() ? QString() : temp() + written;
        QCOMPARE(receiver.answers().first(), target.isEmpty() ? QVariant(-1) : QVariant(target));
        if (!target.isEmpty()) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), body);
        }
        // Of the message column only empty or not empty is used: one plain warning box is
        // expected, whatever its text, or none at all.
        QCOMPARE(m_window.messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY(m_window.messages.first() != QLatin1String("other"));
        // Nothing climbs out of the temporary folder.
        QVERIFY(!QFileInfo::exists(QDir(temp()).filePath("../x")));
        // The dialog comes before the download, so cancelling it leaves the fake without a
        // request.
        QCOMPARE(m_cloud->fake.requestsTo(QUrl::fromPercentEncoding(route.toLatin1())).size(), dialogAnswer.isEmpty() ? 0 : 1);
    }

    void unwritableTargetSaysSo()
    {
        m_cloud->fake.setReply("/files/clip.mp4", FakeReply::bytes(VideoBytes, "video/mp4"));
        QTemporaryDir dir;
        FileDialogs::setAnswerer([&](const FileDialogs::Request &) {
            // The download succeeds, but the chosen folder does not exist, so the file cannot be
            // opened for writing.
            return FileDialogs::Answer{{dir.filePath("no/such/folder/clip.mp4")}, {}};
        });
        JsReceiver receiver;
        controller()->saveFileByUrl(served("/files/clip.mp4"), receiver.object, receiver.callback);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.answers().size(), 1, AigcWait);
        FileDialogs::setAnswerer({});
        // Unlike a cancelled dialog, which also answers -1, this failure has to be shown in a
        // message box.
        QCOMPARE(receiver.answers().first(), QVariant(-1));
        QCOMPARE(m_window.messages.size(), 1);
        QVERIFY(m_window.messages.first() != QLatin1String("other"));
    }

    void brokenReplies_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // The JSON itself is sound and only its delivery breaks off, so the record z must not turn
        // up among the rows.
        FakeReply cut = FakeReply::json(R"({"code":0,"data":{"list":[{"id":"z","status":0}],"currPage":1}})");
        cut.delivery = FakeReply::Delivery::CutShort;
        cut.cutBy = 10;
        QTest::newRow("cut short") << cut;
        QTest::newRow("HTML") << FakeReply::bytes("<html><body>oops</body></html>", "text/html");
        QTest::newRow("JSON array") << FakeReply::json("[1,2,3]");
        // Sound JSON with code 0 but fields of the wrong kind. It mixes the fields of the list and
        // the details answers, so one body serves several routes.
        QTest::newRow("wrong types") << FakeReply::json(
            R"({"code":0,"data":{"list":[{"id":[],"status":"x","surl":5},7],"currPage":"1","surl":1,"status":"2",)"
            R"("aigcparams":[],"spacealbumphotolist":{"url":1}},"result":3})");
        // The body claims success while the HTTP status says failure.
        QTest::newRow("500 with JSON") << FakeReply::json(R"({"code":0,"data":{}})", 500);
    }

    void brokenReplies()
    {
        QFETCH(FakeReply, reply);
        CAIGCController *c = controller();
        // A good page first, so that there is a row and a pending record which a broken answer
        // could spoil.
        m_cloud->fake.setReply(AigcListRoute, page(1, {record("keep", 0)}));
        listFirstPage();
        const QVariantList before = records()->getList();
        const auto pending = c->pendingRecords();
        // Set only after the good page has been listed and the snapshots are taken.
        for (const QString &route : {AigcListRoute, AigcDetailsRoute, DeleteRoute, StartRoute, StyleRoute, RandomRoute})
            m_cloud->fake.setReply(route, reply);
        auto *general = static_cast<CObjectListModel *>(c->getAIGCStyleModel());
        const QVariantList styles = general->getList();

        JsReceiver receiver;
        QSignalSpy detailed(c, &CAIGCController::replyGetUserAIGCRecordByGCID);
        c->getUserAIGCRecordsList({{"aiType", 5}, {"currentPage", 1}}, receiver.object, receiver.callback);
        c->getUserAIGCRecordByGCID({{"aiType", 5}, {"gcid", "keep"}, {"isForAutoCheck", true}});
        c->deletUserAIGCRecordByGCID("other", receiver.object, receiver.callback);
        c->doStartAIGCImageToVideo({{"type", "gcmotionimg"}}, receiver.object, receiver.callback);
        c->doGetAIGCStyleList();
        c->doGetAIGCRandom(1);
        // Three of the calls answer through the callback and the details through their signal. The
        // style and random requests report nothing here, so their arrival at the fake is awaited
        // instead.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.answers().size(), 3, AigcWait);
        QTRY_COMPARE_WITH_TIMEOUT(detailed.size(), 1, AigcWait);
        QVERIFY(m_cloud->fake.waitForRequests(RandomRoute, 1, AigcWait));
        QVERIFY(m_cloud->fake.waitForRequests(StyleRoute, 1, AigcWait));
        // Time for a second answer to the same call, or a late change to the models, to show
        // before the comparisons.
        QTest::qWait(200);
        QCOMPARE(receiver.answers().size(), 3);
        QCOMPARE(detailed.size(), 1);
        // Whole rows are compared, so a single changed field, the progress included, fails the
        // test.
        QCOMPARE(records()->getList(), before);
        QCOMPARE(c->pendingRecords(), pending);
        QCOMPARE(general->getList(), styles);
        QCOMPARE(m_window.dialogs.size(), 0);
    }
};

// The Q_OBJECT classes above are declared in a source file, so their moc code has to be included
// at its end.
QTEST_MAIN(TestAigcController)
#include "tst_aigccontroller.moc"
