// The AI magic pen on a window over the real engine and the fake cloud service: the
// checks before use, the captured picture and mask, the request, where the answer lands,
// closing, and the pen width.
#include "CanvasSession.h"
#include "MessageBoxes.h"

#include "CAITaskScheduler.h"
#include "CAITaskSchedulerSetting.h"
#include "CPadController.h"
#include "CRegionObject.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow_p.h"
#include "EngineCodes.h"
#include "FakeCloudEndpointRoutes.h"
#include "FakeCloudService.h"
#include "IFramework.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString PenRoute = QStringLiteral("/api/v3/tool/aigc/sd/imggetimgpc");
const QString PenWidthKey = QStringLiteral("ai_magic_pen_width");
// The longest wait in milliseconds for the request to arrive or its answer to be applied. The
// waits end as soon as the condition holds, so a passing run does not take this long.
constexpr int MagicWait = 15000;
// The handletype the tests pass to the pen; the request test expects it to arrive as the text "9".
constexpr int Elimination = 9;

// Records the text of each message box and answers Yes, so no test stops at a box and each can
// check which messages came up.
class PenWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
    QStringList boxes;
    // Declared after boxes on purpose: members are destroyed in reverse order, so the answerer,
    // which writes to the list, goes before the list does.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        boxes << box.text;
        return int(CVDMsgBox::ResultYes);
    }};
};

using Session = CanvasSession<PenWindow>;

// A horizontal stroke of the pen between two page points.
CVDRootObject *paint(IVdPage *page, QPointF from, QPointF to, int width = 20)
{
    // The width reaches the stroke through the stored setting, not through an argument, so it is
    // written before the region is created. It also stays stored after the test.
    GetFramework()->setValue(PenWidthKey, QString::number(width));
    auto *region = new CRegionObject(0, page);
    region->setPagePoints({from, to});
    page->addObject(region, region->getPos(), false, false);
    return region;
}

// Strokes are ordinary page objects of the Region type, so counting these tells whether strokes
// were kept or cleared.
int regionCount(IVdPage *page)
{
    int count = 0;
    for (CVDRootObject *object : page->getAllObjects())
        count += object->GetSubType() == ObjectType::Region ? 1 : 0;
    return count;
}

QSize fileSize(const QString &path)
{
    // Reads the size without decoding the whole picture. A file that is missing or unreadable
    // gives an invalid size, which fails the comparison.
    return QImageReader(path).size();
}

QRgb pixelOf(CVDRootObject *object, QPoint at)
{
    // The position is in pixels of the object's own picture, not in page units. The two agree in
    // these tests only where the picture lies at the page's origin at its full size.
    return object->getImageByName(QStringLiteral("original")).pixel(at);
}

// Each channel may differ by up to 7, since the colour has been through a JPEG and is not returned
// exactly. A channel of 100 is matched by 93 to 107.
bool isPenColour(QRgb pixel)
{
    const QRgb pen = FakeCloudEndpoints::MagicPenColour;
    return qAbs(qRed(pixel) - qRed(pen)) < 8 && qAbs(qGreen(pixel) - qGreen(pen)) < 8
           && qAbs(qBlue(pixel) - qBlue(pen)) < 8;
}

// The port is fixed because the shipped cloud address names it, so starting fails when another
// program holds it. The result is kept in a flag for the test to check, which gives a clear
// message instead of a later timeout.
struct Cloud {
    FakeCloudService fake;
    bool started = false;
    Cloud()
    {
        started = fake.start(8610);
        fake.useDerivedPictures();
    }
};

class tst_magicpen : public QObject
{
    Q_OBJECT

    CPadController *pad() const { return CVDAppInstance::GetInstance()->getPadController(); }

    std::unique_ptr<Session> m_session;

    // One window serves every row, each on a new canvas with no box recorded.
    Session &session()
    {
        // The session is created for the first row and used again afterwards. The boxes have to be
        // emptied here because the window, and with it the list, outlives each row.
        Session &session = reuseSession(m_session);
        session.window()->boxes.clear();
        return session;
    }

private slots:
    // Sends the standard paths to a test location, so stored settings and captures do not end up
    // among the user's own files. It has to come before the first session is created.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanupTestCase() { m_session.reset(); }

    void checkBeforeUse_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("box");
        const QString unselected =
            QStringLiteral("This function requires an image object to be selected, please confirm.");
        // A side of 2000 pixels is still accepted and 2001 is not, for the width as well as the
        // height. The "*" in the box column stands for any text: a message must come, but its
        // wording is not compared.
        QTest::newRow("at the limit") << QSize(2000, 1500) << false << 1 << true << QString();
        QTest::newRow("just wider") << QSize(2001, 1500) << false << 1 << false << QString("*");
        QTest::newRow("just higher") << QSize(1200, 2001) << false << 1 << false << QString("*");
        QTest::newRow("locked") << QSize(40, 30) << true << 1 << false << QString("The selected layer is locked.");
        QTest::newRow("nothing selected") << QSize(40, 30) << false << 0 << false << unselected;
        QTest::newRow("two selected") << QSize(40, 30) << false << 2 << false << unselected;
    }
    void checkBeforeUse()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, locked);
        QFETCH(int, selected);
        QFETCH(bool, passes);
        QFETCH(QString, box);
        Session &s = session();
        CVDRootObject *image = placePicture(s.page(), solidPicture(picture, Qt::darkCyan), QPointF(0, 0));
        CVDRootObject *other = s.addImage(QPointF(300, 300));
        QVERIFY(image && other);
        image->setLocked(locked, false, false);
        if (selected >= 1)
            s.page()->selectObject(image);
        // Replaces the single selection made just above, so the rows with 0, 1 and 2 differ only
        // in how many objects are selected.
        if (selected == 2)
            s.page()->setSelection({image, other});
        QCOMPARE(s.window()->checkObjectBeforeUseAIMagicPen(), passes);
        // A refusal shows exactly one message, and a pass shows none.
        QCOMPARE(s.window()->boxes.size(), passes ? 0 : 1);
        if (!passes && box != QLatin1String("*"))
            QCOMPARE(s.window()->boxes.first(), box);
    }

    // Nothing painted, or painted only beside the picture: a message, and nothing goes out.
    void strokesThatSendNothing_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("box");
        QTest::newRow("nothing painted") << false << "Please smear first.";
        QTest::newRow("beside the picture") << true << "Please smear within the picture.";
    }
    void strokesThatSendNothing()
    {
        QFETCH(bool, beside);
        QFETCH(QString, box);
        Session &s = session();
        Cloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        // Empties the capture folder first, so that the file counts below include only what this
        // row wrote.
        QDir(tmpFolder()).removeRecursively();
        CVDRootObject *image = placePicture(s.page(), solidPicture(QSize(64, 48), Qt::darkCyan), QPointF(100, 100), true);
        QVERIFY(image);
        s.window()->doSelectAiMagicPen();
        // The picture covers 100 to 164 across and 100 to 148 down, so a stroke at 400 misses it
        // altogether. It exists as an object, which is what sets this row apart from the one with
        // nothing painted.
        if (beside)
            paint(s.page(), QPointF(400, 400), QPointF(500, 400));
        s.window()->doAiMagicPenEffect({{"prompt", ""}, {"handletype", Elimination}});
        QCOMPARE(s.window()->boxes, QStringList{box});
        // The picture is written before the painted area is looked at; no mask is.
        QCOMPARE(QDir(tmpFolder()).entryList({"*_o.jpg"}, QDir::Files).size(), 1);
        QCOMPARE(QDir(tmpFolder()).entryList({"*_m.jpg"}, QDir::Files).size(), 0);
        // Gives a request that was sent by mistake time to reach the fake; checking at once could
        // miss it.
        QTest::qWait(100);
        QVERIFY(cloud.fake.requestsTo(PenRoute).isEmpty());
        // The stroke beside the picture stays on the page after the message, so the user does not
        // lose it.
        QCOMPARE(regionCount(s.page()), beside ? 1 : 0);
    }

    // A capture that cannot be written sends nothing and keeps the strokes.
    void unwritableCaptureSendsNothing()
    {
        Session &s = session();
        Cloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        QDir(tmpFolder()).removeRecursively();
        // A file where the folder should be.
        TestHelpers::writeBytes(userDataPath() + QStringLiteral("tmp"), "x");
        QVERIFY(QFileInfo(userDataPath() + QStringLiteral("tmp")).isFile());
        // Removes the blocking file however the test ends. Without the guard a failed check would
        // return early and leave it there, and the captures of the later tests could not be
        // written.
        const auto restore = qScopeGuard([] { QFile::remove(userDataPath() + QStringLiteral("tmp")); });
        CVDRootObject *image = placePicture(s.page(), solidPicture(QSize(64, 48), Qt::darkCyan), QPointF(0, 0), true);
        QVERIFY(image);
        s.window()->doSelectAiMagicPen();
        paint(s.page(), QPointF(0, 20), QPointF(40, 20));
        // Has to be set before the call that logs the warning. It also works as a check, since Qt
        // Test fails a test whose expected message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("magic pen: the capture files could not be written"));
        s.window()->doAiMagicPenEffect({{"prompt", ""}, {"handletype", Elimination}});
        QCOMPARE(s.window()->boxes.size(), 1);
        QCOMPARE(regionCount(s.page()), 1);
        QTest::qWait(100);
        QVERIFY(cloud.fake.requestsTo(PenRoute).isEmpty());
    }

    void largePicturesAreCapturedAtMostTwoThousandWide()
    {
        Session &s = session();
        CVDRootObject *image = placePicture(s.page(), solidPicture(QSize(4000, 1000), Qt::darkCyan), QPointF(0, 0), true);
        QVERIFY(image);
        s.window()->doSelectAiMagicPen();
        // Across the left half, 200 page units high.
        paint(s.page(), QPointF(-50, 500), QPointF(2000, 500), 200);
        // The picture is 4000 wide and is halved to 2000 by 500. The stroke covers 400 to 600 down
        // and reaches 2000 across, so in the mask it lies at about 200 to 300 down and ends near
        // 1000.
        const QVariantMap capture = s.window()->getMaskImageBySvgPath();
        QCOMPARE(capture.value("iWidth").toInt(), 2000);
        QCOMPARE(capture.value("iHeight").toInt(), 500);
        QCOMPARE(fileSize(capture.value("image").toString()), QSize(2000, 500));
        const QImage mask = QImage(capture.value("maskImage").toString()).convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(mask.size(), QSize(2000, 500));
        // The mask is saved as a JPEG, so painted and unpainted areas are told apart by limits and
        // not by exact white and black.
        QVERIFY(qGray(mask.pixel(500, 250)) > 200);  // painted
        QVERIFY(qGray(mask.pixel(1500, 250)) < 50);  // right half, untouched
        QVERIFY(qGray(mask.pixel(500, 50)) < 50);    // above the stroke
    }

    // The request, then the answer on the picture it was made for although the selection
    // moved on to a text object meanwhile.
    void requestAndAnswerReachTheRecordedPicture()
    {
        Session &s = session();
        Cloud cloud;
        QVERIFY2(cloud.started, "the shipped cloud address 127.0.0.1:8610 is taken");
        PenWindow *w = s.window();
        CVDRootObject *image = placePicture(s.page(), solidPicture(QSize(100, 50), Qt::darkCyan), QPointF(0, 0), true);
        QVERIFY(image);
        w->doSelectAiMagicPen();
        // Ten units high around 25, the stroke covers 20 to 30 down and runs to about 40 across.
        // Below, the pixel at (20, 25) lies in it, while (80, 25) is to its right and (20, 5)
        // above it.
        paint(s.page(), QPointF(-30, 25), QPointF(40, 25), 10);
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);
        // Must be set before the request goes out. The fake then keeps its answer back until
        // release(), which leaves time to change the selection while the request is still open.
        cloud.fake.holdNext(PenRoute);
        w->doAiMagicPenEffect({{"prompt", "ignored"}, {"handletype", Elimination}, {"negative_prompts", "blur"}});
        QVERIFY(w->boxes.isEmpty());
        // The strokes go once their mask is on disk.
        QCOMPARE(regionCount(s.page()), 0);
        QVERIFY(cloud.fake.waitForRequests(PenRoute, 1, MagicWait));
        const FakeRequest request = cloud.fake.requestsTo(PenRoute).first();
        QMap<QByteArray, QByteArray> parts;
        // Sorts the parts of the form by field name. The search text name=" is 6 characters long,
        // so the field name starts at at + 6 and runs to the next quote. The first match is taken,
        // so the later filename of a file part does not get in the way.
        for (const FakePart &part : FakeCloudService::splitMultipart(request)) {
            for (const QByteArray &line : part.headerLines) {
                const int at = line.indexOf("name=\"");
                if (line.startsWith("Content-Disposition") && at >= 0)
                    parts.insert(line.mid(at + 6, line.indexOf('"', at + 6) - at - 6), part.body);
            }
        }
        for (const char *name : {"file", "width", "height", "maskfile", "negative_prompts", "handletype"})
            QVERIFY2(parts.contains(name), name);
        QCOMPARE(parts.value("width"), QByteArray("100"));
        QCOMPARE(parts.value("height"), QByteArray("50"));
        // The caller passed "blur", yet for this handletype the field is sent empty. It still has
        // to be present, as the loop above checks.
        QCOMPARE(parts.value("negative_prompts"), QByteArray());
        QCOMPARE(parts.value("handletype"), QByteArray("9"));

        // The unique_ptr deletes the text object if adding it fails. Once the page has accepted
        // it, release() gives it up, so it is not deleted twice.
        std::unique_ptr<CVDRootObject> text(GetFramework()->createObject(ObjectType::Text, -1, true, nullptr));
        QVERIFY(s.page()->addObject(text.get(), QPointF(300, 300), true, false));
        CVDRootObject *textObject = text.release();
        QCOMPARE(w->getSelectedObject(), textObject);
        // Taken before the answer is released, to show that the pen's colour was not there
        // already.
        const QRgb before = pixelOf(image, QPoint(20, 25));
        cloud.fake.release(PenRoute);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, MagicWait);
        QCOMPARE(ended.first().first().toInt(), 100);
        // The picture went out as JPEG: the fake's colour comes back nearly exact.
        QTRY_VERIFY(isPenColour(pixelOf(image, QPoint(20, 25))));
        QVERIFY(!isPenColour(before));
        // These two pixels lie outside the stroke and must match exactly, with no allowance for
        // JPEG. That shows the answer is applied only under the mask and the rest of the original
        // is kept.
        QCOMPARE(pixelOf(image, QPoint(80, 25)), QColor(Qt::darkCyan).rgba());
        QCOMPARE(pixelOf(image, QPoint(20, 5)), QColor(Qt::darkCyan).rgba());
        QVERIFY(w->boxes.isEmpty());
    }

    // Answers that apply nothing: a failure shows its message; no file or a picture that
    // is gone changes nothing.
    void answersThatApplyNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("failure") << 5 << true << false << QStringList{"busy"};
        QTest::newRow("no result file") << 0 << false << false << QStringList();
        QTest::newRow("picture deleted") << 0 << true << true << QStringList();
    }
    void answersThatApplyNothing()
    {
        QFETCH(int, code);
        QFETCH(bool, withFile);
        QFETCH(bool, deleted);
        QFETCH(QStringList, boxes);
        Session &s = session();
        PenWindow *w = s.window();
        CVDRootObject *image = placePicture(s.page(), solidPicture(QSize(40, 30), Qt::darkCyan), QPointF(0, 0), true);
        CVDRootObject *other = placePicture(s.page(), solidPicture(QSize(40, 30), Qt::darkCyan), QPointF(100, 0));
        QVERIFY(image && other);
        QTemporaryDir dir;
        const QString result = dir.filePath("r.png");
        QVERIFY(solidPicture(QSize(40, 30), Qt::red).save(result));
        // The window remembers the picture of an open request as its address in decimal text.
        // Setting it here lets the test call the reply handler directly, without sending a
        // request.
        w->d->m_aiMagicPenRequestObjectId = QString::number(quintptr(image));
        // The remaining picture is selected and has the same colour as the deleted one, so an
        // answer that fell back to the selection would turn it red and be noticed.
        if (deleted) {
            s.page()->deleteObject(image, false);
            s.page()->selectObject(other);
        }
        QSignalSpy ended(w, &CVDMainWindow::imageRecChanged);
        QJsonObject reply{{"message", "busy"}, {"maskFileUrl", ""}};
        // The failure row carries a result file too, which shows that the code decides and that
        // the file is not applied when the code reports an error.
        if (withFile)
            reply.insert("strResultFile", result);
        w->onReplyAIMagicPenFilling(code, reply);
        // The end is announced once even though nothing was applied, so whoever waits for
        // imageRecChanged is not left waiting.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(w->boxes, boxes);
        CVDRootObject *left = deleted ? other : image;
        QCOMPARE(pixelOf(left, QPoint(10, 10)), QColor(Qt::darkCyan).rgba());
    }

    void closing_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("observing");
        QTest::newRow("keeps strokes, scheduler idle") << false << false;
        QTest::newRow("clears strokes, resumes the auto mode it paused") << true << true;
    }
    void closing()
    {
        QFETCH(bool, clear);
        QFETCH(bool, observing);
        // Shortens the scheduler's automatic timer so that the test does not wait for the usual
        // interval. The value is static and stays in force after this row.
        CAITaskScheduler::autoTimerMsPerSecond = 10;
        Session &s = session();
        CAITaskScheduler *scheduler = pad()->aiTaskScheduler();
        // Replaces the scheduler's sender with one that does nothing, so no task leaves the test.
        scheduler->setExtrasSenderForTesting([](const QVariantMap &) {});
        scheduler->setting()->setSchedulerMode(observing ? CAITaskSchedulerSetting::Auto
                                                         : CAITaskSchedulerSetting::Manual);
        scheduler->startScheduler();
        QCOMPARE(scheduler->isAutoModeObservingCanvas(), observing);
        QVERIFY(s.addImage(QPointF(0, 0), true));
        QSignalSpy opType(s.window(), &CVDMainWindow::notifyAIOpTypeChanged);
        s.window()->initAiMagicPen(QStringLiteral("substitution"), 60, 60);
        QCOMPARE(opType.first().first().toString(), QStringLiteral("substitution"));
        // Opening the pen pauses the automatic mode only if it was running. In manual mode there
        // is nothing to pause, and so nothing to resume on closing.
        QCOMPARE(scheduler->isAutoModePaused(), observing);
        paint(s.page(), QPointF(0, 10), QPointF(30, 10));
        s.window()->closeAiMagicPen(QString(), clear);
        // The second argument of closeAiMagicPen() alone decides whether the strokes go; the state
        // is set to inactive and the shade is removed in both rows.
        QCOMPARE(regionCount(s.page()), clear ? 0 : 1);
        QCOMPARE(GetFramework()->getStringValue("ai_magic_pen_state"), QStringLiteral("deactive"));
        QVERIFY(!s.window()->findChild<QWidget *>(QStringLiteral("inkVaneMask")));
        QVERIFY(!scheduler->isAutoModePaused());
        QCOMPARE(scheduler->isAutoModeObservingCanvas(), observing);
        // The scheduler belongs to the application's pad controller and not to the session, so it
        // would go on running in the tests that follow.
        scheduler->stopScheduler();
    }

    // However the pen closes (its dialog's close, or the tool bar's close that a closing
    // document or another tool calls), the shade it put round the canvas goes with it.
    void everyCloseLiftsTheShade_data()
    {
        QTest::addColumn<bool>("byToolBar");
        QTest::newRow("the dialog's close") << false;
        QTest::newRow("the tool bar's close") << true;
    }
    void everyCloseLiftsTheShade()
    {
        QFETCH(bool, byToolBar);
        Session &s = session();
        QVERIFY(s.addImage(QPointF(0, 0), true));
        s.window()->initAiMagicPen(QStringLiteral("elimination"), 60, 60);
        QVERIFY(s.window()->findChild<QWidget *>(QStringLiteral("inkVaneMask")));
        if (byToolBar)
            s.window()->closeAiMagicPenV2();
        else
            s.window()->closeAiMagicPen();
        QVERIFY(!s.window()->findChild<QWidget *>(QStringLiteral("inkVaneMask")));
        // Opened again, the pen shades the window once more.
        s.window()->initAiMagicPen(QStringLiteral("elimination"), 60, 60);
        // Counts the shades instead of looking for one, because a leftover from the first opening
        // would otherwise go unnoticed beside the new one.
        QCOMPARE(s.window()->findChildren<QWidget *>(QStringLiteral("inkVaneMask")).size(), 1);
        s.window()->closeAiMagicPen();
    }

    // Paused by someone else, the scheduler stays paused when the pen closes.
    void closingLeavesAPauseItDidNotMake()
    {
        CAITaskScheduler::autoTimerMsPerSecond = 10;
        Session &s = session();
        CAITaskScheduler *scheduler = pad()->aiTaskScheduler();
        scheduler->setExtrasSenderForTesting([](const QVariantMap &) {});
        scheduler->setting()->setSchedulerMode(CAITaskSchedulerSetting::Auto);
        scheduler->startScheduler();
        // Paused before the pen opens, so this pause is not the pen's. Closing may undo only a
        // pause that opening made; otherwise it would restart work that someone else had stopped.
        scheduler->pauseScheduler(true);
        QVERIFY(s.addImage(QPointF(0, 0), true));
        s.window()->initAiMagicPen(QStringLiteral("elimination"), 60, 60);
        s.window()->closeAiMagicPen();
        QVERIFY(scheduler->isAutoModePaused());
        scheduler->stopScheduler();
    }

    void penWidth_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("after");
        // An empty setting reads as 50, and that default is written back. A stored "0" is a real
        // width and is kept, while a text that is no number reads as 0 and stays stored as it was.
        QTest::newRow("empty") << QString() << 50 << "50";
        QTest::newRow("zero") << "0" << 0 << "0";
        QTest::newRow("800") << "800" << 800 << "800";
        QTest::newRow("not a number") << "wide" << 0 << "wide";
    }
    void penWidth()
    {
        QFETCH(QString, stored);
        QFETCH(int, read);
        QFETCH(QString, after);
        session();
        GetFramework()->setValue(PenWidthKey, stored);
        QCOMPARE(pad()->getAIMagicPenWidth(), read);
        QCOMPARE(GetFramework()->getValue(PenWidthKey).toString(), after);
        // Setting 0 has to survive the next read; it must not be mistaken for an empty setting and
        // turned into 50.
        pad()->setAIMagicPenWidth(0);
        QCOMPARE(pad()->getAIMagicPenWidth(), 0);
    }

    // Undo, saving and inserting clear the strokes of an active pen and leave it ready;
    // without the pen they touch nothing.
    void clearingStrokesKeepsThePen_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("pen active") << true;
        QTest::newRow("another tool") << false;
    }
    void clearingStrokesKeepsThePen()
    {
        QFETCH(bool, active);
        Session &s = session();
        CVDRootObject *image = s.addImage(QPointF(0, 0), true);
        QVERIFY(image);
        QVERIFY(!s.window()->isAiMagicPenActive());
        s.window()->doSelectAiMagicPen();
        paint(s.page(), QPointF(0, 10), QPointF(30, 10));
        // Changing the tool through the framework leaves the stroke on the page, so this row has a
        // stroke that the clearing call must leave alone.
        if (!active)
            GetFramework()->setCurrentTool(int(ToolCode::Select), true, nullptr);
        QCOMPARE(s.window()->isAiMagicPenActive(), active);
        s.window()->clearMaskObjectsForAiMagicPenV2IfNeeded();
        QCOMPARE(regionCount(s.page()), active ? 0 : 1);
        QCOMPARE(s.window()->isAiMagicPenActive(), active);
        // Clearing removes strokes only; the picture the pen works on stays selected, so painting
        // can go on at once.
        QCOMPARE(s.window()->getSelectedObject(), image);
    }

    // A picture placed while the pen is out takes the selection; the strokes made on the
    // other picture go.
    void placingAPictureClearsTheStrokes()
    {
        Session &s = session();
        QVERIFY(s.addImage(QPointF(0, 0), true));
        s.window()->doSelectAiMagicPen();
        paint(s.page(), QPointF(0, 10), QPointF(30, 10));
        QCOMPARE(regionCount(s.page()), 1);
        // Only creates the object on the page. The strokes are expected to go, and the selection
        // to move, once doInsertImageObject() has run.
        CVDRootObject *placed =
            GetFramework()->createObjectFromImage(3, solidPicture(QSize(20, 20), Qt::red), 0, true, s.page());
        QVERIFY(placed);
        QVERIFY(s.window()->doInsertImageObject(placed, true, QString(), 72, QStringLiteral("red.png"), QString()));
        QCOMPARE(regionCount(s.page()), 0);
        QCOMPARE(s.window()->getSelectedObject(), placed);
    }

    void closingThePadToolBar()
    {
        Session &s = session();
        QVERIFY(s.addImage(QPointF(0, 0), true));
        s.window()->doSelectAiMagicPen();
        paint(s.page(), QPointF(0, 10), QPointF(30, 10));
        // Both spies are set up after the pen was selected, so they record only what the two
        // closing calls announce.
        QSignalSpy left(s.window(), &CVDMainWindow::leaveFromAiMagicPenTool);
        QSignalSpy chosen(s.window(), &CVDMainWindow::notifyChooseLeftFunc);
        // The desktop dialog is not the pad's tool bar: the pen and its strokes stay.
        s.window()->closeAiMagicPenV2IfNeeded();
        QCOMPARE(regionCount(s.page()), 1);
        QVERIFY(left.isEmpty() && chosen.isEmpty());
        s.window()->closeAiMagicPenV2();
        QCOMPARE(regionCount(s.page()), 0);
        QCOMPARE(left.count(), 1);
        QCOMPARE(GetFramework()->getStringValue("ai_magic_pen_state"), QStringLiteral("deactive"));
    }

    // The tablet tool bar drives the pen from QML alone.
    void thePadToolBarFromQml()
    {
        Session &s = session();
        CVDRootObject *first = s.addImage(QPointF(0, 0), true);
        QVERIFY(first);
        PenWindow *window = s.window();
        // Calls by name as QML does. This works only for methods known to the meta-object system,
        // so the result is false when one is no longer invokable, even though a direct C++ call
        // would still compile.
        const auto call = [window](const char *name) { return QMetaObject::invokeMethod(window, name); };
        // The answer stays false if the call itself fails. The check that expects true after
        // painting is therefore the one that proves the method can be reached by name.
        const auto ask = [window](const char *name) {
            bool answer = false;
            QMetaObject::invokeMethod(window, name, Q_RETURN_ARG(bool, answer));
            return answer;
        };
        QSignalSpy changed(window, &CVDMainWindow::changedToAiMagicPenTool);
        QSignalSpy left(window, &CVDMainWindow::leaveFromAiMagicPenTool);
        QVERIFY(!window->isAiMagicPenActive());
        QVERIFY(call("initAiMagicPenV2"));
        QVERIFY(window->isAiMagicPenActive());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(GetFramework()->getStringValue("ai_magic_pen_state"), QStringLiteral("active"));
        QVERIFY(!ask("hasExistMaskObjectsForAiMagicPen"));
        paint(s.page(), QPointF(0, 10), QPointF(30, 10));
        QVERIFY(ask("hasExistMaskObjectsForAiMagicPen"));

        // A picture selected meanwhile becomes the pen's: a request re-selects it.
        CVDRootObject *second = s.addImage(QPointF(100, 0), true);
        QVERIFY(second);
        QCOMPARE(window->getSelectedObject(), second);
        QVERIFY(call("updateObjBeforeDoAiMagicPenEffect"));
        // The selection goes back to the first picture, so the second can be selected again only
        // if the pen remembered it in the update call before.
        s.page()->setSelection({first});
        window->setObjBeforeDoAiMagicPenEffect(false);
        QCOMPARE(window->getSelectedObject(), second);
        // With nothing selected the pen has no picture to capture.
        s.page()->clearSelection();
        QVERIFY(call("updateObjBeforeDoAiMagicPenEffect"));
        QVERIFY(window->getMaskImageBySvgPath().isEmpty());

        // The two notify calls only emit their signals: the pen has not been closed by them, and
        // its stroke is still there for the clearing call below.
        QVERIFY(call("notifyChangedToAiMagicPenTool"));
        QVERIFY(call("notifyLeaveFromAiMagicPenTool"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(left.count(), 1);
        window->clearMaskObjectsForAiMagicPenV2IfNeeded();
        QCOMPARE(regionCount(s.page()), 0);
        QVERIFY(!ask("hasExistMaskObjectsForAiMagicPen"));
        // Strokes left behind by another tool are not the pen's.
        paint(s.page(), QPointF(0, 10), QPointF(30, 10));
        GetFramework()->setCurrentTool(int(ToolCode::Select), true, nullptr);
        QVERIFY(!ask("hasExistMaskObjectsForAiMagicPen"));
        QVERIFY(call("initAiMagicPenV2"));
        window->closeAiMagicPenV2IfNeeded();
        // Closing twice in a row announces the leaving once, so the count goes from 1 to 2 and not
        // to 3.
        window->closeAiMagicPenV2();
        QCOMPARE(left.count(), 2);
        QCOMPARE(regionCount(s.page()), 0);
        QCOMPARE(GetFramework()->getStringValue("ai_magic_pen_state"), QStringLiteral("deactive"));
    }

    void leavingForThePainterBrush()
    {
        Session &s = session();
        QVERIFY(s.addImage(QPointF(0, 0), true));
        s.window()->doSelectAiMagicPen();
        QSignalSpy chosen(s.window(), &CVDMainWindow::notifyChooseLeftFunc);
        pad()->exitAiMagicPenAndEnterPainterTool();
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Brush));
        QCOMPARE(s.window()->getAction(), 15);
        // Looks for the announcement anywhere in the list, since other choices may be announced on
        // the way from the pen to the brush.
        QVERIFY(chosen.contains(QVariantList{QStringLiteral("graffiti")}));
        // Already painting: nothing more is announced.
        chosen.clear();
        pad()->exitAiMagicPenAndEnterPainterTool();
        QVERIFY(chosen.isEmpty());
    }
};

} // namespace

// Supplies main() and runs the private slots, calling each test once for every row of its _data
// function.
QTEST_MAIN(tst_magicpen)
#include "tst_magicpen.moc"
