/*
 * Tests the platform layer that the rest of the program asks about version, volume, files, network
 * and dialogs. Pure calculations are checked through tables, while the parts that answer later are
 * checked with signal spies and macros that keep the event loop turning. Name lookups go through a
 * resolver installed at the start, so no test needs a real network. The question box and the
 * picker result also depend on shared singletons, the box queue and the application instance, and
 * those tests wait for them or reset them before they end.
 */
#include "CPlatformAPI.h"
#include "MessageBoxes.h"
#include "CVDAppInstance.h"
#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "PlatformAudioVolume.h"
#include "PlatformNet.h"
#include "PlatformPaths.h"

#include <QtTest>
#include <QtWidgets>

// The resolver and the application folder are set once in initTestCase and stay in force for all
// the slots after it.
class TestPlatformAPI : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void versionSpecies_data();
    void versionSpecies();
    void version();
    void volumeArithmetic_data();
    void volumeArithmetic();
    void volumeWithoutMixer();
    void albumFilters_data();
    void albumFilters();
    void imageByContent();
    void fixedAnswers();
    void keyboardEvent();
    void networkLookupDoesNotBlock();
    void questionBox();
    void deferredPickerResult();
};

void TestPlatformAPI::initTestCase()
{
    // Tests talk to loopback only: names resolve from this table, answered a turn later as
    // a real lookup would be.
    PlatformNet::setResolver([](const QString &host, const std::function<void(bool)> &done) {
        const bool known = host == QLatin1String("localhost");
        // The callback is copied into the lambda because the resolver has returned by the time the
        // timer fires.
        QTimer::singleShot(0, [done, known] { done(known); });
    });
    // Settings are read from the runtime folder named by the environment, including the host that
    // the network test expects to be "localhost".
    PlatformPaths::setApplicationDirForTesting(qEnvironmentVariable("INKVANE_RUNTIME_DIR"));
}

void TestPlatformAPI::versionSpecies_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("species");
    // The answer is the third number of the first blank-separated part that has four numbers.
    QTest::newRow("four numbers") << "1.0.1.50728" << "1";
    QTest::newRow("three numbers") << "1.0.1" << "0";
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("first four-number part") << "build 2.3 4.5.6.7 8.9.10.11" << "6";
    QTest::newRow("not a number") << "1.0.x.5" << "0";
    // A third number outside the 16-bit range gives "0", as text that is not a number does, while
    // a negative one in range is kept.
    QTest::newRow("beyond 16 bits") << "1.0.70000.1" << "0";
    QTest::newRow("negative") << "1.0.-3.1" << "-3";
    // Dropping the empty part leaves 1, 2, 3, 4, which counts as four numbers, and the third is 3.
    QTest::newRow("empty parts dropped") << "1..2.3.4" << "3";
}

void TestPlatformAPI::versionSpecies()
{
    QFETCH(QString, version);
    QFETCH(QString, species);
    QCOMPARE(CPlatformAPI::versionSpecies(version), species);
}

void TestPlatformAPI::version()
{
    CPlatformAPI api;
    QCOMPARE(api.GetAppVersion(), QString("1.0.1.50728"));
    QCOMPARE(api.getAppVersion(), api.GetAppVersion());
    QCOMPARE(api.GetAppCurrentVersion(), api.GetAppVersion());
    QCOMPARE(api.GetAppVersionSpecies(), QString("1"));
    QCOMPARE(api.getAppName(), QString("Pelloryn Image"));
    QVERIFY(api.getOsType() == "win64" || api.getOsType() == "win32");
    QCOMPARE(CPlatformAPI::defaultThemeName(), QString("dark"));
}

void TestPlatformAPI::volumeArithmetic_data()
{
    QTest::addColumn<long>("value");
    QTest::addColumn<long>("minimum");
    QTest::addColumn<long>("maximum");
    QTest::addColumn<int>("percent");
    // Percentages are cut down, not rounded: 32768 of 65535 is 50.001 and gives 50.
    QTest::newRow("half of 16 bits") << 32768L << 0L << 65535L << 50;
    QTest::newRow("full") << 65535L << 0L << 65535L << 100;
    QTest::newRow("zero") << 0L << 0L << 65535L << 0;
    // 44 of 87 is 50.57 and still gives 50, where rounding would give 51.
    QTest::newRow("alsa range") << 44L << 0L << 87L << 50;
    // The minimum is taken off first: (0 + 100) / 200 is a half.
    QTest::newRow("offset range") << 0L << -100L << 100L << 50;
}

void TestPlatformAPI::volumeArithmetic()
{
    QFETCH(long, value);
    QFETCH(long, minimum);
    QFETCH(long, maximum);
    QFETCH(int, percent);
    // Starts from a value no percentage can have, so a call that succeeded without writing its
    // result would be noticed.
    int result = -7;
    QVERIFY(PlatformAudioVolume::percentFromRaw(value, minimum, maximum, &result));
    QCOMPARE(result, percent);
    // Half of 65535 is 32767.5, cut down to 32767. Converting back gives 49, so a round trip may
    // lose one percent.
    QCOMPARE(PlatformAudioVolume::rawFromPercent(50, 0, 65535), 32767L);
    QCOMPARE(PlatformAudioVolume::rawFromPercent(100, 0, 65535), 65535L);
    QCOMPARE(PlatformAudioVolume::rawFromPercent(50, -100, 100), 0L);
    // An empty range is a failed query.
    QVERIFY(!PlatformAudioVolume::percentFromRaw(5, 10, 10, &result));
}

void TestPlatformAPI::volumeWithoutMixer()
{
    CPlatformAPI api;
    const int volume = api.GetVolumeValue();
    // Accepts machines with and without a mixer; -1 means that none could be read.
    QVERIFY(volume == -1 || (volume >= 0 && volume <= 100));
    QCOMPARE(api.GetVolumeValueEx(), volume);
    // Setting is tried only where there is no mixer and must then fail. The test thus never
    // changes the volume of the machine it runs on.
    if (volume == -1)
        QVERIFY(!api.SetVolumeValue(50));
}

void TestPlatformAPI::albumFilters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("filter");
    QTest::newRow("video") << 1 << "Video Files (*.mp4)";
    QTest::newRow("audio") << 2 << "Audio Files (*.mp3 *.wav *.wma)";
    QTest::newRow("apps") << 3 << "App Files (*.msi *.apk)";
    QTest::newRow("image and video") << 4 << "Image/Video Files (*.jpg *.jpeg *.png *.bmp *.gif *.mp4)";
    // Types outside 1 to 4 fall back to the image filter; 0 and 7 stand for both sides of that
    // range.
    QTest::newRow("0") << 0 << "Image Files (*.jpg *.jpeg *.png *.bmp *.gif)";
    QTest::newRow("7") << 7 << "Image Files (*.jpg *.jpeg *.png *.bmp *.gif)";
}

void TestPlatformAPI::albumFilters()
{
    QFETCH(int, type);
    QFETCH(QString, filter);
    QCOMPARE(CPlatformAPI::albumFilter(type), filter);
    // Every pattern is its own blank-separated entry of the dialog's filter.
    const QString patterns = filter.section('(', 1).chopped(1);
    // For type 1 the part after the opening bracket, less the closing one, is "*.mp4". A comma
    // between patterns would become part of a pattern and match no file.
    QVERIFY(!patterns.contains(','));
}

void TestPlatformAPI::imageByContent()
{
    QTemporaryDir dir;
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // A PNG stored under a JPEG name still loads: the content decides.
    QVERIFY(image.save(dir.filePath("picture.jpg"), "PNG"));
    CPlatformAPI api;
    QCOMPARE(api.getQImageByFilePath(dir.filePath("picture.jpg")).size(), QSize(4, 3));
    QVERIFY(api.getQImageByFilePath(dir.filePath("missing.png")).isNull());
    QVERIFY(api.getSdcardPath().startsWith('/'));
    // The path must begin with exactly one slash, so a prefix joined to an absolute path may not
    // double it.
    QVERIFY(!api.getSdcardPath().startsWith("//"));
    QVERIFY(api.getSdcardPath().endsWith(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
}

void TestPlatformAPI::fixedAnswers()
{
    CPlatformAPI api;
    // Two rounds show that the answers do not depend on an earlier call.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(api.getStatusBarHeight(), 0.0f);
        QVERIFY(api.checkStoragePermission());
        QCOMPARE(api.getLanguageCode(), QString("en_US"));
        QCOMPARE(api.fetchChannelCode(), QString("000"));
        QCOMPARE(api.getReceiveAccount(), QString("--"));
    }
    QVERIFY(api.generateQrCode("text", 100).isNull());
    QVERIFY(api.getQImageByPath("/tmp/x.png", QSize(10, 10)).isNull());
    api.setUploadPending(true);
    QVERIFY(api.uploadPending());
}

void TestPlatformAPI::keyboardEvent()
{
    CPlatformAPI api;
    QSignalSpy spy(&api, &CPlatformAPI::keyboardVisibleChanged);
    api.NotifyKBEvent(300);
    api.NotifyKBEvent(0);
    QCOMPARE(spy.count(), 2);
    // A height above 0 means the keyboard is visible, and 0 means it is hidden; the height is
    // passed on with the flag.
    QCOMPARE(spy.at(0), (QVariantList{true, 300}));
    QCOMPARE(spy.at(1), (QVariantList{false, 0}));
}

void TestPlatformAPI::networkLookupDoesNotBlock()
{
    CPlatformAPI api;
    // The settings name "localhost": the background lookup soon answers true.
    QTRY_VERIFY(api.networkIsOK());

    PlatformNet net;
    QSignalSpy spy(&net, &PlatformNet::lookupFinished);
    net.startLookup("no-such-host.invalid");
    QVERIFY(net.isLookupPending());
    QVERIFY(!net.lastResult());
    net.startLookup("localhost"); // one lookup at a time: this one is not started
    // One signal with the result false shows that the first host was looked up; had the second
    // call replaced it, the known name would have answered true.
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toBool(), false);
    net.startLookup("localhost");
    QVERIFY(spy.wait(10000));
    QVERIFY(net.lastResult());
    // An empty host starts no lookup and puts the last result back to false, after the true just
    // before.
    net.startLookup(QString());
    QVERIFY(!net.isLookupPending());
    QVERIFY(!net.lastResult());

    // A lookup still running when its owner goes answers nobody.
    auto *gone = new PlatformNet;
    // The resolver still holds its callback when the object is deleted. The short wait lets that
    // late answer arrive, and it must not touch the deleted object.
    gone->startLookup("localhost");
    delete gone;
    QTest::qWait(10);
}

void TestPlatformAPI::questionBox()
{
    CPlatformAPI api;
    // Closing with no question open must do nothing.
    api.closeQuestionBox();
    // Registered beforehand because showQuestionBox does not return until the box is answered.
    MessageBoxes::onNextBox([](CVDMsgBox *question) {
        QCOMPARE(question->text(), QString("Sure?"));
        QTest::mouseClick(question->findChild<QPushButton *>("primaryButton"), Qt::LeftButton);
    });
    QCOMPARE(api.showQuestionBox("Title", "Sure?", 0), int(QMessageBox::Yes));
    MessageBoxes::onNextBox(
        [](CVDMsgBox *box) { QTest::mouseClick(box->findChild<QPushButton *>("secondaryButton"), Qt::LeftButton); });
    QCOMPARE(api.showQuestionBox("Title", "Sure?", 0), int(QMessageBox::No));
    // Closing the question from code ends the blocked call with Cancel, so the caller does not
    // take it for a No.
    QTimer::singleShot(0, &api, &CPlatformAPI::closeQuestionBox);
    QCOMPARE(api.showQuestionBox("Title", "Sure?", 0), int(QMessageBox::Cancel));
    // The queue may need another turn of the event loop to finish with the last box; waiting keeps
    // it from reaching into the next test.
    QTRY_VERIFY(!CVDMsgBoxQueue::instance()->isShowing());
}

void TestPlatformAPI::deferredPickerResult()
{
    CPlatformAPI api;
    QSignalSpy album(&api, &CPlatformAPI::OnGetAlbumImage);
    QSignalSpy camera(&api, &CPlatformAPI::OnGetCameraImage);
    // No main window in front: the timer keeps waiting and nothing is emitted.
    api.setPendingResult(2, "/pictures/a.png");
    // Long enough for the waiting timer to have had its chance; the result must be held back, not
    // dropped.
    QTest::qWait(700);
    QCOMPARE(album.count(), 0);

    QWidget window;
    window.show();
    window.activateWindow();
    // Once a main window is registered and active, the held result is delivered. Kind 2 goes to
    // the album signal only.
    CVDAppInstance::GetInstance()->setMainWindow(&window);
    QTRY_COMPARE(album.count(), 1);
    QCOMPARE(album.first().first().toString(), QString("/pictures/a.png"));
    QCOMPARE(camera.count(), 0);
    // The application instance outlives this function while the window is a local, so the pointer
    // is cleared before the window is destroyed.
    CVDAppInstance::GetInstance()->setMainWindow(nullptr);
}

QTEST_MAIN(TestPlatformAPI)
#include "tst_platformapi.moc"
