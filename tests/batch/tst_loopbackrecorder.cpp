/*
 * Checks the recording of system sound in three steps: the file writer on its own, the recorder
 * with no server to reach, and a full capture. The writer cases compare exact output bytes. For
 * the capture a private PulseAudio server with a silent virtual output is started, a generated
 * tone is played into it, and the recorded file is measured for length and loudness. The recorder
 * finds its server through the PULSE_SERVER variable of the process, so that has to be set before
 * the recorder is made.
 */
#include "Log.h"
#include "LoopbackAudioRecorder.h"
#include "PcmFileWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Lays the values out as raw memory in the machine's own byte order, the form in which captured
// float samples arrive.
QByteArray floats(const QList<float> &values)
{
    QByteArray bytes(values.size() * int(sizeof(float)), Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i)
        std::memcpy(bytes.data() + i * sizeof(float), &values.at(i), sizeof(float));
    return bytes;
}

// A missing file and an empty one both give an empty array.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A second of a 440 Hz tone, 16-bit stereo WAV at 48000 Hz.
QByteArray toneWave()
{
    const int rate = 48000;
    // Four bytes a frame: two channels of 16 bits, both given the same value.
    QByteArray samples(rate * 4, Qt::Uninitialized);
    for (int i = 0; i < rate; ++i) {
        const qint16 v = qint16(16000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian<qint16>(v, samples.data() + 4 * i);
        qToLittleEndian<qint16>(v, samples.data() + 4 * i + 2);
    }
    QByteArray out("RIFF");
    // These append to the output at once, so the order of the calls below is the order of the
    // header fields.
    auto le32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
    auto le16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of header remain, plus 192000 of
    // samples, which gives 192036.
    le32(36 + samples.size());
    out.append("WAVEfmt ");
    // In order: length of the format part, 1 for plain PCM, channels, rate, bytes per second,
    // bytes per frame, bits per sample.
    le32(16); le16(1); le16(2); le32(rate); le32(rate * 4); le16(4); le16(16);
    out.append("data");
    le32(samples.size());
    return out + samples;
}

} // namespace

// The system-sound recorder: its sample conversion, its idle state without a sound
// server, and a real capture from a private server.
class TestLoopbackRecorder : public QObject
{
    Q_OBJECT

private slots:
    void writerConverts_data()
    {
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray sixteen = QByteArray::fromHex("01ff7f8000100020");
        // The expected bytes fit a scale of 32767 rounded down: 0.25 gives 8191.75 and so 8191
        // (ff1f), -0.25 gives -8192 (00e0). Values out of range stop at 32767 and -32768.
        QTest::newRow("float stereo, clamped") << 8 << true << floats({0.25f, -0.25f, 1.5f, -2.0f})
                                               << QByteArray::fromHex("ff1f00e0ff7f0080");
        // -1.0 becomes -32767 (0180), one short of the lowest value, as the scale is the same on
        // both sides.
        QTest::newRow("float mono") << 4 << true << floats({1.0f, -1.0f}) << QByteArray::fromHex("ff7f0180");
        QTest::newRow("16-bit stereo") << 4 << false << sixteen << sixteen;
        QTest::newRow("16-bit mono") << 2 << false << sixteen << sixteen;
    }

    void writerConverts()
    {
        QFETCH(int, frameSize);
        QFETCH(bool, convert);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pcm"));
        PcmFileWriter writer(frameSize, convert);
        QVERIFY(writer.open(path));
        // The count is in frames, not bytes: 16 bytes of float stereo at 8 bytes a frame are 2.
        QVERIFY(writer.write(input.constData(), input.size() / frameSize));
        writer.close();
        // A write after close must report failure, and the comparison below shows that it added
        // nothing to the file.
        QVERIFY(!writer.write(input.constData(), input.size() / frameSize));
        QCOMPARE(readAll(path), expected);
    }

    void idleWithoutAServer()
    {
        QTemporaryDir dir;
        // Points at a socket that does not exist, so a sound server running on the machine cannot
        // be reached by mistake.
        qputenv("PULSE_SERVER", QFile::encodeName("unix:" + dir.filePath(QStringLiteral("nobody-here"))));
        const QString log = dir.filePath(QStringLiteral("log.txt"));
        openLog(log);
        const QString path = dir.filePath(QStringLiteral("videoexport.pcm"));
        {
            // The inner block destroys the recorder while the log is still open, so whatever it
            // logs on the way out is counted too.
            LoopbackAudioRecorder recorder;
            QVERIFY(recorder.init() != 0);
            QVERIFY(recorder.start(path) != 0);
            QVERIFY(!recorder.isCapturing());
            // Stopping a recorder that never started is not an error.
            QCOMPARE(recorder.stop(), 0);
        }
        closeLog();
        qunsetenv("PULSE_SERVER");
        // Both init and start fail, yet the message may appear only once.
        QCOMPARE(QString::fromUtf8(readAll(log)).count(QStringLiteral("not available")), 1);
        // Qt gives size 0 for a missing file as well, so this accepts either no file or an empty
        // one.
        QCOMPARE(QFileInfo(path).size(), 0);
    }

    void recordsWhatIsPlayed()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString player = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        if (daemon.isEmpty() || player.isEmpty())
            QSKIP("pulseaudio and paplay are not installed (tools/install-deps.sh)");
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Moving the home, runtime and configuration folders keeps the user's own PulseAudio
        // settings and sockets out of the test.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        QProcess server;
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // With -n no default script is loaded, so the null sink and the socket module are all the
        // server has. The idle and exit options keep it running until it is killed below.
        server.start(daemon, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=presentation"),
                              QStringLiteral("-L"),
                              QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        QVERIFY(server.waitForStarted());
        // A started process is not yet a listening one. The socket appears when the protocol
        // module has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);

        // The recorder runs inside this process and reads its environment, while the player gets
        // the same address through env.
        qputenv("PULSE_SERVER", env.value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());
        const QString wave = dir.filePath(QStringLiteral("tone.wav"));
        QFile waveFile(wave);
        QVERIFY(waveFile.open(QIODevice::WriteOnly));
        waveFile.write(toneWave());
        waveFile.close();
        const QString path = dir.filePath(QStringLiteral("videoexport.pcm"));
        {
            LoopbackAudioRecorder recorder;
            QCOMPARE(recorder.init(), 0);
            QCOMPARE(recorder.sampleRate(), 48000);
            // Recording starts before the player, so the beginning of the tone is not lost.
            QCOMPARE(recorder.start(path), 0);
            QProcess play;
            play.setProcessEnvironment(env);
            play.start(player, {wave});
            QVERIFY(play.waitForFinished(10000));
            QCOMPARE(play.exitCode(), 0);
            QCOMPARE(recorder.stop(), 0);
            QVERIFY(!recorder.isCapturing());
        }
        // By here the block above has destroyed the recorder, which therefore never outlives the
        // server it is connected to.
        qunsetenv("PULSE_SERVER");
        server.kill();
        server.waitForFinished();

        const QByteArray pcm = readAll(path);
        // The tone is 192000 bytes long. Half of it, 96000, is enough, which leaves room for
        // delays at the start and the end.
        QVERIFY2(pcm.size() >= 48000 * 4 / 2, qPrintable(QString::number(pcm.size())));
        QCOMPARE(pcm.size() % 4, 0);
        int loudest = 0;
        for (int i = 0; i + 1 < pcm.size(); i += 2)
            loudest = qMax(loudest, qAbs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
        // The tone peaks at 16000, so a quarter of that proves real sound and still allows for a
        // lower volume. An empty capture of the silent sink would stay near 0.
        QVERIFY2(loudest > 4000, qPrintable(QString::number(loudest)));
    }
};

QTEST_MAIN(TestLoopbackRecorder)
#include "tst_loopbackrecorder.moc"
