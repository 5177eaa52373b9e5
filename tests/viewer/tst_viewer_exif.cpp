/*
 * Checks the reading of EXIF data and JPEG quality, and what the viewer makes of them. Helpers
 * build TIFF directories in either byte order and wrap them in an EXIF segment, which goes
 * straight to ExifReader or into a JPEG written to a temporary folder. The file tests load such
 * pictures through the cache, wait until the wrapper is ready, then compare the turned image and
 * its attribute text. The cache is asked by path and cleared only at the end, so tests that load
 * through it use separate file names. Damaged segments are made by overwriting bytes at fixed
 * offsets of a good one.
 */
#include "Cache.h"
#include "Config.h"
#include "ExifReader.h"
#include "ImageWrapper.h"
#include "PictureFixtures.h"
#include "QImageEx.h"
#include "ViewerFixtures.h"

#include <QPainter>
#include <QtTest>

using namespace ViewerFixtures;

namespace {
// The first argument of each entry is its TIFF tag, in ascending order. Orientation (274) is 6, so
// a picture carrying this directory has to be turned a quarter clockwise.
QList<Entry> cameraIfd0()
{
    return {asciiEntry(271, "Lumen Optics"), asciiEntry(272, "LX-100"), shortEntry(274, 6),
            asciiEntry(305, "fw 1.0")};
}

// Rationals are listed as numerator and denominator, so {28, 10} is f/2.8 and the default exposure
// 1/250 s. The exposure bias is the one signed rational, which the tests expect to be read as no
// value.
QList<Entry> cameraExif(QList<quint32> exposure = {1, 250})
{
    return {rationalEntry(33434, exposure),
            rationalEntry(33437, {28, 10}),
            shortEntry(34850, 2),
            shortEntry(34855, 200),
            asciiEntry(36867, "2021:07:04 09:15:00"),
            rationalEntry(37380, {1, 3}, SRational),
            shortEntry(37383, 5),
            shortEntry(37384, 1),
            shortEntry(37385, 16),
            rationalEntry(37386, {50, 1}),
            shortEntry(41987, 0)};
}

QList<Entry> cameraGps()
{
    // The reference letters are stored with their closing NUL, and the explicit length 2 keeps
    // that byte in the array.
    return {{1, Ascii, {}, QByteArray("S\0", 2)},
            rationalEntry(2, {22, 1, 30, 1, 1512, 100}),
            {3, Ascii, {}, QByteArray("E\0", 2)},
            rationalEntry(4, {113, 1, 15, 1, 0, 1}),
            {5, Byte, {}, QByteArray(1, '\0')},
            rationalEntry(6, {123, 1})};
}

QByteArray cameraSegment(bool le) { return exifSegment(tiff(le, cameraIfd0(), cameraExif(), cameraGps())); }

// Returns the parser's own code, 0 for success. An empty segment is passed as a null pointer with
// length 0, so that case is covered as well.
int parse(ExifReader &reader, const QByteArray &segment)
{
    // An exact-size copy, so that a read past its end is a read past the allocation.
    std::vector<uchar> bytes(segment.begin(), segment.end());
    return reader.parseExif(bytes.empty() ? nullptr : bytes.data(), quint32(bytes.size()));
}

// Overwrites four bytes in place without growing the array, so the offset must lie at least four
// bytes before the end. The value fits only segments built little-endian.
void put32le(QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void put16le(QByteArray &b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }

// Goes through the cache and returns once the wrapper is ready, so callers can read the image and
// text at once. They do not delete the pointer; cleanupTestCase clears the cache.
ImageWrapper *loadedWrapper(const QString &path)
{
    ImageWrapper *w = Cache::getWrapper(path);
    waitReady(w);
    return w;
}

// Which of the four corner colours a pixel is nearest to (JPEG blurs the edges).
QChar cornerName(QRgb pixel)
{
    static const QList<QPair<QChar, QColor>> corners = {
        {'R', QColor(230, 20, 20)}, {'G', QColor(20, 230, 20)}, {'B', QColor(20, 20, 230)}, {'Y', QColor(230, 230, 20)}};
    QChar best;
    // Starting at the largest int lets the first corner win at once, so a letter is always
    // returned, however far the colour is off.
    int bestDistance = INT_MAX;
    for (const auto &corner : corners) {
        // The distance is the sum of the three channel differences; on a tie the earlier corner
        // stays.
        const int d = qAbs(qRed(pixel) - corner.second.red()) + qAbs(qGreen(pixel) - corner.second.green())
                      + qAbs(qBlue(pixel) - corner.second.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = corner.first;
        }
    }
    return best;
}

// The corner colours of a picture read clockwise from the top left.
QString cornersOf(const QImage &image)
{
    // Samples lie four pixels in from each edge, away from the blurred border: for a width of 64
    // the right one is at 59, as far from 63 as 4 is from 0. The picture must be at least 5 pixels
    // each way.
    const int r = image.width() - 5, b = image.height() - 5;
    const QChar corners[4] = {cornerName(image.pixel(4, 4)), cornerName(image.pixel(r, 4)),
                              cornerName(image.pixel(r, b)), cornerName(image.pixel(4, b))};
    return QString(corners, 4);
}
} // namespace

// QtTest calls the function with the matching _data name first, then runs the test once for each
// row it added.
class TestViewerExif : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void byteOrdersGiveOneRecord();
    void gpsCoordinates();
    void flashText_data();
    void flashText();
    void hostileSegments_data();
    void hostileSegments();
    void quality_data();
    void quality();
    void tableCutBySegment();
    void walkRefusesBrokenFiles_data();
    void walkRefusesBrokenFiles();
    void orientationTurnsOnceAndIsListed();
    void exposureAndDateLines_data();
    void exposureAndDateLines();
    void imageSizeShowsAspect();
    void everyOrientationOpensUpright_data();
    void everyOrientationOpensUpright();
    void deepColourPngKeysItsTransparency();

private:
    // Shared by all tests and removed with its files when the test object is destroyed.
    QTemporaryDir dir;
};

void TestViewerExif::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir.isValid());
    // The orientation tests expect turned pictures, so they depend on this setting being on.
    QVERIFY(Config::instance()->autoRotate);
}

void TestViewerExif::cleanupTestCase() { Cache::clear(); }

// The same directories are written in both byte orders, and each must give the same values, so a
// field read without swapping shows up in one of the two.
void TestViewerExif::byteOrdersGiveOneRecord()
{
    ExifReader little, big;
    QCOMPARE(parse(little, cameraSegment(true)), 0);
    QCOMPARE(parse(big, cameraSegment(false)), 0);
    for (const ExifReader *r : {&little, &big}) {
        const ExifInfo &i = r->info();
        QCOMPARE(i.Make, QByteArray("Lumen Optics"));
        QCOMPARE(i.Model, QByteArray("LX-100"));
        QCOMPARE(i.Software, QByteArray("fw 1.0"));
        QCOMPARE(i.Orientation, 6);
        QCOMPARE(i.ExposureTime, 1.0 / 250);
        QCOMPARE(i.FNumber, 2.8);
        QCOMPARE(i.ExposureProgram, 2);
        QCOMPARE(i.ISOSpeedRatings, 200);
        QCOMPARE(i.DateTimeOriginal, QByteArray("2021:07:04 09:15:00"));
        QCOMPARE(i.ExposureBiasValue, 0.0); // stored signed: no value
        QCOMPARE(i.MeteringMode, 5);
        QCOMPARE(i.LightSource, 1);
        QCOMPARE(i.Flash, 16);
        QCOMPARE(i.FocalLength, 50.0);
        QCOMPARE(i.WhiteBalance, 0);
        QCOMPARE(i.GPSAltitudeRef, char(0));
        QCOMPARE(i.GPSAltitude, 123.0);
    }
    QCOMPARE(little.orientationText(), QString("rotate 90 CW"));
    QCOMPARE(little.meteringModeText(), QString("pattern"));
    QCOMPARE(little.dateTimeOriginalText(), QString("2021-07-04, 09:15:00"));
}

void TestViewerExif::gpsCoordinates()
{
    ExifReader r;
    QCOMPARE(parse(r, cameraSegment(false)), 0);
    // 22 + 30/60 + 15.12/3600 = 22.5042, negative for south. Scaling by 10000 and rounding
    // compares four decimals without depending on floating-point noise.
    QCOMPARE(qRound(r.info().GPSLatitude.decimalDegrees * 10000), -225042);
    QCOMPARE(r.latitudeText(), QString("South latitude 22d 30m 15.12s"));
    // The seconds are 0/1 here, and the text leaves them out.
    QCOMPARE(r.longitudeText(), QString("East longitude 113d 15m"));
    QCOMPARE(r.altitudeText(), QString("123 m"));
}

// The value is a set of bits: bit 0 says fired, bits 1 and 2 describe the return light, bits 3 and
// 4 the mode, bit 6 red-eye reduction. So 25 = 16 + 8 + 1 is fired in auto mode, and 79 = 64 + 8 +
// 4 + 2 + 1 has red-eye, compulsory, return light and fired.
void TestViewerExif::flashText_data()
{
    QTest::addColumn<int>("flash");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "no flash";
    QTest::newRow("1") << 1 << "flash fired";
    QTest::newRow("2") << 2 << "no flash";
    QTest::newRow("16") << 16 << "no flash, compulsory";
    QTest::newRow("25") << 25 << "flash fired, auto";
    QTest::newRow("79") << 79 << "flash fired, compulsory, red-eye reduction mode, return light detected";
}

void TestViewerExif::flashText()
{
    QFETCH(int, flash);
    ExifReader r;
    // IFD0 gets no entries of its own, so the flash value comes from the EXIF directory alone.
    QCOMPARE(parse(r, exifSegment(tiff(true, {}, {shortEntry(37385, quint32(flash))}))), 0);
    QTEST(r.flashText(), "text");
}

void TestViewerExif::hostileSegments_data()
{
    QTest::addColumn<QByteArray>("segment");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("make");

    // A long text stored behind an offset; the entry's count is at 22 and its offset at 26.
    const QByteArray good = exifSegment(tiff(true, {asciiEntry(271, "Lumen Optics")}));
    QByteArray b;
    QTest::newRow("empty") << QByteArray() << 1983 << QByteArray();
    QTest::newRow("good") << good << 0 << QByteArray("Lumen Optics");
    // The segment length is big-endian whatever the TIFF byte order, so the high byte comes first.
    b = good; b[0] = 0; b[1] = 15;
    QTest::newRow("declared below 16") << b << 1985 << QByteArray();
    // Declares one byte more than the buffer holds.
    b = good; b[0] = char((good.size() + 1) >> 8); b[1] = char((good.size() + 1) & 0xFF);
    QTest::newRow("declared beyond buffer") << b << 1985 << QByteArray();
    // The declared length stays as it was while four bytes are gone, so the two disagree.
    QTest::newRow("cut short") << good.left(good.size() - 4) << 1985 << QByteArray();
    b = good; b.replace(2, 4, "XMP ");
    QTest::newRow("foreign APP1") << b << 1983 << QByteArray();
    b = good; b[8] = 'X'; b[9] = 'Y';
    QTest::newRow("byte order") << b << 1984 << QByteArray();
    // The TIFF magic number is 42; everything else in the segment stays valid.
    b = good; put16le(b, 10, 43);
    QTest::newRow("magic") << b << 1985 << QByteArray();
    b = good; put32le(b, 12, 0xFFFFFF00u);
    QTest::newRow("IFD0 past end") << b << 1985 << QByteArray();
    // Added to the header position 8 in 32 bits, this offset wraps to 0 and would seem to lie
    // inside the segment. A range check on the plain sum would miss it.
    b = good; put32le(b, 12, 0xFFFFFFF8u);
    QTest::newRow("IFD0 offset wraps") << b << 1985 << QByteArray();
    // 65535 entries of 12 bytes would need 786420 bytes.
    b = good; put16le(b, 16, 0xFFFF);
    QTest::newRow("entry count past segment") << b << 1985 << QByteArray();
    // A bad value costs only its own entry: the parse still returns 0 and the make stays empty.
    // The broken directories above end in 1985 instead.
    b = good; put32le(b, 22, 0xFFFFFFFFu);
    QTest::newRow("text count past segment") << b << 0 << QByteArray();
    b = good; put32le(b, 26, 0xFFFFFFF8u);
    QTest::newRow("text offset wraps") << b << 0 << QByteArray();

    const QByteArray withPointers =
        exifSegment(tiff(true, {shortEntry(274, 3)}, {rationalEntry(33434, {1, 60})}, cameraGps()));
    // IFD0 holds Orientation, then the EXIF pointer (value at 38) and the GPS pointer (value at 50).
    b = withPointers; put32le(b, 38, 0xFFFFFFF0u);
    QTest::newRow("EXIF pointer past end") << b << 0 << QByteArray();
    b = withPointers; put32le(b, 50, 0x7FFFFFFFu);
    QTest::newRow("GPS pointer past end") << b << 0 << QByteArray();
    // This pointer lands inside the segment, four bytes before its end: two for the entry count
    // and two more, too few for a 12-byte entry. Unlike a pointer past the end, it fails the
    // parse.
    b = withPointers; put32le(b, 50, quint32(withPointers.size() - 8 - 4));
    QTest::newRow("GPS entries past end") << b << 1985 << QByteArray();
}

void TestViewerExif::hostileSegments()
{
    QFETCH(QByteArray, segment);
    ExifReader r;
    QTEST(parse(r, segment), "result");
    QTEST(r.info().Make, "make");
}

void TestViewerExif::quality_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("estimate");
    QTest::newRow("75") << 75 << 75;
    // At quality 100 the quantisation tables hold nothing but ones, the finest step possible.
    QTest::newRow("all ones") << 100 << 100;
    QTest::newRow("50") << 50 << 50;
}

void TestViewerExif::quality()
{
    QFETCH(int, written);
    const QString path = dir.filePath(QString("q%1.jpg").arg(written));
    QVERIFY(writeFile(path, jpegBytes(solid(32, 32, Qt::gray), written)));
    ExifReader r;
    QVERIFY(r.readFile(path));
    QTEST(r.quality(), "estimate");
    // The file reads successfully without an EXIF segment, so success of readFile does not imply
    // this flag.
    QCOMPARE(r.flags() & ExifReader::ExifParsed, 0);
}

void TestViewerExif::tableCutBySegment()
{
    // Two length bytes, one for precision and table number, and 64 entries make 67 bytes. The fill
    // of ones gives the entries the values that stand for quality 100.
    QByteArray dqt(2 + 1 + 64, char(1));
    dqt[0] = 0;
    dqt[1] = char(dqt.size());
    dqt[2] = 0;
    std::vector<uchar> whole(dqt.begin(), dqt.end());
    ExifReader r;
    QCOMPARE(r.estimateJpegQuality(whole.data(), quint32(whole.size())), 100);
    // 40 bytes leave 37 of the 64 entries, and the estimate must be -1 rather than one drawn from
    // a partial table.
    std::vector<uchar> cut(dqt.begin(), dqt.begin() + 40);
    QCOMPARE(r.estimateJpegQuality(cut.data(), quint32(cut.size())), -1);
    // The high four bits give the precision. With 16-bit entries the table needs 128 bytes, and
    // the segment still has 64.
    dqt[2] = char(0x10); // 16-bit entries need twice the room
    std::vector<uchar> wide(dqt.begin(), dqt.end());
    QCOMPARE(r.estimateJpegQuality(wide.data(), quint32(wide.size())), -1);
}

void TestViewerExif::walkRefusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = jpegBytes(solid(16, 16, Qt::blue));
    QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n0000", 12);
    QTest::newRow("only SOI") << jpeg.left(2);
    // The segment claims 0xFFF0 = 65520 bytes and four follow its length. The literal is split
    // because E is a hex digit and would otherwise be read as part of the \xF0 escape.
    QTest::newRow("segment past end") << jpeg.left(2) + QByteArray("\xFF\xE1\xFF\xF0" "Exif", 8);
    // The length counts its own two bytes, so 1 is impossible. The rest of a good JPEG follows,
    // which leaves the length as the only fault.
    QTest::newRow("length below 2") << jpeg.left(2) + QByteArray("\xFF\xE1\x00\x01", 4) + jpeg.mid(2);
    QTest::newRow("no marker") << jpeg.left(2) + QByteArray(16, 'x');
}

void TestViewerExif::walkRefusesBrokenFiles()
{
    QFETCH(QByteArray, bytes);
    const QString path = dir.filePath("broken.jpg");
    QVERIFY(writeFile(path, bytes));
    ExifReader r;
    QVERIFY(!r.readFile(path));
    QVERIFY(!r.readFile(path)); // answered from memory
    QVERIFY(!r.readFile(dir.filePath("missing.jpg")));
}

void TestViewerExif::orientationTurnsOnceAndIsListed()
{
    // Left half red, right half blue: a quarter turn clockwise puts red on top.
    QImage picture = solid(40, 20, Qt::blue);
    // The temporary painter is gone at the end of the statement, so it no longer holds the picture
    // when that is encoded.
    QPainter(&picture).fillRect(0, 0, 20, 20, Qt::red);
    const QString path = dir.filePath("turned.jpg");
    QVERIFY(writeFile(path, jpegWithExif(picture, tiff(false, cameraIfd0(), cameraExif(), cameraGps()))));

    ImageWrapper *w = loadedWrapper(path);
    QVERIFY(w->ready.load());
    const QImage shown = w->currentImage();
    QCOMPARE(shown.size(), QSize(20, 40));
    // A sample in the middle of each half, with wide limits because JPEG changes the colours
    // slightly. Red on top shows one clockwise turn; a missing or double turn would also fail the
    // size check.
    QVERIFY(qRed(shown.pixel(10, 5)) > 200 && qBlue(shown.pixel(10, 5)) < 60);
    QVERIFY(qBlue(shown.pixel(10, 35)) > 200 && qRed(shown.pixel(10, 35)) < 60);

    const QString text = w->attributeText();
    QVERIFY2(text.startsWith("File name: turned.jpg<br>File size: "), qPrintable(text));
    for (const char *line : {"Image format: jpeg", "Image size: 20 x 40 (1:2)", "JPEG Quality: 90",
                             "Orientation: rotate 90 CW", "Software: fw 1.0", "Camera make: Lumen Optics",
                             "Camera model: LX-100", "F-stop: f/2.8", "ISO speed: ISO-200",
                             "Lens focal length: 50 mm", "Metering mode: pattern",
                             "Flash mode: no flash, compulsory", "Light source: daylight",
                             "Exposure program: normal program", "White balance: auto",
                             "GPS Latitude: South latitude 22d 30m 15.12s",
                             "GPS Longitude: East longitude 113d 15m", "GPS Altitude: 123 m"}) {
        // The leading break ties each entry to the start of a line, so a match in the middle of
        // another line does not count.
        QVERIFY2(text.contains(QStringLiteral("<br>") + line), line);
    }
    // The signed bias was read as no value, so its line is left out rather than shown as 0.
    QVERIFY(!text.contains("Exposure bias"));
    // Asking again must give the same text, with no lines added a second time.
    QCOMPARE(w->attributeText(), text);
}

void TestViewerExif::exposureAndDateLines_data()
{
    QTest::addColumn<QList<quint32>>("exposure");
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QString>("exposureLine");
    QTest::addColumn<QString>("dateLine");
    // An exposure below one second is shown as a fraction, while 2/1 becomes a whole number.
    QTest::newRow("1/250 s") << QList<quint32>{1, 250} << QByteArray("2021:07:04 09:15:00")
                             << "Exposure time: 1/250 s" << "Original date/time: 2021-07-04, 09:15:00";
    // Text that is not in the EXIF date form is shown as it stands, with the surrounding blanks
    // trimmed.
    QTest::newRow("2 s") << QList<quint32>{2, 1} << QByteArray("  yesterday  ") << "Exposure time: 2 s"
                         << "Original date/time: yesterday";
}

void TestViewerExif::exposureAndDateLines()
{
    QFETCH(QList<quint32>, exposure);
    QFETCH(QByteArray, date);
    // The row name 1/250 s holds a slash, which would mean a folder in the path, so it becomes a
    // dash.
    const QString path = dir.filePath(QString("exposure-%1.jpg").arg(QTest::currentDataTag()).replace('/', '-'));
    QVERIFY(writeFile(path, jpegWithExif(solid(8, 8, Qt::white),
                                         tiff(true, {}, {rationalEntry(33434, exposure), asciiEntry(36867, date)}))));
    ImageWrapper *w = loadedWrapper(path);
    const QString text = w->attributeText();
    QFETCH(QString, exposureLine);
    QFETCH(QString, dateLine);
    QVERIFY2(text.contains("<br>" + exposureLine), qPrintable(text));
    QVERIFY2(text.contains("<br>" + dateLine), qPrintable(text));
    // Neither directory carries an orientation tag, so no such line may appear.
    QVERIFY(!text.contains("Orientation:"));
}

void TestViewerExif::imageSizeShowsAspect()
{
    // Both sides divide by 120, which gives 16:9.
    const QString path = dir.filePath("wide.png");
    QVERIFY(solid(1920, 1080, Qt::darkCyan).save(path));
    ImageWrapper *w = loadedWrapper(path);
    const QString text = w->attributeText();
    QVERIFY2(text.contains("Image format: png<br>Image size: 1920 x 1080 (16:9)"), qPrintable(text));
    QVERIFY(!text.contains("JPEG Quality"));
}

void TestViewerExif::everyOrientationOpensUpright_data()
{
    // Stored with red top left, green top right, yellow bottom right, blue bottom left
    // (64 x 32); the corners as a person sees them, clockwise from the top left.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("corners");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("listed");
    // An empty last column means that no orientation line is expected.
    QTest::newRow("1 normal") << 1 << "RGYB" << QSize(64, 32) << "";
    QTest::newRow("2 flip horizontal") << 2 << "GRBY" << QSize(64, 32) << "flip horizontal";
    QTest::newRow("3 rotate 180") << 3 << "YBRG" << QSize(64, 32) << "rotate 180";
    QTest::newRow("4 flip vertical") << 4 << "BYGR" << QSize(64, 32) << "flip vertical";
    QTest::newRow("5 transpose") << 5 << "RBYG" << QSize(32, 64) << "transpose";
    // The stored corners read RGYB. A clockwise quarter turn brings the bottom left to the top
    // left, giving BRGY. From 5 on, width and height change places.
    QTest::newRow("6 rotate 90 CW") << 6 << "BRGY" << QSize(32, 64) << "rotate 90 CW";
    QTest::newRow("7 transverse") << 7 << "YGRB" << QSize(32, 64) << "transverse";
    QTest::newRow("8 rotate 270 CW") << 8 << "GYBR" << QSize(32, 64) << "rotate 270 CW";
}

void TestViewerExif::everyOrientationOpensUpright()
{
    QFETCH(int, orientation);
    QFETCH(QString, corners);
    QFETCH(QSize, size);
    QFETCH(QString, listed);
    QImage stored = solid(64, 32, QColor(230, 20, 20));
    {
        // The inner block ends the painter before the image is encoded. The top left quarter keeps
        // the red of the fill.
        QPainter painter(&stored);
        painter.fillRect(32, 0, 32, 16, QColor(20, 230, 20));
        painter.fillRect(32, 16, 32, 16, QColor(230, 230, 20));
        painter.fillRect(0, 16, 32, 16, QColor(20, 20, 230));
    }
    const QString path = dir.filePath(QStringLiteral("corners%1.jpg").arg(orientation));
    // Odd orientations are written little-endian and even ones big-endian, so both byte orders
    // pass through the file path.
    QVERIFY(writeFile(path, jpegWithExif(stored, tiff(orientation % 2, {shortEntry(274, quint32(orientation))}))));

    ImageWrapper *w = loadedWrapper(path);
    const QImage shown = w->currentImage();
    QCOMPARE(shown.size(), size);
    QCOMPARE(cornersOf(shown), corners);
    const QString text = w->attributeText();
    if (listed.isEmpty())
        QVERIFY(!text.contains("Orientation:"));
    else
        QVERIFY2(text.contains("<br>Orientation: " + listed), qPrintable(text));

    // The editor's loader turns it the same way.
    QImageEx opened;
    QVERIFY(opened.load(path));
    QCOMPARE(opened.size(), size);
    QCOMPARE(cornersOf(opened), corners);
}

void TestViewerExif::deepColourPngKeysItsTransparency()
{
    constexpr int w = 48, h = 40;
    const QString path = dir.filePath(QStringLiteral("deep.png"));
    QVERIFY(writeFile(path, PictureFixtures::deepColourPng(w, h, true, 0)));
    // Created before the picture is loaded and kept to the end of the test, so it is in place for
    // the whole decoding.
    PictureFixtures::PoisonedHeap poisoned;
    ImageWrapper *wrapper = loadedWrapper(path);
    // Brings the picture to one known pixel format before the comparison, whichever format the
    // loader produced.
    const QImage shown = wrapper->currentImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), QSize(w, h));
    // An empty text means the pixels match; otherwise it becomes the failure message.
    const QString mismatch = PictureFixtures::deepMismatch(shown);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

QTEST_MAIN(TestViewerExif)
#include "tst_viewer_exif.moc"
