/*
 * Drives CNetworkUtility and CHttpApi against a fake web service and checks both directions of a
 * call: the request as it arrived (path, query order, JSON body, form parts) and the answer that
 * came back. CNetworkUtility answers through signals, watched here by QSignalSpy; CHttpApi answers
 * through a callback, counted by the test. A test sets a canned reply if it needs one, makes the
 * call, waits on the event loop, and only then reads the answer and the recorded requests.
 * Functions with a _data twin run once per row, with init() and cleanup() around the row, so rows
 * do not share a fixture or a directory.
 */
#include "CHttpApi.h"
#include "CHttpItem.h"
#include "CNetworkUtility.h"
#include "EndpointTestSupport.h"

#include <QtTest>

namespace {
// Used twice: init() logs the fixture on with it, and CNetworkUtility calls that take a token get
// it as an argument. CHttpApi calls take none, yet the tests expect this same string in their
// queries.
const QString RequestToken = QStringLiteral("REQTOKEN-8d21");
// Upper limit for a wait, in milliseconds. It has to stay well above the 300 ms stall in
// styleListsAnswerInAnyOrder().
constexpr int RequestWait = 5000;

// Keeps the keys in the order they were sent, repeats included, so comparing the list pins the
// parameter order as well as the set of names.
QStringList queryKeys(const FakeRequest &request)
{
    QStringList keys;
    for (const auto &item : request.query().queryItems())
        keys << item.first;
    return keys;
}
} // namespace

// Templates, style lists, evaluation, materials, the local model, and the community
// and creation-record requests of the web API client, against the fake service.
class TestCloudRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Takes down the fixture straight after the test; the temporary directory stays until the next
    // init() replaces it.
    void cleanup() { m_fx.reset(); }

    // Templates and style lists.
    void styleListGroups();
    void styleListsAnswerInAnyOrder();
    void randomTemplate_data();
    void randomTemplate();

    // Evaluation and same-style pictures.
    void evaluation_data();
    void evaluation();
    void sameStyleRequests();
    void sameStyleDownload_data();
    void sameStyleDownload();

    // Materials.
    void materialCategoryPage();
    void materialPageRouting_data();
    void materialPageRouting();
    void materialListsAndCanvas();
    void textMaterialTwins();

    // Local model.
    void contentCheck();
    void promptTranslation_data();
    void promptTranslation();
    void modelLink_data();
    void modelLink();

    // Community and creation records.
    void communityQueries_data();
    void communityQueries();
    void imageToVideoForm();
    void fileByUrl_data();
    void fileByUrl();

private:
    // Declared first, so it is built before any fixture and destroyed after the last one. Unlike
    // the two members below, it lives across all the tests.
    PrivateHome m_home;
    // Renewed for each test row, so the checks can take the first recorded request to a path as
    // the one this row made.
    std::unique_ptr<CloudFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Valid only after init() has run, because it dereferences m_tmp without a check.
    QTemporaryDir &dir() { return *m_tmp; }
};

// Assigning m_tmp also removes the directory of the previous row with its files. The log-on comes
// last because it needs the new fixture, and it must precede any CHttpApi call, which has no token
// argument of its own.
void TestCloudRequests::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_tmp = std::make_unique<QTemporaryDir>();
    m_fx->logOn(RequestToken);
}

// Makes three calls on one client while a single spy collects the answers, so index 0, 1 and 2 in
// the spy stand for the plain, the refused and the failed call.
void TestCloudRequests::styleListGroups()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyAIGCStyleList);
    client.doGetAIGCStyleList(RequestToken, QString());
    QVERIFY(spy.wait(RequestWait));
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v2/tool/ai/style/queryall").first();
    // An empty group is left out of the query altogether rather than sent as an empty modelgroup.
    QCOMPARE(queryKeys(sent), QStringList{"token"});
    QCOMPARE(spy.first().at(0).toInt(), 0);
    QCOMPARE(spy.first().at(1).toJsonObject().value("modelGroup").toString(), QString());
    QCOMPARE(spy.first().at(2).toJsonArray().first().toObject().value("type").toString(), QStringLiteral("paint"));

    // A group holding "&" and "#" arrives whole; a refusal still names it, a failure not.
    m_fx->fake.setReply("/api/v2/tool/ai/style/queryall", FakeReply::json(R"({"code":4,"result":"no"})"));
    client.doGetAIGCStyleList(RequestToken, "a&b#c");
    QVERIFY(spy.wait(RequestWait));
    QCOMPARE(m_fx->fake.requestsTo("/api/v2/tool/ai/style/queryall").last().queryValue("modelgroup"),
             QStringLiteral("a&b#c"));
    // Here modelgroup precedes the token, whereas the same-style query sends the token first. The
    // order belongs to the individual call.
    QCOMPARE(queryKeys(m_fx->fake.requestsTo("/api/v2/tool/ai/style/queryall").last()),
             (QStringList{"modelgroup", "token"}));
    // The result text of the reply is handed on under message, next to the group taken from the
    // request.
    QCOMPARE(spy.at(1).at(1).toJsonObject(), (QJsonObject{{"message", "no"}, {"modelGroup", "a&b#c"}}));
    m_fx->fake.setReply("/api/v2/tool/ai/style/queryall", FakeReply::json("<html/>", 500));
    client.doGetAIGCStyleList(RequestToken, "turbo");
    QVERIFY(spy.wait(RequestWait));
    QCOMPARE(spy.at(2).at(0).toInt(), -1);
    QCOMPARE(spy.at(2).at(1).toJsonObject().keys(), QStringList{"message"});
}

// Two overlapping requests must each keep their own group. If the client held the group in one
// shared place, the late answer to turbo would be labelled loraflux.
void TestCloudRequests::styleListsAnswerInAnyOrder()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyAIGCStyleList);
    // Starts from the stock reply of this route, so the slow and the quick answer differ in timing
    // alone.
    const FakeReply quick = FakeCloudEndpoints::routes().value("/api/v2/tool/ai/style/queryall");
    FakeReply slow = quick;
    slow.delivery = FakeReply::Delivery::Stall;
    slow.stallMs = 300;
    m_fx->fake.setReply("/api/v2/tool/ai/style/queryall", slow);
    client.doGetAIGCStyleList(RequestToken, "turbo");
    // The slow reply has to be tied to the first request before the route is changed. Without this
    // wait, turbo could arrive after the switch and get the quick reply too.
    QVERIFY(m_fx->fake.waitForRequests("/api/v2/tool/ai/style/queryall", 1, RequestWait));
    m_fx->fake.setReply("/api/v2/tool/ai/style/queryall", quick);
    client.doGetAIGCStyleList(RequestToken, "loraflux");
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, RequestWait);
    // The second request overtakes the first: loraflux answers at once, turbo after its 300 ms
    // stall.
    QCOMPARE(spy.at(0).at(1).toJsonObject().value("modelGroup").toString(), QStringLiteral("loraflux"));
    QCOMPARE(spy.at(1).at(1).toJsonObject().value("modelGroup").toString(), QStringLiteral("turbo"));
}

void TestCloudRequests::randomTemplate_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    // Second signal argument: the data object on success, a message object on a refusal, and an
    // empty object when the transfer fails or a success has no data.
    QTest::addColumn<QJsonObject>("object");
    QTest::newRow("template") << FakeReply::json(R"({"code":0,"data":{"id":9}})") << 0 << QJsonObject{{"id", 9}};
    QTest::newRow("no data") << FakeReply::json(R"({"code":0})") << 0 << QJsonObject();
    QTest::newRow("refused") << FakeReply::json(R"({"code":8,"result":"later"})") << 8
                             << QJsonObject{{"message", "later"}};
    QTest::newRow("failed") << FakeReply::json("", 500) << -1 << QJsonObject();
}

void TestCloudRequests::randomTemplate()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    QFETCH(QJsonObject, object);
    m_fx->fake.setReply("/api/v2/tool/ai/template/random", reply);
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyAIGCRandom);
    client.doGetAIGCRandom(RequestToken);
    QVERIFY(spy.wait(RequestWait));
    // Comparing the whole argument list pins the number of arguments along with their values.
    QCOMPARE(spy.first(), (QVariantList{code, object}));
}

void TestCloudRequests::evaluation_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // empty: a success
    QTest::newRow("evaluated") << FakeReply::json(R"({"code":0,"data":{"comment":"Balanced"},"logid":77})") << 0
                               << "";
    QTest::newRow("refused") << FakeReply::json(R"({"code":6,"result":"too small"})") << 6 << "too small";
    // The HTML page is not passed on; the client puts its own text in the message and reports -1
    // rather than 502.
    QTest::newRow("html") << FakeReply::json("<html>502</html>", 502) << -1 << "Network error, please try again!";
}

// Checks the long timeout, the answer map and the form for one picture evaluation. In both
// outcomes the values of the request come back with the answer, so the receiver can tell which
// picture it concerns.
void TestCloudRequests::evaluation()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    QFETCH(QString, message);
    m_fx->fake.setReply("/baidu/api/v3/image/getimagecomment", reply);
    const QString file = writePicture(dir().filePath("eval.png"));
    // The width is deliberately text and the height a number; the success branch below expects the
    // width back as an int.
    const QVariantMap request{{"eid", "e1"}, {"file", file}, {"picUuid", "p1"}, {"width", "640"}, {"height", 480}};
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyPicEvaluate);
    client.doPicEvaluate(RequestToken, request);
    // Has to come before the wait. The item is a child of the client while its request runs and is
    // gone afterwards, as modelLink() also relies on, so a later findChild() would give null.
    QCOMPARE(client.findChild<CHttpItem *>()->record().timeoutSeconds, 120);
    QVERIFY(spy.wait(RequestWait));
    QCOMPARE(spy.first().at(0).toInt(), code);
    const QVariantMap answer = spy.first().at(1).toMap();
    if (message.isEmpty()) {
        QCOMPARE(answer.value("logid").toInt(), 77);
        QCOMPARE(answer.value("data").toMap().value("comment").toString(), QStringLiteral("Balanced"));
        QCOMPARE(answer.value("width").userType(), int(QMetaType::Int));
        QCOMPARE(answer.value("width").toInt(), 640);
        QCOMPARE(answer.value("file").toString(), file);
    } else {
        // A refused or failed call returns the request map with message added and nothing else.
        QVariantMap expected = request;
        expected.insert("message", message);
        QCOMPARE(answer, expected);
    }
    const FakeRequest sent = m_fx->fake.requestsTo("/baidu/api/v3/image/getimagecomment").first();
    // The fields come in the sorted key order of QVariantMap, followed by the picture itself. Both
    // the path field and the picture are named file, and partNamed() without an index finds the
    // path.
    QCOMPARE(partNames(sent), (QStringList{"eid", "file", "height", "picUuid", "width", "file"}));
    QCOMPARE(partNamed(sent, "file").body, file.toUtf8());
}

void TestCloudRequests::sameStyleRequests()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy generated(&client, &CNetworkUtility::replyGenerateSameStylePictures);
    QSignalSpy queried(&client, &CNetworkUtility::replyQuerySameStylePicturesResult);
    client.doGenerateSameStylePictures(RequestToken, "cat & dog", 800, 600, 4);
    client.doQuerySameStylePicturesResult(RequestToken, "g1&x=#2");
    // The two calls run at the same time and may finish in either order, so the test waits for the
    // sum of both spies.
    QTRY_COMPARE_WITH_TIMEOUT(generated.size() + queried.size(), 2, RequestWait);
    // The caller passes prompt, width, height and count; the seed of -1, the FLUX style and the
    // handletype are supplied by the client. The ampersand needs no escaping inside JSON, and the
    // keys are in sorted order, so the bytes can be compared directly.
    QCOMPARE(m_fx->fake.requestsTo("/api/v4/tool/aigc/sd/gc").first().body,
             QByteArray(R"({"aigcparams":{"prompt":{"value":"cat & dog"},"seed":{"value":-1},)"
                        R"("size":{"height":600,"width":800},"style":{"value":"FLUX"}},"gcnum":4,)"
                        R"("handletype":"gcfluxtxt"})"));
    const FakeRequest query = m_fx->fake.requestsTo("/api/v4/tool/aigc/sd/getbygcid").first();
    QCOMPARE(queryKeys(query), (QStringList{"token", "gcid"}));
    // Unescaped, this id would fall apart: gcid would be g1, x would become a parameter of its
    // own, and everything from the # would count as a fragment.
    QCOMPARE(query.queryValue("gcid"), QStringLiteral("g1&x=#2"));
    QCOMPARE(generated.first().at(1).toMap().value("data").toMap().value("gcid").toString(), QStringLiteral("g1"));
    QCOMPARE(queried.first().at(1).toMap().value("data").toMap().value("status").toInt(), 2);
}

void TestCloudRequests::sameStyleDownload_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("savePath");
    QTest::addColumn<int>("code");
    // The address of the fake service is not known here, since the data function runs before
    // init() has built the row's fixture. The test replaces %BASE% later.
    QTest::newRow("saved") << "%BASE%/result/same.jpg" << "p1.jpg" << 0;
    QTest::newRow("404") << "%BASE%/nothing.jpg" << "p1.jpg" << -1;
    // A local address gives the same -1 as a missing page and must not be copied to the save path.
    QTest::newRow("file address") << "file:///etc/hostname" << "p1.jpg" << -1;
    // The parent directories do not exist, so the download itself can succeed while saving cannot.
    QTest::newRow("unwritable") << "%BASE%/result/same.jpg" << "missing/dir/p1.jpg" << -1;
}

void TestCloudRequests::sameStyleDownload()
{
    QFETCH(QString, url);
    QFETCH(QString, savePath);
    QFETCH(int, code);
    url.replace("%BASE%", m_fx->fake.baseUrl());
    const QString path = dir().filePath(savePath);
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replySameStylePictureDownload);
    client.doSameStylePictureDownload("e2", "p1", url, path);
    QVERIFY(spy.wait(RequestWait));
    // Both ids, the address and the path are echoed on success and on failure, which lets a
    // receiver match the answer to its picture.
    QCOMPARE(spy.first(), (QVariantList{code, "e2", "p1", url, path}));
    QCOMPARE(QFile::exists(path), code == 0);
    // The listing includes directories, so a failure may leave neither a partial file nor a newly
    // created missing/dir behind.
    if (code != 0)
        QVERIFY(QDir(dir().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestCloudRequests::materialCategoryPage()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::getMaterialItemList);
    // The arguments are material type, cid, category, page and page size, in the order the body
    // check below confirms: 1, 3, 7, 2 and 20.
    client.doGetMaterialList("1", 3, 7, 2, 20);
    QVERIFY(spy.wait(RequestWait));
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v2/material/getmateriallist").first();
    QCOMPARE(sent.body, QByteArray(R"({"catagoryid":7,"cid":3,"currentpage":2,"materialtype":"1","pagesize":20})"));
    QCOMPARE(sent.target, "/api/v2/material/getmateriallist?token=" + RequestToken.toLatin1());
    QCOMPARE(spy.first().at(0).toString(), QStringLiteral("1"));
    QCOMPARE(spy.first().at(1).toInt(), 0);
    // Page 2 was requested but 1 is reported: on success the data comes from the reply and is not
    // overwritten with the request's values.
    QCOMPARE(spy.first().at(2).toJsonObject().value("currentpage").toInt(), 1);
}

void TestCloudRequests::materialPageRouting_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("search");
    QTest::addColumn<int>("code");
    QTest::addColumn<QJsonObject>("data");
    // The request's own parameters, which the client hands back when a call does not succeed. The
    // category is -1 in this object, while the test reads 0 for it from the body that was sent.
    const QJsonObject context{{"materialtype", "0"}, {"cid", 3},         {"catagoryid", -1},
                              {"searchkey", "cat"},  {"currentpage", 1}, {"pagesize", 20}};
    QTest::newRow("search answer") << FakeReply::json(R"({"code":0,"data":{"searchkey":"cat","list":[]}})") << true
                                   << 0 << QJsonObject{{"searchkey", "cat"}, {"list", QJsonArray()}};
    // The request did search for cat, yet the answer goes to the page signal. The searchkey in the
    // reply decides the route, and an empty one counts as no search.
    QTest::newRow("empty searchkey") << FakeReply::json(R"({"code":0,"data":{"searchkey":""}})") << false << 0
                                     << QJsonObject{{"searchkey", ""}};
    QTest::newRow("failed transfer") << FakeReply::json("", 500) << false << -1 << context;
    QJsonObject refused = context;
    // On a refusal the reply data and the request parameters are merged, and the request wins:
    // extra is kept, but cid stays 3 although the reply says 99.
    refused.insert("extra", 1);
    QTest::newRow("refused") << FakeReply::json(R"({"code":5,"data":{"extra":1,"cid":99}})") << false << 5
                             << refused;
}

void TestCloudRequests::materialPageRouting()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, search);
    QFETCH(int, code);
    QFETCH(QJsonObject, data);
    m_fx->fake.setReply("/api/v2/material/getmateriallist", reply);
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy pages(&client, &CNetworkUtility::getMaterialItemList);
    QSignalSpy searches(&client, &CNetworkUtility::searchMaterialItemList);
    client.doGetMaterialItemList("0", 3, "cat", 1, 20);
    // Waiting for the sum of both spies lets the test continue whichever signal fires. As the sum
    // is 1, finding one entry in the expected spy also shows that the other stayed silent.
    QTRY_COMPARE_WITH_TIMEOUT(pages.size() + searches.size(), 1, RequestWait);
    QSignalSpy &spy = search ? searches : pages;
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first(), (QVariantList{"0", code, data}));
    QCOMPARE(QJsonDocument::fromJson(m_fx->fake.requestsTo("/api/v2/material/getmateriallist").first().body)
                 .object()
                 .value("catagoryid")
                 .toInt(),
             0);
}

void TestCloudRequests::materialListsAndCanvas()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy classes(&client, &CNetworkUtility::getMaterialClassList);
    QSignalSpy categories(&client, &CNetworkUtility::getMaterialCatagoryList);
    QSignalSpy canvas(&client, &CNetworkUtility::replyCanvasJsonFile);
    QSignalSpy favourites(&client, &CNetworkUtility::replyUserFavoriteList);
    client.doGetMaterialClassList("0");
    client.doGetMaterialCatagoryList("0", 3);
    client.doGetCanvasJsonFile("2", "c1", "abc");
    client.doGetUserFavoriteList();
    // Four calls of different kinds overlap on one client; each has its own signal, so the order
    // of arrival does not matter.
    QTRY_COMPARE_WITH_TIMEOUT(classes.size() + categories.size() + canvas.size() + favourites.size(), 4, RequestWait);
    // The class list signal puts the material type and the code ahead of its array, so the array
    // is argument 2. The canvas signal has no type, so its object is argument 1.
    QCOMPARE(classes.first().at(2).toJsonArray().size(), 1);
    QCOMPARE(categories.first().at(0).toString(), QStringLiteral("0"));
    QCOMPARE(canvas.first().at(1).toJsonObject().value("width").toInt(), 1920);
    QCOMPARE(m_fx->fake.requestsTo("/api/v2/material/getcatagorylist").first().body,
             QByteArray(R"({"cid":3,"materialtype":"0"})"));
    const FakeRequest preset = m_fx->fake.requestsTo("/api/v1/canvas/info").first();
    QCOMPARE(preset.body, QByteArray(R"({"id":"c1","source":0,"type":"2"})"));
    // Unlike the v2 material calls, this one and the favourites list have no token in their
    // address.
    QCOMPARE(preset.target, QByteArray("/api/v1/canvas/info"));
    const FakeRequest favourite = m_fx->fake.requestsTo("/api/v1/userFavorite/list").first();
    QCOMPARE(favourite.method, QByteArray("GET"));
    QCOMPARE(favourite.target, QByteArray("/api/v1/userFavorite/list"));
    QVERIFY(favourite.body.isEmpty());
}

// No request routes here yet; the slots read replies as the material ones do.
void TestCloudRequests::textMaterialTwins()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy classes(&client, &CNetworkUtility::getTextMaterialClassList);
    QSignalSpy pages(&client, &CNetworkUtility::getTextMaterialItemList);
    QSignalSpy searches(&client, &CNetworkUtility::searchTextMaterialItemList);
    client.onTextMaterialClassList(QNetworkReply::NoError, R"({"code":0,"data":[{"id":1}]})");
    client.onTextMaterialClassList(QNetworkReply::NoError, "<html/>");
    // The search argument is empty but the reply names sun, so this goes to the search signal.
    // Routing again follows the reply and not the request.
    client.onTextMaterialItemList("t", 2, 5, QString(), 1, 10, QNetworkReply::NoError,
                                  R"({"code":0,"data":{"searchkey":"sun"}})");
    // With no reply to read, the answer goes to the page signal with -1 and the request's
    // parameters, hence category 5 below. These signals carry no material type, so the code is
    // argument 0.
    client.onTextMaterialItemList("t", 2, 5, QString(), 1, 10, QNetworkReply::UnknownNetworkError, QByteArray());
    QCOMPARE(classes.size(), 2);
    QCOMPARE(classes.at(0).at(1).toJsonArray().size(), 1);
    QCOMPARE(classes.at(1).at(0).toInt(), -1);
    QCOMPARE(searches.size(), 1);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().at(0).toInt(), -1);
    QCOMPARE(pages.first().at(1).toJsonObject().value("catagoryid").toInt(), 5);
}

void TestCloudRequests::contentCheck()
{
    const QString file = writePicture(dir().filePath("a.png"));
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyLocalModelCheckfile);
    client.doLocalModelCheckfile(RequestToken, file);
    QVERIFY(spy.wait(RequestWait));
    QCOMPARE(spy.first(), (QVariantList{0, "pass"}));
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v4/album/photo/checkfile").first();
    // The form holds two parts of the same name: first the path as text, then the picture. Index 1
    // below selects the second.
    QCOMPARE(partNames(sent), (QStringList{"file", "file"}));
    QCOMPARE(partNamed(sent, "file").body, file.toUtf8());
    const FakePart picture = partNamed(sent, "file", 1);
    // The upload gives the bare file name and not the temporary directory it came from.
    QVERIFY(picture.headerLines.join().contains("filename=\"a.png\""));
    QCOMPARE(picture.body.size(), int(QFileInfo(file).size()));
}

void TestCloudRequests::promptTranslation_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    // What the text means depends on the outcome: the translation, the server's reason for a
    // refusal, the original prompt after a failed transfer, or nothing when the body is not JSON.
    QTest::addColumn<QString>("text");
    QTest::newRow("translated") << FakeReply::json(R"({"code":0,"data":"a quiet harbour"})") << 0
                                << "a quiet harbour";
    QTest::newRow("refused") << FakeReply::json(R"({"code":2,"result":"blocked"})") << 2 << "blocked";
    QTest::newRow("failed transfer") << FakeReply::json("{}", 500) << -1 << "fish & chips #1 50%";
    QTest::newRow("not json") << FakeReply::json("<html/>") << -1 << "";
}

void TestCloudRequests::promptTranslation()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    QFETCH(QString, text);
    m_fx->fake.setReply("/api/v4/album/photo/prompttranslation", reply);
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyLocalModelPrompt);
    client.doLocalModelPrompt(RequestToken, "fish & chips #1 50%");
    QVERIFY(spy.wait(RequestWait));
    // The spy stops waiting at the first signal. The extra 50 ms give a second one time to show up
    // before the count is checked.
    QTest::qWait(50);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first(), (QVariantList{code, text}));
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v4/album/photo/prompttranslation").first();
    QCOMPARE(sent.method, QByteArray("POST"));
    // Although the method is POST, the prompt travels in the query. Its ampersand, # and %
    // therefore have to be encoded to arrive whole.
    QCOMPARE(queryKeys(sent), (QStringList{"token", "prompt"}));
    QCOMPARE(sent.queryValue("prompt"), QStringLiteral("fish & chips #1 50%"));
}

void TestCloudRequests::modelLink_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QVariantList>("answer"); // empty: no answer
    // A reply without a code is treated as code 0.
    QTest::newRow("no code") << FakeReply::json(R"({"data":{"url":"u","md5":"m"}})") << QVariantList{0, "u", "m"};
    // A success that lacks the md5 produces no signal at all, rather than one with an empty value.
    QTest::newRow("no md5") << FakeReply::json(R"({"code":0,"data":{"url":"u"}})") << QVariantList();
    // On a refusal the address and md5 are blanked even though the reply contains both.
    QTest::newRow("refused") << FakeReply::json(R"({"code":3,"data":{"url":"u","md5":"m"}})")
                             << QVariantList{3, "", ""};
    QTest::newRow("not json") << FakeReply::json("<html/>") << QVariantList{-1, "", ""};
    QTest::newRow("failed") << FakeReply::json("{}", 404) << QVariantList{-1, "", ""};
}

void TestCloudRequests::modelLink()
{
    QFETCH(FakeReply, reply);
    QFETCH(QVariantList, answer);
    m_fx->fake.setReply("/api/v4/tool/localmodel/link", reply);
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::getLMLink);
    client.doGetLMLink(RequestToken);
    // One row expects no signal, so waiting on the spy would not work for it. The request is taken
    // as finished once its CHttpItem child is gone from the client; the short wait after that
    // catches a late signal.
    QTRY_VERIFY_WITH_TIMEOUT(client.findChildren<CHttpItem *>().isEmpty(), RequestWait);
    QTest::qWait(50);
    QCOMPARE(spy.size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty())
        QCOMPARE(spy.first(), answer);
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v4/tool/localmodel/link").first();
    QCOMPARE(sent.target, "/api/v4/tool/localmodel/link?token=" + RequestToken.toLatin1() + "&source=31");
}

using ApiCall = std::function<void(CHttpApi &, CHttpApi::JsonCallback)>;
// Makes the function type known to Qt's meta-type system, which a test data column requires. It
// lets a row carry its own call.
Q_DECLARE_METATYPE(ApiCall)

void TestCloudRequests::communityQueries_data()
{
    // The methods take different arguments, so each row wraps its call in a lambda and leaves the
    // API object and the callback to the test.
    QTest::addColumn<ApiCall>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query"); // after the token
    // Also selects the method: a null array means a GET without a body check, anything else a POST
    // whose body must match exactly.
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("discussions") << ApiCall([](CHttpApi &a, auto cb) { a.getDiscussList("g1", "0", 2, 10, cb); })
                                 << "/api/v4/space/discuss/list" << "&gcid=g1&parentid=0&currentpage=2&pagesize=10"
                                 << QByteArray();
    // The ampersand of the id must be encoded: g&2 becomes g%262, which is %26 followed by the
    // digit 2.
    QTest::newRow("details") << ApiCall([](CHttpApi &a, auto cb) { a.getProductDetailsById("g&2", cb); })
                             << "/api/v4/community/gc/getbygcid" << "&gcid=g%262" << QByteArray();
    QTest::newRow("records") << ApiCall([](CHttpApi &a, auto cb) { a.getUserAIGCRecordsList(5, 20, 1, cb); })
                             << "/api/v4/tool/aigc/sd/getusergclist" << "&type=5&pagesize=20&currentpage=1"
                             << QByteArray();
    // The id is the first argument, but type comes first in the query.
    QTest::newRow("record") << ApiCall([](CHttpApi &a, auto cb) { a.getUserAIGCRecordByGCID("g7", 5, cb); })
                            << "/api/v4/tool/aigc/sd/getbygcid" << "&type=5&gcid=g7" << QByteArray();
    QTest::newRow("like") << ApiCall([](CHttpApi &a, auto cb) { a.likeProductById("g1", cb); })
                          << "/api/v4/space/community/love" << "" << QByteArray(R"({"gcid":"g1"})");
    QTest::newRow("cancel like") << ApiCall([](CHttpApi &a, auto cb) { a.canceLikeProductById("g1", cb); })
                                 << "/api/v4/space/community/cancellove" << "" << QByteArray(R"({"gcid":"g1"})");
    QTest::newRow("collect") << ApiCall([](CHttpApi &a, auto cb) { a.collectProductById("g1", cb); })
                             << "/api/v4/space/community/collect" << "" << QByteArray(R"({"gcid":"g1"})");
    QTest::newRow("uncollect") << ApiCall([](CHttpApi &a, auto cb) { a.cancelCollectProductById("g1", cb); })
                               << "/api/v4/space/community/cancelcollect" << "" << QByteArray(R"({"gcid":"g1"})");
    QTest::newRow("follow") << ApiCall([](CHttpApi &a, auto cb) { a.userFollowById("u9", cb); })
                            << "/api/v1/album/user/follow" << "" << QByteArray(R"({"followuid":"u9"})");
    QTest::newRow("unfollow") << ApiCall([](CHttpApi &a, auto cb) { a.userCancelFollowById("u9", cb); })
                              << "/api/v1/album/user/cancelfollow" << "" << QByteArray(R"({"followuid":"u9"})");
    QTest::newRow("save discuss")
        << ApiCall([](CHttpApi &a, auto cb) { a.saveDiscuss("g1", "0", "nice", "http://x/p.png", cb); })
        << "/api/v4/space/discuss/save" << ""
        << QByteArray(R"({"content":"nice","gcid":"g1","parentid":"0","url":"http://x/p.png"})");
    QTest::newRow("like discuss") << ApiCall([](CHttpApi &a, auto cb) { a.likeDiscussById("d1", cb); })
                                  << "/api/v4/space/discuss/love" << "" << QByteArray(R"({"id":"d1"})");
    QTest::newRow("unlike discuss") << ApiCall([](CHttpApi &a, auto cb) { a.cancelikeDiscussById("d1", cb); })
                                    << "/api/v4/space/discuss/cancellove" << "" << QByteArray(R"({"id":"d1"})");
    QTest::newRow("delete discuss") << ApiCall([](CHttpApi &a, auto cb) { a.discussDeleteById("d1", cb); })
                                    << "/api/v4/space/discuss/del" << "" << QByteArray(R"({"id":"d1"})");
    QTest::newRow("delete work") << ApiCall([](CHttpApi &a, auto cb) { a.deleteProductDetailsById("g1", cb); })
                                 << "/api/v4/tool/aigc/sd/deletegc" << "" << QByteArray(R"({"gcid":"g1"})");
    QTest::newRow("check url") << ApiCall([](CHttpApi &a, auto cb) { a.checkfileurl("http://x/p.png", cb); })
                               << "/api/v4/album/photo/checkfileurl" << "" << QByteArray(R"({"url":"http://x/p.png"})");
    // The arguments run reasons, description, gcid, classid, surl, while the body lists its keys
    // alphabetically. Distinct values in the row would expose two swapped arguments.
    QTest::newRow("report") << ApiCall([](CHttpApi &a, auto cb) { a.reportSave("1,3", "spam", "g1", "2", "s", cb); })
                            << "/api/v2/tool/ai/report/save" << ""
                            << QByteArray(R"({"classid":"2","description":"spam","gcid":"g1",)"
                                          R"("reasons":"1,3","surl":"s"})");
}

void TestCloudRequests::communityQueries()
{
    QFETCH(ApiCall, call);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);
    // Built without an address or a token, yet the request must reach the fake service with
    // RequestToken. Both come from the state the fixture set up in init().
    CHttpApi api;
    int answers = 0;
    QJsonObject answer;
    call(api, [&](const QJsonObject &object) {
        ++answers;
        answer = object;
    });
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, RequestWait);
    QCOMPARE(answer.value("code").toInt(), 0);
    const FakeRequest sent = m_fx->fake.requestsTo(path).first();
    // Compares the raw target, so encoding and order count. For the details row it is the path,
    // then ?token=REQTOKEN-8d21, then &gcid=g%262.
    QCOMPARE(QString::fromLatin1(sent.target), path + "?token=" + RequestToken + query);
    QCOMPARE(sent.method, body.isNull() ? QByteArray("GET") : QByteArray("POST"));
    if (!body.isNull())
        QCOMPARE(sent.body, body);
}

void TestCloudRequests::imageToVideoForm()
{
    const QString file = writePicture(dir().filePath("ref.jpg"));
    CHttpApi api;
    int answers = 0;
    auto count = [&](const QJsonObject &) { ++answers; };
    api.doStartAIGCImageToVideo({{"type", "gcmotionimg"}, {"style", "ink"}, {"prompt", "waves"}, {"file", file},
                                 {"steps", 12}},
                                count);
    // The same call without a file entry must still send a request and be answered.
    api.doStartAIGCImageToVideo({{"type", "gcmotionimg"}, {"prompt", "no picture"}}, count);
    QTRY_COMPARE_WITH_TIMEOUT(answers, 2, RequestWait);
    const QList<FakeRequest> sent = m_fx->fake.requestsTo("/api/v1/aigc/motioncomics/generate");
    QCOMPARE(sent.size(), 2);
    // The two requests may arrive in either order, so they are told apart by size: four fields and
    // the picture make 5 parts, while the other request has 3.
    for (const FakeRequest &request : sent) {
        QCOMPARE(request.queryValue("token"), RequestToken);
        const QList<FakePart> parts = FakeCloudService::splitMultipart(request);
        if (parts.size() == 5) {
            QCOMPARE(partNames(request), (QStringList{"prompt", "steps", "style", "type", "file"}));
            QCOMPARE(partNamed(request, "steps").body, QByteArray("12"));
            QCOMPARE(parts.last().body.size(), int(QFileInfo(file).size()));
        } else {
            // Without a picture the form still ends in a third part, which has no name.
            QCOMPARE(partNames(request), (QStringList{"prompt", "type", QString()}));
        }
    }
}

void TestCloudRequests::fileByUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("video") << "%BASE%/files/video.mp4" << QByteArray("not really a video");
    QTest::newRow("404") << "%BASE%/files/none.mp4" << QByteArray();
    // Local and resource addresses must still trigger the callback, with empty bytes instead of
    // the content.
    QTest::newRow("file address") << "file:///etc/hostname" << QByteArray();
    QTest::newRow("qrc address") << "qrc:/qml/main.qml" << QByteArray();
}

void TestCloudRequests::fileByUrl()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, bytes);
    url.replace("%BASE%", m_fx->fake.baseUrl());
    CHttpApi api;
    int answers = 0;
    // A start value that no row expects, so an empty result must have been delivered by the
    // callback.
    QByteArray got = "unset";
    api.getFileByUrl(url, [&](const QByteArray &body) {
        ++answers;
        got = body;
    });
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, RequestWait);
    QCOMPARE(got, bytes);
    // The file and qrc rows are not expected to send a web request, so there may be no first
    // recorded one to look at.
    if (url.startsWith("http")) {
        const FakeRequest sent = m_fx->fake.requests().first();
        // The address is used as given, without the token that the other CHttpApi calls add.
        QVERIFY(sent.query().isEmpty());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }
}

// Supplies main(). The include after it is needed because a class with Q_OBJECT is defined in this
// source file rather than in a header.
QTEST_MAIN(TestCloudRequests)
#include "tst_cloudrequests.moc"
