// Live generation over the real engine and window: the task scheduler's hand-over, its
// settings, the requests made from the canvas, the page's history of results, what the
// user does with a result, and the editing page controller's relay.
#include "CanvasSession.h"

#include "BoxCloser.h"
#include "CAIGCController.h"
#include "CAITaskScheduler.h"
#include "CFuncParamManage.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVoiceToTextController.h"
#include "FileDialogs.h"
#include "PlayedMicrophone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// Keeps the pictures it is asked to place instead of placing them.
class RecordingWindow : public InspectableWindow
{
public:
    // Records the three arguments in the order file, object type, base name, which is the order
    // enlargingAPreview() compares against. Returning true tells the caller the picture was
    // placed, so whatever follows a successful insert still runs although the canvas stays
    // unchanged.
    bool doLoadImage(const QString &strFileName, const QString &strObjectType, const QString &strBaseName) override
    {
        loads << QStringList{strFileName, strObjectType, strBaseName};
        return true;
    }
    // One entry per call, oldest first. The window outlives a test function, so init() empties
    // this list whenever it renews the canvas; otherwise the counts in a test would include an
    // earlier function's inserts.
    QList<QStringList> loads;
};

// Stands in for the editing page's controller: keeps what the scheduler hands on.
struct RecordingReceiver {
    // Request type and request map in order of arrival. The tests wait on its size, because the
    // hand-over arrives some time after addTask() has returned.
    QList<QPair<int, QVariantMap>> tasks;
    QMetaObject::Connection connection;
    // Takes the place of whatever listened to notifyProcessTask, so requests end here instead of
    // travelling on. The destructor removes this connection but does not bring the earlier ones
    // back.
    explicit RecordingReceiver(CAITaskScheduler *scheduler)
    {
        // The two null arguments are wildcards: any receiver and any slot of this signal is
        // disconnected.
        QObject::disconnect(scheduler, &CAITaskScheduler::notifyProcessTask, nullptr, nullptr);
        // The scheduler is also the context object, so the lambda runs in the scheduler's thread
        // even if the signal comes from another one, and the list needs no lock. The lambda holds
        // this object's address, so a receiver must stay where it was built.
        connection = QObject::connect(scheduler, &CAITaskScheduler::notifyProcessTask, scheduler,
                                      [this](int type, const QVariantMap &request) { tasks << qMakePair(type, request); });
    }
    // The scheduler lives longer than the local receiver in a test. Without this, a later signal
    // would append to a list that no longer exists.
    ~RecordingReceiver() { QObject::disconnect(connection); }
};

// The fill is needed because a new QImage has undefined pixels. Different colours let a test hand
// in results whose pictures are not identical.
QImage picture(const QSize &size, const QColor &colour = Qt::darkMagenta)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The request map with the reply's keys added, as the cloud client hands it back.
QVariantMap merged(QVariantMap request, const QVariantMap &reply)
{
    // The reply wins where both maps have a key. Merging result(0) into a request with taskId 2,
    // for example, gives taskId 1, since result() carries its own ids. The request is a copy, so
    // the one the receiver recorded stays as it was.
    for (auto it = reply.cbegin(); it != reply.cend(); ++it)
        request.insert(it.key(), it.value());
    return request;
}

// Plays a parameter reply of the server with code 0 and a single entry. The scheduler's setting
// takes the number over later, when its policy is set, so this has to be called before
// setAutoSchedulerPolicy(). The value stays text to let rows pass an empty or non-numeric one.
void setServerInterval(const QString &value)
{
    CFuncParamManage::GetInstance()->onGetSysFuncParam(
        0, QJsonArray{QJsonObject{{"name", "airttimer"}, {"value", value}, {"instruct", ""}}});
}

// Runs its functions against one long-lived window. init() puts the scheduler and its setting into
// a known state before each function or data row, and cleanup() stops the scheduler afterwards.
// Anything else a test changes on the window or the singletons carries over, so a new test has to
// reset it itself or extend init().
class TestAIScheduler : public QObject
{
    Q_OBJECT

    std::unique_ptr<CanvasSession<RecordingWindow>> m_session;
    // The function for which the canvas was last prepared. init() compares it with the running one
    // to tell a further row of the same function from a new function.
    QByteArray m_sessionFunction;

    // This and the accessors below look their object up on every call instead of keeping it,
    // because the session can be rebuilt and the current document replaced in the middle of a
    // test.
    RecordingWindow *window() const { return m_session->window(); }
    CPadController *pad() const { return CVDAppInstance::GetInstance()->getPadController(); }
    CAITaskScheduler *scheduler() const { return pad()->aiTaskScheduler(); }
    CAITaskSchedulerSetting *setting() const { return scheduler()->setting(); }
    // Null while no document is current, as in promptOnAnEmptyPageAndNoDocument(). pageFolder()
    // and result() dereference it, so they need a current document.
    IDocument *document() const { return GetFramework()->getCurrentDocument(); }
    QString pageFolder() const
    {
        // The path ends with a separator: the tests append file names such as taskHistoryList.json
        // straight to it.
        return CAITaskScheduler::taskFolderPath(document()->getDocGuid(), m_session->page()->getPageGuid());
    }
    // A result of the kind as the cloud client hands it back for a request of the current page.
    QVariantMap result(int type, const QColor &colour = Qt::darkMagenta) const
    {
        // The map claims 768x576 while the picture is just 64x48. A test can thus tell whether a
        // recorded size came from the reply's keys or from the picture. Both GUIDs name the
        // current page, which makes the scheduler list the result in the history on show.
        return {{"taskRequestType", type}, {"taskSessionId", 1ULL}, {"taskId", 1ULL}, {"prompt", "cat"},
                {"style", "ink"}, {"seed", 7}, {"width", 768}, {"height", 576},
                {"resultImage", picture(QSize(64, 48), colour)}, {"docGUID", document()->getDocGuid()},
                {"pageGUID", m_session->page()->getPageGuid()}};
    }
    // A new document of that page size becomes the current one.
    void newDocument(const QSize &size)
    {
        // The page size reaches the new document through this map; the call below passes the same
        // fixed numbers for any size. The order of the two calls therefore matters.
        window()->setDocInfo({{"docWidth", size.width()}, {"docHeight", size.height()}, {"docRatio", 72},
                              {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
    }

    // One window serves every row; the rows of a function that only sets and reads settings,
    // or makes a document of its own, share its canvas too, the others each start on a new one.
    static bool rowsShareTheCanvas()
    {
        // The conversion to QByteArray makes the comparisons below compare text instead of
        // pointers. A function listed here must not depend on an empty canvas from its second row
        // on: fineModeDenoising() calls a static function, and requestSizes() makes a new document
        // in each row.
        const QByteArray function = QTest::currentTestFunction();
        return function == "settingBounds" || function == "fineModeDenoising" || function == "requestSizes";
    }

private slots:
    // QtTest calls this before every data row, not just once per function. The session has to
    // exist before the setting and the scheduler are touched, since both are reached through it.
    void init()
    {
        // Shortens a second of the auto timer to 10 ms. With the interval of 3 set below a tick is
        // due after about 30 ms, so the 100 ms waits in pauseAndTheAutoTimer() span roughly three
        // intervals.
        CAITaskScheduler::autoTimerMsPerSecond = 10;
        // Counting the scheduler's requests needs one that has never run.
        if (QTest::currentTestFunction() == QByteArrayLiteral("outstandingRequestsCountUpAndDown"))
            m_session.reset();
        // Three cases: no session yet, so one is built; a new function or one that needs its own
        // canvas, so the canvas is renewed; a further row of a sharing function, so nothing
        // happens. The second row of settingBounds(), for instance, takes the last path.
        if (!m_session) {
            m_session = std::make_unique<CanvasSession<RecordingWindow>>();
        } else if (!rowsShareTheCanvas() || m_sessionFunction != QTest::currentTestFunction()) {
            m_session->freshCanvas();
            window()->loads.clear();
        }
        // Stored after the comparison above. Set earlier, it would equal the running function
        // every time, and a sharing function would start on the canvas of the one before it.
        m_sessionFunction = QTest::currentTestFunction();
        // The setting outlives the functions, and pauseAndTheAutoTimer() leaves it in Auto mode.
        // Mode and interval are put back here so that the order of the functions does not matter.
        setting()->setSchedulerMode(CAITaskSchedulerSetting::Manual);
        setting()->setTimerInterval(3);
        // Swallows requests for larger pictures, so they do not go out. It also replaces the
        // sender of enlargingAPreview(), which refers to a local list of that function.
        scheduler()->setExtrasSenderForTesting([](const QVariantMap &) {});
        // Answers a file dialog at once with an empty answer, so a test does not sit waiting for a
        // user.
        FileDialogs::setAnswerer([](const FileDialogs::Request &) { return FileDialogs::Answer(); });
    }
    void cleanup()
    {
        // Runs after a failed test too, so a scheduler left active does not reach the next
        // function. On a stopped scheduler the call has no effect, as
        // stopDropsQueuedTasksAfterTheWorkerEnded() checks.
        scheduler()->stopScheduler();
        FileDialogs::setAnswerer({});
    }
    void cleanupTestCase() { m_session.reset(); }

    // ---- Hand-over ---------------------------------------------------------------------

    void queuedBeforeAWakeOnlyTheNewestGoesOut()
    {
        RecordingReceiver receiver(scheduler());
        QStringList snapshots;
        for (int i = 0; i < 3; ++i) {
            m_session->addImage(QPointF(40 * i, 10));
            QVERIFY(scheduler()->addTask(0, QStringLiteral("cat %1").arg(i), QString(), 50));
        }
        // Queued while stopped: the start alone hands nothing on.
        scheduler()->startScheduler();
        // Runs the event loop long enough for a wrong hand-over to show up. Checking straight away
        // would pass even if one were on its way.
        QTest::qWait(50);
        QVERIFY(receiver.tasks.isEmpty());
        QCOMPARE(scheduler()->queuedTaskCount(), 3);
        // A snapshot is written when a request is queued, not when it is handed on, so three
        // waiting requests already mean three files.
        const QStringList before = QDir(pageFolder()).entryList({"canvasSnapShot_*"});
        QCOMPARE(before.size(), 3);
        // Adding a request while the scheduler runs is what wakes it. Four are waiting then; cat 3
        // goes out, and cat 0 to cat 2 are dropped.
        m_session->addImage(QPointF(200, 10));
        QVERIFY(scheduler()->addTask(0, QStringLiteral("cat 3"), QString(), 50));
        // The hand-over comes from a worker, so the test polls for it instead of checking once.
        QTRY_COMPARE(receiver.tasks.size(), 1);
        QCOMPARE(receiver.tasks.first().second.value("prompt").toString(), QStringLiteral("cat 3"));
        // The start began a new session, whose ids begin at 1.
        QCOMPARE(receiver.tasks.first().second.value("taskId").toULongLong(), 1ULL);
        QCOMPARE(receiver.tasks.first().second.value("taskSessionId").toULongLong(), CAITaskScheduler::currentSessionId());
        // The dropped requests' snapshots go with them; the one handed on stays.
        QTRY_COMPARE(QDir(pageFolder()).entryList({"canvasSnapShot_*"}).size(), 1);
        QVERIFY(QFileInfo::exists(receiver.tasks.first().second.value("filePath").toString()));
        // Leaves time for a dropped request to turn up late after all; the count must still be 1.
        QTest::qWait(30);
        QCOMPARE(receiver.tasks.size(), 1);
    }

    void outstandingRequestsCountUpAndDown()
    {
        RecordingReceiver receiver(scheduler());
        QSignalSpy ended(scheduler(), &CAITaskScheduler::notifyEndAIGeneratingContent);
        QSignalSpy started(scheduler(), &CAITaskScheduler::notifySchedulerStarted);
        // init() discarded the old session for this function, so the outstanding count starts from
        // a scheduler that has not run yet.
        const qulonglong session = CAITaskScheduler::currentSessionId();
        scheduler()->startScheduler();
        // Starting an active scheduler must not count as a new session: one started signal and an
        // id one higher, not two.
        scheduler()->startScheduler();
        QCOMPARE(started.size(), 1);
        QCOMPARE(CAITaskScheduler::currentSessionId(), session + 1);
        QVERIFY(scheduler()->addTask(0, QStringLiteral("a"), QString(), 50));
        QTRY_COMPARE(scheduler()->generatingCount(), 1);
        // Added once the first request counts as outstanding. Queued together, the two would fall
        // under the rule that the newest replaces the waiting ones, and a would be dropped.
        QVERIFY(scheduler()->addTask(0, QStringLiteral("b"), QString(), 50));
        QTRY_COMPARE(scheduler()->generatingCount(), 2);
        // The count can rise before the recorder has received the request, so the list is awaited
        // separately before its second entry is read.
        QTRY_COMPARE(receiver.tasks.size(), 2);
        QCOMPARE(receiver.tasks.at(1).second.value("taskId").toULongLong(), 2ULL);
        // The count goes from 2 to 1 without an end signal. That signal belongs to the step from 1
        // to 0, however many requests were open in between.
        scheduler()->finishTask(0, merged(receiver.tasks.at(0).second, result(0, Qt::red)));
        QCOMPARE(scheduler()->generatingCount(), 1);
        QCOMPARE(ended.size(), 0);
        scheduler()->finishTask(0, merged(receiver.tasks.at(1).second, result(0, Qt::blue)));
        QCOMPARE(scheduler()->generatingCount(), 0);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(scheduler()->getSuccessTaskHistoryList()->length(), 2);
    }

    void stopDropsQueuedTasksAfterTheWorkerEnded()
    {
        // Queued while stopped, so starting below does not hand it on and it is still waiting when
        // the stop comes.
        QVERIFY(scheduler()->addTask(0, QStringLiteral("a"), QString(), 50));
        // value(0) yields an empty entry if there is no snapshot, and the check below then fails
        // instead of reading past the list.
        const QString snapshot = QDir(pageFolder()).entryInfoList({"canvasSnapShot_*"}).value(0).filePath();
        QVERIFY(!snapshot.isEmpty());
        scheduler()->startScheduler();
        // Starts as true so that the check also fails if the stopped signal does not come at all.
        // Nothing waits after stopScheduler(), so the signal has to arrive before that call
        // returns.
        bool runningAtSignal = true;
        // The scheduler outlives this function: the connection ends with it.
        QObject scope;
        connect(scheduler(), &CAITaskScheduler::notifySchedulerStopped, &scope,
                [&] { runningAtSignal = scheduler()->isActive(); });
        scheduler()->stopScheduler();
        QVERIFY(!runningAtSignal);
        QCOMPARE(scheduler()->queuedTaskCount(), 0);
        QVERIFY(!QFileInfo::exists(snapshot));
        // A second stop does nothing.
        QSignalSpy stopped(scheduler(), &CAITaskScheduler::notifySchedulerStopped);
        scheduler()->stopScheduler();
        QCOMPARE(stopped.size(), 0);
    }

    void pauseAndTheAutoTimer()
    {
        QSignalSpy paused(scheduler(), &CAITaskScheduler::notifyAutoModePaused);
        QSignalSpy resumed(scheduler(), &CAITaskScheduler::notifyAutoModeResume);
        QSignalSpy ticks(scheduler(), &CAITaskScheduler::notifyAddTaskForTimeIntervalUpdate);
        scheduler()->startScheduler();
        // In Manual mode a pause is ignored: no signal, and the paused state stays off.
        scheduler()->pauseScheduler(true);
        QCOMPARE(paused.size(), 0);
        QVERIFY(!scheduler()->isAutoModePaused());

        setting()->setSchedulerMode(CAITaskSchedulerSetting::Auto);
        // The restart makes the running scheduler take up the Auto mode chosen above, so that it
        // observes the canvas.
        scheduler()->restartScheduler();
        QVERIFY(scheduler()->isAutoModeObservingCanvas());
        QTest::qWait(100);
        QCOMPARE(ticks.size(), 0);
        // A change of the undo state stands for an edit of the canvas. Without one the timer
        // stayed silent for 100 ms; one change yields one tick, and the second wait shows that it
        // does not repeat.
        scheduler()->onUndoRedoStatusChanged();
        QTRY_COMPARE(ticks.size(), 1);
        QTest::qWait(100);
        QCOMPARE(ticks.size(), 1);

        // Set up before pausing, so a request sent out by the pause or the resume would be
        // recorded. Resuming alone must not send one.
        RecordingReceiver receiver(scheduler());
        scheduler()->pauseScheduler(true);
        QCOMPARE(paused.size(), 1);
        QVERIFY(!scheduler()->isAutoModeObservingCanvas());
        scheduler()->resumeScheduler();
        QCOMPARE(resumed.size(), 1);
        QTest::qWait(50);
        QVERIFY(receiver.tasks.isEmpty());
    }

    // ---- Settings ------------------------------------------------------------------------

    void settingBounds_data()
    {
        // A setter is either a plain name, for which value is passed on, or airttimer: followed by
        // the server's text, for which value is unused.
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        // The interval is refused outside 3 to 999 and keeps the 10 set beforehand, whereas
        // denoising is clamped: 0 becomes 1 and 250 becomes 100.
        QTest::newRow("interval below") << "interval" << 2 << 10;
        QTest::newRow("interval lowest") << "interval" << 3 << 3;
        QTest::newRow("interval highest") << "interval" << 999 << 999;
        QTest::newRow("interval above") << "interval" << 1000 << 10;
        QTest::newRow("denoising below") << "denoising" << 0 << 1;
        QTest::newRow("denoising above") << "denoising" << 250 << 100;
        QTest::newRow("server interval") << "airttimer:8" << 0 << 8;
        // Empty or non-numeric text falls back to 3. The 2000 further down is a number but above
        // 999, so the earlier 10 stays.
        QTest::newRow("server interval empty") << "airttimer:" << 0 << 3;
        QTest::newRow("server interval text") << "airttimer:soon" << 0 << 3;
        QTest::newRow("server interval too long") << "airttimer:2000" << 0 << 10;
    }
    void settingBounds()
    {
        QFETCH(QString, setter);
        QFETCH(int, value);
        QFETCH(int, expected);
        // Differs from the lowest interval 3, so that a refused value, which leaves 10, can be
        // told apart from a fallback to 3.
        setting()->setTimerInterval(10);
        if (setter == QLatin1String("interval")) {
            setting()->setTimerInterval(value);
            QCOMPARE(setting()->timerInterval(), expected);
            // The accepted value is also written to the document, which must agree with the
            // setting.
            QCOMPARE(document()->getValue("timerInterval").toInt(), expected);
        } else if (setter == QLatin1String("denoising")) {
            setting()->setDenoising(value);
            QCOMPARE(setting()->getDenoising(), expected);
            QCOMPARE(document()->getValue("denoising").toInt(), expected);
        } else {
            // Takes what follows the colon: airttimer:8 gives 8, and airttimer: gives an empty
            // string.
            setServerInterval(setter.mid(setter.indexOf(':') + 1));
            setting()->setAutoSchedulerPolicy(CAITaskSchedulerSetting::RealTimeUpdate);
            QCOMPARE(setting()->timerInterval(), expected);
        }
    }

    void documentValues()
    {
        // Clearing a seed the document never had is no change of it.
        document()->setModified(false);
        setting()->setSeedKey(-1);
        QVERIFY(!document()->isModified());
        QCOMPARE(setting()->getSeedKey(), -1);
        // A seed of -1 stands for none. Setting 7 and then -1 must bring the getter back to -1.
        setting()->setSeedKey(7);
        QCOMPARE(setting()->getSeedKey(), 7);
        setting()->setSeedKey(-1);
        QCOMPARE(setting()->getSeedKey(), -1);
        // A style needs all four texts.
        setting()->setAIGCSelectedStyle("Ink", "ink", "", "t");
        QCOMPARE(setting()->currentAIGCStyleEName(), QString());
        // With all four texts filled the style is taken, this time through the page controller,
        // and its name must show up both in the setting and in the document.
        pad()->setAIGCSelectedStyle("Ink", "ink", "http://127.0.0.1:1/i.png", "t", false);
        QCOMPARE(setting()->currentAIGCStyleEName(), QStringLiteral("ink"));
        QCOMPARE(document()->getValue("aigcSelectedStyleEName").toString(), QStringLiteral("ink"));

        // Fine mode turns enhancement off first; the other way round leaves fine mode on.
        QStringList order;
        QObject scope;
        connect(setting(), &CAITaskSchedulerSetting::dsEnhanceEnabledChanged, &scope, [&] { order << "ds"; });
        connect(setting(), &CAITaskSchedulerSetting::fineModeEnabledChanged, &scope, [&] { order << "fine"; });
        // Enhancement has to be on first, or fine mode would have nothing to turn off. The clear()
        // that follows removes the entry this step itself records.
        setting()->setDsEnhanceEnable(true);
        order.clear();
        setting()->setFineModeEnabled(true);
        QCOMPARE(order, QStringList({"ds", "fine"}));
        setting()->setDsEnhanceEnable(true);
        QVERIFY(setting()->fineModeEnabled());

        // Each document keeps its own: a new one without values switches fine mode off and
        // takes the current mode into it.
        newDocument(QSize(400, 300));
        QVERIFY(!setting()->fineModeEnabled());
        QCOMPARE(document()->getValue("schedulerMode").toInt(), int(CAITaskSchedulerSetting::Manual));
        // The style chosen above belongs to the previous document, so the new one reports none.
        QCOMPARE(setting()->currentAIGCStyleEName(), QString());
    }

    // ---- Requests ------------------------------------------------------------------------

    void requestSizes_data()
    {
        // The long side is limited and the page's proportions are kept. 4000x3000 gives a 768x576
        // snapshot, and the manual output has a long side of 2000, hence 2000x1500. For the tall
        // page 1000 * 896 / 3000 is 298.67: rounded to 299 for the snapshot, cut to 298 for the
        // output. A page of 500x400 is not enlarged.
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("snapshot");
        QTest::addColumn<QSize>("output");
        QTest::newRow("preview") << QSize(4000, 3000) << 1 << QSize(768, 576) << QSize(768, 576);
        QTest::newRow("manual") << QSize(4000, 3000) << 0 << QSize(768, 576) << QSize(2000, 1500);
        // The snapshot keeps its rounded size; the output size is whole pixels down.
        QTest::newRow("fine, tall") << QSize(1000, 3000) << 4 << QSize(299, 896) << QSize(298, 896);
        QTest::newRow("small page") << QSize(500, 400) << 1 << QSize(500, 400) << QSize(500, 400);
    }
    void requestSizes()
    {
        QFETCH(QSize, page);
        QFETCH(int, type);
        QFETCH(QSize, snapshot);
        QFETCH(QSize, output);
        newDocument(page);
        RecordingReceiver receiver(scheduler());
        scheduler()->startScheduler();
        // Puts something on the page, since an empty one takes a different path for denoising.
        m_session->addImage(QPointF(10, 10));
        QVERIFY(scheduler()->addTask(type, QStringLiteral("cat"), QStringLiteral("ink"), 50));
        QTRY_COMPARE(receiver.tasks.size(), 1);
        const QVariantMap request = receiver.tasks.first().second;
        // The size is read back from the file itself. A missing or unreadable file gives an image
        // of size 0x0 and fails here.
        QCOMPARE(QImage(request.value("filePath").toString()).size(), snapshot);
        QCOMPARE(request.value("imgfile"), request.value("filePath"));
        QCOMPARE(QSize(request.value("width").toInt(), request.value("height").toInt()), output);
        // Preview and fine requests carry this key; a manual request leaves it out altogether.
        QCOMPARE(request.contains("optimization"), type != 0);
        // The document is new and has no seed, which the request passes on as -1.
        QCOMPARE(request.value("seed").toInt(), -1);
        QCOMPARE(request.value("taskRequestType").toInt(), type);
    }

    // The 1 to 100 scale is spread over the range from minimum to maximum and rounded. 50 in 75 to
    // 85 gives 80, and in 60 to 70 it gives 65. 99 lands at about 84.9 and must become 85; cutting
    // the fraction off would give 84.
    void fineModeDenoising_data()
    {
        QTest::addColumn<int>("denoising");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("expected");
        QTest::newRow("middle") << 50 << 75 << 85 << 80;
        QTest::newRow("99 reaches the top") << 99 << 75 << 85 << 85;
        QTest::newRow("100") << 100 << 75 << 85 << 85;
        QTest::newRow("1") << 1 << 75 << 85 << 75;
        QTest::newRow("server range") << 50 << 60 << 70 << 65;
    }
    void fineModeDenoising()
    {
        QFETCH(int, denoising);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, expected);
        QCOMPARE(CAITaskScheduler::fineModeDenoising(denoising, minimum, maximum), expected);
    }

    void promptOnAnEmptyPageAndNoDocument()
    {
        RecordingReceiver receiver(scheduler());
        scheduler()->startScheduler();
        // The rest relies on the fresh canvas from init(): the first two requests are made with
        // nothing on the page.
        QVERIFY(pad()->isEmptyCurrentFocusEditingPage());
        QVERIFY(scheduler()->addTask(0, QStringLiteral("a cat"), QString(), 30));
        QTRY_COMPARE(receiver.tasks.size(), 1);
        // 30 was asked for, but on an empty page a manual request goes out with 100.
        QCOMPARE(receiver.tasks.at(0).second.value("denoising").toInt(), 100);
        // The first request has been received by now, so this one cannot replace it in the queue.
        // A fine request on an empty page gets the top of the fine range instead of 100.
        QVERIFY(scheduler()->addTask(4, QStringLiteral("a dog"), QString(), 30));
        QTRY_COMPARE(receiver.tasks.size(), 2);
        QCOMPARE(receiver.tasks.at(1).second.value("denoising").toInt(),
                 CVDAppInstance::GetInstance()->getAIGCController()->getFineModeDenoisingMaxValue());

        // Kept in order to put it back at the end, because the helpers and later functions work on
        // the current document.
        IDocument *current = document();
        GetFramework()->setCurrentDocument(nullptr);
        // Without a document the request is turned down at once, and nothing is left in the queue.
        QVERIFY(!scheduler()->addTask(0, QStringLiteral("a cat"), QString(), 30));
        QCOMPARE(scheduler()->queuedTaskCount(), 0);
        GetFramework()->setCurrentDocument(current);
    }

    // ---- History -------------------------------------------------------------------------

    void resultRecords_data()
    {
        // pathKeys lists the record's keys that must hold the result's file; the other path keys
        // must be empty. A manual result uses one file for three keys, a preview fills the
        // thumbnail key alone, and a fine result has a key of its own. Manual and preview results
        // are also announced through notifyShareAIPainting, fine ones are not.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("pathKeys");
        QTest::addColumn<bool>("shared");
        QTest::newRow("manual") << 0 << "largeImage_" << 5
                                << QStringList{"resultThumbnailFilePath", "resultImageFilePath", "resultImageFilePathPro"}
                                << true;
        QTest::newRow("preview") << 1 << "previewImage_" << 2 << QStringList{"resultThumbnailFilePath"} << true;
        QTest::newRow("fine") << 4 << "fineImage_" << 11 << QStringList{"resultImageFilePathFine"} << false;
    }
    void resultRecords()
    {
        QFETCH(int, type);
        QFETCH(QString, prefix);
        QFETCH(int, status);
        QFETCH(QStringList, pathKeys);
        QFETCH(bool, shared);
        QSignalSpy share(pad(), &CPadController::notifyShareAIPainting);
        // No request is queued here; finishTask() accepts a result by itself. The scheduler has to
        // run, though, since a result that arrives after a stop is not listed.
        scheduler()->startScheduler();
        scheduler()->finishTask(0, result(type));
        CObjectListModel *model = scheduler()->getSuccessTaskHistoryList();
        QCOMPARE(model->length(), 1);
        const QVariantMap record = model->get(0);
        QCOMPARE(record.value("status").toInt(), status);
        QCOMPARE(QUuid(record.value("uuid").toString()).isNull(), false);
        // 32 hex digits and 4 hyphens make 36; with braces it would be 38. Records are looked up
        // by this exact text.
        QCOMPARE(record.value("uuid").toString().size(), 36);
        const QString file = record.value(pathKeys.first()).toString();
        QVERIFY(QFileInfo(file).fileName().startsWith(prefix));
        QVERIFY(file.endsWith("_o.jpg"));
        QVERIFY(QFileInfo::exists(file));
        for (const char *key : {"resultThumbnailFilePath", "resultImageFilePath", "resultImageFilePathPro",
                                "resultImageFilePathFine"})
            QCOMPARE(record.value(key).toString(), pathKeys.contains(QLatin1String(key)) ? file : QString());
        QCOMPARE(record.contains("displayName"), type == 1);
        // 768 is the width from the reply's map; the picture itself is 64 wide.
        if (type == 1)
            QCOMPARE(record.value("resultThumbnailWidth").toInt(), 768);
        QCOMPARE(share.size(), shared ? 1 : 0);

        // Compact JSON, the picture itself left out, read back after a restart.
        QFile history(pageFolder() + "taskHistoryList.json");
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QByteArray bytes = history.readAll();
        QVERIFY(!bytes.contains('\n'));
        const QJsonObject stored = QJsonDocument::fromJson(bytes).array().at(0).toObject();
        // isNull() is false for a key that is absent, so the key must be present with a null
        // value.
        QVERIFY(stored.value("resultImage").isNull());
        QCOMPARE(stored.value("uuid").toString(), record.value("uuid").toString());
        // Empties the list first, so the record compared below can only have come from the file.
        model->clear();
        QVERIFY(scheduler()->refreshSuccessTaskHistoryList());
        QCOMPARE(model->get(0).value("uuid"), record.value("uuid"));
    }

    void resultOfAnotherDocumentIsStoredOnly()
    {
        scheduler()->startScheduler();
        // The GUIDs in the result decide where it is stored, not the page that is open when it
        // arrives. That way a late result still reaches the page it was requested for.
        QVariantMap other = result(1);
        other.insert("docGUID", "otherdocument");
        other.insert("pageGUID", "otherpage");
        scheduler()->finishTask(0, other);
        QCOMPARE(scheduler()->getSuccessTaskHistoryList()->length(), 0);
        const QString folder = CAITaskScheduler::taskFolderPath("otherdocument", "otherpage");
        QCOMPARE(CAITaskScheduler::readHistory(folder).size(), 1);
        QCOMPARE(QDir(folder).entryList({"previewImage_*"}).size(), 1);
    }

    void theLimitDropsTheOldestWithItsFiles()
    {
        // Fills the history up to its limit, oldest record first, with a real file for each one so
        // that a deletion can be seen on disk. One more result then exceeds the limit by one:
        // record 0 goes together with its file, and record 1 becomes the oldest.
        const QString folder = pageFolder();
        QVariantList records;
        for (int i = 0; i < CAITaskScheduler::HistoryLimit; ++i) {
            const QString file = folder + QStringLiteral("previewImage_%1_o.jpg").arg(i);
            QVERIFY(picture(QSize(4, 4)).save(file));
            records << QVariantMap{{"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                   {"status", 2}, {"resultThumbnailFilePath", file}};
        }
        QVERIFY(CAITaskScheduler::writeHistory(folder, records));
        // The history was written past the scheduler, so its list has to be loaded again before
        // the result is added.
        QVERIFY(scheduler()->refreshSuccessTaskHistoryList());
        // Created after the refresh, so the single signal expected below belongs to the new
        // result.
        QSignalSpy context(window(), &CVDMainWindow::aigcContextChanged);
        scheduler()->startScheduler();
        scheduler()->finishTask(0, result(1));
        QVERIFY(!QFileInfo::exists(folder + "previewImage_0_o.jpg"));
        QVERIFY(QFileInfo::exists(folder + "previewImage_1_o.jpg"));
        QCOMPARE(CAITaskScheduler::readHistory(folder).size(), CAITaskScheduler::HistoryLimit);
        QCOMPARE(scheduler()->getSuccessTaskHistoryList()->length(), CAITaskScheduler::HistoryLimit);
        QCOMPARE(context.size(), 1);
    }

    void resultsAfterStop()
    {
        scheduler()->startScheduler();
        // Delivered while running, to obtain a record with a uuid that the later replies can refer
        // to.
        scheduler()->finishTask(0, result(1));
        const QString uuid = scheduler()->getSuccessTaskHistoryList()->get(0).value("uuid").toString();
        scheduler()->stopScheduler();
        QSignalSpy preview(scheduler(), &CAITaskScheduler::notifyResultImageFinished);
        scheduler()->finishTask(0, result(1, Qt::green));
        QCOMPARE(scheduler()->getSuccessTaskHistoryList()->length(), 1);
        // A failed reply to a request for a larger version of that record; type 2 is what
        // enlargingAPreview() sees being sent. Action names what to do with the picture once the
        // reply is in.
        const QVariantMap failed{{"taskRequestType", 2}, {"uuid", uuid}, {"action", "pc-preview"}};
        // After the stop an ordinary error is ignored along with its action, so no preview signal
        // is sent.
        scheduler()->finishTask(1, failed);
        QCOMPARE(preview.size(), 0);
        // An expired login still settles the request.
        scheduler()->finishTask(CAITaskScheduler::TokenExpiredCode, failed);
        QCOMPARE(preview.size(), 1);
        QCOMPARE(preview.first().first().toString(), QString());
        // The record moves from 2, a finished preview, to 3, a failed enlargement. The preview
        // signal carries an empty path because there is no picture.
        QCOMPARE(scheduler()->getTaskInfoByUUID(uuid).value("status").toInt(), 3);
    }

    // kept is the number of records that survive reading. A file that is not a complete JSON array
    // gives none, not even the first record of the cut-off one; in a valid array unusable entries
    // are skipped one by one.
    void badHistoryFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kept");
        QTest::newRow("cut short") << QByteArray("[{\"uuid\":\"a\",\"status\":2},{\"uu") << 0;
        QTest::newRow("not an array") << QByteArray("{\"uuid\":\"a\"}") << 0;
        // A number, a string, a uuid of the wrong type and a path that is a list are skipped; b
        // remains.
        QTest::newRow("wrong types") << QByteArray("[3,\"x\",{\"uuid\":5},{\"uuid\":\"a\",\"resultImageFilePath\":[1]},"
                                                   "{\"uuid\":\"b\",\"status\":2}]")
                                     << 1;
        // Record a names a file elsewhere, and b starts with the page's folder but climbs out of
        // it through its parents. A comparison of the beginning of the path would let b pass; c,
        // without a path, is kept.
        QTest::newRow("outside the folder") << QByteArray("[{\"uuid\":\"a\",\"resultThumbnailFilePath\":\"%OUT%\"},"
                                                          "{\"uuid\":\"b\",\"pageThumbnailFilePath\":\"%IN%/../../x.jpg\"},"
                                                          "{\"uuid\":\"c\",\"status\":2}]")
                                            << 1;
    }
    void badHistoryFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kept);
        QTemporaryDir outside;
        const QString outsideFile = outside.filePath("keep.jpg");
        // A real file, so that the last check can show it was not deleted along with the record
        // that names it.
        QVERIFY(picture(QSize(4, 4)).save(outsideFile));
        const QString folder = pageFolder();
        // The placeholders are filled in here because both folders are known only at run time.
        // Rows without them pass through unchanged.
        bytes.replace("%OUT%", outsideFile.toUtf8()).replace("%IN%", folder.toUtf8());
        TestHelpers::writeBytes(folder + "taskHistoryList.json", bytes);
        QCOMPARE(CAITaskScheduler::readHistory(folder).size(), kept);
        QVERIFY(scheduler()->refreshSuccessTaskHistoryList());
        QCOMPARE(scheduler()->getSuccessTaskHistoryList()->length(), kept);
        // A reply without a picture stores nothing; the next result replaces the file.
        scheduler()->startScheduler();
        QVariantMap empty = result(1);
        empty.remove("resultImage");
        scheduler()->finishTask(0, empty);
        QCOMPARE(CAITaskScheduler::readHistory(folder).size(), kept);
        scheduler()->finishTask(0, result(1));
        // The new result is added to the readable records: the cut-off file goes from 0 to 1
        // record, the one with wrong types from 1 to 2.
        QCOMPARE(CAITaskScheduler::readHistory(folder).size(), kept + 1);
        QVERIFY(QFileInfo::exists(outsideFile));
    }

    void aFailedWriteKeepsTheHistory()
    {
        const QString folder = pageFolder();
        const QVariantList records{QVariantMap{{"uuid", "a"}, {"status", 2}}};
        QVERIFY(CAITaskScheduler::writeHistory(folder, records));
        // Takes away the right to write in the folder, which makes the next writeHistory() fail.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        // Some users, such as root, can write regardless of permissions, and the failure cannot be
        // provoked then. The permissions are restored before the skip because QSKIP leaves the
        // function.
        if (QFileInfo(folder).isWritable()) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("The folder stays writable for this user");
        }
        QVERIFY(!CAITaskScheduler::writeHistory(folder, {}));
        // Given back before the history is read, so a failing comparison does not leave the folder
        // locked.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(CAITaskScheduler::readHistory(folder).size(), 1);
    }

    // ---- Result actions ------------------------------------------------------------------

    void enlargingAPreview()
    {
        // Follows one record through its states: 2 as a preview, 4 while the larger picture is
        // being fetched, 5 once it is there, 7 while the professional one is fetched, and 6 when
        // that fails.
        QList<QVariantMap> sent;
        scheduler()->setExtrasSenderForTesting([&](const QVariantMap &request) { sent << request; });
        scheduler()->startScheduler();
        scheduler()->finishTask(0, result(1));
        const QVariantMap record = scheduler()->getSuccessTaskHistoryList()->get(0);
        const QString uuid = record.value("uuid").toString();

        // With true the picture at hand is used right away: the thumbnail is inserted and no
        // request is sent.
        scheduler()->fetchExtrasAIGCImage(uuid, "insert", true);
        QCOMPARE(window()->loads.size(), 1);
        QCOMPARE(window()->loads.first(),
                 QStringList({record.value("resultThumbnailFilePath").toString(), "imageForAIGC", ""}));

        // With false a larger picture is wanted first. The second call finds the record already
        // waiting in state 4 and sends nothing, so one request goes out for two calls.
        scheduler()->fetchExtrasAIGCImage(uuid, "insert", false);
        scheduler()->fetchExtrasAIGCImage(uuid, "insert", false);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().value("taskRequestType").toInt(), 2);
        QCOMPARE(sent.first().value("uuid").toString(), uuid);
        QCOMPARE(QSize(sent.first().value("width").toInt(), sent.first().value("height").toInt()), QSize(800, 600));
        QCOMPARE(scheduler()->getTaskInfoByUUID(uuid).value("status").toInt(), 4);
        // A request for a larger picture counts as outstanding, just like one made from the
        // canvas.
        QCOMPARE(scheduler()->generatingCount(), 1);

        // The large picture arrives and is inserted; asking again for a preview wants the
        // professional one.
        QVariantMap large = sent.first();
        // The rest of the reply is the request itself, which keeps the uuid by which the record is
        // found again.
        large.insert("resultImage", picture(QSize(80, 60), Qt::cyan));
        scheduler()->finishTask(0, large);
        // The insert asked for earlier now runs by itself, with the large file instead of the
        // thumbnail.
        QCOMPARE(window()->loads.size(), 2);
        const QVariantMap enlarged = scheduler()->getTaskInfoByUUID(uuid);
        QCOMPARE(enlarged.value("status").toInt(), 5);
        QCOMPARE(window()->loads.last().first(), enlarged.value("resultImageFilePath").toString());
        scheduler()->fetchExtrasAIGCImage(uuid, "preview");
        // Repeated on purpose: in state 7 the professional picture is already on its way, so the
        // number sent stays at 2.
        scheduler()->fetchExtrasAIGCImage(uuid, "preview");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().value("taskRequestType").toInt(), 3);
        QCOMPARE(scheduler()->getTaskInfoByUUID(uuid).value("status").toInt(), 7);

        // A failed enlargement still runs the action, with no picture.
        QSignalSpy preview(scheduler(), &CAITaskScheduler::notifyResultImageFinished);
        QVariantMap failed = sent.last();
        // Sets the action whose outcome the preview signal reports. The failure must both move the
        // record to 6 and send that signal with an empty path.
        failed.insert("action", "pc-preview");
        scheduler()->finishTask(-1, failed);
        QCOMPARE(scheduler()->getTaskInfoByUUID(uuid).value("status").toInt(), 6);
        QCOMPARE(preview.size(), 1);
        QCOMPARE(preview.first().first().toString(), QString());
    }

    void shareAndSave()
    {
        scheduler()->startScheduler();
        // A manual result fills the thumbnail, large and professional paths, so the actions below
        // find their picture without a further request.
        scheduler()->finishTask(0, result(0));
        const QVariantMap record = scheduler()->getSuccessTaskHistoryList()->get(0);
        const QString uuid = record.value("uuid").toString();
        const QString file = record.value("resultImageFilePathPro").toString();

        QSignalSpy shared(window(), &CVDMainWindow::notifyShareImgSaved);
        scheduler()->fetchExtrasAIGCImage(uuid, "shareQRCodeCuteTheme", true);
        // Sharing works on a copy that keeps the file name, so the file in the history stays where
        // it is.
        const QString copy = CVDAppSetting::GetInstance()->getAppDataPath(false) + "tmp/share/" + QFileInfo(file).fileName();
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared.first().first().toString(), copy);
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(window()->checkQmlDialogExists("./pad/VdShareImageForCuteTheme.qml"));

        QSignalSpy saved(window(), &CVDMainWindow::notitfySaveContent);
        // Saving, unlike sharing, passes on the path of the history file itself.
        scheduler()->fetchExtrasAIGCImage(uuid, "download", false);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toString(), file);

        QSignalSpy poster(scheduler(), &CAITaskScheduler::notifyPaintPoster);
        scheduler()->fetchExtrasAIGCImage(uuid, "shareposter", true);
        QCOMPARE(poster.size(), 1);
        // The poster signal carries the whole record, not just a path.
        QCOMPARE(poster.first().first().toMap().value("resultImageFilePath").toString(), file);
    }

    // ---- The editing page's controller -----------------------------------------------------

    void repliesReachTheSchedulerBeforeTheMessage_data()
    {
        // An empty shown means that no message box may appear. A server error shows the reply's
        // own text x, a network error replaces it with a general one, and an expired login stays
        // silent here.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("server error") << 1 << "x";
        QTest::newRow("network") << -1 << "network error";
        QTest::newRow("expired login") << 12 << "";
        QTest::newRow("success") << 0 << "";
    }
    void repliesReachTheSchedulerBeforeTheMessage()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        scheduler()->startScheduler();
        scheduler()->finishTask(0, result(1));
        const QString uuid = scheduler()->getSuccessTaskHistoryList()->get(0).value("uuid").toString();
        int statusWhenShown = -1;
        // The callback runs while the box is open and reads the record's state at that moment. It
        // must already be 3, which proves that the scheduler got the reply before the user saw the
        // message.
        BoxCloser closer([&] { statusWhenShown = scheduler()->getTaskInfoByUUID(uuid).value("status").toInt(); });
        QVariantMap reply{{"taskRequestType", 2}, {"uuid", uuid}, {"message", "x"}};
        // A picture is added for the success row alone; the failing replies come without one.
        if (code == 0)
            reply.insert("resultImage", picture(QSize(8, 8)));
        pad()->onReplyAIGCImgGenerateImgByExtras(code, reply);
        QCOMPARE(closer.shown, shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) {
            // The box may contain more than the expected words, so the text is searched without
            // regard to case instead of compared.
            QVERIFY2(closer.texts().contains(shown, Qt::CaseInsensitive), qPrintable(closer.texts()));
            QCOMPARE(statusWhenShown, 3);
        }
    }

    void aiDialogs()
    {
        const QStringList dialogs{"./pad/aigc/VdAIGCBottomToolBarPC.qml", "./pad/aigc/VdAIGCPreviewDialog.qml",
                                  "./pad/aigc/VdAIGCPreviewListDialog.qml"};
        // mid(1) leaves out the first entry, the tool bar, which showAiDialog() opens itself
        // further down.
        for (const QString &name : dialogs.mid(1))
            QVERIFY(window()->showDialog(name, QString(), false, 0, 0, 200, 100));
        // Never shown: nothing to close, not even what QML opened.
        pad()->closeAiDialog();
        QVERIFY(window()->checkQmlDialogExists(dialogs.at(1)));

        pad()->setAIInkVaneAvailable(true);
        pad()->showAiDialog();
        QVERIFY(pad()->isAiDialogShown());
        // Showing the bar starts the scheduler as well; the counterpart is closeAiDialog(), which
        // stops it.
        QVERIFY(scheduler()->isActive());
        QVERIFY(window()->checkQmlDialogExists(dialogs.first()));
        pad()->hideAiDialog();
        QVERIFY(!pad()->isAiDialogShown());
        // Hiding does not count as never shown: closing afterwards still stops the scheduler and
        // removes the bar and both preview dialogs.
        pad()->closeAiDialog();
        QVERIFY(!scheduler()->isActive());
        for (const QString &name : dialogs)
            QVERIFY2(!window()->checkQmlDialogExists(name), qPrintable(name));
    }

    // The bar asks for a microphone once it is shown; spoken pieces join the prompt with a
    // full-width comma, and the end of a dictation closes its dialog.
    void speechInput_data()
    {
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("joined");
        QTest::newRow("empty prompt") << true << QString() << QStringLiteral("ab\uff0ccd");
        QTest::newRow("typed prompt") << true << QStringLiteral("x") << QStringLiteral("x\uff0cab\uff0ccd");
        QTest::newRow("no microphone") << false << QStringLiteral("x") << QStringLiteral("x\uff0cab\uff0ccd");
    }
    void speechInput()
    {
        QFETCH(bool, microphone);
        QFETCH(QString, prompt);
        QFETCH(QString, joined);
        const QString barPage = QStringLiteral("./pad/aigc/VdAIGCBottomToolBarPC.qml");
        const QString speechPage = QStringLiteral("./pad/aigc/VdAIGCSpeechRecognitionDialog.qml");
        // Has to be in place before showAiDialog(), because the bar asks for the microphone when
        // it is shown.
        CVDAppInstance::GetInstance()->getVoiceToTextController()->setAudioInputProvider(
            std::make_unique<PlayedMicrophone>(microphone));
        pad()->setAIInkVaneAvailable(true);
        pad()->showAiDialog();
        QQuickWidget *view = window()->getQuickDialogMap().value(barPage);
        // The map gives null for a page that is not open, and the root object is null if the QML
        // failed to load; either would crash the lookups below.
        QVERIFY(view && view->rootObject());
        auto *button = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("aigcSpeech"));
        auto *field = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("aigcPrompt"));
        QVERIFY(button && field);
        QCOMPARE(button->isVisible(), microphone);

        field->setProperty("text", prompt);
        // Opened by hand so that the end signal has a dialog to close.
        QVERIFY(window()->showDialog(speechPage, QString(), false, 0, 0, 100, 100, true));
        // Emitted directly in place of a recogniser, so no sound is played and the result is the
        // same on any machine.
        emit pad()->notifyXfRecognizerResult(QStringLiteral("ab"));
        emit pad()->notifyXfRecognizerResult(QStringLiteral("cd"));
        QCOMPARE(field->property("text").toString(), joined);
        emit pad()->notifyXfRecognizerEnd();
        QVERIFY(!window()->checkQmlDialogExists(speechPage));
        // Closes the bar so that the next row shows it anew and the new microphone is asked for.
        pad()->closeAiDialog();
    }
};

} // namespace

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp instead of a header.
QTEST_MAIN(TestAIScheduler)
#include "tst_aischeduler.moc"
