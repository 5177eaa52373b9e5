/*
 * Plays scripted recognition replies and fixed audio chunks through the dictation controller over
 * a loopback websocket, and checks what it reports. A Dictation object joins the fake service, the
 * controller, the microphone and two signal spies; a test starts listening, then waits on a spy or
 * on the state of the microphone or connection, because the answers arrive through the event loop.
 * The script decides how a session goes: a result with status 2 ends it, an error code stops it,
 * and no script leaves it open. Signing and frame parsing are static functions, tested without a
 * connection.
 */
#include "CVoiceToTextController.h"
#include "FakeSpeechService.h"
#include "PlayedMicrophone.h"

#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <memory>

namespace {

// Upper limit in milliseconds for the QTRY waits. A wait ends as soon as its condition holds, so
// only a failing test takes this long.
constexpr int DictationWait = 5000;
const QString ApiKey = QStringLiteral("7ccc3c6c93e8fd72349413648af62590");
// Base64 letters with "+" and "/", so that an unencoded authorization would break.
const QString ApiSecret = QStringLiteral("k+/8TpTqHI5qONSeXCMfOm9xYAXuf3V=");

// Uses the key and secret that the fake is built with, so a controller given these settings passes
// its signature check unless a test changes them.
CVoiceToTextController::Service serviceOn(quint16 port)
{
    CVoiceToTextController::Service service;
    service.scheme = QStringLiteral("ws");
    service.host = QStringLiteral("127.0.0.1");
    service.port = port;
    service.appId = QStringLiteral("5f3c9a1e");
    service.apiKey = ApiKey;
    service.apiSecret = ApiSecret;
    return service;
}

const QByteArray Chunk("\x01\x02\x03\x04", 4);

// A controller on the fake with a played microphone.
struct Dictation {
    // Members are destroyed in reverse order: the spies first, then the controller with its
    // connection, and the fake last.
    FakeSpeechService fake{ApiKey, ApiSecret};
    CVoiceToTextController controller;
    PlayedMicrophone *microphone = nullptr;
    std::unique_ptr<QSignalSpy> results;
    std::unique_ptr<QSignalSpy> ends;

    explicit Dictation(const QStringList &scripted, const QList<QByteArray> &chunks = {Chunk})
    {
        QVERIFY(fake.start());
        fake.setResults(scripted);
        controller.setService(serviceOn(fake.port()));
        // The controller takes ownership of the microphone. The raw pointer is kept so that tests
        // can still read its counters, and holds only while the controller keeps this provider.
        auto owned = std::make_unique<PlayedMicrophone>(true, chunks);
        microphone = owned.get();
        controller.setAudioInputProvider(std::move(owned));
        results = std::make_unique<QSignalSpy>(&controller, &CVoiceToTextController::recognizerResult);
        ends = std::make_unique<QSignalSpy>(&controller, &CVoiceToTextController::recognizerEnd);
    }
};

} // namespace

class TestDictation : public QObject
{
    Q_OBJECT

private slots:
    void signedUrlEncodesDateAndAuthorization()
    {
        const CVoiceToTextController::Service service = serviceOn(8613);
        // The one-digit day and second show that the date is padded: "05" and "07" must appear in
        // the encoded text.
        const QDateTime when(QDate(2026, 1, 5), QTime(23, 59, 7), Qt::UTC);
        const QString url = CVoiceToTextController::buildSignedUrl(service, when);
        QVERIFY2(url.startsWith(QStringLiteral("ws://127.0.0.1:8613/v2/iat?authorization=")), qPrintable(url));
        QVERIFY(url.contains(QStringLiteral("&date=Mon%2C%2005%20Jan%202026%2023%3A59%3A07%20GMT&host=127.0.0.1")));
        // Cuts out the value between "authorization=" and the next "&", still percent-encoded, so
        // that a bare "+", "/" or "=" would show.
        const QString authorization = url.section(QStringLiteral("authorization="), 1).section(QLatin1Char('&'), 0, 0);
        QVERIFY(!authorization.contains(QLatin1Char('+')) && !authorization.contains(QLatin1Char('/'))
                && !authorization.contains(QLatin1Char('=')));
        QVERIFY(FakeSpeechService::signatureValid(QUrl(url, QUrl::TolerantMode), ApiKey, ApiSecret));
        // The same url signed with another secret must be refused, which proves that the check
        // above does not accept just any signature.
        CVoiceToTextController::Service other = service;
        other.apiSecret = QStringLiteral("another-secret");
        QVERIFY(!FakeSpeechService::signatureValid(
            QUrl(CVoiceToTextController::buildSignedUrl(other, when), QUrl::TolerantMode), ApiKey, ApiSecret));
    }

    void resultsReachTheToolBarOneByOne()
    {
        // Each audio frame is answered by the next scripted result.
        Dictation d({FakeSpeechService::resultFrame({QStringLiteral("on "), QStringLiteral("grass")}, 1),
                     FakeSpeechService::resultFrame({QStringLiteral("at dusk")}, 2)},
                    {Chunk, Chunk});
        QVERIFY(d.controller.startXfRecognizerListening());
        QTRY_COMPARE_WITH_TIMEOUT(d.ends->size(), 1, DictationWait);
        // One client for two frames: both chunks travel over the same connection.
        QCOMPARE(d.fake.acceptedClients(), 1);
        QCOMPARE(d.fake.frames().size(), 2);
        // A chunk goes out as one frame, status 0, its bytes in base64.
        const QJsonObject frame = QJsonDocument::fromJson(d.fake.frames().first().toUtf8()).object();
        const QJsonObject data = frame.value(QStringLiteral("data")).toObject();
        // The default of -1 keeps a missing status from passing as the expected 0.
        QCOMPARE(data.value(QStringLiteral("status")).toInt(-1), 0);
        QCOMPARE(QByteArray::fromBase64(data.value(QStringLiteral("audio")).toString().toLatin1()), Chunk);
        QCOMPARE(frame.value(QStringLiteral("common")).toObject().value(QStringLiteral("app_id")).toString(),
                 QStringLiteral("5f3c9a1e"));
        QCOMPARE(d.results->size(), 2);
        // The words of one frame are joined as they come, "on " and "grass" giving "on grass",
        // while the second frame makes a signal of its own.
        QCOMPARE(d.results->at(0).at(0).toString(), QStringLiteral("on grass"));
        QCOMPARE(d.results->at(1).at(0).toString(), QStringLiteral("at dusk"));
    }

    void stopReleasesTheMicrophone()
    {
        // With no scripted result the session stays open until the test cancels it.
        Dictation d({});
        QVERIFY(d.controller.startXfRecognizerListening());
        QTRY_VERIFY_WITH_TIMEOUT(d.controller.isCapturing(), DictationWait);
        d.controller.cancelXfRecognizerListening();
        // Cancelling releases the microphone before the call returns, so this is checked at once.
        // The closed socket reaches the fake through the event loop and has to be waited for.
        QVERIFY(!d.controller.isCapturing());
        QVERIFY(!d.microphone->capturing());
        QTRY_VERIFY_WITH_TIMEOUT(!d.fake.clientConnected(), DictationWait);
        // A cancelled dictation does not announce an end; recognizerEnd belongs to a last result
        // from the service.
        QCOMPARE(d.ends->size(), 0);
    }

    void lastResultEndsTheDictation()
    {
        Dictation d({FakeSpeechService::resultFrame({QStringLiteral("at dusk")}, 2)});
        QVERIFY(d.controller.startXfRecognizerListening());
        QTRY_COMPARE_WITH_TIMEOUT(d.ends->size(), 1, DictationWait);
        QCOMPARE(d.results->size(), 1);
        QCOMPARE(d.results->at(0).at(0).toString(), QStringLiteral("at dusk"));
        // The microphone is released with the end, not left streaming to a closed socket.
        QVERIFY(!d.controller.isCapturing());
        QCOMPARE(d.microphone->stops, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!d.fake.clientConnected(), DictationWait);
    }

    void emptyLastResultSendsOnlyTheEnd()
    {
        // Two empty words join to an empty text. Such a text is not passed on as a result, yet
        // status 2 must still end the dictation.
        Dictation d({FakeSpeechService::resultFrame({QString(), QString()}, 2)});
        QVERIFY(d.controller.startXfRecognizerListening());
        QTRY_COMPARE_WITH_TIMEOUT(d.ends->size(), 1, DictationWait);
        QCOMPARE(d.results->size(), 0);
    }

    void serviceErrorStopsTheCapture()
    {
        Dictation d({FakeSpeechService::resultFrame({}, 0, 10165)});
        // Must be set before the warning is printed and match it to the letter; Qt Test also fails
        // the test if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, "root code= 10165");
        QVERIFY(d.controller.startXfRecognizerListening());
        // Waits on the microphone because an error gives neither a result nor an end signal to
        // wait for.
        QTRY_COMPARE_WITH_TIMEOUT(d.microphone->stops, 1, DictationWait);
        QVERIFY(!d.controller.isCapturing());
        QCOMPARE(d.ends->size(), 0);
        QCOMPARE(d.results->size(), 0);
    }

    void withoutAMicrophoneNothingStarts()
    {
        CVoiceToTextController controller;
        controller.setAudioInputProvider(std::make_unique<PlayedMicrophone>(false, QList<QByteArray>()));
        QVERIFY(!controller.hasAudioInput());
        QVERIFY(!controller.startXfRecognizerListening());
    }

    void unsignedClientIsRefused()
    {
        Dictation d({});
        CVoiceToTextController::Service wrong = serviceOn(d.fake.port());
        wrong.apiSecret = QStringLiteral("not-the-secret");
        d.controller.setService(wrong);
        // Starting still succeeds, since the refusal is learned only when the service answers the
        // connection request.
        QVERIFY(d.controller.startXfRecognizerListening());
        QTRY_COMPARE_WITH_TIMEOUT(d.fake.refusedClients(), 1, DictationWait);
        QTRY_VERIFY_WITH_TIMEOUT(!d.controller.isConnected(), DictationWait);
        QVERIFY(d.fake.frames().isEmpty());
    }

    void resultFrames_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        // A message is valid when it is a JSON object with a code. Null data is still valid and
        // simply gives an empty text.
        QTest::newRow("not json") << QStringLiteral("{\"code\":0,") << false << QString();
        QTest::newRow("no code") << QStringLiteral("{\"data\":{\"status\":2}}") << false << QString();
        QTest::newRow("array") << QStringLiteral("[1,2]") << false << QString();
        QTest::newRow("null data") << QStringLiteral("{\"code\":0,\"data\":null}") << true << QString();
        // The number 1, the "cw" that is a string and the numeric "w" are passed over one by one,
        // so the usable word "ok" after them survives.
        QTest::newRow("words of wrong types")
            << QStringLiteral("{\"code\":0,\"data\":{\"status\":\"2\",\"result\":{\"ws\":[1,{\"cw\":\"x\"},"
                              "{\"cw\":[{\"w\":5},{\"w\":\"ok\"}]}]}}}")
            << true << QStringLiteral("ok");
    }

    void resultFrames()
    {
        QFETCH(QString, message);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        const CVoiceToTextController::Result result = CVoiceToTextController::parseResult(message);
        QCOMPARE(result.valid, valid);
        QCOMPARE(result.text, text);
    }
};

// Supplies main() with an application object, whose event loop the waits need. The .moc include
// below is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestDictation)
#include "tst_dictation.moc"
