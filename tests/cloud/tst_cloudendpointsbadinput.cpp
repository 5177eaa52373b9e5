/*
 * Gives one broken reply at a time to a wide set of image, generation, material and model requests
 * and checks that each family answers once and leaves no file behind. Signals and callbacks add to
 * one count per family name, and a file listing taken before the calls is compared with one taken
 * after. A second test keeps the fixture's normal replies, reads the token from the settings and
 * expects results on disk but no token in the log or the output. Fixture and scratch folder are
 * rebuilt for each row.
 */
#include "CHttpApi.h"
#include "CHttpItem.h"
#include "CNetworkUtility.h"
#include "EndpointTestSupport.h"
#include "Log.h"

#include <QNetworkAccessManager>
#include <QtTest>

namespace {
const QString EndpointToken = QStringLiteral("E2E-TOKEN-q7Zr4w");
// Milliseconds, as an upper bound: the waits that use it return as soon as their condition holds.
constexpr int EndpointWait = 8000;

// Every endpoint a handler family of the image tools, generation, evaluation, materials,
// local model, community and records reads.
const QStringList EndpointRoutes{"/api/v2/tool/facebeauty",
                         "/api/v3/tool/aigc/sd/imggetimgpc",
                         "/api/v1/facealignment/segment",
                         "/api/v1/facealignment/stylize",
                         "/api/v2/tool/imageMatting",
                         "/api/v3/tool/aigc/sd/imggetimgbyturbo",
                         "/api/v2/tool/ai/textgetimg",
                         "/api/v2/tool/ai/template/random",
                         "/api/v2/tool/ai/style/queryall",
                         "/baidu/api/v3/image/getimagecomment",
                         "/api/v4/tool/aigc/sd/gc",
                         "/api/v2/material/getclasslist",
                         "/api/v2/material/getmateriallist",
                         "/api/v1/canvas/info",
                         "/api/v4/album/photo/checkfile",
                         "/api/v4/album/photo/prompttranslation",
                         "/api/v4/tool/localmodel/link",
                         "/api/v4/space/discuss/list",
                         "/api/v1/aigc/motioncomics/generate"};


QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order, so without sorting two listings of the same files could
    // compare as different.
    files.sort();
    return files;
}
} // namespace

// Broken replies reach every handler family of the endpoints: each answers once (or
// keeps the silence its reply asks for), writes no stray file and does not crash. A
// main-controller-like run end to end never shows the token.
class TestCloudEndpointsBadInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_fx.reset(); }

    void brokenReplies_data();
    void brokenReplies();
    void endToEndKeepsTheTokenOut();

private:
    // Declared first, so it is built before the fixture and the scratch folder and destroyed after
    // them. It lasts for the whole run, not for one row.
    PrivateHome m_home;
    std::unique_ptr<CloudFixture> m_fx;
    // init replaces it for each row, which deletes the previous folder with its files. cleanup
    // leaves it alone, so dir() is usable from the first init onwards.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QTemporaryDir &dir() { return *m_tmp; }
};

void TestCloudEndpointsBadInput::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_tmp = std::make_unique<QTemporaryDir>();
    // endToEndKeepsTheTokenOut reads this token back through the settings, so the logon has to
    // come first.
    m_fx->logOn(EndpointToken);
}

void TestCloudEndpointsBadInput::brokenReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FakeReply>("reply");

    // Looks like a success with a picture address. The cut and 500 rows carry it, so a handler
    // that ignores the failed transfer would go on to download and leave a file that the listing
    // shows.
    const QByteArray success = R"({"code":0,"data":{"url":"%BASE%/result/face.png","md5":"m","gcid":"g"}})";
    FakeReply cut = FakeReply::json(success);
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 9;
    QTest::newRow("cut short") << "cut short" << cut;
    QTest::newRow("HTML error page") << "html"
                                     << FakeReply::bytes("<html><body>502 Bad Gateway</body></html>", "text/html");
    QTest::newRow("JSON array") << "array" << FakeReply::json(R"([{"code":0,"data":{"url":"x"}}])");
    // The top-level fields have unexpected types: the code is text, data is text instead of an
    // object. brokenReplies tests for this kind by name when it expects silence from the model
    // link.
    QTest::newRow("wrong types") << "types"
                                 << FakeReply::json(R"({"code":"0","data":"oops","result":7,"searchkey":[1]})");
    // The outer shape is right here, with code 0 and an object in data, so a handler can pass its
    // first checks and meet the wrong types only when it reads the inner fields.
    QTest::newRow("wrong inner types")
        << "inner types" << FakeReply::json(R"({"code":0,"data":{"url":5,"image":[1],"resultimg":{},"list":"x",)"
                                      R"("searchkey":3,"md5":false,"seed":"s"}})");
    QTest::newRow("500 with JSON") << "500" << FakeReply::json(success, 500);
    // The empty reply is not sent; brokenReplies sees the kind and redirects each route to itself.
    QTest::newRow("redirect loop") << "redirect loop" << FakeReply();
}

void TestCloudEndpointsBadInput::brokenReplies()
{
    QFETCH(QString, kind);
    QFETCH(FakeReply, reply);
    for (const QString &route : EndpointRoutes)
        m_fx->fake.setReply(route, kind == "redirect loop" ? FakeReply::redirect(route.toLatin1()) : reply);
    const QString image = writePicture(dir().filePath("in.png"));
    const QString saveFolder = dir().path() + "/";
    const QString appData = CloudFixture::settings()->getAppDataPath(false);
    // Taken after in.png is written, so the input picture belongs to the baseline, and before the
    // client exists, so whatever the client adds to either folder counts as a stray.
    const QStringList before = filesUnder(dir().path()) + filesUnder(appData);

    CNetworkUtility client(endpointUrls(*m_fx));
    CHttpApi api;
    QMap<QString, int> answers;
    // Builds one counter per family. The inner lambda takes no arguments, so it fits signals of
    // any signature, and it keeps just a pointer to the name, which is valid because the names are
    // string literals.
    auto count = [&answers](const char *family) { return [&answers, family] { answers[family]++; }; };
    connect(&client, &CNetworkUtility::replyRetouchSkin, this, count("retouch"));
    connect(&client, &CNetworkUtility::replyAIMagicPenFilling, this, count("magic pen"));
    connect(&client, &CNetworkUtility::faceSeparate, this, count("segment"));
    connect(&client, &CNetworkUtility::stylizeImage, this, count("stylize"));
    connect(&client, &CNetworkUtility::onlineCutout, this, count("cutout"));
    connect(&client, &CNetworkUtility::replyAIGCImgGenerateImgByTurbo, this, count("inline generation"));
    connect(&client, &CNetworkUtility::replyAIGCTxtGenerateImg, this, count("download generation"));
    connect(&client, &CNetworkUtility::replyAIGCRandom, this, count("template"));
    connect(&client, &CNetworkUtility::replyAIGCStyleList, this, count("style list"));
    connect(&client, &CNetworkUtility::replyPicEvaluate, this, count("evaluation"));
    connect(&client, &CNetworkUtility::replyGenerateSameStylePictures, this, count("same style"));
    connect(&client, &CNetworkUtility::getMaterialClassList, this, count("material list"));
    connect(&client, &CNetworkUtility::getMaterialItemList, this, count("material page"));
    // Shares its name with the signal above, so either one satisfies the family, while one of each
    // for the same request would give 2 and fail.
    connect(&client, &CNetworkUtility::searchMaterialItemList, this, count("material page"));
    connect(&client, &CNetworkUtility::replyCanvasJsonFile, this, count("canvas"));
    connect(&client, &CNetworkUtility::replyLocalModelCheckfile, this, count("content check"));
    connect(&client, &CNetworkUtility::replyLocalModelPrompt, this, count("prompt"));
    connect(&client, &CNetworkUtility::getLMLink, this, count("model link"));

    // Nineteen requests follow without a wait between them, so their failures are handled while
    // others are still open.
    client.doFaceBeauty(EndpointToken, image, 1, 2, 3);
    client.doAIMagicPenEffect(EndpointToken, {{"file", image}, {"maskfile", image}});
    client.doFaceSeparate(EndpointToken, image, 4, 4, 4, saveFolder);
    // No style picture is set, so the request goes out with just the source picture.
    StyleTransferParams style;
    style.imagePath = image;
    style.saveFolder = saveFolder;
    client.doStylizeImage(EndpointToken, style);
    client.doOnlineCutout(EndpointToken, image, 4, 4, saveFolder);
    client.doAIGCImgGenerateImgByTurbo(EndpointToken, {{"imgfile", image}});
    client.doAIGCTxtGenerateImg(EndpointToken, {{"prompt", "p"}});
    client.doGetAIGCRandom(EndpointToken);
    client.doGetAIGCStyleList(EndpointToken, "turbo");
    client.doPicEvaluate(EndpointToken, {{"file", image}, {"eid", "e"}});
    client.doGenerateSameStylePictures(EndpointToken, "p", 8, 8, 1);
    client.doGetMaterialClassList("0");
    client.doGetMaterialItemList("0", 1, "cat", 1, 20);
    client.doGetCanvasJsonFile("1", "c", "2");
    client.doLocalModelCheckfile(EndpointToken, image);
    client.doLocalModelPrompt(EndpointToken, "p");
    client.doGetLMLink(EndpointToken);
    // The last two families answer through callbacks rather than signals, so they count here
    // instead of through a connection.
    api.getDiscussList("g", "0", 1, 10, [&answers](const QJsonObject &) { answers["discussions"]++; });
    api.doStartAIGCImageToVideo({{"file", image}}, [&answers](const QJsonObject &) { answers["image to video"]++; });

    // The model link is left out because one row expects no answer from it; waiting for it there
    // would run into the timeout.
    const QStringList families{"retouch",       "magic pen",     "segment",       "stylize",       "cutout",
                               "inline generation", "download generation", "template", "style list",
                               "evaluation",    "same style",    "material list", "material page", "canvas",
                               "content check", "prompt",        "discussions",   "image to video"};
    // Asks for at least one answer, not exactly one, so a family that answers twice still ends the
    // wait and is then reported by name below.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(families.cbegin(), families.cend(), [&](const QString &f) { return answers.value(f) > 0; })
            && client.findChildren<CHttpItem *>().isEmpty(),
        EndpointWait);
    // Leaves time for a late second answer to reach the counts.
    QTest::qWait(100);
    for (const QString &family : families)
        QVERIFY2(answers.value(family) == 1,
                 qPrintable(family + " answered " + QString::number(answers.value(family))));
    // The model link keeps silent only when its reply names no package.
    QCOMPARE(answers.value("model link"), kind == "types" ? 0 : 1);
    QCOMPARE(filesUnder(dir().path()) + filesUnder(appData), before);
}

void TestCloudEndpointsBadInput::endToEndKeepsTheTokenOut()
{
    const QString logPath = dir().filePath("VDLog.txt");
    openLog(logPath);
    // Log and capture are active before the client is created, so its first messages are searched
    // too.
    OutputCapture output;

    // An owner as the main controller: one client, the token from the settings.
    const QString token = CloudFixture::settings()->getUserToken();
    const QString image = writePicture(dir().filePath("photo.png"));
    const QString folder = dir().path() + "/";
    CNetworkUtility client(endpointUrls(*m_fx));
    QSignalSpy beauty(&client, &CNetworkUtility::replyRetouchSkin);
    QSignalSpy cutout(&client, &CNetworkUtility::onlineCutout);
    QSignalSpy generated(&client, &CNetworkUtility::replyAIGCTxtGenerateImg);
    QSignalSpy styles(&client, &CNetworkUtility::replyAIGCStyleList);
    QSignalSpy page(&client, &CNetworkUtility::getMaterialItemList);
    QSignalSpy evaluated(&client, &CNetworkUtility::replyPicEvaluate);
    client.doFaceBeauty(token, image, 30, 40, 50);
    client.doOnlineCutout(token, image, 4, 4, folder);
    client.doAIGCTxtGenerateImg(token, {{"prompt", "harbour at dawn"}, {"width", 512}, {"height", 512}});
    client.doGetAIGCStyleList(token, "inkvane");
    // Answers through getMaterialItemList, the signal that the page spy watches.
    client.doGetMaterialList("0", 3, 7, 1, 20);
    client.doPicEvaluate(token, {{"eid", "e1"}, {"file", image}, {"picUuid", "p1"}, {"width", 4}, {"height", 4}});
    // Waits for all six spies, whatever order the answers come in, so that first() below has an
    // entry to read.
    QTRY_VERIFY_WITH_TIMEOUT(beauty.size() && cutout.size() && generated.size() && styles.size() && page.size()
                                 && evaluated.size(),
                             EndpointWait);

    QCOMPARE(beauty.first().at(0).toInt(), 0);
    // Checks that the file is on disk, not merely that the payload names one.
    QVERIFY(QFile::exists(beauty.first().at(1).toJsonObject().value("strResultFile").toString()));
    QCOMPARE(cutout.first().at(0).toInt(), 0);
    QVERIFY(QFile::exists(cutout.first().at(1).toJsonObject().value("strResultFile").toString()));
    QCOMPARE(generated.first().at(0).toInt(), 0);
    QVERIFY(QFile::exists(generated.first().at(1).toJsonObject().value("strResultFile").toString()));
    QCOMPARE(styles.first().at(0).toInt(), 0);
    QCOMPARE(styles.first().at(2).toJsonArray().size(), 1);
    // In this signal the code is the second argument; in the other five it is the first.
    QCOMPARE(page.first().at(1).toInt(), 0);
    QCOMPARE(evaluated.first().at(0).toInt(), 0);
    // Proves that the token really travelled with a request, without which its absence from the
    // log would mean little.
    QCOMPARE(m_fx->fake.requestsTo("/api/v2/tool/facebeauty").first().queryValue("token"), EndpointToken);

    // Capture and log are closed before they are read, so the text searched below is complete.
    output.release();
    closeLog();
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll()) + output.text();
    QVERIFY(text.contains("doFaceBeauty url=")); // the log did run
    QVERIFY(!text.contains(EndpointToken));
}

QTEST_MAIN(TestCloudEndpointsBadInput)
#include "tst_cloudendpointsbadinput.moc"
