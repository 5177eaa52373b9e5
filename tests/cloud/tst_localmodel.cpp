/*
 * Drives a CLocalModelController against a fake cloud server and a temporary folder, from choosing
 * a folder through download, digest check and unpacking to image requests answered by a child
 * process. options() points the controller at both and routes its results, alerts and setup-page
 * calls into members that the tests read back. Download tests usually announce a package with
 * serveLink(), set the folder and press the button through startOnceLinked(); generation tests
 * take a controller from installed(), which unpacks the fixture and skips the download. Much of
 * the work is asynchronous, so outcomes are awaited with a time limit.
 */
#include "CLocalModelController.h"
#include "CloudTestSupport.h"
#include "Filedownload.h"
#include "LocalModelFixture.h"
#include "LocalServiceLines.h"
#include "TestHelpers.h"
#include "ZipUtil.h"

#include <QtTest>

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>

#include <signal.h>
#include <memory>
#include <sys/types.h>

namespace {

// Upper limit in milliseconds for one wait. The QTRY macros return as soon as their condition
// holds, so a passing run does not pay for a generous value.
constexpr int LocalModelWait = 15000;
// The probe's pace after a cut download, shortened from the shipped interval.
constexpr int ShortCheckIntervalMs = 50;
// 64-bit from the start, because products such as 100 * GiB (107374182400) overflow a 32-bit int.
constexpr qint64 GiB = qint64(1) << 30;
// Paths the fake server answers and counts requests by. PackageRoute has to match the address
// built in serveLink(), and SiteRoute the websiteUrl set in options().
const QString LinkRoute = QStringLiteral("/api/v4/tool/localmodel/link");
const QString PackageRoute = QStringLiteral("/model.zip");
const QString PromptRoute = QStringLiteral("/api/v4/album/photo/prompttranslation");
const QString CheckRoute = QStringLiteral("/api/v4/album/photo/checkfile");
const QString SiteRoute = QStringLiteral("/site");
// Used whole as a path prefix inside the install folder. Package names drop its last character
// first, hence Base.chopped(1) + ".zip" for a complete package and ".zip.tmp" for a partial one.
const QString Base = LocalModelFixture::Base;

QByteArray fixturePackage() { return LocalModelFixture::package(); }
QString md5(const QByteArray &bytes) { return LocalModelFixture::md5(bytes); }

// One call of the controller's alert callback, kept so that tests can check both the number of
// alerts and their text.
struct Alert {
    QString title;
    QString message;
};

// Qt Test runs the private slots, and init() and cleanup() surround every data row, so rows share
// no recorded state. The controllers are locals of the tests; their callbacks write into this
// object, which therefore has to outlive them.
class TestLocalModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> cloud;
    // Root of everything a test puts on disk: the install folder, the cache folder, fixture
    // archives and snapshots.
    std::unique_ptr<QTemporaryDir> dir;
    // Result code and result map in order of arrival; the ordering tests rely on the index.
    QList<QPair<int, QVariantMap>> delivered;
    QList<Alert> alerts;
    int setupPages = 0;
    // What the controller is told about free disk space. The default is well above the 45 GiB
    // bound checked in folderRules(), so other tests do not trip over it.
    qint64 freeBytes = 100 * GiB;

    // The trailing slash matters: callers append file names directly.
    QString folder() const { return dir->path() + QStringLiteral("/install/"); }

    // Callbacks capture this, so whatever they report lands in the members above. Call it only
    // after init(), since it dereferences cloud and dir.
    CLocalModelController::Options options(bool cloudAssist = false)
    {
        CLocalModelController::Options o;
        // No fixed port is asked for; a test that needs the real one reads
        // controller.servicePort().
        o.servicePort = 0;
        o.cloudAssist = cloudAssist;
        o.environmentName = QStringLiteral("base");
        o.tempFolder = dir->path() + QStringLiteral("/cache/");
        o.backEndUrl = cloud->fake.baseUrl();
        o.websiteUrl = cloud->url("/site");
        // With no restored folder a test has to call setModelPath() itself. Tests that want
        // checkEnviroment() to find the folder on its own fill this in.
        o.restoredFolder.clear();
        // Reads the member at call time and ignores the path, so a test may change freeBytes after
        // the options are built.
        o.freeBytes = [this](const QString &) { return freeBytes; };
        o.deliver = [this](int code, const QVariantMap &result) { delivered.append({code, result}); };
        o.alert = [this](const QString &title, const QString &message) { alerts.append({title, message}); };
        o.showSetupPage = [this] { ++setupPages; };
        return o;
    }

    // A controller over an environment already in place, its service started.
    std::unique_ptr<CLocalModelController> installed(bool cloudAssist = false)
    {
        QStringList written;
        TestHelpers::writeBytes(dir->filePath("fixture.zip"), fixturePackage());
        // A failed extraction gives a null pointer, which is why callers check the controller with
        // QVERIFY before using it.
        if (!zipExtractFile(folder(), dir->filePath("fixture.zip"), written))
            return nullptr;
        CLocalModelController::Options o = options(cloudAssist);
        // Lets checkEnviroment() find the unpacked environment without setModelPath(). The
        // environment is ready when this method returns, but the model is not necessarily: callers
        // wait for modelIsReady() where they need it.
        o.restoredFolder = folder();
        auto controller = std::make_unique<CLocalModelController>(o);
        controller->checkEnviroment();
        return controller;
    }

    // A canvas snapshot of one colour, as the scheduler names it.
    QVariantMap request(const QString &prompt, int denoising = 35, const QString &name = "canvasSnapShot_1.png")
    {
        const QString path = dir->filePath(name);
        // The 8 by 6 size differs from the 16 by 12 requested below, so a result that merely kept
        // the snapshot's size would be noticed.
        QImage snapshot(8, 6, QImage::Format_RGB32);
        snapshot.fill(QColor(10, 20, 30));
        snapshot.save(path);
        // The prompt doubles as taskId, which lets a test match a delivery to its request.
        return {{"imgfile", path}, {"denoising", denoising}, {"prompt", prompt}, {"width", 16}, {"height", 12},
                {"taskId", prompt}};
    }

    // Reads back the generation calls logged under the install folder, one JSON object per line in
    // call order. A log that cannot be opened gives an empty list, and the empty piece after the
    // last newline is skipped.
    QList<QJsonObject> generateCalls() const
    {
        QList<QJsonObject> calls;
        QFile log(folder() + Base + "openvinomodels/calls.jsonl");
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray &line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    calls.append(QJsonDocument::fromJson(line).object());
        return calls;
    }

    // The download button, pressed as soon as the package link has come in.
    static bool startOnceLinked(CLocalModelController &controller)
    {
        QElapsedTimer waited;
        waited.start();
        // downloadLMModel() returns false while no link is known, so it is tried again until it
        // accepts. A true result means the press has already taken effect; callers must not press
        // again to start.
        while (waited.elapsed() < LocalModelWait) {
            if (controller.downloadLMModel())
                return true;
            // qWait() keeps the event loop running. A plain sleep would block the link reply from
            // being handled, and the loop could only time out.
            QTest::qWait(20);
        }
        return false;
    }

    // Announces a package without serving its bytes; those need a reply on PackageRoute. The
    // digest is sent in upper case, so the controller's comparison has to accept that form.
    // Passing other bytes than the real package produces a digest mismatch, as packageInFolder()
    // does.
    void serveLink(const QByteArray &package)
    {
        cloud->fake.setReply(LinkRoute, FakeReply::envelope(0, QJsonObject{{"url", "%BASE%/model.zip"},
                                                                             {"md5", md5(package).toUpper()}}));
    }

private slots:
    // Runs before every test function and every data row, so counts such as alerts.size() start
    // from zero.
    void init()
    {
        cloud = std::make_unique<CloudFixture>();
        dir = std::make_unique<QTemporaryDir>();
        delivered.clear();
        alerts.clear();
        setupPages = 0;
        freeBytes = 100 * GiB;
        // Gives the reachability probe an answer by default; cutDownloadResumesAfterProbe()
        // depends on it to get going again.
        cloud->fake.setReply(SiteRoute, FakeReply::bytes("site", "text/html"));
    }

    void cleanup()
    {
        // This override is static and would leak into later tests. Resetting it here instead of in
        // the test covers a QVERIFY that fails and returns early.
        Filedownload::setFreeRoomForTesting(-1);
        cloud.reset();
        dir.reset();
    }

    // The rows pin a strict bound: free space plus whole GiB already downloaded must exceed 45.
    void folderRules_data()
    {
        QTest::addColumn<double>("freeGiB");
        QTest::addColumn<qint64>("partialBytes");
        QTest::addColumn<bool>("enough");
        QTest::newRow("well over") << 100.0 << qint64(0) << true;
        // Exactly 45 is refused, while 45.01 in the next row passes.
        QTest::newRow("exactly the bound") << 45.0 << qint64(0) << false;
        QTest::newRow("just over") << 45.01 << qint64(0) << true;
        // A partial package counts in whole GiB only.
        QTest::newRow("44.5 and 0.9 partial") << 44.5 << qint64(0.9 * GiB) << false;
        // 1.2 GiB counts as 1, and 44.5 + 1 = 45.5 is above 45. In the row before, 0.9 counts as 0
        // and 44.5 stays below.
        QTest::newRow("44.5 and 1.2 partial") << 44.5 << qint64(1.2 * GiB) << true;
    }

    void folderRules()
    {
        QFETCH(double, freeGiB);
        QFETCH(qint64, partialBytes);
        QFETCH(bool, enough);
        freeBytes = qint64(freeGiB * GiB);
        // Rows without a partial file leave the folder uncreated before setModelPath(), yet it
        // must still be reported as valid and writable.
        if (partialBytes > 0) {
            QDir().mkpath(folder());
            QFile partial(folder() + Base.chopped(1) + ".zip.tmp");
            QVERIFY(partial.open(QIODevice::WriteOnly));
            QVERIFY(partial.resize(partialBytes)); // sparse
        }
        CLocalModelController controller(options());
        // Attached before the folder is set, so that exactly one change signal is counted for one
        // call.
        QSignalSpy changed(&controller, &CLocalModelController::modelPathChanged);
        controller.setModelPath(folder());
        QCOMPARE(changed.count(), 1);
        const QVariantMap path = controller.getModelPath();
        QCOMPARE(path.value("name").toString(), folder());
        QCOMPARE(path.value("enough").toBool(), enough);
        QVERIFY(path.value("valid").toBool());
        QVERIFY(path.value("writable").toBool());
        // The displayed figure is free space alone, in GiB with two decimals: the 44.5 rows expect
        // "44.50", without the partial package added.
        QCOMPARE(path.value("freeSpace").toString(), QString::number(freeGiB, 'f', 2));
    }

    // Validity and writability are separate answers: one accented letter makes the path invalid
    // while it stays writable, so callers have to look at both.
    void nonAsciiFolderIsInvalid()
    {
        CLocalModelController controller(options());
        controller.setModelPath(dir->path() + QStringLiteral("/Bilder\u00e9/"));
        QVERIFY(!controller.getModelPath().value("valid").toBool());
        QVERIFY(controller.getModelPath().value("writable").toBool());
    }

    // The link arrives; a partial package resumes from its end without the user asking,
    // the package verifies, unpacks and the environment becomes ready.
    void partialPackageResumesAndInstalls()
    {
        const QByteArray package = fixturePackage();
        // A third of the package, so the resume offset is neither zero nor the full size.
        const int held = package.size() / 3;
        serveLink(package);
        cloud->fake.setReply(PackageRoute, FakeReply::file(package));
        TestHelpers::writeBytes(folder() + Base.chopped(1) + ".zip.tmp", package.left(held));
        CLocalModelController::Options o = options();
        // With the folder restored, checkEnviroment() alone has to lead to the download; neither
        // setModelPath() nor downloadLMModel() is called here.
        o.restoredFolder = folder();
        CLocalModelController controller(o);
        QSignalSpy ready(&controller, &CLocalModelController::isEnviromentReadyChanged);
        controller.checkEnviroment();
        QVERIFY(cloud->fake.waitForRequests(PackageRoute, 1, LocalModelWait));
        // The offset equals the bytes held: 1000 bytes on disk must give "bytes=1000-".
        QCOMPARE(cloud->fake.requestsTo(PackageRoute).first().header("Range"), "bytes=" + QByteArray::number(held) + "-");
        QTRY_VERIFY_WITH_TIMEOUT(controller.getIsEnviromentReady(), LocalModelWait);
        // Both counters cover the whole package, including the part that was on disk before this
        // run, not just the resumed remainder.
        QCOMPARE(controller.getTotalSize(), qulonglong(package.size()));
        QCOMPARE(controller.getDownloadSize(), qulonglong(package.size()));
        QVERIFY(!controller.getConfigingModel());
        QVERIFY(!QFile::exists(folder() + Base.chopped(1) + ".zip"));
        QVERIFY(QFileInfo(controller.getCondaFolder() + "/bin/conda").isExecutable());
        // The controller changes PATH for the whole process. Its two folders must come first, in
        // this order, so that they win the lookup, and the earlier entries must survive behind
        // them.
        const QStringList path = QString::fromLocal8Bit(qgetenv("PATH")).split(':');
        QCOMPARE(path.mid(0, 2), QStringList({controller.getCondaFolder() + "/bin", controller.getCondaFolder() + "/condabin"}));
        QVERIFY(path.contains("/usr/bin"));
        QVERIFY(alerts.isEmpty());
    }

    // A server that ignores Range sends the whole file: it starts over and still verifies.
    void wholeAnswerRestartsThePackage()
    {
        const QByteArray package = fixturePackage();
        serveLink(package);
        cloud->fake.setReply(PackageRoute, FakeReply::file(package, FakeReply::Range::Ignore));
        // If the full answer were appended to these 100 bytes, the digest would not match and the
        // environment would never become ready.
        TestHelpers::writeBytes(folder() + Base.chopped(1) + ".zip.tmp", package.left(100));
        CLocalModelController controller(options());
        controller.checkEnviroment();
        controller.setModelPath(folder());
        QVERIFY(startOnceLinked(controller));
        QTRY_VERIFY_WITH_TIMEOUT(controller.getIsEnviromentReady(), LocalModelWait);
        QVERIFY(alerts.isEmpty());
    }

    // A package that does not fit the room left on its disk ends the download before a byte
    // is written, as the page's write failure, and leaves no part file to fill the disk.
    void packagePastTheRoomLeavesNoPartFile()
    {
        const QByteArray package = fixturePackage();
        const QString part = folder() + Base.chopped(1) + ".zip.tmp";
        serveLink(package);
        cloud->fake.setReply(PackageRoute, FakeReply::file(package, FakeReply::Range::Honour));
        TestHelpers::writeBytes(part, package.left(100));
        // Room for only half the package beyond the reserve. freeBytes still reports 100 GiB, so
        // the refusal has to come from Filedownload and not from the folder check.
        Filedownload::setFreeRoomForTesting(Filedownload::FreeRoomReserveBytes + package.size() / 2);
        CLocalModelController controller(options());
        controller.checkEnviroment();
        controller.setModelPath(folder());
        QVERIFY(startOnceLinked(controller));
        QTRY_VERIFY_WITH_TIMEOUT(controller.getWriteFileError(), LocalModelWait);
        QVERIFY(!controller.getDownloadingModel());
        QVERIFY(!QFile::exists(part));
        // A write failure is final: no second request may follow, unlike after a cut connection.
        QCOMPARE(cloud->fake.requestsTo(PackageRoute).size(), 1);
    }

    // A cut connection waits for the reachability probe and resumes where it stopped.
    void cutDownloadResumesAfterProbe()
    {
        const QByteArray package = fixturePackage();
        serveLink(package);
        FakeReply cut = FakeReply::file(package);
        cut.delivery = FakeReply::Delivery::CutShort;
        cut.cutBy = package.size() / 2;
        // The queued reply is used up by the first request; the resumed one then gets the full
        // reply set on the next line.
        cloud->fake.queueReplies(PackageRoute, {cut});
        cloud->fake.setReply(PackageRoute, FakeReply::file(package));
        CLocalModelController controller(options());
        // Checks the shipped default before the next line shortens it for the test.
        QCOMPARE(controller.networkCheckInterval(), CLocalModelController::NetworkCheckIntervalMs);
        controller.setNetworkCheckInterval(ShortCheckIntervalMs);
        controller.checkEnviroment();
        controller.setModelPath(folder());
        QVERIFY(startOnceLinked(controller));
        // The probe is awaited before the second package request, which follows the order the
        // controller has to keep.
        QVERIFY(cloud->fake.waitForRequests(SiteRoute, 1, ShortCheckIntervalMs + LocalModelWait));
        QVERIFY(cloud->fake.waitForRequests(PackageRoute, 2, LocalModelWait));
        const QByteArray range = cloud->fake.requestsTo(PackageRoute).at(1).header("Range");
        // The exact offset is left open, as it depends on how much arrived before the cut; it must
        // only be a resume, not a start from zero.
        QVERIFY2(range.startsWith("bytes=") && range != "bytes=0-", range.constData());
        QTRY_VERIFY_WITH_TIMEOUT(controller.getIsEnviromentReady(), LocalModelWait);
    }

    // A package already in the folder goes straight to the digest; a wrong one is reported
    // and removed, an escaping archive is reported and kept.
    void packageInFolder_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<bool>("rightDigest");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("ready");
        // Columns are package, rightDigest, kept and ready. A good package is removed once
        // installed, a wrong digest removes it too, and only an archive refused while unpacking
        // stays.
        QTest::newRow("good") << fixturePackage() << true << false << true;
        QTest::newRow("wrong digest") << fixturePackage() << false << false << false;
        QFile hostile(TestHelpers::dataDir() + "/hostile/dotdot.zip");
        QVERIFY(hostile.open(QIODevice::ReadOnly));
        QTest::newRow("escaping entry") << hostile.readAll() << true << true << false;
    }

    void packageInFolder()
    {
        QFETCH(QByteArray, package);
        QFETCH(bool, rightDigest);
        QFETCH(bool, kept);
        QFETCH(bool, ready);
        // For the mismatch row the announced digest belongs to the bytes "other", while the real
        // package lies in the folder.
        serveLink(rightDigest ? package : QByteArray("other"));
        const QString packagePath = folder() + Base.chopped(1) + ".zip";
        TestHelpers::writeBytes(packagePath, package);
        CLocalModelController controller(options());
        QSignalSpy configing(&controller, &CLocalModelController::configingModelChanged);
        // Set only for the refused archive, because Qt Test fails a test whose expected message
        // never arrives.
        if (kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("zip: refused the archive"));
        controller.checkEnviroment();
        controller.setModelPath(folder());
        QVERIFY(startOnceLinked(controller));
        QVERIFY(controller.getConfigingModel());
        QVERIFY(!controller.downloadLMModel()); // a second click while checking
        // Two changes are the flag going on and off again. Waiting for both makes sure that the
        // check has run to its end.
        QTRY_VERIFY_WITH_TIMEOUT(configing.count() >= 2 && !controller.getConfigingModel(), LocalModelWait);
        QVERIFY(cloud->fake.requestsTo(PackageRoute).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(controller.getIsEnviromentReady(), ready, LocalModelWait);
        QCOMPARE(QFile::exists(packagePath), kept);
        // An entry climbing one level out of install/ would land here.
        QCOMPARE(QFile::exists(dir->path() + "/x"), false);
        if (ready) {
            QVERIFY(alerts.isEmpty());
        } else {
            QCOMPARE(alerts.size(), 1);
            QCOMPARE(alerts.first().title, QStringLiteral("Message"));
            QCOMPARE(alerts.first().message, QStringLiteral("file error"));
        }
    }

    void linkReplyWithErrorChangesNothing()
    {
        // A non-zero code with no data: the controller must not take a link from it.
        cloud->fake.setReply(LinkRoute, FakeReply::envelope(7, QJsonValue(), "no package"));
        CLocalModelController controller(options());
        controller.checkEnviroment();
        QVERIFY(cloud->fake.waitForRequests(LinkRoute, 1, LocalModelWait));
        // waitForRequests() only shows that the request reached the server; the pause lets the
        // reply travel back and be handled.
        QTest::qWait(100);
        controller.setModelPath(folder());
        // Expecting this message also proves the reason for the refusal: no link, rather than the
        // folder or a running check.
        QTest::ignoreMessage(QtInfoMsg, "CLocalModelController::downloadLMModel download url is empty");
        QVERIFY(!controller.downloadLMModel());
    }

    // The real script under the system python3: init first, queued requests in order,
    // one at a time, results through the delivery road.
    void serviceAnswersRequestsInOrder()
    {
        auto controller = installed();
        QVERIFY(controller);
        QVERIFY(controller->getIsEnviromentReady());
        // False means queued, not failed: the service is still starting, and both requests must be
        // delivered once it is up.
        QVERIFY(!controller->doAIGC(request("first", 35)));
        QVERIFY(!controller->doAIGC(request("second", 10, "other_canvasSnapShot_2.png")));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 2, LocalModelWait);
        QVERIFY(controller->modelIsReady());
        QCOMPARE(delivered.at(0).second.value("taskId").toString(), QStringLiteral("first"));
        QCOMPARE(delivered.at(1).second.value("taskId").toString(), QStringLiteral("second"));
        for (const auto &reply : qAsConst(delivered)) {
            QCOMPARE(reply.first, 0);
            const QImage result = reply.second.value("resultImage").value<QImage>();
            QCOMPARE(result.size(), QSize(16, 12));
            // Each channel is inverted: 255 - 10 = 245, 255 - 20 = 235 and 255 - 30 = 225. An
            // untouched snapshot would fail here.
            QCOMPARE(result.pixelColor(3, 3), QColor(245, 235, 225));
            QCOMPARE(reply.second.value("pageThumbnailFilePath"), reply.second.value("imgfile"));
            QVERIFY(QFile::exists(reply.second.value("imgfile").toString()));
        }
        // This is the result path that belongs to canvasSnapShot_1.png. The image travels inside
        // the result map, so the file must be gone, while the snapshot itself stays.
        QVERIFY(!QFile::exists(dir->filePath("localPreviewImage_1.png")));
        QVERIFY(!QFile::exists(dir->path() + "/cache/aigc.py"));
        const QList<QJsonObject> calls = generateCalls();
        QCOMPARE(calls.size(), 2);
        // The denoising percentage arrives as a fraction, 35 as 0.35. The second request asked for
        // 10, which would be 0.10 without the script's lower limit.
        QCOMPARE(calls.at(0).value("strength").toDouble(), 0.35);
        QCOMPARE(calls.at(1).value("strength").toDouble(), 0.17); // raised by the script

        // Busy: the next waits for the current one's answer.
        QVERIFY(controller->doAIGC(request("third")));
        // The third went out at once and returned true; this one finds the service occupied and is
        // queued.
        QVERIFY(!controller->doAIGC(request("fourth")));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 4, LocalModelWait);
        QCOMPARE(delivered.at(3).second.value("taskId").toString(), QStringLiteral("fourth"));
    }

    void longPromptAndStandardErrorAndStrangers()
    {
        auto controller = installed();
        QVERIFY(controller);
        QTRY_VERIFY_WITH_TIMEOUT(controller->modelIsReady(), LocalModelWait);
        // A local connection that presents a wrong token must be dropped, even though a
        // well-formed init line follows it.
        QTcpSocket stranger;
        stranger.connectToHost(QHostAddress::LocalHost, controller->servicePort());
        QVERIFY(stranger.waitForConnected(LocalModelWait));
        stranger.write("{\"token\":\"guess\"}\n{\"response\":\"init\"}\n");
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QAbstractSocket::UnconnectedState, LocalModelWait);
        // Another local user can read the child's command line: the token is not on it.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(controller->serviceProcessId()));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        // /proc separates the arguments with NUL bytes. Finding "--port" first proves that the
        // right command line was read, so the checks below are not passing on empty data.
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        QVERIFY(arguments.contains("--port"));
        // Catches a bare token as well: any argument made up only of 16 or more lower-case hex
        // digits.
        const QRegularExpression tokenLike(QStringLiteral("^[0-9a-f]{16,}$"));
        for (const QByteArray &argument : arguments) {
            QVERIFY2(!argument.contains("token"), argument.constData());
            QVERIFY2(!tokenLike.match(QString::fromLatin1(argument)).hasMatch(), argument.constData());
        }

        // Each of these characters takes three bytes in UTF-8, so the prompt is about 15000 bytes.
        // The newline inside must reach the script as part of the text and not split the request.
        const QString longPrompt = QString(5000, QChar(0x6c34)) + QStringLiteral("\nend");
        controller->doAIGC(request(longPrompt));
        // This request must end like any other, with code 0 and without costing the controller its
        // ready state or opening the setup page.
        controller->doAIGC(request("warn"));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 2, LocalModelWait);
        QCOMPARE(generateCalls().first().value("prompt").toString(), longPrompt);
        QCOMPARE(delivered.at(1).first, 0);
        QVERIFY(controller->getIsEnviromentReady());
        QVERIFY(controller->modelIsReady());
        QCOMPARE(setupPages, 0);
    }

    void killedServiceRestartsOnce()
    {
        auto controller = installed();
        QVERIFY(controller);
        QTRY_VERIFY_WITH_TIMEOUT(controller->modelIsReady(), LocalModelWait);
        const qint64 first = controller->serviceProcessId();
        QVERIFY(first > 0);
        ::kill(pid_t(first), SIGKILL);
        // Both conditions are needed: readiness alone could still belong to the killed process
        // until its end is noticed.
        QTRY_VERIFY_WITH_TIMEOUT(controller->serviceProcessId() != first && controller->modelIsReady(), LocalModelWait);
        QVERIFY(controller->getIsEnviromentReady());
        // A request answered in between does not earn another restart: the second kill below ends
        // in the setup page.
        controller->doAIGC(request("after restart"));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, LocalModelWait);
        ::kill(pid_t(controller->serviceProcessId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->getIsEnviromentReady(), LocalModelWait);
        QCOMPARE(setupPages, 1);
        QVERIFY(!controller->modelIsReady());
    }

    void resultPaths_data()
    {
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("result");
        QTest::newRow("marked") << "/d/canvasSnapShot_7.png" << "/d/localPreviewImage_7.png";
        // The mark counts only in the file name. Otherwise the suffix goes before the extension,
        // or at the end when there is none.
        QTest::newRow("mark only in folder") << "/canvasSnapShot_/a.png" << "/canvasSnapShot_/a_localPreviewImage.png";
        QTest::newRow("no suffix") << "/d/shot" << "/d/shot_localPreviewImage";
    }

    void resultPaths()
    {
        // The mapping works on the text of the path alone; none of these files exist.
        QFETCH(QString, snapshot);
        QFETCH(QString, result);
        QCOMPARE(CLocalModelController::resultPathFor(snapshot), result);
    }

    // Cloud assistance: a repeated prompt is not translated again; a failed check says so
    // and the next request still goes out.
    void cloudAssistance()
    {
        auto controller = installed(true);
        QVERIFY(controller);
        QTRY_VERIFY_WITH_TIMEOUT(controller->modelIsReady(), LocalModelWait);
        controller->doAIGC(request("hafen"));
        controller->doAIGC(request("hafen"));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 2, LocalModelWait);
        QCOMPARE(cloud->fake.requestsTo(PromptRoute).size(), 1);
        // The second call must carry the translated text too, which shows that the earlier
        // translation was reused and not just skipped.
        QCOMPARE(generateCalls().at(1).value("prompt").toString(), QStringLiteral("a quiet harbour"));

        // Only the next check fails. Of the two requests below, the first ends in an alert and the
        // second is delivered, so the total goes from 2 to 3.
        cloud->fake.queueReplies(CheckRoute, {FakeReply::json("broken", 500)});
        controller->doAIGC(request("hafen"));
        controller->doAIGC(request("hafen"));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 3, LocalModelWait);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().message, QStringLiteral("network error"));
    }

    // Lines from the service: framing and parsing.
    void serviceLines_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<int>>("replies"); // LocalServiceLines::Reply per line
        using R = LocalServiceLines::Reply;
        QTest::newRow("two in one read") << QList<QByteArray>{"{\"response\":\"init\"}\n{\"response\":\"process\"}\n"}
                                         << QList<int>{int(R::Init), int(R::Process)};
        // The closing brace does not complete a line; only the newline in the third chunk does.
        QTest::newRow("split over reads") << QList<QByteArray>{"{\"respo", "nse\":\"process\"}", "\n"}
                                          << QList<int>{int(R::Process)};
        QTest::newRow("not JSON") << QList<QByteArray>{"hello\n"} << QList<int>{int(R::Invalid)};
        QTest::newRow("no response") << QList<QByteArray>{"{\"command\":\"init\"}\n"} << QList<int>{int(R::Invalid)};
        // A JSON object with an unfamiliar response string is Other, whereas a missing or
        // non-string response is Invalid.
        QTest::newRow("unknown value") << QList<QByteArray>{"{\"response\":\"dance\"}\n"} << QList<int>{int(R::Other)};
        QTest::newRow("array") << QList<QByteArray>{"[1]\n{\"response\":1}\n"}
                               << QList<int>{int(R::Invalid), int(R::Invalid)};
        // The first chunk passes the limit without a newline. Its tail "yy" must be dropped as
        // well instead of being taken for a new line, leaving only init.
        QTest::newRow("over-long line dropped")
            << QList<QByteArray>{QByteArray(LocalServiceLines::MaxLineBytes + 10, 'x'), "yy\n{\"response\":\"init\"}\n"}
            << QList<int>{int(R::Init)};
    }

    void serviceLines()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<int>, replies);
        // One object takes all chunks of a row, since it has to hold an unfinished line between
        // calls; append() may hand back no line or several.
        LocalServiceLines lines;
        QList<int> seen;
        for (const QByteArray &chunk : chunks)
            for (const QByteArray &line : lines.append(chunk))
                seen.append(int(LocalServiceLines::parseReply(line)));
        QCOMPARE(seen, replies);
    }
};

} // namespace

// The class is defined in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestLocalModel)
#include "tst_localmodel.moc"
