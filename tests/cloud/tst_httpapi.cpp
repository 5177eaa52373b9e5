/*
 * Runs CHttpApi against a fake cloud service and compares both ends: what the caller gets through
 * a callback, signal or setting, and the exact request the service recorded. A test usually sets
 * the fake's reply for a path, makes the call, waits for its end and then reads the requests back.
 * CloudFixture holds the shared state, namely the service, the log-in and the window that counts
 * expired log-ins, and is rebuilt for every data row. Tests that expect one answer wait a little
 * longer after it, so that a second one would show.
 */
#include "CHttpApi.h"
#include "CloudTestSupport.h"

#include <QtTest>

// The web API client: the JSON reply handling, the address rules, its meta-object,
// the synchronous post, the reports, the feedback form and the liked-materials list.
class TestHttpApi : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fx = std::make_unique<CloudFixture>(); }
    void cleanup()
    {
        // The time-out belongs to the class, not to one object, so the 300 ms set by
        // postOnlyIsBounded() would otherwise reach later tests.
        CHttpApi::setPostOnlyTimeoutForTesting(0);
        m_fx.reset();
    }

    void callbackReplies_data();
    void callbackReplies();
    void loggedOutTokenIsFirstAndEmpty();
    void destroyedInstanceNeverCallsBack();
    void metaMethodOrder();
    void postOnly_data();
    void postOnly();
    void postOnlyIsBounded();

    void systemReport_data();
    void systemReport();
    void loggedOutReports();
    void loggedOnReports();
    void likeList_data();
    void likeList();
    void feedbackForm_data();
    void feedbackForm();
    void feedbackPostsInARow();

private:
    QJsonObject callback(const std::function<void(CHttpApi &, CHttpApi::JsonCallback)> &send);

    std::unique_ptr<CloudFixture> m_fx;
};

// Runs one request on its own CHttpApi and returns its answer. A time-out or a second answer comes
// back as an object of its own, such as {"answers":2}, which matches no expected reply.
QJsonObject TestHttpApi::callback(const std::function<void(CHttpApi &, CHttpApi::JsonCallback)> &send)
{
    CHttpApi api;
    QList<QJsonObject> answers;
    send(api, [&answers](const QJsonObject &o) { answers.append(o); });
    if (!QTest::qWaitFor([&] { return !answers.isEmpty(); }, 5000))
        return {{"timed out", true}};
    QTest::qWait(50);
    return answers.size() == 1 ? answers.first() : QJsonObject{{"answers", answers.size()}};
}

void TestHttpApi::callbackReplies_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("loggedOn");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("expiredCalls");
    // A reply without a code is handed on unchanged, and no code is added to it.
    QTest::newRow("no code is success") << FakeReply::json(R"({"data":{"a":1}})") << false
                                        << QByteArray(R"({"data":{"a":1}})") << 0;
    // The HTTP status outweighs the body: its code 0 and its data are dropped, and the caller sees
    // only -1.
    QTest::newRow("404 with a JSON body") << FakeReply::json(R"({"code":0,"data":1})", 404) << false
                                          << QByteArray(R"({"code":-1})") << 0;
    // An array does parse, so it becomes an empty object and not the -1 of a body that is no JSON.
    QTest::newRow("JSON array") << FakeReply::json("[1,2]") << false << QByteArray("{}") << 0;
    QTest::newRow("not JSON") << FakeReply::bytes("<html/>", "text/html") << false << QByteArray(R"({"code":-1})")
                              << 0;
    // The expired log-in is passed to the window once and the reply still reaches the callback.
    // The two rows below show that it takes the number 12 and a logged-on user.
    QTest::newRow("12 while logged on") << FakeReply::json(R"({"code":12})") << true << QByteArray(R"({"code":12})")
                                        << 1;
    QTest::newRow("12 as text") << FakeReply::json(R"({"code":"12"})") << true << QByteArray(R"({"code":"12"})") << 0;
    QTest::newRow("12 while logged out") << FakeReply::json(R"({"code":12})") << false << QByteArray(R"({"code":12})")
                                         << 0;
}

void TestHttpApi::callbackReplies()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, loggedOn);
    QFETCH(QByteArray, expected);
    QFETCH(int, expiredCalls);
    if (loggedOn)
        m_fx->logOn("user-token");
    m_fx->fake.setReply("/cb", reply);
    const QJsonObject got =
        callback([this](CHttpApi &api, CHttpApi::JsonCallback cb) { api.httpGet(QUrl(m_fx->url("/cb")), cb); });
    QCOMPARE(QJsonDocument(got).toJson(QJsonDocument::Compact), expected);
    // Compared before the post below, which meets the same reply and could raise the count again.
    QCOMPARE(m_fx->window.expiredCalls, expiredCalls);

    // The same handling for posts.
    const QJsonObject posted = callback([this](CHttpApi &api, CHttpApi::JsonCallback cb) {
        api.httpPostJson(QUrl(m_fx->url("/cb")), {{"n", 1}, {"s", "x"}}, cb);
    });
    QCOMPARE(QJsonDocument(posted).toJson(QJsonDocument::Compact), expected);
    // QJsonObject keeps its keys sorted, so the body text is the same whatever order the fields
    // were given in.
    QCOMPARE(m_fx->fake.requestsTo("/cb").last().body, QByteArray(R"({"n":1,"s":"x"})"));
    QCOMPARE(m_fx->fake.requestsTo("/cb").last().header("Content-Type"), QByteArray("application/json"));
}

void TestHttpApi::loggedOutTokenIsFirstAndEmpty()
{
    QUrl url = CHttpApi::callbackUrl("/cb");
    QUrlQuery query(url);
    query.addQueryItem("gcid", "g1");
    url.setQuery(query);
    callback([url](CHttpApi &api, CHttpApi::JsonCallback cb) { api.httpGet(url, cb); });
    // The token stays in the address even when empty, and ahead of whatever the caller adds to the
    // query later.
    QCOMPARE(m_fx->fake.requestsTo("/cb").first().target, QByteArray("/cb?token=&gcid=g1"));

    // This token holds the query's own separators. They must be escaped, or "a&b=c" would be read
    // as a token "a" and a second item "b".
    m_fx->logOn("a&b=c");
    QCOMPARE(CHttpApi::callbackUrl("/cb").toString(QUrl::FullyEncoded), m_fx->url("/cb") + "?token=a%26b%3Dc");
}

void TestHttpApi::destroyedInstanceNeverCallsBack()
{
    FakeReply stall = FakeReply::json(R"({"code":0})");
    stall.delivery = FakeReply::Delivery::Stall;
    stall.stallMs = 400;
    m_fx->fake.setReply("/cb", stall);
    int calls = 0;
    auto *api = new CHttpApi;
    api->httpGet(QUrl(m_fx->url("/cb")), [&calls](const QJsonObject &) { ++calls; });
    // Deleting before the request has arrived would only test a request that was never sent.
    QVERIFY(m_fx->fake.waitForRequests("/cb", 1, 5000));
    delete api;
    // Twice the 400 ms stall, so the late answer would have come by now if anything still listened
    // for it.
    QTest::qWait(800);
    QCOMPARE(calls, 0);
}

void TestHttpApi::metaMethodOrder()
{
    // Five signals come first, then eight slots, in the order of their declaration. Adding,
    // removing or moving one in the class changes the method indexes and fails here.
    const QStringList expected{"notifyHttpPostEnd(QString,QString)", "notifyLikePostEnd(QString,int)",
                               "notifyGetLikeList()", "notifyUpLocalPicture(QString)", "notifyEndReportSysInfo()",
                               "onEndReportSysInfo(QNetworkReply*)", "onEndCreateShareLink(QNetworkReply*)",
                               "onEndUploadToAlbum(QNetworkReply*)", "onEndUserFeedback(QNetworkReply*)",
                               "onEndGetLikeList(QNetworkReply*)", "onEndReportTerminalCode(QNetworkReply*)",
                               "onEndReportUpLocalPicture(QNetworkReply*)", "onEndReportTencentAds(QNetworkReply*)"};
    const QMetaObject &meta = CHttpApi::staticMetaObject;
    // methodOffset() skips the methods inherited from QObject, so only the class's own thirteen
    // are counted.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(QString::fromLatin1(method.methodSignature()), expected.at(i));
        QCOMPARE(method.methodType(), i < 5 ? QMetaMethod::Signal : QMetaMethod::Slot);
        if (i >= 5) {
            QCOMPARE(method.access(), QMetaMethod::Private);
            // Indexes 5 to 10, up to onEndReportTerminalCode, return bool; the last two slots
            // return nothing.
            QCOMPARE(method.returnType(), i < 11 ? int(QMetaType::Bool) : int(QMetaType::Void));
        }
    }
}

void TestHttpApi::postOnly_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("compacted") << "{ \"id\" : \"m1\",\n \"n\": 2 }" << QByteArray(R"({"id":"m1","n":2})");
    // Text that does not parse is not sent as it stands: the request still goes out, with an empty
    // body.
    QTest::newRow("not JSON") << "id=m1" << QByteArray();
}

void TestHttpApi::postOnly()
{
    QFETCH(QString, json);
    QFETCH(QByteArray, body);
    CHttpApi api;
    api.httpPostOnly(m_fx->url("/api/v1/userFavorite/insert?source=3"), json);
    // Read without any wait, because the call has to be over by the time it returns.
    const QList<FakeRequest> sent = m_fx->fake.requestsTo("/api/v1/userFavorite/insert");
    QCOMPARE(sent.size(), 1); // sent and answered before the call returned
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QCOMPARE(sent.first().target, QByteArray("/api/v1/userFavorite/insert?source=3"));
    QCOMPARE(sent.first().body, body);
    // Bounded by the check's deadline of the one table.
    QCOMPARE(api.lastRequest().timeoutSeconds, NetworkAccess::limits(NetworkAccess::Kind::Check).deadlineMs / 1000);
}

void TestHttpApi::postOnlyIsBounded()
{
    FakeReply stall = FakeReply::json(R"({"code":0})");
    stall.delivery = FakeReply::Delivery::Stall;
    stall.stallMs = 5000;
    m_fx->fake.setReply("/slow", stall);
    CHttpApi::setPostOnlyTimeoutForTesting(300);
    CHttpApi api;
    QElapsedTimer timer;
    timer.start();
    api.httpPostOnly(m_fx->url("/slow"), "{}");
    // The limit lies between the 300 ms time-out and the 5000 ms stall, so passing means the
    // time-out ended the call and not the late reply.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    // The service may notice the closed connection a moment after the call has returned, hence the
    // repeated compare.
    QTRY_COMPARE(m_fx->fake.abandonedConnections(), 1);
}

void TestHttpApi::systemReport_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("deviceToken");
    QTest::newRow("token given") << FakeReply::json(R"({"code":0,"data":{"token":"dev-1"}})") << "dev-1";
    QTest::newRow("no token") << FakeReply::json(R"({"code":0,"data":{}})") << QString();
    // A token is taken only from a reply with code 0; here it is present but ignored.
    QTest::newRow("refused") << FakeReply::json(R"({"code":5,"data":{"token":"dev-2"}})") << QString();
    // The number 7 is not turned into text and counts as no token.
    QTest::newRow("token not text") << FakeReply::json(R"({"code":0,"data":{"token":7}})") << QString();
    QTest::newRow("server error") << FakeReply::json(R"({"code":0,"data":{"token":"dev-3"}})", 500) << QString();
}

void TestHttpApi::systemReport()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, deviceToken);
    m_fx->fake.setReply("/api/v1/common/operationInfo/report", reply);
    // Logged on with a recognisable token, so that the compares below can show it is left out of
    // the address and of the whole raw request.
    m_fx->logOn("user-secret");
    CHttpApi api;
    QSignalSpy done(&api, &CHttpApi::notifyEndReportSysInfo);
    QVERIFY(api.reportSysInfo());
    QVERIFY(m_fx->fake.waitForRequests("/api/v1/common/operationInfo/report", 1, 5000));
    // Rows without a usable token send no signal to wait for, so a fixed pause gives the reply
    // time to be handled.
    QTest::qWait(150);
    QCOMPARE(done.size(), deviceToken.isEmpty() ? 0 : 1);

    const FakeRequest sent = m_fx->fake.requestsTo("/api/v1/common/operationInfo/report").first();
    QCOMPARE(sent.target, QByteArray("/api/v1/common/operationInfo/report")); // no token, also when logged on
    QVERIFY(!sent.raw().contains("user-secret"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    CVDAppSetting *s = CloudFixture::settings();
    QCOMPARE(body.value("appName").toString(), QStringLiteral("InkVane"));
    QCOMPARE(body.value("appVersion").toString(), s->getSoftWareVersion());
    QCOMPARE(body.value("channelCode").toString(), s->getChannelCode());
    QCOMPARE(body.value("osInfo").toString(), s->getSysInfo());
    QCOMPARE(body.value("terminalCode").toString(), s->getTerminalCode());
    QVERIFY(QDateTime::fromString(body.value("localTime").toString(), "yyyy-MM-dd hh:mm:ss").isValid());

    // The device token is what cloud calls carry while nobody is logged on.
    s->setUserLogon(false);
    QCOMPARE(s->getUserToken(), deviceToken);
}

void TestHttpApi::loggedOutReports()
{
    CHttpApi api;
    // Without a log-in these three return false and send nothing. The count of one request further
    // down, which belongs to the ads report, confirms it.
    QVERIFY(!api.getLikeList());
    QVERIFY(!api.reportDownload("m1"));
    QVERIFY(!api.reportTerminalCode("code", "31"));
    QSignalSpy ended(&api, &CHttpApi::notifyHttpPostEnd);
    QVERIFY(api.reportTencentAds({{"lastcaid", "c1"}, {"action", "REGISTER"}}));
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().at(0).toString(), QStringLiteral("reportTencentAds"));
    // No reply was set for this path, so this is the fake's standard answer, passed on as text by
    // the signal.
    QCOMPARE(ended.first().at(1).toString(), QStringLiteral(R"({"code":0,"result":"ok"})"));
    QCOMPARE(m_fx->fake.requests().size(), 1);
    const FakeRequest sent = m_fx->fake.requests().first();
    QCOMPARE(sent.target, QByteArray("/api/v1/tencent/ads/report?token="));
    // The fields were given with lastcaid first; the JSON object sorts them, so action leads.
    QCOMPARE(sent.body, QByteArray(R"({"action":"REGISTER","lastcaid":"c1"})"));
}

void TestHttpApi::loggedOnReports()
{
    m_fx->logOn("tok");
    CHttpApi api;
    QVERIFY(api.reportTerminalCode("term", "31"));
    QVERIFY(api.reportDownload("m7"));
    // Both reports are under way at once on one object and may arrive in either order, so each
    // path is waited for by itself.
    QVERIFY(m_fx->fake.waitForRequests("/api/v1/pc/saveloginrecord", 1, 5000));
    QVERIFY(m_fx->fake.waitForRequests("/api/v1/materials/download", 1, 5000));
    const FakeRequest login = m_fx->fake.requestsTo("/api/v1/pc/saveloginrecord").first();
    QCOMPARE(login.target, QByteArray("/api/v1/pc/saveloginrecord?token=tok"));
    QCOMPARE(login.body, QByteArray(R"({"source":"31","terminalCode":"term"})"));
    QCOMPARE(m_fx->fake.requestsTo("/api/v1/materials/download").first().body, QByteArray(R"({"id":"m7"})"));
}

void TestHttpApi::likeList_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QStringList>("liked");
    QTest::newRow("two ids") << FakeReply::json(R"({"code":0,"data":[{"id":"a"},{"id":"b"}]})")
                             << QStringList{"kept", "a", "b"};
    // An id sent as a number is stored as its text, 17 as "17".
    QTest::newRow("numeric id") << FakeReply::json(R"({"code":0,"data":[{"id":17}]})") << QStringList{"kept", "17"};
    QTest::newRow("refused") << FakeReply::json(R"({"code":4,"data":[{"id":"a"}]})") << QStringList{"kept"};
    QTest::newRow("network failure") << FakeReply::json(R"({"code":0,"data":[{"id":"a"}]})", 500)
                                     << QStringList{"kept"};
    QTest::newRow("not JSON") << FakeReply::bytes("nope", "text/plain") << QStringList{"kept"};
}

void TestHttpApi::likeList()
{
    QFETCH(FakeReply, reply);
    QFETCH(QStringList, liked);
    m_fx->logOn("tok");
    CVDAppSetting *s = CloudFixture::settings();
    // Liked before the call, so every row also shows that the fetched list is added to the
    // existing likes and does not replace them.
    s->addLike("kept");
    m_fx->fake.setReply("/api/v1/materials/loveStatus", reply);
    CHttpApi api;
    QSignalSpy listed(&api, &CHttpApi::notifyGetLikeList);
    QVERIFY(api.getLikeList());
    // The signal comes in the refused and failed rows too: it tells that the fetch is over, not
    // that it succeeded.
    QVERIFY(listed.wait(5000));
    QTest::qWait(50);
    QCOMPARE(listed.size(), 1);
    for (const QString &id : liked)
        QVERIFY2(s->checkLike(id), qPrintable(id));
    // Where only "kept" is expected, the id "a" from the refused or failed reply must not have
    // been stored. The other rows ask for an id that no reply contains.
    QVERIFY(!s->checkLike(liked.size() == 1 ? "a" : "never"));
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v1/materials/loveStatus").first();
    QCOMPARE(sent.target, QByteArray("/api/v1/materials/loveStatus?token=tok"));
    QCOMPARE(sent.body, QByteArray());
}

void TestHttpApi::feedbackForm_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<QByteArray>>("values"); // option, description, score, opinion, contact
    QTest::addColumn<int>("files");
    // The files are listed in reverse: the number in the key, not the place in the list, decides
    // the order of the parts. The escaped letter in the JSON arrives as UTF-8.
    QTest::newRow("full form") << QString::fromUtf8(
        R"({"questions":"1,3","description":"Pinsel h\u00e4ngt","score":4,"opinion":"gut","contact":"a@b.c",)"
        R"("files":[{"fileKey":"file[1]","filePath":"%2"},{"fileKey":"file[0]","filePath":"%1"}]})")
                               << QList<QByteArray>{"1,3", "Pinsel h\xc3\xa4ngt", "4", "gut", "a@b.c"} << 2;
    // Values of the wrong type are not converted: a score given as text becomes 0, and a
    // description given as a number becomes empty.
    QTest::newRow("score as text") << R"({"score":"5","description":7})"
                                   << QList<QByteArray>{"", "", "0", "", ""} << 0;
    QTest::newRow("not JSON") << "score=5" << QList<QByteArray>{"", "", "0", "", ""} << 0;
    // Both entries are left out and the form is still sent: the first names a file that does not
    // exist, the second an existing file under a key not of the form file[0].
    QTest::newRow("missing file and odd key")
        << R"({"files":[{"fileKey":"file[0]","filePath":"/nonexistent/x.jpg"},{"fileKey":"shot","filePath":"%1"}]})"
        << QList<QByteArray>{"", "", "0", "", ""} << 0;
}

void TestHttpApi::feedbackForm()
{
    QFETCH(QString, json);
    QFETCH(QList<QByteArray>, values);
    QFETCH(int, files);
    QTemporaryDir dir;
    const QString first = dir.filePath("shot one.png");
    const QString second = dir.filePath("b.bmp");
    for (const auto &[path, bytes] : {std::pair{first, QByteArray("FIRST")}, std::pair{second, QByteArray("SECOND")}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    CHttpApi api;
    QSignalSpy ended(&api, &CHttpApi::notifyHttpPostEnd);
    // The call returns false although the form goes out; its end is told by notifyHttpPostEnd
    // alone. Markers are replaced and not filled with arg(), as some rows contain none.
    QVERIFY(!api.userFeedback(QString(json).replace("%1", first).replace("%2", second)));
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().at(0).toString(), QStringLiteral("userFeedback"));

    const FakeRequest sent = m_fx->fake.requestsTo("/api/v1/pc/feedback").first();
    QCOMPARE(sent.target, QByteArray("/api/v1/pc/feedback"));
    const QList<FakePart> parts = FakeCloudService::splitMultipart(sent);
    const QList<QByteArray> names{"version", "ostype", "option", "description", "score", "opinion", "contact"};
    // The seven text fields are sent in every case, even when the input was not JSON; files only
    // add parts after them.
    QCOMPARE(parts.size(), names.size() + files);
    // The version and system type come from the program and not from the form, so they stand
    // before the five values of the row.
    const QList<QByteArray> expectedBodies =
        QList<QByteArray>{CloudFixture::settings()->getSoftWareVersion().toLatin1(), CHttpApi::feedbackOsType().toLatin1()}
        + values;
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(parts.at(i).headerLines, (QList<QByteArray>{"Content-Type: text/plain",
                                                             "Content-Disposition: form-data; name=\"" + names.at(i) + "\""}));
        QCOMPARE(parts.at(i).body, expectedBodies.at(i));
    }
    const QList<QByteArray> fileBodies{"FIRST", "SECOND"};
    for (int i = 0; i < files; ++i) {
        const QByteArray key = "file[" + QByteArray::number(i) + "]";
        // Name and type do not follow the file on disk: "shot one.png" and "b.bmp" go out as
        // file[0].jpg and file[1].jpg, both as image/jpg.
        QCOMPARE(parts.at(7 + i).headerLines,
                 (QList<QByteArray>{"Content-Type: image/jpg",
                                    "Content-Disposition: form-data; name=\"" + key + "\";filename=\"" + key + ".jpg\";"}));
        QCOMPARE(parts.at(7 + i).body, fileBodies.at(i));
    }
    const QString arch = QSysInfo::currentCpuArchitecture();
    // The value depends on the processor alone, so it is win64 or win32 on whatever system the
    // test runs.
    const bool wide = QStringList{"x86_64", "ia64", "arm64"}.contains(arch);
    QCOMPARE(CHttpApi::feedbackOsType(), wide ? QStringLiteral("win64") : QStringLiteral("win32"));
}

void TestHttpApi::feedbackPostsInARow()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg");
    const QString b = dir.filePath("b.jpg");
    for (const QString &path : {a, b}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, path == a ? 'a' : 'b'));
    }
    CHttpApi api;
    QSignalSpy ended(&api, &CHttpApi::notifyHttpPostEnd);
    const QString form = R"({"files":[{"fileKey":"file[0]","filePath":"%1"}]})";
    api.userFeedback(QString(form).replace("%1", a));
    // Sent while the first form is still under way; each post has to keep its own file and end
    // with its own signal.
    api.userFeedback(QString(form).replace("%1", b));
    QTRY_COMPARE(ended.size(), 2);
    QTest::qWait(100);
    QCOMPARE(ended.size(), 2);
    const QList<FakeRequest> sent = m_fx->fake.requestsTo("/api/v1/pc/feedback");
    QCOMPARE(sent.size(), 2);
    // A set, because the two requests may arrive in either order. Part 7 is the file, right after
    // the seven text fields; if it were missing, value() would give an empty body and the compare
    // would fail.
    QSet<QByteArray> bodies;
    for (const FakeRequest &request : sent)
        bodies.insert(FakeCloudService::splitMultipart(request).value(7).body);
    QCOMPARE(bodies, (QSet<QByteArray>{QByteArray(64 * 1024, 'a'), QByteArray(64 * 1024, 'b')}));
}

QTEST_MAIN(TestHttpApi)
#include "tst_httpapi.moc"
