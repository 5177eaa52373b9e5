/*
 * Checks a GIF writer and reader by writing small animations to disk, reading them back, and
 * comparing frames, delays, loop counts and raw bytes. Most cases start from one animation of ten
 * plain colours, so a single pixel tells which frame was read. Files that the writer would not
 * produce are put together byte by byte from small helpers that build LZW data and image blocks.
 * Failure cases check what is left on disk: nothing after a cancel, and the old file after a
 * failed write. The slots share only a temporary folder, and slots that need other content use
 * other file names.
 */
#include "FileSizeLimit.h"
#include "GifAnimation.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Hues lie 36 degrees apart, so indices 0 to 9 give ten different colours, from 0 to 324 degrees.
// An index of 10 would reach 360, which is outside the range Qt accepts.
QColor frameColour(int i) { return QColor::fromHsv(i * 36, 255, 255); }

GifAnimation tenFrames()
{
    GifAnimation animation;
    animation.width = 20;
    animation.height = 10;
    animation.colorResolution = 8;
    for (int i = 0; i < 10; ++i) {
        GifFrame frame;
        frame.width = 20;
        frame.height = 10;
        // GIF counts delays in hundredths of a second, so 70 ms is stored as 7 and comes back
        // exact. A value such as 75 could not.
        frame.delayMs = 70;
        frame.image = QImage(20, 10, QImage::Format_ARGB32);
        frame.image.fill(frameColour(i));
        animation.frames.append(frame);
    }
    return animation;
}

QByteArray fileBytes(const QString &path)
{
    // A file that cannot be opened gives an empty array, so a comparison with expected content
    // fails instead of stopping here.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Codes of minimum size 2, each pixel after a clear code, so no table ever grows.
QByteArray lzwBlocks(const QVector<int> &pixels)
{
    // With a minimum size of 2 the pixel values are 0 to 3, 4 is the clear code and 5 ends the
    // data. Codes start 3 bits wide, and the clear before each pixel keeps them at that width.
    QVector<int> codes;
    for (int p : pixels)
        codes << 4 << p;
    codes << 5;
    QByteArray data;
    int bits = 0, acc = 0;
    for (int code : codes) {
        // Codes are packed from the lowest bit up. For 4, 3, 4 the accumulator becomes 4, then 28,
        // then 284 (0x11C) with 9 bits held; byte 0x1C goes out and one bit stays for the next
        // code.
        acc |= code << bits;
        bits += 3;
        while (bits >= 8) {
            data += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    }
    // The last code rarely ends on a byte boundary. Four pixels make 9 codes, or 27 bits: three
    // full bytes, and a fourth for the 3 bits left over.
    if (bits > 0)
        data += char(acc & 0xFF);
    // The layout is minimum code size, block length, data, and a zero that ends the chain. The
    // length is a single byte and just one block is written, so the data must stay within 255
    // bytes.
    return QByteArray(1, char(2)) + char(data.size()) + data + char(0);
}

// GIF stores 16-bit numbers low byte first: 300 (0x012C) becomes 2C 01.
QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }

QByteArray imageBlock(int left, int top, int width, int height, const QVector<int> &pixels)
{
    // 0x2C opens an image. The zero after the four measures is the flags byte: no colour table of
    // its own, so the global one applies, and rows in plain order.
    return QByteArray(1, char(0x2C)) + le16(left) + le16(top) + le16(width) + le16(height) + char(0) + lzwBlocks(pixels);
}

} // namespace

// The animated GIF reader and writer over giflib.
class TestGifCodec : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot with the _data suffix first, then calls the slot itself once for each
    // row, so the two names have to stay in step.
    void readModes_data();
    void readModes();
    void loopBlock_data();
    void loopBlock();
    void resizedPlacesFrames();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void fullDiskKeepsTheOldFile();
    void emptyAnimation();
    void hostileFile();
    void frameWithoutPixelsIsWrittenAsOne();

private:
    // Lives as long as the test object, so files stay between slots and rows. A slot that expects
    // a file to be absent needs a name that no other slot writes.
    QTemporaryDir m_dir;
};

void TestGifCodec::readModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("frames");
    QTest::newRow("first") << 0 << QList<int>{0};
    QTest::newRow("last") << -1 << QList<int>{9};
    // With ten frames the middle one is index 5, that is 10 / 2, not 4.
    QTest::newRow("middle") << -2 << QList<int>{5};
    QTest::newRow("all") << -3 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void TestGifCodec::readModes()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, frames);
    const QString path = m_dir.filePath(QStringLiteral("ten.gif"));
    QVERIFY(writeGif(path, tenFrames(), 0, GifProgressCallback()));
    QCOMPARE(QImageReader(path).imageCount(), 10);

    GifAnimation read;
    QVERIFY(readGif(path, mode, read));
    // The count is that of the whole file even when the mode keeps a single frame; the size of the
    // list shows how many were kept.
    QCOMPARE(read.frameCount, 10);
    QCOMPARE(read.frames.size(), frames.size());
    for (int k = 0; k < frames.size(); ++k) {
        QCOMPARE(read.frames[k].image.pixel(3, 3), frameColour(frames[k]).rgb());
        QCOMPARE(read.frames[k].delayMs, 70);
    }
}

void TestGifCodec::loopBlock_data()
{
    QTest::addColumn<int>("loops");
    QTest::addColumn<QByteArray>("subBlock");
    // The length is passed because the bytes hold zeros, at which a plain C string would end. They
    // are the block size 3, the id 1 and the loop count, low byte first.
    QTest::newRow("for ever") << 0 << QByteArray("\x03\x01\x00\x00", 4);
    QTest::newRow("300") << 300 << QByteArray("\x03\x01\x2C\x01", 4);
}

void TestGifCodec::loopBlock()
{
    QFETCH(int, loops);
    QFETCH(QByteArray, subBlock);
    GifAnimation animation = tenFrames();
    animation.loopCount = loops;
    const QString path = m_dir.filePath(QStringLiteral("loop.gif"));
    QVERIFY(writeGif(path, animation, 0, GifProgressCallback()));
    // 0x0B is the length of the eleven characters that follow it. The closing zero is part of the
    // search, so a block with further data after the count would not match.
    QVERIFY(fileBytes(path).contains(QByteArray("\x0BNETSCAPE2.0") + subBlock + char(0)));
    GifAnimation read;
    QVERIFY(readGif(path, 0, read));
    QCOMPARE(read.loopCount, loops);
}

void TestGifCodec::resizedPlacesFrames()
{
    GifAnimation animation;
    animation.width = 200;
    animation.height = 100;
    animation.colorResolution = 8;
    GifFrame small;
    small.width = small.height = 50;
    // The sideways offset has to be dropped: the checks below expect the frame in the middle of
    // the new canvas, whatever its old place.
    small.left = 7;
    small.image = QImage(50, 50, QImage::Format_ARGB32);
    small.image.fill(Qt::red);
    GifFrame wide;
    wide.width = 200;
    wide.height = 100;
    wide.image = QImage(200, 100, QImage::Format_ARGB32);
    wide.image.fill(Qt::blue);
    for (int y = 0; y < 100; ++y)
        wide.image.setPixel(50, y, qRgb(0, 255, 0)); // the first column that stays
    animation.frames = {small, wide};

    const QString path = m_dir.filePath(QStringLiteral("resized.gif"));
    QList<int> reports;
    QVERIFY(writeGifResized(path, animation, QSize(100, 100), [&reports](int progress, int total) {
        reports << progress;
        return total == 100;
    }));
    // The callback answers true while the total is 100, and false would cancel the write. The
    // exact list also fixes how often it is called.
    QCOMPARE(reports, (QList<int>{0, 15, 65, 100}));
    GifAnimation read;
    QVERIFY(readGif(path, -3, read));
    QCOMPARE(QSize(read.width, read.height), QSize(100, 100));
    const QImage first = read.frames[0].image;
    // A 50 pixel frame centred on 100 starts at (100 - 50) / 2 = 25 and ends at 74. It is not
    // scaled, and the area around it is transparent.
    QCOMPARE(qAlpha(first.pixel(24, 24)), 0);
    QCOMPARE(QColor(first.pixel(25, 25)), QColor(Qt::red));
    QCOMPARE(QColor(first.pixel(74, 74)), QColor(Qt::red));
    QCOMPARE(qAlpha(first.pixel(75, 75)), 0);
    const QImage second = read.frames[1].image;
    // A 200 pixel frame on a canvas of 100 loses (200 - 100) / 2 = 50 columns on each side, so old
    // column 50 becomes column 0. Scaling would have put the green line elsewhere.
    QCOMPARE(QColor(second.pixel(0, 10)), QColor(0, 255, 0));
    QCOMPARE(QColor(second.pixel(1, 10)), QColor(Qt::blue));
    QCOMPARE(QImageReader(path).imageCount(), 2);
}

void TestGifCodec::cancelWritesNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("resized") << QSize(30, 30);
    // An invalid size asks the writer to keep the animation's own size.
    QTest::newRow("as it is") << QSize();
}

void TestGifCodec::cancelWritesNothing()
{
    QFETCH(QSize, size);
    const QString path = m_dir.filePath(QStringLiteral("cancelled.gif"));
    QVERIFY(!writeGifResized(path, tenFrames(), size, [](int, int) { return false; }));
    QVERIFY(!QFileInfo::exists(path));
}

// A disk that fills up during the write keeps the old file whole, with nothing beside it.
void TestGifCodec::fullDiskKeepsTheOldFile()
{
    constexpr qint64 RoomLeft = 256;
    // A folder of its own, because the last check lists everything in it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.gif"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    bool written = true;
    {
        // The limit holds only within this block. It has to be gone before the checks, and 256
        // bytes must stay too little for ten frames or the write would succeed.
        const FileSizeLimit full(RoomLeft);
        QVERIFY(full.isActive());
        written = writeGif(path, tenFrames(), 0, GifProgressCallback());
    }
    QVERIFY(!written);
    QCOMPARE(fileBytes(path), QByteArray("old bytes"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.gif")});
}

void TestGifCodec::emptyAnimation()
{
    GifAnimation animation;
    animation.width = 5;
    animation.height = 4;
    const QString path = m_dir.filePath(QStringLiteral("empty.gif"));
    QVERIFY(writeGifResized(path, animation, QSize(), GifProgressCallback()));
    const QByteArray bytes = fileBytes(path);
    QCOMPARE(bytes.size(), 6 + 7 + 1); // header, screen descriptor, trailer
    QCOMPARE(bytes.mid(6, 4), le16(5) + le16(4));
    QCOMPARE(bytes.back(), char(0x3B));
    GifAnimation read;
    // Writing no frames is allowed, but reading such a file counts as a failure.
    QVERIFY(!readGif(path, -3, read));
}

void TestGifCodec::hostileFile()
{
    // A two-colour table, a frame of indices past it, a frame reaching past the screen.
    QByteArray gif("GIF89a");
    // A screen of 2 by 2. The flag 0x80 announces a global colour table with the smallest size,
    // two entries, which are the black and white that follow.
    gif += le16(2) + le16(2) + char(0x80) + char(0) + char(0);
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    gif += imageBlock(0, 0, 2, 2, {3, 3, 3, 3});
    gif += imageBlock(1, 1, 2, 2, {1, 1, 1, 1});
    gif += imageBlock(77, 0, 2, 2, {1, 1, 1, 1}); // wholly off the screen: dropped
    gif += char(0x3B);
    const QString path = m_dir.filePath(QStringLiteral("hostile.gif"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();

    GifAnimation read;
    QVERIFY(readGif(path, -3, read));
    QCOMPARE(read.frames.size(), 2);
    // Index 3 has no entry in a table of two, so the pixel comes out fully transparent.
    QCOMPARE(read.frames[0].image.pixel(1, 1), QRgb(0));
    // The frame covers columns and rows 1 to 2 of a screen that ends at 1, so one pixel is left
    // after clipping.
    QCOMPARE(read.frames[1].image.size(), QSize(1, 1));
    QCOMPARE(QColor(read.frames[1].image.pixel(0, 0)), QColor(Qt::white));

    // Truncated: no crash, a plain failure.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Header, screen and table take 19 bytes and the image descriptor 10, so 30 bytes end just
    // after the code size of the first image, before any pixel data.
    file.write(gif.left(30));
    file.close();
    GifAnimation cut;
    QVERIFY(!readGif(path, -3, cut));
}

// A frame that kept no pixels (none of it on the screen) is written, never copied from.
void TestGifCodec::frameWithoutPixelsIsWrittenAsOne()
{
    GifAnimation animation = tenFrames();
    animation.frames[3].image = QImage();
    animation.frames[3].left = 77;
    animation.frames[3].width = 0;
    const QString path = m_dir.filePath(QStringLiteral("holed.gif"));
    QVERIFY(writeGif(path, animation, 0, GifProgressCallback()));
    GifAnimation read;
    QVERIFY(readGif(path, -3, read));
    QCOMPARE(read.frames.size(), 10);
    // The frame becomes one transparent pixel instead of being left out, which keeps the frame
    // count, its delay and the place of the frames after it.
    QCOMPARE(read.frames[3].image.size(), QSize(1, 1));
    QCOMPARE(qAlpha(read.frames[3].image.pixel(0, 0)), 0);
    QCOMPARE(read.frames[3].delayMs, 70);
    QCOMPARE(read.frames[4].image.pixel(5, 5), frameColour(4).rgb());
}

// Q_OBJECT is used inside a .cpp file, so the moc output has to be included after the class.
QTEST_MAIN(TestGifCodec)
#include "tst_gifcodec.moc"
