#include "ImageUtil.h"
#include "QImageEx.h"
#include "ZipUtil.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 7 + y) & 255, (y * 5) & 255, (x * y) & 255, 255));
    return image;
}

struct HookState {
    QList<int> seen;
    int stopAt = -1;
};

bool hook(void *user, int percent)
{
    auto *state = static_cast<HookState *>(user);
    state->seen.append(percent);
    return percent != state->stopAt;
}

} // namespace

class TestEngineImaging : public QObject
{
    Q_OBJECT

private slots:
    void decodeRefusesOversizedPictures();
    void loadReportsProgressAndStops_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("expected");
        QTest::newRow("runs through") << -1 << true;
        QTest::newRow("stop at 0") << 0 << false;
        QTest::newRow("stop at 100") << 100 << false;
    }
    void loadReportsProgressAndStops()
    {
        QFETCH(int, stopAt);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("g.png"));
        QVERIFY(gradient(40, 30).save(path));
        HookState state;
        state.stopAt = stopAt;
        QImageEx image;
        image.progressFunc = hook;
        image.progressUser = &state;
        QCOMPARE(image.load(path), expected);
        QCOMPARE(image.isNull(), !expected);
        QCOMPARE(state.seen.first(), 0);
        if (expected) {
            QCOMPARE(state.seen.last(), 100);
            QCOMPARE(image.size(), QSize(40, 30));
        } else {
            QCOMPARE(state.seen.last(), stopAt);
        }
    }

    void loadRefusesGarbage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG not really");
        f.close();
        QImageEx image;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused .*bad.png.*")));
        QVERIFY(!image.load(path));
        QVERIFY(image.isNull());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused .*missing.png.*")));
        QVERIFY(!image.load(dir.filePath(QStringLiteral("missing.png"))));
    }

    void sizeOnlySaveWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.jpg"));
        QImageEx image(gradient(64, 64));
        image.setText(QStringLiteral("JpegOptions"), QStringLiteral("yes"));
        image.setText(QStringLiteral("quality"), QStringLiteral("80"));
        image.setText(QStringLiteral("progressive"), QStringLiteral("false"));
        image.setText(QStringLiteral("optimize"), QStringLiteral("true"));
        image.setText(QStringLiteral("filesizeonly"), QStringLiteral("true"));
        QVERIFY(image.save(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(image.psdLayerData().encodedSize > 100);

        image.setText(QStringLiteral("filesizeonly"), QStringLiteral("false"));
        QVERIFY(image.save(path));
        QCOMPARE(QFileInfo(path).size(), image.psdLayerData().encodedSize);
    }

    void saveQualityAndFailures()
    {
        QTemporaryDir dir;
        QImageEx image(gradient(200, 150));
        const QString low = dir.filePath(QStringLiteral("low.jpg"));
        const QString high = dir.filePath(QStringLiteral("high.JPG"));
        QVERIFY(image.save(low, nullptr, 30));
        QVERIFY(image.save(high, "JPG", 95));
        QVERIFY(QFileInfo(low).size() < QFileInfo(high).size());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write .*nofolder/x.png")));
        QVERIFY(!image.save(dir.filePath(QStringLiteral("nofolder/x.png"))));
        QVERIFY(!QImageEx().save(dir.filePath(QStringLiteral("null.png"))));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^image: encoding failed .*x.unknownformat")));
        QVERIFY(!image.save(dir.filePath(QStringLiteral("x.unknownformat"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.unknownformat"))));
    }

    void transforms()
    {
        QImageEx image(gradient(40, 20));
        const QImageEx rot = image.rotated(90, 0);
        QCOMPARE(rot.size(), QSize(20, 40));
        // Clockwise: the top-left corner goes to the top-right.
        QCOMPARE(rot.pixel(19, 0), image.pixel(0, 0));
        const QImageEx rot45 = image.rotated(45, 0xffffffff);
        QVERIFY(rot45.width() > 40);
        QCOMPARE(rot45.pixel(0, 0), 0xffffffffu);
        QCOMPARE(qAlpha(image.rotated(45, 0).pixel(0, 0)), 0);
        QImageEx grey(QImage(10, 10, QImage::Format_Grayscale8));
        grey.fill(0);
        QCOMPARE(grey.rotated(30, 0xffffffff).format(), QImage::Format_Grayscale8);

        QCOMPARE(image.mirrored(true, false).pixel(0, 0), image.pixel(39, 0));
        QVERIFY(image.scaled(0, 10).isNull());
        QCOMPARE(image.scaled(QSize(20, 10)).size(), QSize(20, 10));
        QImageEx big(gradient(800, 400));
        QCOMPARE(big.scaledEx(50, 50, Qt::KeepAspectRatio).size(), QSize(50, 25));
        QVERIFY(image.scanLineEx(-1) == nullptr);
        QVERIFY(image.scanLineEx(20) == nullptr);
        QVERIFY(image.scanLineEx(19) != nullptr);
        QVERIFY(!QImageEx(gradient(10, 10)).isBigImage());
        QVERIFY(!QImageEx().create(40000, 10, QImage::Format_ARGB32));
    }

    void utilities()
    {
        QImageEx image(gradient(30, 30));
        const QImageEx before = image;
        invertImagePixels(image);
        QCOMPARE(qRed(image.pixel(3, 4)), 255 - qRed(before.pixel(3, 4)));
        QCOMPARE(qAlpha(image.pixel(3, 4)), 255);

        QImageEx grey;
        QImage holey = gradient(4, 4);
        holey.setPixel(0, 0, qRgba(0, 0, 0, 0));
        makeGrayscale8(grey, QImageEx(holey), 0xffffffff);
        QCOMPARE(grey.format(), QImage::Format_Grayscale8);
        QCOMPARE(grey.pixelColor(0, 0).red(), 255);

        QImage mask(2, 1, QImage::Format_Grayscale8);
        mask.setPixel(0, 0, qRgb(0, 0, 0));
        mask.setPixel(1, 0, qRgb(255, 255, 255));
        QImage masked;
        QVERIFY(applyImageMask(masked, gradient(2, 1), mask));
        QCOMPARE(qAlpha(masked.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(masked.pixel(1, 0)), 255);

        QImageEx blurred(gradient(30, 30));
        QVERIFY(ThBlurMoreEx(blurred, 0, false, false, false));
        QCOMPARE(blurred, QImageEx(gradient(30, 30)));
        QVERIFY(ThBlurMoreEx(blurred, 3, false, false, false));
        QVERIFY(blurred != QImageEx(gradient(30, 30)));
    }

    void histograms()
    {
        QImage image(4, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 255, 0, 255));
        image.setPixel(2, 0, qRgba(255, 255, 255, 255));
        image.setPixel(3, 0, qRgba(10, 10, 10, 0)); // transparent: not counted
        int tables[4][256];
        getHistoGramValueQImage(image, tables);
        QCOMPARE(tables[0][(11 * 255) / 32], 1);
        QCOMPARE(tables[0][(16 * 255) / 32], 1);
        QCOMPARE(tables[0][255], 1);
        QCOMPARE(tables[1][255], 2);
        QCOMPARE(tables[1][0], 1);
        QCOMPARE(tables[3][0], 2);
        QCOMPARE(tables[1][10], 0);

        int *pointers[4] = {tables[0], tables[1], tables[2], tables[3]};
        const QColor colors[4] = {Qt::black, Qt::red, Qt::green, Qt::blue};
        QImage chart;
        QVERIFY(drawHistoGramToImage(chart, Qt::white, QSize(256, 50), 1, 1, pointers, nullptr, colors));
        QCOMPARE(chart.size(), QSize(256, 50));
        QCOMPARE(chart.pixelColor(255, 49), QColor(Qt::red)); // the tallest column reaches the top
        QCOMPARE(chart.pixelColor(255, 0), QColor(Qt::red));
        QCOMPARE(chart.pixelColor(100, 49), QColor(Qt::white));
        QVERIFY(!drawHistoGramToImage(chart, Qt::white, QSize(0, 50), 0, 1, pointers, nullptr, colors));
        QImage outline;
        QVERIFY(drawHistoGramToImage(tables, outline, QSize(128, 40), colors, colors));
        QCOMPARE(outline.pixelColor(64, 0).alpha(), 0);
    }

    void loadsNativePagePicture()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.pvg"));
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            gradient(12, 8).save(&buffer, "PNG");
        }
        // The map writes keys in order; "mimetype" sorts before the picture.
        QVERIFY(zipCreate(path, {{QStringLiteral("mimetype"), "application/x-inkvane-pvg"},
                                 {QStringLiteral("page_full.png"), png}}));
        QImageEx image;
        QVERIFY(image.load(path));
        QCOMPARE(image.size(), QSize(12, 8));
    }
};

// A PNG whose header declares width x height; the pixel data is whatever a 1x1 picture holds.
static QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_ARGB32).save(&buffer, "PNG");
    auto put32 = [&png](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put32(16, width);
    put32(20, height);
    // The header's checksum covers its type and data (bytes 12..28).
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png.at(i));
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return png;
}

void TestEngineImaging::decodeRefusesOversizedPictures()
{
    QCOMPARE(decodeImageBounded(pngDeclaring(1, 1), "PNG").size(), QSize(1, 1));
    QTest::ignoreMessage(QtWarningMsg, "image: refused a picture: 100000 x 100000 pixels is over the limit of 256000000 pixels");
    QVERIFY(decodeImageBounded(pngDeclaring(100000, 100000), "PNG").isNull());
    QTest::ignoreMessage(QtWarningMsg, "image: refused page.png: 30000 x 30000 pixels is over the limit of 256000000 pixels");
    QVERIFY(decodeImageBounded(pngDeclaring(30000, 30000), "PNG", QStringLiteral("page.png")).isNull());
    QVERIFY(decodeImageBounded(QByteArray("not a picture")).isNull());
    QVERIFY(decodeImageBounded(QByteArray()).isNull());
}

QTEST_GUILESS_MAIN(TestEngineImaging)
#include "tst_engine_imaging.moc"
