/*
 * Builds small PSD files in memory, writes them to a temporary directory and checks what
 * CPePsdParser makes of them. A read goes through openPsd, startReadData and waitForRead in that
 * order, after which mergedImage holds the picture or, for a refused file, nothing. Damage can be
 * caught at either of two stages, opening or reading, and the tables say which one is expected. A
 * further test takes one file whose picture must come from its layers and reads it on the test
 * thread, on a worker and through a batch run, expecting the same pixels.
 */
#include "BatchSource.h"
#include "BatchTestSupport.h"
#include "CImageKindsCallback.h"
#include "CPsdPageBuilder.h"
#include "Framework.h"
#include "IFramework.h"
#include "psd/CPePsdParser.h"
#include "PictureCompare.h"
#include "TestHelpers.h"
#include "PsdBytes.h"

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>


using namespace PsdBytes;

// The flattened picture of a layered file, and its refusals of damaged files.
class TestPsdComposite : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a _data slot first and then runs the test of the same name once for each row
    // it added.
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void placeholderReadsAsItsLayers_data();
    void placeholderReadsAsItsLayers();

private:
    // Each call overwrites the same p.psd, since WriteOnly truncates an existing file. The QFile
    // closes when it goes out of scope, so the bytes are on disk before the caller opens the
    // returned path.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("p.psd"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

// Colours are given as one value per channel, filling the whole picture. The 300-pixel row is
// longer than one PackBits run, which covers at most 128 bytes, so unpacking it takes several runs
// per row.
void TestPsdComposite::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("rgb raw 8") << composite({10, 20, 30}, 5, 3, 8, 3, 0) << qRgb(10, 20, 30) << false;
    // Without a layer section an extra channel is a stored selection, not transparency.
    QTest::newRow("rgb and a selection, packed 8") << composite({10, 20, 30, 128}, 300, 2, 8, 3, 1) << qRgb(10, 20, 30) << false;
    QTest::newRow("grey raw 16") << composite({200}, 4, 4, 16, 1, 0) << qRgb(200, 200, 200) << false;
    // The second channel is 0 throughout. Taken for transparency it would make the picture
    // invisible, so the row expects the plain grey 50 and no alpha channel.
    QTest::newRow("grey and a selection, packed 16") << composite({50, 0}, 4, 4, 16, 1, 1) << qRgb(50, 50, 50) << false;
    QTest::newRow("extra channels") << composite({1, 2, 3, 255, 9}, 2, 2, 8, 3, 1) << qRgb(1, 2, 3) << false;
    // A row of 8 one-bit pixels is one byte. 0xAA is 10101010 in binary, so the pixel at x = 1 is
    // a 0 bit and comes out white.
    QTest::newRow("bitmap, 1 is black") << composite({0xAA}, 8, 2, 1, 0, 0) + QByteArray(2, char(0xAA)) << qRgb(255, 255, 255) << false;
}

void TestPsdComposite::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QRgb, pixel);
    QFETCH(bool, alpha);
    CPePsdParser parser;
    QVERIFY(parser.openPsd(write(file)));
    QVERIFY(parser.startReadData(false));
    QVERIFY2(parser.waitForRead(), qPrintable(parser.errorString()));
    QVERIFY(parser.mergedImage());
    QCOMPARE(parser.mergedImage()->hasAlphaChannel(), alpha);
    // The smallest sizes in the table are 2 by 2 and 8 by 2, so pixel (1, 1) lies inside every
    // picture and also needs the second row to be decoded.
    QCOMPARE(parser.mergedImage()->pixel(1, 1), pixel);
}

// The opens column separates the two stages. False means the header or a section length is already
// refused by openPsd; true means the file opens and the error appears while the picture data is
// read.
void TestPsdComposite::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("opens");
    const QByteArray good = composite({1, 2, 3}, 8, 8, 8, 3, 0);
    QTest::newRow("not a layered file") << QByteArray("GIF89a.................................") << false;
    // A PSD header is 26 bytes long, so 20 bytes end in the middle of it.
    QTest::newRow("short header") << good.left(20) << false;
    QTest::newRow("no channels") << composite({}, 8, 8, 8, 3, 0) << false;
    QTest::newRow("huge size") << header(3, 100000, 100000, 8, 3) << false;
    QTest::newRow("raw data short") << good.left(good.size() - 1) << true;
    QByteArray section = header(3, 8, 8, 8, 3);
    // The colour mode section's length sits right after the 26-byte header. The new value claims
    // about 2 GB in a file of a few dozen bytes.
    section.replace(26, 4, be32(0x7FFFFFFF));
    QTest::newRow("section past the end") << section << false;
    QByteArray packed = composite({1, 2, 3}, 8, 8, 8, 3, 1);
    packed.replace(38, 2, be16(60000));
    QTest::newRow("row count past the end") << packed << true;
    // The table of packed row lengths starts at byte 40 and needs 3 channels x 8 rows x 2 bytes =
    // 48 bytes. Cutting at 60 leaves 20 of them, or 10 of 24 entries.
    QTest::newRow("row table past the end") << composite({1, 2, 3}, 8, 8, 8, 3, 1).left(60) << true;
    // The row is declared as 3 packed bytes for 4 pixels, but its control byte 5 announces 6
    // literal bytes, more than either the row or the picture width can take.
    QByteArray overrun = header(1, 4, 1, 8, 1) + be16(1) + be16(3) + QByteArray("\x05\x01\x02\x03", 4);
    QTest::newRow("packed row overruns") << overrun << true;
    QTest::newRow("lab") << composite({1, 2, 3}, 4, 4, 8, 9, 0) << false;
    // With three empty sections the compression code lies at 26 + 3 x 4 = 38. Code 2 stands for
    // ZIP, which is noticed only when the picture data is read.
    QTest::newRow("zip") << composite({1, 2, 3}, 4, 4, 8, 3, 0).replace(38, 2, be16(2)) << true;
}

void TestPsdComposite::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, opens);
    CPePsdParser parser;
    // The expected warning must be registered before openPsd runs. It is limited to this row
    // because Qt Test fails a test whose announced message does not arrive.
    if (qstrcmp(QTest::currentDataTag(), "huge size") == 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^image: refused .*: 100000 x 100000 pixels"));
    QCOMPARE(parser.openPsd(write(file)), opens);
    if (opens) {
        // Starting succeeds even for damaged picture data. The failure shows in waitForRead, and
        // progress still reaches 100, so code that polls the percentage also sees the end of a
        // failed read.
        QVERIFY(parser.startReadData(false));
        QVERIFY(!parser.waitForRead());
        QCOMPARE(parser.getReadedPercent(), 100);
        QVERIFY(parser.errorState != CPePsdParser::NoError);
    }
    QVERIFY(!parser.mergedImage());
    QVERIFY(!parser.errorString().isEmpty());
}

void TestPsdComposite::placeholderReadsAsItsLayers_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("on the application thread") << QStringLiteral("here");
    QTest::newRow("as an item on a worker") << QStringLiteral("worker");
    QTest::newRow("in a batch run") << QStringLiteral("run");
}

void TestPsdComposite::placeholderReadsAsItsLayers()
{
    QFETCH(QString, how);
    CImageKindsCallback callback;
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    // A failing QVERIFY returns from the function early, and the guard releases the framework on
    // that path too. The callback is declared before the guard, so it is destroyed after the
    // release.
    const auto release = qScopeGuard([] { ReleaseFramework(); });
    // The stored flattened picture is white: the layers make the real one.
    const QString path = m_dir.filePath(QStringLiteral("placeholder.psd"));
    // QFile::copy does not overwrite, and the rows of this test share one path, so the copy from
    // the previous row has to go first.
    QFile::remove(path);
    QVERIFY(QFile::copy(TestHelpers::dataDir() + QStringLiteral("/psd/merged-placeholder.psd"), path));
    CPePsdParser parser;
    QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
    const QImage layers = CPsdPageBuilder::renderLayers(&parser);
    QVERIFY(!layers.isNull());

    QImage read;
    if (how == QLatin1String("here")) {
        BatchItemProgress none;
        read = readBatchSource(path, none);
    } else if (how == QLatin1String("worker")) {
        const std::atomic<bool> stop{false};
        BatchItemProgress state;
        state.stop = &stop;
        QFuture<QImageEx> future = QtConcurrent::run([path, &state] { return readBatchSource(path, state); });
        // QTRY_VERIFY keeps processing events while it waits, so work handed to this thread can
        // still run, which a blocking wait on the future would prevent.
        QTRY_VERIFY(future.isFinished());
        read = future.result();
    } else {
        // A directory of its own keeps the source file out of the listing below, so exactly one
        // entry is expected. It is deleted at the end of this branch, after the picture has been
        // loaded into memory.
        QTemporaryDir dest;
        RecordingHost host;
        host.images = QStringList{path};
        QVERIFY(host.run({{QStringLiteral("cmdType"), QStringLiteral("BatchTransform")},
                          {QStringLiteral("destDir"), dest.path()},
                          {QStringLiteral("fileFormat"), QStringLiteral("PNG")}}));
        QCOMPARE(host.messages(), QStringList{QStringLiteral("message The pictures were converted.")});
        const QStringList written = QDir(dest.path()).entryList(QDir::Files);
        QCOMPARE(written.size(), 1);
        QVERIFY(read.load(dest.filePath(written.first())));
    }
    // An empty text means the pictures agree; otherwise the text becomes the failure message. The
    // stored PNG is compared as well, because a mistake shared by both layer renderings would pass
    // this first check.
    const QString fromLayers = PictureCompare::worstDifference(read, layers, 1);
    QVERIFY2(fromLayers.isEmpty(), qPrintable(fromLayers));
    const QString difference = PictureCompare::worstDifference(read, QImage(TestHelpers::dataDir() + QStringLiteral("/psd/merged-placeholder.0.png")), 1);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestPsdComposite)
#include "tst_psdcomposite.moc"
