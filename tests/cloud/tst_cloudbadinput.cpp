/*
 * Sends a batch of client and API requests to a fake service whose replies are cut, dropped,
 * redirected or unparseable, and counts how each request family answers. A data row installs its
 * reply on a list of routes, one batch goes out, and signals and callbacks gather in a map of
 * outcomes that the test compares with the expected counts. The fixture is rebuilt for every row
 * and holds the fake service and a logged-on account, so the stored settings can be compared
 * before and after. The last test runs the same batch on normal replies and searches the log and
 * captured output for tokens.
 */
#include "CHttpApi.h"
#include "CHttpItem.h"
#include "CNetworkUtility.h"
#include "CloudTestSupport.h"
#include "Log.h"

#include <QNetworkAccessManager>
#include <QtTest>

namespace {

const QString BadInputUserToken = QStringLiteral("USERTOKEN-5f3a9c");

// The answer a reply handler gave to one broken reply.
struct Outcome {
    int answers = 0;  // signals or callbacks
    // Assigned anew by each answer, so it describes the latest one; the test reads it together
    // with answers == 1. Families without such a check leave it false.
    bool failed = false;
};

// A route that sendEveryRequest reaches but this list lacks would keep the fixture's normal reply,
// and its family would not meet the broken one.
const QStringList BadInputRoutes{"/api/v1/pc/pclogin",
                         "/api/v1/pc/getUserInfo",
                         "/api/v1/user/message/getmessagelist",
                         "/api/v1/user/message/viewmessage",
                         "/api/v1/spread/getusershareurl",
                         "/api/v1/common/queryparambyname",
                         "/cb",
                         "/api/v1/common/operationInfo/report",
                         "/api/v1/materials/loveStatus",
                         "/api/v1/pc/feedback",
                         "/api/v1/tencent/ads/report",
                         "/api/v1/pc/saveloginrecord",
                         "/api/v1/materials/download"};

// Waits until the client's request items are gone, then a little longer for strays.
void settle(QObject &owner)
{
    (void)QTest::qWaitFor([&] { return owner.findChildren<CHttpItem *>().isEmpty()
                                 && owner.findChildren<QNetworkAccessManager *>().isEmpty(); },
                    8000);
    // A second answer that arrives during this pause still raises its count, so the equals-one
    // checks can catch it. The wait above ignores its own timeout, so the pause runs either way.
    QTest::qWait(50);
}

} // namespace

// Broken replies reach every reply handler family: each answers with its failure once,
// stores nothing and does not crash. Secrets never reach the log or debug output.
class TestCloudBadInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_fx.reset(); }

    void brokenReplies_data();
    void brokenReplies();
    void brokenSharePicture_data();
    void brokenSharePicture();
    void secretsNeverLogged();

private:
    void useEverywhere(const QString &kind, const FakeReply &reply);
    // Every request of the account, parameter, report and feedback endpoints, and one
    // callback request answered to callback.
    void sendEveryRequest(CNetworkUtility &client, CHttpApi &api, CHttpApi::JsonCallback callback);
    QMap<QString, Outcome> runFamilies();
    QStringList storedAccount() const;

    std::unique_ptr<CloudFixture> m_fx;
};

// Qt Test runs this before every data row, so no row sees settings that the row before it changed.
void TestCloudBadInput::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_fx->logOn(BadInputUserToken);
    CVDAppSetting *s = CloudFixture::settings();
    // Known values for the fields that storedAccount reads. A broken reply that got through and
    // overwrote one of them shows up as a difference in the snapshot.
    s->setUserAvatar("old-avatar");
    s->setUserName("old-name");
    s->setAccountNo("old-account");
    s->setUserFlag(5);
    s->setRegisterTime("old-time");
    s->addLike("kept");
}

// Gives six settings as one string list, so a single QCOMPARE covers them; the flag becomes text
// to fit in. brokenReplies calls it before and after the batch.
QStringList TestCloudBadInput::storedAccount() const
{
    CVDAppSetting *s = CloudFixture::settings();
    return {s->getUserRealToken(), s->getUserAvatar(), s->getUserName(), s->getAccountNo(),
            QString::number(s->getUserFlag()), s->getRegisterTime()};
}

// The redirect loop cannot share one reply across routes: each route needs a redirect to its own
// address, for example /cb to /cb.
void TestCloudBadInput::useEverywhere(const QString &kind, const FakeReply &reply)
{
    for (const QString &route : BadInputRoutes)
        m_fx->fake.setReply(route, kind == "redirect loop" ? FakeReply::redirect(route.toLatin1()) : reply);
}

// Nothing here waits. The requests go out back to back, so a caller must let them settle before it
// reads results. secretsNeverLogged passes an empty callback because it needs just the traffic.
void TestCloudBadInput::sendEveryRequest(CNetworkUtility &client, CHttpApi &api, CHttpApi::JsonCallback callback)
{
    client.doLogin("ann", "0cc175b9c0f1b6a831c399e269772661");
    client.doGetUserInfo(BadInputUserToken);
    client.doGetUserMessageList(BadInputUserToken, 0);
    client.doViewUserMessage(BadInputUserToken, 1);
    client.doGetUserShareUrl(BadInputUserToken, {{"function", "inkvane"}});
    client.doQueryParamByName("messagetimer", "5");
    api.httpGet(CHttpApi::callbackUrl("/cb"), std::move(callback));
    api.reportSysInfo();
    api.getLikeList();
    api.userFeedback(R"({"score":1})");
    api.reportTencentAds({{"action", "REGISTER"}});
    api.reportTerminalCode("term", "31");
    api.reportDownload("m1");
}

QMap<QString, Outcome> TestCloudBadInput::runFamilies()
{
    // Declared before the client and the API, so it outlives both and the lambdas below keep a
    // valid reference for as long as a sender can call them.
    QMap<QString, Outcome> outcomes;
    CNetworkUtility client(m_fx->urls());
    connect(&client, &CNetworkUtility::logined, this, [&](bool ok, int code) {
        outcomes["login"].answers++;
        // A failed login is expected as not ok with code 0, unlike the -1 that the other client
        // families report.
        outcomes["login"].failed = !ok && code == 0;
    });
    connect(&client, &CNetworkUtility::getUserInfo, this, [&](int code, const QJsonObject &o) {
        outcomes["profile"].answers++;
        outcomes["profile"].failed = code == -1 && o.isEmpty();
    });
    connect(&client, &CNetworkUtility::getUserMessageList, this, [&](int code, const QJsonArray &a) {
        outcomes["messages"].answers++;
        outcomes["messages"].failed = code == -1 && a.isEmpty();
    });
    // No failure flag here, because the test expects this signal to stay away altogether.
    connect(&client, &CNetworkUtility::replyViewUserMessage, this, [&] { outcomes["mark read"].answers++; });
    connect(&client, &CNetworkUtility::replyGetUserShareUrl, this, [&](int code, const QVariantMap &m) {
        outcomes["share link"].answers++;
        outcomes["share link"].failed = code == -1 && !m.value("message").toString().isEmpty();
    });
    connect(&client, &CNetworkUtility::queryParamByName, this, [&](int code, const QJsonArray &a) {
        outcomes["parameters"].answers++;
        outcomes["parameters"].failed = code == -1 && a.isEmpty();
    });
    CHttpApi api;
    connect(&api, &CHttpApi::notifyEndReportSysInfo, this, [&] { outcomes["system report"].answers++; });
    connect(&api, &CHttpApi::notifyGetLikeList, this, [&] { outcomes["like list"].answers++; });
    // The signal's type argument serves as the key, so one connection sorts several posts.
    // brokenReplies looks up userFeedback and reportTencentAds under exactly these names.
    connect(&api, &CHttpApi::notifyHttpPostEnd, this, [&](const QString &type) { outcomes[type].answers++; });
    sendEveryRequest(client, api, [&](const QJsonObject &o) {
        outcomes["callback"].answers++;
        // Two shapes count as a failure: an object that holds nothing but code -1, and an empty
        // object.
        outcomes["callback"].failed = o == QJsonObject{{"code", -1}} || o.isEmpty();
    });

    (void)QTest::qWaitFor([&] { return outcomes.value("callback").answers && outcomes.value("userFeedback").answers; },
                    8000);
    // The wait above ends with the callback and the feedback answer. The other requests may still
    // be open, so both owners settle before the map is returned.
    settle(client);
    settle(api);
    return outcomes;
}

void TestCloudBadInput::brokenReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FakeReply>("reply");

    // Would pass as a success if its text were accepted: code 0 and a new token. The cut, dropped
    // and 500 rows reuse it, so a handler that trusts the text in spite of the failed transfer is
    // caught.
    const QByteArray success = R"({"code":0,"data":{"token":"injected","nickName":"x","url":"%BASE%/share/link.png"}})";
    FakeReply cut = FakeReply::json(success);
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 7;
    QTest::newRow("cut short") << "cut short" << cut;
    FakeReply dropped = FakeReply::json(success);
    dropped.delivery = FakeReply::Delivery::DropAfter;
    dropped.dropAfter = 60;
    QTest::newRow("dropped mid-answer") << "dropped" << dropped;
    QTest::newRow("500 with JSON") << "500" << FakeReply::json(success, 500);
    // The reply column is a placeholder. useEverywhere compares the kind with this exact text and
    // builds a redirect for each route instead.
    QTest::newRow("redirect loop") << "redirect loop" << FakeReply();
    QTest::newRow("HTML error page") << "html"
                                     << FakeReply::bytes("<html><body>502 Bad Gateway</body></html>", "text/html");
    QTest::newRow("malformed JSON") << "malformed" << FakeReply::json(R"({"code":0,"data":{"token":)");
    // Valid JSON with an array at the top. The object inside looks like a success, so a handler
    // must reject the reply for its outer shape.
    QTest::newRow("JSON array") << "array" << FakeReply::json(R"([{"code":0,"data":{"token":"injected"}}])");
}

void TestCloudBadInput::brokenReplies()
{
    QFETCH(QString, kind);
    QFETCH(FakeReply, reply);
    useEverywhere(kind, reply);
    const QStringList before = storedAccount();
    const QMap<QString, Outcome> outcomes = runFamilies();

    for (const char *family : {"login", "profile", "messages", "share link", "parameters", "callback"}) {
        // value() gives a default Outcome for a family that stayed silent, so a missing answer
        // reads as 0 and fails here under the family's name.
        QVERIFY2(outcomes.value(family).answers == 1, family);
        QVERIFY2(outcomes.value(family).failed, family);
    }
    // Silent failures of their own: the mark-read answer and the system report.
    QCOMPARE(outcomes.value("mark read").answers, 0);
    QCOMPARE(outcomes.value("system report").answers, 0);
    // Told once whatever happened.
    QCOMPARE(outcomes.value("like list").answers, 1);
    QCOMPARE(outcomes.value("userFeedback").answers, 1);
    QCOMPARE(outcomes.value("reportTencentAds").answers, 1);

    QCOMPARE(storedAccount(), before);
    CVDAppSetting *s = CloudFixture::settings();
    QVERIFY(s->checkLike("kept"));
    // While logged on, getUserToken would not reveal a stored device token. Logged out it gives
    // the one that a good system report leaves, so an empty text shows that nothing was stored.
    s->setUserLogon(false);
    QCOMPARE(s->getUserToken(), QString()); // no device token from a broken report
}

// The reply with the share link stays normal in these rows. The fault lies one step later, in the
// picture that the link names.
void TestCloudBadInput::brokenSharePicture_data()
{
    QTest::addColumn<FakeReply>("picture");
    FakeReply cut = FakeReply::bytes(FakeCloudService::sharePicture(), "image/png");
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 10;
    QTest::newRow("cut short") << cut;
    QTest::newRow("not found") << FakeReply::json(R"({"code":404})", 404);
    QTest::newRow("redirect loop") << FakeReply::redirect("/share/link.png");
}

void TestCloudBadInput::brokenSharePicture()
{
    QFETCH(FakeReply, picture);
    m_fx->fake.setReply("/share/link.png", picture);
    CNetworkUtility client(m_fx->urls());
    QSignalSpy spy(&client, &CNetworkUtility::replyGetUserShareUrl);
    client.doGetUserShareUrl(BadInputUserToken, {{"function", "inkvane"}});
    QVERIFY(spy.wait(8000));
    // The spy's wait ends at the first signal; settling gives a second one time to arrive before
    // the size is compared.
    settle(client);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), -1);
    const QVariantMap payload = spy.first().at(1).toMap();
    QCOMPARE(payload.value("url").toString(), QString());
    QCOMPARE(payload.value("message").toString(), QStringLiteral("Download failed, please try again!"));
    // No partial picture may stay behind. The list is also empty when the folder was not created.
    QCOMPARE(QDir(CloudFixture::settings()->getAppDataPath(false) + "tmp").entryList(QDir::Files), QStringList());
}

void TestCloudBadInput::secretsNeverLogged()
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath("VDLog.txt");
    openLog(logPath);
    // Log and capture both start before the client exists, so the search also covers what it
    // prints while it is built.
    OutputCapture output;

    CNetworkUtility client(m_fx->urls());
    QSignalSpy logined(&client, &CNetworkUtility::logined);
    CHttpApi api;
    QSignalSpy reported(&api, &CHttpApi::notifyEndReportSysInfo);
    sendEveryRequest(client, api, nullptr);
    api.httpPostOnly(m_fx->url("/api/v1/userFavorite/insert"), "{}");
    QTRY_COMPARE(logined.size(), 1);
    // The report must have answered before the logout below, since its reply supplies the device
    // token that the second batch carries.
    QTRY_COMPARE(reported.size(), 1);
    settle(client);
    settle(api);

    // Logged out, the web API requests carry the device token of the report.
    CloudFixture::settings()->setUserLogon(false);
    QCOMPARE(CloudFixture::settings()->getUserToken(), QString::fromLatin1(FakeCloudService::deviceToken()));
    // Drops the first batch, so first() below returns a request that was sent while logged out.
    m_fx->fake.clearRequests();
    sendEveryRequest(client, api, nullptr);
    settle(client);
    settle(api);
    QCOMPARE(m_fx->fake.requestsTo("/api/v1/tencent/ads/report").first().queryValue("token"),
             QString::fromLatin1(FakeCloudService::deviceToken()));

    output.release();
    closeLog();
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll()) + output.text();
    // An empty log would pass the searches below without proving anything.
    QVERIFY(text.contains("onUserMessageList code=")); // the log did run
    for (const QString &secret : {BadInputUserToken, QString::fromLatin1(FakeCloudService::deviceToken()),
                                  QString::fromLatin1(FakeCloudService::loginToken()),
                                  QStringLiteral("0cc175b9c0f1b6a831c399e269772661")})
        QVERIFY2(!text.contains(secret), qPrintable(secret));
    // The requests did carry them.
    QVERIFY(!m_fx->fake.requestsTo("/api/v1/pc/getUserInfo").isEmpty());
    // This request belongs to the second batch. doGetUserInfo takes its token as an argument, so
    // it carries the user's token even after the logout.
    QCOMPARE(m_fx->fake.requestsTo("/api/v1/pc/getUserInfo").first().queryValue("token"), BadInputUserToken);
}

QTEST_MAIN(TestCloudBadInput)
#include "tst_cloudbadinput.moc"
