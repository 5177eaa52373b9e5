// The online image tools on a window over the real engine and the fake cloud service:
// what each job uploads, where each result lands, and smart beauty's files and requests.
#include "CanvasSession.h"
#include "MessageBoxes.h"

#include "CBaseObject.h"
#include "CJsonUtil.h"
#include "CUndoRedo.h"
#include "CVDMainWindow_p.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FakeCloudService.h"
#include "IDocument.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

// The fake service files requests, held answers and set replies under these paths, so each must
// equal the path the window requests, letter for letter. A wrong one shows as a wait that runs
// out, not as an error.
const QString MattingRoute = QStringLiteral("/api/v2/tool/imageMatting");
const QString SegmentRoute = QStringLiteral("/api/v1/facealignment/segment");
const QString StylizeRoute = QStringLiteral("/api/v1/facealignment/stylize");
const QString SkyRoute = QStringLiteral("/api/v2/tool/segmentSky");
const QString SuperRoute = QStringLiteral("/api/v2/tool/superResolution");
const QString BeautyRoute = QStringLiteral("/api/v2/tool/facebeauty");
const QString MakeupRoute = QStringLiteral("/api/v2/tool/facemakeup");
const QString TidyupRoute = QStringLiteral("/api/v2/tool/facetidyup");
// An upper bound in milliseconds: the waits return as soon as their condition holds, so a passing
// test seldom spends it.
constexpr int OnlineWait = 15000;
// The first argument of imageRecChanged when a job is over. The tests count these signals to know
// that no answer is still on its way.
constexpr int JobEnded = 100;
constexpr quint16 OnlineCloudPort = 8610;
// With a poll every 200 ms this comes to about 300 tries before the start is attempted regardless.
constexpr int PortWaitMs = 60000;
constexpr int PortPollMs = 200;

// Records the information boxes instead of showing them.
class OnlineWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
    // Declared before the answerer, whose lambda appends to it: members are built in order and
    // destroyed in reverse, so the list exists whenever a box is answered.
    QStringList boxes;
    // Every box is answered with Yes at once, so no test blocks on a modal box, and a question
    // takes its accepting branch.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        boxes << box.text;
        return int(CVDMsgBox::ResultYes);
    }};
};

using OnlineSession = CanvasSession<OnlineWindow>;

// Read without the settings object, which a finished window has released.
// A picture of two colours, left and right, so that results can be told from sources.
QImage twoTone(const QSize &size, QColor left = QColor(200, 40, 40), QColor right = QColor(40, 40, 200))
{
    // The format keeps alpha, so a caller may pass Qt::transparent as the left colour and get a
    // picture that is half clear.
    QImage picture(size, QImage::Format_ARGB32);
    // The whole picture takes the right colour first, then columns 0 to width/2 − 1 are painted
    // over. With an odd width the middle column stays right: 1281 gives 640 left and 641 right.
    picture.fill(right);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            picture.setPixel(x, y, left.rgba());
    return picture;
}

// The temp file a job of this object uploads when its pixels need no scaling.
QString jobFile(CVDRootObject *object, const QString &suffix)
{
    // The name comes from the object's picture, so two objects with identical pixels share one
    // path. The window files its waiting jobs under this path, which is how a result finds its
    // object. Ask for it while the object is alive.
    return tmpFolder() + GetJsonUtil()->nameFromImage(object->getImageByName(QStringLiteral("original"))) + suffix;
}

// The shape onImageUserProcessResult expects: strFilePath names the job by its uploaded file,
// strResultFile is the picture to apply. Failures pass an empty result file.
QJsonObject result(const QString &uploaded, const QString &resultFile)
{
    return QJsonObject{{QStringLiteral("strFilePath"), uploaded}, {QStringLiteral("strResultFile"), resultFile}};
}

// Gives the full path, or an empty string when saving fails. PNG is the default because masks and
// cut-outs must come back with exact values and alpha.
QString writeOnlinePicture(const QString &name, const QImage &picture, const char *format = "PNG")
{
    const QString path = tmpFolder() + name;
    // cleanup() removes the whole temp folder after each test, so it may not exist yet when a test
    // writes its first file.
    QDir().mkpath(tmpFolder());
    return picture.save(path, format) ? path : QString();
}

// Returns the first part with that field name. Without a match the part is empty, so a missing
// field fails the caller's comparison instead of crashing it.
FakePart partNamed(const FakeRequest &request, const QByteArray &name)
{
    for (const FakePart &part : FakeCloudService::splitMultipart(request)) {
        for (const QByteArray &line : part.headerLines) {
            // The closing quote belongs to the search, so that "file" does not match a field whose
            // name merely begins with it.
            if (line.startsWith("Content-Disposition") && line.contains("name=\"" + name + "\""))
                return part;
        }
    }
    return FakePart();
}

// Alpha at a point of the object as the page draws it.
int alphaAt(IVdPage *page, CVDRootObject *object, QPointF relative)
{
    // The relative point runs from 0 to 1 and is scaled to the last pixel index, so 1.0 stays
    // inside. In a drawing 64 wide, 0.1 gives column 6 in the left half and 0.9 gives column 56 in
    // the right half. An object that draws nothing gives −1, which equals no real alpha.
    const QImage drawn = page->renderObject(object, false).convertToFormat(QImage::Format_ARGB32);
    if (drawn.isNull())
        return -1;
    return qAlpha(drawn.pixel(int(relative.x() * (drawn.width() - 1)), int(relative.y() * (drawn.height() - 1))));
}

// Evaluates the app's own script at global scope, so its functions become properties of the global
// object and can also be called by name in later evaluate() calls. The value belongs to the
// engine, which must outlive it.
QJSValue beautyTools(QJSEngine &engine)
{
    QFile source(QStringLiteral(":/qml/SmartBeautyTools.js"));
    if (!source.open(QIODevice::ReadOnly))
        return QJSValue();
    QString script = QString::fromUtf8(source.readAll());
    // This line is a QML directive, not JavaScript; left in, the engine would reject the whole
    // script as a syntax error.
    script.remove(QStringLiteral(".pragma library"));
    engine.evaluate(script);
    return engine.globalObject();
}

// The fake on the shipped address, answering from the uploaded pictures. Made after the
// window, so that it stops first: nothing of its thread outlives the window's settings.
struct OnlineCloud {
    FakeCloudService fake;
    // A constructor cannot use QVERIFY, so the outcome is kept here and each test checks it before
    // it goes on.
    bool started = false;
    QStringList held;
    OnlineCloud()
    {
        // Other checkouts on this machine use the address too: wait a while until it is free.
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            // The probe lives for one turn of the loop. Leaving through break destroys it and
            // frees the port again, without which the fake's own start would find the address
            // taken.
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, OnlineCloudPort) || waited.elapsed() > PortWaitMs)
                break;
            // qWait keeps the event loop running, so the shared window goes on handling its events
            // meanwhile.
            QTest::qWait(PortPollMs);
        }
        // Tried even when the wait ran out: a port that is still taken then shows as started being
        // false.
        started = fake.start(OnlineCloudPort);
        fake.useDerivedPictures();
    }
    // The route's next answer waits, so that the test hands the result in itself.
    void hold(const QString &route)
    {
        // Holds one answer per call, so a test that starts three jobs calls it three times.
        // Without a hold, the fake's own answer could take the job before the test hands in its
        // result.
        fake.holdNext(route);
        held << route;
    }
    // Lets the held answers go; the caller waits for them before its window goes.
    void releaseAll()
    {
        // The list has one entry per hold, so a route held three times is released three times.
        for (const QString &route : qAsConst(held))
            fake.release(route);
        held.clear();
    }
};

// Each test takes the shared window first and makes its cloud second. Results arrive in one of two
// ways: the fake answers the upload, or its answer is held and the test calls the window's result
// slot directly, which makes the order certain. The window lives on after a test, so each test
// waits until all its answers are counted; a late one would otherwise disturb the next test's
// canvas and counts.
class tst_onlinetools : public QObject
{
    Q_OBJECT

    std::unique_ptr<OnlineSession> m_session;

    // One window serves every row, each on a new canvas with no box recorded.
    OnlineSession &session()
    {
        // The window is reused, so boxes recorded by an earlier test would still be in its list
        // and have to be cleared here.
        OnlineSession &session = reuseSession(m_session);
        session.window()->boxes.clear();
        return session;
    }

private slots:
    // Must come before the first session is made: from here on QStandardPaths gives separate test
    // locations instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The shared window is destroyed once, after the last test, while the application object still
    // exists.
    void cleanupTestCase() { m_session.reset(); }

    // Runs after each data row, and after failures too. Upload names follow from the pixels, so a
    // file left by one row could be taken for the next row's upload and would spoil the counts of
    // files.
    void cleanup()
    {
        QDir(tmpFolder()).removeRecursively();
        QDir(userDataPath() + QStringLiteral("custommask")).removeRecursively();
    }

    void jobsUploadWithinTheirLimits_data()
    {
        // The type numbers are the window's own: 0 separation, 1 style transfer, 2 cut-out, 3
        // super resolution, 4 sky. The part is the form field that carries the picture, which
        // differs between the routes.
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QSize>("uploaded");
        QTest::addColumn<QByteArray>("format");
        // The longer side is brought down to 1280: 2000 × 0.64 is 1280 and 1000 × 0.64 is 640.
        QTest::newRow("cut-out 2000 × 1000") << 2 << QSize(2000, 1000) << MattingRoute << QByteArray("file")
                                             << QSize(1280, 640) << QByteArray("jpeg");
        // Exactly at the limit, so nothing may be scaled.
        QTest::newRow("cut-out 1280 × 900 as it is") << 2 << QSize(1280, 900) << MattingRoute << QByteArray("file")
                                                     << QSize(1280, 900) << QByteArray("jpeg");
        // One pixel over the limit is enough to scale: 900 × 1280 / 1281 is 899.3, cut to 899.
        QTest::newRow("cut-out 1281 × 900") << 2 << QSize(1281, 900) << MattingRoute << QByteArray("file")
                                            << QSize(1280, 899) << QByteArray("jpeg");
        // This route has a smaller limit: 1000 × 500 shrinks by 0.6 to 600 × 300.
        QTest::newRow("separation within 600") << 0 << QSize(1000, 500) << SegmentRoute << QByteArray("image")
                                               << QSize(600, 300) << QByteArray("jpeg");
        QTest::newRow("sky as PNG") << 4 << QSize(3000, 1500) << SkyRoute << QByteArray("file") << QSize(1280, 640)
                                    << QByteArray("png");
    }

    void jobsUploadWithinTheirLimits()
    {
        QFETCH(int, type);
        QFETCH(QSize, picture);
        QFETCH(QString, route);
        QFETCH(QByteArray, part);
        QFETCH(QSize, uploaded);
        QFETCH(QByteArray, format);
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        // The last argument selects the new object, and the job works on the selection.
        QVERIFY(placePicture(s.page(), twoTone(picture), QPointF(0, 0), true));
        // Connected before the job starts, so that the end signal cannot be missed.
        QSignalSpy ended(s.window(), &CVDMainWindow::imageRecChanged);

        // One set of values serves every row; only the separation's use of the blur is checked
        // below.
        s.window()->doOnlineImageProcess(type, {{"type", "x"}, {"blur", 7}});
        QVERIFY(cloud.fake.waitForRequests(route, 1, OnlineWait));
        const FakeRequest request = cloud.fake.requestsTo(route).first();
        // A named copy, because QBuffer keeps a pointer to the array and the reader reads through
        // it later.
        QByteArray body = partNamed(request, part).body;
        QBuffer buffer(&body);
        // Given no format, the reader detects it from the data, so the bytes themselves are
        // checked rather than the declared content type.
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), uploaded);
        // The separation sends its blur value as text, in a field named size.
        if (type == 0)
            QCOMPARE(partNamed(request, "size").body, QByteArray("7"));
        // The result comes back and ends the wait once.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, OnlineWait);
        QCOMPARE(ended.first().first().toInt(), JobEnded);
    }

    void jobsThatSendNothing()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        OnlineWindow *w = s.window();
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);
        // Nothing selected: nothing goes out, and the busy overlay is not left waiting.
        w->doOnlineImageProcess(2, {});
        // Checked without a wait: with no selection the end signal comes during the call itself.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().toInt(), JobEnded);

        CVDRootObject *first = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true);
        QVERIFY(first);
        // Style transfer and super resolution do not start here.
        w->doOnlineImageProcess(1, {});
        w->doOnlineImageProcess(3, {{"mode", "base"}, {"times", 2}});
        // Identical pixels are written once and sent by both jobs.
        w->doOnlineImageProcess(2, {});
        CVDRootObject *second = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(100, 0), true);
        QVERIFY(second);
        // Both objects have the same pixels, so this is the upload of the first job and of the
        // second.
        const QString file = jobFile(first, QStringLiteral("_o.jpg"));
        // Taken between the two jobs, so an unchanged time afterwards shows that the second job
        // did not write the file again.
        const QDateTime written = QFileInfo(file).lastModified();
        w->doOnlineImageProcess(2, {});
        // Waiting for both cut-outs first gives a stray request of the earlier calls time to
        // arrive; only then does it mean something that the other two routes are empty.
        QVERIFY(cloud.fake.waitForRequests(MattingRoute, 2, OnlineWait));
        QCOMPARE(QDir(tmpFolder()).entryList({QStringLiteral("*_o.jpg")}, QDir::Files).size(), 1);
        QCOMPARE(QFileInfo(file).lastModified(), written);
        QVERIFY(cloud.fake.requestsTo(StylizeRoute).isEmpty());
        // The final count of 3 below is the call without a selection plus the two cut-outs, so the
        // style and super resolution calls emitted no end signal either.
        QVERIFY(cloud.fake.requestsTo(SuperRoute).isEmpty());
        // Both answers are in before the window goes.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 3, OnlineWait);
    }

    void cutoutResultsReachTheirOwnObjects()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        OnlineWindow *w = s.window();
        // The first two objects are identical and upload under one path, so two jobs wait under
        // the same key and each answer has to reach a different one.
        CVDRootObject *first = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true);
        w->doOnlineImageProcess(2, {});
        CVDRootObject *second = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(100, 0), true);
        CVDRootObject *other = placePicture(s.page(), twoTone(QSize(32, 32)), QPointF(200, 0), false);
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);
        w->doOnlineImageProcess(2, {});
        // Selected later, the third object takes no result.
        s.page()->selectObject(other);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, OnlineWait);
        // The fake's cut-out clears the left half and leaves the right one opaque, so a point on
        // each side tells a result from the untouched picture.
        for (CVDRootObject *object : {first, second}) {
            QCOMPARE(alphaAt(s.page(), object, QPointF(0.1, 0.5)), 0);
            QCOMPARE(alphaAt(s.page(), object, QPointF(0.9, 0.5)), 255);
        }
        // The selected object is still opaque on its left, so results follow the job and not the
        // selection.
        QCOMPARE(alphaAt(s.page(), other, QPointF(0.1, 0.5)), 255);
        QVERIFY(w->boxes.isEmpty());
    }

    void resultsOfDeletedObjectsAndBadFiles()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        // One hold for each of the three cut-outs started below.
        for (int i = 0; i < 3; ++i)
            cloud.hold(MattingRoute);
        OnlineWindow *w = s.window();
        CVDRootObject *first = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true);
        w->doOnlineImageProcess(2, {});
        CVDRootObject *second = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(100, 0), true);
        w->doOnlineImageProcess(2, {});
        // Asked for before the deletions. The second object has the same pixels, so one path
        // stands for both jobs.
        const QString uploaded = jobFile(first, QStringLiteral("_o.jpg"));
        QImage cut = twoTone(QSize(64, 48));
        cut.fill(Qt::transparent);
        const QString clear = writeOnlinePicture(QStringLiteral("clear.png"), cut);
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);

        // The first object went: its result goes to the next one still waiting, then none is left.
        QVERIFY(s.page()->deleteObject(first, true));
        w->onImageUserProcessResult(2, 0, result(uploaded, clear));
        QCOMPARE(alphaAt(s.page(), second, QPointF(0.5, 0.5)), 0);
        QVERIFY(s.page()->deleteObject(second, true));
        w->onImageUserProcessResult(2, 0, result(uploaded, clear));
        // Two results and two end signals: the second counts although no object was left to take
        // it.
        QCOMPARE(ended.count(), 2);

        // Bad results end in nothing, never a crash; each still ends the wait.
        CVDRootObject *third = placePicture(s.page(), twoTone(QSize(20, 20)), QPointF(0, 0), true);
        w->doOnlineImageProcess(2, {});
        // A picture of another size has another name, so this job is separate from the two above.
        const QString third_upload = jobFile(third, QStringLiteral("_o.jpg"));
        QFile junk(tmpFolder() + QStringLiteral("junk.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        // Closed first, so that the bytes are on disk when the window opens the file.
        junk.close();
        w->onImageUserProcessResult(2, 0, result(third_upload, junk.fileName()));
        w->onImageUserProcessResult(2, 0, result(QString(), clear));
        // Values of the wrong JSON type, a number and an array, where both fields should be
        // strings.
        w->onImageUserProcessResult(2, 0, QJsonObject{{"strFilePath", 5}, {"strResultFile", QJsonArray{1}}});
        w->onImageUserProcessResult(2, 0, result(third_upload, tmpFolder() + QStringLiteral("missing.png")));
        w->onImageProcessResult(1, 0, QString(), QString());
        w->onImageUserProcessResult(9, 0, result(third_upload, clear));
        // Six calls since the count stood at 2 bring it to 7, so the signal came five times.
        QCOMPARE(ended.count(), 7);
        // None of the bad results touched the waiting object.
        QCOMPARE(alphaAt(s.page(), third, QPointF(0.5, 0.5)), 255);
        QVERIFY(w->boxes.isEmpty());
        cloud.releaseAll();
        // The three held answers arrive now: 7 + 3 = 10.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 10, OnlineWait);
    }

    // A job's object is known by its address; a freed object's jobs go with it, so that a new
    // object at the same address never takes a late result.
    void jobsOfAFreedObjectGoWithIt()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        cloud.hold(MattingRoute);
        OnlineWindow *w = s.window();
        CVDRootObject *gone = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true);
        // The raw pointer tells nothing once the object is freed; a QPointer turns null at that
        // moment and can be checked.
        const QPointer<CBaseObject> watched = CBaseObject::fromRoot(gone);
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);
        w->doOnlineImageProcess(2, {});
        const QString uploaded = jobFile(gone, QStringLiteral("_o.jpg"));
        // The job is filed under its upload path, which gives the later check for its absence a
        // meaning.
        QCOMPARE(w->d->m_onlineJobs.value(uploaded).size(), 1);
        QVERIFY(s.page()->deleteObject(gone, false));
        // Kept while older steps may name it; a cleared history frees it.
        CUndoRedo::GetInstance()->clear();
        // A retry rather than a plain check, as the object may only be freed once the event loop
        // runs.
        QTRY_VERIFY(!watched);
        QVERIFY(!w->d->m_onlineJobs.contains(uploaded));
        cloud.releaseAll();
        // The late answer finds no job under its path, yet it ends the wait once and shows no box.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, OnlineWait);
        QVERIFY(w->boxes.isEmpty());
    }

    void separationAndStyleResults()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        cloud.hold(StylizeRoute);
        cloud.hold(SegmentRoute);
        OnlineWindow *w = s.window();
        CVDRootObject *object = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true);
        QImage green(64, 48, QImage::Format_ARGB32);
        green.fill(Qt::green);
        const QString replacement = writeOnlinePicture(QStringLiteral("styled.png"), green);
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);

        // Style transfer starts through this call, since doOnlineImageProcess does not start it.
        w->prepareOnlineStylize({{"style_channels", 3}, {"style_image", QString()}, {"style_ratio", 50},
                                 {"color_ratio", 60}});
        // Types 0 and 1 report through this slot, with plain paths instead of a JSON object. Style
        // transfer uploads a PNG, hence the suffix.
        w->onImageProcessResult(1, 0, jobFile(object, QStringLiteral("_o.png")), replacement);
        // A quarter of the way across lies in the left half, which was red before; green there can
        // only come from the result.
        const QImage drawn = s.page()->renderObject(object, false).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(QColor(drawn.pixel(drawn.width() / 4, drawn.height() / 2)), QColor(Qt::green));
        QCOMPARE(ended.count(), 1);

        QImage cut = green;
        cut.fill(Qt::transparent);
        w->doOnlineImageProcess(0, {{"blur", 3}});
        const QString separated = writeOnlinePicture(QStringLiteral("separated.png"), cut);
        // The name is asked for again here, after the style result was applied and the separation
        // started.
        w->onImageProcessResult(0, 0, tmpFolder() + GetJsonUtil()->nameFromImage(
                                                      object->getImageByName(QStringLiteral("original")))
                                          + QStringLiteral("_o.jpg"),
                                separated);
        QCOMPARE(alphaAt(s.page(), object, QPointF(0.5, 0.5)), 0);
        QCOMPARE(ended.count(), 2);
        cloud.releaseAll();
        // Two results handed in and two held answers released make four end signals.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 4, OnlineWait);
    }

    void failureBoxes_data()
    {
        // A code of −1 stands for a time-out, which has one text for the three types tested here.
        // A refusal's text depends on the type, with cut-out and style transfer sharing one. The
        // text column holds the translation key.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("cut-out time-out") << 2 << -1 << "IDS_MSGBOX_CUTTIME_ERR";
        QTest::newRow("cut-out refused") << 2 << 4001 << "IDS_MSGBOX_CUTOUT_ERR";
        QTest::newRow("separation time-out") << 0 << -1 << "IDS_MSGBOX_CUTTIME_ERR";
        QTest::newRow("style transfer refused") << 1 << 5 << "IDS_MSGBOX_CUTOUT_ERR";
        QTest::newRow("super resolution time-out") << 3 << -1 << "IDS_MSGBOX_CUTTIME_ERR";
        QTest::newRow("super resolution refused") << 3 << 7 << "IDS_MSGBOX_SUPER_POINTS_ERR";
        QTest::newRow("sky refused") << 4 << 9 << "IDS_MSGBOX_SPLIT_SKY_ERR";
    }

    void failureBoxes()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(QString, text);
        // No cloud is needed: the failure goes straight into the result slot, under a path that no
        // job has.
        OnlineSession &s = session();
        OnlineWindow *w = s.window();
        QVERIFY(placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true));
        const int objects = s.page()->getObjects().size();
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);
        // Each type reports through its own slot, as in real use: 0 and 1 with plain paths, the
        // others with a JSON object.
        if (type <= 1)
            w->onImageProcessResult(type, code, QStringLiteral("/nowhere/a_o.jpg"), QString());
        else
            w->onImageUserProcessResult(type, code, result(QStringLiteral("/nowhere/a_o.jpg"), QString()));
        QCOMPARE(w->boxes, QStringList{translated(text)});
        QCOMPARE(ended.count(), 1);
        // A failed job adds nothing to the page and removes nothing from it.
        QCOMPARE(s.page()->getObjects().size(), objects);
    }

    void skyMasks_data()
    {
        QTest::addColumn<QImage>("mask");
        QTest::addColumn<int>("topAlpha");
        QTest::addColumn<int>("bottomAlpha");
        QImage grey(64, 48, QImage::Format_Grayscale8);
        grey.fill(0);
        // The format has one byte per pixel, so 64 bytes fill a row. The upper 24 of the 48 rows
        // become white and the lower ones stay black.
        for (int y = 0; y < 24; ++y)
            memset(grey.scanLine(y), 255, 64);
        // The grey mask marks the sky, which goes; another format is taken as it is.
        QTest::newRow("8-bit grey, inverted") << grey << 0 << 255;
        // The same picture in another format gives the opposite result: the white top becomes
        // alpha 255 and the black bottom 0.
        QTest::newRow("RGB, as it is") << grey.convertToFormat(QImage::Format_RGB32) << 255 << 0;
        // The mask is stretched over the object: of its 10 rows the upper 5 are white, which again
        // cover the top half.
        QTest::newRow("another size") << grey.scaled(200, 10) << 0 << 255;
    }

    void skyMasks()
    {
        QFETCH(QImage, mask);
        QFETCH(int, topAlpha);
        QFETCH(int, bottomAlpha);
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        cloud.hold(SkyRoute);
        OnlineWindow *w = s.window();
        CVDRootObject *object = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true);
        w->doOnlineImageProcess(4, {});
        const QString file = writeOnlinePicture(QStringLiteral("sky.png"), mask);
        // Another selection meanwhile: the mask goes to the job's own object.
        CVDRootObject *later = placePicture(s.page(), twoTone(QSize(30, 30)), QPointF(200, 0), true);
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);
        // Sky uploads are PNG, so the path ends in _o.png. The call names the first object's
        // upload while the later one is selected.
        w->onImageUserProcessResult(4, 0, result(jobFile(object, QStringLiteral("_o.png")), file));
        QVERIFY(w->boxes.isEmpty());
        QCOMPARE(ended.count(), 1);
        // The window deletes the mask file once it has been used.
        QVERIFY(!QFileInfo::exists(file));
        // Heights 0.1 and 0.9 lie well inside the two halves, away from the edge between them.
        QCOMPARE(alphaAt(s.page(), object, QPointF(0.5, 0.1)), topAlpha);
        QCOMPARE(alphaAt(s.page(), object, QPointF(0.5, 0.9)), bottomAlpha);
        QCOMPARE(alphaAt(s.page(), later, QPointF(0.5, 0.1)), 255);
        cloud.releaseAll();
        // The result handed in counts once and the held answer once more.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, OnlineWait);
    }

    void skyMasksThatAreNotApplied()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        cloud.hold(SkyRoute);
        OnlineWindow *w = s.window();
        CVDRootObject *object = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true);
        w->doOnlineImageProcess(4, {});
        const QString uploaded = jobFile(object, QStringLiteral("_o.png"));
        QImage grey(64, 48, QImage::Format_Grayscale8);
        // White all over, so an object that took this mask would vanish entirely.
        grey.fill(255);
        const QString file = writeOnlinePicture(QStringLiteral("sky.png"), grey);
        // The job's only object goes before its mask arrives, so there is nothing to apply it to.
        QVERIFY(s.page()->deleteObject(object, true));
        w->onImageUserProcessResult(4, 0, result(uploaded, file));
        // The mask file is deleted even when it could not be applied.
        QVERIFY(!QFileInfo::exists(file));
        QFile junk(tmpFolder() + QStringLiteral("junk.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Begins like a PNG, but no picture can be read from it.
        junk.write("\x89PNG broken");
        junk.close();
        w->onImageUserProcessResult(4, 0, result(uploaded, junk.fileName()));
        const QString notApplied = translated(QStringLiteral("IDS_MSGBOX_SPLITSKY_ERR"));
        // One box for the deleted object and one for the broken file. The inner parentheses keep
        // the comma from splitting the macro's arguments.
        QCOMPARE(w->boxes, (QStringList{notApplied, notApplied}));
        // The selection road of the window's own operation.
        s.page()->clearSelection();
        // With nothing selected the call returns false, and here too the mask file is deleted.
        QVERIFY(!w->splitByMaskFile(writeOnlinePicture(QStringLiteral("sky2.png"), grey)));
        QVERIFY(!QFileInfo::exists(tmpFolder() + QStringLiteral("sky2.png")));
        // Made only now, so the two results handed in above are not counted and the released
        // answer alone gives 1.
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);
        cloud.releaseAll();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, OnlineWait);
    }

    void superResolutionDialogData_data()
    {
        // The flag dealwith is true when the width falls below 32 or rises above 1920. The two
        // rows at 32 and 1920 are still inside.
        QTest::addColumn<QSizeF>("shown");
        QTest::addColumn<QString>("pageData");
        // The size is cut to whole numbers, not rounded: 31.8 becomes 31 and so falls below 32.
        QTest::newRow("31 × 500") << QSizeF(31.8, 500) << "dealwith=true&width=31&height=500";
        QTest::newRow("1921 × 500") << QSizeF(1921, 500) << "dealwith=true&width=1921&height=500";
        QTest::newRow("32 × 32") << QSizeF(32, 32) << "dealwith=false&width=32&height=32";
        QTest::newRow("1920 × 1080") << QSizeF(1920, 1080) << "dealwith=false&width=1920&height=1080";
    }

    void superResolutionDialogData()
    {
        QFETCH(QSizeF, shown);
        QFETCH(QString, pageData);
        OnlineSession &s = session();
        OnlineWindow *w = s.window();
        CVDRootObject *object = placePicture(s.page(), twoTone(QSize(40, 40)), QPointF(0, 0), true);
        // The picture itself stays 40 × 40, so the sizes in the page data can only come from the
        // size shown on the canvas.
        object->setSize(shown, false, true);
        QSignalSpy pages(w, &CVDMainWindow::settingPageChanged);
        w->dolineSuperPointsWindow();
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.first().first().toString(),
                 QStringLiteral("pageName=VdObjectSettingOnlineSuperPoints.qml&") + pageData);
        QVERIFY(w->checkQmlDialogExists(QStringLiteral("VdObjectSettingOnlineSuperPoints.qml")));
        w->closeDialog(QStringLiteral("VdObjectSettingOnlineSuperPoints.qml"));
        // Objects handed to deleteLater() are otherwise freed when the event loop runs next. Doing
        // it here keeps a closed dialog from reaching the next row on the shared window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void superResolutionAddsAMaskedObject()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        OnlineWindow *w = s.window();
        // Transparent at the left: the enlarged copy keeps that through its mask.
        const QImage picture = twoTone(QSize(60, 40), Qt::transparent);
        QVERIFY(placePicture(s.page(), picture, QPointF(0, 0), true));
        const int objects = s.page()->getObjects().size();
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);

        // Super resolution starts through this call; doOnlineImageProcess ignores its type.
        w->doSpecialEffectsCommonlyUsedTools(0, {{"type", "OnlineSuperPoints"}, {"mode", "base"}, {"times", 2}});
        // Read right after the call, because the run cache keeps the mask's path only until the
        // result lands.
        const QString mask = w->d->m_runCache.value(QStringLiteral("MaskFile")).toString();
        QVERIFY(mask.endsWith(QStringLiteral("_l.png")));
        // The mask is the picture's alpha stored as 8-bit grey.
        QCOMPARE(QImageReader(mask).read().format(), QImage::Format_Grayscale8);
        QVERIFY(cloud.fake.waitForRequests(SuperRoute, 1, OnlineWait));
        const FakeRequest request = cloud.fake.requestsTo(SuperRoute).first();
        QCOMPARE(partNamed(request, "mode").body, QByteArray("base"));
        // The option times goes out under the name upscaleFactor, as text.
        QCOMPARE(partNamed(request, "upscaleFactor").body, QByteArray("2"));

        QTRY_COMPARE_WITH_TIMEOUT(s.page()->getObjects().size(), objects + 1, OnlineWait);
        QCOMPARE(ended.count(), 1);
        // The answerer says Yes to this box, so the window also carries out the jump it offers.
        QCOMPARE(w->boxes, QStringList{translated(QStringLiteral("IDS_LABEL_SUPER_POINTS_SUCCESSFUL"),
                                                  QStringLiteral("Click OK button to open and jump to the super "
                                                                 "resolution picture."))});
        // The new object is the last in the list. A factor of 2 turns 60 × 40 into 120 × 80.
        CVDRootObject *enlarged = s.page()->getObjects().last();
        QCOMPARE(enlarged->getImageSize(), QSize(120, 80));
        QTRY_COMPARE(alphaAt(s.page(), enlarged, QPointF(0.1, 0.5)), 0);
        QCOMPARE(alphaAt(s.page(), enlarged, QPointF(0.9, 0.5)), 255);
        // The cached mask must be gone afterwards, or a later job on an opaque picture could pick
        // it up.
        QVERIFY(!w->d->m_runCache.value(QStringLiteral("bMask")).toBool());
        QCOMPARE(w->d->m_runCache.value(QStringLiteral("MaskFile")).toString(), QString());
    }

    void transparentPixels_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("transparent");
        QImage opaque(8, 8, QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QImage almost(8, 8, QImage::Format_ARGB32);
        almost.fill(Qt::white);
        // The hardest case to find: the last pixel of the scan, only one step below opaque.
        almost.setPixel(7, 7, qRgba(255, 255, 255, 254));
        QImage full(8, 8, QImage::Format_ARGB32);
        full.fill(Qt::white);
        QTest::newRow("RGB32") << opaque << false;
        QTest::newRow("one pixel of alpha 254") << almost << true;
        // A format with an alpha channel is not enough; the pixels themselves decide.
        QTest::newRow("all opaque with alpha") << full << false;
        // Premultiplying changes the colour values but not alpha, so the one pixel keeps its 254.
        QTest::newRow("premultiplied, clear") << QImage(almost.convertToFormat(QImage::Format_ARGB32_Premultiplied))
                                               << true;
    }

    void transparentPixels()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, transparent);
        // A static function, so this test needs no window.
        QCOMPARE(CVDMainWindow::hasTransparentPixels(QImageEx(picture)), transparent);
    }

    void selectionSnapshot()
    {
        OnlineSession &s = session();
        OnlineWindow *w = s.window();
        // The smart pointer owns the object until the page has taken it. Should adding fail, the
        // test returns early and the object is still freed.
        std::unique_ptr<CVDRootObject> text(GetFramework()->createObject(ObjectType::Text, -1, true, nullptr));
        QVERIFY(text);
        QVERIFY(s.page()->addObject(text.get(), QPointF(10, 10), true, false));
        // Released only after addObject succeeded, since the page owns the object from then on.
        CVDRootObject *textObject = text.release();
        // The text object is the selection here, and it has no picture to give.
        QCOMPARE(w->getSelectedImageObjectPath(), QVariantMap());

        CVDRootObject *picture = placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true);
        // The picture is selected now, yet the object passed in decides, and a text object again
        // gives an empty map.
        QCOMPARE(w->getSelectedImageObjectPath(textObject), QVariantMap());
        const QVariantMap snapshot = w->getSelectedImageObjectPath(picture);
        const QString path = snapshot.value(QStringLiteral("image")).toString();
        QVERIFY(path.startsWith(tmpFolder()) && path.endsWith(QStringLiteral("_o.jpg")));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage written = reader.read();
        QCOMPARE(written.size(), QSize(snapshot.value("iWidth").toInt(), snapshot.value("iHeight").toInt()));
        QCOMPARE(written.size(), QSize(64, 48));
        const int dpi = GetFramework()->getCurrentDocument()->getDpi();
        // Dots per metre are dpi / 0.0254, so 96 dpi gives about 3780. A tolerance of one dpi
        // value is about 2.5 % of that, room for the rounding of the density stored in the file.
        QVERIFY(qAbs(written.dotsPerMeterX() - dpi / 0.0254) < dpi);
    }

    // ---- Smart beauty ----------------------------------------------------------------------

    void beautyToolsBySize_data()
    {
        // Too narrow a picture rules out tools 1 and 2, too wide a one leaves only those two, and
        // a size in between allows all 18.
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("usable"); // the app ids, from 1 to 18
        QTest::newRow("128 × 300") << QSize(128, 300) << "3-18";
        QTest::newRow("2001 × 300") << QSize(2001, 300) << "1-2";
        QTest::newRow("400 × 300") << QSize(400, 300) << "1-18";
    }

    void beautyToolsBySize()
    {
        QFETCH(QSize, shown);
        QFETCH(QString, usable);
        OnlineSession &s = session();
        OnlineWindow *w = s.window();
        CVDRootObject *object = placePicture(s.page(), twoTone(QSize(40, 30)), QPointF(0, 0), true);
        // The shown size differs from the picture's 40 × 30, and the written source must have the
        // shown one.
        object->setSize(QSizeF(shown), false, true);
        qint64 bytes = 0;
        int width = 0;
        int height = 0;
        w->doCreateSmartBeautyInitImage(bytes, width, height);
        QCOMPARE(QSize(width, height), shown);
        IDocument *document = GetFramework()->getCurrentDocument();
        const QString source = document->getValue(QStringLiteral("BeautyOriginalFile")).toString();
        // At the start no effect exists yet, so both document values name the same file.
        QCOMPARE(document->getValue(QStringLiteral("BeautyEffectFile")).toString(), source);
        QCOMPARE(QFileInfo(source).size(), bytes);
        QCOMPARE(QImageReader(source).size(), shown);
        // Declared before the value taken from it, so that the engine is destroyed last.
        QJSEngine engine;
        QJSValue tools = beautyTools(engine);
        // "3-18" is split at the dash into 3 and 18.
        const int first = usable.section('-', 0, 0).toInt();
        const int last = usable.section('-', 1, 1).toInt();
        for (int id = 1; id <= 18; ++id) {
            // QJSValue has no constructor for a 64-bit integer. A double holds file sizes of this
            // order exactly.
            const QJSValue allowed = tools.property("allowed").call({id, double(bytes), width, height});
            QVERIFY2(allowed.toBool() == (id >= first && id <= last), qPrintable(QString::number(id)));
        }
    }

    void beautyTidyupLists_data()
    {
        // The values are a tool's sliders in their order. Each non-zero one becomes an entry with
        // a positive strength, and for some the sign picks the shapetype: chin −40 gives type 4
        // and +40 gives type 5, both with strength 40. Zeros are left out.
        QTest::addColumn<int>("appId");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("chin −40") << 8 << "[-40, 0]" << QByteArray(R"([{"shapetype":4,"strength":40}])");
        QTest::newRow("chin +40, thin chin 5") << 8 << "[40, 5]"
                                               << QByteArray(R"([{"shapetype":5,"strength":40},{"shapetype":6,"strength":5}])");
        QTest::newRow("cheekbones at their start") << 4 << "[60]" << QByteArray(R"([{"shapetype":0,"strength":60}])");
        // The zeros in between still count as positions: the second slider gives type 9 and the
        // fifth type 13.
        QTest::newRow("eyes closer") << 9 << "[0, -15, 0, 0, 3]"
                                     << QByteArray(R"([{"shapetype":9,"strength":15},{"shapetype":13,"strength":3}])");
        QTest::newRow("mouth, people") << 11 << "[0, 0, 20]" << QByteArray(R"([{"shapetype":21,"strength":20}])");
        QTest::newRow("nothing moved") << 10 << "[0, 0, 0]" << QByteArray("[]");
    }

    void beautyTidyupLists()
    {
        QFETCH(int, appId);
        QFETCH(QString, values);
        QFETCH(QByteArray, list);
        QJSEngine engine;
        // Called for its effect on the engine; the functions are then used by name in the scripts
        // below.
        beautyTools(engine);
        const QJSValue built =
            engine.evaluate(QStringLiteral("JSON.stringify(tidyupList(%1, %2))").arg(appId).arg(values));
        // Compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(built.toString().toUtf8(), list);
        // A request goes out exactly when the list has an entry.
        QCOMPARE(engine.evaluate(QStringLiteral("sends(%1, %2)").arg(appId).arg(values)).toBool(), list != "[]");
    }

    void beautyRequests()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        OnlineWindow *w = s.window();
        QVERIFY(placePicture(s.page(), twoTone(QSize(64, 48)), QPointF(0, 0), true));
        QSignalSpy replies(w, &CVDMainWindow::replyRetouchSkin);
        QSignalSpy pages(w, &CVDMainWindow::notifySmartBeautyWindowSelecetApp);
        w->doOpenSmartBeautyWindow(3);
        QCOMPARE(pages.count(), 1);
        IDocument *document = GetFramework()->getCurrentDocument();
        const QString source = document->getValue(QStringLiteral("BeautyOriginalFile")).toString();
        // The page data is compared whole, so a change to a key's spelling or to the order of the
        // keys in the window has to be made here too.
        QCOMPARE(pages.first().first().toString(),
                 QStringLiteral("strAppID=3&image_width=64&image_heigth=48&image_size=%1")
                     .arg(QFileInfo(source).size()));
        QFile sourceFile(source);
        QVERIFY(sourceFile.open(QIODevice::ReadOnly));
        // Kept in memory to compare with later uploads, so the test can tell the source from an
        // effect file.
        const QByteArray sourceBytes = sourceFile.readAll();

        // All zeros send nothing; a makeup of strength 0 goes out.
        w->doFaceBeauty(true, 0, 0, 0);
        w->doRetouchSkin(true, 0, 0);
        w->doLiquifyFace(true, 0);
        w->doFaceMakeup(true, 2, 0, 0);
        QVERIFY(cloud.fake.waitForRequests(MakeupRoute, 1, OnlineWait));
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, OnlineWait);
        // The makeup was called last, so an earlier beauty request would have had time to arrive
        // by now.
        QVERIFY(cloud.fake.requestsTo(BeautyRoute).isEmpty());

        // "Original picture": each effect starts from the source.
        w->doFaceBeauty(true, 30, 60, 30);
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 2, OnlineWait);
        // A reply carries the code, the message and the effect's file, in that order.
        const QString firstEffect = replies.last().at(2).toString();
        QCOMPARE(document->getValue(QStringLiteral("BeautyEffectFile")).toString(), firstEffect);
        // The same call once more: had it built on the first effect, its upload would differ from
        // the source bytes checked below.
        w->doFaceBeauty(true, 30, 60, 30);
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 3, OnlineWait);
        // Not ticked: the next one builds on the latest effect.
        w->doFaceTidyup(false, QVariantList{QVariantMap{{"shapetype", 4}, {"strength", 40}}});
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 4, OnlineWait);
        const QList<FakeRequest> beauty = cloud.fake.requestsTo(BeautyRoute);
        QCOMPARE(beauty.size(), 2);
        QCOMPARE(partNamed(beauty.at(0), "file").body, sourceBytes);
        QCOMPARE(partNamed(beauty.at(1), "file").body, sourceBytes);
        // The third reply, at index 2, belongs to the second beauty call: the latest effect when
        // the tidy-up was sent.
        QFile latest(replies.at(2).at(2).toString());
        QVERIFY(latest.open(QIODevice::ReadOnly));
        const FakeRequest tidyup = cloud.fake.requestsTo(TidyupRoute).first();
        QCOMPARE(partNamed(tidyup, "file").body, latest.readAll());
        // The list of maps goes out as compact JSON in the field param.
        QCOMPARE(partNamed(tidyup, "param").body, QByteArray(R"([{"shapetype":4,"strength":40}])"));

        // With every effect undone the source is the current picture again.
        w->doUpSmartBeautyInitImage(QString());
        w->doFaceBeauty(false, 1, 2, 3);
        QVERIFY(cloud.fake.waitForRequests(BeautyRoute, 3, OnlineWait));
        QCOMPARE(partNamed(cloud.fake.requestsTo(BeautyRoute).last(), "file").body, sourceBytes);
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 5, OnlineWait);

        // A refusal: its box, then the dialog hears of it with the code; the effect stays.
        const QString effect = document->getValue(QStringLiteral("BeautyEffectFile")).toString();
        // Replaces the derived picture for this route with an error envelope: a code, no data and
        // a message.
        cloud.fake.setReply(BeautyRoute, FakeReply::envelope(4003, QJsonValue(), QStringLiteral("no face found")));
        w->doFaceBeauty(true, 30, 60, 30);
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 6, OnlineWait);
        QCOMPARE(w->boxes, QStringList{QStringLiteral("no face found")});
        // The dialog gets the service's own code and message, and an empty string in place of a
        // file.
        QCOMPARE(replies.last(), (QVariantList{4003, QStringLiteral("no face found"), QString()}));
        QCOMPARE(document->getValue(QStringLiteral("BeautyEffectFile")).toString(), effect);
        w->closeDialog(QStringLiteral("VdOpenSmartBeautyDialog.qml"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void beautyKeepsTransparency()
    {
        OnlineSession &s = session();
        OnlineCloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        OnlineWindow *w = s.window();
        const QImage picture = twoTone(QSize(60, 40), Qt::transparent);
        QVERIFY(placePicture(s.page(), picture, QPointF(0, 0), true));
        qint64 bytes = 0;
        int width = 0;
        int height = 0;
        w->doCreateSmartBeautyInitImage(bytes, width, height);
        // The picture has clear pixels, so making the source also notes that a mask has to be used
        // with its effects.
        QVERIFY(w->d->m_runCache.value(QStringLiteral("bMask")).toBool());
        IDocument *document = GetFramework()->getCurrentDocument();
        const QString source = document->getValue(QStringLiteral("BeautyOriginalFile")).toString();
        // Cutting four characters takes off a dot and a three-letter suffix; the PNG beside the
        // source has the same base name.
        QVERIFY(QFileInfo::exists(source.chopped(4) + QStringLiteral(".png")));

        QSignalSpy replies(w, &CVDMainWindow::replyRetouchSkin);
        w->doFaceBeauty(true, 30, 60, 30);
        QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 1, OnlineWait);
        const QString effect = replies.first().at(2).toString();
        QCOMPARE(document->getValue(QStringLiteral("BeautyEffectFile")).toString(), effect);
        // The uploaded JPEG has no transparency: the sibling takes it from the mask.
        const QFileInfo info(effect);
        // completeBaseName() drops only the last suffix, so a name with more dots in it still
        // leads to the sibling.
        const QImage sibling(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png"));
        QVERIFY(!sibling.isNull());
        // Of the 60 columns the first 30 are clear: 5 lies among them and 55 among the opaque
        // ones, both halfway down.
        QCOMPARE(qAlpha(sibling.pixel(5, 20)), 0);
        QCOMPARE(qAlpha(sibling.pixel(55, 20)), 255);
    }
};

} // namespace

// Stands outside the unnamed namespace because it defines main(). The class is declared in a
// source file, so its moc file has to be included after it.
QTEST_MAIN(tst_onlinetools)
#include "tst_onlinetools.moc"
