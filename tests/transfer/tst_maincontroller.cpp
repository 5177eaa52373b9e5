/*
 * Runs CMainController against a fake cloud service on loopback and checks the requests that go
 * out, the signals that come back and the folders and files left behind. Each test gets a fresh
 * fixture and temporary folder from init(), scripts the fake, builds a controller whose addresses
 * configFor() points at it, then calls an operation and waits for its signal. The table from
 * relayCases() serves both the plain relay test and the one with broken replies. Replies arrive
 * through the event loop, so spies must be in place before the call and results are awaited with a
 * time limit.
 */
#include "../cloud/EndpointTestSupport.h"
#include "CHttpItem.h"
#include "CMainController.h"
#include "CNetworkUtility.h"
#include "FakeCloudEndpointRoutes.h"
#include "FileUtil.h"
#include "Log.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A text unlikely to occur by chance, because brokenReplies() and scriptedRun() search the log and
// the captured output for it.
const QString Token = QStringLiteral("MC-TOKEN-r8Jq2v");
// An upper limit in milliseconds, not a pause: the waits end as soon as their condition holds.
constexpr int ControllerWait = 8000;
// The uploaded picture: one colour, so that a derived answer shows at any probe point.
const QColor SourceColour(10, 100, 200);
// Even, so that the fake's half-and-half pictures divide cleanly into columns or rows 0-1 and 2-3.
// Job texts below spell out a width and height of 4 and probe points reach 3, so they have to
// change together with this.
constexpr int ControllerSide = 4;

using Call = std::function<void(CMainController &, const QString &token, const QString &image)>;

// One forwarding operation: where it goes, which values it carries, which client reply
// comes back out of which controller signal.
struct RelayCase {
    const char *name;
    Call call;
    QString route;
    QStringList fields; // "name=value" as the request carries them
    // Signatures are kept without the leading "2" that the SIGNAL() macro would add; the tests put
    // it in front when they build a spy. They must be in normalised form, without blanks or const
    // references.
    QByteArray clientSignal;
    QByteArray controllerSignal;
    // False for an operation that takes no token; relay() then expects the request's token to be
    // empty.
    bool tokened = true;
};

// Several rows may share a signal, as the five retouching operations do, or a route, as "PC" and
// "magic pen" do. A test that walks the whole table has to allow for both.
QList<RelayCase> relayCases()
{
    using M = CMainController;
    const QByteArray map = "(int,QVariantMap)";
    const QByteArray object = "(int,QJsonObject)";
    // Wraps a controller method that takes a token and a map. The 1 given for a picture member is
    // only a placeholder, because the picture's path is not known until the test has its folder:
    // {"imgfile": 1, "width": 7} is sent with imgfile set to the path and width still 7. Members
    // that are absent are not added.
    auto mapOp = [](void (M::*op)(const QString &, const QVariantMap &), QVariantMap params) -> Call {
        return [op, params](M &c, const QString &token, const QString &image) {
            QVariantMap p = params;
            for (const QString &key : {QStringLiteral("imgfile"), QStringLiteral("file"), QStringLiteral("maskfile")})
                if (p.contains(key))
                    p[key] = image;
            (c.*op)(token, p);
        };
    };
    return {
        {"extras", mapOp(&M::doAIGCExtrasImg, {{"imgfile", 1}, {"width", 7}}), "/api/v3/tool/aigc/sd/extrasbase",
         {"width=7"}, "replyAIGCImgGenerateImgByExtras" + map, "replyAIGCImgGenerateImgByExtras" + map},
        {"extras face", mapOp(&M::doAIGCExtrasImgPro, {{"imgfile", 1}, {"height", 8}}),
         "/api/v3/tool/aigc/sd/extrasface", {"height=8"}, "replyAIGCImgGenerateImgByExtras" + map,
         "replyAIGCImgGenerateImgByExtras" + map},
        {"image to image", mapOp(&M::doAIGCImgGenerateImg, {{"imgfile", 1}, {"prompt", "fox"}}),
         "/api/v2/tool/ai/imggetimg", {"prompt=fox"}, "replyAIGCImgGenerateImg" + object,
         "replyAIGCImgGenerateImg" + object},
        {"PC", mapOp(&M::doAIGCImgGenerateImgByPC, {{"imgfile", 1}, {"prompt", "pc"}}),
         "/api/v3/tool/aigc/sd/imggetimgpc", {"prompt=pc"}, "replyAIGCImgGenerateImgByPC" + map,
         "replyAIGCImgGenerateImgByPC" + map},
        {"turbo", mapOp(&M::doAIGCImgGenerateImgByTurbo, {{"imgfile", 1}, {"prompt", "turbo"}}),
         "/api/v3/tool/aigc/sd/imggetimgbyturbo", {"prompt=turbo"}, "replyAIGCImgGenerateImgByTurbo" + map,
         "replyAIGCImgGenerateImgByTurbo" + map},
        {"FLUX", mapOp(&M::doAIGCImgGenerateImgByTurboFlux, {{"imgfile", 1}, {"prompt", "flux"}}),
         "/api/v3/tool/aigc/sd/imggetimgbyturboflux", {"prompt=flux"}, "replyAIGCImgGenerateImgByTurboFlux" + map,
         "replyAIGCImgGenerateImgByTurboFlux" + map},
        {"text to image", mapOp(&M::doAIGCTxtGenerateImg, {{"prompt", "sea"}, {"width", 16}}),
         "/api/v2/tool/ai/textgetimg", {"prompt=sea", "width=16"}, "replyAIGCTxtGenerateImg" + object,
         "replyAIGCTxtGenerateImg" + object},
        {"magic pen", mapOp(&M::doAIMagicPenEffect, {{"file", 1}, {"maskfile", 1}, {"prompt", "pen"}}),
         "/api/v3/tool/aigc/sd/imggetimgpc", {"prompt=pen"}, "replyAIMagicPenFilling" + object,
         "replyAIMagicPenFilling" + object},
        {"face beauty", [](M &c, const QString &t, const QString &i) { c.doFaceBeauty(t, i, 11, 12, 13); },
         "/api/v2/tool/facebeauty", {"sharp=11", "smooth=12", "white=13"}, "replyRetouchSkin" + object,
         "replyRetouchSkin" + object},
        {"face makeup", [](M &c, const QString &t, const QString &i) { c.doFaceMakeup(t, i, 21, 22, 23); },
         "/api/v2/tool/facemakeup", {"resourcetype=21", "strength=22", "makeuptype=23"},
         "replyRetouchSkin" + object, "replyRetouchSkin" + object},
        {"face tidy-up", [](M &c, const QString &t, const QString &i) { c.doFaceTidyup(t, i, {1, 2}); },
         "/api/v2/tool/facetidyup", {"param=[1,2]"}, "replyRetouchSkin" + object, "replyRetouchSkin" + object},
        {"liquify", [](M &c, const QString &t, const QString &i) { c.doLiquifyFace(t, i, 31); },
         "/api/v2/tool/liquifyface", {"slimdegree=31"}, "replyRetouchSkin" + object, "replyRetouchSkin" + object},
        {"retouch", [](M &c, const QString &t, const QString &i) { c.doRetouchSkin(t, i, 41, 42); },
         "/api/v2/tool/retouchskin", {"retouchdegree=41", "whiteningdegree=42"}, "replyRetouchSkin" + object,
         "replyRetouchSkin" + object},
        {"random template", [](M &c, const QString &t, const QString &) { c.doGetAIGCRandom(t); },
         "/api/v2/tool/ai/template/random", {}, "replyAIGCRandom" + object, "replyAIGCRandom" + object},
        {"style list", [](M &c, const QString &t, const QString &) { c.doGetAIGCStyleList(t, "grp"); },
         "/api/v2/tool/ai/style/queryall", {"modelgroup=grp"}, "replyAIGCStyleList(int,QJsonObject,QJsonArray)",
         "replyAIGCStyleList(int,QJsonObject,QJsonArray)"},
        {"share link", mapOp(&M::doGetUserShareUrl, {{"kind", "k1"}}), "/api/v1/spread/getusershareurl",
         {"kind=k1"}, "replyGetUserShareUrl" + map, "replyGetUserShareUrl" + map},
        {"check file", [](M &c, const QString &t, const QString &i) { c.doLocalModelCheckfile(t, i); },
         "/api/v4/album/photo/checkfile", {}, "replyLocalModelCheckfile(int,QString)",
         "replyLocalModelCheckfile(int,QString)"},
        {"prompt", [](M &c, const QString &t, const QString &) { c.doLocalModelPrompt(t, "a cat"); },
         "/api/v4/album/photo/prompttranslation", {"prompt=a cat"}, "replyLocalModelPrompt(int,QString)",
         "replyLocalModelPrompt(int,QString)"},
        {"parameter", [](M &c, const QString &, const QString &) { c.doQueryParamByName("messagetimer", "5"); },
         "/api/v1/common/queryparambyname", {"name=messagetimer", "systype=5"}, "queryParamByName(int,QJsonArray)",
         "queryParamByName(int,QJsonArray)", false},
        {"message list", [](M &c, const QString &t, const QString &) { c.getUserMessageList(t, 77); },
         "/api/v1/user/message/getmessagelist", {"id=77"}, "getUserMessageList(int,QJsonArray)",
         "userMessage(int,QJsonArray)"},
        {"view message", [](M &c, const QString &t, const QString &) { c.viewUserMessage(t, 78); },
         "/api/v1/user/message/viewmessage", {"id=78"}, "replyViewUserMessage(int)", "replyViewUserMessage(int)"},
    };
}

// The start-up addresses, on the fake.
CMainControllerConfig configFor(const CloudFixture &fx, const QString &dataFolder)
{
    // The paths have to agree with the routes in relayCases() and onlineJobs_data(), since the
    // tests look requests up by route.
    CMainControllerConfig c;
    c.loginUrl = fx.url("/api/v1/pc/pclogin");
    c.userInfoUrl = fx.url("/api/v1/pc/getUserInfo");
    c.uploadUrl = fx.url("/api/v1/upload");
    c.dataFolder = dataFolder;
    c.faceSegmentUrl = fx.url("/api/v1/facealignment/segment");
    c.styleTransferUrl = fx.url("/api/v1/facealignment/stylize");
    c.mattingUrl = fx.url("/api/v2/tool/imageMatting");
    c.skySegmentUrl = fx.url("/api/v2/tool/segmentSky");
    c.superResolutionUrl = fx.url("/api/v2/tool/superResolution");
    c.messageListUrl = fx.url("/api/v1/user/message/getmessagelist");
    c.viewMessageUrl = fx.url("/api/v1/user/message/viewmessage");
    c.queryParamUrl = fx.url("/api/v1/common/queryparambyname");
    c.retouchSkinUrl = fx.url("/api/v2/tool/retouchskin");
    c.liquifyFaceUrl = fx.url("/api/v2/tool/liquifyface");
    c.faceBeautyUrl = fx.url("/api/v2/tool/facebeauty");
    c.faceTidyupUrl = fx.url("/api/v2/tool/facetidyup");
    c.faceMakeupUrl = fx.url("/api/v2/tool/facemakeup");
    c.styleListUrl = fx.url("/api/v2/tool/ai/style/queryall");
    c.randomTemplateUrl = fx.url("/api/v2/tool/ai/template/random");
    c.textToImageUrl = fx.url("/api/v2/tool/ai/textgetimg");
    c.imageToImageUrl = fx.url("/api/v2/tool/ai/imggetimg");
    c.turboUrl = fx.url("/api/v3/tool/aigc/sd/imggetimgbyturbo");
    c.turboFluxUrl = fx.url("/api/v3/tool/aigc/sd/imggetimgbyturboflux");
    c.extrasUrl = fx.url("/api/v3/tool/aigc/sd/extrasbase");
    c.extrasFaceUrl = fx.url("/api/v3/tool/aigc/sd/extrasface");
    c.pcImageToImageUrl = fx.url("/api/v3/tool/aigc/sd/imggetimgpc");
    c.shareUrl = fx.url("/api/v1/spread/getusershareurl");
    // The same route as pcImageToImageUrl. The relay case for the magic pen is told from the "PC"
    // one by its prompt and by the signal its reply comes out of.
    c.magicPenUrl = fx.url("/api/v3/tool/aigc/sd/imggetimgpc");
    c.promptTranslationUrl = fx.url("/api/v4/album/photo/prompttranslation");
    c.checkFileUrl = fx.url("/api/v4/album/photo/checkfile");
    return c;
}

// A value of the request: query item, multipart part or JSON member.
QString fieldOf(const FakeRequest &request, const QString &name)
{
    // The places are tried in this order and the first that has the name wins. Numbers come back
    // as text, so a JSON member 7 compares equal to "7". A name found nowhere gives an empty
    // string, the same as an empty value.
    if (request.query().hasQueryItem(name))
        return request.queryValue(name);
    const FakePart part = partNamed(request, name);
    if (!part.headerLines.isEmpty())
        return QString::fromUtf8(part.body);
    return QJsonDocument::fromJson(request.body).object().value(name).toVariant().toString();
}

// Every signal of an object whose values a spy can hold, counted.
class AllSignals
{
public:
    explicit AllSignals(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        // Starts behind QObject's own methods, so destroyed() and objectNameChanged() are not
        // among the signals watched.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // QSignalSpy cannot record a parameter whose type the meta-type system does not know,
            // and would warn about it, so one such parameter leaves the signal out.
            bool known = true;
            for (int p = 0; p < method.parameterCount(); ++p)
                known = known && method.parameterType(p) != QMetaType::UnknownType;
            if (known)
                m_spies.push_back({method.name(), std::make_unique<QSignalSpy>(
                                                      object, QByteArray("2" + method.methodSignature()).constData())});
        }
    }
    QStringList fired() const
    {
        // Gives entries such as "replyAIGCRandomx1", the name and how often it fired. They follow
        // the order of declaration, not of firing, and silent signals are left out, so an empty
        // list means that no watched signal came.
        QStringList names;
        for (const auto &spy : m_spies)
            if (spy.second->size() > 0)
                names << QString::fromLatin1(spy.first) + 'x' + QString::number(spy.second->size());
        return names;
    }

private:
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved when
    // the vector grows.
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> m_spies;
};

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Lets a Call be a column of a test table and be taken out again by QFETCH.
Q_DECLARE_METATYPE(Call)

// The main controller against the fake cloud service: its relay of requests and replies,
// the login identity and its folders, the online image jobs, and the fake's derived
// pictures and scripts that the AI features are proven with.
class TestMainController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Relay.
    void relay_data();
    void relay();
    void twoInFlightAnswerInTheFakesOrder();
    void localTurboResultPassesUnchanged();
    void publishedPictureEmitsNothing();

    // Identity.
    void newControllerIsAnonymous();
    void login_data();
    void login();
    void failedLoginKeepsTheUser();
    void userInfo_data();
    void userInfo();

    // Online image jobs.
    void onlineJobs_data();
    void onlineJobs();
    void droppedJobs_data();
    void droppedJobs();

    // The fake's AI routes and scripts.
    void derivedPictures_data();
    void derivedPictures();
    void queuedReplies();
    void sequenceTurnsReady();

    // Bad input and the scripted run.
    void brokenReplies_data();
    void brokenReplies();
    void scriptedRun();

private:
    QString picture(const QString &name = QStringLiteral("in.png"), const QColor &colour = SourceColour);
    // Ends in a slash, as the tests append user folder names to it directly.
    QString dataFolder() const { return m_tmp->path() + QStringLiteral("/data/"); }
    std::unique_ptr<CMainController> newController()
    {
        // Built anew by each test, after the fake's replies are scripted where a test needs that.
        // The controllers of one test share its fixture and data folder.
        return std::make_unique<CMainController>(configFor(*m_fx, dataFolder()));
    }

    PrivateHome m_home;
    std::unique_ptr<CloudFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestMainController::init()
{
    // Qt Test calls this before each row of a table as well as before each plain test, so request
    // counts, queued replies and user folders never carry over from one row to the next.
    m_fx = std::make_unique<CloudFixture>();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_fx->logOn(Token);
}

void TestMainController::cleanup()
{
    // The fixture goes while the temporary folder still exists; the folder's contents are removed
    // with it afterwards.
    m_fx.reset();
    m_tmp.reset();
}

QString TestMainController::picture(const QString &name, const QColor &colour)
{
    // The name may hold a subfolder, as "pics/in.png" does, which is created first. PNG is
    // lossless, so a probe of a picture derived from this one can be compared exactly. A second
    // call with the same name overwrites the file.
    const QString path = m_tmp->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(ControllerSide, ControllerSide, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path, "PNG");
    return path;
}

// ---- Relay ----------------------------------------------------------------------------------

void TestMainController::relay_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("clientSignal");
    QTest::addColumn<QByteArray>("controllerSignal");
    QTest::addColumn<bool>("tokened");
    for (const RelayCase &c : relayCases())
        QTest::newRow(c.name) << c.call << c.route << c.fields << c.clientSignal << c.controllerSignal << c.tokened;
}

void TestMainController::relay()
{
    QFETCH(Call, call);
    QFETCH(QString, route);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, clientSignal);
    QFETCH(QByteArray, controllerSignal);
    QFETCH(bool, tokened);
    auto controller = newController();
    // One spy at each end of the relay: on the client that reads the reply and on the controller
    // that hands it on. An invalid spy would mean that the table names a signal the class does not
    // have.
    QSignalSpy fromClient(controller->networkUtility(), QByteArray("2" + clientSignal).constData());
    QSignalSpy fromController(controller.get(), QByteArray("2" + controllerSignal).constData());
    QVERIFY(fromClient.isValid() && fromController.isValid());
    // Made from the row's name, so "face beauty" sends TOK-face-beauty. It differs from the token
    // the fixture is logged on with, which shows that the request carries the argument. Blanks are
    // replaced to keep the query value plain.
    const QString token = QStringLiteral("TOK-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');

    call(*controller, token, picture());
    QCOMPARE(fromController.size(), 0); // returned before any reply
    QVERIFY(m_fx->fake.waitForRequests(route, 1, ControllerWait));
    const FakeRequest request = m_fx->fake.requestsTo(route).first();
    QCOMPARE(request.queryValue("token"), tokened ? token : QString());
    for (const QString &field : fields) {
        // Split at the first equals sign only: "param=[1,2]" gives the name param and the value
        // [1,2].
        const int eq = field.indexOf('=');
        QCOMPARE(fieldOf(request, field.left(eq)), field.mid(eq + 1));
    }

    QTRY_COMPARE_WITH_TIMEOUT(fromController.size(), 1, ControllerWait);
    QCOMPARE(fromClient.size(), 1);
    QCOMPARE(fromController.first().at(0).toInt(), 0);
    // Compares whole argument lists, so the controller may neither change, drop nor add anything
    // on the way from the client's signal to its own.
    QCOMPARE(fromController.first(), fromClient.first());
}

void TestMainController::twoInFlightAnswerInTheFakesOrder()
{
    const QString route = QStringLiteral("/api/v3/tool/aigc/sd/imggetimgbyturbo");
    auto controller = newController();
    QSignalSpy replies(controller.get(), &CMainController::replyAIGCImgGenerateImgByTurbo);
    const QString image = picture();
    // Holds back the reply to the next request on this route only. The wait for the first
    // request's arrival comes before the second call, as otherwise the hold might catch the second
    // one instead.
    m_fx->fake.holdNext(route);
    controller->doAIGCImgGenerateImgByTurbo(Token, {{"imgfile", image}, {"prompt", "first"}});
    QVERIFY(m_fx->fake.waitForRequests(route, 1, ControllerWait));
    controller->doAIGCImgGenerateImgByTurbo(Token, {{"imgfile", image}, {"prompt", "second"}});
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, ControllerWait);
    // The second answer overtakes the first, and its prompt shows that a reply is matched to its
    // own request and not to the oldest one waiting.
    QCOMPARE(replies.at(0).at(1).toMap().value("prompt").toString(), QStringLiteral("second"));

    // Only now may the held answer go out; it must still arrive complete, with the first prompt.
    m_fx->fake.release(route);
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 2, ControllerWait);
    QCOMPARE(replies.at(1).at(0).toInt(), 0);
    QCOMPARE(replies.at(1).at(1).toMap().value("prompt").toString(), QStringLiteral("first"));
}

void TestMainController::localTurboResultPassesUnchanged()
{
    auto controller = newController();
    QSignalSpy replies(controller.get(), &CMainController::replyAIGCImgGenerateImgByTurbo);
    QImage result(3, 2, QImage::Format_ARGB32);
    result.fill(Qt::darkCyan);
    const QVariantMap local{{"prompt", "lake"},        {"width", 3},
                            {"height", 2},             {"imgfile", "/home/u/page.png"},
                            {"resultImage", result},   {"pageThumbnailFilePath", "/home/u/page.png"}};
    // Calls the slot directly, as if a result had been made on this machine. The map carries a
    // finished QImage and local paths, none of which may be altered, and the last check makes sure
    // that nothing went to the service.
    controller->onReplyAIGCImgGenerateImgByTurbo(0, local);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().at(0).toInt(), 0);
    const QVariantMap passed = replies.first().at(1).toMap();
    QCOMPARE(passed.keys(), local.keys());
    QCOMPARE(passed.value("resultImage").value<QImage>(), result);
    QCOMPARE(passed.value("prompt"), local.value("prompt"));
    QVERIFY(m_fx->fake.requests().isEmpty());
}

void TestMainController::publishedPictureEmitsNothing()
{
    auto controller = newController();
    // Created after the controller, so signals from its construction are not counted.
    AllSignals all(controller.get());
    controller->uploadPublishedPict("png", picture());
    QVERIFY(m_fx->fake.waitForRequests("/api/v4/album/photo/getuptoken", 1, ControllerWait));
    // That nothing happens cannot be awaited, so the test gives a stray signal 200 ms to turn up
    // after the request has been seen.
    QTest::qWait(200);
    QCOMPARE(all.fired(), QStringList());
}

// ---- Identity -------------------------------------------------------------------------------

void TestMainController::newControllerIsAnonymous()
{
    auto controller = newController();
    QCOMPARE(controller->userName(), QStringLiteral("anonymous"));
    QCOMPARE(controller->userFolder(), dataFolder() + "anonymous/");
    QVERIFY(QFileInfo(dataFolder()).isDir());
    QVERIFY(QFileInfo(dataFolder() + "anonymous/").isDir());
    QVERIFY(!controller->isLoggedIn());
    // The download path stays empty until a user is known, although the anonymous user already has
    // a folder.
    QCOMPARE(controller->getDownloadPath(), QString());
}

void TestMainController::login_data()
{
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("reported");
    QTest::newRow("nick name") << "Dora D." << "Dora D.";
    QTest::newRow("no nick name") << "" << "alice";
}

void TestMainController::login()
{
    QFETCH(QString, nickName);
    QFETCH(QString, reported);
    // The account in the reply differs on purpose from the name typed in. The checks on the user
    // name and the folder below show that the controller goes by "alice", and only the reported
    // name comes from nickName, if it is not empty.
    const QJsonObject data{{"token", QString::fromLatin1(FakeCloudService::loginToken())},
                           {"nickName", nickName},
                           {"account", "server-side"}};
    m_fx->fake.setReply("/api/v1/pc/pclogin", FakeReply::envelope(0, data));
    auto controller = newController();
    QSignalSpy logins(controller.get(), &CMainController::userLogin);
    controller->loginUser("alice", "secret");
    QTRY_COMPARE_WITH_TIMEOUT(logins.size(), 1, ControllerWait);
    // The arguments are success, code, message, reported name and token.
    QCOMPARE(logins.first(), (QList<QVariant>{true, 0, QString(), reported,
                                              QString::fromLatin1(FakeCloudService::loginToken())}));
    QCOMPARE(fieldOf(m_fx->fake.requestsTo("/api/v1/pc/pclogin").first(), "account"), QStringLiteral("alice"));
    QCOMPARE(controller->userName(), QStringLiteral("alice"));
    QVERIFY(controller->isLoggedIn());
    QCOMPARE(controller->userFolder(), dataFolder() + "alice/");
    QVERIFY(QFileInfo(controller->userFolder()).isDir());
    // What others send is the user's alone.
    QCOMPARE(QFile::permissions(controller->userFolder()) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());
    QCOMPARE(controller->getDownloadPath(), dataFolder() + "alice/file/");
}

void TestMainController::failedLoginKeepsTheUser()
{
    // The first login uses the fake's standing answer and succeeds; the refusal is set only
    // afterwards, so there is a user, a folder and a token that the failed attempt could disturb.
    auto controller = newController();
    QSignalSpy logins(controller.get(), &CMainController::userLogin);
    controller->loginUser("alice", "secret");
    QTRY_COMPARE_WITH_TIMEOUT(logins.size(), 1, ControllerWait);

    m_fx->fake.setReply("/api/v1/pc/pclogin", FakeReply::envelope(1003, QJsonValue(), "wrong password"));
    controller->loginUser("bob", "guess");
    QTRY_COMPARE_WITH_TIMEOUT(logins.size(), 2, ControllerWait);
    // The previous user's token is no answer to bob's failed attempt.
    QCOMPARE(logins.at(1), (QList<QVariant>{false, 1003, "wrong password", "alice", QString()}));
    // The name and both folders stay with alice, but the session does not: after the refusal
    // isLoggedIn() is false. Code that relies on a login has to ask for that and not look at the
    // user name.
    QCOMPARE(controller->userName(), QStringLiteral("alice"));
    QCOMPARE(controller->userFolder(), dataFolder() + "alice/");
    QCOMPARE(controller->getDownloadPath(), dataFolder() + "alice/file/");
    QVERIFY(!controller->isLoggedIn());
}

// "user" is the name as reported and "folderName" what it becomes on disk, which differ when the
// account holds separators. "switched" is true where the reply names an account, and decides
// whether a download path is expected.
void TestMainController::userInfo_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<bool>("switched");
    QTest::newRow("switches user") << FakeReply::envelope(0, QJsonObject{{"account", "carol"}}) << 0 << "carol"
                                   << "carol" << true;
    // An account from a reply becomes a folder name only as a safe id.
    QTest::newRow("account with separators")
        << FakeReply::envelope(0, QJsonObject{{"account", "../../x"}}) << 0 << "../../x" << safeIdName("../../x") << true;
    QTest::newRow("no account") << FakeReply::envelope(0, QJsonObject{{"nickName", "Carol"}}) << 0 << "anonymous"
                                << "anonymous" << false;
    QTest::newRow("refused") << FakeReply::envelope(1001, QJsonObject{{"account", "carol"}}) << 1001 << "anonymous"
                             << "anonymous" << false;
}

void TestMainController::userInfo()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    QFETCH(QString, user);
    QFETCH(QString, folderName);
    QFETCH(bool, switched);
    m_fx->fake.setReply("/api/v1/pc/getUserInfo", reply);
    auto controller = newController();
    // Both signals go into one list so that their order is checked too; a spy for each would lose
    // it.
    QList<QList<QVariant>> emitted;
    connect(controller.get(), &CMainController::userInfo, this,
            [&](bool ok, int c, const QString &msg, const QString &name) { emitted << QList<QVariant>{"userInfo", ok, c, msg, name}; });
    connect(controller.get(), &CMainController::updateUserInfo, this,
            [&](const QString &tag, bool ok, const QString &path) { emitted << QList<QVariant>{"updateUserInfo", tag, ok, path}; });
    controller->getUserInfo(Token);
    QTRY_VERIFY_WITH_TIMEOUT(!emitted.isEmpty(), ControllerWait);
    // Leaves time for a further signal, so that the comparison also notices one too many.
    QTest::qWait(50);

    const QString folder = dataFolder() + folderName + "/";
    // Worked out for two rows: "no account" expects userInfo(true, 0, "", "anonymous") and then
    // updateUserInfo("anonymous", true, ""), while "refused" expects only userInfo(false, 1001,
    // "", "anonymous").
    QList<QList<QVariant>> expected{{"userInfo", code == 0, code, QString(), user}};
    // The receive folder follows a new user; before any there is none.
    const QString receive = switched ? folder + "file/" : QString();
    if (code == 0)
        expected << QList<QVariant>{"updateUserInfo", user, true, receive};
    QCOMPARE(emitted, expected);
    QCOMPARE(m_fx->fake.requestsTo("/api/v1/pc/getUserInfo").first().queryValue("token"), Token);
    QCOMPARE(controller->userName(), user);
    // The code alone decides: a reply with code 0 counts as logged in even when it names no
    // account.
    QCOMPARE(controller->isLoggedIn(), code == 0);
    QCOMPARE(controller->userFolder(), folder);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(controller->getDownloadPath(), receive);
}

// ---- Online image jobs ----------------------------------------------------------------------

void TestMainController::onlineJobs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("job"); // %IMG% the picture, %OTHER% another one, %OUT% a folder
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("uploadPart"); // the part that carries the picture's bytes
    QTest::addColumn<QString>("folder");     // where the result lands: %IMGDIR%, %OUT% or "." (empty saveDir)
    QTest::addColumn<int>("code");           // the fake's answer; 0 the standard success

    const QString segment = "/api/v1/facealignment/segment";
    const QString matting = "/api/v2/tool/imageMatting";
    // The job has no saveDir, so the result belongs beside the picture. Its "blur" is a member
    // that must not be passed on, which onlineJobs() checks on the raw request.
    QTest::newRow("segmentation, picture's folder")
        << 0 << R"({"image":"%IMG%","width":800,"height":600,"size":1,"blur":5})" << segment
        << QStringList{"width=800", "height=600", "size=1"} << "image" << "%IMGDIR%" << 0;
    // An empty saveDir is not the same as none: here the result goes to the current folder, under
    // a relative path.
    QTest::newRow("segmentation, empty saveDir")
        << 0 << R"({"image":"%IMG%","width":8,"height":6,"size":1,"saveDir":""})" << segment
        << QStringList{"size=1"} << "image" << "." << 0;
    QTest::newRow("segmentation failure") << 0 << R"({"image":"%IMG%","size":1})" << segment << QStringList{}
                                          << "image" << "" << 4002;
    // The job gives no size for the style picture, and the request is expected to carry 0 for both
    // its width and its height.
    QTest::newRow("style transfer")
        << 1
        << R"({"image":"%IMG%","width":4,"height":4,"style_channels":3,"style_image":"%OTHER%",)"
           R"("style_ratio":0.5,"color_ratio":1,"image_styled_type":"oil","saveDir":"%OUT%"})"
        << "/api/v1/facealignment/stylize"
        << QStringList{"width=4", "style_channels=3", "style_image_width=0", "style_image_height=0",
                       "style_ratio=0.5", "color_ratio=1", "image_styled_type=oil"}
        << "image" << "%OUT%" << 0;
    QTest::newRow("matting, picture's folder") << 2 << R"({"image":"%IMG%","width":4,"height":4})" << matting
                                               << QStringList{"type=1"} << "file" << "%IMGDIR%" << 0;
    QTest::newRow("matting failure") << 2 << R"({"image":"%IMG%","width":4,"height":4})" << matting
                                     << QStringList{} << "file" << "" << 4001;
    // This job takes its picture from "name". "image" points at the other, red picture, so the
    // comparison of the uploaded bytes fails if the wrong member is read.
    QTest::newRow("super resolution reads name")
        << 3 << R"({"name":"%IMG%","image":"%OTHER%","mode":"base","times":2})" << "/api/v2/tool/superResolution"
        << QStringList{"mode=base", "upscaleFactor=2"} << "file" << "%IMGDIR%" << 0;
    QTest::newRow("sky, saveDir") << 4 << R"({"image":"%IMG%","width":4,"height":4,"saveDir":"%OUT%"})"
                                  << "/api/v2/tool/segmentSky" << QStringList{"type=1"} << "file" << "%OUT%" << 0;
}

void TestMainController::onlineJobs()
{
    QFETCH(int, type);
    QFETCH(QString, job);
    QFETCH(QString, route);
    QFETCH(QStringList, fields);
    QFETCH(QString, uploadPart);
    QFETCH(QString, folder);
    QFETCH(int, code);
    // The two pictures lie in different folders, so a result saved beside the wrong one is
    // noticed.
    const QString image = picture("pics/in.png");
    const QString other = picture("other/else.png", Qt::red);
    const QString out = m_tmp->filePath("out") + "/";
    QVERIFY(QDir().mkpath(out));
    job.replace("%IMG%", image).replace("%OTHER%", other).replace("%OUT%", out);
    // Queued for the one request that follows; rows with code 0 get the fake's standing success.
    if (code != 0)
        m_fx->fake.queueReplies(route, {FakeReply::envelope(code, QJsonValue(), "busy")});
    // The row with the empty saveDir writes into the current folder, so the test moves into its
    // temporary one. The guard moves back even when a check returns early, and before cleanup()
    // deletes that folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_tmp->path());
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    auto controller = newController();
    QSignalSpy byPath(controller.get(), &CMainController::onlineImageProcess);
    QSignalSpy byObject(controller.get(), &CMainController::onlineUserImageProcess);
    controller->doOnlineImageProcess(type, Token, job);
    QCOMPARE(byPath.size() + byObject.size(), 0);
    // Waits on the sum because the job's type decides which of the two signals comes. Together
    // with the size check below, it shows that only the right one fired.
    QTRY_COMPARE_WITH_TIMEOUT(byPath.size() + byObject.size(), 1, ControllerWait);

    const FakeRequest request = m_fx->fake.requestsTo(route).first();
    QCOMPARE(request.queryValue("token"), Token);
    for (const QString &field : fields) {
        const int eq = field.indexOf('=');
        QCOMPARE(fieldOf(request, field.left(eq)), field.mid(eq + 1));
    }
    QVERIFY(!request.raw().contains("blur"));
    QFile source(image);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // The picture has to be uploaded byte for byte, not decoded and saved again.
    QCOMPARE(partNamed(request, uploadPart).body, source.readAll());

    // Types 0 and 1 report through onlineImageProcess, with the result's path as argument 3. Types
    // 2 to 4 report through onlineUserImageProcess, with the path as strResultFile in the object
    // at argument 2. In both, argument 0 is the type and argument 1 the code.
    QSignalSpy &spy = type <= CMainController::StyleTransferJob ? byPath : byObject;
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), type);
    QCOMPARE(spy.first().at(1).toInt(), code);
    const QString result = type <= CMainController::StyleTransferJob
                               ? spy.first().at(3).toString()
                               : spy.first().at(2).toJsonObject().value("strResultFile").toString();
    if (code != 0) {
        QCOMPARE(result, QString());
        return;
    }
    QVERIFY2(QFileInfo::exists(result), qPrintable(result));
    const QString expected = folder == "%IMGDIR%" ? QFileInfo(image).absolutePath() + "/"
                             : folder == "%OUT%"  ? out
                                                  : QString();
    // For a bare file name QFileInfo::path() is ".", so this checks that the path was reported as
    // relative, where absolutePath() would hide it.
    if (folder == ".")
        QCOMPARE(QFileInfo(result).path(), QStringLiteral("."));
    else
        QCOMPARE(QFileInfo(result).absolutePath() + "/", expected);
}

// Two types outside 0 to 4 with a valid job, and two texts that are not a complete JSON object
// with a valid type. None of them may cause a request or a signal.
void TestMainController::droppedJobs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("job");
    const QString valid = R"({"image":"/home/u/a.png","width":4,"height":4})";
    QTest::newRow("type 7") << 7 << valid;
    QTest::newRow("type -1") << -1 << valid;
    QTest::newRow("not JSON") << 0 << R"({"image":"/home/u/a.png",)";
    QTest::newRow("empty text") << 2 << "";
}

void TestMainController::droppedJobs()
{
    QFETCH(int, type);
    QFETCH(QString, job);
    auto controller = newController();
    AllSignals all(controller.get());
    controller->doOnlineImageProcess(type, Token, job);
    // A request after it: once its answer is in, anything the job sent would be too.
    QSignalSpy random(controller.get(), &CMainController::replyAIGCRandom);
    controller->doGetAIGCRandom(Token);
    QTRY_COMPARE_WITH_TIMEOUT(random.size(), 1, ControllerWait);
    // The single request is the random template's, so the job sent none. The list of fired signals
    // below likewise holds nothing but that template's reply.
    QCOMPARE(m_fx->fake.requests().size(), 1);
    QCOMPARE(all.fired(), QStringList{"replyAIGCRandomx1"});
}

// ---- The fake's AI routes -------------------------------------------------------------------

void TestMainController::derivedPictures_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("at");       // the argument that carries the result
    QTest::addColumn<QString>("key");  // its member, or "" for a path
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QRgb>("expected");
    QTest::addColumn<QSize>("size");

    using M = CMainController;
    // From the source colour (10, 100, 200) these come to (245, 155, 55) inverted and (74, 164,
    // 255) brightened. The last blue is capped, as 200 + 64 would be 264.
    const QRgb inverted = qRgb(255 - 10, 255 - 100, 255 - 200);
    const QRgb brightened = qRgb(10 + 64, 100 + 64, 255);
    const QSize same(ControllerSide, ControllerSide);
    const QByteArray object = "(int,QJsonObject)";
    const QByteArray map = "(int,QVariantMap)";
    // Gives the picture as both "image" and "name", because super resolution reads the latter. The
    // extra text is placed right before the closing brace, so it has to start with its own comma
    // or be empty.
    auto job = [](int type, const QString &extra) -> Call {
        return [type, extra](M &c, const QString &t, const QString &i) {
            c.doOnlineImageProcess(type, t, R"({"image":")" + i + R"(","name":")" + i + R"(","width":4,"height":4)" + extra + "}");
        };
    };
    // Unlike mapOp in relayCases(), it puts in "imgfile" itself, so the rows list only their other
    // parameters.
    auto mapCall = [](void (M::*op)(const QString &, const QVariantMap &), QVariantMap params) -> Call {
        return [op, params](M &c, const QString &t, const QString &i) {
            QVariantMap p = params;
            p.insert("imgfile", i);
            (c.*op)(t, p);
        };
    };
    const QString result = "strResultFile";
    // The five retouching calls share signal, result member and expected colour, so their rows
    // differ in name and call only.
    auto retouch = [&](const char *name, Call call) {
        QTest::newRow(name) << call << "replyRetouchSkin" + object << 1 << result << QPoint(1, 1) << brightened
                            << same;
    };
    retouch("face beauty", [](M &c, const QString &t, const QString &i) { c.doFaceBeauty(t, i, 1, 2, 3); });
    retouch("face makeup", [](M &c, const QString &t, const QString &i) { c.doFaceMakeup(t, i, 1, 2, 3); });
    retouch("face tidy-up", [](M &c, const QString &t, const QString &i) { c.doFaceTidyup(t, i, {1}); });
    retouch("liquify", [](M &c, const QString &t, const QString &i) { c.doLiquifyFace(t, i, 1); });
    retouch("retouch skin", [](M &c, const QString &t, const QString &i) { c.doRetouchSkin(t, i, 1, 2); });
    const QByteArray byPath = "onlineImageProcess(int,int,QString,QString)";
    const QByteArray byObject = "onlineUserImageProcess(int,int,QJsonObject)";
    // The empty key says that argument 3 is the path itself and not an object that holds it.
    QTest::newRow("face segmentation") << job(0, R"(,"size":1)") << byPath << 3 << "" << QPoint(0, 0) << brightened
                                       << same;
    QTest::newRow("style transfer") << job(1, "") << byPath << 3 << "" << QPoint(2, 3) << inverted << same;
    // The two cut-out rows probe both sides of one picture: column 0 must be fully transparent and
    // column 3 keep the source colour. The sky rows do the same with row 0 white and row 3 black.
    QTest::newRow("cut-out, left half") << job(2, "") << byObject << 2 << result << QPoint(0, 3) << QRgb(0) << same;
    QTest::newRow("cut-out, right half") << job(2, "") << byObject << 2 << result << QPoint(3, 3)
                                         << SourceColour.rgb() << same;
    QTest::newRow("sky, upper half") << job(4, "") << byObject << 2 << result << QPoint(3, 0) << qRgb(255, 255, 255)
                                     << same;
    QTest::newRow("sky, lower half") << job(4, "") << byObject << 2 << result << QPoint(0, 3) << qRgb(0, 0, 0)
                                     << same;
    // Three times 4 makes 12 pixels a side, so (11, 11) is the last one and shows that the picture
    // is filled to its corner.
    QTest::newRow("super resolution") << job(3, R"(,"mode":"base","times":3)") << byObject << 2 << result
                                      << QPoint(11, 11) << SourceColour.rgb() << QSize(3 * ControllerSide, 3 * ControllerSide);
    QTest::newRow("turbo") << mapCall(&M::doAIGCImgGenerateImgByTurbo, {{"prompt", "p"}})
                           << "replyAIGCImgGenerateImgByTurbo" + map << 1 << "resultImage" << QPoint(1, 2) << inverted
                           << same;
    QTest::newRow("FLUX") << mapCall(&M::doAIGCImgGenerateImgByTurboFlux, {{"prompt", "p"}})
                          << "replyAIGCImgGenerateImgByTurboFlux" + map << 1 << "resultImage" << QPoint(0, 0)
                          << inverted << same;
    QTest::newRow("PC") << mapCall(&M::doAIGCImgGenerateImgByPC, {{"prompt", "p"}})
                        << "replyAIGCImgGenerateImgByPC" + map << 1 << "resultImage" << QPoint(3, 3) << inverted
                        << same;
    // Asks for 6 by 5, which differs from the source in both directions, and probes the last
    // pixel, (5, 4).
    QTest::newRow("extras at the asked size")
        << mapCall(&M::doAIGCExtrasImg, {{"width", 6}, {"height", 5}}) << "replyAIGCImgGenerateImgByExtras" + map << 1
        << "resultImage" << QPoint(5, 4) << inverted << QSize(6, 5);
    QTest::newRow("extras face") << mapCall(&M::doAIGCExtrasImgPro, {}) << "replyAIGCImgGenerateImgByExtras" + map
                                 << 1 << "resultImage" << QPoint(0, 0) << inverted << same;
    QTest::newRow("image to image") << mapCall(&M::doAIGCImgGenerateImg, {{"prompt", "p"}})
                                    << "replyAIGCImgGenerateImg" + object << 1 << result << QPoint(2, 2) << inverted
                                    << same;
    // There is no source picture here: the colour follows from the prompt, and without a requested
    // size the fake uses its own.
    QTest::newRow("text to image")
        << Call([](M &c, const QString &t, const QString &) { c.doAIGCTxtGenerateImg(t, {{"prompt", "a red fox"}}); })
        << "replyAIGCTxtGenerateImg" + object << 1 << result << QPoint(7, 7)
        << FakeCloudEndpoints::promptColour("a red fox").rgb()
        << QSize(FakeCloudEndpoints::PromptPictureSize, FakeCloudEndpoints::PromptPictureSize);
    // The mask is light on the left half only.
    QTest::newRow("magic pen, masked") << Call([](M &c, const QString &t, const QString &i) {
        // Columns 0 and 1 are white, the rest black. The probe at (1, 2) is in the last white
        // column, so it must have the pen's colour.
        QImage mask(ControllerSide, ControllerSide, QImage::Format_RGB32);
        mask.fill(Qt::black);
        for (int y = 0; y < ControllerSide; ++y)
            for (int x = 0; x < ControllerSide / 2; ++x)
                mask.setPixel(x, y, qRgb(255, 255, 255));
        const QString maskPath = QFileInfo(i).absolutePath() + "/mask.png";
        mask.save(maskPath, "PNG");
        c.doAIMagicPenEffect(t, {{"file", i}, {"maskfile", maskPath}, {"prompt", "p"}});
    }) << "replyAIMagicPenFilling" + object
       << 1 << result << QPoint(1, 2) << FakeCloudEndpoints::MagicPenColour << same;
}

void TestMainController::derivedPictures()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, signal);
    QFETCH(int, at);
    QFETCH(QString, key);
    QFETCH(QPoint, probe);
    QFETCH(QRgb, expected);
    QFETCH(QSize, size);
    // Set before the call, since it changes what the fake answers to the requests that follow.
    m_fx->fake.useDerivedPictures();
    auto controller = newController();
    QSignalSpy spy(controller.get(), QByteArray("2" + signal).constData());
    call(*controller, Token, picture());
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, ControllerWait);
    // The signals of the online jobs begin with the job's type, which moves the code to argument
    // 1; the others begin with the code.
    QCOMPARE(spy.first().at(signal.startsWith("online") ? 1 : 0).toInt(), 0);

    const QVariant value = spy.first().at(at);
    QImage image;
    // The result comes in one of three forms: a path, a JSON object whose member is a path, or a
    // map whose member is the picture itself. The exact type is asked as well because a
    // QVariantMap may also be convertible to QJsonObject.
    if (key.isEmpty())
        image.load(value.toString());
    else if (value.canConvert<QJsonObject>() && value.userType() == QMetaType::QJsonObject)
        image.load(value.toJsonObject().value(key).toString());
    else
        image = value.toMap().value(key).value<QImage>();
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), size);
    // Compared as hexadecimal text so that a failure shows readable channels, alpha included: the
    // inverted colour is fff59b37.
    QCOMPARE(QString::number(image.pixel(probe), 16), QString::number(expected, 16));
}

void TestMainController::queuedReplies()
{
    const QString route = "/api/v2/tool/ai/template/random";
    // Taken in order, one for each request, and before the route's standing answer.
    m_fx->fake.queueReplies(route, {FakeReply::envelope(0, QJsonObject{{"id", 1}}),
                                    FakeReply::envelope(7, QJsonValue(), "try later"),
                                    FakeReply::envelope(0, QJsonObject{{"id", 3}})});
    auto controller = newController();
    QSignalSpy replies(controller.get(), &CMainController::replyAIGCRandom);
    QList<int> codes;
    // Each request waits for the reply to the one before, so the codes are sure to be in the
    // queue's order. The fourth finds the queue empty.
    for (int i = 1; i <= 4; ++i) {
        controller->doGetAIGCRandom(Token);
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), i, ControllerWait);
        codes << replies.last().at(0).toInt();
    }
    QCOMPARE(codes, (QList<int>{0, 7, 0, 0}));
    // The standing answer is back once the queue is empty.
    QCOMPARE(replies.at(3).at(1).toJsonObject().value("prompt").toString(), QStringLiteral("a lighthouse"));
}

void TestMainController::sequenceTurnsReady()
{
    const QString route = "/api/v4/tool/aigc/sd/getbygcid";
    // The listed reply is given first and, being the last in the list, repeated until
    // finishSequence() brings in the final one. That is why both requests in the loop see status
    // 1.
    m_fx->fake.setSequence(route, {FakeReply::envelope(0, QJsonObject{{"id", "g1"}, {"status", 1}})},
                           FakeReply::envelope(0, QJsonObject{{"id", "g1"}, {"status", 2}}));
    // Same-style pictures are the AI features' own client's requests, not the controller's.
    CNetworkUtility owner(endpointUrls(*m_fx));
    CNetworkUtility *client = &owner;
    QSignalSpy replies(client, &CNetworkUtility::replyQuerySameStylePicturesResult);
    // This reply keeps its envelope, so the status lies one level down, in "data".
    auto status = [&](int i) {
        return replies.at(i).at(1).toMap().value("data").toMap().value("status").toInt();
    };
    for (int i = 1; i <= 2; ++i) {
        client->doQuerySameStylePicturesResult(Token, "g1");
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), i, ControllerWait);
        QCOMPARE(status(i - 1), 1);
    }
    // The test decides when the job is ready, with no timing involved: the next request gets
    // status 2.
    m_fx->fake.finishSequence(route);
    client->doQuerySameStylePicturesResult(Token, "g1");
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 3, ControllerWait);
    QCOMPARE(status(2), 2);
    // The raw request stays in the log for the features' own checks.
    QVERIFY(m_fx->fake.requestsTo(route).last().raw().contains("gcid=g1"));
}

// ---- Bad input ------------------------------------------------------------------------------

void TestMainController::brokenReplies_data()
{
    QTest::addColumn<FakeReply>("reply");
    // A well-formed success. The rows that use it are broken only by a cut of 9 bytes, a drop
    // after 20 bytes or the HTTP status 500, so a client that looked at the body alone might take
    // one for good.
    const QByteArray success = R"({"code":0,"data":{"url":"%BASE%/result/face.png","token":"x"}})";
    FakeReply cut = FakeReply::json(success);
    cut.delivery = FakeReply::Delivery::CutShort;
    cut.cutBy = 9;
    FakeReply dropped = FakeReply::json(success);
    dropped.delivery = FakeReply::Delivery::DropAfter;
    dropped.dropAfter = 20;
    QTest::newRow("cut short") << cut;
    QTest::newRow("HTML page") << FakeReply::bytes("<html><body>502 Bad Gateway</body></html>", "text/html");
    QTest::newRow("JSON array") << FakeReply::json(R"([{"code":0,"data":{"url":"x"}}])");
    QTest::newRow("wrong types") << FakeReply::json(R"({"code":"0","data":"oops","result":7,"account":[1]})");
    QTest::newRow("500 with JSON") << FakeReply::json(success, 500);
    QTest::newRow("dropped connection") << dropped;
}

void TestMainController::brokenReplies()
{
    QFETCH(FakeReply, reply);
    const QString logPath = m_tmp->filePath("VDLog.txt");
    openLog(logPath);
    OutputCapture output;

    const QList<RelayCase> cases = relayCases();
    // The five job routes, then login and user info. Those two have no row in relayCases() and are
    // called separately below.
    const QStringList jobRoutes{"/api/v1/facealignment/segment", "/api/v1/facealignment/stylize",
                                "/api/v2/tool/imageMatting", "/api/v2/tool/superResolution",
                                "/api/v2/tool/segmentSky", "/api/v1/pc/pclogin", "/api/v1/pc/getUserInfo"};
    QStringList routes = jobRoutes;
    for (const RelayCase &c : cases)
        routes << c.route;
    // A standing reply, not a queued one, because "PC" and "magic pen" both ask the same route.
    for (const QString &route : routes)
        m_fx->fake.setReply(route, reply);

    auto controller = newController();
    CNetworkUtility *client = controller->networkUtility();
    std::vector<std::pair<std::unique_ptr<QSignalSpy>, std::unique_ptr<QSignalSpy>>> relayed;
    for (const RelayCase &c : cases) {
        // Rows that share a controller signal get one pair of spies, since a second would only
        // count the same replies again. The five replyRetouchSkin rows and the two for extras thus
        // reduce 21 rows to 16 pairs.
        const bool shared = std::any_of(relayed.cbegin(), relayed.cend(), [&](const auto &pair) {
            return pair.second->signal() == c.controllerSignal;
        });
        if (!shared)
            relayed.emplace_back(std::make_unique<QSignalSpy>(client, QByteArray("2" + c.clientSignal).constData()),
                                 std::make_unique<QSignalSpy>(controller.get(),
                                                              QByteArray("2" + c.controllerSignal).constData()));
    }
    QSignalSpy logined(client, &CNetworkUtility::logined);
    QSignalSpy userLogin(controller.get(), &CMainController::userLogin);
    QSignalSpy gotInfo(client, &CNetworkUtility::getUserInfo);
    QSignalSpy userInfo(controller.get(), &CMainController::userInfo);
    QSignalSpy byPath(controller.get(), &CMainController::onlineImageProcess);
    QSignalSpy byObject(controller.get(), &CMainController::onlineUserImageProcess);

    const QString image = picture();
    // The calls are made together without waiting, so the broken replies meet many requests in
    // flight at once.
    for (const RelayCase &c : cases)
        c.call(*controller, Token, image);
    controller->loginUser("alice", "secret");
    controller->getUserInfo(Token);
    const QString job = R"({"image":")" + image + R"(","name":")" + image + R"(","width":4,"height":4})";
    // Relies on the job types being consecutive, from 0 for face segmentation to 4 for the sky.
    for (int type = CMainController::FaceSegmentationJob; type <= CMainController::SkySegmentationJob; ++type)
        controller->doOnlineImageProcess(type, Token, job);

    // 21 relay rows and 7 further routes make 28 requests.
    const int requests = cases.size() + jobRoutes.size();
    // Waits until the requests have arrived, the client holds no CHttpItem any more, and the jobs
    // have reported: types 0 and 1 by path, 2 to 4 by object. Only then are the spies' counts
    // final.
    QTRY_VERIFY_WITH_TIMEOUT(m_fx->fake.requests().size() >= requests
                                 && client->findChildren<CHttpItem *>().isEmpty() && byPath.size() == 2
                                 && byObject.size() == 3,
                             ControllerWait);
    // Gives a surplus signal the chance to show up before the counts are compared.
    QTest::qWait(100);

    // Does not prescribe how the client judges a broken reply, only that the controller repeats
    // it: as many signals, in the same order, with the same arguments.
    for (const auto &pair : relayed) {
        QCOMPARE(pair.second->size(), pair.first->size());
        for (int i = 0; i < pair.first->size(); ++i)
            QCOMPARE(pair.second->at(i), pair.first->at(i));
    }
    QCOMPARE(logined.size(), 1);
    QCOMPARE(userLogin.size(), 1);
    // Only success and code are compared, since the rest of the controller's signal is its own.
    // The token must be empty in each row.
    QCOMPARE(userLogin.first().mid(0, 2), logined.first().mid(0, 2));
    QCOMPARE(userLogin.first().at(4).toString(), QString());
    QCOMPARE(gotInfo.size(), 1);
    QCOMPARE(userInfo.size(), 1);
    QCOMPARE(userInfo.first().at(1), gotInfo.first().at(0));
    // The client's verdict decides; a failure changes nobody.
    QCOMPARE(controller->userName(), userLogin.first().at(0).toBool() ? "alice" : "anonymous");
    QSet<int> types;
    // Five signals in all and five different types mean that each job reported exactly once, and
    // each with a failure code.
    for (const auto &args : QList<QList<QVariant>>(byPath) + QList<QList<QVariant>>(byObject)) {
        types << args.at(0).toInt();
        QVERIFY(args.at(1).toInt() != 0);
    }
    QCOMPARE(types, (QSet<int>{0, 1, 2, 3, 4}));

    // The capture and the log are ended before they are read, so that the text searched below is
    // complete.
    output.release();
    closeLog();
    const QString text = readText(logPath) + output.text();
    QVERIFY(!text.contains(Token));
}

// ---- A scripted run -------------------------------------------------------------------------

void TestMainController::scriptedRun()
{
    // One controller goes through several features in turn, each awaited before the next, which
    // shows that they work after one another and not just alone.
    m_fx->fake.useDerivedPictures();
    const QString logPath = m_tmp->filePath("VDLog.txt");
    openLog(logPath);
    OutputCapture output;
    auto controller = newController();
    const QString image = picture();

    QSignalSpy text(controller.get(), &CMainController::replyAIGCTxtGenerateImg);
    controller->doAIGCTxtGenerateImg(Token, {{"prompt", "harbour at dawn"}, {"width", 6}, {"height", 4}});
    QTRY_COMPARE_WITH_TIMEOUT(text.size(), 1, ControllerWait);
    QCOMPARE(text.first().at(0).toInt(), 0);
    const QImage harbour(text.first().at(1).toJsonObject().value("strResultFile").toString());
    // The fake honours the size asked for, and the probe at (5, 3) is the last pixel of 6 by 4.
    QCOMPARE(harbour.size(), QSize(6, 4));
    QCOMPARE(harbour.pixel(5, 3), FakeCloudEndpoints::promptColour("harbour at dawn").rgb());

    QSignalSpy turbo(controller.get(), &CMainController::replyAIGCImgGenerateImgByTurbo);
    controller->doAIGCImgGenerateImgByTurbo(Token, {{"imgfile", image}, {"prompt", "storm"}});
    QTRY_COMPARE_WITH_TIMEOUT(turbo.size(), 1, ControllerWait);
    QCOMPARE(turbo.first().at(0).toInt(), 0);
    const QVariantMap turboMap = turbo.first().at(1).toMap();
    // The source colour (10, 100, 200) with each channel taken from 255.
    QCOMPARE(turboMap.value("resultImage").value<QImage>().pixel(0, 0), qRgb(245, 155, 55));
    QCOMPARE(turboMap.value("seed").toInt(), FakeCloudEndpoints::TurboSeed);

    QSignalSpy styles(controller.get(), &CMainController::replyAIGCStyleList);
    controller->doGetAIGCStyleList(Token, "inkvane");
    QTRY_COMPARE_WITH_TIMEOUT(styles.size(), 1, ControllerWait);
    QCOMPARE(styles.first().at(0).toInt(), 0);
    // The style list's reply has a third argument, the array of styles, beside the code and the
    // object.
    QCOMPARE(styles.first().at(2).toJsonArray().size(), 1);

    QSignalSpy random(controller.get(), &CMainController::replyAIGCRandom);
    controller->doGetAIGCRandom(Token);
    QTRY_COMPARE_WITH_TIMEOUT(random.size(), 1, ControllerWait);
    QCOMPARE(random.first().at(0).toInt(), 0);

    QSignalSpy cutout(controller.get(), &CMainController::onlineUserImageProcess);
    controller->doOnlineImageProcess(CMainController::MattingJob, Token,
                                     R"({"image":")" + image + R"(","width":4,"height":4})");
    QTRY_COMPARE_WITH_TIMEOUT(cutout.size(), 1, ControllerWait);
    QCOMPARE(cutout.first().mid(0, 2), (QList<QVariant>{2, 0}));
    const QString cut = cutout.first().at(2).toJsonObject().value("strResultFile").toString();
    // The job names no saveDir, so the cut-out lies beside the picture.
    QCOMPARE(QFileInfo(cut).absolutePath(), QFileInfo(image).absolutePath());
    // The left half is cut away and the right half keeps the source colour, as in
    // derivedPictures().
    QCOMPARE(qAlpha(QImage(cut).pixel(0, 0)), 0);
    QCOMPARE(QImage(cut).pixel(3, 0), SourceColour.rgb());

    QSignalSpy login(controller.get(), &CMainController::userLogin);
    controller->loginUser("dora", "pw");
    QTRY_COMPARE_WITH_TIMEOUT(login.size(), 1, ControllerWait);
    // This is the fake's standing login answer. The nick name is what gets reported, while the
    // folder below follows the account typed in.
    QCOMPARE(login.first(), (QList<QVariant>{true, 0, QString(), "Fake User",
                                             QString::fromLatin1(FakeCloudService::loginToken())}));
    QCOMPARE(controller->getDownloadPath(), dataFolder() + "dora/file/");

    output.release();
    closeLog();
    const QString logged = readText(logPath) + output.text();
    // The log states that a token came and how long it was. Finding that line also proves that the
    // login was logged, so the two checks after it search a text in which a token could have
    // appeared.
    QVERIFY(logged.contains("token present, length "
                            + QString::number(FakeCloudService::loginToken().size())));
    QVERIFY(!logged.contains(Token));
    QVERIFY(!logged.contains(QString::fromLatin1(FakeCloudService::loginToken())));
}

QTEST_MAIN(TestMainController)
#include "tst_maincontroller.moc"
