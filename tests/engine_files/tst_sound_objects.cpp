/*
 * Checks the sound object: working out a WAV's length from its bytes, settings passed in and out
 * as JSON, playing on a machine with no audio output, and keeping the sound through save, load and
 * paste. One half-second WAV is written before the first test, and newSound loads it into an
 * object on the blank page that init opens for each test. Broken input must be refused without
 * changing what the object holds.
 */
#include "FilesTestSupport.h"
#include "MediaFixtures.h"

#include "CImageKindsCallback.h"
#include "CSoundObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "MediaPlayer.h"
#include "QImageEx.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes the low byte first, as WAV headers store their numbers: 0xfffffff0 becomes f0 ff ff ff.
// The four bytes from the offset on must already exist.
void patch32(QByteArray &bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Flattens the settings array into a map by id. Repeated ids would collapse into one entry, so the
// size check in settingsRoundTrip also requires that they differ.
QVariantMap settingsOf(CSoundObject *sound)
{
    QString json;
    sound->GetSettingJson(json);
    QVariantMap map;
    for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).object().value("settings").toArray())
        map.insert(v.toObject().value("id").toString(), v.toObject().value("value").toVariant());
    return map;
}

} // namespace

class TestSoundObjects : public QObject
{
    Q_OBJECT

    CImageKindsCallback m_callback;
    IFramework *m_framework = nullptr;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    QTemporaryDir m_dir;
    QString m_wav;

    // Gives null if the factory makes another type. A sound whose file fails to load is returned
    // without being placed on the page.
    CSoundObject *newSound()
    {
        auto *sound = dynamic_cast<CSoundObject *>(m_framework->createObject(CSoundObject::kType, 0, true, m_page));
        if (sound && sound->loadFromFile(m_wav))
            m_page->addObject(sound, QPointF(10, 10), false, false);
        return sound;
    }

private slots:
    void initTestCase()
    {
        // The name matters: settingsRoundTrip expects "beep", the file's base name, as the title.
        m_wav = m_dir.filePath("beep.wav");
        QFile file(m_wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(makeWav(500));
    }
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
    }
    void cleanup() { ReleaseFramework(); }

    void wavLength_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("length");
        const QByteArray wav = makeWav(250);
        QTest::newRow("whole") << wav << qint64(250);
        // The header takes 44 bytes, and 1600 bytes of sound last 100 ms at 16000 bytes a second.
        // The length must come from the bytes present, not from the size the header declares.
        QTest::newRow("data cut short") << wav.left(44 + 1600) << qint64(100);
        QTest::newRow("header only") << wav.left(30) << qint64(-1);
        QTest::newRow("not a wav") << QByteArray("ID3\x03 some mp3 bytes") << qint64(-1);
        QByteArray huge = wav;
        // Offset 16 holds the size of the fmt chunk. Added to its start at 20 in 32 bits, this
        // value would wrap round to 4 and seem to fit, so the bound must be checked without
        // overflow.
        patch32(huge, 16, 0xfffffff0); // fmt chunk past the end
        QTest::newRow("chunk past end") << huge << qint64(-1);
        QByteArray silentRate = wav;
        // Offset 28 holds the byte rate, by which the length is divided; zero has to give -1
        // instead of a division.
        patch32(silentRate, 28, 0);
        QTest::newRow("zero byte rate") << silentRate << qint64(-1);
    }
    void wavLength()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, length);
        QCOMPARE(CSoundObject::wavDurationMs(bytes), length);
    }

    void settingsRoundTrip()
    {
        CSoundObject *sound = newSound();
        QVERIFY(sound);
        QVariantMap settings = settingsOf(sound);
        QCOMPARE(settings.size(), 19);
        QCOMPARE(settings.value("idDuration").toInt(), 500);
        QCOMPARE(settings.value("idMetaData").toString(), QStringLiteral("beep"));
        // Values go in as strings, even for numbers and switches, and the title carries escaped
        // quotes that must come back as plain ones.
        QVERIFY(sound->SetSettingJson("{\"settings\":[{\"id\":\"idVolume\",\"value\":\"40\"},{\"id\":\"idRepeat\",\"value\":\"true\"},"
                                      "{\"id\":\"idMetaData\",\"value\":\"a \\\"quoted\\\" title\"}]}",
                                      false, true));
        settings = settingsOf(sound);
        QCOMPARE(settings.value("idVolume").toInt(), 40);
        QCOMPARE(settings.value("idRepeat").toBool(), true);
        QCOMPARE(settings.value("idMetaData").toString(), QStringLiteral("a \"quoted\" title"));

        // The fourth text has a good volume ahead of a bad mute value. Settings apply as a whole
        // or not at all, so the volume must stay 40 and not become 7.
        const QStringList bad{"{\"settings\":[{\"id\":\"idVolume\",\"value\":\"4\"}",
                              "{\"settings\":[{\"id\":\"idVolume\",\"value\":\"lots\"}]}",
                              "{\"settings\":[{\"id\":\"idNoSuch\",\"value\":\"1\"}]}",
                              "{\"settings\":[{\"id\":\"idVolume\",\"value\":\"7\"},{\"id\":\"idMute\",\"value\":\"maybe\"}]}",
                              "{\"settings\":{\"id\":\"idVolume\"}}", "not json"};
        for (const QString &text : bad)
            QVERIFY2(!sound->SetSettingJson(text, false, true), qPrintable(text));
        QCOMPARE(settingsOf(sound), settings);
    }

    void playWithoutAnOutputReturnsAtOnce()
    {
        if (CSoundObject::audioOutputPresent())
            QSKIP("this machine has an audio output");
        CSoundObject *sound = newSound();
        QByteArray start;
        // The attribute reads its argument from a stream, here the single byte of a true.
        QDataStream(&start, QIODevice::WriteOnly) << true;
        QDataStream in(start);
        QVERIFY(sound->SetAttribute(CSoundObject::kPlayAttribute, in, false));
        QVERIFY(!sound->findChild<MediaPlayer *>());
        QCOMPARE(settingsOf(sound).value("idPlayState").toBool(), false);
        // The same must hold when the page starts the sound: entering the page and ending the show
        // may not leave a player behind either.
        QVERIFY(sound->SetSettingJson("{\"settings\":[{\"id\":\"idStartCondition\",\"value\":\"1\"}]}", false, true));
        m_page->enterPage(true);
        m_document->endShow();
        QVERIFY(!sound->findChild<MediaPlayer *>());
    }

    void savedAndPastedWithItsSound()
    {
        CSoundObject *sound = newSound();
        QVERIFY(sound->SetSettingJson("{\"settings\":[{\"id\":\"idVolume\",\"value\":\"30\"}]}", false, true));
        const QString path = m_dir.filePath("sound.pvd");
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        // On an empty page value(0) gives null, the cast keeps it null, and the next check fails
        // cleanly.
        auto *back = dynamic_cast<CSoundObject *>(loaded->getCurrentPage()->getObjects().value(0));
        QVERIFY(back);
        QCOMPARE(back->soundBytes(), sound->soundBytes());
        QCOMPARE(settingsOf(back), settingsOf(sound));
        QCOMPARE(QImage(back->getImage()), QImage(sound->getImage()));

        QList<CVDRootObject *> pasted;
        // Copied from the loaded object, so the bytes have passed through both the file and the
        // clipboard when they are compared.
        m_framework->copy({back});
        QVERIFY(m_framework->pasteObjects(loaded->getCurrentPage(), QPoint(50, 25), pasted));
        auto *copy = dynamic_cast<CSoundObject *>(pasted.value(0));
        QVERIFY(copy);
        QCOMPARE(copy->soundBytes(), sound->soundBytes());
    }

    void tooLargeOrEmptyFilesAreRefused()
    {
        // Not added to the page, so the test deletes it itself.
        auto *sound = new CSoundObject(m_page);
        QVERIFY(!sound->loadFromFile(m_dir.filePath("missing.wav")));
        QVERIFY(!sound->loadSound(QByteArray(), QString()));
        // One byte over the limit, the smallest size that must be refused.
        QVERIFY(!sound->loadSound(QByteArray(int(CSoundObject::kMaxSoundBytes + 1), '\0'), QString()));
        delete sound;
    }
};

QTEST_MAIN(TestSoundObjects)
#include "tst_sound_objects.moc"
