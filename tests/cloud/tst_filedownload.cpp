/*
 * Drives FileDownloadController through HTTP exchanges with a local server and checks the files on
 * disk, the request log and the reports against each other. A typical test sets a route's reply,
 * puts spies on the relay, calls addTask and runs the event loop until a report arrives. Reports
 * cross from the workers to the test thread through the queue, so no spy sees one before that loop
 * spins. init builds a new directory, controller and relay for each test; the server and the
 * static settings of Filedownload outlive them, so routes, request log and free room are reset by
 * hand.
 */
#include "DownloadTask.h"
#include "FakeCloudService.h"
#include "FileDownloadController.h"
#include "FileSizeLimit.h"
#include "Filedownload.h"
#include "HostileHttpService.h"
#include "TestHelpers.h"

#include <QtTest>

// The controller's reports arrive on worker threads; spies want them on this one.
class Relay : public QObject
{
    Q_OBJECT

public:
    explicit Relay(FileDownloadController *controller)
    {
        // Explicitly queued: the emitting worker only posts an event, and the relay's signal fires
        // when the test thread next processes events. A spy's wait() begun after addTask therefore
        // cannot miss a quick report.
        connect(controller, &FileDownloadController::downloadTest, this, &Relay::downloadTest, Qt::QueuedConnection);
        connect(controller, &FileDownloadController::downloadFailed, this, &Relay::downloadFailed,
                Qt::QueuedConnection);
    }

signals:
    void downloadTest(QString fileName, QString objId, QString type, QString strId);
    void downloadFailed(QString path, int error);
};

// The download service against the fake: resume through the temporary file, servers
// that ignore or misanswer Range, redirects, stalls, the pool's bound and stopping.
class TestFileDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cutDownloadResumesToTheSameBytes();
    void rangeAnswers_data();
    void rangeAnswers();
    void redirectBodyNeverReachesTheFile();
    void failuresAreReportedOnce_data();
    void failuresAreReportedOnce();
    void existingTargetAnswersFromAWorker();
    void secondTaskForAPathIsIgnored();
    void neverMoreThanEightAtOnce();
    void stopAllReturnsOnceWorkersLeft();
    void stoppedDownloadResumes();
    void downloadKeptToItsSizeAndTheRoom_data();
    void downloadKeptToItsSizeAndTheRoom();
    void undeclaredDownloadStopsShortOfAFullDisk_data();
    void undeclaredDownloadStopsShortOfAFullDisk();
    void fullDiskLeavesNoPartFile();

private:
    static QByteArray source(int size);
    QString target(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    QString url(const char *path) const { return m_fake.baseUrl() + QLatin1String(path); }
    static QByteArray readAll(const QString &path);

    // One server for the whole run, started in initTestCase; init clears its routes and request
    // log, so counts of requests start from zero in each test.
    FakeCloudService m_fake;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileDownloadController> m_controller;
    std::unique_ptr<Relay> m_relay;
};

namespace {
constexpr int DownloadWaitMs = 10000;
// Shared by the client's time-out and the stalls measured against it. Replies meant to succeed
// must pause for less than this: the tests use 200 and 250 ms stalls and trickles of 20 and 50 ms.
constexpr int ShortTimeoutMs = 400;
// obj_id goes in as a number and is expected back as the string "7"; strId is left out on purpose,
// so the report must carry an empty one.
const QVariantMap Params{{"obj_id", 7}, {"imageType", "upgrade"}};
} // namespace

// Each byte depends on its index alone, so source(1200) equals the first 1200 bytes of
// source(5000) and can stand for a part file. Byte 1 is 131, byte 2 is 262 & 0xff = 6. The i / 7
// term keeps the pattern from repeating every 256 bytes, so misplaced blocks show up. Sizes beyond
// about 16 million would overflow the int product.
QByteArray TestFileDownload::source(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

// Gives an empty array both for an empty file and for one that cannot be opened; tests that care
// about the difference check QFile::exists as well.
QByteArray TestFileDownload::readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestFileDownload::initTestCase()
{
    QVERIFY(m_fake.start());
    // A static setting, made once and kept for every test in the class.
    Filedownload::setInactivityTimeoutForTesting(ShortTimeoutMs);
}

void TestFileDownload::init()
{
    m_fake.resetRoutes();
    m_fake.clearRequests();
    m_dir = std::make_unique<QTemporaryDir>();
    m_controller = std::make_unique<FileDownloadController>();
    m_relay = std::make_unique<Relay>(m_controller.get());
}

void TestFileDownload::cleanup()
{
    // Comes first and runs even when a check has left the test early, since the setting is static
    // and would otherwise carry over into the next test.
    Filedownload::setFreeRoomForTesting(-1);
    // The controller goes while the relay and the directory still exist: reports keep a live
    // receiver, and the directory with the part files is removed last.
    m_controller.reset();
    m_relay.reset();
    m_dir.reset();
}

void TestFileDownload::cutDownloadResumesToTheSameBytes()
{
    const QByteArray body = source(200000);
    FakeReply cut = FakeReply::file(body);
    cut.delivery = FakeReply::Delivery::CutShort;
    // Of 200000 bytes the last 120000 are withheld, which leaves the 80000 checked below in the
    // temporary file and asked for as "bytes=80000-".
    cut.cutBy = 120000;
    m_fake.setReply("/files/big.bin", cut);
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    QSignalSpy failed(m_relay.get(), &Relay::downloadFailed);
    const QString path = target("big.bin");

    m_controller->addTask(path, url("/files/big.bin"), Params);
    QVERIFY(failed.wait(DownloadWaitMs));
    QCOMPARE(done.size(), 0);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readAll(path + ".tmp"), body.left(80000));

    m_fake.setReply("/files/big.bin", FakeReply::file(body));
    m_controller->addTask(path, url("/files/big.bin"), Params);
    QVERIFY(done.wait(DownloadWaitMs));
    // The log now holds both attempts, so the resumed one is the last.
    QCOMPARE(m_fake.requestsTo("/files/big.bin").last().header("Range"), QByteArray("bytes=80000-"));
    QCOMPARE(readAll(path), body);
    QVERIFY(!QFile::exists(path + ".tmp"));
    QCOMPARE(done.first().at(0).toString(), path);
    QCOMPARE(done.first().at(1).toString(), QStringLiteral("7"));
    QCOMPARE(done.first().at(2).toString(), QStringLiteral("upgrade"));
    QCOMPARE(done.first().at(3).toString(), QString());
    // Still the one failure from the cut attempt; the resumed one must not add another.
    QCOMPARE(failed.size(), 1);
}

void TestFileDownload::rangeAnswers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("206 from the bytes held") << int(FakeReply::Range::Honour) << true;
    QTest::newRow("200 ignoring Range") << int(FakeReply::Range::Ignore) << true;
    QTest::newRow("206 with a wrong start") << int(FakeReply::Range::WrongStart) << false;
}

// Starts from a part file of 1200 bytes and varies only how the server treats the Range header. A
// wrong start must fail and leave the held bytes untouched, so that a later attempt can still use
// them.
void TestFileDownload::rangeAnswers()
{
    QFETCH(int, mode);
    QFETCH(bool, succeeds);
    const QByteArray body = source(5000);
    const QString path = target("r.bin");
    const QByteArray held = body.left(1200);
    {
        // The inner scope closes the file, and so flushes it, before a worker looks at its size.
        QFile partial(path + ".tmp");
        QVERIFY(partial.open(QIODevice::WriteOnly));
        // What a server that starts over must not leave in front of its bytes.
        partial.write(mode == int(FakeReply::Range::Ignore) ? QByteArray(1200, 'x') : held);
    }
    m_fake.setReply("/files/r.bin", FakeReply::file(body, FakeReply::Range(mode)));
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    QSignalSpy failed(m_relay.get(), &Relay::downloadFailed);
    m_controller->addTask(path, url("/files/r.bin"), Params);
    QVERIFY(QTest::qWaitFor([&] { return done.size() + failed.size() > 0; }, DownloadWaitMs));
    // Gives a surplus second report time to arrive before the counts are compared.
    QTest::qWait(50);
    QCOMPARE(m_fake.requestsTo("/files/r.bin").first().header("Range"), QByteArray("bytes=1200-"));
    if (succeeds) {
        QCOMPARE(done.size(), 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(readAll(path), body);
    } else {
        QCOMPARE(done.size(), 0);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readAll(path + ".tmp"), held);
    }
}

// Comparing the whole file is what proves the point: any byte kept from the 302 answer would stand
// in front of the body and break the match.
void TestFileDownload::redirectBodyNeverReachesTheFile()
{
    const QByteArray body = source(3000);
    m_fake.setReply("/moved/a.bin", FakeReply::redirect("/files/a.bin", 302));
    m_fake.setReply("/files/a.bin", FakeReply::file(body));
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    const QString path = target("a.bin");
    m_controller->addTask(path, url("/moved/a.bin"), Params);
    QVERIFY(done.wait(DownloadWaitMs));
    QCOMPARE(readAll(path), body);
}

void TestFileDownload::failuresAreReportedOnce_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("error");
    FakeReply stall = FakeReply::file(source(100));
    stall.delivery = FakeReply::Delivery::Stall;
    // 2000 ms of silence against a time-out of 400, so the client gives up well before the server
    // goes on.
    stall.stallMs = ShortTimeoutMs * 5;
    FakeReply error = FakeReply::json("<html>oops</html>", 500);
    // The route redirects to itself, so only the client's own limit ends the chain.
    QTest::newRow("eleven redirects") << "/loop" << FakeReply::redirect("/loop")
                                      << int(QNetworkReply::TooManyRedirectsError);
    QTest::newRow("stall past the time-out") << "/files/stall.bin" << stall << int(QNetworkReply::TimeoutError);
    QTest::newRow("server error") << "/files/e.bin" << error << int(QNetworkReply::InternalServerError);
    QTest::newRow("redirect to another scheme")
        << "/files/ftp.bin" << FakeReply::redirect("ftp://127.0.0.1/x") << int(QNetworkReply::InsecureRedirectError);
}

void TestFileDownload::failuresAreReportedOnce()
{
    QFETCH(QString, route);
    QFETCH(FakeReply, reply);
    QFETCH(int, error);
    m_fake.setReply(route, reply);
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    QSignalSpy failed(m_relay.get(), &Relay::downloadFailed);
    const QString path = target("f.bin");
    m_controller->addTask(path, m_fake.baseUrl() + route, Params);
    QVERIFY(failed.wait(DownloadWaitMs));
    // The first report has ended the wait; a duplicate would turn up in this pause and make the
    // count two.
    QTest::qWait(100);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(), path);
    QCOMPARE(failed.first().at(1).toInt(), error);
    QCOMPARE(done.size(), 0);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readAll(path + ".tmp"), QByteArray()); // no error or redirect body
    QVERIFY(!m_controller->hasTask(path));
}

void TestFileDownload::existingTargetAnswersFromAWorker()
{
    const QString path = target("there.bin");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Shared with the lambda by value, so a worker can still write to it after a failed check has
    // left this function.
    auto emitter = std::make_shared<std::atomic<QThread *>>(nullptr);
    // A direct connection runs the lambda on the emitting thread, which is the thread to be
    // identified; through the relay it would be the test's own.
    connect(m_controller.get(), &FileDownloadController::downloadTest, this,
            [emitter] { *emitter = QThread::currentThread(); }, Qt::DirectConnection);
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    m_controller->addTask(path, url("/files/there.bin"), {{"obj_id", 3}, {"imageType", "t"}, {"strId", "s9"}});
    QVERIFY(done.wait(DownloadWaitMs));
    // The relay was connected first, so its queued report may be handled here before the worker
    // has reached the lambda; hence the polling.
    QTRY_VERIFY(emitter->load());
    QVERIFY(emitter->load() != QThread::currentThread());
    QCOMPARE(done.first().at(3).toString(), QStringLiteral("s9"));
    // No request at all: the file on disk alone was the answer, and its old content stays.
    QCOMPARE(m_fake.requests().size(), 0);
    QCOMPARE(readAll(path), QByteArray("old"));
}

void TestFileDownload::secondTaskForAPathIsIgnored()
{
    // The 200 ms stall keeps the first task running while the second is added, yet stays under the
    // time-out.
    FakeReply slow = FakeReply::file(source(1000));
    slow.delivery = FakeReply::Delivery::Stall;
    slow.stallMs = 200;
    m_fake.setReply("/files/s.bin", slow);
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    const QString path = target("s.bin");
    m_controller->addTask(path, url("/files/s.bin"), {{"obj_id", 1}});
    QVERIFY(m_controller->hasTask(path));
    // Another address and another id for the same path, so the report's "1" and the single request
    // show which task ran.
    m_controller->addTask(path, url("/files/other.bin"), {{"obj_id", 2}});
    QVERIFY(done.wait(DownloadWaitMs));
    QTest::qWait(100);
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().at(1).toString(), QStringLiteral("1"));
    QCOMPARE(m_fake.requests().size(), 1);
}

void TestFileDownload::neverMoreThanEightAtOnce()
{
    // Must stay above MaxParallel, or the peak could not show the bound.
    constexpr int Tasks = 12;
    FakeReply slow = FakeReply::file(source(500));
    slow.delivery = FakeReply::Delivery::Stall;
    slow.stallMs = 250;
    m_fake.setReply("/files/p.bin", slow);
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    // All share one address but have their own targets, p0 to p11, since a second task for the
    // same path would be ignored.
    for (int i = 0; i < Tasks; ++i)
        m_controller->addTask(target("p") + QString::number(i), url("/files/p.bin"), Params);
    QVERIFY(QTest::qWaitFor([&] { return done.size() == Tasks; }, DownloadWaitMs));
    // Equality checks both sides: the pool fills up to its bound and does not pass it.
    QCOMPARE(m_fake.maxConcurrentAnswers(), FileDownloadController::MaxParallel);
}

void TestFileDownload::stopAllReturnsOnceWorkersLeft()
{
    FakeReply trickle = FakeReply::file(source(100000));
    trickle.delivery = FakeReply::Delivery::Trickle;
    // 100 bytes every 50 ms make 100000 bytes last about 50 seconds, so no transfer can end by
    // itself before the stop.
    trickle.trickleBytes = 100;
    trickle.trickleIntervalMs = 50;
    m_fake.setReply("/files/t.bin", trickle);
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    QSignalSpy failed(m_relay.get(), &Relay::downloadFailed);
    for (int i = 0; i < 3; ++i)
        m_controller->addTask(target("t") + QString::number(i), url("/files/t.bin"), Params);
    // Stopping before the requests are out would only test tasks that had not yet begun to
    // transfer.
    QVERIFY(m_fake.waitForRequests("/files/t.bin", 3, DownloadWaitMs));
    QElapsedTimer clock;
    clock.start();
    m_controller->stopAllTasks();
    QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed())));
    // After stopAllTasks the controller takes no more work: the task is not registered, and the
    // request count below stays at three.
    m_controller->addTask(target("later.bin"), url("/files/t.bin"), Params);
    QVERIFY(!m_controller->hasTask(target("later.bin")));
    QTest::qWait(200);
    QCOMPARE(m_fake.requestsTo("/files/t.bin").size(), 3);
    // Stopped tasks report neither success nor failure.
    QCOMPARE(done.size() + failed.size(), 0);
}

void TestFileDownload::stoppedDownloadResumes()
{
    const QByteArray body = source(60000);
    FakeReply trickle = FakeReply::file(body);
    trickle.delivery = FakeReply::Delivery::Trickle;
    trickle.trickleBytes = 1000;
    // 60 pieces 20 ms apart take about 1.2 seconds, which leaves room to stop after the first
    // three.
    trickle.trickleIntervalMs = 20;
    m_fake.setReply("/files/r.bin", trickle);
    const QString path = target("r.bin");
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    m_controller->addTask(path, url("/files/r.bin"), Params);
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(path + ".tmp").size() >= 3000; }, DownloadWaitMs));
    m_controller->stopTask(path);
    QVERIFY(!m_controller->hasTask(path));
    // Read once stopTask has returned. The file must not grow after that, or the Range header
    // checked below would name a different offset.
    const qint64 held = QFileInfo(path + ".tmp").size();
    QVERIFY(held > 0 && held < body.size());

    m_fake.setReply("/files/r.bin", FakeReply::file(body));
    m_controller->addTask(path, url("/files/r.bin"), Params);
    QVERIFY(done.wait(DownloadWaitMs));
    QCOMPARE(m_fake.requestsTo("/files/r.bin").last().header("Range"), "bytes=" + QByteArray::number(held) + '-');
    QCOMPARE(readAll(path), body);
}

// A download never grows its file past the size its answer declares, nor into the disk's
// last reserve: what cannot fit is refused before a byte is written, and a part file
// larger than the file is thrown away. A failed attempt leaves nothing behind, and the next
// one fetches the whole file.
void TestFileDownload::downloadKeptToItsSizeAndTheRoom_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("held");
    // Room free above the reserve; -1: the disk's own.
    QTest::addColumn<qint64>("room");
    QTest::addColumn<bool>("succeeds");
    // Room is weighed against the bytes still to come, not the full size: with 150000 of 200000
    // held, 50000 suffice, while with 50000 held the missing 150000 do not fit into 100000.
    QTest::newRow("fits the room exactly") << 200000 << 0 << qint64(200000) << true;
    QTest::newRow("declared past the room") << 200000 << 0 << qint64(199999) << false;
    QTest::newRow("resumed within the room") << 200000 << 150000 << qint64(50000) << true;
    QTest::newRow("resumed past the room") << 200000 << 50000 << qint64(100000) << false;
    // Nothing is left to ask for: a range from byte 5000 would begin past the last byte, 4999. The
    // attempt fails and the part file goes, so that the next one starts over.
    QTest::newRow("part file as large as the file") << 5000 << 5000 << qint64(-1) << false;
    QTest::newRow("part file larger than the file") << 5000 << 6000 << qint64(-1) << false;
}

void TestFileDownload::downloadKeptToItsSizeAndTheRoom()
{
    QFETCH(int, size);
    QFETCH(int, held);
    QFETCH(qint64, room);
    QFETCH(bool, succeeds);
    const QByteArray body = source(size);
    const QString path = target("m.bin");
    if (held > 0)
        TestHelpers::writeBytes(path + ".tmp", source(held));
    // The reserve is added because the setting stands for the disk's whole free room, while the
    // rows count only what lies above the reserve.
    Filedownload::setFreeRoomForTesting(room < 0 ? -1 : room + Filedownload::FreeRoomReserveBytes);
    m_fake.setReply("/files/m.bin", FakeReply::file(body, FakeReply::Range::Honour));
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    QSignalSpy failed(m_relay.get(), &Relay::downloadFailed);
    m_controller->addTask(path, url("/files/m.bin"), Params);
    QVERIFY(QTest::qWaitFor([&] { return done.size() + failed.size() > 0; }, DownloadWaitMs));
    if (succeeds) {
        QCOMPARE(done.size(), 1);
        QCOMPARE(readAll(path), body);
        return;
    }
    QCOMPARE(failed.size(), 1);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(path + ".tmp"));

    // Only failing rows get here. With the disk's own room back, the second attempt depends solely
    // on what the first left behind; the missing Range header shows that it resumed nothing.
    Filedownload::setFreeRoomForTesting(-1);
    m_controller->addTask(path, url("/files/m.bin"), Params);
    QVERIFY(done.wait(DownloadWaitMs));
    QCOMPARE(m_fake.requestsTo("/files/m.bin").last().header("Range"), QByteArray());
    QCOMPARE(readAll(path), body);
}

// An answer that declares no size, ended by the connection or sent in chunks, stops where
// the disk's reserve begins: the download fails as a write failure and keeps nothing.
void TestFileDownload::undeclaredDownloadStopsShortOfAFullDisk_data()
{
    QTest::addColumn<int>("framing");
    QTest::newRow("ended by the connection") << int(HostileHttpService::Framing::ConnectionClose);
    QTest::newRow("chunked") << int(HostileHttpService::Framing::Chunked);
}

void TestFileDownload::undeclaredDownloadStopsShortOfAFullDisk()
{
    QFETCH(int, framing);
    constexpr qint64 Flood = 256LL * 1024 * 1024;
    constexpr qint64 Room = 300000;
    HostileHttpService service(HostileHttpService::Mode::Flood, HostileHttpService::Framing(framing), Flood);
    // Set before addTask, so that it is in place when the worker starts.
    Filedownload::setFreeRoomForTesting(Room + Filedownload::FreeRoomReserveBytes);
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    QSignalSpy failed(m_relay.get(), &Relay::downloadFailed);
    const QString path = target("u.bin");
    m_controller->addTask(path, service.url(), Params);
    QVERIFY(failed.wait(DownloadWaitMs));
    QCOMPARE(failed.first().at(1).toInt(), int(QNetworkReply::UnknownContentError));
    QCOMPARE(done.size(), 0);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(path + ".tmp"));
    // An eighth of the flood is 32 MiB, far above the 300000 bytes of room. The slack allows for
    // data already sent into buffers when the client stops, and still tells an early stop from
    // reading to the end.
    QVERIFY2(service.sent() < Flood / 8, qPrintable(QString::number(service.sent())));
}

// A disk that fills while the download writes ends it as a write failure, and what it
// wrote goes: no part file is kept for a resume that would fill the disk again.
void TestFileDownload::fullDiskLeavesNoPartFile()
{
    const QByteArray body = source(400000);
    m_fake.setReply("/files/full.bin", FakeReply::file(body));
    QSignalSpy done(m_relay.get(), &Relay::downloadTest);
    QSignalSpy failed(m_relay.get(), &Relay::downloadFailed);
    const QString path = target("full.bin");
    {
        // The reply is 400000 bytes, so writing hits the limit partway. The failure is awaited
        // inside the block, because the limit has to last for the whole download.
        FileSizeLimit full(100000);
        // Without a limit in force the download would simply succeed, and the wait below would
        // fail for an unrelated reason.
        QVERIFY(full.isActive());
        m_controller->addTask(path, url("/files/full.bin"), Params);
        QVERIFY(failed.wait(DownloadWaitMs));
    }
    QCOMPARE(failed.first().at(1).toInt(), int(QNetworkReply::UnknownContentError));
    QCOMPARE(done.size(), 0);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(path + ".tmp"));
}

// Runs the tests under a QCoreApplication, which supplies the event loop that queued reports and
// waits need, without a display. The moc include has to follow because Q_OBJECT classes are
// defined in this source file.
QTEST_GUILESS_MAIN(TestFileDownload)
#include "tst_filedownload.moc"
