/*
 * Paints a frame with handles into an off-screen picture and checks single pixels to pin down its
 * handles, the mask around it and its third lines. init() gives each test a fresh frame in a
 * scene, and paintFrame() sets the zoom on the shared framework, resizes the frame and returns the
 * picture. at() and white() read that picture in the frame's own coordinates, so negative
 * positions lie above or left of the frame.
 */
#include "CCutterObj.h"
#include "CObjAction.h"
#include "CanvasTestSupport.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A pixel that still has this colour counts as unpainted, so it must differ from the white of the
// handles.
const QColor Ground(0, 160, 0);
// Leaves room for what is painted at negative coordinates: item column -40 is picture column 20.
constexpr int Origin = 60;
}

class tst_canvas_cutter : public QObject
{
    Q_OBJECT

private:
    CanvasFixture fx;
    QGraphicsScene scene;
    CCutterObj *frame = nullptr;

    // The frame painted in item units, its origin at (Origin, Origin) of the picture.
    QImage paintFrame(float zoom, QSizeF size = QSizeF(90, 60))
    {
        // The zoom has to be in place before painting, since handle sizes and the reach of the
        // mask depend on it.
        fx.framework->setViewZoom(zoom, false, false);
        frame->setSize(size, false, false);
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Ground);
        QPainter painter(&image);
        painter.translate(Origin, Origin);
        frame->paintContent(&painter);
        return image;
    }
    static QColor at(const QImage &image, int x, int y) { return image.pixelColor(Origin + x, Origin + y); }
    static bool white(const QImage &image, int x, int y) { return at(image, x, y) == QColor(Qt::white); }

private slots:
    void init()
    {
        fx.setUp();
        frame = new CCutterObj(0, false);
        scene.addItem(frame);
        scene.setSceneRect(-Origin, -Origin, 400, 300);
    }
    void cleanup()
    {
        // Deleting the item also takes it out of the scene, which outlives every test.
        delete frame;
        frame = nullptr;
        fx.tearDown();
    }

    void handlesKeepTheirScreenSize_data()
    {
        QTest::addColumn<float>("zoom");
        QTest::addColumn<int>("thickness");
        QTest::addColumn<int>("arm");
        QTest::newRow("zoom 1") << 1.0f << 2 << 8;
        // Sizes are in item units, so they grow as the zoom shrinks: 2 / 0.25 = 8 and 8 / 0.25 =
        // 32.
        QTest::newRow("zoom 0.25") << 0.25f << 8 << 32;
        // 2 / 3 and 8 / 3 are not whole, so the row holds the rounded values 1 and 3.
        QTest::newRow("zoom 3") << 3.0f << 1 << 3;
    }
    void handlesKeepTheirScreenSize()
    {
        QFETCH(float, zoom);
        QFETCH(int, thickness);
        QFETCH(int, arm);
        const QImage image = paintFrame(zoom, QSizeF(200, 150));
        // Half the width of a one-pixel outline in item units, rounded up: 2 at zoom 0.25, 1 at
        // zooms 1 and 3. The checks for "not white" step this much further out, plus a margin, so
        // an outline cannot upset them.
        const int pen = int(std::ceil(1 / zoom / 2));
        // The top-left bracket's top arm: thickness rows above the frame, arm columns long.
        QVERIFY(white(image, 0, -thickness));
        QVERIFY(!white(image, 0, -thickness - pen - 1));
        QVERIFY(white(image, arm - 1, -1));
        QVERIFY(!white(image, arm + pen + 1, -1));
        // The top bar: 2 arms long, centred on the edge.
        QVERIFY(white(image, 100 - arm, -1));
        QVERIFY(white(image, 100 + arm - 1, -1));
        QVERIFY(!white(image, 100 - arm - pen - 2, -1));
    }

    void locksHideHandles_data()
    {
        QTest::addColumn<QVariantMap>("attributes");
        QTest::addColumn<bool>("corners");
        QTest::addColumn<bool>("bars");
        QTest::newRow("none") << QVariantMap{} << true << true;
        QTest::newRow("objscale") << QVariantMap{{"objscale", true}} << true << false;
        QTest::newRow("objlocksize") << QVariantMap{{"objlocksize", true}} << false << false;
        QTest::newRow("both") << QVariantMap{{"objscale", true}, {"objlocksize", true}} << false << false;
        // A false objscale does not bring anything back while objlocksize is set.
        QTest::newRow("objlocksize, objscale off") << QVariantMap{{"objscale", false}, {"objlocksize", true}} << false
                                                   << false;
    }
    void locksHideHandles()
    {
        QFETCH(QVariantMap, attributes);
        QFETCH(bool, corners);
        QFETCH(bool, bars);
        QVERIFY(frame->setAllAttributes(attributes, false));
        const QImage image = paintFrame(1.0f);
        // With the default 90 by 60 frame, (4, -1) lies in the top-left bracket, (45, -1) in the
        // middle of the top bar and (-1, 30) in the middle of the left bar.
        QCOMPARE(white(image, 4, -1), corners);
        QCOMPARE(white(image, 45, -1), bars);
        QCOMPARE(white(image, -1, 30), bars);
        // What shows is what a drag of the page can grab.
        QCOMPARE(frame->isHandleDisabled(CObjAction::ACT_RESIZE_BOTTOMRIGHT), !corners);
        QCOMPARE(frame->isHandleDisabled(CObjAction::ACT_RESIZE_RIGHT), !bars);
        QCOMPARE(frame->isHandleDisabled(CObjAction::ACT_RESIZE_TOP), !bars);
        const QVariantMap reported = frame->getAllAttributes();
        // Both locks are accepted as input but are not handed back, even when they were set above.
        QVERIFY(!reported.contains(QStringLiteral("objscale")));
        QVERIFY(!reported.contains(QStringLiteral("objlocksize")));
    }

    void maskCoversSceneMinusFrame()
    {
        // The right edge is at -30 + 200 = 170, so column 150 is masked and column 171 is not.
        scene.setSceneRect(-30, -30, 200, 150);
        // Exactly 0.5 still keeps the mask within the scene rectangle; the 0.4 further down is
        // past the limit.
        const QImage image = paintFrame(0.5f);
        QCOMPARE(at(image, -40, -40), Ground); // outside the scene rectangle
        QVERIFY(at(image, -20, -20) != Ground);
        QVERIFY(at(image, 150, 100) != Ground);
        QCOMPARE(at(image, 171, 100), Ground);
        // Both inside points also avoid the third lines, which would otherwise change their
        // colour.
        QCOMPARE(at(image, 15, 10), Ground); // inside the frame
        QCOMPARE(at(image, 80, 50), Ground);
        // Below half zoom the mask reaches beyond the scene rectangle.
        const QImage grown = paintFrame(0.4f);
        QVERIFY(at(grown, -40, -40) != Ground);
    }

    void thirdsOfA90By60Frame()
    {
        const QImage image = paintFrame(1.0f);
        // A line on the boundary between two pixels may colour either one, so both neighbours
        // count. Column 15 and row 10 are used because they stay clear of the lines running the
        // other way.
        const auto lineNearRow = [&](int y) { return at(image, 15, y - 1) != Ground || at(image, 15, y) != Ground; };
        const auto lineNearColumn = [&](int x) { return at(image, x - 1, 10) != Ground || at(image, x, 10) != Ground; };
        // 60 / 3 gives rows 20 and 40, and 90 / 3 gives columns 30 and 60. Rows 17 and 30 and
        // column 45 must stay bare.
        QVERIFY(lineNearRow(20));
        QVERIFY(lineNearRow(40));
        QCOMPARE(at(image, 15, 30), Ground);
        QCOMPARE(at(image, 15, 17), Ground);
        QVERIFY(lineNearColumn(30));
        QVERIFY(lineNearColumn(60));
        QCOMPARE(at(image, 45, 10), Ground);
    }

    void typeAndDoubleClick()
    {
        QCOMPARE(frame->type(), 78543);
        QSignalSpy clicked(frame, &CCutterObj::doubleClickEvent);
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
        event.setButton(Qt::LeftButton);
        // Called directly rather than through the scene, so the signal count depends on this
        // handler alone.
        frame->mouseDoubleClickEvent_root(&event);
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(tst_canvas_cutter)
#include "tst_canvas_cutter.moc"
