/*
 * Sends requests to the batch controller and checks the return value, the ordered events of a
 * RecordingHost and the files left on disk. Data functions supply the rows, and each row gets a
 * fresh host whose destructor stops the thread before the next one begins. Two source pictures are
 * made once and shared, while tests that write output use a temporary folder of their own. Where
 * timing matters, the progress hook holds the batch thread at its first report until the test lets
 * it go on. The final test checks the choice of free file names without starting a batch.
 */
#include "BatchTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

// The checks and questions before a batch starts, and the life of its thread.
class TestBatchController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusals_data();
    void refusals();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void overwriteAnsweredLater_data();
    void overwriteAnsweredLater();
    void clearCanvas_data();
    void clearCanvas();
    void returnsBeforeWriting();
    void secondRequestStopsTheFirst();
    void uniqueNames();

private:
    QTemporaryDir m_dir;
    QString m_sources;
    // Shared by the refusal rows, which expect that no picture ever appears in it.
    QString m_dest;
};

void TestBatchController::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sources = m_dir.filePath(QStringLiteral("src"));
    m_dest = m_dir.filePath(QStringLiteral("dest"));
    QDir().mkpath(m_dest);
    // The sources are 8 by 8, so an output made from them can be told from the 3 by 3 pictures
    // that other tests put in its place beforehand.
    writePicture(m_sources + QStringLiteral("/a.png"), 8, 8);
    writePicture(m_sources + QStringLiteral("/b.png"), 8, 8);
    // The link gives the source folder a second path, which the row "same folder by link" uses as
    // its destination.
    QVERIFY(QFile::link(m_sources, m_dir.filePath(QStringLiteral("link"))));
}

void TestBatchController::refusals_data()
{
    QTest::addColumn<bool>("noPictures");
    QTest::addColumn<QVariantMap>("request");
    QTest::addColumn<QString>("warning");

    const QString src = m_dir.filePath(QStringLiteral("src"));
    const QString dest = m_dir.filePath(QStringLiteral("dest"));
    // The command and destination are inserted last, so they win over equal keys in the extra
    // parameters.
    auto map = [](const QString &cmd, const QString &destDir, const QVariantMap &more = {}) {
        QVariantMap m = more;
        m.insert(QStringLiteral("cmdType"), cmd);
        m.insert(QStringLiteral("destDir"), destDir);
        return m;
    };
    const QString same = QStringLiteral("Target directory is identical to the source, abort!");
    // The destination is valid here, so the empty list alone must cause the refusal.
    QTest::newRow("empty list") << true << map(QStringLiteral("BatchRotate"), dest) << "Not select picture yet!";
    QTest::newRow("no destination") << false << map(QStringLiteral("BatchRotate"), QString())
                                    << "Choose a destination folder first.";
    QTest::newRow("missing destination") << false << map(QStringLiteral("BatchRotate"), dest + QStringLiteral("/none"))
                                         << "Invalid destination directory!";
    // A serial number is supplied but no name, so the number alone must not be enough for a
    // rename.
    QTest::newRow("empty name") << false << map(QStringLiteral("BatchRename"), dest, {{QStringLiteral("serialNum"), QStringLiteral("001")}})
                                << "Not set target filename yet!";
    QTest::newRow("gif") << false << map(QStringLiteral("BatchTransform"), dest, {{QStringLiteral("fileFormat"), QStringLiteral("GIF")}})
                         << "Target format not supported yet!";
    QTest::newRow("pnd") << false << map(QStringLiteral("BatchTransform"), dest, {{QStringLiteral("fileFormat"), QStringLiteral("pnd")}})
                         << "Target format not supported yet!";
    // This row and the next two name the source folder by a different text each time, with a
    // trailing slash, a trailing "/." and a link. Comparing the paths as plain strings would miss
    // all three.
    QTest::newRow("same folder /x/") << false << map(QStringLiteral("BatchRotate"), src + QStringLiteral("/")) << same;
    QTest::newRow("same folder /x/.") << false << map(QStringLiteral("BatchScale_0"), src + QStringLiteral("/."),
                                                      {{QStringLiteral("width"), 50}, {QStringLiteral("height"), 50}})
                                      << same;
    QTest::newRow("same folder by link") << false << map(QStringLiteral("BatchTransform"), m_dir.filePath(QStringLiteral("link")),
                                                         {{QStringLiteral("fileFormat"), QStringLiteral("JPG")}})
                                         << same;
    // Only the width is 0 and the height is 10, so one zero side must be enough to refuse.
    QTest::newRow("zero size") << false << map(QStringLiteral("BatchScale_1"), dest, {{QStringLiteral("width"), 0}, {QStringLiteral("height"), 10}})
                               << "Wide or height cannot be set to 0!";
}

void TestBatchController::refusals()
{
    QFETCH(bool, noPictures);
    QFETCH(QVariantMap, request);
    QFETCH(QString, warning);
    RecordingHost host;
    if (!noPictures)
        host.images = QStringList{m_sources + QStringLiteral("/a.png"), m_sources + QStringLiteral("/b.png")};
    QVERIFY(!CBatchProcess::GetInstance()->batchProcess(request));
    QVERIFY(!CBatchProcess::GetInstance()->isRunning());
    const QString box = QStringLiteral("box ") + warning;
    // Every refusal closes the progress display first, except the zero size.
    const QStringList expected = warning.startsWith(QLatin1String("Wide"))
                                     ? QStringList{box}
                                     : QStringList{QStringLiteral("progress 1 1"), box};
    // The whole log is compared, so an extra box or progress report fails the row as well.
    QCOMPARE(host.events(), expected);
    QVERIFY(!QFileInfo::exists(m_dest + QStringLiteral("/a.png")));
}

void TestBatchController::overwriteQuestion_data()
{
    // The answer is the number handed back to the question: 0 for yes, 1 for no, 2 for escape. The
    // outputs column holds the complete folder listing, not just the new files.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("outputs");
    QTest::newRow("yes replaces") << 0 << true << QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")};
    // Only a.png collides, so b.png keeps its name. In the sorted listing "a(1).png" comes before
    // "a.png" because "(" sorts before ".".
    QTest::newRow("no writes unique names") << 1 << true
                                            << QStringList{QStringLiteral("a(1).png"), QStringLiteral("a.png"), QStringLiteral("b.png")};
    QTest::newRow("escape cancels") << 2 << false << QStringList{QStringLiteral("a.png")};
}

void TestBatchController::overwriteQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, started);
    QFETCH(QStringList, outputs);
    QTemporaryDir dest;
    // This picture is the collision that raises the question, and its size later shows whether it
    // was replaced.
    writePicture(dest.filePath(QStringLiteral("a.png")), 3, 3, Qt::red);
    RecordingHost host;
    host.images = QStringList{m_sources + QStringLiteral("/a.png"), m_sources + QStringLiteral("/b.png")};
    host.answers = {answer};
    const QVariantMap request{{QStringLiteral("cmdType"), QStringLiteral("BatchRotate")},
                              {QStringLiteral("destDir"), dest.path()},
                              {QStringLiteral("angle"), 0}};
    // For a started batch, run returns only after the wait for its end, so the folder can be
    // listed straight away.
    QCOMPARE(host.run(request), started);
    // The question must be the very first event, ahead of any progress. With an empty log,
    // value(0) gives an empty string and the comparison fails rather than reading out of range.
    QCOMPARE(host.events().value(0), QStringLiteral("box Target file existed, overwrite?"));
    QCOMPARE(QDir(dest.path()).entryList(QDir::Files, QDir::Name), outputs);
    // The old file was 3 by 3 and an angle of 0 keeps the source's size, so 8 by 8 proves that the
    // file was replaced.
    if (answer == 0)
        QCOMPARE(pictureSize(dest.filePath(QStringLiteral("a.png"))), QSize(8, 8));
    if (!started)
        QCOMPARE(host.events().value(1), QStringLiteral("progress 1 1"));
    // Choosing unique names holds for one run only. After a "no" the flag must be off again, or
    // the next batch would inherit the choice.
    QVERIFY(!CBatchProcess::GetInstance()->useUniqueNames());
}

// The person answers after the request has returned: it starts nothing where it stands, and
// runs once answered, with that answer, as if it had waited for it.
void TestBatchController::overwriteAnsweredLater_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("outputs");
    QTest::newRow("yes replaces") << "primaryButton" << QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")};
    QTest::newRow("no writes unique names")
        << "secondaryButton" << QStringList{QStringLiteral("a(1).png"), QStringLiteral("a.png"), QStringLiteral("b.png")};
    QTest::newRow("escape cancels") << "" << QStringList{QStringLiteral("a.png")};
}

void TestBatchController::overwriteAnsweredLater()
{
    QFETCH(QString, button);
    QFETCH(QStringList, outputs);
    QTemporaryDir dest;
    writePicture(dest.filePath(QStringLiteral("a.png")), 3, 3, Qt::red);
    RecordingHost host;
    host.images = QStringList{m_sources + QStringLiteral("/a.png"), m_sources + QStringLiteral("/b.png")};
    // Cutting off the automatic answerer leaves the box open, so the request returns with its
    // question pending. This has to happen before the request is sent.
    QObject::disconnect(MessageBoxes::queue(), nullptr, &host.answerer, nullptr);
    const QVariantMap request{{QStringLiteral("cmdType"), QStringLiteral("BatchRotate")},
                              {QStringLiteral("destDir"), dest.path()},
                              {QStringLiteral("angle"), 0}};
    // False here means "not started yet", so run does not wait and the box is still there to
    // inspect.
    QVERIFY(!host.run(request));
    QCOMPARE(MessageBoxes::texts(), QStringList{QStringLiteral("Target file existed, overwrite?")});
    // While the question is open, nothing may be written, not even b.png, which has no collision.
    QCOMPARE(QDir(dest.path()).entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("a.png")});
    // A row without a button name dismisses the box; the others press the named button.
    if (button.isEmpty())
        MessageBoxes::current()->reject();
    else
        QVERIFY(MessageBoxes::answer(button.toLatin1().constData()));
    // The answer itself may have started the batch. After a dismissal nothing runs and this
    // returns at once.
    RecordingHost::waitIdle();
    QVERIFY(!MessageBoxes::current());
    QCOMPARE(QDir(dest.path()).entryList(QDir::Files, QDir::Name), outputs);
    if (button == QLatin1String("primaryButton"))
        QCOMPARE(pictureSize(dest.filePath(QStringLiteral("a.png"))), QSize(8, 8));
    QVERIFY(!CBatchProcess::GetInstance()->useUniqueNames());
}

void TestBatchController::clearCanvas_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("yes") << 0 << true << QStringList{QStringLiteral("clear")};
    // Both negative answers must report "progress 1 1" and must not clear the page; only yes
    // reaches the host's clearFocusPage.
    QTest::newRow("no") << 1 << false << QStringList{QStringLiteral("progress 1 1")};
    QTest::newRow("escape") << 2 << false << QStringList{QStringLiteral("progress 1 1")};
}

void TestBatchController::clearCanvas()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(QStringList, after);
    RecordingHost host;
    host.answers = {answer};
    // The host's image list is left empty, so this command must get past the check that refuses
    // other requests with "Not select picture yet!".
    QCOMPARE(CBatchProcess::GetInstance()->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("ClearCanvas")}}), result);
    QCOMPARE(host.events(), QStringList{QStringLiteral("box Clear Canvas?")} + after);
}

void TestBatchController::returnsBeforeWriting()
{
    QTemporaryDir dest;
    RecordingHost host;
    host.images = QStringList{m_sources + QStringLiteral("/a.png")};
    // The semaphore starts with no permits, so the hook blocks until the release below.
    QSemaphore gate;
    // The run's first report waits until the request has returned.
    host.onProgress = [&gate](float value, int) {
        // Only a report of 0 waits. There is a single release, so the test counts on one such
        // report per run.
        if (value == 0.f)
            gate.acquire();
    };
    QVERIFY(CBatchProcess::GetInstance()->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("BatchRotate")},
                                                        {QStringLiteral("destDir"), dest.path()},
                                                        {QStringLiteral("angle"), 90}}));
    // With the batch thread held, these two checks do not depend on the speed of the machine: the
    // batch is running, yet its output cannot exist.
    QVERIFY(CBatchProcess::GetInstance()->isRunning());
    QVERIFY(!QFileInfo::exists(dest.filePath(QStringLiteral("a.png"))));
    gate.release();
    RecordingHost::waitIdle();
    QVERIFY(QFileInfo::exists(dest.filePath(QStringLiteral("a.png"))));
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Rotate file success:")});
}

void TestBatchController::secondRequestStopsTheFirst()
{
    QTemporaryDir first, second;
    RecordingHost host;
    host.images = QStringList{m_sources + QStringLiteral("/a.png"), m_sources + QStringLiteral("/b.png")};
    // Atomic because the hook changes it on the batch thread while the test polls it.
    std::atomic<bool> holding{true};
    // The first run waits at its start until it is asked to stop.
    host.onProgress = [&holding](float value, int) {
        // The exchange reads and clears the flag in one step, so only the first zero report is
        // held. The second run finds it false and passes; otherwise it would wait for a stop that
        // nobody requests.
        if (value == 0.f && holding.exchange(false)) {
            while (!CBatchProcess::GetInstance()->stopRequested())
                QThread::msleep(2);
        }
    };
    auto rotateInto = [](const QString &folder) {
        return QVariantMap{{QStringLiteral("cmdType"), QStringLiteral("BatchRotate")},
                           {QStringLiteral("destDir"), folder},
                           {QStringLiteral("angle"), 0}};
    };
    QVERIFY(CBatchProcess::GetInstance()->batchProcess(rotateInto(first.path())));
    // This makes sure that the first run has reached its hook before the second request goes out,
    // so the stop meets a run in progress.
    QTRY_VERIFY(!holding.load());
    QVERIFY(host.run(rotateInto(second.path())));
    // The order matters: the first run must have announced its end before the second reports
    // success.
    QCOMPARE(host.messages(), (QStringList{QStringLiteral("message Batch process aborted!"),
                                           QStringLiteral("message Rotate file success:")}));
    // The first run was held at its zero report and then stopped, so it must leave no file behind.
    QVERIFY(QDir(first.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(QDir(second.path()).entryList(QDir::Files).size(), 2);
}

void TestBatchController::uniqueNames()
{
    QTemporaryDir dir;
    const CBatchProcess *batch = CBatchProcess::GetInstance();
    // A path that is still free comes back unchanged.
    QCOMPARE(batch->getUniqueFilePath(dir.filePath(QStringLiteral("a.b.png"))), dir.filePath(QStringLiteral("a.b.png")));
    writePicture(dir.filePath(QStringLiteral("a.b.png")), 2, 2);
    // The number follows the part before the first dot, and only the last suffix is kept:
    // "a.b.png" becomes "a(1).png", without the ".b".
    QCOMPARE(batch->getUniqueFilePath(dir.filePath(QStringLiteral("a.b.png"))), dir.filePath(QStringLiteral("a(1).png")));
    writePicture(dir.filePath(QStringLiteral("a(1).png")), 2, 2);
    // With "a(1).png" taken too, the counter moves on to 2.
    QCOMPARE(batch->getUniqueFilePath(dir.filePath(QStringLiteral("a.b.png"))), dir.filePath(QStringLiteral("a(2).png")));
    QFile readme(dir.filePath(QStringLiteral("readme")));
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.close();
    // A name without a suffix still gets the dot after the number, so "readme" becomes
    // "readme(1).".
    QCOMPARE(batch->getUniqueFilePath(readme.fileName()), dir.filePath(QStringLiteral("readme(1).")));
}

QTEST_MAIN(TestBatchController)
#include "tst_batchcontroller.moc"
