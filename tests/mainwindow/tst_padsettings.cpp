// The editing page controller's settings and hand-overs: the video encoder's argument
// text, storage sizes and clearing the cache, the permission rows, documents from the
// cloud-space page, and the file and stamp thumbnails of the grids.
#include "MainWindowFixture.h"
#include "TestHelpers.h"
#include "PsdBytes.h"

#include "CObjectListModel.h"
#include "CPadController.h"
#include "CPlatformAPI.h"
#include "CStampImageSet.h"
#include "FileUtil.h"
#include "IFramework.h"
#include "Pict2VideoCommand.h"
#include "ZipUtil.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Records what the cloud-space hand-over asks of the window.
class HandOverWindow : public InspectableWindow
{
public:
    // Both overrides and the logout hook append one formatted line here, so a test can compare the
    // order and the arguments of the calls in one list. A bool prints as 0 or 1. init() empties
    // the list before each test function and data row.
    QStringList calls;

    // Closes nothing: it records the call, runs the continuation at once and reports success.
    // Whatever the caller put behind the close, such as opening the new document, therefore lands
    // in the list right after the close entry. An empty continuation is skipped.
    bool closeDocumentThen(int index, bool toHome, std::function<void()> after) override
    {
        calls << QStringLiteral("closeDocument(%1,%2)").arg(index).arg(toHome);
        if (after)
            after();
        return true;
    }
    // Records the request without opening anything. The last two texts go in through the
    // two-argument form of arg(), which fills both places in one pass, so a percent sign in the
    // first cannot be taken for the place of the second.
    void openDocument(const QString &path, bool clear, bool showMsg, bool updateFolder, int fromType,
                      const QString &appType, const QString &baseName) override
    {
        calls << QStringLiteral("openDocument(%1,%2,%3,%4,%5,%6,%7)")
                     .arg(path)
                     .arg(clear)
                     .arg(showMsg)
                     .arg(updateFolder)
                     .arg(fromType)
                     .arg(appType, baseName);
    }
    void offLoginOrrerySystem() override { calls << QStringLiteral("offLoginOrrerySystem"); }
};

// QBuffer writes straight into the byte array, which is declared first so that it outlives the
// buffer. The buffer has to be open for writing before the image is saved into it.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Format_RGB32 carries no transparency, so the colour is opaque whatever its top byte says.
// Colours are written as 0xffRRGGBB: 0xff00ff00 is green, 0xff0000ff is blue.
QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Builds a stamp file with one picture: a zeroed header with two numbers set at bytes 24 and 28,
// the PNG, then eight closing bytes that hold the picture's offset and length. All four numbers
// are 32-bit little-endian whatever the machine's own byte order.
QByteArray stampFile(const QByteArray &png)
{
    QByteArray bytes(CStampImageSet::kHeaderSize, '\0');
    qToLittleEndian<qint32>(1, reinterpret_cast<uchar *>(bytes.data() + 24));
    qToLittleEndian<qint32>(2, reinterpret_cast<uchar *>(bytes.data() + 28));
    // Has to be read before the PNG is appended. At this point the array is just the header, so
    // the offset equals kHeaderSize, which is where the picture starts.
    const qint32 offset = bytes.size();
    bytes += png;
    QByteArray pair(8, '\0');
    qToLittleEndian<qint32>(offset, reinterpret_cast<uchar *>(pair.data()));
    qToLittleEndian<qint32>(png.size(), reinterpret_cast<uchar *>(pair.data() + 4));
    return bytes + pair;
}

// Going through QJsonDocument escapes the name and the data, so a test row can hold slashes or
// quotes and still give well-formed JSON. Rows that need broken JSON write their text by hand.
QString cloudData(const QString &name, const QString &base64)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"id", "9"}, {"name", name}, {"base64", base64}}).toJson(QJsonDocument::Compact));
}

class TestPadSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<HandOverWindow>> m_session;
    // Shared by the test functions and removed with the test object. Rows reuse names in it, such
    // as brush.bie, and overwrite what the row before left there.
    QTemporaryDir m_files;
    HandOverWindow *window() const { return m_session->window.get(); }
    CPadController *pad() const { return CVDAppInstance::GetInstance()->getPadController(); }

private slots:
    // The data folders and the QML types are prepared before the window is built. One window then
    // serves all the cases, so a case that opens documents or changes settings has to leave a
    // state the next one can start from.
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<HandOverWindow>>(true);
        window()->resize(1280, 800);
    }

    void cleanupTestCase() { m_session.reset(); }

    // Runs before each test function and each data row. The size checks add up whole folders below
    // the data folder, so one file left in any of these four would change their totals.
    void init()
    {
        window()->calls.clear();
        for (const char *folder : {"tmp", "production", "deep", ".hidden"})
            removeFolderRecursively(dataFolder() + QLatin1String(folder));
    }

    // Logs a user in, lets the platform services announce the cancelled account, and checks the
    // settings, the instance and the window. The answer is read right after the emit without
    // running the event loop, so the slots have to be connected directly.
    void cancelledAccountLogsOutEverywhere()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        // A device token and a user token are both stored, so the end of the case can tell them
        // apart: the user's own token must be empty, while getUserToken() falls back to DEVICE-1.
        setting->setSysInfoToken(QStringLiteral("DEVICE-1"));
        setting->setUserToken(QStringLiteral("USER-1"));
        setting->setUserId(42);
        setting->setUserLogon(true);
        instance->onUserLogin(true, 0, QString(), QStringLiteral("ann"), QStringLiteral("USER-1"));
        // Created after onUserLogin(), so the update a login may send is not counted. The one
        // signal expected below belongs to the logout.
        QSignalSpy lists(instance, &CVDAppInstance::updateUserMessage);
        // The platform services announce it; the editing-page controller answers.
        emit instance->getPlatformAPI()->notifyAccountCanceled();
        QVERIFY(!instance->userLogined());
        QCOMPARE(lists.size(), 1);
        QVERIFY(!setting->getUserLogon());
        QCOMPARE(setting->getUserRealToken(), QString());
        QCOMPARE(setting->getUserId(), 0);
        // What the platform services are handed is now the device's token.
        QCOMPARE(setting->getUserToken(), QStringLiteral("DEVICE-1"));
        QCOMPARE(window()->calls, QStringList{QStringLiteral("offLoginOrrerySystem")});
    }

    // The expected texts hold the arithmetic. In a fade each picture is an input lasting its
    // seconds plus the 0.5 s of the transition: 1.0 gives -t 1.5 and 2.0 gives -t 2.5. A slideshow
    // reads numbered frames at one per so many seconds, and its length is count times seconds: 3
    // pictures of 1.5 s give 4.5.
    void videoCommand_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("hardware");
        QTest::addColumn<QString>("expected");
        const QString f = QStringLiteral("/d/tmp/pict2Video/");
        QTest::newRow("fade, three pictures")
            << 3 << true << 1.0 << QString() << "Original" << false
            << " -loop 1 -r 3  -t 1.5 -i " + f + "0.jpg  -loop 1 -r 3  -t 1.5 -i " + f + "1.jpg  -loop 1 -r 3  -t 1.5 -i "
                   + f + "2.jpg  -filter_complex \"[0:v]xfade=transition=fade:duration=0.5:offset=1[v0];"
                     "[1:v]xfade=transition=fade:duration=0.5:offset=0[v1];[v0][v1]concat=n=2:v=1:a=0,format=yuv420p[v]\""
                     " -map \"[v]\" -b:v 1000k -y -pix_fmt yuv420p -c:v libx264 -r 3  -shortest  \"/o/v.mp4\"";
        // The music is the input after the pictures, and inputs count from 0: two pictures are 0
        // and 1, so the mix takes [2:a]. The path is quoted because it contains a space.
        QTest::newRow("fade with music, custom size")
            << 2 << true << 1.0 << "/m/a b.mp3" << "Custom" << false
            << " -loop 1 -r 3  -t 1.5 -i " + f + "0.jpg  -loop 1 -r 3  -t 1.5 -i " + f
                   + "1.jpg  -i \"/m/a b.mp3\" -filter_complex \"[0:v]xfade=transition=fade:duration=0.5:offset=1[v0];"
                     "[v0]concat=n=1:v=1:a=0,format=yuv420p[v];anullsrc=r=48000:cl=stereo[a0];[a0][2:a]amix=inputs=2:"
                     "duration=first[a]\" -map \"[v]\" -map \"[a]\" -b:v 1000k -y -pix_fmt yuv420p -c:v libx264 -r 3  "
                     "-shortest  -s 640x480 \"/o/v.mp4\"";
        // One picture has no partner to fade into. The text still names v0, and the joined part
        // counts zero segments, since n is the number of pictures less one.
        QTest::newRow("fade, one picture")
            << 1 << true << 2.0 << QString() << "Delay" << false
            << " -loop 1 -r 3  -t 2.5 -i " + f + "0.jpg  -filter_complex \"[0:v]xfade=transition=fade:duration=0.5:"
                   "offset=2[v0];concat=n=0:v=1:a=0,format=yuv420p[v]\" -map \"[v]\" -b:v 1000k -y -pix_fmt yuv420p "
                   "-c:v libx264 -r 3  -shortest  \"/o/v.mp4\"";
        QTest::newRow("slideshow, half seconds")
            << 3 << false << 1.5 << QString() << "Original" << false
            << "-framerate 1/1.5 -f image2 -loop 1  -i " + f + "%d.jpg  -ss 0 -t 4.5 -c:a copy -b:v 1000k -y "
                   "-pix_fmt yuv420p -c:v libx264 -r 30  -t 4.5 \"/o/v.mp4\"";
        // Covers the two switches the other slideshow row leaves off: hardware changes the encoder
        // name, and a size option other than Original or Delay adds the -s size, here for Square
        // as for Custom above.
        QTest::newRow("slideshow with music, hardware, another option")
            << 2 << false << 2.0 << "/m/s.mp3" << "Square" << true
            << "-framerate 1/2 -f image2 -loop 1  -i " + f + "%d.jpg  -i \"/m/s.mp3\" -ss 0 -t 4 -c:a copy -b:v 1000k "
                   "-y -pix_fmt yuv420p -c:v h264_mediacodec -r 30  -t 4 -s 640x480 \"/o/v.mp4\"";
        QTest::newRow("no picture") << 0 << true << 1.0 << QString() << "Custom" << false << QString();
    }

    void videoCommand()
    {
        QFETCH(int, count);
        QFETCH(bool, fade);
        QFETCH(double, seconds);
        QFETCH(QString, music);
        QFETCH(QString, option);
        QFETCH(bool, hardware);
        QFETCH(QString, expected);
        Pict2VideoCommand::Request request;
        request.count = count;
        request.frameFolder = QStringLiteral("/d/tmp/pict2Video/");
        request.output = QStringLiteral("/o/v.mp4");
        request.fade = fade;
        request.bitRate = QStringLiteral("1000k");
        request.size = QStringLiteral("640x480");
        request.seconds = seconds;
        request.music = music;
        request.sizeOption = option;
        request.hardware = hardware;
        QCOMPARE(Pict2VideoCommand::build(request), expected);
    }

    // With the window's picture list emptied there is nothing to build a video from, so the
    // controller answers with an empty command. The temporary path is still handed out, and saving
    // it answers 0, as this case has made no video there.
    void videoCommandNeedsSelectedPictures()
    {
        window()->clearTotalImages();
        QCOMPARE(pad()->getSavePict2VideoCommand("/o/v.mp4", "FadeInOut", "1000k", "800x600", 1, QString(), "Custom"),
                 QString());
        const QString path = pad()->getSavePict2VideoTempFilePath();
        QVERIFY(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/lumaroo-"));
        QVERIFY(path.endsWith(".mp4"));
        QCOMPARE(pad()->doSavePict2VideoFile(path), 0);
    }

    // The unit changes at powers of 1024, and the unit is chosen before the number is rounded:
    // 1048575 bytes are still below a megabyte, yet 1023.999 rounds to 1,024.0 kB. Plain bytes
    // show no decimal.
    void formattedSizes_data()
    {
        QTest::addColumn<qlonglong>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0LL << "0 B";
        QTest::newRow("700") << 700LL << "700 B";
        QTest::newRow("1536") << 1536LL << "1.5 kB";
        QTest::newRow("2048") << 2048LL << "2.0 kB";
        QTest::newRow("just below a megabyte") << 1048575LL << "1,024.0 kB";
        QTest::newRow("a megabyte") << 1048576LL << "1.0 M";
        QTest::newRow("2.5 M") << 2621440LL << "2.5 M";
        QTest::newRow("3 GB") << 3221225472LL << "3.0 GB";
        QTest::newRow("1 TB") << 1099511627776LL << "1.0 TB";
    }

    void formattedSizes()
    {
        QFETCH(qlonglong, size);
        QFETCH(QString, text);
        QCOMPARE(pad()->formattedDataSizeString(size), text);
    }

    // Builds a tree in which each file has a different size, so a wrong total points at the folder
    // that was counted or missed.
    void sizesFollowTheFolderRules()
    {
        const QString data = dataFolder();
        const QString outside = m_files.filePath("outside");
        TestHelpers::writeBytes(outside + "/big.bin", QByteArray(1000, 'o'));
        TestHelpers::writeBytes(data + "tmp/a.bin", QByteArray(100, 'a'));
        TestHelpers::writeBytes(data + "tmp/poster.png", QByteArray(50, 'p'));
        TestHelpers::writeBytes(data + "tmp/sub/tmp/b.bin", QByteArray(10, 'b'));
        TestHelpers::writeBytes(data + "deep/TMP/c.bin", QByteArray(5, 'c'));
        TestHelpers::writeBytes(data + ".hidden/tmp/d.bin", QByteArray(7, 'd'));
        // Two links lead to the 1000 bytes outside the data folder: one is itself named tmp, the
        // other lies inside tmp. Neither may be followed, or the total would jump by 1000. The 7
        // bytes below .hidden are left out as well.
        QVERIFY(QFile::link(outside, data + "deep/tmp"));
        QVERIFY(QFile::link(outside, data + "tmp/linked"));
        // tmp (160, its nested tmp again 10), deep/TMP 5, the poster once more 50.
        QCOMPARE(pad()->calculateCacheDataSize(), 225LL);

        // User id 0 selects the folders named 0. production/0 holds 30 + 3 = 33 bytes, and the
        // nested folder 0 is counted once more with its 3, which makes 36. The 11 bytes of user 7
        // do not belong to the sum.
        TestHelpers::writeBytes(data + "production/0/a.pvd", QByteArray(30, 'x'));
        TestHelpers::writeBytes(data + "production/0/sub/0/b.pvd", QByteArray(3, 'y'));
        TestHelpers::writeBytes(data + "production/7/c.pvd", QByteArray(11, 'z'));
        CVDAppSetting::GetInstance()->setUserId(0);
        QCOMPARE(pad()->calculateDraftDataSize(), 36LL);
        QCOMPARE(pad()->calculateDataSizeInDirectories(data + "nowhere", {"tmp"}), 0LL);

        // Clearing has to empty tmp but keep the folder itself, remove the link without touching
        // the file it leads to, leave the drafts alone, and announce the change once.
        QSignalSpy changed(pad(), &CPadController::notifyCacheSizeChanged);
        pad()->clearAppCacheData();
        QCOMPARE(changed.size(), 1);
        QVERIFY(QFileInfo(data + "tmp").isDir());
        QVERIFY(QDir(data + "tmp").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        QVERIFY(QFileInfo::exists(outside + "/big.bin"));
        // What stays is the deeper tmp folder.
        QCOMPARE(pad()->calculateCacheDataSize(), 5LL);
        QVERIFY(QFileInfo::exists(data + "production/0/a.pvd"));
    }

    // init() has removed tmp, so this is the first-run state: the size of a missing folder counts
    // as 0, and clearing creates the folder instead of failing on it.
    void clearingWithoutTmpCreatesIt()
    {
        QVERIFY(!QFileInfo::exists(dataFolder() + "tmp"));
        QCOMPARE(pad()->calculateCacheDataSize(), 0LL);
        pad()->clearAppCacheData();
        QVERIFY(QFileInfo(dataFolder() + "tmp").isDir());
    }

    // The list is refreshed twice on purpose: a refresh that appended instead of replacing would
    // give six rows, not three. The rows must also lack the two other keys, so that a view is
    // handed the description alone.
    void permissionRowsAreReplaced()
    {
        auto *list = qobject_cast<CObjectListModel *>(pad()->getKeyPermissionStatusList());
        QVERIFY(list);
        pad()->refreshKeyPermissionStatusList();
        pad()->refreshKeyPermissionStatusList();
        QCOMPARE(list->length(), 3);
        QStringList names;
        for (int i = 0; i < list->length(); ++i) {
            names << list->get(i, "permissionNameDesc").toString();
            QVERIFY(!list->get(i).contains("permissionStatus"));
            QVERIFY(!list->get(i).contains("permissionName"));
        }
        QCOMPARE(names, (QStringList{"Read user pictures", "Camera", "Record audio"}));
    }

    void cloudSpaceData_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the bytes are binary data, not text: 8 bytes of PNG
        // signature and the 4 of "body" make 12. An empty name in the rows below stands for a
        // refusal.
        const QByteArray payload("\x89PNG\r\n\x1a\nbody", 12);
        const QString b64 = QString::fromLatin1(payload.toBase64());
        QTest::newRow("data URL") << cloudData("a.png", "data:image/png;base64," + b64) << "a.png" << payload;
        QTest::newRow("marker twice")
            << cloudData("a.png", "data:x;base64," + QString::fromLatin1(QByteArray("base64,").toBase64()))
            << "a.png" << QByteArray("base64,");
        // From this row on the data is refused. A name has to be a plain file name with a
        // document's suffix, so that nothing can be written outside the cache folder, and the
        // content has to carry the base64 marker and decode.
        QTest::newRow("folder in the name") << cloudData("../x.png", "data:;base64," + b64) << QString() << QByteArray();
        QTest::newRow("absolute name") << cloudData("/etc/x.png", "data:;base64," + b64) << QString() << QByteArray();
        QTest::newRow("dot dot") << cloudData("..", "data:;base64," + b64) << QString() << QByteArray();
        QTest::newRow("no document suffix") << cloudData("run.sh", "data:;base64," + b64) << QString() << QByteArray();
        QTest::newRow("no marker") << cloudData("a.png", b64) << QString() << QByteArray();
        QTest::newRow("does not decode") << cloudData("a.png", "data:;base64,@@@@") << QString() << QByteArray();
        QTest::newRow("no data") << QStringLiteral(R"({"name":"a.png"})") << QString() << QByteArray();
        QTest::newRow("not JSON") << QStringLiteral("{name") << QString() << QByteArray();
        QTest::newRow("an array") << QStringLiteral("[1]") << QString() << QByteArray();
    }

    // The return value has to agree with both outputs. On success the path is the cache folder
    // plus the name; on refusal path and bytes stay empty, so a caller that overlooks the result
    // has nothing to write.
    void cloudSpaceData()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString cache = m_files.filePath("cache");
        QString path;
        QByteArray decoded;
        QCOMPARE(CPadController::cloudSpaceFile(json, cache, &path, &decoded), !name.isEmpty());
        QCOMPARE(path, name.isEmpty() ? QString() : cache + "/" + name);
        QCOMPARE(decoded, bytes);
    }

    // The bound is the caller's: a small one shows the rule without building the shipped 64 MB.
    void cloudSpaceDataAboveTheLimitIsRefused()
    {
        // Four base64 characters carry three bytes. 3072 / 3 * 4 = 4096 characters decode to 3072
        // bytes, which is exactly the limit and accepted; eight characters more decode to 3078 and
        // are refused. Both lengths are multiples of four, so no padding is needed.
        constexpr qint64 Limit = 3 * 1024;
        const QString atLimit = "data:;base64," + QString(int(Limit / 3 * 4), 'A');
        const QString big = "data:;base64," + QString(int(Limit / 3 * 4 + 8), 'A');
        QString path;
        QByteArray bytes;
        QVERIFY(CPadController::cloudSpaceFile(cloudData("a.png", atLimit), m_files.path(), &path, &bytes, Limit));
        QCOMPARE(bytes.size(), int(Limit));
        path.clear();
        bytes.clear();
        QVERIFY(!CPadController::cloudSpaceFile(cloudData("a.png", big), m_files.path(), &path, &bytes, Limit));
        QVERIFY(bytes.isEmpty());
    }

    void hostileCloudSpaceData_data()
    {
        QTest::addColumn<QString>("path");
        const QFileInfoList found =
            QDir(TestHelpers::dataDir() + "/hostile/cloud_space").entryInfoList({"*.json"}, QDir::Files, QDir::Name);
        // Without this check a missing or empty sample folder would simply give no rows. A new
        // sample becomes a row by being put into the folder.
        QVERIFY(!found.isEmpty());
        for (const QFileInfo &file : found)
            QTest::newRow(qPrintable(file.fileName())) << file.filePath();
    }

    void hostileCloudSpaceData()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString target;
        QByteArray bytes;
        QVERIFY(!CPadController::cloudSpaceFile(QString::fromUtf8(file.readAll()), m_files.filePath("cache"), &target,
                                                &bytes));
        QVERIFY(target.isEmpty());
        QVERIFY(bytes.isEmpty());
    }

    // The second column says whether the current document is closed first. A picture takes its
    // place, whereas a camera RAW file is opened without a close.
    void cloudSpaceDocumentReplacesTheCurrentOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("closes");
        QTest::newRow("picture") << "in.png" << true;
        QTest::newRow("camera RAW") << "shot.nef" << false;
    }

    void cloudSpaceDocumentReplacesTheCurrentOne()
    {
        QFETCH(QString, name);
        QFETCH(bool, closes);
        window()->setDocInfo({{"docName", QString()}, {"docWidth", 40}, {"docHeight", 30}, {"docRatio", 72},
                              {"docBgColor", "white"}, {"docColorSpace", 0}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(GetFramework()->getCurrentDocument());
        // Cleared after the document is made, so the list compared below holds just the calls the
        // hand-over causes.
        window()->calls.clear();
        const QByteArray bytes = encoded(solid(4, 4, 0xff00ff00), "PNG");
        emit pad()->notifyOpenCloudSpaceData(cloudData(name, "data:image/png;base64," + bytes.toBase64()));
        const QString target = CVDAppSetting::GetInstance()->getTempCachePath(false) + name;
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
        QStringList expected;
        if (closes)
            expected << "closeDocument(0,0)";
        // The numbers are the recorded arguments in order: clear is 1, showMsg and updateFolder
        // are 0, fromType is 1. The two commas at the end enclose an empty appType and are
        // followed by an empty baseName.
        expected << "openDocument(" + target + ",1,0,0,1,,)";
        QCOMPARE(window()->calls, expected);
    }

    // One request fails by its name, the other by its missing marker. For the first, both places
    // are looked at: above the cache folder, and inside it in case the folder part had been
    // stripped and the file written after all.
    void refusedCloudSpaceDataWritesNothing()
    {
        const QString cache = CVDAppSetting::GetInstance()->getTempCachePath(false);
        emit pad()->notifyOpenCloudSpaceData(cloudData("../escape.png", "data:;base64,AAAA"));
        emit pad()->notifyOpenCloudSpaceData(cloudData("plain.png", "AAAA"));
        QVERIFY(!QFileInfo::exists(cache + "../escape.png"));
        QVERIFY(!QFileInfo::exists(cache + "escape.png"));
        QVERIFY(!QFileInfo::exists(cache + "plain.png"));
        QVERIFY(window()->calls.isEmpty());
    }

    void fileThumbnails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("centre");
        // The package is made once and its bytes are reused under different names. The file is
        // read back in a scope of its own, so it is closed before the rows are added.
        QByteArray pvd;
        {
            const QString zip = m_files.filePath("made.pvd");
            QVERIFY(zipCreate(zip, {{"preview_01.png", encoded(solid(600, 300, 0xffff0000), "PNG")},
                                    {"page_01.json", "{}"}}));
            QFile file(zip);
            QVERIFY(file.open(QIODevice::ReadOnly));
            pvd = file.readAll();
        }
        // The picture in the package is 600 x 300. With autoThumbnail the longer side becomes 256,
        // giving 256 x 128, and the 80 x 80 of the query does not count. The next row has no such
        // flag: 600 x 300 fitted into 60 x 90 gives 60 x 30.
        QTest::newRow("document, automatic size")
            << "doc.pvd" << pvd << "&width=80&height=80&autoThumbnail=1" << QSize(256, 128) << qRgb(255, 0, 0);
        QTest::newRow("document, given size") << "doc.pvt" << pvd << "&width=60&height=90" << QSize(60, 30)
                                              << qRgb(255, 0, 0);
        QTest::newRow("PSD") << "layers.psd" << PsdBytes::withThumbnail(solid(160, 80, 0xff0000ff)) << "&autoThumbnail=1"
                             << QSize(256, 128) << qRgb(0, 0, 255);
        // Red and blue are swapped before the picture is stored under resource 1033. The centre
        // comes out blue only if the reader swaps them back.
        QTest::newRow("PSD with the older, BGR thumbnail")
            << "old.psd" << PsdBytes::withThumbnail(solid(160, 80, 0xff0000ff).rgbSwapped(), QSize(10, 10), 1033) << "&autoThumbnail=1"
            << QSize(256, 128) << qRgb(0, 0, 255);
        QTest::newRow("missing file") << QString() << QByteArray() << "&autoThumbnail=1" << QSize() << QRgb(0);
        QTest::newRow("no package") << "notes.pvd" << QByteArray("plain text") << "&autoThumbnail=1" << QSize()
                                    << QRgb(0);
    }

    // An empty name stands for a file that does not exist: nothing is written, and the request
    // must give a null image.
    void fileThumbnails()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, query);
        QFETCH(QSize, size);
        QFETCH(QRgb, centre);
        const QString path = m_files.filePath(name.isEmpty() ? QStringLiteral("gone.pvd") : name);
        if (!name.isEmpty())
            TestHelpers::writeBytes(path, bytes);
        const QImage thumb = window()->processFileThumbnail("vdtstamp?url=" + PlatformPaths::toFileUrl(path) + query);
        QCOMPARE(thumb.isNull(), size.isEmpty());
        if (!size.isEmpty()) {
            QCOMPARE(thumb.size(), size);
            const QColor pixel = thumb.pixelColor(size.width() / 2, size.height() / 2);
            // Red and blue may be off by up to 23 each, since an embedded thumbnail can be stored
            // with loss and is scaled as well. The expected colours are pure red or pure blue, so
            // these two channels are enough.
            QVERIFY2(qAbs(pixel.red() - qRed(centre)) < 24 && qAbs(pixel.blue() - qBlue(centre)) < 24,
                     qPrintable(pixel.name()));
        }
        // Each request used a folder of its own, gone again.
        QVERIFY(QDir(dataFolder() + "tmp").entryList({"thumb-*"}, QDir::Dirs).isEmpty());
        QVERIFY(!QFileInfo::exists(dataFolder() + "tmp/preview_01.png"));
    }

    void pdfThumbnailIsItsFirstPage()
    {
        const QString path = m_files.filePath("pages.pdf");
        {
            // The painter and the writer end with this scope, and the PDF is complete on disk just
            // then. Reading it inside the scope would find an unfinished file.
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A5));
            QPainter painter(&writer);
            painter.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::darkGreen);
            writer.newPage();
            painter.fillRect(QRect(0, 0, writer.width(), writer.height()), Qt::red);
        }
        const QImage thumb = window()->processFileThumbnail("vdtstamp?url=" + path + "&autoThumbnail=1");
        QVERIFY(!thumb.isNull());
        // A5 stands upright, so the height takes the 256 and the width stays below it. The first
        // page is green and the second red, which lets the centre pixel tell which of them was
        // drawn.
        QCOMPARE(thumb.height(), 256);
        QVERIFY(thumb.width() < 256);
        const QColor pixel = thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
        QVERIFY2(pixel.green() > pixel.red(), qPrintable(pixel.name()));
    }

    void stampThumbnails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("stamp file") << stampFile(encoded(solid(20, 20, 0xff00ff00), "PNG")) << true;
        QTest::newRow("text file") << QByteArray("just some words in a file") << false;
    }

    // Both rows write the same file name, so the suffix cannot decide the outcome: the text has to
    // be refused by its content. The 20 x 20 stamp is shown as a 256 x 256 preview.
    void stampThumbnails()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        const QString path = m_files.filePath("brush.bie");
        TestHelpers::writeBytes(path, bytes);
        const QImage preview = window()->processBiestampImage("biestamp?url=" + PlatformPaths::toFileUrl(path));
        QCOMPARE(preview.isNull(), !shown);
        if (shown)
            QCOMPARE(preview.size(), QSize(256, 256));
    }
};

} // namespace

// The test class is declared in a source file with Q_OBJECT, so the generated moc code has to be
// included after it; without that its slots and meta-object would be undefined.
QTEST_MAIN(TestPadSettings)
#include "tst_padsettings.moc"
