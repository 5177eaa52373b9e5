/*
 * Calls image tools and generation requests of a network client against a fake service and checks
 * both ends: the parts, headers and time limits of the upload, and the signal and file that come
 * back. In most tests a reply is set for a route or left at the fixture's default, a spy waits for
 * the result signal, and the recorded request is then read from the fake. Many results are saved
 * under the MD5 of their bytes, so the expected path can be computed from the fake's own picture.
 * Several data tables carry the call itself as a function object, which lets one test body serve
 * different tools.
 */
#include "CHttpItem.h"
#include "CNetworkUtility.h"
#include "EndpointTestSupport.h"

#include <QtTest>

namespace {
// At namespace scope, so the lambdas in the data tables can use it without a capture.
const QString ToolToken = QStringLiteral("TOOLTOKEN-31c7");
// Milliseconds. Below the smallest request limit checked here, 8 seconds, so a stalled request
// fails the wait before the client's own limit could answer it.
constexpr int ToolWait = 5000;
} // namespace

// The cloud image tools and the AI generation requests against the fake service.
class TestCloudImageTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_fx.reset(); }

    // Face retouch.
    void faceBeautyFormAndResult();
    void retouchForms_data();
    void retouchForms();
    void retouchReplies_data();
    void retouchReplies();
    void tidyupEmptyList();
    void resultFileUnwritable();

    // Segmentation, style transfer, matting, sky and super resolution.
    void markedResults_data();
    void markedResults();
    void stylizeWithoutStylePicture();
    void saveFolderFailures_data();
    void saveFolderFailures();

    // Magic pen.
    void magicPen_data();
    void magicPen();
    void magicPenResultUnwritable();

    // Generation.
    void inlineGeneration_data();
    void inlineGeneration();
    void turboFluxSendsSevenFields();
    void extrasShareOneSignal();
    void downloadGeneration();

private:
    // Writes in.png into the row's scratch folder and gives its path. Tests that list the folder
    // count this file in, and a second call within a test uses the same name.
    QString picture() { return writePicture(dir().filePath("in.png")); }

    PrivateHome m_home;
    std::unique_ptr<CloudFixture> m_fx;
    // init swaps in a new folder for each row, and the old one is deleted with its files, so the
    // file counts start from empty.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QTemporaryDir &dir() { return *m_tmp; }
};

void TestCloudImageTools::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_tmp = std::make_unique<QTemporaryDir>();
    m_fx->logOn(ToolToken);
    // A failure in init makes Qt Test skip the test function, so no test runs without its folder.
    QVERIFY(m_tmp->isValid());
}

void TestCloudImageTools::faceBeautyFormAndResult()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyRetouchSkin);
    const QString image = picture();
    client.doFaceBeauty(ToolToken, image, 10, 20, 30);
    // Read before the event loop runs, while the request item is still a child of the client. With
    // one call made there is one item, so findChild cannot pick the wrong one.
    const HttpRequestRecord record = client.findChild<CHttpItem *>()->record();
    QVERIFY(record.rawHeaders.isEmpty());
    QCOMPARE(record.timeoutSeconds, 45);
    QVERIFY(spy.wait(ToolWait));

    const FakeRequest upload = m_fx->fake.requestsTo("/api/v2/tool/facebeauty").first();
    QCOMPARE(upload.queryValue("token"), ToolToken);
    QVERIFY(upload.header("Accept").isEmpty());
    QCOMPARE(partNames(upload), (QStringList{"sharp", "smooth", "white", "file"}));
    // The call passes 10, 20 and 30; the middle value has to land in the middle field, which would
    // expose swapped arguments.
    QCOMPARE(partNamed(upload, "smooth").body, QByteArray("20"));
    QCOMPARE(partNamed(upload, "file").body.size(), int(QFileInfo(image).size()));
    // The upload goes out without an Accept header, while the download of its result asks for
    // JSON.
    QCOMPARE(m_fx->fake.requestsTo("/result/face.png").first().header("Accept"), QByteArray("application/json"));

    // The call takes no save folder, so the result is expected beside the uploaded picture, named
    // by the digest of the downloaded bytes.
    const QString expected = dir().path() + "/" + md5Hex(FakeCloudEndpoints::resultPicture()) + ".png";
    QCOMPARE(spy.first().at(0).toInt(), 0);
    const QJsonObject payload = spy.first().at(1).toJsonObject();
    QCOMPARE(payload, (QJsonObject{{"message", ""}, {"strResultFile", expected}}));
    QFile saved(expected);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), FakeCloudEndpoints::resultPicture());

    // The same bytes again: one file, the same path, no temporary left.
    client.doFaceBeauty(ToolToken, image, 10, 20, 30);
    // wait() looks for a new signal, so the answer recorded earlier does not satisfy it.
    QVERIFY(spy.wait(ToolWait));
    QCOMPARE(spy.at(1).at(1).toJsonObject().value("strResultFile").toString(), expected);
    // in.png and one result. A second copy of the same bytes would make three.
    QCOMPARE(QDir(dir().path()).entryList(QDir::Files).size(), 2);
    QVERIFY(!QFile::exists(expected + ".tmp"));
}

using RetouchCall = std::function<void(CNetworkUtility &, const QString &image)>;
// Lets the function type travel through a QVariant, which the data columns rely on. It has to
// stand at global scope, ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(RetouchCall)

void TestCloudImageTools::retouchForms_data()
{
    QTest::addColumn<RetouchCall>("call");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("parts");
    // Body of the first part. It shows which argument the client puts there, which the part names
    // alone cannot tell.
    QTest::addColumn<QByteArray>("first");
    // The three numbers differ so that their places can be told apart: of 2, 60 and 5 it is the
    // last that is sent first, as makeuptype.
    const RetouchCall makeup = [](CNetworkUtility &c, const QString &i) { c.doFaceMakeup(ToolToken, i, 2, 60, 5); };
    const RetouchCall liquify = [](CNetworkUtility &c, const QString &i) { c.doLiquifyFace(ToolToken, i, 35); };
    const RetouchCall skin = [](CNetworkUtility &c, const QString &i) { c.doRetouchSkin(ToolToken, i, 7, 8); };
    QTest::newRow("makeup") << makeup << "/api/v2/tool/facemakeup"
                            << QStringList{"makeuptype", "resourcetype", "strength", "file"} << QByteArray("5");
    QTest::newRow("liquify") << liquify << "/api/v2/tool/liquifyface" << QStringList{"slimdegree", "file"}
                             << QByteArray("35");
    QTest::newRow("skin") << skin << "/api/v2/tool/retouchskin"
                          << QStringList{"retouchdegree", "whiteningdegree", "file"} << QByteArray("7");
}

void TestCloudImageTools::retouchForms()
{
    QFETCH(RetouchCall, call);
    QFETCH(QString, route);
    QFETCH(QStringList, parts);
    QFETCH(QByteArray, first);
    CNetworkUtility client(endpointUrls(*m_fx));
    // All three tools answer through this one signal, so a single spy serves every row.
    QSignalSpy spy(&client, &CNetworkUtility::replyRetouchSkin);
    call(client, picture());
    QVERIFY(spy.wait(ToolWait));
    QCOMPARE(spy.first().at(0).toInt(), 0);
    const FakeRequest sent = m_fx->fake.requestsTo(route).first();
    QCOMPARE(partNames(sent), parts);
    QCOMPARE(FakeCloudService::splitMultipart(sent).first().body, first);
}

void TestCloudImageTools::retouchReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("suffix"); // of the saved file; empty: none saved

    // A missing code counts as 0 as long as the reply names an address.
    QTest::newRow("no code is success") << QByteArray(R"({"data":{"url":"%BASE%/result/face.png"}})") << 0 << ""
                                        << ".png";
    // Code 0 alone is not enough: without an address the answer turns into -1 with a message from
    // the client.
    QTest::newRow("no data url") << QByteArray(R"({"code":0,"data":{}})") << -1 << "Download error" << "";
    // A refusal passes the service's own code and text on unchanged, here 5 and busy.
    QTest::newRow("refused") << QByteArray(R"({"code":5,"result":"busy"})") << 5 << "busy" << "";
    // File and data addresses are not fetched; they end in the same failure as a missing address.
    QTest::newRow("file address") << QByteArray(R"({"code":0,"data":{"url":"file:///etc/passwd"}})") << -1
                                  << "Download error" << "";
    QTest::newRow("data address") << QByteArray(R"({"code":0,"data":{"url":"data:image/png;base64,AAAA"}})") << -1
                                  << "Download error" << "";
    // The suffix comes from the path and not from the query: face.png?v=1.exe is saved as .png.
    QTest::newRow("query after suffix") << QByteArray(R"({"data":{"url":"%BASE%/result/face.png?v=1.exe"}})") << 0
                                        << "" << ".png";
    // Without a dot in the last part of the path there is no suffix to take, so .bin stands in.
    QTest::newRow("no dot") << QByteArray(R"({"data":{"url":"%BASE%/result/plain"}})") << 0 << "" << ".bin";
    // An encoded slash follows the last dot. Taken as a suffix it would put a separator into the
    // file name, so .bin is expected.
    QTest::newRow("dot then slash") << QByteArray(R"({"data":{"url":"%BASE%/result/a./..%2F..%2Fx"}})") << 0 << ""
                                    << ".bin";
    // Nothing follows the last dot, so the suffix would be empty and .bin is used again.
    QTest::newRow("trailing dots") << QByteArray(R"({"data":{"url":"%BASE%/result/plain.."}})") << 0 << ""
                                   << ".bin";
}

void TestCloudImageTools::retouchReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, suffix);
    // The dotted address is registered with encoded and with plain slashes, so the download gets
    // its picture in either spelling.
    for (const char *path : {"/result/plain", "/result/a./..%2F..%2Fx", "/result/a./../../x", "/result/plain.."})
        m_fx->fake.setReply(path, FakeReply::bytes(FakeCloudEndpoints::resultPicture(), "image/png"));
    m_fx->fake.setReply("/api/v2/tool/retouchskin", FakeReply::json(reply));
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyRetouchSkin);
    const QString image = picture();
    client.doRetouchSkin(ToolToken, image, 3, 4);
    QVERIFY(spy.wait(ToolWait));
    // Gives a second signal time to show before the count is compared.
    QTest::qWait(50);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), code);
    const QJsonObject payload = spy.first().at(1).toJsonObject();
    // Success and failure share one shape: both keys are present, and a failure leaves the path
    // empty.
    QCOMPARE(payload.keys(), (QStringList{"message", "strResultFile"}));
    QCOMPARE(payload.value("message").toString(), message);
    const QString saved = payload.value("strResultFile").toString();
    if (suffix.isEmpty()) {
        QVERIFY(saved.isEmpty());
        // Only the uploaded picture may remain, so a refused address leaves neither a result nor a
        // temporary file.
        QCOMPARE(QDir(dir().path()).entryList(QDir::Files), QStringList{"in.png"});
    } else {
        QCOMPARE(saved, dir().path() + "/" + md5Hex(FakeCloudEndpoints::resultPicture()) + suffix);
        // cleanPath would change a path with dot segments or doubled slashes, so equality shows
        // that the reply's address added none to the name.
        QCOMPARE(QDir::cleanPath(saved), saved);
        QVERIFY(QFile::exists(saved));
    }
}

void TestCloudImageTools::tidyupEmptyList()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyRetouchSkin);
    // An empty list still sends the param part, with [] as its body, rather than leaving the part
    // out.
    client.doFaceTidyup(ToolToken, picture(), QVariantList());
    client.doFaceTidyup(ToolToken, picture(), {QVariantMap{{"shapetype", 8}, {"strength", 40}}});
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, ToolWait);
    const QList<FakeRequest> sent = m_fx->fake.requestsTo("/api/v2/tool/facetidyup");
    // Both requests are open together and may reach the service in either order, so their bodies
    // are compared as a set.
    QSet<QByteArray> params;
    for (const FakeRequest &request : sent) {
        QCOMPARE(partNames(request), (QStringList{"param", "file"}));
        params << partNamed(request, "param").body;
    }
    QCOMPARE(params, (QSet<QByteArray>{"[]", R"([{"shapetype":8,"strength":40}])"}));
}

void TestCloudImageTools::resultFileUnwritable()
{
    // A save folder that cannot hold files: the tool fails and leaves nothing behind.
    QFile blocker(dir().filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::onlineCutout);
    const QString image = picture();
    // The folder argument names a plain file, so no file can be created below it. The upload and
    // the reply succeed, and the failure comes at the save step.
    client.doOnlineCutout(ToolToken, image, 4, 4, dir().filePath("blocker") + "/");
    QVERIFY(spy.wait(ToolWait));
    QCOMPARE(spy.first().at(0).toInt(), -1);
    // On failure this tool leaves the result key out, unlike the retouch tools, which send it
    // empty.
    QCOMPARE(spy.first().at(1).toJsonObject(), (QJsonObject{{"strFilePath", image}}));
    QCOMPARE(QDir(dir().path()).entryList(QDir::Files), (QStringList{"blocker", "in.png"}));
}

using ToolCall = std::function<void(CNetworkUtility &, const QString &image, const QString &folder)>;
Q_DECLARE_METATYPE(ToolCall)

void TestCloudImageTools::markedResults_data()
{
    QTest::addColumn<ToolCall>("call");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("parts");
    // Seconds, compared with the record of the request before any reply arrives.
    QTest::addColumn<int>("timeout");

    // These wrappers give tools with different parameters one signature, so markedResults can pass
    // the same picture and folder to each.
    const ToolCall segment = [](CNetworkUtility &c, const QString &image, const QString &folder) {
        c.doFaceSeparate(ToolToken, image, 4, 5, 6, folder);
    };
    const ToolCall stylize = [](CNetworkUtility &c, const QString &image, const QString &folder) {
        StyleTransferParams p;
        p.imagePath = image;
        p.styleImagePath = image;
        p.styledType = "png";
        p.saveFolder = folder;
        c.doStylizeImage(ToolToken, p);
    };
    const ToolCall cutout = [](CNetworkUtility &c, const QString &image, const QString &folder) {
        c.doOnlineCutout(ToolToken, image, 4, 4, folder);
    };
    const ToolCall sky = [](CNetworkUtility &c, const QString &image, const QString &folder) {
        c.doSplitTheSky(ToolToken, image, 4, 4, folder);
    };
    const ToolCall super = [](CNetworkUtility &c, const QString &image, const QString &folder) {
        c.doOnlineSuperPoints(ToolToken, image, "base", 2, folder);
    };
    const QStringList typeFile{"type", "file"};
    // The address comes as text in data behind a marker. The marker has to be removed before the
    // download can work.
    QTest::newRow("segment") << segment << "/api/v1/facealignment/segment"
                             << QByteArray(R"({"code":0,"data":"segment_image_url:%BASE%/result/face.png"})")
                             << QStringList{"width", "height", "size", "image"} << 8;
    // The same tool without the marker must give the same result, so the marker is optional.
    QTest::newRow("segment without marker") << segment << "/api/v1/facealignment/segment"
                                            << QByteArray(R"({"code":0,"data":"%BASE%/result/face.png"})")
                                            << QStringList{"width", "height", "size", "image"} << 8;
    // Another marker word than that of segment, and the style fields stand between the two picture
    // groups; the order of the parts is checked as well.
    QTest::newRow("stylize") << stylize << "/api/v1/facealignment/stylize"
                             << QByteArray(R"({"code":0,"data":"styled_image_url:%BASE%/result/face.png"})")
                             << QStringList{"image", "width", "height", "style_channels", "style_image",
                                            "style_image_width", "style_image_height", "style_ratio",
                                            "color_ratio", "image_styled_type"}
                             << 10;
    // Combines two cases: the reply has no code, and the marker sits inside data.url instead of in
    // data itself.
    QTest::newRow("cutout") << cutout << "/api/v2/tool/imageMatting"
                            << QByteArray(R"({"data":{"url":"segment_image_url:%BASE%/result/face.png"}})")
                            << typeFile << 45;
    QTest::newRow("sky") << sky << "/api/v2/tool/segmentSky"
                         << QByteArray(R"({"code":0,"data":{"url":"%BASE%/result/face.png"}})") << typeFile << 45;
    QTest::newRow("super resolution") << super << "/api/v2/tool/superResolution"
                                      << QByteArray(R"({"code":0,"data":{"url":"%BASE%/result/face.png"}})")
                                      << QStringList{"mode", "upscaleFactor", "type", "file"} << 45;
}

// Every tool's result lands in its save folder under the digest of its bytes.
void TestCloudImageTools::markedResults()
{
    QFETCH(ToolCall, call);
    QFETCH(QString, route);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, parts);
    QFETCH(int, timeout);
    m_fx->fake.setReply(route, FakeReply::json(reply));
    // The trailing slash matters, because the expected path below is made by plain joining of
    // folder, digest and suffix.
    const QString folder = dir().filePath("out") + "/";
    QVERIFY(QDir().mkpath(folder));
    CNetworkUtility client(endpointUrls(*m_fx));
    // Every row watches the signals of all five tools, so an answer on another tool's signal would
    // be counted and then compared as well.
    QSignalSpy strings(&client, &CNetworkUtility::faceSeparate);
    QSignalSpy styled(&client, &CNetworkUtility::stylizeImage);
    QSignalSpy cutout(&client, &CNetworkUtility::onlineCutout);
    QSignalSpy sky(&client, &CNetworkUtility::onSplitTheSky);
    QSignalSpy super(&client, &CNetworkUtility::onlineSuperPoints);
    const QString image = picture();
    call(client, image, folder);
    // Has to come before the wait below, since the request item may be gone once the reply is
    // handled.
    QCOMPARE(client.findChild<CHttpItem *>()->record().timeoutSeconds, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(strings.size() + styled.size() + cutout.size() + sky.size() + super.size(), 1, ToolWait);
    const QString expected = folder + md5Hex(FakeCloudEndpoints::resultPicture()) + ".png";
    QVERIFY(QFile::exists(expected));
    // These two signals carry code, source picture and result path as three separate arguments.
    for (QSignalSpy *spy : {&strings, &styled}) {
        if (!spy->isEmpty())
            QCOMPARE(spy->first(), (QVariantList{0, image, expected}));
    }
    // The other three carry a code and one object. The comparison is exact, so an additional key
    // would fail it.
    for (QSignalSpy *spy : {&cutout, &sky, &super}) {
        if (!spy->isEmpty()) {
            QCOMPARE(spy->first().at(0).toInt(), 0);
            QCOMPARE(spy->first().at(1).toJsonObject(),
                     (QJsonObject{{"strFilePath", image}, {"strResultFile", expected}}));
        }
    }
    QCOMPARE(partNames(m_fx->fake.requestsTo(route).first()), parts);
}

void TestCloudImageTools::stylizeWithoutStylePicture()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::stylizeImage);
    StyleTransferParams p;
    p.imagePath = picture();
    p.saveFolder = dir().path() + "/";
    client.doStylizeImage(ToolToken, p);
    QVERIFY(spy.wait(ToolWait));
    const FakePart style = partNamed(m_fx->fake.requestsTo("/api/v1/facealignment/stylize").first(), "style_image");
    // The part is sent even without a style picture, with an empty file name and an empty body, so
    // the form keeps its shape.
    QVERIFY(style.headerLines.join().contains("filename=\"\""));
    QVERIFY(style.body.isEmpty());
}

void TestCloudImageTools::saveFolderFailures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    // The code decides: 7 is reported as a failure although the reply also holds a usable address.
    QTest::newRow("refused") << FakeReply::json(R"({"code":7,"data":{"url":"%BASE%/result/face.png"}})") << 7;
    QTest::newRow("not json") << FakeReply::json("<html>busy</html>") << -1;
    // The tool's own reply is good here, and the failure comes one step later, when the picture is
    // fetched.
    QTest::newRow("download 404") << FakeReply::json(R"({"code":0,"data":{"url":"%BASE%/missing.png"}})") << -1;
}

void TestCloudImageTools::saveFolderFailures()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    m_fx->fake.setReply("/api/v2/tool/superResolution", reply);
    // Two tools with different signal shapes get the same reply, so one row checks both ways of
    // reporting a failure.
    m_fx->fake.setReply("/api/v1/facealignment/segment", reply);
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy super(&client, &CNetworkUtility::onlineSuperPoints);
    QSignalSpy segment(&client, &CNetworkUtility::faceSeparate);
    const QString image = picture();
    client.doOnlineSuperPoints(ToolToken, image, "null", 4, dir().path() + "/");
    client.doFaceSeparate(ToolToken, image, 1, 1, 1, dir().path() + "/");
    QTRY_COMPARE_WITH_TIMEOUT(super.size() + segment.size(), 2, ToolWait);
    QCOMPARE(super.first().at(0).toInt(), code);
    // A failure names the uploaded picture and no result key at all.
    QCOMPARE(super.first().at(1).toJsonObject(), (QJsonObject{{"strFilePath", image}}));
    QCOMPARE(segment.first().at(0).toInt(), code);
    QCOMPARE(segment.first().at(1).toString(), image);
    QVERIFY(segment.first().at(2).toString().isEmpty());
    // A failed download must not leave an empty or temporary file next to the input.
    QCOMPARE(QDir(dir().path()).entryList(QDir::Files), QStringList{"in.png"});
}

void TestCloudImageTools::magicPen_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Tells whether a result path is expected. The code stays 0 in every row, even when the reply
    // holds no usable picture.
    QTest::addColumn<bool>("hasResult");
    const QString png = QString::fromLatin1(FakeCloudEndpoints::inlinePicture().toBase64());
    // The reply also names an address that nothing here needs, as the picture is taken from the
    // inline data.
    QTest::newRow("with head") << QByteArray(R"({"code":0,"data":{"resultimg":"data:image/png;base64,)"
                                             + png.toLatin1() + R"(","url":"%BASE%/x.png"}})")
                               << true;
    QTest::newRow("bare") << QByteArray(R"({"code":0,"data":{"resultimg":")" + png.toLatin1() + R"("}})") << true;
    QTest::newRow("no resultimg") << QByteArray(R"({"code":0,"data":{"url":"%BASE%/x.png"}})") << false;
    // Valid base64 that does not decode to a picture; the answer is the same as when the field is
    // missing.
    QTest::newRow("not a picture") << QByteArray(R"({"code":0,"data":{"resultimg":"aGVsbG8="}})") << false;
}

void TestCloudImageTools::magicPen()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, hasResult);
    m_fx->fake.setReply("/api/v3/tool/aigc/sd/imggetimgpc", FakeReply::json(reply));
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyAIMagicPenFilling);
    const QString image = picture();
    const QString mask = writePicture(dir().filePath("mask.png"));
    client.doAIMagicPenEffect(ToolToken, {{"file", image},
                                      {"maskfile", mask},
                                      {"prompt", "sea"},
                                      {"handletype", 2},
                                      {"width", 4},
                                      {"height", 4},
                                      {"negative_prompts", ""}});
    // Generation gets a longer limit than the tools above, which use 8 to 45 seconds.
    QCOMPARE(client.findChild<CHttpItem *>()->record().timeoutSeconds, 120);
    QVERIFY(spy.wait(ToolWait));
    QCOMPARE(spy.first().at(0).toInt(), 0);
    const QJsonObject payload = spy.first().at(1).toJsonObject();
    // The mask comes back by its local path, so the receiver can match the answer to the mask it
    // sent.
    QCOMPARE(payload.value("maskFileUrl").toString(), mask);
    const QString result = payload.value("strResultFile").toString();
    QCOMPARE(!result.isEmpty(), hasResult);
    if (hasResult) {
        QVERIFY(result.startsWith(CloudFixture::settings()->getTempCachePath(false)));
        // Unlike the downloaded results, this file is named by 17 digits and not by a digest, so
        // the test checks the pattern instead of one exact path.
        QVERIFY(QRegularExpression("/\\d{17}\\.png$").match(result).hasMatch());
        // Loads the saved file again; 3 by 1 is the size of the fake's inline picture, so a
        // damaged file fails here.
        QCOMPARE(QImage(result).size(), QSize(3, 1));
    }
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v3/tool/aigc/sd/imggetimgpc").first();
    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
    // The job's fields go out first in the key order of the map, then the two pictures follow as
    // files. That is why file and maskfile occur twice.
    QCOMPARE(partNames(sent), (QStringList{"file", "handletype", "height", "maskfile", "negative_prompts", "prompt",
                                           "width", "file", "maskfile"}));
    // The part found under this name is the text field, which holds the local path and not the
    // bytes of the picture.
    QCOMPARE(partNamed(sent, "file").body, image.toUtf8());
}

void TestCloudImageTools::magicPenResultUnwritable()
{
    // The cache folder replaced by a plain file: the PNG cannot be written.
    const QString cache = CloudFixture::settings()->getTempCachePath(false);
    QVERIFY(QDir(cache).removeRecursively());
    // cleanPath drops a trailing slash, without which the name could not stand for a plain file.
    QFile blocker(QDir::cleanPath(cache));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyAIMagicPenFilling);
    // Has to be registered before the call. It also makes the test fail if the warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot write"));
    client.doAIMagicPenEffect(ToolToken, {{"file", picture()}, {"maskfile", picture()}});
    QVERIFY(spy.wait(ToolWait));
    // An unwritable result does not turn into an error code: the answer keeps 0 and just the path
    // is empty.
    QCOMPARE(spy.first().at(0).toInt(), 0);
    QCOMPARE(spy.first().at(1).toJsonObject().value("strResultFile").toString(), QString());
    // Clears the blocking file away, so the cache folder can be created again for a later test.
    QFile::remove(QDir::cleanPath(cache));
}

using GenerationCall = std::function<void(CNetworkUtility &, const QVariantMap &)>;
Q_DECLARE_METATYPE(GenerationCall)

void TestCloudImageTools::inlineGeneration_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariant>("seed"); // of the answer; invalid: a failure

    const QByteArray png = FakeCloudEndpoints::inlinePicture().toBase64();
    const QByteArray huge = "iVBORw0KGgoAAAANSUhEUgADDUAAAw1ACAIAAAB2WR9dAAAAAElFTkSuQmCC";
    const QString turbo = "/api/v3/tool/aigc/sd/imggetimgbyturbo";
    // The reply's seed 77 differs from the 5 that the job sends, so the row shows that the
    // service's value wins.
    QTest::newRow("head") << turbo << QByteArray(R"({"code":0,"data":{"image":"data:image/png;base64,)" + png
                                                 + R"(","seed":77}})")
                          << 0 << QVariant(77);
    QTest::newRow("bare, no code") << turbo << QByteArray(R"({"data":{"image":")" + png + R"(","seed":77}})") << 0
                                   << QVariant(77);
    // Without a seed in the reply the answer keeps the 5 from the job.
    QTest::newRow("no seed keeps the request's") << turbo << QByteArray(R"({"data":{"image":")" + png + R"("}})")
                                                 << 0 << QVariant(5);
    QTest::newRow("undecodable") << turbo << QByteArray(R"({"data":{"image":"bm90IGEgcGljdHVyZQ=="}})") << -1
                                 << QVariant();
    // Must be refused like an undecodable picture, with -1 and no image in the answer.
    QTest::newRow("declared size refused") << turbo << QByteArray(R"({"data":{"image":")" + huge + R"("}})") << -1
                                           << QVariant();
    QTest::newRow("no picture") << turbo << QByteArray(R"({"code":0,"data":{}})") << -1 << QVariant();
    QTest::newRow("refused") << turbo << QByteArray(R"({"code":3,"result":"quota"})") << 3 << QVariant();
    // This route delivers the picture under resultimg instead of image. The reply names no seed,
    // so the job's 5 is expected.
    QTest::newRow("pc") << "/api/v3/tool/aigc/sd/imggetimgpc"
                        << QByteArray(R"({"code":0,"data":{"resultimg":")" + png + R"("}})") << 0 << QVariant(5);
}

void TestCloudImageTools::inlineGeneration()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QVariant, seed);
    m_fx->fake.setReply(route, FakeReply::json(reply));
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy turbo(&client, &CNetworkUtility::replyAIGCImgGenerateImgByTurbo);
    QSignalSpy pc(&client, &CNetworkUtility::replyAIGCImgGenerateImgByPC);
    const QString image = picture();
    // taskId has no part in the generation checked here. It stands for the job's own fields, which
    // have to come back so that a receiver can tell which job was answered.
    const QVariantMap job{{"imgfile", image}, {"seed", 5}, {"taskId", "t1"}};
    // The route of the row decides which of the two calls is made, as both take the same job.
    if (route.endsWith("imggetimgpc"))
        client.doAIGCImgGenerateImgByPC(ToolToken, job);
    else
        client.doAIGCImgGenerateImgByTurbo(ToolToken, job);
    QTRY_COMPARE_WITH_TIMEOUT(turbo.size() + pc.size(), 1, ToolWait);
    const QList<QVariant> answer = turbo.isEmpty() ? pc.first() : turbo.first();
    QCOMPARE(answer.at(0).toInt(), code);
    const QVariantMap map = answer.at(1).toMap();
    // Checked before the split into success and failure: the job's fields return in both cases.
    QCOMPARE(map.value("taskId").toString(), QStringLiteral("t1"));
    if (seed.isValid()) {
        QCOMPARE(map.value("seed"), seed);
        QCOMPARE(map.value("pageThumbnailFilePath").toString(), image);
        // The picture is handed over in memory as a QImage, not as a file path.
        QCOMPARE(map.value("resultImage").value<QImage>().size(), QSize(3, 1));
    } else {
        QVERIFY(map.contains("message"));
        QCOMPARE(map.value("strResultFile").toString(), QString());
        QVERIFY(!map.contains("resultImage"));
        // The client puts its own text on failures it finds itself. For a code from the service,
        // such as 3, the test just asks that some message is there.
        if (code == -1)
            QCOMPARE(map.value("message").toString(), QStringLiteral("Network error, please try again!"));
    }
    // imgfile is sent twice over: as a text field among the job's sorted keys, and as the picture
    // in the closing file part.
    QCOMPARE(partNames(m_fx->fake.requestsTo(route).first()), (QStringList{"imgfile", "seed", "taskId", "file"}));
}

void TestCloudImageTools::turboFluxSendsSevenFields()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyAIGCImgGenerateImgByTurboFlux);
    // The job names just some of the fields and adds two that are not fields of this form, imgfile
    // and docGUID.
    client.doAIGCImgGenerateImgByTurboFlux(
        ToolToken, {{"imgfile", picture()}, {"prompt", "dune"}, {"seed", 9}, {"width", 64}, {"docGUID", "d1"}});
    QVERIFY(spy.wait(ToolWait));
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v3/tool/aigc/sd/imggetimgbyturboflux").first();
    // Seven fixed fields and the picture. What the job lacks, such as style, is still sent, and
    // docGUID does not go to the service.
    QCOMPARE(partNames(sent),
             (QStringList{"denoising", "height", "optimization", "prompt", "seed", "style", "width", "file"}));
    QVERIFY(partNamed(sent, "optimization").body.isEmpty());
    QCOMPARE(spy.first().at(0).toInt(), 0);
    // docGUID was not uploaded, yet it is in the answer, so it comes from the job kept on the
    // client's side.
    QCOMPARE(spy.first().at(1).toMap().value("docGUID").toString(), QStringLiteral("d1"));
    // The seed of the reply replaces the 9 of the job.
    QCOMPARE(spy.first().at(1).toMap().value("seed").toInt(), FakeCloudEndpoints::TurboSeed);
}

void TestCloudImageTools::extrasShareOneSignal()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy spy(&client, &CNetworkUtility::replyAIGCImgGenerateImgByExtras);
    // The job field labels the two requests, because one signal answers both and nothing else here
    // tells them apart.
    client.doAIGCExtrasImg(ToolToken, {{"imgfile", picture()}, {"job", "base"}});
    client.doAIGCExtrasImgPro(ToolToken, {{"imgfile", picture()}, {"job", "face"}});
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, ToolWait);
    // The answers may arrive in either order, so the labels are collected in a set; a repeated
    // label would leave it one short.
    QSet<QString> jobs;
    for (const QList<QVariant> &answer : spy) {
        QCOMPARE(answer.at(0).toInt(), 0);
        jobs << answer.at(1).toMap().value("job").toString();
    }
    QCOMPARE(jobs, (QSet<QString>{"base", "face"}));
    // Just one of the two calls reaches this route, so the plain variant goes elsewhere.
    QCOMPARE(m_fx->fake.requestsTo("/api/v3/tool/aigc/sd/extrasface").size(), 1);
}

void TestCloudImageTools::downloadGeneration()
{
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy image(&client, &CNetworkUtility::replyAIGCImgGenerateImg);
    QSignalSpy text(&client, &CNetworkUtility::replyAIGCTxtGenerateImg);
    client.doAIGCImgGenerateImg(ToolToken, {{"imgfile", picture()}, {"prompt", "fox"}});
    client.doAIGCTxtGenerateImg(ToolToken, {{"prompt", "fox & hound"}, {"width", 512}});
    QTRY_COMPARE_WITH_TIMEOUT(image.size() + text.size(), 2, ToolWait);
    // Neither call takes a folder, so results go to tmp in the application data. The fake serves
    // the same picture for both, so both answers name one file.
    const QString expected = CloudFixture::settings()->getAppDataPath(false) + "tmp/"
                             + md5Hex(FakeCloudEndpoints::resultPicture()) + ".png";
    for (QSignalSpy *spy : {&image, &text}) {
        QCOMPARE(spy->first().at(0).toInt(), 0);
        const QJsonObject answer = spy->first().at(1).toJsonObject();
        QCOMPARE(answer.value("strResultFile").toString(), expected);
        QCOMPARE(answer.value("id").toInt(), 5);
    }
    QVERIFY(QFile::exists(expected));
    QVERIFY(!QFile::exists(expected + ".tmp"));
    const FakeRequest sent = m_fx->fake.requestsTo("/api/v2/tool/ai/textgetimg").first();
    // The text request has no picture and goes out as JSON instead of a form. Its keys are sorted,
    // the ampersand stays as it is and the width remains a number.
    QCOMPARE(sent.body, QByteArray(R"({"prompt":"fox & hound","width":512})"));
    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));

    // A refusal carries nothing of the request.
    m_fx->fake.setReply("/api/v2/tool/ai/imggetimg", FakeReply::json(R"({"code":9,"result":"no"})"));
    client.doAIGCImgGenerateImg(ToolToken, {{"imgfile", picture()}, {"prompt", "fox"}});
    // Waits for the second image answer; the first is already in the spy, which is why index 1 is
    // read below.
    QVERIFY(image.wait(ToolWait));
    QCOMPARE(image.at(1).at(0).toInt(), 9);
    QCOMPARE(image.at(1).at(1).toJsonObject(), (QJsonObject{{"message", "no"}, {"strResultFile", ""}}));
}

// Supplies main for this test program. The include below it brings in the generated code that a
// Q_OBJECT class declared in a source file needs.
QTEST_MAIN(TestCloudImageTools)
#include "tst_cloudimagetools.moc"
