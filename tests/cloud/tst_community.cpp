/*
 * Drives a CCommunityController against a fake cloud service and checks both ends of a call: the
 * request that arrived at a route, and the answer handed to a script callback. Each test runs on
 * its own logged-on CloudFixture and builds its own controller and Page, so canned replies and
 * recorded requests do not carry over. Replies come back through the event loop, so checks that
 * expect something poll with a limit, while checks that expect nothing first let a short settling
 * time pass.
 */
#include "CCommunityController.h"
#include "CloudTestSupport.h"

#include <QtTest>

#include <QJSEngine>
#include <QJsonDocument>

#include <functional>

namespace {

// Upper limit in milliseconds for things that should happen; a passing wait ends as soon as its
// condition holds.
constexpr int CommunityWait = 8000;
// Long enough for a request that was wrongly sent to reach the fake.
constexpr int CommunitySettleMs = 150;
const QString DiscussListRoute = QStringLiteral("/api/v4/space/discuss/list");
const QString LoveRoute = QStringLiteral("/api/v4/space/community/love");
const QString SaveRoute = QStringLiteral("/api/v4/space/discuss/save");
const QString ReportRoute = QStringLiteral("/api/v2/tool/ai/report/save");
const QString CommunityDetailsRoute = QStringLiteral("/api/v4/community/gc/getbygcid");

// A page: an object owned by a script engine and a callback keeping what it was given,
// each answer as compact JSON (a bare number stays a number).
struct Page {
    // Declared first, so it is destroyed last, after the two script values that belong to it.
    QJSEngine engine;
    QObject *object = new QObject; // the engine's, through the wrapper
    // Keeps the object reachable: newQObject gives the engine ownership of a parentless object,
    // and the garbage collector may delete it once no script value refers to it.
    QJSValue wrapper;
    QJSValue callback;

    Page()
    {
        wrapper = engine.newQObject(object);
        // The script's last expression is the function, so evaluate returns that, while the array
        // becomes a global that answers() can read back.
        callback = engine.evaluate("var answers = []; (function(v) { answers.push(JSON.stringify(v)); })");
    }
    // One string per callback run, in order: an object with code 12 reads {"code":12}, the number
    // -1 reads -1.
    QStringList answers() const
    {
        return engine.globalObject().property("answers").toVariant().toStringList();
    }
};

using Call = std::function<void(CCommunityController &, QObject *receiver, QJSValue callback)>;

} // namespace

// QtTest keeps table cells by meta type, so addColumn and QFETCH need Call declared as one; the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Call)

namespace {

// The community pages' controller against the fake service.
class TestCommunity : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CloudFixture> m_cloud;

private slots:
    // QtTest runs this before every test function, and before every row of a data-driven one.
    void init()
    {
        m_cloud = std::make_unique<CloudFixture>();
        m_cloud->logOn(QStringLiteral("user-token"));
    }
    void cleanup() { m_cloud.reset(); }

    void replyReachesTheCallbackAsObject()
    {
        CCommunityController controller;
        Page page;
        m_cloud->fake.setReply(DiscussListRoute, FakeReply::envelope(0, QJsonObject{{"list", QJsonArray{QJsonObject{{"id", "c1"}}}},
                                                                             {"currPage", 1},
                                                                             {"totalPage", 3}}));
        controller.getDiscussList("w1", "0", 1, 10, page.object, page.callback);
        QTRY_COMPARE_WITH_TIMEOUT(page.answers().size(), 1, CommunityWait);
        const QJsonObject reply = QJsonDocument::fromJson(page.answers().first().toUtf8()).object();
        QCOMPARE(reply.value("data").toObject().value("totalPage").toInt(), 3);
        QCOMPARE(reply.value("data").toObject().value("list").toArray().first().toObject().value("id").toString(),
                 QString("c1"));
        // The numbers 1 and 10 passed above arrive as query text.
        const FakeRequest request = m_cloud->fake.requestsTo(DiscussListRoute).first();
        QCOMPARE(request.queryValue("gcid"), QString("w1"));
        QCOMPARE(request.queryValue("currentpage"), QString("1"));
        QCOMPARE(request.queryValue("pagesize"), QString("10"));
    }

    // The shorter forms: without a callback the reply is dropped, without a receiver
    // nothing is sent at all.
    void shortFormsSendOrNot()
    {
        CCommunityController controller;
        Page page;
        controller.likeProductById("w1");
        controller.saveDiscuss("w1", "0", "no receiver");
        // There is no event to wait for here; checking at once would pass even with a request
        // still on its way out.
        QTest::qWait(CommunitySettleMs);
        QVERIFY(m_cloud->fake.requestsTo(LoveRoute).isEmpty());
        QVERIFY(m_cloud->fake.requestsTo(SaveRoute).isEmpty());

        controller.likeProductById("w1", page.object);
        QVERIFY(m_cloud->fake.waitForRequests(LoveRoute, 1, CommunityWait));
        QCOMPARE(m_cloud->fake.requestsTo(LoveRoute).first().body, QByteArray(R"({"gcid":"w1"})"));

        // A comment without a picture still names the key.
        controller.saveDiscuss("w1", "0", "nice", QString(), page.object, page.callback);
        QTRY_COMPARE_WITH_TIMEOUT(page.answers().size(), 1, CommunityWait);
        const QJsonObject body = QJsonDocument::fromJson(m_cloud->fake.requestsTo(SaveRoute).first().body).object();
        // Checked apart from the value, because a missing key also reads as an empty string and
        // would pass the next comparison.
        QVERIFY(body.contains("url"));
        QCOMPARE(body.value("url").toString(), QString());
        QCOMPARE(body.value("content").toString(), QString("nice"));
        // Comparing the whole list also shows that the earlier like, sent without a callback,
        // added no answer.
        QCOMPARE(page.answers(), QStringList{R"({"code":0,"result":"ok"})"});
    }

    void refusalsAnswerAtOnce_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<bool>("withEngine"); // the receiver lives in the page's engine
        QTest::addColumn<QString>("answer");
        // Where the request would have gone had the call not been refused.
        QTest::addColumn<QString>("route");
        QTest::newRow("null receiver") << Call([](CCommunityController &c, QObject *, QJSValue cb) {
            c.getProductDetailsById("w1", nullptr, cb);
        }) << true << "-1" << CommunityDetailsRoute;
        // The receiver is valid but belongs to no script engine, unlike page.object, which
        // newQObject tied to one.
        QTest::newRow("receiver outside any engine") << Call([](CCommunityController &c, QObject *, QJSValue cb) {
            QObject plain;
            c.likeProductById("w1", &plain, cb);
        }) << true << "-1" << LoveRoute;
        QTest::newRow("un-follow answers an object") << Call([](CCommunityController &c, QObject *, QJSValue cb) {
            c.userCancelFollowById("u7", nullptr, cb);
        }) << true << R"({"code":-1})" << QString("/api/v1/album/user/cancelfollow");
        // Here the receiver is good and the refusal comes from the arguments: the four after the
        // reasons are all empty. With only the last one filled, reportOfAPictureIsSent gets its
        // request through.
        QTest::newRow("report of no work") << Call([](CCommunityController &c, QObject *r, QJSValue cb) {
            c.reportSave("spam,violence", "", "", "", "", r, cb);
        }) << true << "-1" << ReportRoute;
    }

    void refusalsAnswerAtOnce()
    {
        QFETCH(Call, call);
        QFETCH(QString, answer);
        QFETCH(QString, route);
        CCommunityController controller;
        Page page;
        call(controller, page.object, page.callback);
        // At once, before any event is processed.
        QCOMPARE(page.answers(), QStringList{answer});
        QTest::qWait(CommunitySettleMs);
        QVERIFY(m_cloud->fake.requestsTo(route).isEmpty());
    }

    void reportOfAPictureIsSent()
    {
        CCommunityController controller;
        Page page;
        controller.reportSave("spam", "", "", "", "https://x/s.png", page.object, page.callback);
        QTRY_COMPARE_WITH_TIMEOUT(page.answers().size(), 1, CommunityWait);
        const QJsonObject body = QJsonDocument::fromJson(m_cloud->fake.requestsTo(ReportRoute).first().body).object();
        QCOMPARE(body.value("surl").toString(), QString("https://x/s.png"));
        QCOMPARE(body.value("reasons").toString(), QString("spam"));
    }

    // Never silence: a transfer that breaks ends in a callback with code -1.
    void failedTransferCallsBack()
    {
        CCommunityController controller;
        Page page;
        FakeReply broken = FakeReply::json(R"({"code":0})");
        // The canned body says code 0, so the -1 expected below cannot come from the service; it
        // has to be made on the client side when the transfer breaks.
        broken.delivery = FakeReply::Delivery::DropAfter;
        broken.dropAfter = 0;
        m_cloud->fake.setReply(LoveRoute, broken);
        controller.likeProductById("w1", page.object, page.callback);
        QTRY_COMPARE_WITH_TIMEOUT(page.answers(), QStringList{R"({"code":-1})"}, CommunityWait);
    }

    void expiredLoginRunsBeforeTheCallback()
    {
        CCommunityController controller;
        Page page;
        // Starts at -1 because 0 is the passing value: a handler that never ran would otherwise
        // look like one that ran before the callback.
        int answersAtExpiry = -1;
        m_cloud->window.onExpired = [&] { answersAtExpiry = page.answers().size(); };
        m_cloud->fake.setReply(CommunityDetailsRoute, FakeReply::json(R"({"code":12})"));
        controller.getProductDetailsById("w1", page.object, page.callback);
        QTRY_COMPARE_WITH_TIMEOUT(page.answers(), QStringList{R"({"code":12})"}, CommunityWait);
        QCOMPARE(m_cloud->window.expiredCalls, 1);
        QCOMPARE(answersAtExpiry, 0);
    }

    // Requests still out when the controller goes are abandoned: no callback runs.
    void destroyedControllerNeverCallsBack()
    {
        Page page;
        // Held before the call is made, so the reply cannot arrive while the controller still
        // exists.
        m_cloud->fake.holdNext(LoveRoute);
        {
            CCommunityController controller;
            controller.likeProductById("w1", page.object, page.callback);
            // The request must have reached the fake before the scope ends; otherwise the
            // controller could go before anything was sent, and the test would prove nothing about
            // a pending reply.
            QVERIFY(m_cloud->fake.waitForRequests(LoveRoute, 1, CommunityWait));
        }
        // The page outlives the controller, so a late callback would still be recorded and fail
        // the check below.
        m_cloud->fake.release(LoveRoute);
        QTest::qWait(CommunitySettleMs);
        QVERIFY(page.answers().isEmpty());
    }
};

} // namespace

QTEST_MAIN(TestCommunity)
#include "tst_community.moc"
