/*
 * Checks the viewer's widgets and helper objects one at a time, with pictures painted in memory
 * and a few empty files in a temporary folder. Qt Test runs the private slots in declaration order
 * and calls a test once per row that its _data partner adds. The tests build their own objects on
 * the stack. Where a result depends on the mouse, a cursor source given to the widget replaces the
 * real pointer; where it comes from a timer or a thread, the test waits for it with a timeout.
 */
#include "CLocalAudioManage.h"
#include "CLocalImageManage.h"
#include "CStartPageDlg.h"
#include "ColorPicker.h"
#include "Config.h"
#include "FloatFrame.h"
#include "ImageViewer.h"
#include "MouseCatcher.h"
#include "QImageEx.h"
#include "VelocityTracker.h"

#include <QPainter>
#include <QToolButton>
#include <QtTest>

namespace {
// The yellow block covers just the top left, half the width and a third of the height, so a flip
// in either direction changes the pixels. mirroringTwiceRestores depends on that.
QImageEx picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QPainter(&image).fillRect(0, 0, w / 2, h / 3, Qt::yellow);
    return QImageEx(image);
}
} // namespace

class TestViewerWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scaleModes_data();
    void scaleModes();
    void alignModesPlaceLargePictures_data();
    void alignModesPlaceLargePictures();
    void zoomIsClampedAndShownAsTip();
    void zoomAtPivotKeepsThePointUnderIt();
    void quarterTurns();
    void mirroringTwiceRestores();
    void scrollingSmallPictureDoesNothing();
    void draggingWidePictureLeavesNoGap();
    void sizeText_data();
    void sizeText();
    void onePixelTallerIsNotLarger();
    void modeChangesAreChecked();
    void tipShowsOnceUntilItHides();
    void floatFrameManagesItsGroup();
    void floatFrameVisibilityFollowsTheMouse();
    void mouseCatcherPlacement_data();
    void mouseCatcherPlacement();
    void mouseCatcherMovesOncePerCursorMove();
    void velocityTracker();
    void startPageText();
    void workerThreadsReport();
    void colorPickerReportsItsKey();
};

// Test mode sends QStandardPaths' user locations to separate test folders, so it has to be set
// before code asks for them.
void TestViewerWidgets::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

void TestViewerWidgets::scaleModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("minimum");
    QTest::newRow("large only: small") << 0 << QSize(400, 300) << 1.0 << 0.1;
    QTest::newRow("large only: large") << 0 << QSize(1600, 1200) << 0.5 << 0.1;
    // 800 / 16000 = 0.05 is below the usual minimum of 0.1, so the minimum drops to the fitted
    // scale as well; clamping to 0.1 would leave the picture larger than the view.
    QTest::newRow("large only: huge") << 0 << QSize(16000, 12000) << 0.05 << 0.05;
    QTest::newRow("keep") << 1 << QSize(1600, 1200) << 1.0 << 0.1;
    // Modes 2 and 3 follow one side and ignore the other: 800 / 400 = 2 here, and 600 / 100 = 6 in
    // the next row, where the picture becomes 2400 wide.
    QTest::newRow("width") << 2 << QSize(400, 100) << 2.0 << 0.1;
    QTest::newRow("height") << 3 << QSize(400, 100) << 6.0 << 0.1;
    // Mode 4 takes the smaller of the two ratios, min(2, 6) = 2, so the whole picture shows; mode
    // 5 takes the larger, 6, and covers the view.
    QTest::newRow("fit") << 4 << QSize(400, 100) << 2.0 << 0.1;
    QTest::newRow("expand") << 5 << QSize(400, 100) << 6.0 << 0.1;
}

void TestViewerWidgets::scaleModes()
{
    QFETCH(int, mode);
    QFETCH(QSize, size);
    ImageViewer v;
    v.resize(800, 600);
    // View size and mode are in place before the load, because the scale depends on both and is
    // read straight after.
    v.changeScaleMode(mode);
    v.loadImage(picture(size.width(), size.height()), QString(), "p", 10);
    QTEST(v.scale(), "scale");
    QTEST(v.minimumScale(), "minimum");
    QCOMPARE(v.rotation(), 0);
}

void TestViewerWidgets::alignModesPlaceLargePictures_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<QPointF>("topLeft");
    // A 1000 x 800 picture at scale 1 in 800 x 600 is 200 and 200 larger.
    QTest::newRow("left top") << int(Config::AlignLeftTop) << QPointF(0, 0);
    QTest::newRow("center") << int(Config::AlignCenterCenter) << QPointF(-100, -100);
    QTest::newRow("right bottom") << int(Config::AlignRightBottom) << QPointF(-200, -200);
    QTest::newRow("center top") << int(Config::AlignCenterTop) << QPointF(-100, 0);
}

void TestViewerWidgets::alignModesPlaceLargePictures()
{
    QFETCH(int, align);
    ImageViewer v;
    v.resize(800, 600);
    v.changeScaleMode(Config::KeepImageSize);
    v.changeAlignMode(align);
    v.loadImage(picture(1000, 800), QString(), "p", 10);
    QTEST(v.imageRect().topLeft(), "topLeft");
    QCOMPARE(v.cursor().shape(), Qt::OpenHandCursor);
}

void TestViewerWidgets::zoomIsClampedAndShownAsTip()
{
    ImageViewer v;
    v.resize(800, 600);
    v.changeScaleMode(Config::KeepImageSize);
    v.loadImage(picture(400, 300), QString(), "p", 10);
    // zoomIn adds its step to the scale and does not multiply: 1 + 18.95 = 19.95, just under the
    // maximum of 20.
    v.zoomIn(18.95);
    QCOMPARE(v.scale(), 19.95);
    QVERIFY(v.isTipShowing());
    // 19.95 + 0.1 = 20.05 is cut to 20. The first tip is still up, yet its text becomes the new
    // percentage, unlike showTip, which drops a text while a tip shows.
    v.zoomIn(0.1);
    QCOMPARE(v.scale(), 20.0);
    QCOMPARE(v.tipText(), QString("2000.00%"));
    v.zoomIn(0.1);
    QCOMPARE(v.scale(), 20.0);
    // 20 - 100 = -80 is raised to the minimum, 0.1, so the scale stays above zero.
    v.zoomIn(-100);
    QCOMPARE(v.scale(), 0.1);
    QTRY_VERIFY(!v.isTipShowing());

    ImageViewer empty;
    empty.zoomIn(0.5);
    QCOMPARE(empty.scale(), 1.0);
    QVERIFY(!empty.isTipShowing());
}

void TestViewerWidgets::zoomAtPivotKeepsThePointUnderIt()
{
    ImageViewer v;
    v.resize(800, 600);
    v.changeScaleMode(Config::KeepImageSize);
    v.loadImage(picture(1600, 1200), QString(), "p", 10);
    const QPoint pivot(600, 400);
    const QRectF before = v.imageRect();
    // This is the picture point under the pivot, in unscaled coordinates. With a picture centred
    // at (-400, -300) it is (600 + 400, 400 + 300) = (1000, 700); at scale 2 the corner must then
    // lie near (-1400, -1000) to keep it at (600, 400).
    const QPointF imagePoint = (QPointF(pivot) - before.topLeft()) / v.scale();
    v.zoomIn(1.0, pivot);
    QCOMPARE(v.scale(), 2.0);
    const QPointF after = v.imageRect().topLeft() + imagePoint * v.scale();
    QVERIFY2(qAbs(after.x() - pivot.x()) <= 1 && qAbs(after.y() - pivot.y()) <= 1,
             qPrintable(QString("%1,%2").arg(after.x()).arg(after.y())));
    v.zoomIn(1.0, QPoint(900, 10)); // outside the widget
    QCOMPARE(v.scale(), 2.0);
}

void TestViewerWidgets::quarterTurns()
{
    ImageViewer v;
    v.resize(800, 600);
    v.loadImage(picture(40, 20), QString(), "p", 10);
    v.rotateLeft();
    QCOMPARE(v.rotation(), -90);
    QCOMPARE(v.shownImage().size(), QSize(20, 40));
    // Three more left turns make four, and the angle returns to 0 instead of reading -360.
    v.rotateLeft();
    v.rotateLeft();
    v.rotateLeft();
    QCOMPARE(v.rotation(), 0);
    QCOMPARE(v.shownImage().size(), QSize(40, 20));
    v.rotateLeft();
    v.rotateRight();
    v.rotateRight();
    QCOMPARE(v.rotation(), 90);
    v.loadImage(picture(40, 20), QString(), "p", 10);
    QCOMPARE(v.rotation(), 0);
}

void TestViewerWidgets::mirroringTwiceRestores()
{
    ImageViewer v;
    v.resize(800, 600);
    const QImageEx original = picture(40, 30);
    v.loadImage(original, QString(), "p", 10);
    v.mirrorHorizontal();
    QVERIFY(v.isMirroredHorizontally());
    // QImage equality also depends on the pixel format, and a transform may hand back another one,
    // so both sides are converted to RGB32 before comparing.
    QVERIFY(v.shownImage().convertToFormat(QImage::Format_RGB32) != original.convertToFormat(QImage::Format_RGB32));
    v.mirrorHorizontal();
    QVERIFY(!v.isMirroredHorizontally());
    QCOMPARE(v.shownImage().convertToFormat(QImage::Format_RGB32), original.convertToFormat(QImage::Format_RGB32));
    v.mirrorVertical();
    QVERIFY(v.isMirroredVertically());
    v.mirror(2);
    QVERIFY(v.isMirroredVertically() && !v.isMirroredHorizontally());
}

void TestViewerWidgets::scrollingSmallPictureDoesNothing()
{
    ImageViewer v;
    v.resize(800, 600);
    v.loadImage(picture(400, 300), QString(), "p", 10);
    const QRectF before = v.imageRect();
    v.scrollContent(50, -40);
    v.scrollContent(QPoint(-10, 10));
    QCOMPARE(v.imageRect(), before);
    QCOMPARE(v.shift(), QPointF(0, 0));
}

void TestViewerWidgets::draggingWidePictureLeavesNoGap()
{
    ImageViewer v;
    v.resize(800, 600);
    v.changeScaleMode(Config::KeepImageSize);
    v.changeAlignMode(Config::AlignLeftCenter);
    v.loadImage(picture(1600, 300), QString(), "p", 10);
    QCOMPARE(v.imageRect().left(), 0.0);
    // The left edge may lie between 800 - 1600 = -800 and 0. It is at 0 now, so +100 would open a
    // gap on the left and has no effect.
    v.scrollContent(100, 0);
    QCOMPARE(v.imageRect().left(), 0.0);
    v.scrollContent(-300, 50);
    QCOMPARE(v.imageRect().left(), -300.0);
    QCOMPARE(v.shift().y(), 0.0); // not taller than the widget
    // -300 - 1000 = -1300 is stopped at -800, where the right edge meets the view's: -800 + 1600 =
    // 800.
    v.scrollContent(-1000, 0);
    QCOMPARE(v.imageRect().right(), 800.0);
}

void TestViewerWidgets::sizeText_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("title");
    QTest::newRow("2048") << 2048.0 << "pic.png  [w: 4px , h: 3px]  [size: 2.00K]";
    QTest::newRow("100") << 100.0 << "pic.png  [w: 4px , h: 3px]  [size: 100B]";
    // Exactly 1024 still counts as bytes; the change to K needs more than that.
    QTest::newRow("1024") << 1024.0 << "pic.png  [w: 4px , h: 3px]  [size: 1024B]";
    QTest::newRow("3145728") << 3145728.0 << "pic.png  [w: 4px , h: 3px]  [size: 3.00M]";
}

void TestViewerWidgets::sizeText()
{
    QFETCH(double, bytes);
    ImageViewer v;
    v.loadImage(picture(4, 3), "kept", "pic.png", bytes);
    QTEST(v.titleText(), "title");
    QCOMPARE(v.imageText(), QString("kept"));
}

void TestViewerWidgets::onePixelTallerIsNotLarger()
{
    ImageViewer v;
    v.resize(800, 600);
    v.changeScaleMode(Config::KeepImageSize);
    // 601 - 600 = 1 pixel over is still treated as fitting, so the arrow cursor stays. At 602 the
    // excess is 2 and the picture counts as larger.
    v.loadImage(picture(400, 601), QString(), "p", 10);
    QVERIFY(!v.scaledImageLarger());
    QCOMPARE(v.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(v.shift(), QPointF(0, 0));
    v.loadImage(picture(400, 602), QString(), "p", 10);
    QVERIFY(v.scaledImageLarger());
    QCOMPARE(v.cursor().shape(), Qt::OpenHandCursor);
}

void TestViewerWidgets::modeChangesAreChecked()
{
    ImageViewer v;
    // These values lie just outside the accepted ranges, 0 to 5 for scale, 0 to 8 for alignment
    // and 0 to 2 for antialiasing; they are ignored and the defaults remain.
    v.changeScaleMode(6);
    v.changeAlignMode(9);
    v.changeAntialiasMode(3);
    v.changeScaleMode(-1);
    QCOMPARE(v.scaleMode(), 0);
    QCOMPARE(v.alignMode(), 4);
    QCOMPARE(v.antialiasMode(), 0);
    v.changeScaleMode(5);
    v.changeAlignMode(8);
    v.changeAntialiasMode(2);
    QCOMPARE(v.scaleMode(), 5);
    QCOMPARE(v.alignMode(), 8);
    QCOMPARE(v.antialiasMode(), 2);
    v.changeBgColor(QColor("#102030"));
    QCOMPARE(v.bgColor(), QColor("#102030"));
    v.changeBgColor(QColor());
    QVERIFY(!v.bgColor().isValid());
}

void TestViewerWidgets::tipShowsOnceUntilItHides()
{
    ImageViewer v;
    v.showTip("first");
    // A tip that is up is not replaced: the second text is dropped, and a new one is taken after
    // the first has hidden.
    v.showTip("second");
    QCOMPARE(v.tipText(), QString("first"));
    QTRY_VERIFY_WITH_TIMEOUT(!v.isTipShowing(), 3000);
    v.showTip("third");
    QCOMPARE(v.tipText(), QString("third"));
}

void TestViewerWidgets::floatFrameManagesItsGroup()
{
    QWidget parent;
    parent.resize(300, 200);
    FloatFrame frame(&parent);
    frame.setGeometry(0, 150, 300, 50);
    parent.show();
    QPoint cursor(-1000, -1000);
    frame.setCursorSource([&cursor] { return cursor; });

    // Child widgets on the stack are declared after their parent, so they are destroyed first and
    // the parent does not try to delete them.
    QWidget bar(&frame);
    bar.show();
    frame.addWidget(&bar);
    frame.addWidget(&bar);
    frame.addWidget(nullptr);
    QCOMPARE(frame.managedWidgets().size(), 1);
    // The pointer is outside the frame, so addWidget hid the bar. isHidden reports the bar's own
    // state, whether or not its parents are on screen.
    QVERIFY(bar.isHidden());
    frame.cancelWidget(&bar);
    frame.cancelWidget(&bar);
    QVERIFY(frame.managedWidgets().isEmpty());
    QVERIFY(bar.isHidden());

    cursor = frame.mapToGlobal(QPoint(10, 10));
    bar.show();
    frame.addWidget(&bar);
    QVERIFY(!bar.isHidden());

    QSignalSpy clicked(&frame, &FloatFrame::mouseClicked);
    QTest::mouseClick(&frame, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
}

void TestViewerWidgets::floatFrameVisibilityFollowsTheMouse()
{
    QWidget parent;
    parent.resize(300, 200);
    FloatFrame frame(&parent);
    frame.setGeometry(0, 0, 300, 60);
    parent.show();
    QPoint cursor = frame.mapToGlobal(QPoint(5, 5));
    frame.setCursorSource([&cursor] { return cursor; });
    QWidget a(&frame), b(&frame);
    a.show();
    b.show();
    frame.addWidget(&a);
    frame.addWidget(&b);

    frame.set_enabled(false);
    QVERIFY(a.isHidden() && b.isHidden());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&frame, &enter);
    QVERIFY(a.isHidden()); // a disabled frame keeps its group hidden

    // Enabling alone shows nothing, even with the pointer over the frame; the group waits for the
    // next Enter event, which sendEvent delivers before it returns.
    frame.set_enabled(true);
    QVERIFY(a.isHidden() && b.isHidden());
    QCoreApplication::sendEvent(&frame, &enter);
    QVERIFY(!a.isHidden() && !b.isHidden());

    // The pointer is taken away before Leave is sent. Hiding follows after the interval, so it is
    // polled for.
    cursor = QPoint(-1000, -1000);
    frame.setHideInterval(10);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&frame, &leave);
    QTRY_VERIFY(a.isHidden() && b.isHidden());
    frame.showAll();
    QVERIFY(!a.isHidden());
    frame.hideAll();
    QVERIFY(a.isHidden());
}

void TestViewerWidgets::mouseCatcherPlacement_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("placed");
    // 50 x 50 widget, offset 20, bound widget 300 wide.
    QTest::newRow("above right") << QPoint(100, 100) << QPoint(120, 30);
    // Above the cursor the top would be 10 - 20 - 50 = -60, outside the bound widget, so the
    // widget is placed level with the cursor, at y 10.
    QTest::newRow("near the top") << QPoint(100, 10) << QPoint(120, 10);
    // On the right it would end at 260 + 20 + 50 = 330, past 300, so it goes to the left: 260 - 50
    // = 210, without the offset.
    QTest::newRow("near the right edge") << QPoint(260, 100) << QPoint(210, 30);
}

void TestViewerWidgets::mouseCatcherPlacement()
{
    QFETCH(QPoint, cursor);
    QWidget bound;
    bound.resize(300, 200);
    MouseCatcher catcher(&bound, QSize(50, 50), 20, &bound);
    catcher.setCursorSource([cursor] { return cursor; });
    // The slot is looked up by this exact spelling at run time, so a rename that misses this
    // string fails here and not in the compiler.
    QVERIFY(QMetaObject::invokeMethod(&catcher, "doMovePostion"));
    QTEST(catcher.pos(), "placed");
}

void TestViewerWidgets::mouseCatcherMovesOncePerCursorMove()
{
    QWidget bound;
    bound.resize(300, 200);
    MouseCatcher catcher(&bound, QSize(50, 50), 20, &bound);
    QPoint cursor(100, 100);
    catcher.setCursorSource([&cursor] { return cursor; });
    QMetaObject::invokeMethod(&catcher, "doMovePostion");
    QCOMPARE(catcher.pos(), QPoint(120, 30));
    // Moving the widget by hand exposes a repeat: with the cursor unchanged the call does nothing
    // and it stays at (0, 0). One pixel of cursor movement places it again, at 101 + 20 = 121.
    catcher.move(0, 0);
    QMetaObject::invokeMethod(&catcher, "doMovePostion");
    QCOMPARE(catcher.pos(), QPoint(0, 0));
    cursor = QPoint(101, 100);
    QMetaObject::invokeMethod(&catcher, "doMovePostion");
    QCOMPARE(catcher.pos(), QPoint(121, 30));
}

void TestViewerWidgets::velocityTracker()
{
    VelocityTracker t;
    t.stop();
    QCOMPARE(t.state(), 0);
    QVERIFY(!t.isMoving());
    t.press(QPoint(0, 0));
    QCOMPARE(t.state(), 1);
    QVERIFY(!t.isMoving());
    // A speed needs time between press and move, hence the short wait before the 200 pixel jump.
    QTest::qWait(5);
    t.move(QPoint(200, 0));
    t.release();
    QVERIFY(t.isMoving());
    QSignalSpy steps(&t, &VelocityTracker::changedDelta);
    QVERIFY(steps.wait(500));
    QVERIFY(steps.first().first().toPoint().x() > 0);
    t.stop();
    QVERIFY(!t.isMoving());
    QCOMPARE(t.velocity(), QPoint());
}

void TestViewerWidgets::startPageText()
{
    CStartPageDlg page;
    QVERIFY(QMetaObject::invokeMethod(&page, "onSetInfo", Q_ARG(QString, "Loading brushes")));
    QCOMPARE(page.info(), QString("Loading brushes"));
    QVERIFY(QMetaObject::invokeMethod(&page, "onSetInfo", Q_ARG(QString, QString())));
    QVERIFY(page.info().isEmpty());
}

void TestViewerWidgets::workerThreadsReport()
{
    QTemporaryDir dir;
    for (const char *name : {"b.wav", "a.mp3", "notes.txt"}) {
        QFile f(dir.filePath(name));
        // The files stay empty, so they are listed by name alone. b.wav is made first, yet the
        // list must start with a.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    CLocalAudioManage audio;
    audio.setFolder(dir.path());
    // The spies are connected before start, otherwise a fast thread could signal unseen.
    QSignalSpy listed(&audio, &CLocalAudioManage::notifyUpgradeAudioListModel);
    QSignalSpy ended(&audio, &CLocalAudioManage::notifyAudioFolderThreadEnd);
    audio.start();
    QVERIFY(ended.wait(5000));
    QCOMPARE(listed.count(), 1);
    const QJsonArray list = listed.first().at(1).toJsonArray();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toObject().value("name").toString(), QString("a"));
    QCOMPARE(ended.first().first().toString(), dir.path());

    CLocalImageManage images;
    // Both jobs are of kind image, but just the first names a file that exists, and it alone is
    // reported. Its .mp3 extension does not matter.
    images.setJobs({{dir.filePath("a.mp3"), "7", "image", QString()}, {dir.filePath("missing.png"), "8", "image", "x"}});
    QSignalSpy files(&images, &CLocalImageManage::downloadTest);
    images.start();
    QVERIFY(images.wait(5000));
    QTRY_COMPARE(files.count(), 1);
    QCOMPARE(files.first().at(1).toString(), QString("7"));
    QVERIFY(files.first().at(3).toString().isEmpty());
}

void TestViewerWidgets::colorPickerReportsItsKey()
{
    ColorPicker picker("fill");
    QSignalSpy chosen(&picker, &ColorPicker::colorSelect);
    QSignalSpy closing(&picker, &ColorPicker::closePicker);
    const QList<QToolButton *> swatches = picker.findChildren<QToolButton *>();
    // Guards the at(1) below, which relies on the second tool button found being the #1b1b1b
    // swatch.
    QVERIFY(swatches.size() > 2);
    swatches.at(1)->click();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().at(0).toString(), QString("fill"));
    QCOMPARE(chosen.first().at(1).value<QColor>(), QColor("#1b1b1b"));
    QTest::keyClick(&picker, Qt::Key_Escape);
    QCOMPARE(closing.count(), 1);
}

QTEST_MAIN(TestViewerWidgets)
#include "tst_viewer_widgets.moc"
