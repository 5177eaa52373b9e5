/*
 * Checks the image helpers pixel by pixel on tiny pictures whose results can be worked out by
 * hand. Grey images here are Indexed8 with a 256-step grey table, so a test may look at the raw
 * index through constScanLine or at the colour through pixel, and the two can differ. The tests go
 * from making and converting grey images through brightness and lookup tables to mask blurring,
 * the checkerboard and the cursor shapes. Invalid sizes and formats are expected to give a null
 * image or false.
 */
#include "ImageBlur.h"
#include "ShellImageUtil.h"

#include <QtTest>

// Each slot builds its own images, so the tests share no state and can be run singly.
class TestImageUtil : public QObject
{
    Q_OBJECT
private slots:
    void grey8Layout();
    void luminance_data();
    void luminance();
    void channels_data();
    void channels();
    void indexedSourcesCopyRows();
    void brightness_data();
    void brightness();
    void brightnessOnIndexedChangesTable();
    void lookupKeepsMaskedPixels();
    void blurMovesMask();
    void blurFeathers();
    void checker();
    void circleCursor();
    void crossCircleCursor();
};

// Gives a picture whose whole content is one known colour, so a conversion is judged by its first
// byte alone.
static QImage onePixel(QImage::Format format, QRgb pixel)
{
    QImage image(1, 1, format);
    image.setPixel(0, 0, pixel);
    return image;
}

void TestImageUtil::grey8Layout()
{
    const QImage grey = createGray8Image(3, 2);
    QCOMPARE(grey.format(), QImage::Format_Indexed8);
    QCOMPARE(grey.size(), QSize(3, 2));
    QCOMPARE(grey.colorCount(), 256);
    QCOMPARE(grey.color(0), qRgb(0, 0, 0));
    QCOMPARE(grey.color(137), qRgb(137, 137, 137));
    // A zero side gives a null image rather than an empty one.
    QVERIFY(createGray8Image(0, 5).isNull());
}

void TestImageUtil::luminance_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<uint>("pixel");
    QTest::addColumn<int>("grey");
    // The greys agree with Qt's qGray weights of 11, 16 and 5 parts in 32, rounded down: red gives
    // 255 * 11 / 32 = 87 and green gives 255 * 16 / 32 = 127.
    QTest::newRow("opaque red") << int(QImage::Format_ARGB32) << uint(qRgba(255, 0, 0, 255)) << 87;
    // A fully transparent pixel counts as 0 whatever colour it carries; by the weights alone this
    // one would be 126.
    QTest::newRow("transparent") << int(QImage::Format_ARGB32) << uint(qRgba(200, 100, 50, 0)) << 0;
    QTest::newRow("rgb32 white") << int(QImage::Format_RGB32) << uint(qRgb(255, 255, 255)) << 255;
    QTest::newRow("premultiplied green") << int(QImage::Format_ARGB32_Premultiplied) << uint(qRgba(0, 255, 0, 255)) << 127;
    // A format without its own conversion still yields a grey image, but white comes out as 0.
    QTest::newRow("other format") << int(QImage::Format_RGB888) << uint(qRgb(255, 255, 255)) << 0;
}

void TestImageUtil::luminance()
{
    QFETCH(int, format);
    QFETCH(uint, pixel);
    QFETCH(int, grey);
    const QImage result = toGray8Image(onePixel(QImage::Format(format), pixel));
    QCOMPARE(result.format(), QImage::Format_Indexed8);
    QCOMPARE(int(result.constScanLine(0)[0]), grey);
}

void TestImageUtil::channels_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("value");
    // Channels 2 to 5 name red, green, blue and alpha. 0 and 1 pick a byte of the stored pixel,
    // which on a little-endian machine starts with blue and then green. Any other number tested
    // here gives 0.
    QTest::newRow("red") << 2 << 10;
    QTest::newRow("green") << 3 << 20;
    QTest::newRow("blue") << 4 << 30;
    QTest::newRow("alpha") << 5 << 200;
    QTest::newRow("byte 0") << 0 << 30;
    QTest::newRow("byte 1") << 1 << 20;
    QTest::newRow("unknown") << 9 << 0;
}

void TestImageUtil::channels()
{
    QFETCH(int, channel);
    QFETCH(int, value);
    const QImage source = onePixel(QImage::Format_ARGB32, qRgba(10, 20, 30, 200));
    QCOMPARE(int(channelToGray8Image(source, channel).constScanLine(0)[0]), value);
    QCOMPARE(int(alphaToGray8Image(source).constScanLine(0)[0]), 200);
}

void TestImageUtil::indexedSourcesCopyRows()
{
    // The indices run from 40 to 45, and the pixel at (2, 1) holds 3 + 2 + 40 = 45. The colour
    // table is left transparent black, so a version that looked colours up would return 0. A width
    // of 3 matters too: QImage pads each row to 4 bytes, and a copy that ignored the padding would
    // shift the second row.
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorCount(256);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            indexed.setPixel(x, y, uint(y * 3 + x + 40));
    for (const QImage &grey : {toGray8Image(indexed), channelToGray8Image(indexed, 2), alphaToGray8Image(indexed)}) {
        QCOMPARE(int(grey.constScanLine(1)[2]), 45);
        QCOMPARE(int(grey.constScanLine(0)[0]), 40);
    }
}

void TestImageUtil::brightness_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // 230 + 40 = 270 is held at 255, and 30 - 40 = -10 is held at 0; without the clamp both would
    // wrap round in a byte.
    QTest::newRow("+40 clamps high") << 40 << 230 << 255;
    QTest::newRow("+40") << 40 << 10 << 50;
    QTest::newRow("-40 clamps low") << -40 << 30 << 0;
    QTest::newRow("0") << 0 << 77 << 77;
}

void TestImageUtil::brightness()
{
    QFETCH(int, amount);
    QFETCH(int, in);
    QFETCH(int, out);
    QImage image = onePixel(QImage::Format_ARGB32, qRgba(in, in, in, 128));
    const QImage result = adjustBrightness(image, amount);
    QCOMPARE(result.pixel(0, 0), qRgba(out, out, out, 128));
    // The call changes the image it is given and returns the result as well, so a caller who needs
    // the old picture must copy it first. Alpha stays at 128.
    QCOMPARE(image.pixel(0, 0), qRgba(out, out, out, 128));
    QImage null;
    QVERIFY(adjustBrightness(null, 10).isNull());
    QVERIFY(!applyColorLookup(null, nullptr, nullptr, nullptr, nullptr));
}

void TestImageUtil::brightnessOnIndexedChangesTable()
{
    QImage grey = createGray8Image(2, 1);
    grey.scanLine(0)[0] = 10;
    adjustBrightness(grey, 40);
    // For an indexed image only the colour table moves: the byte stays 10 while its colour becomes
    // 10 + 40 = 50. Code that reads the raw bytes sees no change.
    QCOMPARE(int(grey.constScanLine(0)[0]), 10);
    QCOMPARE(grey.pixel(0, 0), qRgb(50, 50, 50));
    QCOMPARE(grey.color(255), qRgb(255, 255, 255));
}

void TestImageUtil::lookupKeepsMaskedPixels()
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(qRgb(100, 100, 100));
    QImage mask = createGray8Image(2, 1);
    // Any non-zero mask byte protects its pixel, so 1 is enough. Pixel 0 is never written, so the
    // test counts on a new grey image being filled with 0.
    mask.scanLine(0)[1] = 1;
    uchar zero[256] = {};
    // Tables of zeros turn every channel they touch to 0, which makes the unmasked pixel black.
    QVERIFY(applyColorLookup(image, &mask, zero, zero, zero));
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(1, 0), qRgb(100, 100, 100));
}

void TestImageUtil::blurMovesMask()
{
    QImage mask = createGray8Image(10, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            mask.scanLine(y)[x] = uchar(x * 10 + 1);
    // Output column x is read from x + 5, so column 4 shows source column 9 with 91, and columns 5
    // to 9 read past the mask and stay 0. Radius 0 moves the values without thresholding them.
    const QImage moved = blurImage(mask, 5, 0, 10, 4, 0);
    QCOMPARE(moved.format(), QImage::Format_Indexed8);
    QCOMPARE(int(moved.constScanLine(2)[0]), 51);
    QCOMPARE(int(moved.constScanLine(2)[4]), 91);
    for (int x = 5; x < 10; ++x)
        QCOMPARE(int(moved.constScanLine(2)[x]), 0);
    // Moving up by dy: rows below the mask are empty.
    const QImage up = blurImage(mask, 0, 2, 10, 4, 0);
    QCOMPARE(int(up.constScanLine(1)[3]), 31);
    QCOMPARE(int(up.constScanLine(3)[3]), 0);
    QVERIFY(blurImage(QImage(), 0, 0, 4, 4, 2).isNull());
    QVERIFY(blurImage(mask, 0, 0, 0, 4, 2).isNull());
}

void TestImageUtil::blurFeathers()
{
    QImage mask = createGray8Image(60, 60);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            mask.scanLine(y)[x] = 128;
    // The square covers 20 to 39 in both directions. Its middle is about 10 pixels from any edge,
    // beyond the reach of radius 6, so the 128 that was lifted to 255 stays solid there.
    const QImage soft = blurImage(mask, 0, 0, 60, 60, 6);
    QCOMPARE(soft.size(), QSize(60, 60));
    // The thresholded mask is solid inside, soft at the edge, empty far away.
    QCOMPARE(int(soft.constScanLine(30)[30]), 255);
    int softPixels = 0;
    for (int x = 1; x < 30; ++x) {
        const int v = soft.constScanLine(30)[x];
        softPixels += v > 0 && v < 255;
        // Walking from the left edge to the middle, the values may only rise; a dip would show as
        // a ring around the feathered mask.
        QVERIFY(v >= soft.constScanLine(30)[x - 1]);
    }
    QVERIFY(softPixels >= 4);
    QCOMPARE(int(soft.constScanLine(30)[0]), 0);
    QCOMPARE(int(soft.constScanLine(0)[30]), 0);
    // A negative radius keeps only the pixels that are exactly 255.
    const QImage hard = blurImage(mask, 0, 0, 60, 60, -1);
    // The mask holds 128 and no 255, so nothing is kept.
    QCOMPARE(int(hard.constScanLine(30)[30]), 0);

    QImage colour(8, 8, QImage::Format_ARGB32);
    colour.fill(Qt::white);
    // A uniform picture must come out unchanged, including at the borders, where a wrong divisor
    // would darken it. RGB888 is refused with false.
    QVERIFY(boxBlurImage(colour, 3));
    QCOMPARE(colour.pixel(4, 4), qRgba(255, 255, 255, 255));
    QImage rgb888(4, 4, QImage::Format_RGB888);
    QVERIFY(!boxBlurImage(rgb888, 3));
}

void TestImageUtil::checker()
{
    const QImage checker = createCheckerImage(64, 64, 8, 8, 204);
    QCOMPARE(checker.format(), QImage::Format_Grayscale8);
    QCOMPARE(checker.size(), QSize(64, 64));
    QCOMPARE(int(checker.constScanLine(0)[0]), 255);
    QCOMPARE(int(checker.constScanLine(0)[8]), 204);
    QCOMPARE(int(checker.constScanLine(8)[8]), 255);
    QCOMPARE(int(checker.constScanLine(8)[0]), 204);
    // A cell is white when its column and row numbers add up to an even number. Row 63 is in cell
    // row 7 and column 7 in cell column 0, so the sum is odd and the pixel is 204.
    QCOMPARE(int(checker.constScanLine(63)[7]), 204);
    QVERIFY(createCheckerImage(64, 64, 8, 0, 204).isNull());

    // A see-through picture keeps the checkerboard where it is bare, its paint elsewhere.
    QImage picture(32, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // This pixel lies in a white cell, so red here can only come from the picture.
    picture.setPixel(20, 4, qRgba(255, 0, 0, 255));
    const QImage flat = flattenOverChecker(picture);
    QVERIFY(!flat.hasAlphaChannel());
    QCOMPARE(flat.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(flat.pixel(8, 0), qRgb(204, 204, 204));
    QCOMPARE(flat.pixel(8, 8), qRgb(255, 255, 255));
    QCOMPARE(flat.pixel(20, 4), qRgb(255, 0, 0));
    QImage opaque(4, 4, QImage::Format_RGB32);
    opaque.fill(Qt::blue);
    QCOMPARE(flattenOverChecker(opaque), opaque);
}

// Even a faint antialiased pixel counts as ink, so a "no ink" check demands full transparency.
static bool hasInk(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 0;
}

void TestImageUtil::circleCursor()
{
    // A request for 2 is raised to 4 by 4.
    QCOMPARE(createCircleCursorPixmap(2).size(), QSize(4, 4));
    const QImage image = createCircleCursorPixmap(40).toImage();
    QCOMPARE(image.size(), QSize(40, 40));
    // The inner 16-pixel circle spans pixels 12 to 28 across the middle row.
    QVERIFY(hasInk(image, 12, 20));
    // The right edge of the circle may be drawn on either pixel, so both are accepted.
    QVERIFY(hasInk(image, 27, 20) || hasInk(image, 28, 20));
    QVERIFY(!hasInk(image, 20, 20));
    QVERIFY(!hasInk(image, 8, 20));
    // The outer ring touches the border of the picture, and the gap between the rings, tested at
    // 8, stays clear.
    QVERIFY(hasInk(image, 0, 20));
}

void TestImageUtil::crossCircleCursor()
{
    const QImage small = createCrossCircleCursorPixmap(10).toImage();
    // The small cursor leaves 4 pixels around its 10-pixel ring, 4 + 10 + 4 = 18; the 30-pixel one
    // has no such margin. The centre row is 4 + 5 = 9, where (4, 9) lies on the ring and (6, 9) on
    // an arm of the cross.
    QCOMPARE(small.size(), QSize(18, 18));
    // The ring is a 10-pixel circle at (4, 4); the centre pixel stays free.
    QVERIFY(hasInk(small, 4, 9));
    QVERIFY(!hasInk(small, 1, 1));
    QVERIFY(!hasInk(small, 9, 9));
    QVERIFY(hasInk(small, 6, 9));
    const QImage large = createCrossCircleCursorPixmap(30).toImage();
    QCOMPARE(large.size(), QSize(30, 30));
    QVERIFY(hasInk(large, 0, 15));
    QVERIFY(!hasInk(large, 15, 15));
}

// Pixmaps need a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(TestImageUtil)
#include "tst_imageutil.moc"
