/*
 * Checks stamp image files and the object that lays stamps out, either in a grid or at random.
 * Small binary stamp files are built in memory, written to a temporary folder and loaded to test
 * the header, the index, scaling, opacity and refusal of bad data. The layout cases set a size,
 * images and attributes, then compare the stamp records and pixels of the cached image. Further
 * cases follow the same records through undo, streams and JSON, including damaged input. The undo
 * stack is shared by the whole process, so the case that uses it counts relative to its start and
 * empties it at the end.
 */
#include "CanvasTestSupport.h"

#include "CJsonUtil.h"
#include "CScribbleStampObj.h"
#include "CStampImageSet.h"
#include "CUndoRedo.h"
#include "TestHelpers.h"

#include <QBuffer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QImage stampSolid(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// PNG is lossless, so a colour or an alpha value read back after loading can be compared exactly.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Overwrites four bytes in place, so the array must already reach to offset + 4. The byte order is
// fixed to little endian, whatever machine runs the test.
void putInt(QByteArray &bytes, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, reinterpret_cast<uchar *>(bytes.data() + offset));
}

// The offset counts from the start of the file and the length is in bytes. Both are signed, so
// cases can store negative values.
struct IndexEntry
{
    qint32 offset;
    qint32 length;
};

// A stamp file: header, the PNG streams, then the index (or the index given).
QByteArray stampFile(qint32 count, qint32 kind, const QList<QByteArray> &pngs, QList<IndexEntry> index = {})
{
    QByteArray bytes(CStampImageSet::kHeaderSize, '\0');
    putInt(bytes, 24, count);
    putInt(bytes, 28, kind);
    // Taken before the loop, because the loop itself fills the index. Asking isEmpty() again for
    // each image would stop after the first entry.
    const bool ownIndex = index.isEmpty();
    for (const QByteArray &data : pngs) {
        // The entry must be added before the data is appended, since bytes.size() is the start of
        // this PNG only until then.
        if (ownIndex)
            index.append({qint32(bytes.size()), qint32(data.size())});
        bytes += data;
    }
    for (const IndexEntry &entry : index) {
        QByteArray pair(8, '\0');
        putInt(pair, 0, entry.offset);
        putInt(pair, 4, entry.length);
        bytes += pair;
    }
    return bytes;
}

// Keeps the order of the records, so a comparison also checks the order in which the stamps were
// laid out.
QVector<QPointF> centres(const CScribbleStampObj &obj)
{
    QVector<QPointF> list;
    for (const StampRecord &r : obj.stampRecords())
        list << QPointF(r.x, r.y);
    return list;
}

// A ratio of 100 keeps the stamps at their own size and isStampRandom is off, so the positions can
// be worked out by hand.
QVariantMap orderMap(int rowSpacing, int columnSpacing)
{
    return {{"actionMode", "order"}, {"rowSpacing", rowSpacing}, {"columnSpacing", columnSpacing},
            {"isStampRandom", false}, {"stampRatio", 100}};
}

// Compares each field with != and no tolerance, and the order counts too. A stored form that
// rounds a position or an angle therefore fails.
bool sameRecords(const QVector<StampRecord> &a, const QVector<StampRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].imageIndex != b[i].imageIndex || a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width
            || a[i].height != b[i].height || a[i].brightness != b[i].brightness || a[i].angle != b[i].angle)
            return false;
    return true;
}

} // namespace

class tst_canvas_stamps : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and removes its files with it. Data rows reuse the same
    // file names, which works because opening for writing empties the old file.
    QTemporaryDir dir;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        // The file is closed when this variable goes out of scope, so the bytes are written out
        // before the caller hands the path to a loader.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

private slots:
    void loadsImagesInFileOrder()
    {
        CStampImageSet set;
        set.setFilePath(writeFile("two.bie", stampFile(2, 2, {png(stampSolid(100, 60, 0xffff0000)), png(stampSolid(10, 10, 0xff00ff00))})));
        QVERIFY(set.loadStampFile());
        const QList<QImage> images = set.getStampImages(false);
        QCOMPARE(images.size(), 2);
        QCOMPARE(images.at(0).size(), QSize(100, 60));
        QCOMPARE(images.at(1).pixel(0, 0), 0xff00ff00u);
        // A shuffled list may come back in either order, so only the differing sizes are checked:
        // they show that no image was lost or doubled.
        QList<QImage> shuffled = set.getStampImages(true);
        QCOMPARE(shuffled.size(), 2);
        QVERIFY(shuffled.at(0).size() != shuffled.at(1).size());
    }

    void scaleAndOpacityApplyOnLoad_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("palette");
        QTest::newRow("half size") << 0.5 << 100 << QSize(50, 30) << 255 << false;
        QTest::newRow("no enlarging") << 1.5 << 100 << QSize(100, 60) << 255 << false;
        // 255 * 50 / 100 is 127.5, and the expected alpha is cut to 127. The rows around it show
        // the limits: a scale above 1 does not enlarge, and an opacity above 100 counts as 100.
        QTest::newRow("half opacity") << 1.0 << 50 << QSize(100, 60) << 127 << false;
        QTest::newRow("invisible") << 1.0 << 0 << QSize(100, 60) << 0 << false;
        QTest::newRow("over 100") << 1.0 << 150 << QSize(100, 60) << 255 << false;
        QTest::newRow("palette with transparency") << 1.0 << 50 << QSize(100, 60) << 127 << true;
    }

    void scaleAndOpacityApplyOnLoad()
    {
        QFETCH(double, scale);
        QFETCH(int, opacity);
        QFETCH(QSize, size);
        QFETCH(int, alpha);
        QFETCH(bool, palette);
        QImage source = stampSolid(100, 60, 0xff336699);
        if (palette) {
            // Stamps are often palette images with one transparent entry.
            source = QImage(100, 60, QImage::Format_Indexed8);
            // Entry 0 is the opaque colour and entry 1 is fully transparent. fill and setPixel
            // take palette indexes here, so only the pixel at (0, 0) is transparent.
            source.setColorTable({0xff336699, 0x00000000});
            source.fill(0);
            source.setPixel(0, 0, 1);
        }
        CStampImageSet set;
        set.setFilePath(writeFile("one.bie", stampFile(1, 2, {png(source)})));
        // Scale and opacity are set before loading because they are applied while the file is
        // read.
        set.setScale(scale);
        set.setOpacity(opacity);
        QVERIFY(set.loadStampFile());
        const QImage image = set.getStampImages(false).first();
        QCOMPARE(image.size(), size);
        // Pixel (5, 5) avoids the transparent corner of the palette image and still lies inside
        // the 50 by 30 result.
        QCOMPARE(qAlpha(image.pixel(5, 5)), alpha);
    }

    void refusedFilesLeaveTheImages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Number of images expected after the failed load: 1 when the file is refused before the
        // earlier images are dropped, 0 when it fails only after that.
        QTest::addColumn<int>("left");
        const QByteArray red = png(stampSolid(4, 4, 0xffff0000));
        QTest::newRow("no images") << stampFile(0, 2, {}) << 1;
        QTest::newRow("51 images") << stampFile(51, 2, {red}) << 1;
        QTest::newRow("negative count") << stampFile(-1, 2, {red}) << 1;
        QTest::newRow("short header") << QByteArray(30, '\0') << 1;
        QFile badIndex(TestHelpers::dataDir() + QStringLiteral("/hostile/bad-index.bie"));
        QVERIFY(badIndex.open(QIODevice::ReadOnly));
        QTest::newRow("index beyond the file") << badIndex.readAll() << 1;
        QTest::newRow("kind 1") << stampFile(1, 1, {red}) << 0;
        // Each entry breaks a different rule: a negative offset, a length of zero and a length
        // beyond the file. 44 + 0x7fffffff does not fit in a signed 32-bit integer, so a range
        // check that adds the two needs a wider type.
        QTest::newRow("only bad entries") << stampFile(3, 2, {red}, {{-4, 10}, {44, 0}, {44, 0x7fffffff}}) << 0;
    }

    void refusedFilesLeaveTheImages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, left);
        CStampImageSet set;
        // A good file is loaded first, so that the remaining count can tell a kept list from a
        // cleared one.
        set.setFilePath(writeFile("good.bie", stampFile(1, 2, {png(stampSolid(7, 7, 0xff0000ff))})));
        QVERIFY(set.loadStampFile());
        set.setFilePath(writeFile("bad.bie", bytes));
        QVERIFY(!set.loadStampFile());
        QVERIFY(set.errorString().startsWith(QDir::toNativeSeparators(set.filePath()) + QLatin1Char(' ')));
        QCOMPARE(set.getStampImages(false).size(), left);
        set.setFilePath(dir.filePath("missing.bie"));
        QVERIFY(!set.loadStampFile());
        QVERIFY(set.errorString().contains(QStringLiteral("missing.bie cannot be opened")));
    }

    void badIndexEntriesAreSkipped()
    {
        const QByteArray red = png(stampSolid(4, 4, 0xffff0000));
        // Offset 44 is where the first PNG starts, directly after the header, so this literal
        // depends on the header size. Only that entry is usable; the others have a negative
        // offset, a negative length and an offset past the end. One usable image is enough for
        // success with an empty error text.
        const QByteArray bytes = stampFile(4, 2, {red},
                                           {{-1, 8}, {44, qint32(red.size())}, {44, -5}, {1000000, 12}});
        CStampImageSet set;
        set.setFilePath(writeFile("mixed.bie", bytes));
        QVERIFY(set.loadStampFile());
        QCOMPARE(set.errorString(), QString());
        QCOMPARE(set.getStampImages(false).size(), 1);
        QCOMPARE(set.getStampImages(false).first().pixel(0, 0), 0xffff0000u);
    }

    void previewOfOneImage()
    {
        CStampImageSet set;
        // Without images the preview is still made, fully transparent.
        QCOMPARE(set.getPreviewImage(300, 300, true).pixel(150, 150), 0u);
        set.setFilePath(writeFile("p.bie", stampFile(1, 2, {png(stampSolid(40, 20, 0xff00ff00))})));
        QVERIFY(set.loadStampFile());
        const QImage preview = set.getPreviewImage(300, 300, true);
        QCOMPARE(preview.size(), QSize(300, 300));
        // The stamp is only 40 by 20, yet its colour must reach both (60, 60) and (240, 240),
        // while the outer points at 20 and 270 stay transparent as a margin.
        QCOMPARE(preview.pixel(60, 60), 0xff00ff00u);
        QCOMPARE(preview.pixel(240, 240), 0xff00ff00u);
        QCOMPARE(qAlpha(preview.pixel(20, 20)), 0);
        QCOMPARE(qAlpha(preview.pixel(270, 270)), 0);
        QCOMPARE(set.getPreviewImage(256, 256, false).size(), QSize(256, 256));
    }

    void defaultsAndSpecialProperties()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        const QVariantMap attributes = obj.getAllAttributes();
        QCOMPARE(attributes.value("actionMode").toString(), QString("random"));
        QCOMPARE(attributes.value("stampNum").toInt(), 20);
        QCOMPARE(attributes.value("stampRatio").toInt(), 100);
        QCOMPARE(attributes.value("rowSpacing").toInt(), 0);
        QCOMPARE(attributes.value("columnSpacing").toInt(), 0);
        QCOMPARE(attributes.value("isStampRandom").toBool(), false);
        QCOMPARE(obj.GetSubType(), 108);

        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::ReadWrite);
        QVERIFY(obj.GetSpecialProperty(204, out));
        QCOMPARE(bytes, hex("00000000"));
        QVERIFY(obj.GetSpecialProperty(2200, out));
        // The second value replaces the first: the array is still four bytes long, so each call
        // writes from the start of the buffer and does not append.
        QCOMPARE(bytes, hex("00000000"));
        QVERIFY(!obj.SetSpecialProperty(501, block(qint32(-3)), false));
        QCOMPARE(obj.GetSubType(), 100);
    }

    void orderGridFillsTheObject()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setSize(QSizeF(100, 60), false, false);
        obj.SetImages({stampSolid(30, 20, 0xffff0000)});
        QVERIFY(obj.setAllAttributes(orderMap(0, 0), false));
        QVector<QPointF> expected;
        // Stamps go row by row. Columns step by 30 and a column is placed while its left edge is
        // inside: the fourth starts at 90, so its centre is 105, beyond the width of 100. A fourth
        // row would start at 60, the full height, and is left out.
        for (int y : {10, 30, 50})
            for (int x : {15, 45, 75, 105})
                expected << QPointF(x, y);
        QCOMPARE(centres(obj), expected);
        for (const StampRecord &r : obj.stampRecords()) {
            QCOMPARE(r.width, 30.0);
            QCOMPARE(r.height, 20.0);
            QCOMPARE(r.brightness, 0.0);
        }
        // Order mode switches off the size and brightness dynamics, which is why the records above
        // all have full size and brightness 0.
        QVERIFY(!obj.isDynamicRatio());
        QVERIFY(!obj.isDynamicBright());
        QVERIFY(obj.isAllowCrossborder());
        QCOMPARE(obj.cacheImage().size(), QSize(100, 60));
        QCOMPARE(obj.cacheImage().pixel(50, 30), 0xffff0000u);

        // Back to random mode, the dynamics stay off until the flag is applied again.
        obj.setAllAttributes({{"actionMode", "random"}, {"stampNum", 5}}, false);
        QCOMPARE(obj.stampRecords().size(), 5);
        QVERIFY(!obj.isDynamicRatio());
        obj.setAllAttributes({{"DynamicsBitsetFlag", 15}}, false);
        QVERIFY(obj.isDynamicRatio());
    }

    void negativeColumnSpacing_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<double>("step");
        // The step is the stamp width plus the spacing, but at least half a stamp. With -10 it is
        // 30 - 10 = 20, so left edges at 0, 20, 40, 60 and 80 fit into 100. With -20 it would be
        // 10 and is raised to 15, which gives seven columns, the last one starting at 90.
        QTest::newRow("-10 steps 20") << -10 << 5 << 20.0;
        QTest::newRow("-20 steps half a stamp") << -20 << 7 << 15.0;
        QTest::newRow("-200 steps half a stamp") << -200 << 7 << 15.0;
    }

    void negativeColumnSpacing()
    {
        QFETCH(int, spacing);
        QFETCH(int, perRow);
        QFETCH(double, step);
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setSize(QSizeF(100, 60), false, false);
        obj.SetImages({stampSolid(30, 20, 0xffff0000)});
        obj.setAllAttributes(orderMap(0, spacing), false);
        const QVector<QPointF> list = centres(obj);
        // Row spacing is 0, so the height of 60 holds three rows of 20. The loop below checks the
        // steps in the first row only.
        QCOMPARE(list.size(), perRow * 3);
        for (int i = 1; i < perRow; ++i)
            QCOMPARE(list.at(i).x() - list.at(i - 1).x(), step);
    }

    void zeroWidthStampsStillAdvance()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setSize(QSizeF(50, 40), false, false);
        obj.SetImages({stampSolid(1, 200, 0xff00ff00)});
        // One pixel at a ratio of 10 percent is 0.1, which becomes a width of 0. The layout must
        // still move right by some amount for each stamp, or it would never reach the edge; one
        // stamp per pixel is the upper bound checked here.
        obj.setAllAttributes({{"actionMode", "order"}, {"stampRatio", 10}, {"rowSpacing", -1}}, false);
        QVERIFY(!obj.stampRecords().isEmpty());
        QCOMPARE(obj.stampRecords().first().width, 0.0);
        QVERIFY(obj.stampRecords().size() <= 50 * 40);
    }

    void smallStampsBecomeTenByTen()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setSize(QSizeF(40, 40), false, false);
        obj.SetImages({stampSolid(8, 6, 0xff0000ff)});
        obj.setAllAttributes(orderMap(0, 0), false);
        // The 8 by 6 image is raised to 10 on both sides, without keeping its proportions. That
        // gives 40 / 10 = 4 stamps each way, 16 in all.
        QCOMPARE(obj.stampRecords().size(), 16);
        QCOMPARE(obj.stampRecords().first().width, 10.0);
        QCOMPARE(obj.stampRecords().first().height, 10.0);
    }

    void randomStampsStayInsideAndDarkenWithSize()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setSize(QSizeF(400, 300), false, false);
        const QList<QImage> images{stampSolid(60, 40, 0xffff0000), stampSolid(30, 30, 0xff00ff00), stampSolid(80, 50, 0xff0000ff)};
        obj.SetImages(images);
        obj.regenerate();
        QCOMPARE(obj.stampRecords().size(), 20);
        for (const StampRecord &r : obj.stampRecords()) {
            const QImage &image = images.at(r.imageIndex);
            // The size factor is found again from the width and rounded to tenths, from 0.5 to
            // 1.0. Brightness follows from it as -(1 - f) * 128: a 60 pixel image drawn 48 wide
            // has f = 0.8 and a brightness of about -25.6.
            const double f = r.width / image.width();
            QVERIFY(qRound(f * 10) >= 5 && qRound(f * 10) <= 10);
            QCOMPARE(qRound(-r.brightness), qRound((1 - qRound(f * 10) / 10.0) * 128));
            // x and y are centres, so half a stamp is taken off or added to test the edges. The
            // half is a whole number: a width of 45 counts as 22.
            QVERIFY(r.x - int(r.width) / 2 >= 0 && r.x + int(r.width) / 2 <= 400);
            QVERIFY(r.y - int(r.height) / 2 >= 0 && r.y + int(r.height) / 2 <= 300);
            QVERIFY(r.angle >= 0 && r.angle < 360);
        }

        obj.setAllAttributes({{"stampNum", 0}}, false);
        QVERIFY(obj.stampRecords().isEmpty());
        QCOMPARE(qAlpha(obj.cacheImage().pixel(200, 150)), 0);

        // A damaged document's count does not hang the layout.
        obj.setAllAttributes({{"stampNum", std::numeric_limits<int>::max()}}, false);
        // The largest int is cut to 999 stamps, and a negative count below gives none.
        QCOMPARE(obj.stampRecords().size(), 999);
        obj.setAllAttributes({{"stampNum", -5}}, false);
        QVERIFY(obj.stampRecords().isEmpty());
    }

    void stampRatioAboveTwoHundred()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setAllAttributes({{"stampRatio", 300}}, false);
        // The attribute sets the scale to 300 / 100 = 3.0, while stampRatio() keeps reporting 100.
        // Code that needs the real size must use the scale.
        QCOMPARE(obj.stampScale(), 3.0);
        QCOMPARE(obj.stampRatio(), 100);
        obj.setAllAttributes({{"stampRatio", 50}}, false);
        QCOMPARE(obj.stampScale(), 0.5);
    }

    void imageCacheFollowsTheImages()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setSize(QSizeF(60, 20), false, false);
        obj.SetImages({stampSolid(20, 20, 0xffff0000)});
        obj.setAllAttributes(orderMap(0, 0), false);
        QVERIFY(obj.imageCacheSize() > 0);
        obj.SetImages({stampSolid(20, 20, 0xff00ff00)});
        // New images must empty the cache at once. Prepared pictures of the old red stamp would
        // otherwise be drawn for the new green one.
        QCOMPARE(obj.imageCacheSize(), 0);
        // Changing an attribute triggers a new layout and drawing. The first stamp still covers
        // (10, 10), so the pixel shows which image was used.
        obj.setAllAttributes({{"columnSpacing", 1}}, false);
        QCOMPARE(obj.cacheImage().pixel(10, 10), 0xff00ff00u);
    }

    void undoRestoresTheParameters()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setSize(QSizeF(100, 60), false, false);
        obj.SetImages({stampSolid(30, 20, 0xffff0000)});
        CUndoRedo *stack = CUndoRedo::GetInstance();
        // The stack is a single shared instance and may already hold commands, so only the
        // difference is checked. Three attributes set in one call make one undo step.
        const int before = stack->count();
        QVERIFY(obj.setAllAttributes({{"actionMode", "order"}, {"columnSpacing", 7}, {"stampRatio", 300}}, true));
        QCOMPARE(stack->count(), before + 1);
        QCOMPARE(obj.actionMode(), QString("order"));
        QCOMPARE(obj.stampScale(), 3.0);
        stack->undo();
        QCOMPARE(obj.actionMode(), QString("random"));
        QCOMPARE(obj.columnSpacing(), 0);
        QCOMPARE(obj.stampScale(), 1.0);
        QCOMPARE(obj.stampRatio(), 100);
        // Undo also lays the stamps out again: the 20 records belong to the restored random mode,
        // not to the grid.
        QCOMPARE(obj.stampRecords().size(), 20);
        stack->redo();
        QCOMPARE(obj.columnSpacing(), 7);

        QVERIFY(!obj.SetSpecialProperty(151, block(QVariantMap{{"stampNum", 3}}), false));
        // The map arrives through property 151, whose answer is false although the count changes
        // to 3. The undo below must bring back 20.
        QCOMPARE(obj.stampNum(), 3);
        stack->undo();
        QCOMPARE(obj.stampNum(), 20);
        // Emptied while obj still exists, so that no command made for it stays in the shared stack
        // afterwards.
        stack->clear();
    }

    void storedFormsKeepTheStamps()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.setSize(QSizeF(200, 100), false, false);
        obj.SetImages({stampSolid(30, 20, 0xffff0000), stampSolid(16, 16, 0xff0000ff)});
        obj.setAllAttributes({{"stampNum", 9}, {"DynamicsBitsetFlag", 175}}, false);
        QCOMPARE(obj.stampRecords().size(), 9);

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            QVERIFY(obj.save(out));
        }
        CScribbleStampObj fromStream(-1, false, nullptr, nullptr);
        QDataStream in(bytes);
        QVERIFY(fromStream.load(in));
        QVERIFY(sameRecords(fromStream.stampRecords(), obj.stampRecords()));
        QCOMPARE(fromStream.stampNum(), 9);
        QCOMPARE(fromStream.dynamicsBitsetFlag(), quint16(175));
        // QImage equality also compares the pixel format, so the original is converted to the
        // loaded image's format first.
        QCOMPARE(fromStream.cacheImage(), obj.cacheImage().convertToFormat(fromStream.cacheImage().format()));
        // The object is in random mode, but regenerating after a load must keep the stored stamps
        // and not draw new random ones. Otherwise a document would look different each time it is
        // opened.
        fromStream.regenerate();
        QVERIFY(sameRecords(fromStream.stampRecords(), obj.stampRecords()));

        QJsonObject json;
        QVERIFY(obj.saveJson(json));
        CScribbleStampObj fromJson(-1, false, nullptr, nullptr);
        QVERIFY(fromJson.loadJson(json));
        QVERIFY(sameRecords(fromJson.stampRecords(), obj.stampRecords()));
        QCOMPARE(fromJson.stampImages().size(), 2);
        QCOMPARE(fromJson.stampNum(), 9);

        // Stamps whose images are missing are skipped when drawn.
        json.remove("scribbleParam");
        CScribbleStampObj orphan(-1, false, nullptr, nullptr);
        QVERIFY(orphan.loadJson(json));
        QCOMPARE(orphan.stampRecords().size(), 9);
        QVERIFY(orphan.stampImages().isEmpty());
        // The new size and the regenerate call force a fresh drawing, so the transparent middle
        // shows that nine records without images draw nothing and cause no failure.
        orphan.setSize(QSizeF(150, 100), false, false);
        orphan.regenerate();
        QCOMPARE(qAlpha(orphan.cacheImage().pixel(75, 50)), 0);
    }

    void darkeningWorksOnEveryImageFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("argb") << int(QImage::Format_ARGB32);
        QTest::newRow("grey") << int(QImage::Format_Grayscale8);
        QTest::newRow("palette") << int(QImage::Format_Indexed8);
        QTest::newRow("16 bit") << int(QImage::Format_RGBA64);
    }

    void darkeningWorksOnEveryImageFormat()
    {
        QFETCH(int, format);
        const QImage grey = stampSolid(20, 20, 0xffc8c8c8).convertToFormat(QImage::Format(format));
        CScribbleStampObj source(-1, false, nullptr, nullptr);
        source.setSize(QSizeF(40, 40), false, false);
        // This object only supplies JSON with the image in the wanted format; its own parameters
        // are replaced by the single stamp below.
        source.SetImages({grey});
        QJsonObject json;
        QVERIFY(source.saveJson(json));
        // One stored stamp, darkened by 64.
        const QVariantMap params{{"stamplist", "[{\"imageidx\":0,\"posx\":20,\"posy\":20,\"sizew\":20,"
                                               "\"sizeh\":20,\"brightness\":-64,\"angle\":0}]"}};
        json.insert("paramMap", GetJsonUtil()->variantToJson(QVariant(params)));
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        QVERIFY(obj.loadJson(json));
        QCOMPARE(obj.stampRecords().size(), 1);
        // The stamp is 20 by 20 and centred at (20, 20) without rotation, so the pixel read next
        // lies inside it.
        obj.regenerate();
        // The grey 0xc8 is 200, so about 136 is expected. The base value is read from the
        // converted image, so a colour shift caused by the conversion does not upset the result.
        QCOMPARE(qGray(obj.cacheImage().pixel(20, 20)), qGray(grey.pixel(0, 0)) - 64);
    }

    void damagedStreamStopsAtTheFirstError()
    {
        CScribbleStampObj obj(-1, false, nullptr, nullptr);
        obj.SetImages({stampSolid(30, 20, 0xffff0000)});
        obj.setAllAttributes({{"stampNum", 4}, {"rowSpacing", 9}}, false);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            obj.save(out);
        }
        CScribbleStampObj cut(-1, false, nullptr, nullptr);
        // Cutting 40 bytes off the end makes load fail, but the image and the stamp count come
        // earlier in the stream and must survive.
        QByteArray shortened = bytes.left(bytes.size() - 40);
        QDataStream in(shortened);
        QVERIFY(!cut.load(in));
        QCOMPARE(cut.stampImages().size(), 1);
        QCOMPARE(cut.stampNum(), 4);

        QByteArray huge = bytes;
        CScribbleStampObj probe(-1, false, nullptr, nullptr);
        QByteArray base;
        {
            QDataStream out(&base, QIODevice::WriteOnly);
            obj.SaveBaseData(out);
        }
        // The images start right after the base data. These four bytes announce far more than
        // follows, so load has to fail and leave the image list empty.
        huge = base + hex("7fffffff");
        QDataStream hugeIn(huge);
        QVERIFY(!probe.load(hugeIn));
        QVERIFY(probe.stampImages().isEmpty());
    }
};

QTEST_MAIN(tst_canvas_stamps)
#include "tst_canvas_stamps.moc"
