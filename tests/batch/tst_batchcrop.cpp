/*
 * Exercises batch cropping at three levels: the rectangle calculation by itself, the check made
 * before a run, and whole runs judged by the files and events they leave. Two helpers build the
 * request map, and a RecordingHost supplies the pictures and queued answers and keeps the events,
 * messages and previews that the tests read back. The batch object is one shared instance, so a
 * test that uses it sets up its own host and temporary folder first. The rectangle cases need no
 * host, because cropRect() takes only the parameters and a picture size.
 */
#include "BatchTestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// QVariantMap::insert replaces an existing key, so the command and the target set here win over
// the same keys in more. An empty destDir selects the source folder through isSourceDir, and the
// destDir key is then not added.
QVariantMap cropRequest(const QString &destDir, const QVariantMap &more)
{
    QVariantMap m = more;
    m.insert(QStringLiteral("cmdType"), QStringLiteral("BatchCrop"));
    if (destDir.isEmpty())
        m.insert(QStringLiteral("isSourceDir"), true);
    else
        m.insert(QStringLiteral("destDir"), destDir);
    return m;
}

QVariantMap fixed(const QString &align, int x, int y, int w, int h)
{
    return {{QStringLiteral("fixMode"), true}, {QStringLiteral("alignType"), align}, {QStringLiteral("xpos"), x},
            {QStringLiteral("ypos"), y},      {QStringLiteral("width"), w},         {QStringLiteral("height"), h}};
}

} // namespace

// The crop rectangle, the one oversize question and what a run writes.
class TestBatchCrop : public QObject
{
    Q_OBJECT

private slots:
    void rectangle_data();
    void rectangle();
    void oversizeAsksOnce_data();
    void oversizeAsksOnce();
    void onlyPndNativesAreJudged();
    void sourceFolderNameAndBrokenPicture();
    void previewShowsTheCurrentPictureWhole();
};

void TestBatchCrop::rectangle_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("expected");
    // Centring ignores the zero position: (1000 - 300) / 2 = 350 and (800 - 200) / 2 = 300.
    QTest::newRow("centred") << fixed(QStringLiteral("center"), 0, 0, 300, 200) << QSize(1000, 800)
                             << QRect(350, 300, 300, 200);
    // A crop larger than the picture shrinks to the picture instead of getting a negative origin:
    // 500x500 on 400x300 gives the full 400x300.
    QTest::newRow("centred oversize") << fixed(QStringLiteral("center"), 0, 0, 500, 500) << QSize(400, 300)
                                      << QRect(0, 0, 400, 300);
    // The position is kept and the size gives way: 900 + 300 passes 1000, so 100 columns remain,
    // and 700 + 200 passes 800, so 100 rows remain.
    QTest::newRow("customize clamped") << fixed(QStringLiteral("customize"), 900, 700, 300, 200) << QSize(1000, 800)
                                       << QRect(900, 700, 100, 100);
    // The size of 5000 is there to be ignored. With fixMode off the margins alone decide: 1000 -
    // 10 - 20 = 970 wide and 800 - 30 - 40 = 730 high.
    QVariantMap margins = fixed(QStringLiteral("center"), 0, 0, 5000, 5000);
    margins.insert(QStringLiteral("fixMode"), false);
    margins.insert(QStringLiteral("leftMagin"), 10);
    margins.insert(QStringLiteral("rightMagin"), 20);
    margins.insert(QStringLiteral("topMagin"), 30);
    margins.insert(QStringLiteral("bottomMagin"), 40);
    QTest::newRow("margins") << margins << QSize(1000, 800) << QRect(10, 30, 970, 730);
    // A start beyond the picture is not moved back inside. The width becomes 100 - 2000 = -1900,
    // which QRect::isEmpty() reports as empty, while the height stays 50 because 10 + 50 still
    // fits.
    QTest::newRow("wholly outside") << fixed(QStringLiteral("customize"), 2000, 10, 50, 50) << QSize(100, 100)
                                    << QRect(2000, 10, -1900, 50);
}

void TestBatchCrop::rectangle()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, size);
    QFETCH(QRect, expected);
    QCOMPARE(CBatchProcess::cropRect(parameters, size), expected);
}

void TestBatchCrop::oversizeAsksOnce_data()
{
    QTest::addColumn<int>("answer");
    // The values are what the host hands back for the question: 0 lets the run start, 1 stops it.
    QTest::newRow("yes") << 0;
    QTest::newRow("no") << 1;
}

void TestBatchCrop::oversizeAsksOnce()
{
    QFETCH(int, answer);
    QTemporaryDir src, dest;
    RecordingHost host;
    // Both pictures are smaller than the 500x500 crop, so a question asked per picture would show
    // up as two box events instead of one.
    host.images << writePicture(src.filePath(QStringLiteral("a.png")), 400, 300)
                << writePicture(src.filePath(QStringLiteral("b.png")), 400, 300);
    host.answers << answer;
    const bool started = host.run(cropRequest(dest.path(), fixed(QStringLiteral("center"), 0, 0, 500, 500)));
    QCOMPARE(host.events().filter(QStringLiteral("box Crop area exceed image size")).size(), 1);
    if (answer == 0) {
        QVERIFY(started);
        QCOMPARE(pictureSize(dest.filePath(QStringLiteral("a.png"))), QSize(400, 300));
        QCOMPARE(pictureSize(dest.filePath(QStringLiteral("b.png"))), QSize(400, 300));
        QCOMPARE(host.messages().last(), QStringLiteral("message Batch crop success:"));
    } else {
        QVERIFY(!started);
        // A refused run still ends with progress 1 1, the pair on which the batch page hides its
        // progress display.
        QCOMPARE(host.progressEvents().last(), QStringLiteral("progress 1 1"));
        QVERIFY(QDir(dest.path()).entryList(QDir::Files).isEmpty());
    }
}

void TestBatchCrop::onlyPndNativesAreJudged()
{
    QTemporaryDir src, dest;
    RecordingHost host;
    const QString native = src.filePath(QStringLiteral("doc.pvd"));
    QFile file(native);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // The .pvd file holds no picture and the PNG is larger than 500x500 on both sides, so neither
    // may raise the oversize question. The check is called directly, without a run.
    host.images << native << writePicture(src.filePath(QStringLiteral("ok.png")), 600, 600);
    QVERIFY(CBatchProcess::GetInstance()->batchProcessCropPrecheck(fixed(QStringLiteral("center"), 0, 0, 500, 500)));
    QVERIFY(host.events().filter(QStringLiteral("box")).isEmpty());
}

void TestBatchCrop::sourceFolderNameAndBrokenPicture()
{
    QTemporaryDir src;
    RecordingHost host;
    const QString broken = src.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG broken");
    file.close();
    // The output name is cut at the first dot, so a.b.png becomes a-Crop.png and not a.b-Crop.png.
    // The broken file comes last, which makes its failure the final thing the run reports.
    host.images << writePicture(src.filePath(QStringLiteral("a.b.png")), 1000, 800) << broken;
    // QTest fails the test if this warning does not appear, so the line also checks that the
    // broken picture is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: (refused|could not read)")));
    QVERIFY(host.run(cropRequest(QString(), fixed(QStringLiteral("center"), 0, 0, 300, 200))));
    QCOMPARE(pictureSize(src.filePath(QStringLiteral("a-Crop.png"))), QSize(300, 200));
    QVERIFY(!QFileInfo::exists(src.filePath(QStringLiteral("broken-Crop.png"))));
    // The failure is the run's last word: no success over it.
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Crop failed, source file:") + broken});
    QVERIFY(host.progressEvents().contains(QStringLiteral("progress 2 2")));
}

void TestBatchCrop::previewShowsTheCurrentPictureWhole()
{
    QTemporaryDir src;
    RecordingHost host;
    CBatchProcess *batch = CBatchProcess::GetInstance();
    host.images << writePicture(src.filePath(QStringLiteral("a.png")), 30, 20, Qt::red)
                << writePicture(src.filePath(QStringLiteral("b.png")), 1000, 800, Qt::blue);
    const QVariantMap request{{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                              {QStringLiteral("previewImageType"), 2}};
    // value() returns a default-constructed entry for a target that was never filled, so a missing
    // preview fails the size comparison instead of crashing.
    auto preview = [&](BatchPreviewTarget target) { return host.previews.value(int(target)); };

    // The watermark preview of the same picture is reduced; the crop frame needs it whole.
    QVERIFY(batch->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                                 {QStringLiteral("previewImageType"), 0},
                                 {QStringLiteral("watermarkText"), QStringLiteral("x")},
                                 {QStringLiteral("curSelectedImageIndex"), 2}}));
    // 1000x800 scaled by 0.8 is 800x640, so the index 2 in the request counts from one and means
    // b.png. The host's currentIndex below counts from zero, where 1 is that same picture.
    QCOMPARE(preview(BatchPreviewTarget::Panel).size(), QSize(800, 640));
    host.currentIndex = 1;
    QVERIFY(batch->batchProcess(request));
    QCOMPARE(preview(BatchPreviewTarget::Panel).size(), QSize(1000, 800));
    QVERIFY(!host.previews.contains(int(BatchPreviewTarget::LargeCrop)));

    // The large view stays unfilled while it is closed, so opening it needs this call to get the
    // current picture.
    batch->batchProcessCropInitPreview();
    QCOMPARE(preview(BatchPreviewTarget::LargeCrop).size(), QSize(1000, 800));

    // With the large view open, one UpdateImage request refreshes both targets.
    host.cropPreviewOpen = true;
    host.currentIndex = 0;
    QVERIFY(batch->batchProcess(request));
    QCOMPARE(preview(BatchPreviewTarget::Panel).size(), QSize(30, 20));
    QCOMPARE(preview(BatchPreviewTarget::LargeCrop).size(), QSize(30, 20));

    // An index past the two pictures is accepted and changes nothing: the request returns true and
    // the number of refresh events stays the same.
    host.currentIndex = 5;
    const int refreshes = host.events().filter(QStringLiteral("refresh")).size();
    QVERIFY(batch->batchProcess(request));
    QCOMPARE(host.events().filter(QStringLiteral("refresh")).size(), refreshes);
}

// The class with Q_OBJECT lives in a .cpp, so the moc output included below supplies its
// meta-object; without that include the program does not link.
QTEST_MAIN(TestBatchCrop)
#include "tst_batchcrop.moc"
