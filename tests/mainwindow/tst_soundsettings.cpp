// The sound panel's controller over a selected sound object: time texts, fades, the
// write-through to the object, the cut preview driven through its player slots, and the
// sound material analysis queue.
#include "MainWindowFixture.h"

#include "CSoundObject.h"
#include "CVDRootObject.h"
#include "CVDSoundController.h"
#include "CVDSoundMaterial.h"
#include "CVdCallback.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "MediaFixtures.h"
#include "MediaPlayer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Opens loadSelectedSound to the tests, so that selectSound can fill the controller directly.
class SoundWindow : public InspectableWindow
{
public:
    using CVDMainWindow::loadSelectedSound;
};

// Reads a setting from the object's own JSON and not from the controller, so a test can tell what
// was written through from what stayed in the panel. An id that is not listed gives an invalid
// QVariant, which toInt() turns into 0 and toBool() into false.
QVariant objectSetting(CVDRootObject *object, const QString &id)
{
    QString json;
    object->GetSettingJson(json);
    const QJsonArray list = QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("settings")).toArray();
    for (const QJsonValue &entry : list) {
        if (entry.toObject().value(QStringLiteral("id")).toString() == id)
            return entry.toObject().value(QStringLiteral("value")).toVariant();
    }
    return QVariant();
}

bool mediaServicePresent()
{
    // The probe has no parent, so the unique_ptr is its sole owner and deletes it on return.
    const std::unique_ptr<MediaPlayer> probe(MediaPlayer::create(nullptr));
    return probe->isAvailable();
}

// The media back end reports a missing sound server or file in warnings of its own; while
// one of these lives they are dropped, every other message goes on as before.
class MediaBackendQuiet
{
public:
    // One instance may live at a time: a second would store handle itself as the previous handler
    // and then forward messages to itself without end.
    MediaBackendQuiet() { s_previous = qInstallMessageHandler(&MediaBackendQuiet::handle); }
    ~MediaBackendQuiet() { qInstallMessageHandler(s_previous); }

private:
    // Static because Qt takes a plain function pointer, which is also why the previous handler is
    // kept in a static member.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        static const QStringList backend{QStringLiteral("GStreamer"), QStringLiteral("Failed to connect"),
                                         QStringLiteral("Resource not found"), QStringLiteral("Could not open")};
        for (const QString &word : backend) {
            if (message.contains(word))
                return;
        }
        s_previous(type, context, message);
    }
    static QtMessageHandler s_previous;
};
QtMessageHandler MediaBackendQuiet::s_previous = nullptr;

// Plays at once and stops when the sound reaches its end, with no device behind it.
class StandInPlayer : public MediaPlayer
{
public:
    using MediaPlayer::MediaPlayer;
    bool isAvailable() const override { return true; }
    // The signal is emitted inside the call, so the tests can check the new state at once without
    // waiting for an event loop.
    void play() override { emit stateChanged(PlayingState); }
    void stop() override { emit stateChanged(StoppedState); }
    // Emits the same signal as stop(), but without a call from the object, as when a sound runs
    // out.
    void reachEnd() { emit stateChanged(StoppedState); }
};

// The window and callback are made once and kept for the whole run, while each test gets a new
// temporary folder and a new document. Tests that need a sound call selectSound first, which sets
// m_sound; the pointer is not deleted here and is not used after its document is closed.
class TestSoundSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<BasicWindowSession<SoundWindow>> m_session;
    std::unique_ptr<CVdCallback> m_callback;
    std::unique_ptr<QTemporaryDir> m_dir;
    CVDRootObject *m_sound = nullptr;

    SoundWindow *window() const { return m_session->window.get(); }
    CVDSoundController *controller() const { return window()->soundController(); }

    // The file is closed, and so flushed, when the function returns, before a sound object reads
    // it.
    QString wavFile(const QString &name, int milliseconds)
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(makeWav(milliseconds));
        return path;
    }

    // A selected sound of 10 s with a 4 s fade-out, read into the controller.
    void selectSound(const QVariantMap &extra = {})
    {
        IVdPage *page = window()->GetCurrentPage();
        m_sound = GetFramework()->createObject(ObjectType::Sound, -1, true, page);
        QVERIFY(m_sound->loadFromFile(wavFile(QStringLiteral("tone.wav"), 10000)));
        QJsonArray settings{QJsonObject{{"id", "idFadeOut"}, {"value", 4000}}};
        // Entries from extra follow the default, so a test can send a second idFadeOut, as
        // previewPlaysTheCut does with 0.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            settings.append(QJsonObject{{"id", it.key()}, {"value", QJsonValue::fromVariant(it.value())}});
        QVERIFY(m_sound->SetSettingJson(
            QString::fromUtf8(QJsonDocument(QJsonObject{{"settings", settings}}).toJson()), false, true));
        page->addObject(m_sound, QPointF(10, 10), true, false);
        // Comes last because the controller takes its values from the object, which must have its
        // file and settings by then.
        window()->loadSelectedSound(m_sound);
    }

private slots:
    void initTestCase()
    {
        // HOME is redirected before the application folders are prepared, so paths derived from it
        // lie in the temporary folder.
        qputenv("HOME", m_home.path().toUtf8());
        prepareApplicationFolders();
        registerQmlTypes();
    }

    // One window serves every row, its documents closed between them.
    void init()
    {
        // Replacing the pointer also deletes the previous test's folder and its sound files.
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_session) {
            m_session = std::make_unique<BasicWindowSession<SoundWindow>>(true);
            m_callback = std::make_unique<CVdCallback>();
            GetFramework()->setCallback(m_callback.get());
        }
        window()->setDocInfo({{"docWidth", 640}, {"docHeight", 480}, {"docRatio", 300}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        // The tests call through controller() without a check, so a missing one has to stop them
        // here.
        QVERIFY(controller());
    }

    void cleanup() { closeEveryDocument(*window()); }

    void cleanupTestCase()
    {
        // The window goes first, while the callback handed to the framework still exists.
        m_session.reset();
        m_callback.reset();
        QDir(userDataPath()).removeRecursively();
    }

    // A selected sound that starts and stops by itself reports its state to the panel,
    // never as the settings JSON of another event.
    void aSoundThatEndsByItselfReachesThePanel()
    {
        // A variable that is not set gives a null array, which differs from an empty one. The
        // guard below uses this to choose between unsetting the variable and restoring it.
        const QByteArray pulse = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent"); // an output is present to the object
        // The maker must be in place before selectSound, so that the player the sound gets is a
        // StandInPlayer.
        const MediaPlayer::Entry previous =
            MediaPlayer::setMaker([](QObject *parent) -> MediaPlayer * { return new StandInPlayer(parent); });
        // A failing QVERIFY returns from the test at once; the guard puts the maker and the
        // variable back on that path too.
        const auto restore = qScopeGuard([&] {
            MediaPlayer::setMaker(previous);
            pulse.isNull() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", pulse);
        });
        selectSound();
        window()->GetCurrentPage()->setSelection({m_sound});
        QVERIFY(!controller()->isPlaying());
        QSignalSpy playing(controller(), &CVDSoundController::isPlayingChanged);

        QByteArray start;
        // The attribute travels as a serialised bool: one stream writes true into the array and a
        // second one reads it for SetAttribute.
        QDataStream(&start, QIODevice::WriteOnly) << true;
        QDataStream in(start);
        QVERIFY(m_sound->SetAttribute(CSoundObject::kPlayAttribute, in, false));
        QVERIFY(controller()->isPlaying());
        // StandInPlayer declares no Q_OBJECT, so the search goes by the meta object it inherits.
        // The maker above is what ensures that the player found has this type.
        auto *player = dynamic_cast<CSoundObject *>(m_sound)->findChild<StandInPlayer *>();
        QVERIFY(player);
        player->reachEnd();
        QVERIFY(!controller()->isPlaying());
        // One change for the start and one for the end are required; further signals are allowed.
        QVERIFY(playing.size() >= 2);
    }

    void timeTexts_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<bool>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero with minutes") << 0 << true << true << "00:00.00";
        QTest::newRow("zero without") << 0 << true << false << "00.00";
        // 65432 ms is 1 minute, 5 seconds and 432 ms, shown as 43 hundredths.
        QTest::newRow("a minute on") << 65432 << true << true << "01:05.43";
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The hours appear by themselves once
        // there are any.
        QTest::newRow("an hour on") << 3725000 << false << true << "01:02:05";
    }
    void timeTexts()
    {
        QFETCH(int, ms);
        QFETCH(bool, hundredths);
        QFETCH(bool, minutes);
        QFETCH(QString, text);
        QCOMPARE(CVDSoundController::formatTime(ms, hundredths, minutes), text);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("seconds") << "5" << 5000 << "5.00";
        // The minutes are zero and are dropped from the rewritten text: 7 s and 25 hundredths give
        // 7250 ms and 07.25.
        QTest::newRow("minutes and hundredths") << "0:07.25" << 7250 << "07.25";
        // The digits after the point are a count of hundredths, not a decimal fraction: 5
        // hundredths are 50 ms, so the result is 1050 and not 1500.
        QTest::newRow("point counts hundredths") << "1.5" << 1050 << "1.5";
        QTest::newRow("zero") << "0:00.00" << 0 << "00:00";
        // Text without a number counts as 0 but is still rewritten with the added hundredths.
        QTest::newRow("not a number") << "x" << 0 << "x.00";
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(int, ms);
        QFETCH(QString, normalised);
        // parseTime also rewrites the text passed to it, so the call must come before the
        // comparison of the text.
        QCOMPARE(CVDSoundController::parseTime(text), ms);
        QCOMPARE(text, normalised);
    }

    void fades()
    {
        selectSound();
        QCOMPARE(controller()->totalDuration(), 10000);
        // The two fades may not overlap: 10000 ms less the fade-out of 4000 leaves 6000, so 8
        // seconds are cut to that.
        controller()->setFadeIn(QStringLiteral("8"));
        QCOMPARE(controller()->setting(QStringLiteral("idFadeIn")).toInt(), 6000);
        QCOMPARE(controller()->fadeIn(), QStringLiteral("06.00"));
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idFadeIn")).toInt(), 6000);
        controller()->setFadeIn(QStringLiteral("5.90"));
        QCOMPARE(controller()->setting(QStringLiteral("idFadeIn")).toInt(), 5900);
        // One step is 250 ms, as the fade-out below shows with 4000 to 3750. Here 5900 + 250 would
        // be 6150, so the limit of 6000 applies again.
        controller()->doFade(true, true);
        QCOMPARE(controller()->setting(QStringLiteral("idFadeIn")).toInt(), 6000);
        // The step stays in the panel.
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idFadeIn")).toInt(), 5900);
        controller()->doFade(false, false);
        QCOMPARE(controller()->setting(QStringLiteral("idFadeOut")).toInt(), 3750);
    }

    void writesReachTheObject()
    {
        selectSound({{"idMute", true}});
        QVERIFY(controller()->muted());
        QSignalSpy muted(controller(), &CVDSoundController::mutedChanged);
        // Setting a volume also lifts the mute, with a single signal, and both values must reach
        // the object.
        controller()->setVolume(40);
        QCOMPARE(muted.count(), 1);
        QVERIFY(!controller()->muted());
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idVolume")).toInt(), 40);
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idMute")).toBool(), false);

        controller()->setBackgroundSound(true);
        // The document has one page, so a range of 3 is not kept: the panel and the object both
        // hold 0.
        controller()->setPlayRange(3);
        QCOMPARE(controller()->playRange(), 0);
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idPlayRange")).toInt(), 0);
        QCOMPARE(controller()->maxPage(), 1);
    }

    void aQuotedTitleStaysJson()
    {
        // Quotes, braces and a backslash would break settings JSON that was joined from plain
        // strings. The title must come through the load and the later writes unchanged.
        selectSound({{"idMetaData", "Say \"hi\", {then} \\ go"}});
        QCOMPARE(controller()->metaData(), QStringLiteral("Say \"hi\", {then} \\ go"));
        controller()->setRepeat(true);
        controller()->confirmCutting();
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idRepeat")).toBool(), true);
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idMetaData")).toString(),
                 QStringLiteral("Say \"hi\", {then} \\ go"));
    }

    void badSettingsChangeNothing_data()
    {
        QTest::addColumn<QString>("json");
        // The rows are a list cut off in the middle, a number where the list belongs, and no text
        // at all.
        QTest::newRow("not json") << "{\"settings\":[{\"id\":\"idVolume\",\"value\":\"5\"";
        QTest::newRow("no list") << "{\"settings\":7}";
        QTest::newRow("empty") << "";
    }
    void badSettingsChangeNothing()
    {
        QFETCH(QString, json);
        selectSound();
        // The volume is read first because selectSound sets none; the test needs it unchanged,
        // whatever it is.
        const int volume = controller()->volume();
        QVERIFY(!controller()->loadSettings(json));
        QCOMPARE(controller()->volume(), volume);
        QCOMPARE(controller()->totalDuration(), 10000);
    }

    void cutTexts()
    {
        selectSound();
        controller()->soundCutting();
        // The dialog is closed straight away; the cut positions stay in the controller and are
        // tested from there.
        window()->closeDialog(QStringLiteral("VdSoundCutting.qml"));
        QCOMPARE(controller()->cuttingStart(), QStringLiteral("00:00.00"));
        QCOMPARE(controller()->cuttingStop(), QStringLiteral("10.00"));
        QCOMPARE(controller()->cuttingDuration(), QStringLiteral("10.00"));
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idIsCutting")).toBool(), true);

        QSignalSpy stopText(controller(), &CVDSoundController::cuttingStopChanged);
        QSignalSpy stopPos(controller(), &CVDSoundController::cuttingStopPosChanged);
        // 12 s lies beyond the 10 s sound and 0 is not after the start, so both are refused. The
        // text signal still fires, which lets a bound field return to the held value, while the
        // position signal does not.
        controller()->setCuttingStop(QStringLiteral("12"));
        controller()->setCuttingStop(QStringLiteral("0"));
        QCOMPARE(stopText.count(), 2);
        QCOMPARE(stopPos.count(), 0);
        QCOMPARE(controller()->cuttingStopPos(), 10000);
        controller()->setCuttingStop(QStringLiteral("0:08.50"));
        QCOMPARE(controller()->cuttingStopPos(), 8500);
        QCOMPARE(controller()->cuttingStop(), QStringLiteral("08.50"));
        controller()->setCuttingStart(QStringLiteral("2"));
        QCOMPARE(controller()->cuttingStartPos(), 2000);
        // 8500 less 2000 leaves 6500 ms, shown as 06.50.
        QCOMPARE(controller()->cuttingDuration(), QStringLiteral("06.50"));
        // 9 s lies behind the stop at 8.5 s, so the start stays at 2000.
        controller()->setCuttingStart(QStringLiteral("9"));
        QCOMPARE(controller()->cuttingStartPos(), 2000);
        // Confirming writes the start and stop positions to the object as milliseconds.
        controller()->confirmCutting();
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idCutStart")).toInt(), 2000);
        QCOMPARE(objectSetting(m_sound, QStringLiteral("idCutStop")).toInt(), 8500);
    }

    void previewPlaysTheCut_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::newRow("once") << false;
        QTest::newRow("repeating") << true;
    }
    void previewPlaysTheCut()
    {
        QFETCH(bool, repeat);
        selectSound({{"idCutStart", 1000}, {"idCutStop", 3000}, {"idFadeIn", 500}, {"idFadeOut", 0},
                     {"idVolume", 80}, {"idRepeat", repeat}});
        controller()->soundCutting();
        window()->closeDialog(QStringLiteral("VdSoundCutting.qml"));
        // The player's slots are called by hand with chosen states and positions, so no sound
        // output or timing is involved.
        controller()->onStateChanged(MediaPlayer::PlayingState);
        QVERIFY(controller()->cuttingPlaying());
        // The fade-in counts from the start of the cut: 1250 is 250 ms into a fade of 500, so half
        // of the volume 80 is expected.
        controller()->onPositionChanged(1250);
        QCOMPARE(controller()->previewVolume(), 40);
        QCOMPARE(controller()->cuttingCurrentPosition(), 1250);
        // 1000 ms into the cut the fade-in is over, and with a fade-out of 0 the full volume
        // holds.
        controller()->onPositionChanged(2000);
        QCOMPARE(controller()->previewVolume(), 80);
        // 3010 is just past the stop at 3000, so the position returns to the start at 1000.
        // Playing goes on only when the sound repeats.
        controller()->onPositionChanged(3010);
        QCOMPARE(controller()->cuttingCurrentPosition(), 1000);
        QCOMPARE(controller()->cuttingPlaying(), repeat);
    }

    void analysisQueue()
    {
        if (!mediaServicePresent())
            QSKIP("no media service: the analysis needs a working player");
        MediaBackendQuiet quiet;
        CVDSoundMaterial material;
        QSignalSpy results(&material, &CVDSoundMaterial::analizedResult);
        material.addSoundToAnalized(wavFile(QStringLiteral("first.wav"), 1000), 4);
        material.addSoundToAnalized(wavFile(QStringLiteral("second.wav"), 2000), 7);
        // Analysis runs in the event loop, so the test waits for both results. The numbers 4 and 7
        // given with the files come back as the third signal argument, in the order of adding.
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, 15000);
        QCOMPARE(results.at(0).at(2).toInt(), 4);
        QCOMPARE(results.at(1).at(2).toInt(), 7);
    }

    void aSilentFileFailsAfterItsTime()
    {
        MediaBackendQuiet quiet;
        CVDSoundMaterial material;
        // The limit is shortened to 200 ms so that two failures fit easily into the wait of 5000
        // ms.
        material.setAnalysisTimeout(200);
        QSignalSpy results(&material, &CVDSoundMaterial::analizedResult);
        // Nothing ever reports a length for a file that is not there.
        material.addSoundToAnalized(m_dir->filePath(QStringLiteral("gone.wav")), 1);
        material.addSoundToAnalized(m_dir->filePath(QStringLiteral("gone too.wav")), 2);
        // The second result shows that a file which fails does not hold up the queue behind it.
        QTRY_COMPARE_WITH_TIMEOUT(results.count(), 2, 5000);
        QCOMPARE(results.at(0).at(0).toBool(), false);
        QCOMPARE(results.at(0).at(2).toInt(), 1);
        QCOMPARE(results.at(1).at(2).toInt(), 2);
    }
};

} // namespace

// The test class lives in an unnamed namespace, so its generated moc code has to be included in
// this same source file to see it.
QTEST_MAIN(TestSoundSettings)
#include "tst_soundsettings.moc"
