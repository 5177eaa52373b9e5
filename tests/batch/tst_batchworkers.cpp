/*
 * Runs the batch workers on small folders of generated pictures and checks the files they write
 * and the messages they send. Most tests follow one path: write the sources, list them in a
 * RecordingHost, pass a request map to run, then compare the output folder, the recorded messages
 * and the last progress event. The tests share no sources, since each makes its own temporary
 * folders and hosts. Together they pin down output names and sizes, that sources survive a
 * failure, and that progress reaches the full total even when pictures fail or the run is
 * cancelled.
 */
#include "BatchTestSupport.h"
#include "FileSizeLimit.h"
#include "TestHelpers.h"
#include "PsdBytes.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened reads as empty and gives the hash of no bytes, so the first digest
// is taken from a file that was just written.
QByteArray digest(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Builds the map for a run. An empty destDir asks for output beside the source through
// isSourceDir; otherwise destDir names the folder. The command and target are inserted after the
// options are copied, so they win over equal keys in more.
QVariantMap request(const QString &cmd, const QString &destDir, const QVariantMap &more = {})
{
    QVariantMap m = more;
    m.insert(QStringLiteral("cmdType"), cmd);
    if (!destDir.isEmpty())
        m.insert(QStringLiteral("destDir"), destDir);
    else
        m.insert(QStringLiteral("isSourceDir"), true);
    return m;
}

} // namespace

// What the workers write, and how they report broken pictures and a stop.
class TestBatchWorkers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data, calls that first and
    // then runs the test once for each row.
    void rename_data();
    void rename();
    void renameNeverReplacesALaterSource();
    void rotate();
    void transform();
    void failedOverwriteKeepsTheSource_data();
    void failedOverwriteKeepsTheSource();
    void scale_data();
    void scale();
    void scaleAnimations();
    void brokenPicturesAreReported();
    void damagedSourcesAreNamedAndNotWritten_data();
    void damagedSourcesAreNamedAndNotWritten();
    void cancel();
};

void TestBatchWorkers::rename_data()
{
    // The outputs column is in name order, not source order, because rename compares it with a
    // sorted folder listing.
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QStringList>("outputs");
    // The serial number's text sets the padding: 001 is followed by 002 and 003, and each file
    // keeps its own suffix.
    QTest::newRow("001") << QStringList{QStringLiteral("p.png"), QStringLiteral("q.jpg"), QStringLiteral("r.png")}
                         << QVariantMap{{QStringLiteral("serialNum"), QStringLiteral("001")}}
                         << QStringList{QStringLiteral("trip_001.png"), QStringLiteral("trip_002.jpg"), QStringLiteral("trip_003.png")};
    QTest::newRow("7") << QStringList{QStringLiteral("p.png"), QStringLiteral("q.png")}
                       << QVariantMap{{QStringLiteral("serialNum"), QStringLiteral("7")}}
                       << QStringList{QStringLiteral("trip_7.png"), QStringLiteral("trip_8.png")};
    // The number outgrows its two digits: p, q and r become 98, 99 and 100. As text 100 sorts
    // before 98, so it is listed first.
    QTest::newRow("98 grows") << QStringList{QStringLiteral("p.png"), QStringLiteral("q.png"), QStringLiteral("r.png")}
                              << QVariantMap{{QStringLiteral("serialNum"), QStringLiteral("98")}}
                              << QStringList{QStringLiteral("trip_100.png"), QStringLiteral("trip_98.png"), QStringLiteral("trip_99.png")};
    // Only the last suffix is split off, so IMG.1.jpg keeps IMG.1 as its name. The request still
    // carries the name trip, which is not used here.
    QTest::newRow("kept name") << QStringList{QStringLiteral("IMG.1.jpg")}
                               << QVariantMap{{QStringLiteral("serialNum"), QStringLiteral("001")}, {QStringLiteral("idKeepOriName"), true}}
                               << QStringList{QStringLiteral("IMG.1_001.jpg")};
    QTest::newRow("no suffix") << QStringList{QStringLiteral("plain")}
                               << QVariantMap{{QStringLiteral("serialNum"), QStringLiteral("001")}}
                               << QStringList{QStringLiteral("trip_001.")};
    // Numbers go by position in the list. The missing second picture uses up 2, so the third
    // becomes trip_3.png.
    QTest::newRow("missing leaves a gap") << QStringList{QStringLiteral("p.png"), QStringLiteral("gone.png"), QStringLiteral("r.png")}
                                          << QVariantMap{{QStringLiteral("serialNum"), QStringLiteral("1")}}
                                          << QStringList{QStringLiteral("trip_1.png"), QStringLiteral("trip_3.png")};
}

void TestBatchWorkers::rename()
{
    QFETCH(QStringList, sources);
    QFETCH(QVariantMap, options);
    QFETCH(QStringList, outputs);
    QTemporaryDir src, dest;
    RecordingHost host;
    for (const QString &name : sources) {
        host.images << src.filePath(name);
        // Names starting with gone are put in the list but not written to disk. The others hold
        // their own name as text, which is enough because renaming does not need a readable
        // picture.
        if (!name.startsWith(QLatin1String("gone")))
            TestHelpers::writeBytes(src.filePath(name), name.toUtf8());
    }
    QVariantMap map = request(QStringLiteral("BatchRename"), dest.path(), options);
    map.insert(QStringLiteral("fileName"), QStringLiteral("trip"));
    map.insert(QStringLiteral("connector"), QStringLiteral("_"));
    QVERIFY(host.run(map));
    QCOMPARE(QDir(dest.path()).entryList(QDir::Files, QDir::Name), outputs);
    // The row with a missing source expects the same single message, so a picture that is not
    // there is passed over without a failure report.
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Rename file success:")});
    // The missing picture counts as done too: three sources end at 3 of 3 although two files were
    // written.
    QCOMPARE(host.progressEvents().last(), QStringLiteral("progress %1 %2").arg(sources.size()).arg(sources.size()));
}

void TestBatchWorkers::renameNeverReplacesALaterSource()
{
    QTemporaryDir src;
    RecordingHost host;
    // The first source would be named trip_1.png, which is the name of the second source still
    // waiting its turn. Writing it would destroy that picture before it had been read.
    host.images = QStringList{src.filePath(QStringLiteral("x.png")), src.filePath(QStringLiteral("trip_1.png"))};
    TestHelpers::writeBytes(host.images[0], "x");
    TestHelpers::writeBytes(host.images[1], "later source");
    QVERIFY(host.run(request(QStringLiteral("BatchRename"), QString(),
                             {{QStringLiteral("fileName"), QStringLiteral("trip")},
                              {QStringLiteral("connector"), QStringLiteral("_")},
                              {QStringLiteral("serialNum"), QStringLiteral("1")}})));
    QFile later(host.images[1]);
    QVERIFY(later.open(QIODevice::ReadOnly));
    QCOMPARE(later.readAll(), QByteArray("later source"));
    QVERIFY(QFileInfo::exists(host.images[0]));
    // Renaming writes a copy and leaves the source in place. The 12 bytes are the length of "later
    // source", which shows that trip_2.png came from the second picture.
    QCOMPARE(QFile(src.filePath(QStringLiteral("trip_2.png"))).size(), qint64(12));
    // The failure of one picture does not hold back the closing success message here, unlike in
    // the transform and scale tests, where a failure is the last word.
    QCOMPARE(host.messages(), (QStringList{QStringLiteral("message Rename file failed:") + host.images[0],
                                           QStringLiteral("message Rename file success:")}));
}

void TestBatchWorkers::rotate()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    // Greyscale takes one byte a pixel, so each of these pictures needs about 12 MB in memory and
    // not 48 MB.
    host.images = QStringList{writePicture(src.filePath(QStringLiteral("wide.jpg")), 4000, 3000, Qt::gray, QImage::Format_Grayscale8),
                   writePicture(src.filePath(QStringLiteral("tall.jpg")), 3000, 4000, Qt::gray, QImage::Format_Grayscale8)};
    QVERIFY(host.run(request(QStringLiteral("BatchRotate"), dest.path(), {{QStringLiteral("angle"), -90}})));
    QCOMPARE(pictureSize(dest.filePath(QStringLiteral("wide.jpg"))), QSize(3000, 4000));
    QCOMPARE(pictureSize(dest.filePath(QStringLiteral("tall.jpg"))), QSize(3000, 4000));
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Rotate file success:")});

    // Beside the source without overwriting: a tagged copy, a GIF as JPEG.
    RecordingHost beside;
    // A separate host starts with no messages or progress of its own, so the earlier run cannot
    // show up in these checks.
    beside.images = QStringList{writeAnimation(src.filePath(QStringLiteral("a.gif")), 20, 10)};
    QVERIFY(beside.run(request(QStringLiteral("BatchRotate"), QString(), {{QStringLiteral("angle"), 90}})));
    // The turned 20 by 10 picture is 10 by 20, and the tag -Rotate keeps the copy apart from its
    // source.
    QCOMPARE(pictureSize(src.filePath(QStringLiteral("a-Rotate.jpg"))), QSize(10, 20));
    QCOMPARE(beside.progressEvents().last(), QStringLiteral("progress 1 1"));
}

void TestBatchWorkers::transform()
{
    QTemporaryDir src, other, dest;
    RecordingHost host;
    // JPEG has no transparency, so a fully transparent source shows what the converter puts behind
    // the picture.
    QImage clear(16, 16, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QVERIFY(clear.save(src.filePath(QStringLiteral("x.png"))));
    // Both sources are called x, in different folders, and so both want x.jpg in dest. The second
    // gets x(1).jpg and overwrites nothing.
    host.images = QStringList{src.filePath(QStringLiteral("x.png")), writePicture(other.filePath(QStringLiteral("x.jpg")), 8, 8)};
    QVERIFY(host.run(request(QStringLiteral("BatchTransform"), dest.path(),
                             {{QStringLiteral("fileFormat"), QStringLiteral("JPG")}, {QStringLiteral("quality"), 90}})));
    QCOMPARE(QDir(dest.path()).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("x(1).jpg"), QStringLiteral("x.jpg")}));
    // This must be the output of the 16 by 16 picture: the point (8, 8) lies outside the other
    // one, which has 8 by 8 pixels and coordinates up to 7.
    QImageReader white(dest.filePath(QStringLiteral("x.jpg")), "jpeg");
    QCOMPARE(QColor(white.read().pixel(8, 8)), QColor(Qt::white));
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message The pictures were converted.")});

    // Converting onto itself fails that picture; the rest converts, and no success is
    // announced over the failure.
    RecordingHost same;
    same.images = QStringList{writePicture(other.filePath(QStringLiteral("b.jpg")), 4, 4, Qt::red, QImage::Format_RGB32),
                   writePicture(other.filePath(QStringLiteral("c.png")), 4, 4)};
    const QByteArray before = digest(same.images[0]);
    // Without a target folder, b.jpg converted to JPG would land on the path it is read from,
    // while c.png gets the free name c.jpg.
    QVERIFY(same.run(request(QStringLiteral("BatchTransform"), QString(), {{QStringLiteral("fileFormat"), QStringLiteral("JPG")}})));
    QCOMPARE(same.messages(), QStringList{QStringLiteral("message Transform file failed:") + same.images[0]});
    QVERIFY(QFileInfo::exists(other.filePath(QStringLiteral("c.jpg"))));
    // Comparing digests shows that the bytes are untouched; a check that the file exists would
    // also pass for one encoded again.
    QCOMPARE(digest(same.images[0]), before);
}

void TestBatchWorkers::failedOverwriteKeepsTheSource_data()
{
    QTest::addColumn<QString>("name");
    // Room left on the disk while the batch writes; 0 for all there is.
    QTest::addColumn<qint64>("room");
    // What the writer logs of its failure.
    QTest::addColumn<QString>("warning");
    // No writer exists for SVG, so saving over the source fails.
    QTest::newRow("no writer") << "shape.svg" << qint64(0) << "^image: encoding failed";
    // The disk fills part way through the write.
    QTest::newRow("full disk, png") << "noise.png" << qint64(4096) << "^image: encoding failed";
    // No warning is expected for TIFF, and the null text makes the test skip ignoreMessage for
    // this row.
    QTest::newRow("full disk, tiff") << "noise.tif" << qint64(4096) << QString();
}

void TestBatchWorkers::failedOverwriteKeepsTheSource()
{
    QFETCH(QString, name);
    QFETCH(qint64, room);
    QFETCH(QString, warning);
    QTemporaryDir src;
    const QString source = src.filePath(name);
    if (name.endsWith(QLatin1String(".svg"))) {
        // Written as text because there is no writer that could save an image as SVG. Reading it
        // works, so the failure comes at the saving step.
        TestHelpers::writeBytes(source, "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6'><rect width='10' height='6' fill='red'/></svg>");
    } else {
        // Noise hardly compresses. At three bytes a pixel 400 by 300 is 360000 bytes, far more
        // than the 4096 allowed, so the write is sure to hit the limit.
        QVERIFY(TestHelpers::noise(400, 300, QImage::Format_RGB32).save(source));
    }
    // Taken before the limit is set and before the run, from the file as it was first saved.
    const QByteArray before = digest(source);
    RecordingHost host;
    host.images = QStringList{source};
    // Called only for rows that name a warning, since an ignored message that does not arrive
    // would itself fail the test.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // Declared outside the block so that the result outlives the limit. The limit ends with the
    // block, and the checks and their logging run without it.
    bool ran = false;
    {
        std::unique_ptr<FileSizeLimit> full;
        if (room > 0) {
            full = std::make_unique<FileSizeLimit>(room);
            // If the limit could not be set, the overwrite would succeed and the test would fail
            // for the wrong reason, so this is checked first.
            QVERIFY(full->isActive());
        }
        // No target folder together with isOverwrite aims the output at the source file itself,
        // the one case where a failed write could cost the picture.
        ran = host.run(request(QStringLiteral("BatchRotate"), QString(),
                               {{QStringLiteral("angle"), 90}, {QStringLiteral("isOverwrite"), true}}));
    }
    QVERIFY(ran);
    QCOMPARE(digest(source), before);
    // The source must be the only file left, so a partly written output may not stay behind in the
    // folder either.
    QCOMPARE(QDir(src.path()).entryList(QDir::Files), QStringList{name});
    // Which failed and why, and no success over it.
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Rotate file failed:") + source + QLatin1Char('\n')
                                          + QStringLiteral("Please check the file and its folder, then try again.")});
}

void TestBatchWorkers::scale_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("result");
    // BatchScale_0 reads width and height as percentages, BatchScale_1 as pixels. Half of 1001 is
    // 500.5, and the result is cut to 500.
    const QVariantMap half{{QStringLiteral("width"), 50}, {QStringLiteral("height"), 50}};
    QVariantMap fit{{QStringLiteral("width"), 1920}, {QStringLiteral("height"), 1080}, {QStringLiteral("keepRatio"), true}};
    QTest::newRow("percent") << "BatchScale_0" << half << QSize(1001, 1001) << QSize(500, 500);
    // The smaller factor wins: 1920 / 4000 is 0.48 and 1080 / 3000 is 0.36, so 4000 by 3000
    // becomes 1440 by 1080.
    QTest::newRow("keep ratio") << "BatchScale_1" << fit << QSize(4000, 3000) << QSize(1440, 1080);
    // A row copies the map when it is added, so changing fit here and below does not alter the
    // rows already made.
    fit.insert(QStringLiteral("keepRatio"), false);
    QTest::newRow("stretched") << "BatchScale_1" << fit << QSize(4000, 3000) << QSize(1920, 1080);
    // A picture smaller than the target on both sides keeps its size unless forceAmplify is set,
    // as the next row shows.
    QTest::newRow("small stays") << "BatchScale_1" << fit << QSize(800, 600) << QSize(800, 600);
    fit.insert(QStringLiteral("forceAmplify"), true);
    QTest::newRow("forced") << "BatchScale_1" << fit << QSize(800, 600) << QSize(1920, 1080);
}

void TestBatchWorkers::scale()
{
    QFETCH(QString, cmd);
    QFETCH(QVariantMap, options);
    QFETCH(QSize, source);
    QFETCH(QSize, result);
    QTemporaryDir src;
    RecordingHost host;
    host.images = QStringList{writePicture(src.filePath(QStringLiteral("p.jpg")), source.width(), source.height(), Qt::gray,
                                QImage::Format_Grayscale8)};
    QVERIFY(host.run(request(cmd, QString(), options)));
    // The request names no folder, so the result lies beside the source with -Scale added to its
    // name.
    QCOMPARE(pictureSize(src.filePath(QStringLiteral("p-Scale.jpg"))), result);
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Scale file success:")});
}

void TestBatchWorkers::scaleAnimations()
{
    QTemporaryDir src;
    // At 500 percent each side would be 50000 pixels, past the 32K limit, so this picture is
    // refused without an output file.
    const QString huge = writePicture(src.filePath(QStringLiteral("huge.jpg")), 10000, 10000, Qt::gray, QImage::Format_Grayscale8);
    const QString psd = src.filePath(QStringLiteral("layered.psd"));
    // The PSD is put together from bytes as 40 by 20 pixels, which at 500 percent gives the 200 by
    // 100 checked below. It is written out as a JPEG.
    TestHelpers::writeBytes(psd, PsdBytes::composite({0, 0, 255, 255}, 40, 20, 8, 3, 0));
    writeAnimation(src.filePath(QStringLiteral("wide.gif")), 400, 100);
    writeAnimation(src.filePath(QStringLiteral("small.gif")), 50, 50);

    RecordingHost percent;
    percent.images = QStringList{huge, psd};
    // The refused picture comes first in the list, so the output of the PSD shows that the run
    // goes on after a refusal.
    QVERIFY(percent.run(request(QStringLiteral("BatchScale_0"), QString(), {{QStringLiteral("width"), 500}, {QStringLiteral("height"), 500}})));
    // The refusal is the run's last word: no success over it.
    QCOMPARE(percent.messages(), QStringList{QStringLiteral("message Scaled image size over 32K*32K, src file : ") + huge});
    QVERIFY(!QFileInfo::exists(src.filePath(QStringLiteral("huge-Scale.jpg"))));
    QCOMPARE(pictureSize(src.filePath(QStringLiteral("layered-Scale.jpg"))), QSize(200, 100));

    RecordingHost pixels;
    pixels.images = QStringList{src.filePath(QStringLiteral("wide.gif"))};
    QVERIFY(pixels.run(request(QStringLiteral("BatchScale_1"), QString(),
                               {{QStringLiteral("width"), 200}, {QStringLiteral("height"), 200}, {QStringLiteral("keepRatio"), true}})));
    // Fitting 400 by 100 into 200 by 200 takes the factor 0.5 and gives 200 by 50. Scaling keeps
    // the GIF format, whereas rotating writes a JPEG.
    QCOMPARE(pictureSize(src.filePath(QStringLiteral("wide-Scale.gif"))), QSize(200, 50));

    RecordingHost tiny;
    tiny.images = QStringList{src.filePath(QStringLiteral("small.gif"))};
    // One percent of 50 is half a pixel; the result is held at no less than 1 by 1.
    QVERIFY(tiny.run(request(QStringLiteral("BatchScale_0"), QString(), {{QStringLiteral("width"), 1}, {QStringLiteral("height"), 1}})));
    QImageReader reader(src.filePath(QStringLiteral("small-Scale.gif")));
    // Both frames must survive the scaling. Reading one image and checking its size alone would
    // not notice a lost frame.
    QCOMPARE(reader.imageCount(), 2);
    QCOMPARE(reader.read().size(), QSize(1, 1));
    QCOMPARE(tiny.messages(), QStringList{QStringLiteral("message Scale file success:")});
}

void TestBatchWorkers::brokenPicturesAreReported()
{
    QTemporaryDir src, dest;
    const QString good1 = writePicture(src.filePath(QStringLiteral("good1.png")), 20, 20);
    QByteArray jpeg;
    {
        // The buffer lives in its own block, so it is finished with the byte array before the
        // array is cut.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage(64, 64, QImage::Format_RGB32).save(&buffer, "jpeg");
    }
    const QString truncated = src.filePath(QStringLiteral("truncated.jpg"));
    // A hundred bytes end inside the JPEG header, so no part of the picture can be decoded.
    // damagedSourcesAreNamedAndNotWritten covers a cut further on.
    TestHelpers::writeBytes(truncated, jpeg.left(100));
    const QString empty = src.filePath(QStringLiteral("empty.jpg"));
    // The file exists but has no bytes, which is a different case from the missing source in
    // rename: this one is reported as failed.
    TestHelpers::writeBytes(empty, QByteArray());
    const QString text = src.filePath(QStringLiteral("text.png"));
    TestHelpers::writeBytes(text, "just some words, no picture");
    // Keeping 540 bytes leaves the 40 that come before the samples, so the header can be read and
    // the picture looks valid until its data runs out.
    const QString psd = src.filePath(QStringLiteral("short.psd"));
    // The counts promise 40000 bytes of samples; 500 follow.
    TestHelpers::writeBytes(psd, PsdBytes::composite({255, 0, 0, 255}, 100, 100, 8, 3, 0).left(540));
    const QString good2 = writePicture(src.filePath(QStringLiteral("good2.jpg")), 30, 10);

    RecordingHost host;
    // The broken pictures stand between two good ones, so good2.jpg is written only if the run
    // carries on past all four failures.
    host.images = QStringList{good1, truncated, empty, text, psd, good2};
    // One call covers one message, and a message that does not come fails the test, so the number
    // of calls fixes how many warnings are due at the least.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: (refused|could not read)")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: (refused|could not read)")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: (refused|could not read)")));
    // The header look-up and the read of the truncated JPEG.
    QTest::ignoreMessage(QtWarningMsg, "JPEG datastream contains no image");
    QTest::ignoreMessage(QtWarningMsg, "JPEG datastream contains no image");
    QVERIFY(host.run(request(QStringLiteral("BatchScale_0"), dest.path(), {{QStringLiteral("width"), 50}, {QStringLiteral("height"), 50}})));
    // The failures are expected in list order with nothing after them, so four failures also
    // suppress the success message that the two good pictures would have earned.
    const QString failed = QStringLiteral("message Scale file failed:");
    // The JPEG cut in its header is named as damaged, as opening it alone names it.
    QCOMPARE(host.messages(),
             (QStringList{failed + truncated + QStringLiteral("\nThe file is damaged and could not be read: truncated.jpg"),
                          failed + empty, failed + text, failed + psd}));
    QCOMPARE(QDir(dest.path()).entryList(QDir::Files, QDir::Name), (QStringList{QStringLiteral("good1.png"), QStringLiteral("good2.jpg")}));
    // Failed pictures count towards progress: two are written, yet the run ends at 6 of 6.
    QCOMPARE(host.progressEvents().last(), QStringLiteral("progress 6 6"));
}

void TestBatchWorkers::damagedSourcesAreNamedAndNotWritten_data()
{
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<QString>("failed");
    // The outputs of the whole picture and of the cut one.
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("cut");
    // Takes the options by value and returns the changed copy, so each row has its own map with
    // the command already in it.
    const auto with = [](const char *cmd, QVariantMap options) {
        options.insert(QStringLiteral("cmdType"), QLatin1String(cmd));
        return options;
    };
    // Conversion changes the suffix of the expected outputs to .png; the other commands keep the
    // .jpg names of their sources.
    QTest::newRow("transform") << with("BatchTransform", {{QStringLiteral("fileFormat"), QStringLiteral("PNG")}})
                               << "Transform file failed:" << "whole.png" << "cut.png";
    QTest::newRow("rotate") << with("BatchRotate", {{QStringLiteral("angle"), 90}}) << "Rotate file failed:"
                            << "whole.jpg" << "cut.jpg";
    QTest::newRow("scale") << with("BatchScale_0", {{QStringLiteral("width"), 50}, {QStringLiteral("height"), 50}})
                           << "Scale file failed:" << "whole.jpg" << "cut.jpg";
    QTest::newRow("watermark") << with("BatchWatermark", {{QStringLiteral("watermarkText"), QStringLiteral("M")},
                                                          {QStringLiteral("watermarkType"), QStringLiteral("explicit")},
                                                          {QStringLiteral("watermarkPosType"), QStringLiteral("sudoku")},
                                                          {QStringLiteral("sudokuIndex"), 4},
                                                          {QStringLiteral("fontSize"), 24},
                                                          {QStringLiteral("hexColor"), QStringLiteral("#FF0000")}})
                               << "Add watermark failed, source file:" << "whole.jpg" << "cut.jpg";
    // The 100 by 100 crop fits inside the whole 300 by 200 picture, so a failure in this row can
    // come only from the cut one.
    QTest::newRow("crop") << with("BatchCrop", {{QStringLiteral("fixMode"), true},
                                                {QStringLiteral("alignType"), QStringLiteral("center")},
                                                {QStringLiteral("width"), 100},
                                                {QStringLiteral("height"), 100}})
                          << "Crop failed, source file:" << "whole.jpg" << "cut.jpg";
}

// A JPEG cut short decodes to a picture grey below the cut: the batch names it as damaged,
// as opening it alone does, writes nothing for it and announces no success.
void TestBatchWorkers::damagedSourcesAreNamedAndNotWritten()
{
    QFETCH(QVariantMap, options);
    QFETCH(QString, failed);
    QFETCH(QString, whole);
    QFETCH(QString, cut);
    QTemporaryDir src, dest;
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Noise at quality 90 gives a large file, so that 3000 bytes are a small part of it.
        QVERIFY(TestHelpers::noise(400, 300, QImage::Format_RGB32).save(&buffer, "jpeg", 90));
    }
    // Far enough in for the header to be complete and some rows to decode, so the reader returns a
    // picture. The damage has to be noticed although reading seemed to work.
    constexpr int kCutAt = 3000;
    // Guards the setup: if the encoder made a smaller file, the cut might fall near the end and
    // leave the picture almost whole.
    QVERIFY(jpeg.size() > 2 * kCutAt);
    const QString damaged = src.filePath(QStringLiteral("cut.jpg"));
    TestHelpers::writeBytes(damaged, jpeg.left(kCutAt));
    RecordingHost host;
    host.images = QStringList{writePicture(src.filePath(QStringLiteral("whole.jpg")), 300, 200), damaged};
    // The rows carry their own cmdType, so the target folder is all that has to be added and
    // request is not used.
    options.insert(QStringLiteral("destDir"), dest.path());
    QTest::ignoreMessage(QtWarningMsg, "Corrupt JPEG data: premature end of data segment");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: damaged, read in part .*cut.jpg")));
    QVERIFY(host.run(options));
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message ") + failed + damaged + QLatin1Char('\n')
                                          + QStringLiteral("The file is damaged; only part of it could be read: cut.jpg")});
    // The whole picture comes first and must be written as usual; the failure message then
    // concerns the cut one alone.
    QVERIFY(QFileInfo::exists(dest.filePath(whole)));
    QVERIFY(!QFileInfo::exists(dest.filePath(cut)));
    QCOMPARE(host.progressEvents().last(), QStringLiteral("progress 2 2"));
}

void TestBatchWorkers::cancel()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    for (int i = 0; i < 12; ++i)
        host.images << writePicture(src.filePath(QStringLiteral("p%1.png").arg(i)), 64, 64);
    // Cancel as soon as the first picture is reported.
    host.onProgress = [](float value, int) {
        // A report below 1 can come before the first picture is finished and must not cancel. The
        // stop is asked for from inside the progress call, while the run is under way.
        if (value >= 1.f)
            CBatchProcess::GetInstance()->stopRunning();
    };
    // A cancelled run still returns true: the request was accepted and carried through to its end
    // message.
    QVERIFY(host.run(request(QStringLiteral("BatchRotate"), dest.path(), {{QStringLiteral("angle"), 90}})));
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Batch process aborted!")});
    // The picture finished before the stop stays on disk, and none of the other eleven is started.
    QCOMPARE(QDir(dest.path()).entryList(QDir::Files), QStringList{QStringLiteral("p0.png")});
    // Progress still closes at the full total after a cancel, so a progress bar fed by it does not
    // stay part way.
    QCOMPARE(host.progressEvents().last(), QStringLiteral("progress 12 12"));
}

// Supplies main and an application object. The moc output follows because the test class is
// declared in this source file and not in a header.
QTEST_MAIN(TestBatchWorkers)
#include "tst_batchworkers.moc"
