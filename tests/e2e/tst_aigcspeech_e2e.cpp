// Dictation into the AI bar's prompt in the running application: a microphone that plays a
// PCM file made here, the fake speech service on loopback, and the speech button held with
// a person's mouse. Held still, the words join the prompt; dragged off, the release cancels.
#include "AigcE2E.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CAITaskScheduler.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "CVoiceToTextController.h"
#include "FakeSpeechService.h"
#include "IDocument.h"
#include "IFramework.h"
#include "PlayedMicrophone.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtMath>
#include <QtTest>

namespace {

constexpr int SpeechWait = 15000;
constexpr int SampleRate = 8000;
constexpr int ChunkBytes = 1600; // a tenth of a second
constexpr int ChunkIntervalMs = 250;
const QString ApiKey = QStringLiteral("7c1e4b9a2d6f08e35a9c7b1d4e2f6a80");
const QString ApiSecret = QStringLiteral("k+/9ZmFrZS1zZWNyZXQtZm9yLXRlc3Q=");

CVoiceToTextController *voice() { return CVDAppInstance::GetInstance()->getVoiceToTextController(); }
using namespace AigcE2E;

// A second and a half of a 440 Hz tone as 8000 Hz mono 16-bit little-endian PCM.
QString writeTone(const QString &path)
{
    QByteArray pcm(SampleRate * 3 / 2 * 2, Qt::Uninitialized);
    for (int i = 0; i < pcm.size() / 2; ++i) {
        const auto sample = qint16(8000 * qSin(2 * M_PI * 440 * i / SampleRate));
        qToLittleEndian(sample, pcm.data() + 2 * i);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pcm) != pcm.size())
        return QString();
    return path;
}

QPoint centreOf(const QString &objectName)
{
    return E2E::windowRect(E2E::waitForItem(objectName)).center();
}

QString prompt() { return E2E::itemText(QStringLiteral("aigcPrompt")); }

} // namespace

class TestAigcSpeech : public QObject
{
    Q_OBJECT

    FakeSpeechService m_fake{ApiKey, ApiSecret};
    QTemporaryDir m_dir;
    QList<QByteArray> m_chunks;
    PlayedMicrophone *m_microphone = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_fake.start());
        CVoiceToTextController::Service service;
        service.scheme = QStringLiteral("ws");
        service.host = QStringLiteral("127.0.0.1");
        service.port = m_fake.port();
        service.appId = QStringLiteral("5f3c9a1e");
        service.apiKey = ApiKey;
        service.apiSecret = ApiSecret;
        voice()->setService(service);
        const QString tone = writeTone(m_dir.filePath(QStringLiteral("tone.pcm")));
        QVERIFY(!tone.isEmpty());
        m_chunks = PlayedMicrophone::chunksOf(tone, ChunkBytes);
        auto microphone = std::make_unique<PlayedMicrophone>(true, m_chunks, ChunkIntervalMs);
        m_microphone = microphone.get();
        voice()->setAudioInputProvider(std::move(microphone));

        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->framework()->getCurrentDocument());
        openBar();
        // Manual mode: the end of a dictation asks for no picture.
        chooseMode(QStringLiteral("aigcModeManual"));
        QTRY_VERIFY(scheduler()->isInManualMode());
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void theButtonShowsWithAMicrophone()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcSpeech")));
        E2E::shot(QStringLiteral("01-speech-button"));
    }

    void draggedOffTheReleaseCancels()
    {
        m_fake.setResults({});
        const int accepted = m_fake.acceptedClients();
        const QPoint button = centreOf(QStringLiteral("aigcSpeech"));
        E2E::real::press(button);
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcSpeechDialog")));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake.acceptedClients(), accepted + 1, SpeechWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_fake.frames().size() >= 2, SpeechWait);
        QCOMPARE(E2E::itemText(QStringLiteral("aigcSpeechStatus")), QStringLiteral("Release to stop recording"));
        E2E::shot(QStringLiteral("02-listening"));

        const int buttonHeight = int(E2E::item(QStringLiteral("aigcSpeech"))->height());
        E2E::real::moveTo(button - QPoint(0, 2 * buttonHeight));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("aigcSpeechStatus")), QStringLiteral("Release to cancel recording"));
        E2E::shot(QStringLiteral("03-release-to-cancel"));
        E2E::real::release();
        QTRY_VERIFY(!E2E::item(QStringLiteral("aigcSpeechDialog")));
        QVERIFY(!voice()->isCapturing());
        QVERIFY(!m_microphone->capturing());
        QTRY_VERIFY_WITH_TIMEOUT(!m_fake.clientConnected(), SpeechWait);
        QCOMPARE(prompt(), QString());
    }

    void heldTheWordsJoinThePrompt()
    {
        QVERIFY(E2E::real::click(QStringLiteral("aigcPrompt")));
        E2E::real::type(QStringLiteral("cat"));
        QTRY_COMPARE(prompt(), QStringLiteral("cat"));
        // The first frame gets no words yet, so the dialog is seen before the end closes it.
        m_fake.setResults({FakeSpeechService::resultFrame({}, 1),
                           FakeSpeechService::resultFrame({QStringLiteral("on "), QStringLiteral("grass")}, 1),
                           FakeSpeechService::resultFrame({QStringLiteral("at dusk")}, 2)});
        const int framesBefore = m_fake.frames().size();
        E2E::real::press(centreOf(QStringLiteral("aigcSpeech")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcSpeechDialog")));
        QTRY_COMPARE_WITH_TIMEOUT(prompt(), QStringLiteral("cat\uff0con grass\uff0cat dusk"), SpeechWait);
        // The service's last result closes the dialog and releases the microphone.
        QTRY_VERIFY(!E2E::item(QStringLiteral("aigcSpeechDialog")));
        QVERIFY(!m_microphone->capturing());
        E2E::real::release();
        E2E::shot(QStringLiteral("04-prompt-from-speech"));

        // The tone went out chunk by chunk, in order, each frame with status 0.
        const QStringList frames = m_fake.frames().mid(framesBefore);
        QVERIFY(frames.size() >= 3);
        for (int i = 0; i < frames.size(); ++i) {
            const QJsonObject data = QJsonDocument::fromJson(frames.at(i).toUtf8()).object().value("data").toObject();
            QCOMPARE(data.value("status").toInt(-1), 0);
            QCOMPARE(QByteArray::fromBase64(data.value("audio").toString().toLatin1()), m_chunks.at(i));
        }
    }
};

INKVANE_E2E_CLASS(aigcspeech_e2e, TestAigcSpeech)
#include "tst_aigcspeech_e2e.moc"
