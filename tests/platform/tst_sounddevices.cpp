// Without the media plug-in every sound and camera question answers as on a machine
// without the device, after one warning each.
#include "LoopbackCapture.h"
#include "MediaPlayer.h"
#include "PlatformAudioVolume.h"
#include "PlatformCamera.h"
#include "SoundLoop.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestSoundDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This program's own folder holds no plug-ins; an empty configured one hides the built one.
        QVERIFY(m_empty.isValid());
        qputenv("INKVANE_PLUGIN_DIR", QFile::encodeName(m_empty.path()));
    }

    void init() { QTest::ignoreMessage(QtWarningMsg, "plug-in: libmedia.so is missing"); }

    void silentPlayer()
    {
        QObject owner;
        MediaPlayer *player = MediaPlayer::create(&owner);
        QVERIFY(player);
        QCOMPARE(player->parent(), &owner);
        QVERIFY(!player->isAvailable());
        QSignalSpy states(player, &MediaPlayer::stateChanged);
        player->setMedia(QUrl::fromLocalFile(m_empty.filePath(QStringLiteral("a.wav"))));
        player->play();
        QCOMPARE(states.count(), 0);
        QCOMPARE(player->title(), QString());
    }

    void noCamera() { QVERIFY(!PlatformCamera::available()); }

    void noSoundLoop() { QVERIFY(!SoundLoop::create(QStringLiteral(":/data/mute.wav"))); }

    void noLoopbackCapture()
    {
        QString error;
        QVERIFY(!LoopbackCapture::openDefaultMonitor(&error));
        QVERIFY(!error.isEmpty());
    }

    void noMixer()
    {
        QCOMPARE(PlatformAudioVolume::volume(), -1);
        QTest::ignoreMessage(QtWarningMsg, "plug-in: libmedia.so is missing");
        QVERIFY(!PlatformAudioVolume::setVolume(50));
    }

private:
    QTemporaryDir m_empty;
};

QTEST_MAIN(TestSoundDevices)
#include "tst_sounddevices.moc"
