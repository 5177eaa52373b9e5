/*
 * Covers text watermarks from the arithmetic up to whole runs. The first tests call BatchWatermark
 * directly for text size, position and font scaling, with expected values worked out by hand or
 * from QFontMetrics. The later ones go through CBatchProcess with a RecordingHost that supplies
 * the pictures and records messages, progress and previews. textMark builds the settings for both,
 * and previewRequest adds what a preview needs. CBatchProcess is a single shared object that keeps
 * the last preview source between requests, so the order of calls matters in the preview tests.
 */
#include "BatchTestSupport.h"
#include "BatchWatermark.h"

#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kFamily = QStringLiteral("DejaVu Sans");

// Cells number a 3 × 3 grid by rows from the top left: 0 is the top left, 4 the centre and 8 the
// bottom right. The entries set here replace those of the same name in more.
QVariantMap textMark(const QString &text, int cell, const QVariantMap &more = {})
{
    QVariantMap m = more;
    m.insert(QStringLiteral("watermarkText"), text);
    m.insert(QStringLiteral("watermarkType"), QStringLiteral("explicit"));
    m.insert(QStringLiteral("watermarkPosType"), QStringLiteral("sudoku"));
    m.insert(QStringLiteral("sudokuIndex"), cell);
    m.insert(QStringLiteral("fontSize"), 24);
    m.insert(QStringLiteral("fontFamily"), kFamily);
    m.insert(QStringLiteral("hexColor"), QStringLiteral("#FF0000"));
    m.insert(QStringLiteral("waterPicSize"), 2);
    m.insert(QStringLiteral("density"), 3);
    return m;
}

// Sizes are set in pixels, not points, so the measurements do not depend on the screen's
// resolution.
QFont dejaVu(int pixelSize)
{
    QFont f(kFamily);
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace

// Where the mark goes, how big the text is, and what a run writes.
class TestBatchWatermark : public QObject
{
    Q_OBJECT

private slots:
    void sudokuOrigin_data();
    void sudokuOrigin();
    void threeLineBlock();
    void pixelSize_data();
    void pixelSize();
    void cellOutsideGridDrawsNothing_data();
    void cellOutsideGridDrawsNothing();
    void runNamesAndReports();
    void emptyWatermark();
    void previewDrawsOnTheChosenPicture();
    void previewKeepsItsSource();
    void previewKindsAndRefusals();
};

void TestBatchWatermark::sudokuOrigin_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QPoint>("base");
    QTest::addColumn<QPoint>("blockShare");
    // Wa 960, Ha 760, Cw 320, Ch 253.
    QTest::newRow("top left") << 0 << QPoint(20, 20) << QPoint(0, 0);
    // A margin of 20 on each side of 1000 × 800 leaves 960 × 760, and a third of that is 320 ×
    // 253, rounded down. The middle of the centre cell is 20 + 320 + 160 = 500 across and 20 + 253
    // + 126 = 399 down.
    QTest::newRow("centre") << 4 << QPoint(500, 399) << QPoint(1, 1);
    // The lower edge is 20 + 3 × 253 = 779 and not 780, because the rounding of the cell height
    // adds up.
    QTest::newRow("bottom right") << 8 << QPoint(980, 779) << QPoint(2, 2);
}

void TestBatchWatermark::sudokuOrigin()
{
    QFETCH(int, cell);
    QFETCH(QPoint, base);
    QFETCH(QPoint, blockShare);
    const QSize block = BatchWatermark::measureText(QStringLiteral("Sample"), dejaVu(24));
    const QFontMetrics metrics(dejaVu(24));
    QCOMPARE(block, QSize(metrics.horizontalAdvance(QStringLiteral("Sample")), metrics.height()));
    // Tells how much of the block lies before the base point: nothing, half or all of it. In the
    // centre cell a block of 81 × 29 would move by (40, 14), from (500, 399) to (460, 385).
    auto part = [](int share, int length) { return share == 1 ? length / 2 : share == 2 ? length : 0; };
    const QPoint shift(part(blockShare.x(), block.width()), part(blockShare.y(), block.height()));
    QCOMPARE(BatchWatermark::sudokuTextOrigin(QSize(1000, 800), cell, block), base - shift);
}

void TestBatchWatermark::threeLineBlock()
{
    const QFont font = dejaVu(30);
    const QFontMetrics metrics(font);
    const QSize block = BatchWatermark::measureText(QStringLiteral("ab\nthe widest line\nc"), font);
    QCOMPARE(block.width(), metrics.horizontalAdvance(QStringLiteral("the widest line")));
    // Leading counts only between lines, so three lines have two gaps and a single line has none.
    QCOMPARE(block.height(), 3 * metrics.height() + 2 * metrics.leading());
}

void TestBatchWatermark::pixelSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("expected");
    QTest::newRow("small keeps") << QSize(800, 800) << 24;
    // The width of 4000 is five times the 800 of the row above, and 24 × 5 = 120. The next row
    // keeps the width but has a height of 1000 and must give the same size.
    QTest::newRow("4000x3000") << QSize(4000, 3000) << 120;
    QTest::newRow("wide uses width") << QSize(4000, 1000) << 120;
    // A default QSize is -1 × -1, as when the dimensions could not be read; the font size then
    // stays as asked.
    QTest::newRow("unknown size") << QSize() << 24;
}

void TestBatchWatermark::pixelSize()
{
    QFETCH(QSize, source);
    QFETCH(int, expected);
    QCOMPARE(BatchWatermark::pixelSizeFor(24, source), expected);
}

void TestBatchWatermark::cellOutsideGridDrawsNothing_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("marked");
    // 9 and -1 lie just beyond either end of the grid, and the row for cell 4 shows that the same
    // text does leave a mark when the cell is valid.
    QTest::newRow("9") << 9 << false;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("4") << 4 << true;
}

void TestBatchWatermark::cellOutsideGridDrawsNothing()
{
    QFETCH(int, cell);
    QFETCH(bool, marked);
    QImage image(200, 160, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The copy shares its pixels with image until one of them is written to, so it keeps the black
    // original.
    const QImage before = image;
    // Drawing reports success even when the cell is outside the grid; only the comparison below
    // shows whether anything was painted.
    QVERIFY(BatchWatermark(textMark(QStringLiteral("MMMM"), cell)).draw(image, 40));
    QCOMPARE(image != before, marked);
}

void TestBatchWatermark::runNamesAndReports()
{
    QTemporaryDir src;
    RecordingHost host;
    const QString broken = src.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content starts like a PNG but holds no picture, so this source fails while its
    // neighbours must still be processed.
    file.write("\x89PNG nothing");
    file.close();
    host.images << writePicture(src.filePath(QStringLiteral("photo.2024.png")), 120, 100, Qt::black) << broken
                << writeAnimation(src.filePath(QStringLiteral("moving.gif")), 60, 40);
    QVariantMap parameters = textMark(QStringLiteral("MMMM"), 4);
    parameters.insert(QStringLiteral("cmdType"), QStringLiteral("BatchWatermark"));
    // Results go next to their sources, which is why the checks look for them in src.
    parameters.insert(QStringLiteral("isSourceDir"), true);
    // The broken file must cause this warning: Qt Test fails the test if an expected message never
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: (refused|could not read)")));
    QVERIFY(host.run(parameters));
    // The name is cut at the first dot, so photo.2024.png becomes photo-Watermark.png.
    const QImage marked(src.filePath(QStringLiteral("photo-Watermark.png")));
    QCOMPARE(marked.size(), QSize(120, 100));
    // Both pictures need the same format here, because a difference in format alone could make
    // QImage call them unequal.
    QVERIFY(marked != QImage(host.images.first()).convertToFormat(marked.format()));
    QVERIFY(QFileInfo::exists(src.filePath(QStringLiteral("moving-Watermark.jpg"))));
    // The failure is the run's last word: no success over it.
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Add watermark failed, source file:") + broken});
    // The failed picture counts as processed too, so progress still reaches 3 of 3.
    QCOMPARE(host.progressEvents().last(), QStringLiteral("progress 3 3"));
}

void TestBatchWatermark::emptyWatermark()
{
    QTemporaryDir src;
    RecordingHost host;
    host.images << writePicture(src.filePath(QStringLiteral("a.png")), 50, 50);
    QVariantMap parameters = textMark(QString(), 4);
    parameters.insert(QStringLiteral("cmdType"), QStringLiteral("BatchWatermark"));
    parameters.insert(QStringLiteral("isSourceDir"), true);
    QVERIFY(host.run(parameters));
    QCOMPARE(host.messages(), QStringList{QStringLiteral("message Watermark is empty,please add watermark!")});
    QCOMPARE(host.progressEvents().last(), QStringLiteral("progress 1 1"));
    // Output would have gone to this same folder, so a single file means that nothing was written.
    QCOMPARE(QDir(src.path()).entryList(QDir::Files).size(), 1);
}

namespace {

// Positions count from 1, and 0 also shows the first picture. With two pictures, 2 is the last
// valid position and 3 is past the end.
QVariantMap previewRequest(int position, const QVariantMap &mark)
{
    QVariantMap m = mark;
    m.insert(QStringLiteral("cmdType"), QStringLiteral("UpdateImage"));
    m.insert(QStringLiteral("previewImageType"), 0);
    m.insert(QStringLiteral("curSelectedImageIndex"), position);
    return m;
}

// Whether the red text touches the 160 × 80 area around centre.
bool redAround(const QImage &image, const QPoint &centre)
{
    // The area must lie inside the image, so centre needs at least 80 pixels on either side and 40
    // above and below. The limits on red and green leave room for softened letter edges.
    for (int y = centre.y() - 40; y < centre.y() + 40; ++y) {
        for (int x = centre.x() - 80; x < centre.x() + 80; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60)
                return true;
        }
    }
    return false;
}

// Gives a null image when the panel has no recorded preview.
QImage panelPreview(const RecordingHost &host)
{
    return host.previews.value(int(BatchPreviewTarget::Panel));
}

} // namespace

void TestBatchWatermark::previewDrawsOnTheChosenPicture()
{
    QTemporaryDir src;
    RecordingHost host;
    host.images << writePicture(src.filePath(QStringLiteral("a.png")), 1000, 800, Qt::black)
                << writePicture(src.filePath(QStringLiteral("b.png")), 300, 200, Qt::blue);
    CBatchProcess *batch = CBatchProcess::GetInstance();
    const QVariantMap mark = textMark(QStringLiteral("MMMM"), 4);

    // No call hands host to the batch object, so it has to exist before the request for its
    // preview to be recorded.
    QVERIFY(batch->batchProcess(previewRequest(0, mark)));
    const QImage first = panelPreview(host);
    // A large source is previewed at most 800 × 800, with the mark in its centre.
    QCOMPARE(first.size(), QSize(800, 640));
    QCOMPARE(QColor(first.pixel(10, 10)), QColor(Qt::black));
    QVERIFY(redAround(first, QPoint(400, 320)));
    QCOMPARE(host.events().filter(QStringLiteral("refresh")).size(), 1);
    QVERIFY(!host.previews.contains(int(BatchPreviewTarget::LargeWatermark)));

    QVERIFY(batch->batchProcess(previewRequest(1, mark)));
    QCOMPARE(panelPreview(host), first);

    host.largePreviewOpen = true;
    QVERIFY(batch->batchProcess(previewRequest(2, mark)));
    // Small pictures are not enlarged. With the large preview open, both targets receive the same
    // image.
    QCOMPARE(panelPreview(host).size(), QSize(300, 200));
    QCOMPARE(QColor(panelPreview(host).pixel(5, 5)), QColor(Qt::blue));
    QCOMPARE(host.previews.value(int(BatchPreviewTarget::LargeWatermark)), panelPreview(host));

    // A position past the list changes nothing.
    const int refreshes = host.events().filter(QStringLiteral("refresh")).size();
    // The request still returns true, so the unchanged number of refreshes is what shows that it
    // was ignored.
    QVERIFY(batch->batchProcess(previewRequest(3, mark)));
    QCOMPARE(host.events().filter(QStringLiteral("refresh")).size(), refreshes);
}

void TestBatchWatermark::previewKeepsItsSource()
{
    QTemporaryDir src;
    RecordingHost host;
    const QString path = writePicture(src.filePath(QStringLiteral("a.png")), 200, 100, Qt::black);
    host.images << path;
    CBatchProcess *batch = CBatchProcess::GetInstance();
    // The marks in this test use the corner cells 0 and 8, which leaves the pixel at (100, 50)
    // showing the picture's own colour.
    const QVariantMap mark = textMark(QStringLiteral("MMMM"), 0);

    QVERIFY(batch->batchProcess(previewRequest(1, mark)));
    // The second preview does not read the file again: the changed file is not seen.
    writePicture(path, 200, 100, Qt::white);
    QVERIFY(batch->batchProcess(previewRequest(1, textMark(QStringLiteral("MMMM"), 8))));
    QCOMPARE(QColor(panelPreview(host).pixel(100, 50)), QColor(Qt::black));

    // Any other request makes the next preview read its source again.
    QVERIFY(!batch->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("Unknown")}}));
    QVERIFY(batch->batchProcess(previewRequest(1, mark)));
    QCOMPARE(QColor(panelPreview(host).pixel(100, 50)), QColor(Qt::white));
}

void TestBatchWatermark::previewKindsAndRefusals()
{
    QTemporaryDir src;
    RecordingHost host;
    CBatchProcess *batch = CBatchProcess::GetInstance();
    // An image is put in first so that the null result below proves a preview without pictures
    // clears the panel, rather than never having filled it.
    host.previews[int(BatchPreviewTarget::Panel)] = QImage(4, 4, QImage::Format_RGB32);
    QVERIFY(batch->batchProcess(previewRequest(0, textMark(QStringLiteral("M"), 4))));
    QVERIFY(panelPreview(host).isNull());

    host.images << writePicture(src.filePath(QStringLiteral("a.png")), 60, 40, Qt::green);
    // This type needs neither a mark nor a position: it shows the first picture as it is.
    QVERIFY(batch->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("UpdateImage")},
                                 {QStringLiteral("previewImageType"), 1}}));
    QCOMPARE(panelPreview(host).size(), QSize(60, 40));
    QCOMPARE(QColor(panelPreview(host).pixel(30, 20)), QColor(Qt::green));

    // Cell 4 aims at the middle, where the pixel is read. It stays green because an implicit
    // watermark is not painted as visible text in the preview.
    QVariantMap implicit = textMark(QStringLiteral("MMMM"), 4);
    implicit.insert(QStringLiteral("watermarkType"), QStringLiteral("implicit"));
    QVERIFY(batch->batchProcess(previewRequest(1, implicit)));
    QCOMPARE(QColor(panelPreview(host).pixel(30, 20)), QColor(Qt::green));
}

QTEST_MAIN(TestBatchWatermark)
#include "tst_batchwatermark.moc"
