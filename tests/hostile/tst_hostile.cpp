// Files made by someone else, each through the road the application opens it by:
// every one fails cleanly or loads cleanly, and the log says what was dropped.
#include "../canvas/CanvasTestSupport.h"

#include "CBaseObject.h"
#include "CDocRenderer.h"
#include "CFileCipher.h"
#include "CJsonUtil.h"
#include "CObjectLoader.h"
#include "CPageBgProp.h"
#include "TestHelpers.h"

#include <QDir>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QtTest>

namespace {

QString dataPath(const QString &relative)
{
    return qEnvironmentVariable("INKVANE_TEST_DATA") + QLatin1Char('/') + relative;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Outcome
{
    bool loads = false;
    QString warning; // pattern of the one warning the file causes; empty for none
};

// The files of one folder with what each must do; a file without a row fails the test,
// so a newly found one cannot be left out.
void addRows(const QString &folder, const QHash<QString, Outcome> &expected)
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("warning");
    const QFileInfoList files = QDir(dataPath(QStringLiteral("hostile/") + folder)).entryInfoList(QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QFileInfo &file : files) {
        QVERIFY2(expected.contains(file.fileName()), qPrintable(QStringLiteral("no expectation for ") + file.fileName()));
        const Outcome outcome = expected.value(file.fileName());
        QTest::newRow(qPrintable(file.fileName())) << file.filePath() << outcome.loads << outcome.warning;
    }
}

void expectWarning(const QString &pattern)
{
    if (!pattern.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(pattern));
}

// Draws the brush over a small picture, as a page background is drawn.
void paintWith(const QBrush &brush)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), brush);
}

// An enciphered file around the payload, with the flags byte as given.
QByteArray enciphered(quint64 key, char flags, const QByteArray &payload)
{
    CFileCipher cipher(key);
    cipher.setCompressionMode(CFileCipher::CompressionNever);
    cipher.setIntegrityMode(CFileCipher::ProtectionNone);
    QByteArray file = cipher.encrypt(payload);
    file[1] = flags;
    return file;
}

constexpr quint64 kCipherKey = 0x0123456789abcdefULL;

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_canvas.setUp(); }
    void cleanup() { m_canvas.tearDown(); }

    void documentOpens_data()
    {
        const QHash<QString, Outcome> expected{
            {"object-motion-path-hang-oom.pvd", {false, "native: skipped an object of kind 3"}},
            {"page-background-radial-gradient-segv.pvd", {true, "native: dropped the unreadable background of page 1"}},
            {"values-stream-qbrush-gradient-stops-crash.pvd", {true, "dropped an unreadable stream value of type \"QBrush\""}},
            {"values-stream-qregion-nested-oom.pvd", {true, "dropped an unreadable stream value of type \"QRegion\""}},
            {"values-stream-qtextformat-stringlist-abort.pvd", {true, "dropped a stream value of type \"QTextFormat\""}},
        };
        addRows(QStringLiteral("doc_zip"), expected);
    }

    void documentOpens()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QFETCH(QString, warning);
        IDocument *document = m_canvas.document;
        document->setValue(QStringLiteral("seed"), QStringLiteral("kept"));
        expectWarning(warning);
        int status = -1;
        QCOMPARE(document->loadFile(path, true, &status), loads);
        if (loads) {
            QCOMPARE(status, 0);
            QVERIFY(!document->getValue(QStringLiteral("v")).isValid());
            QVERIFY(!CDocRenderer::renderPage(document->getCurrentPage(), true, true).isNull());
        } else {
            QCOMPARE(status, 3);
            QCOMPARE(document->getValue(QStringLiteral("seed")).toString(), QStringLiteral("kept"));
        }
    }

    void objectJsonFails_data()
    {
        const QHash<QString, Outcome> expected{{"motion-path-count-hang-oom.json", Outcome()},
                                               {"stroke-point-float-cast-overflow.json", Outcome()}};
        addRows(QStringLiteral("object_json"), expected);
    }

    void objectJsonFails()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QJsonObject json = QJsonDocument::fromJson(readAll(path)).object();
        QVERIFY(!json.isEmpty());
        CVDRootObject *obj = CObjectLoader::createFromJson(json, m_canvas.page);
        QCOMPARE(obj != nullptr, loads);
        delete obj;
    }

    // The copy buffer's road: each object in its envelope. The files hold one
    // object's bytes after a two-byte prefix of the tool that found them.
    void objectStreamFails_data()
    {
        const QHash<QString, Outcome> expected{
            {"followers-qstringlist-count-abort.bin", {false, "engine: dropped an object of kind 8 that did not load"}},
            {"pen-dash-count-abort.bin", {false, "engine: dropped an object of kind 1030 that did not load"}}};
        addRows(QStringLiteral("object_stream"), expected);
    }

    void objectStreamFails()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QFETCH(QString, warning);
        const QByteArray body = readAll(path).mid(2);
        QDataStream head(body);
        quint32 magic = 0;
        quint16 version = 0;
        qint32 type = 0;
        head >> magic >> version >> type;
        QCOMPARE(magic, CBaseObject::kBaseMagic);
        QByteArray envelope;
        {
            QDataStream out(&envelope, QIODevice::WriteOnly);
            out << CObjectLoader::kEnvelopeMagic << type << qint32(0) << body;
        }
        QDataStream in(envelope);
        expectWarning(warning);
        bool framed = false;
        CVDRootObject *obj = CObjectLoader::readEnvelope(in, m_canvas.page, &framed);
        QVERIFY(framed);
        QCOMPARE(obj != nullptr, loads);
        delete obj;
    }

    // Values in the stream form, and fills in their byte form; the files lead with
    // one byte naming the reader, the value forms with a second byte of the finder's.
    void valuesAndFills_data()
    {
        const QHash<QString, Outcome> expected{
            {"pagebgprop-stream-gradient-paint-segv.bin", Outcome()},
            {"pagebgprop-stream-qcolor-kind-ub.bin", Outcome()},
            {"stream-qbrush-gradient-stops-crash.bin", {false, "dropped an unreadable stream value of type \"QBrush\""}},
            {"stream-qtextformat-stringlist-abort.bin", {false, "dropped a stream value of type \"QTextFormat\""}}};
        addRows(QStringLiteral("jsonutil"), expected);
    }

    void valuesAndFills()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        QFETCH(QString, warning);
        const QByteArray bytes = readAll(path);
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("pagebgprop-"))) {
            CPageBgProp fill;
            QCOMPARE(fill.fromBytes(bytes.mid(1)), loads);
            paintWith(fill.createBrushByProp(QRectF(0, 0, 64, 64)));
            return;
        }
        const QString type = name.contains(QLatin1String("qbrush")) ? QStringLiteral("QBrush") : QStringLiteral("QTextFormat");
        const QJsonObject json{{"t", "stream"}, {"type", type}, {"b64", QString::fromLatin1(bytes.mid(2).toBase64())}};
        expectWarning(warning);
        QCOMPARE(GetJsonUtil()->jsonToVariant(json).isValid(), loads);
    }

    void pageBackgroundJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("centre beyond range") << QByteArray(R"({"fillType":2,"kind":1,"start":[1e300,0],"end":[1,1]})");
        QTest::newRow("end beyond range") << QByteArray(R"({"fillType":2,"kind":0,"start":[0,0],"end":[1,-2e7]})");
        QTest::newRow("stop past one") << QByteArray(R"({"fillType":2,"stops":[{"position":1.5,"color":"black"}]})");
        QTest::newRow("negative stop") << QByteArray(R"({"fillType":2,"stops":[{"position":-0.1,"color":"black"}]})");
    }

    void pageBackgroundJson()
    {
        QFETCH(QByteArray, json);
        CPageBgProp fill;
        fill.setColor(Qt::green);
        QVERIFY(!fill.fromJson(QJsonDocument::fromJson(json).object()));
        QCOMPARE(fill.color(), QColor(Qt::green));
    }

    // The files hold the flags byte and the deciphered body: a random byte, then the payload.
    void cipherFiles_data()
    {
        addRows(QStringLiteral("cipher"), {{"quncompress-size-prefix-2gb-alloc.bin", Outcome()}});
    }

    void cipherFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, loads);
        const QByteArray found = readAll(path);
        QVERIFY(found.size() > 2);
        CFileCipher cipher(kCipherKey);
        QCOMPARE(!cipher.decrypt(enciphered(kCipherKey, found.at(0), found.mid(2))).isEmpty(), loads);
        QCOMPARE(cipher.lastError(), int(CFileCipher::ErrorTooLarge));
    }

    void cipherInflatesWithinItsClaim()
    {
        CFileCipher cipher(kCipherKey);
        // A payload that inflates past what its size claims is refused.
        QByteArray bomb = qCompress(QByteArray(1 << 20, 'a'));
        bomb[0] = bomb[1] = bomb[2] = 0;
        bomb[3] = 16;
        QVERIFY(cipher.decrypt(enciphered(kCipherKey, CFileCipher::FlagCompressed, bomb)).isEmpty());
        QCOMPARE(cipher.lastError(), int(CFileCipher::ErrorTooLarge));

        // What the cipher writes still reads, compressed or empty.
        cipher.setCompressionMode(CFileCipher::CompressionAlways);
        for (const QByteArray &plain : {QByteArray(5000, 'z'), QByteArray()}) {
            QCOMPARE(cipher.decrypt(cipher.encrypt(plain)), plain);
            QCOMPARE(cipher.lastError(), int(CFileCipher::ErrorNoError));
        }
    }

    // A document the writer made before the readers were bounded reads and draws the same.
    void earlierDocumentRendersTheSame()
    {
        IDocument *document = m_canvas.document;
        QVERIFY(document->loadFile(dataPath(QStringLiteral("documents/legacy-v1.pvd")), true));
        const QImage reference(dataPath(QStringLiteral("documents/legacy-v1.png")));
        QVERIFY(!reference.isNull());
        const QImage rendered = CDocRenderer::renderPage(document->getCurrentPage(), true, true);
        QVERIFY(TestHelpers::maxChannelDifference(rendered, reference) <= 1);
        QCOMPARE(document->getValue(QStringLiteral("outline")).value<QPolygonF>(),
                 QPolygonF(QVector<QPointF>{QPointF(1.5, 2), QPointF(30, 4.25), QPointF(7, 70)}));
        QCOMPARE(document->getValue(QStringLiteral("area")).value<QRegion>(),
                 QRegion(QRect(1, 2, 30, 40)).united(QRect(50, 60, 5, 5)));
        const QList<CVDRootObject *> objects = document->getCurrentPage()->getObjects();
        QCOMPARE(objects.size(), 1);
        CBaseObject *stroke = CBaseObject::fromRoot(objects.first());
        QCOMPARE(stroke->getMyPen().style(), Qt::DashLine);
        QVERIFY(!stroke->motionPath().isEmpty());
        QCOMPARE(stroke->motionFollowers(), QStringList({"a", "b"}));
        QCOMPARE(stroke->getOtherParams(QStringLiteral("edge")).value<QPen>(), QPen(Qt::blue, 2.5));
        const QVariantMap params = stroke->paramMap();
        QCOMPARE(params.value("tint").value<QColor>(), QColor(10, 20, 30, 40));
        QCOMPARE(params.value("shape").value<QPolygonF>().size(), 2);
        QCOMPARE(params.value("nested").toMap().value("names").toStringList(), QStringList({"x", "y"}));
    }

private:
    CanvasFixture m_canvas;
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
