/*
 * Turns lists of pictures into video clips and checks the frames chosen, the encoded file and the
 * messages sent on the way. The first test calls videoFrames directly, while the others send a map
 * from videoRequest through a RecordingHost, which holds the source pictures and records messages
 * and progress. The run returns true for success, refusal and abort alike, so the last message is
 * what tells them apart. Finished clips are opened again with probe to compare size, rate, length
 * and sound with the request.
 */
#include "BatchTestSupport.h"
#include "CImageKindsCallback.h"
#include "Framework.h"
#include "IFramework.h"
#include "TestHelpers.h"
#include "PsdBytes.h"
#include "VideoProbe.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// A second of 16-bit mono PCM at 8 kHz.
QByteArray wave()
{
    const int rate = 8000;
    QByteArray samples(rate * 2, '\0');
    // A sawtooth that repeats every 40 samples, which is 200 Hz at this rate. Values run from -20
    // × 800 = -16000 to 19 × 800 = 15200 and so fit in 16 bits.
    for (int i = 0; i < rate; ++i)
        qToLittleEndian<qint16>(qint16((i % 40 - 20) * 800), samples.data() + 2 * i);
    QByteArray out("RIFF");
    // The length is passed to append because these numbers contain zero bytes, which would
    // otherwise end the text early.
    auto le32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto le16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus 16000 bytes of samples.
    le32(36 + samples.size());
    out.append("WAVEfmt ");
    le32(16); le16(1); le16(1); le32(rate); le32(rate * 2); le16(2); le16(16);
    out.append("data");
    le32(samples.size());
    return out + samples;
}

// Entries in more replace the defaults, since they are inserted last. With time at 1, each picture
// is shown for one second.
QVariantMap videoRequest(const QString &destDir, const QVariantMap &more)
{
    QVariantMap m{{QStringLiteral("cmdType"), QStringLiteral("BatchPic2Video")},
                  {QStringLiteral("filename"), QStringLiteral("clip")},
                  {QStringLiteral("destDir"), destDir},
                  {QStringLiteral("time"), 1},
                  {QStringLiteral("bitRateIndex"), 2},
                  {QStringLiteral("resolution"), QStringLiteral("640*480")}};
    for (auto it = more.begin(); it != more.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

} // namespace

// Frames, the encoded file and the messages of a pictures-to-video run.
class TestBatchVideo : public QObject
{
    Q_OBJECT

private slots:
    void framesFromSources();
    void encodes_data();
    void encodes();
    void refusalsAndCancel();
};

void TestBatchVideo::framesFromSources()
{
    QTemporaryDir src, frames;
    const QString a = writePicture(src.filePath(QStringLiteral("a.jpg")), 40, 30);
    const QString psd = src.filePath(QStringLiteral("b.psd"));
    TestHelpers::writeBytes(psd, PsdBytes::composite({0, 0, 255, 255}, 40, 20, 8, 3, 0));
    const QString c = writePicture(src.filePath(QStringLiteral("c.png")), 40, 30);
    // Starts as true so that the check below proves videoFrames has cleared it.
    bool failed = true;
    const QString folder = frames.path() + QLatin1Char('/');
    // Pictures in common formats are used where they lie, and only the PSD is converted into the
    // folder. The number in psd_1.jpg is its position in the list, counted from 0.
    QCOMPARE(CBatchProcess::videoFrames({a, psd, c}, folder, &failed),
             (QStringList{a, folder + QStringLiteral("psd_1.jpg"), c}));
    QVERIFY(!failed);
    QCOMPARE(pictureSize(folder + QStringLiteral("psd_1.jpg")), QSize(40, 20));

    // A file whose stored flattened picture is a white placeholder: the frame is its layers.
    CImageKindsCallback callback;
    // The guard is declared after callback and so is destroyed before it: the framework is
    // released while the callback still exists, also when a check ends the test early.
    CreateFramework(0)->setCallback(&callback);
    const auto release = qScopeGuard([] { ReleaseFramework(); });
    const QString placeholder = src.filePath(QStringLiteral("placeholder.psd"));
    QVERIFY(QFile::copy(qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/psd/merged-placeholder.psd"), placeholder));
    QCOMPARE(CBatchProcess::videoFrames({placeholder}, folder, &failed), QStringList{folder + QStringLiteral("psd_0.jpg")});
    QVERIFY(!failed);
    // The top left is the red layer (230, 26, 26), kept within the JPEG's error.
    const QColor corner = QImage(folder + QStringLiteral("psd_0.jpg")).pixelColor(1, 1);
    // A white placeholder would fail here, as its red is 25 away from 230 and its green 229 away
    // from 26.
    QVERIFY2(qAbs(corner.red() - 230) < 12 && qAbs(corner.green() - 26) < 12 && qAbs(corner.blue() - 26) < 12,
             qPrintable(corner.name()));
}

void TestBatchVideo::encodes_data()
{
    QTest::addColumn<bool>("music");
    QTest::newRow("silent") << false;
    QTest::newRow("music") << true;
}

void TestBatchVideo::encodes()
{
    QFETCH(bool, music);
    QTemporaryDir src, dest;
    RecordingHost host;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        host.images << writePicture(src.filePath(QLatin1String(name)), 120, 90);
    QVariantMap more{{QStringLiteral("specialEffect"), 1}};
    if (music) {
        TestHelpers::writeBytes(src.filePath(QStringLiteral("tune.wav")), wave());
        more.insert(QStringLiteral("musicPath"), src.filePath(QStringLiteral("tune.wav")));
    }
    QVERIFY(host.run(videoRequest(dest.path(), more)));
    QCOMPARE(host.messages().last(), QStringLiteral("message Compose video success:"));
    // Three pictures of one second at 25 frames per second make 75 frames, and progress counts
    // frames rather than pictures.
    QCOMPARE(host.progressEvents().last(), QStringLiteral("progress 75 75"));
    const VideoInfo info = probe(dest.filePath(QStringLiteral("clip.mp4")));
    QCOMPARE(info.size, QSize(640, 480));
    QCOMPARE(qRound(info.fps), 25);
    // The length follows the pictures, 3 × 1 second, even though the tune lasts only one second.
    QVERIFY2(qAbs(info.seconds - 3.0) < 0.2, qPrintable(QString::number(info.seconds)));
    QCOMPARE(info.audio, music);
}

void TestBatchVideo::refusalsAndCancel()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    host.images << writePicture(src.filePath(QStringLiteral("a.jpg")), 64, 48)
                << writePicture(src.filePath(QStringLiteral("b.jpg")), 64, 48);

    QVERIFY(host.run(videoRequest(dest.path(), {{QStringLiteral("resolution"), QStringLiteral("5000*100")}})));
    QCOMPARE(host.messages().last(), QStringLiteral("message Resolution is too big, please choose resolution in list."));

    QSignalSpy open(CBatchProcess::GetInstance(), &CBatchProcess::notifyShowOpenMessage);
    // With isAIGC set, success is also reported by a signal that carries the message and the
    // destination folder.
    QVERIFY(host.run(videoRequest(dest.path(), {{QStringLiteral("isAIGC"), true}, {QStringLiteral("time"), 0.1},
                                               {QStringLiteral("filename"), QStringLiteral("ai")}})));
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().at(0).toString(), QStringLiteral("Compose video success:"));
    QCOMPARE(open.first().at(1).toString(), dest.path());

    // Stops the run from inside its own progress report, once a frame is done but before the last.
    // It is set only now because it would have stopped the encode above as well.
    host.onProgress = [](float value, int total) {
        if (value >= 1 && value < total)
            CBatchProcess::GetInstance()->stopRunning();
    };
    QVERIFY(host.run(videoRequest(dest.path(), {{QStringLiteral("filename"), QStringLiteral("stopped")}})));
    QCOMPARE(host.messages().last(), QStringLiteral("message Batch process aborted!"));
    // An aborted run must not leave a partly written clip behind.
    QVERIFY(!QFileInfo::exists(dest.filePath(QStringLiteral("stopped.mp4"))));
}

QTEST_MAIN(TestBatchVideo)
#include "tst_batchvideo.moc"
