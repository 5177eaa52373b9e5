#include "CPePsdParser.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray be16(int v)
{
    QByteArray b(2, 0);
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<quint32>(v, b.data());
    return b;
}

QByteArray header(int channels, int width, int height, int depth, int mode)
{
    return QByteArray("8BPS") + be16(1) + QByteArray(6, 0) + be16(channels) + be32(quint32(height))
           + be32(quint32(width)) + be16(depth) + be16(mode) + be32(0) + be32(0) + be32(0);
}

// One channel of solid samples, each row PackBits-packed as one run.
QByteArray packedRow(int width, int bytesPerSample, uchar value)
{
    QByteArray row;
    int left = width * bytesPerSample;
    while (left > 0) {
        const int run = qMin(left, 128);
        row += char(1 - run);
        row += char(value);
        left -= run;
    }
    return row;
}

// A flattened picture of solid channels, raw (0) or packed (1).
QByteArray composite(const QVector<uchar> &channels, int width, int height, int depth, int mode, int compression)
{
    const int bytes = depth / 8;
    QByteArray psd = header(channels.size(), width, height, depth, mode) + be16(compression);
    if (compression == 0) {
        for (uchar v : channels)
            psd += QByteArray(width * height * bytes, char(v));
        return psd;
    }
    QByteArray counts, data;
    for (uchar v : channels) {
        for (int y = 0; y < height; ++y) {
            const QByteArray row = packedRow(width, bytes, v);
            counts += be16(row.size());
            data += row;
        }
    }
    return psd + counts + data;
}

} // namespace

// The flattened picture of a layered file, and its refusals of damaged files.
class TestPsdComposite : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();

private:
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

void TestPsdComposite::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("rgb raw 8") << composite({10, 20, 30}, 5, 3, 8, 3, 0) << qRgb(10, 20, 30) << false;
    QTest::newRow("rgba packed 8") << composite({10, 20, 30, 128}, 300, 2, 8, 3, 1) << qRgba(10, 20, 30, 128) << true;
    QTest::newRow("grey raw 16") << composite({200}, 4, 4, 16, 1, 0) << qRgb(200, 200, 200) << false;
    QTest::newRow("grey alpha packed 16") << composite({50, 0}, 4, 4, 16, 1, 1) << qRgba(50, 50, 50, 0) << true;
    QTest::newRow("extra channels beyond alpha") << composite({1, 2, 3, 255, 9}, 2, 2, 8, 3, 1) << qRgba(1, 2, 3, 255) << true;
}

void TestPsdComposite::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QRgb, pixel);
    QFETCH(bool, alpha);
    CPePsdParser parser;
    QVERIFY(parser.openPsd(write(file)));
    QVERIFY2(parser.startReadData(false), qPrintable(parser.errorString()));
    QVERIFY(parser.mergedImage());
    QCOMPARE(parser.mergedImage()->hasAlphaChannel(), alpha);
    QCOMPARE(parser.mergedImage()->pixel(1, 1), pixel);
}

void TestPsdComposite::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("opens");
    const QByteArray good = composite({1, 2, 3}, 8, 8, 8, 3, 0);
    QTest::newRow("not a layered file") << QByteArray("GIF89a.................................") << false;
    QTest::newRow("short header") << good.left(20) << false;
    QTest::newRow("no channels") << composite({}, 8, 8, 8, 3, 0) << false;
    QTest::newRow("huge size") << header(3, 100000, 100000, 8, 3) << false;
    QTest::newRow("raw data short") << good.left(good.size() - 1) << true;
    QByteArray section = header(3, 8, 8, 8, 3);
    section.replace(26, 4, be32(0x7FFFFFFF));
    QTest::newRow("section past the end") << section << true;
    QByteArray packed = composite({1, 2, 3}, 8, 8, 8, 3, 1);
    packed.replace(38, 2, be16(60000));
    QTest::newRow("row count past the end") << packed << true;
    QTest::newRow("row table past the end") << composite({1, 2, 3}, 8, 8, 8, 3, 1).left(60) << true;
    QByteArray overrun = header(1, 4, 1, 8, 1) + be16(1) + be16(3) + QByteArray("\x05\x01\x02\x03", 4);
    QTest::newRow("packed row overruns") << overrun << true;
    QTest::newRow("cmyk") << composite({1, 2, 3, 4}, 4, 4, 8, 4, 0) << true;
    QTest::newRow("zip") << composite({1, 2, 3}, 4, 4, 8, 3, 0).replace(38, 2, be16(2)) << true;
}

void TestPsdComposite::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, opens);
    CPePsdParser parser;
    QCOMPARE(parser.openPsd(write(file)), opens);
    if (opens)
        QVERIFY(!parser.startReadData(false));
    QVERIFY(!parser.mergedImage());
    QVERIFY(!parser.errorString().isEmpty());
}

QTEST_MAIN(TestPsdComposite)
#include "tst_psdcomposite.moc"
