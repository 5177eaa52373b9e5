/*
 * Tests how pictures are loaded, saved, converted and measured, from progress reports and
 * transforms to CMYK files, PPM, large buffers and damaged input. Most tests compute a picture
 * from pixel coordinates, send it through the code and compare it with a known value, with Qt's
 * own result or with what plain libjpeg and libtiff read from the file. Tests for unwritten memory
 * first set up a poisoned heap and then look for its byte in the decoded pixels. Expected warnings
 * are announced before the call that prints them.
 */
#include "../support/IccFixtures.h"
#include "CColorSpaceFactory.h"
#include "CPnLcmsManager.h"
#include "psd/CPePsdParser.h"
#include "ImageUtil.h"
#include "LargeImage.h"
#include "PictureFixtures.h"
#include "QImageEx.h"
#include "ZipUtil.h"
#include "PsdBytes.h"

#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include <jpeglib.h>
#include <sys/resource.h>
#include <tiffio.h>

namespace {

// Each channel follows its own formula and wraps at 256, so a shifted, mirrored or swapped pixel
// shows up. Pixel (3, 4) is red 25, green 20, blue 12; pixel (0, 0) is black. Alpha is 255
// throughout.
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
    // -1 is no percentage, so by default the load is never asked to stop.
    int stopAt = -1;
};

// Notes the percentage before answering, so the report that stops a load is the last one in the
// list. Returning false asks the loader to stop.
bool hook(void *user, int percent)
{
    auto *state = static_cast<HookState *>(user);
    state->seen.append(percent);
    return percent != state->stopAt;
}

// Four quadrants with a little noise, so that the pixel data fills most of a file, in
// colours far from the heap's poison byte.
QImage quadrants(int w, int h)
{
    static const QRgb bases[4] = {qRgb(220, 20, 20), qRgb(20, 220, 20), qRgb(20, 20, 220), qRgb(20, 20, 20)};
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The right half adds 1 and the lower half adds 2, so the bottom right quadrant takes
            // entry 3, the dark one.
            const QRgb base = bases[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
            // Noise from -10 to 10. The bases lie between 20 and 220, so the channels stay within
            // 10 to 230 and never wrap.
            const int n = (x * 7 + y * 13) % 21 - 10;
            image.setPixel(x, y, qRgb(qRed(base) + n, qGreen(base) + n, qBlue(base) + n));
        }
    }
    return image;
}

// Answers an empty array when the writer fails, for instance when Qt has no plugin for the format;
// noDecoderLeavesUnwrittenPixels() skips its row on that.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, so a test never goes on with half a file by accident.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every pixel within one step of the 8-bit reading of the keyed 16-bit picture.
void compareWithDeepReference(const QImage &decoded, int w, int h)
{
    // A failed check returns from this helper alone: the calling test is marked as failed but runs
    // on.
    QCOMPARE(decoded.size(), QSize(w, h));
    const QString mismatch = PictureFixtures::deepMismatch(decoded);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// What a plain libjpeg or libtiff reader sees in a file: its channels and its profile.
struct CmykFile {
    // Stays 0 when the file can't be opened or doesn't hold CMYK, so comparing with 4 checks both
    // at once.
    int channels = 0;
    QByteArray profile;
};

CmykFile jpegOnDisk(const QString &path)
{
    CmykFile seen;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return seen;
    // libjpeg reads straight from this array, so it must stay alive until the decompressor is
    // destroyed.
    const QByteArray bytes = file.readAll();
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
    // libjpeg drops APP2 markers unless told to keep them, and it meets them while reading the
    // header, so this must come before jpeg_read_header().
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        // YCCK is CMYK with its first three channels transformed; both are stored with four
        // components.
        if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
            seen.channels = info.num_components;
        JOCTET *icc = nullptr;
        unsigned length = 0;
        // Joins the profile from its marker segments into one malloc'd block that the caller has
        // to free.
        if (jpeg_read_icc_profile(&info, &icc, &length)) {
            seen.profile = QByteArray(reinterpret_cast<const char *>(icc), int(length));
            std::free(icc);
        }
    }
    // Only the header was read, so there is no decompression to finish first.
    jpeg_destroy_decompress(&info);
    return seen;
}

CmykFile tiffOnDisk(const QString &path)
{
    CmykFile seen;
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return seen;
    uint16_t photometric = 0, samples = 0;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    // The tag may be absent, in which case the TIFF default of one sample applies.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (photometric == PHOTOMETRIC_SEPARATED)
        seen.channels = samples;
    uint32_t length = 0;
    void *icc = nullptr;
    // The pointer belongs to libtiff and dies with TIFFClose(), so the bytes are copied out before
    // that.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &length, &icc))
        seen.profile = QByteArray(static_cast<const char *>(icc), int(length));
    TIFFClose(tiff);
    return seen;
}

// White on the left half, a mid-grey patch on the right.
QImage whiteAndGrey()
{
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The edge at x = 16 falls on a JPEG block border, also with halved colour resolution, so the
    // two halves don't bleed into each other.
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            image.setPixel(x, y, qRgb(128, 128, 128));
    return image;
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
        // Refusing even the last report makes the load fail and leaves the picture null.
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
        // The report of 0 comes in each row, also in the one that stops there.
        QCOMPARE(state.seen.first(), 0);
        if (expected) {
            QCOMPARE(state.seen.last(), 100);
            QCOMPARE(image.size(), QSize(40, 30));
        } else {
            // No report follows the one that was refused.
            QCOMPARE(state.seen.last(), stopAt);
        }
    }

    void loadRefusesGarbage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Begins like a PNG signature and then breaks off, so the name and the first bytes promise
        // a picture that isn't there.
        f.write("\x89PNG not really");
        f.close();
        QImageEx image;
        // Must be registered before the load. An announced message that never comes fails the test
        // as well.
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
        // Save options travel as text entries of the picture. With "filesizeonly" set the picture
        // is encoded and its size noted, but no file appears.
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
        // The noted size must be the real one: after the normal save it equals the bytes on disk.
        QCOMPARE(QFileInfo(path).size(), image.psdLayerData().encodedSize);
    }

    void saveQualityAndFailures()
    {
        QTemporaryDir dir;
        QImageEx image(gradient(200, 150));
        const QString low = dir.filePath(QStringLiteral("low.jpg"));
        const QString high = dir.filePath(QStringLiteral("high.JPG"));
        // Without a format name the suffix decides; the next line names the format and has an
        // upper-case suffix.
        QVERIFY(image.save(low, nullptr, 30));
        QVERIFY(image.save(high, "JPG", 95));
        QVERIFY(QFileInfo(low).size() < QFileInfo(high).size());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write .*nofolder/x.png")));
        QVERIFY(!image.save(dir.filePath(QStringLiteral("nofolder/x.png"))));
        QVERIFY(!QImageEx().save(dir.filePath(QStringLiteral("null.png"))));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^image: encoding failed .*x.unknownformat")));
        QVERIFY(!image.save(dir.filePath(QStringLiteral("x.unknownformat"))));
        // A failed encoding must not leave an empty file behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.unknownformat"))));
    }

    void transforms()
    {
        QImageEx image(gradient(40, 20));
        const QImageEx rot = image.rotated(90, 0);
        // A quarter turn swaps the sides exactly, with no border added.
        QCOMPARE(rot.size(), QSize(20, 40));
        // Clockwise: the top-left corner goes to the top-right.
        QCOMPARE(rot.pixel(19, 0), image.pixel(0, 0));
        const QImageEx rot45 = image.rotated(45, 0xffffffff);
        // The turned picture needs about (40 + 20) x 0.707 = 42 pixels of width. Its corners are
        // not covered by the source and show the fill colour: opaque white here, nothing at all
        // with 0.
        QVERIFY(rot45.width() > 40);
        QCOMPARE(rot45.pixel(0, 0), 0xffffffffu);
        QCOMPARE(qAlpha(image.rotated(45, 0).pixel(0, 0)), 0);
        QImageEx grey(QImage(10, 10, QImage::Format_Grayscale8));
        grey.fill(0);
        // A grey picture stays grey even though the fill is given as a 32-bit colour.
        QCOMPARE(grey.rotated(30, 0xffffffff).format(), QImage::Format_Grayscale8);

        QCOMPARE(image.mirrored(true, false).pixel(0, 0), image.pixel(39, 0));
        QVERIFY(image.scaled(0, 10).isNull());
        QCOMPARE(image.scaled(QSize(20, 10)).size(), QSize(20, 10));
        QImageEx big(gradient(800, 400));
        // The tighter side decides: 800 to 50 is a sixteenth, and 400 / 16 = 25.
        QCOMPARE(big.scaledEx(50, 50, Qt::KeepAspectRatio).size(), QSize(50, 25));
        // Valid rows are 0 to 19; anything outside answers null instead of a pointer beyond the
        // buffer.
        QVERIFY(image.scanLineEx(-1) == nullptr);
        QVERIFY(image.scanLineEx(20) == nullptr);
        QVERIFY(image.scanLineEx(19) != nullptr);
        QVERIFY(!QImageEx(gradient(10, 10)).isBigImage());
        // Just 400,000 pixels, far below the decoder's limit of 256,000,000, yet create() must
        // refuse it.
        QVERIFY(!QImageEx().create(40000, 10, QImage::Format_ARGB32));
    }

    // A large reduction halves row by row: it costs its halves, never a converted copy of
    // the whole picture (a page scaled for printing, or a picture of 200 million pixels).
    void largeReductionsCostNoWholeCopy()
    {
        QImageEx picture(QImage(8000, 8000, QImage::Format_RGB32));
        // Filling touches the whole buffer of 256,000,000 bytes, so its pages are already counted
        // before the first measurement.
        picture.fill(qRgb(200, 40, 90));
        const auto peakKb = [] {
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            // The highest resident size so far, in kilobytes on Linux. It never falls, so the
            // difference shows the peak reached during the scaling even after the memory is given
            // back.
            return qint64(usage.ru_maxrss);
        };
        const qint64 before = peakKb();
        const QImageEx small = picture.scaledEx(32, 32, Qt::KeepAspectRatio);
        const qint64 grown = peakKb() - before;
        QCOMPARE(small.size(), QSize(32, 32));
        QCOMPARE(small.pixel(16, 16), qRgb(200, 40, 90));
        // The halves together are a third of the picture, a whole copy all of it. The
        // sanitizer's shadow and the memory it holds back add to the halves there, and rows
        // made one picture at a time would fill its quarantine: three quarters tells them apart.
        QVERIFY2(grown < picture.sizeInBytes() / 1024 * 3 / 4, qPrintable(QString::number(grown)));
    }

    void utilities()
    {
        QImageEx image(gradient(30, 30));
        const QImageEx before = image;
        invertImagePixels(image);
        // Red 25 becomes 230. Alpha is left alone, or the opaque picture would turn invisible.
        QCOMPARE(qRed(image.pixel(3, 4)), 255 - qRed(before.pixel(3, 4)));
        QCOMPARE(qAlpha(image.pixel(3, 4)), 255);

        QImageEx grey;
        QImage holey = gradient(4, 4);
        // See-through black: only the white background passed to makeGrayscale8() can make this
        // pixel 255.
        holey.setPixel(0, 0, qRgba(0, 0, 0, 0));
        makeGrayscale8(grey, QImageEx(holey), 0xffffffff);
        QCOMPARE(grey.format(), QImage::Format_Grayscale8);
        QCOMPARE(grey.pixelColor(0, 0).red(), 255);

        // Black in the mask hides a pixel and white keeps it.
        QImage mask(2, 1, QImage::Format_Grayscale8);
        mask.setPixel(0, 0, qRgb(0, 0, 0));
        mask.setPixel(1, 0, qRgb(255, 255, 255));
        QImage masked;
        QVERIFY(applyImageMask(masked, gradient(2, 1), mask));
        QCOMPARE(qAlpha(masked.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(masked.pixel(1, 0)), 255);

        QImageEx blurred(gradient(30, 30));
        // A radius of 0 is accepted and changes nothing; it is not an error.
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
        // Table 0 counts grey values weighted 11, 16 and 5 of 32: pure red lands at 2805 / 32 =
        // 87, pure green at 4080 / 32 = 127, white at 255.
        QCOMPARE(tables[0][(11 * 255) / 32], 1);
        QCOMPARE(tables[0][(16 * 255) / 32], 1);
        QCOMPARE(tables[0][255], 1);
        // Red and white both have full red; green is the one counted pixel with none.
        QCOMPARE(tables[1][255], 2);
        QCOMPARE(tables[1][0], 1);
        // Blue is 0 in the red and the green pixel. The see-through one would otherwise have added
        // to 10.
        QCOMPARE(tables[3][0], 2);
        QCOMPARE(tables[1][10], 0);

        int *pointers[4] = {tables[0], tables[1], tables[2], tables[3]};
        const QColor colors[4] = {Qt::black, Qt::red, Qt::green, Qt::blue};
        QImage chart;
        // With 256 columns each value has its own. In the red table 255 holds two pixels, the
        // most, so its column fills the full height, while 100 holds none and shows the
        // background.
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

    void cmykSaveAndReload_data();
    void cmykSaveAndReload();
    void cmykJpegWithGarbageProfileUsesTheDefault();
    void cmykJpegPutsSeeThroughPartsOverWhite();
    void cmykJpegCutShortOpensItsFirstRows();
    void cmykHistogramOfWhite();
    void colorSpaceFactory();
    void deepColourPngKeysItsTransparency_data();
    void deepColourPngKeysItsTransparency();
    void noDecoderLeavesUnwrittenPixels_data();
    void noDecoderLeavesUnwrittenPixels();
    void cutJpegIsReadInPart();
    void newPicturesStartCleared()
    {
        // Set up before the pictures are made, so that memory handed out without being cleared
        // would show the poison byte.
        PictureFixtures::PoisonedHeap poisoned;
        QImageEx made(96, 64, QImage::Format_ARGB32);
        QVERIFY(!PictureFixtures::holdsPoison(made));
        QImageEx created;
        QVERIFY(created.create(96, 64, QImage::Format_RGB32));
        QVERIFY(!PictureFixtures::holdsPoison(created));
    }

    void largePicturesConvertLikeAnyOther_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<int>("to");
        using F = QImage::Format;
        // Twelve opaque rows and eight translucent ones, twenty in all.
        for (const bool opaque : {true, false})
            for (const F from : {QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32, QImage::Format_RGB32})
                for (const F to : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                   QImage::Format_RGB888})
                    if (opaque || from != QImage::Format_RGB32) // RGB32 is opaque by definition
                        QTest::addRow("%s %d to %d", opaque ? "opaque" : "translucent", int(from), int(to))
                            << int(from) << opaque << int(to);
    }

    // Pictures on memory of their own (the large ones) convert, copy and decode into the
    // same bytes as Qt's own; an opaque one that is only relabelled too.
    void largePicturesConvertLikeAnyOther()
    {
        QFETCH(int, from);
        QFETCH(bool, opaque);
        QFETCH(int, to);
        // Rows of 2003 pixels need padding in RGB888: 6009 bytes become 6012.
        const QSize size(2003, 1201); // over the large size, odd rows
        QImage large = newLargeImage(size, QImage::Format(from));
        QCOMPARE(large.size(), size);
        // The row length must match Qt's, or a byte-wise copy between the two kinds of picture
        // would skew.
        QCOMPARE(large.bytesPerLine(), QImage(size, QImage::Format(from)).bytesPerLine());
        for (int y = 0; y < size.height(); ++y) {
            // The three source formats all use four bytes a pixel, so one cast serves them.
            auto *row = reinterpret_cast<QRgb *>(large.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int a = opaque ? 255 : (x * 7 + y) % 256;
                // No channel may exceed alpha. At (10, 10) in a translucent row a = 80 and v = 180
                // * 80 / 255 = 56, which gives red 56, green 52, blue 18.
                const int v = (x * 13 + y * 5) % 256 * a / 255; // valid premultiplied too
                row[x] = qRgba(v, a - v / 2, v / 3, a);
            }
        }
        // Taken before convertOpaqueAware() below changes the picture in place.
        const QImage expected = large.convertToFormat(QImage::Format(to));
        QCOMPARE(everyPixelOpaque(large), opaque);
        // One see-through pixel, last in its odd row or first, is enough.
        for (const QPoint at : {QPoint(size.width() - 1, 600), QPoint(0, size.height() - 1)}) {
            QImage marked = large.copy();
            // 254 is the smallest step from opaque. The answer must be no for RGB32 as well, so
            // the alpha byte itself counts there, not the format.
            reinterpret_cast<QRgb *>(marked.scanLine(at.y()))[at.x()] = qRgba(0, 0, 0, 254);
            QVERIFY(!everyPixelOpaque(marked));
        }
        convertOpaqueAware(large, QImage::Format(to));
        QCOMPARE(large.format(), QImage::Format(to));
        QVERIFY(large == expected);
    }

    // Small pictures are cleared by hand, large ones come cleared from the kernel: either
    // way no byte of old memory shows.
    void clearedPicturesHoldOnlyZeros()
    {
        PictureFixtures::PoisonedHeap poisoned;
        for (const QSize size : {QSize(96, 64), QSize(2003, 1201)})
            for (const QImage::Format format :
                 {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_Grayscale8}) {
                const QImage image = newClearedImage(size, format);
                QCOMPARE(image.size(), size);
                QCOMPARE(image.format(), format);
                const uchar *bits = image.constBits();
                // sizeInBytes() includes the padding: a grey row of 2003 pixels takes 2004 bytes,
                // and the spare one must be zero too.
                QVERIFY(std::all_of(bits, bits + image.sizeInBytes(), [](uchar b) { return b == 0; }));
            }
    }

    void largePictureReadsThroughItsOwnBuffer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.ppm"));
        QImage picture(2100, 1400, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        // Written by Qt's handler, not by QImageEx, so the reader is tested against a foreign
        // file.
        QVERIFY(picture.save(path));
        const QImage read = readImageBounded(path);
        QCOMPARE(read.format(), QImage::Format_RGB32);
        QVERIFY(read == picture);
    }

    void ppmMatchesQtsOwnCodec_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        using F = QImage::Format;
        for (const F format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                               QImage::Format_RGB888, QImage::Format_Grayscale8})
            for (const QSize size : {QSize(7, 5), QSize(1000, 700)}) // one band, several
                QTest::addRow("format %d %dx%d", int(format), size.width(), size.height()) << int(format) << size;
    }

    // Our writer and reader give the bytes and pixels Qt's PPM handler gives, translucent
    // colour included; kinds it does not take go to Qt's.
    void ppmMatchesQtsOwnCodec()
    {
        QFETCH(int, format);
        QFETCH(QSize, size);
        QImage picture(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Runs through the whole alpha range and serves as green too, so translucent
                // colours of many strengths are compared.
                const int a = (x * 37 + y * 11) % 256;
                picture.setPixel(x, y, qRgba((x * 13 + y) % 256, a, (x * y) % 256, a));
            }
        const QImage source = picture.convertToFormat(QImage::Format(format));
        QByteArray theirs, ours;
        QBuffer theirBuffer(&theirs), ourBuffer(&ours);
        QVERIFY(theirBuffer.open(QIODevice::WriteOnly) && ourBuffer.open(QIODevice::WriteOnly));
        QVERIFY(source.save(&theirBuffer, "PPM"));
        QVERIFY(QImageEx(source).saveToDevice(&ourBuffer, "ppm"));
        // Byte for byte, header included.
        QCOMPARE(ours, theirs);

        const QImage read = decodeImageBounded(ours);
        QCOMPARE(read.format(), QImage::Format_RGB32);
        QVERIFY(read == QImage::fromData(theirs, "PPM"));
    }

    void ppmHeadersAndCuts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expect");
        // Three by two pixels of three bytes: 18 bytes, 9 to a row.
        const QByteArray pixels(3 * 2 * 3, '\x40');
        QTest::newRow("plain") << "P6\n3 2\n255\n" + pixels << "as Qt";
        QTest::newRow("comments and spaces") << "P6 # made here\n3\t2 # size\r\n255\n" + pixels << "as Qt";
        // A maximum above 255 means two bytes a sample, hence the pixels twice.
        QTest::newRow("16-bit samples") << "P6\n3 2\n65535\n" + pixels + pixels << "as Qt";
        // Samples must be stretched from 0..100 to 0..255, so copying the bytes as they are would
        // be wrong.
        QTest::newRow("samples up to 100") << "P6\n3 2\n100\n" + pixels << "as Qt";
        QTest::newRow("text samples") << QByteArray("P3\n2 1\n255\n1 2 3 4 5 6\n") << "as Qt";
        // Twelve bytes are the first row and one pixel of the second.
        QTest::newRow("cut in the second row") << "P6\n3 2\n255\n" + pixels.left(12) << "first row";
        QTest::newRow("header only") << QByteArray("P6\n3 2\n255\n") << "null";
        QTest::newRow("no width") << QByteArray("P6\n\n255\n") + pixels << "null";
        QTest::newRow("negative width") << "P6\n-3 2\n255\n" + pixels << "null";
        QTest::newRow("zero height") << "P6\n3 0\n255\n" + pixels << "null";
        // A width of 2001 digits fits no integer; it must be refused rather than wrap to a small
        // number.
        QTest::newRow("endless digits") << "P6\n3" + QByteArray(2000, '0') + " 2\n255\n" + pixels << "null";
    }

    // Headers our reader does not take fall to Qt's; a cut file keeps its whole rows.
    void ppmHeadersAndCuts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expect);
        const QImage read = decodeImageBounded(bytes);
        if (expect == "as Qt") {
            QVERIFY(!read.isNull());
            QVERIFY(read == QImage::fromData(bytes, "PPM"));
        } else if (expect == "null") {
            QVERIFY(read.isNull());
        } else {
            QCOMPARE(read.size(), QSize(3, 2));
            QCOMPARE(read.pixel(2, 0), qRgb(0x40, 0x40, 0x40));
            // The file does hold this pixel, but its row is incomplete, so the whole row stays
            // black.
            QCOMPARE(read.pixel(0, 1), qRgb(0, 0, 0));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("cut.ppm"));
            QVERIFY(writeBytes(path, bytes));
            QImageEx image;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("image: damaged, read in part .*cut.ppm")));
            QVERIFY(image.load(path));
            // decodeImageBounded() just gives the picture back; load() also says that part of it
            // is missing.
            QCOMPARE(image.loadDamage(), QImageEx::PartlyRead);
        }
    }

    void loadsNativePagePicture()
    {
        // The file is a zip archive, so load() has to take the picture out of it instead of
        // decoding the file itself.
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

void TestEngineImaging::decodeRefusesOversizedPictures()
{
    using PictureFixtures::pngDeclaring;
    // The helper writes a PNG that declares a size. This one shows that such a file decodes when
    // the size is within bounds, so the refusals below come from the size.
    QCOMPARE(decodeImageBounded(pngDeclaring(1, 1), "PNG").size(), QSize(1, 1));
    QTest::ignoreMessage(QtWarningMsg, "image: refused a picture: 100000 x 100000 pixels is over the limit of 256000000 pixels");
    QVERIFY(decodeImageBounded(pngDeclaring(100000, 100000), "PNG").isNull());
    // 30,000 squared is 900,000,000. The name given as third argument replaces "a picture" in the
    // warning.
    QTest::ignoreMessage(QtWarningMsg, "image: refused page.png: 30000 x 30000 pixels is over the limit of 256000000 pixels");
    QVERIFY(decodeImageBounded(pngDeclaring(30000, 30000), "PNG", QStringLiteral("page.png")).isNull());
    QVERIFY(decodeImageBounded(QByteArray("not a picture")).isNull());
    QVERIFY(decodeImageBounded(QByteArray()).isNull());
}

// Interlaced files deliver their pixels in several passes over the picture, so they are tried
// beside the plain ones with both backgrounds.
void TestEngineImaging::deepColourPngKeysItsTransparency_data()
{
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<int>("background");
    QTest::newRow("black background") << false << 0;
    QTest::newRow("grey background") << false << 0x8080;
    QTest::newRow("black background, interlaced") << true << 0;
    QTest::newRow("grey background, interlaced") << true << 0x8080;
}

void TestEngineImaging::deepColourPngKeysItsTransparency()
{
    QFETCH(bool, interlaced);
    QFETCH(int, background);
    constexpr int w = 64, h = 48;
    const QByteArray png = PictureFixtures::deepColourPng(w, h, interlaced, quint16(background));
    QVERIFY(!png.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.png"));
    QVERIFY(writeBytes(path, png));

    // The file is built and written beforehand; from here on, memory the decoder fails to write
    // shows the poison.
    PictureFixtures::PoisonedHeap poisoned;
    QImageEx first;
    QVERIFY(first.load(path));
    QCOMPARE(first.loadDamage(), QImageEx::NotDamaged);
    compareWithDeepReference(first, w, h);
    compareWithDeepReference(decodeImageBounded(png), w, h);
    // A second load must give the same bytes. Pixels left unwritten could differ from one load to
    // the next even where a single look finds nothing odd.
    QImageEx second;
    QVERIFY(second.load(path));
    QCOMPARE(second.format(), first.format());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(second.constBits()), int(second.sizeInBytes())),
             QByteArray(reinterpret_cast<const char *>(first.constBits()), int(first.sizeInBytes())));
}

void TestEngineImaging::noDecoderLeavesUnwrittenPixels_data()
{
    using namespace PictureFixtures;
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    const QImage picture = quadrants(96, 64);
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("png"), encoded(picture, "png")},
        {QStringLiteral("png"), deepColourPng(96, 64, false, 0)},
        {QStringLiteral("jpg"), encoded(picture, "jpeg")},
        {QStringLiteral("gif"), gifBytes(picture)},
        {QStringLiteral("bmp"), encoded(picture, "bmp")},
        {QStringLiteral("tif"), encoded(picture, "tiff")},
        {QStringLiteral("webp"), encoded(picture, "webp")},
        {QStringLiteral("psd"), PsdBytes::composite({220, 20, 20, 200}, 96, 64, 8, 3, 1)},
    };
    for (int i = 0; i < files.size(); ++i) {
        // Two entries share the suffix "png"; the addition keeps their row names apart.
        const QString name = files[i].first + (i == 1 ? QStringLiteral(" 16-bit keyed") : QString());
        const QByteArray &bytes = files[i].second;
        // Each file gives three rows. Whole ones must load; the cut and damaged ones may load or
        // fail, but must not show old memory either way.
        QTest::newRow(qPrintable(name + QStringLiteral(" whole"))) << files[i].first << bytes << true;
        QTest::newRow(qPrintable(name + QStringLiteral(" cut"))) << files[i].first << truncated(bytes) << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" damaged"))) << files[i].first << damaged(bytes) << false;
    }
}

void TestEngineImaging::noDecoderLeavesUnwrittenPixels()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    if (bytes.isEmpty())
        QSKIP("no writer for this format here");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.") + suffix);
    QVERIFY(writeBytes(path, bytes));
    // Cut and damaged files make the decoders say all kinds of things.
    std::unique_ptr<InkvaneTest::AllowMessages> quiet;
    if (!valid)
        quiet = std::make_unique<InkvaneTest::AllowMessages>(QRegularExpression(QStringLiteral(".")));

    PictureFixtures::PoisonedHeap poisoned;
    if (suffix == QLatin1String("psd")) {
        CPePsdParser parser;
        // The steps build on one another, and the chain stops at the first that fails, so no
        // merged picture is asked for after a failed read.
        const bool read = parser.openPsd(path) && parser.startReadData(false) && parser.waitForRead() && parser.mergedImage();
        QVERIFY(read || !valid);
        if (read)
            QVERIFY(!PictureFixtures::holdsPoison(*parser.mergedImage()));
        return;
    }
    QImageEx image;
    const bool loaded = image.load(path);
    // Only a whole file is obliged to load.
    QVERIFY(loaded || !valid);
    if (valid)
        QCOMPARE(image.loadDamage(), QImageEx::NotDamaged);
    QVERIFY(!PictureFixtures::holdsPoison(image));
    // Decoding from memory is a second way in, so it is checked as well as loading by path.
    QVERIFY(!PictureFixtures::holdsPoison(decodeImageBounded(bytes)));
}

void TestEngineImaging::cutJpegIsReadInPart()
{
    QTemporaryDir dir;
    const QByteArray jpeg = encoded(quadrants(96, 64), "jpeg");
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    // FF DA is the JPEG marker that starts a scan: tables and sizes come before it, compressed
    // pixels after its short header.
    const int scan = jpeg.indexOf("\xFF\xDA");
    // Halfway between the scan marker and the end: with the marker at 600 in a file of 2600 bytes,
    // the first 1600 are kept.
    QVERIFY(writeBytes(cut, jpeg.left((scan + jpeg.size()) / 2)));
    // Bytes after the end marker are no damage.
    const QString trailed = dir.filePath(QStringLiteral("trailed.jpg"));
    QVERIFY(writeBytes(trailed, jpeg + QByteArray(100, '\0')));
    // A sound header and not one pixel: cut before the first scan, or right behind its header.
    const QString headerOnly = dir.filePath(QStringLiteral("header.jpg"));
    QVERIFY(writeBytes(headerOnly, jpeg.left(scan)));
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    // The two bytes after the marker hold the header's length, high byte first, counting
    // themselves. With 00 0C the cut falls at scan + 2 + 12, right before the first compressed
    // byte.
    QVERIFY(writeBytes(empty, jpeg.left(scan + 2 + (uchar(jpeg[scan + 2]) << 8 | uchar(jpeg[scan + 3])))));

    QImageEx image;
    InkvaneTest::AllowMessages decoderWords(QRegularExpression(QStringLiteral("JPEG")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: damaged, read in part .*cut.jpg")));
    QVERIFY(image.load(cut));
    QCOMPARE(image.loadDamage(), QImageEx::PartlyRead);
    QCOMPARE(image.size(), QSize(96, 64));

    // The same object is used again, so the damage noted for the cut file must be reset by a good
    // load.
    QVERIFY(image.load(trailed));
    QCOMPARE(image.loadDamage(), QImageEx::NotDamaged);

    for (const QString &path : {headerOnly, empty}) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: (refused|could not read) ")));
        QVERIFY(!image.load(path));
        // A header alone is told apart from a partial picture: no blank image of the declared size
        // is handed out.
        QCOMPARE(image.loadDamage(), QImageEx::NothingRead);
        QVERIFY(image.isNull());
    }
}

void TestEngineImaging::cmykSaveAndReload_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("jpeg") << QStringLiteral("jpg");
    QTest::newRow("tiff") << QStringLiteral("tif");
}

void TestEngineImaging::cmykSaveAndReload()
{
    QFETCH(QString, suffix);
    const QByteArray profile = IccFixtures::cmyk(QStringLiteral("Round trip CMYK"));
    QVERIFY(!profile.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.") + suffix);
    QImageEx picture(whiteAndGrey());
    // This text entry asks save() for CMYK; the pixels in memory stay RGB.
    picture.setText(QStringLiteral("cmyk"), QStringLiteral("true"));
    picture.setIccProfile(profile);
    QVERIFY(picture.save(path));

    // Read without QImageEx, so that an error made alike in saving and loading can't hide.
    const CmykFile onDisk = suffix == QLatin1String("jpg") ? jpegOnDisk(path) : tiffOnDisk(path);
    QCOMPARE(onDisk.channels, 4);
    QCOMPARE(onDisk.profile, profile);

    QImageEx reloaded;
    QVERIFY(reloaded.load(path));
    QVERIFY(reloaded.isCmyk());
    QCOMPARE(reloaded.iccProfile(), profile);
    QCOMPARE(reloaded.size(), QSize(32, 16));
    // Taken from the middle of each half, away from the edge between them.
    const QRgb white = reloaded.pixel(4, 8), grey = reloaded.pixel(24, 8);
    // Going to CMYK and back rounds, and JPEG loses a little more: white may fall to 249, grey may
    // lie between 122 and 134.
    constexpr int kFew = 6;
    for (int channel : {qRed(white), qGreen(white), qBlue(white)})
        QVERIFY2(channel >= 255 - kFew, qPrintable(QString::number(white, 16)));
    for (int channel : {qRed(grey), qGreen(grey), qBlue(grey)})
        QVERIFY2(std::abs(channel - 128) <= kFew, qPrintable(QString::number(grey, 16)));
}

void TestEngineImaging::cmykJpegPutsSeeThroughPartsOverWhite()
{
    // Tall enough to be written in several bands; stripes of 16 rows: half-covered black,
    // nothing, opaque grey.
    constexpr int kStripe = 16;
    QImageEx picture(24, 1536, QImage::Format_ARGB32);
    // Half-covered black over white gives 255 * 127 / 255 = 127 and the empty stripe gives 255.
    // Grey at 128 is close enough to share the 127 wanted below.
    const QRgb kinds[3] = {qRgba(0, 0, 0, 128), qRgba(0, 0, 0, 0), qRgb(128, 128, 128)};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, kinds[(y / kStripe) % 3]);
    picture.setText(QStringLiteral("cmyk"), QStringLiteral("true"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("see-through.jpg"));
    QVERIFY(picture.save(path));
    QImageEx reloaded;
    QVERIFY(reloaded.load(path));
    QCOMPARE(reloaded.size(), picture.size());
    constexpr int kFew = 8;
    for (int stripe = 0; stripe < picture.height() / kStripe; ++stripe) {
        const int want = stripe % 3 == 1 ? 255 : 127;
        // The ninth of the stripe's 16 rows, clear of its neighbours.
        const int got = qGray(reloaded.pixel(12, stripe * kStripe + kStripe / 2));
        QVERIFY2(std::abs(got - want) <= kFew, qPrintable(QStringLiteral("stripe %1: %2").arg(stripe).arg(got)));
    }
}

void TestEngineImaging::cmykJpegCutShortOpensItsFirstRows()
{
    // Read in several bands, the file ending in the second half.
    QImageEx picture(QImage(24, 1536, QImage::Format_RGB32));
    picture.fill(qRgb(128, 128, 128));
    picture.setText(QStringLiteral("cmyk"), QStringLiteral("true"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.jpg"));
    QVERIFY(picture.save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Cut within the compressed rows, whatever the profile ahead of them weighs.
    const int scan = bytes.lastIndexOf(QByteArray("\xff\xda"));
    QVERIFY(scan > 0);
    // Keeps six tenths of the scan. An even grey compresses about equally all the way down, so the
    // data reaches to about row 920 of 1536, well past the last row checked.
    QVERIFY(writeBytes(path, bytes.left(scan + (bytes.size() - scan) * 6 / 10)));
    QImageEx reloaded;
    QVERIFY(reloaded.load(path));
    // The picture keeps its declared size although the lower rows are missing.
    QCOMPARE(reloaded.size(), picture.size());
    constexpr int kFew = 8;
    for (int y : {0, 300, 600})
        QVERIFY2(std::abs(qGray(reloaded.pixel(12, y)) - 128) <= kFew, qPrintable(QString::number(y)));
}

void TestEngineImaging::cmykJpegWithGarbageProfileUsesTheDefault()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("garbage.jpg"));
    QImageEx picture(whiteAndGrey());
    picture.setText(QStringLiteral("cmyk"), QStringLiteral("true"));
    picture.setIccProfile(QByteArray(600, 'x'));
    // A setting shared by the whole process, needed before save() looks for a profile to fall back
    // on.
    CPnLcmsManager::setDefaultCmykIcc(IccFixtures::cmyk(QStringLiteral("Default for the test")));
    QVERIFY(picture.save(path));
    // Not a profile: the default went into the file in its place.
    QCOMPARE(CPnLcmsManager::description(jpegOnDisk(path).profile), QStringLiteral("Default for the test"));

    // A file that carries garbage in its profile markers still opens, through the default.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const int marker = bytes.indexOf("ICC_PROFILE");
    QVERIFY(marker > 0);
    // The tag, its zero byte and the two segment numbers take 14 bytes and are left whole. The
    // segments can therefore still be joined, but the 380 bytes changed here spoil the profile
    // inside.
    for (int i = marker + 20; i < marker + 400; ++i)
        bytes[i] = char(0xA5);
    QVERIFY(writeBytes(path, bytes));
    // Makes sure the damage took: what the file now carries no longer opens as a profile.
    QCOMPARE(CPnLcmsManager::colorMode(jpegOnDisk(path).profile), QString());
    QImageEx reloaded;
    QVERIFY(reloaded.load(path));
    QVERIFY(reloaded.isCmyk());
    // The picture reports the profile its colours were really read with, not the bytes in the
    // file.
    QCOMPARE(reloaded.iccProfile(), CPnLcmsManager::defaultCmykIcc());
    QVERIFY(qRed(reloaded.pixel(4, 8)) > 240);
}

void TestEngineImaging::cmykHistogramOfWhite()
{
    QImageEx white(QImage(8, 8, QImage::Format_RGB32));
    white.fill(Qt::white);
    int t[5][256];
    int *tables[5] = {t[0], t[1], t[2], t[3], t[4]};
    getHistoGramValueCMYK(white, tables);
    // White needs no ink, so each of the four ink tables has its 8 x 8 = 64 pixels at 0. The sum
    // shows that the other entries were cleared.
    for (int c = 1; c < 5; ++c) {
        QCOMPARE(t[c][0], 64);
        QCOMPARE(std::accumulate(t[c], t[c] + 256, 0), 64);
    }
}

void TestEngineImaging::colorSpaceFactory()
{
    CColorSpaceFactory factory;
    QCOMPARE(CPnLcmsManager::colorMode(factory.defaultProfile(0)), QStringLiteral("RGB"));
    // Set first, so that the factory's answer for 1 can be compared with a known profile.
    CPnLcmsManager::setDefaultCmykIcc(IccFixtures::cmyk());
    QCOMPARE(factory.defaultProfile(1), CPnLcmsManager::defaultCmykIcc());
    // Bytes lcms cannot open are neither RGB nor CMYK; a grey profile is neither either.
    QCOMPARE(CPnLcmsManager::colorMode(QByteArray("garbage")), QString());
    QCOMPARE(CPnLcmsManager::colorMode(IccFixtures::grey()), QString());
    // An ICC header takes 128 bytes, so 200 keep it whole and cut into what follows: a good header
    // alone must not pass as RGB.
    QCOMPARE(CPnLcmsManager::colorMode(IccFixtures::srgb().left(200)), QString());
}

// Pictures need no window system, so a plain core application is enough here.
QTEST_GUILESS_MAIN(TestEngineImaging)
#include "tst_engine_imaging.moc"
