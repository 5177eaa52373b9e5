/*
 * Drives a real canvas view with synthetic mouse, wheel, tablet, touch and drop events and checks
 * what it asks of its window. The view talks to a host that answers from plain fields and logs
 * requests as strings, so a typical test sets the fields, sends an event and compares the log.
 * Message boxes go into the same log, which keeps their order relative to the other calls. A fresh
 * fixture, host and view are built before each test, and the view is deleted before the fixture
 * beneath it. Stroke tests also plug a painter engine into the framework and take it out again
 * before that engine goes away.
 */
#include "CBaseObject.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CanvasTestSupport.h"
#include "EngineCodes.h"
#include "GuideManager.h"
#include "IVdControllerApi.h"
#include "MessageBoxes.h"
#include "PageString.h"
#include "PainterEngine.h"
#include "QImageEx.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTabletEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTouchEvent>
#include <QtTest>

namespace {

// The window as the view sees it: answers are set by the test, calls are recorded.
class ViewHost : public RecordingHost
{
public:
    float getViewScaleValue() override { return scale; }
    int getZoomToolMode() override { return zoomMode; }
    // Four decimals turn the float scale into text that can be compared exactly: 0.5 / 0.9 is
    // logged as 0.5556. The remaining arguments are not logged, so no test here checks them. The
    // prefixes "zoom " and "zoomPC " tell the two zoom entry points apart.
    void customViewZoom(float s, bool, bool, QTransform *, bool) override
    {
        calls << QStringLiteral("zoom %1").arg(double(s), 0, 'f', 4);
    }
    void customViewZoomPC(float s, bool, bool, QPointF *) override
    {
        calls << QStringLiteral("zoomPC %1").arg(double(s), 0, 'f', 4);
    }
    void setToolType(int tool, int type, const QString &key) override
    {
        calls << QStringLiteral("setToolType %1 %2 %3").arg(tool).arg(type).arg(key);
    }
    void setMousePress(bool) override {}
    CVDRootObject *getSelectedLayerObject() override { return layerObject; }
    void doMenuproConvertToImage(bool select) override { calls << QStringLiteral("convert %1").arg(select); }
    void openExternalDocumentImpl(const QString &path, bool) override
    {
        calls << QStringLiteral("open ") + QFileInfo(path).fileName();
    }
    bool isCutting() override { return false; }
    int getSelectedObjectsNumber() override { return selectedCount; }
    // With no selected object the type is 0, so the view may ask before a test has set one.
    int getSelectedObjectsType() override { return selected ? selected->GetType() : 0; }
    CVDRootObject *getSelectedObject() override { return selected; }
    int getLayerCount() override { return layerCount; }
    int getLayerIndexByObjId(const QString &) override { return layerRow; }
    void adjustObjectByObjId(const QString &id, const QString &key, const QString &value) override
    {
        calls << QStringLiteral("adjust %1 %2 %3").arg(id, key, value);
    }

    float scale = 1.0f;
    int zoomMode = 0;
    // Result returned for the message boxes the view raises. It is read when a box is asked for,
    // so a test must set it before sending the event.
    int answer = 1;
    CVDRootObject *layerObject = nullptr;
    CVDRootObject *selected = nullptr;
    int selectedCount = 0;
    int layerCount = 0;
    int layerRow = -1;
};

// A painter engine that records what reaches it.
class RecordingPainter : public IVdControllerApi
{
public:
    void setOption(int, bool) override {}
    bool loadResources() override { return true; }
    void setParams(const QVariantMap &, int, const QString &) override {}
    QVariantMap getParams() override { return {}; }
    bool isBusy() override { return false; }
    bool keyEvent(QKeyEvent *) override { return false; }
    bool statusQuery() override { return false; }
    void onFocusLost(int) override {}
    void recognisedShape(const QVariant &, bool, int, const QVector<QPointF> &, double, int) override {}
    void shutdown() override {}
    void release() override {}
    void onDocumentClosed(IDocument *) override {}
    void onViewRemoved(QGraphicsView *) override {}
    void refresh() override {}
    bool isEmpty() override { return true; }
    bool renderImage(QGraphicsView *, int, QImageEx &, QRect, bool, bool, double) override { return false; }
    // No stroke state is kept here: this answers true, and beginStroke() and strokeTo() succeed,
    // whatever was called before. The order found in calls is therefore entirely the view's doing.
    bool isPainting() override { return true; }
    bool isPaintingOn(const IVdPage *) override { return false; }
    bool beginStroke(const QPointF &, double) override
    {
        calls << QStringLiteral("begin");
        return true;
    }
    bool strokeTo(const QPointF &, double) override
    {
        calls << QStringLiteral("strokeTo");
        return true;
    }
    void endStroke() override { calls << QStringLiteral("end"); }
    QStringList calls;
};

// Counts the presses that reach a scene.
class PressCounter : public QObject
{
public:
    // QGraphicsView turns a viewport press into this scene event, so a press that the view
    // swallows does not count. Returning false passes the event on, and counting leaves the
    // scene's reaction unchanged. Tests create the counter on the stack; Qt drops an event filter
    // when its object is destroyed.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::GraphicsSceneMousePress)
            ++presses;
        return false;
    }
    int presses = 0;
};

// The view with its drop handler reachable: a synthetic drop is not routed without a drag.
class DropView : public CVDGraphicsView
{
public:
    using CVDGraphicsView::CVDGraphicsView;
    using CVDGraphicsView::dropEvent;
};

class tst_canvas_view : public QObject
{
    Q_OBJECT

private:
    CanvasFixture fx;
    ViewHost host;
    // The boxes the view asks for, in the host's log as they show.
    MessageBoxes::Answerer boxes{[this](const CVDMsgBoxQueue::Request &box) {
        // The lambda reaches the host through this, so it keeps working after init() assigns a new
        // one. A box with just an OK button is logged as "notice" and its text, others as "msgBox"
        // with text, buttons and icon. Both kinds return host.answer.
        host.calls << (box.buttons == CVDMsgBox::ButtonsOk
                           ? QStringLiteral("notice ") + box.text
                           : QStringLiteral("msgBox %1 %2 %3").arg(box.text).arg(box.buttons).arg(box.icon));
        return host.answer;
    }};
    DropView *view = nullptr;

    // The type is a plain number: the cases below use 3 for an image and 7 for text. The fixed
    // size and position suit tests that need some object on the page; a test that checks geometry
    // sets its own afterwards.
    CVDRootObject *addObject(int type)
    {
        auto *obj = new CBaseObject(type, false);
        obj->setSize(QSizeF(40, 30), false, false);
        fx.page->addObject(obj, QPointF(10, 10), false, false);
        return obj;
    }
    // A scroll area gets its mouse input through the viewport, so the press is sent there and the
    // position is in viewport coordinates. No release follows; a test that needs a full click
    // sends one itself.
    void press(Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint(50, 50))
    {
        QTest::mousePress(view->viewport(), button, Qt::NoModifier, at);
    }

private slots:
    void init()
    {
        fx.setUp();
        fx.framework->finishConfig(false, 0);
        // Assigning a new host clears the log and puts every answer back to its default, while the
        // object keeps its address. The page pointer has to be set again afterwards, as the
        // assignment wipes it too.
        host = ViewHost();
        host.page = fx.page;
        view = new DropView(&host, nullptr);
        view->resize(400, 300);
        view->setDocument(fx.document);
        view->setPage(fx.page);
    }
    void cleanup()
    {
        // The view refers to the page and document of the fixture, so it has to go first. A test
        // may already have deleted the view and set the pointer to null, in which case delete does
        // nothing.
        delete view;
        view = nullptr;
        fx.tearDown();
    }

    void viewStateRoundTrip()
    {
        fx.framework->setCurrentTool(ToolCode::Hand, false);
        view->setCursor(Qt::CrossCursor);
        // The cursor is changed between saving and loading, so finding the cross again proves that
        // it was restored and not merely left alone.
        view->saveViewStatus(7);
        view->setCursor(Qt::ArrowCursor);
        view->loadViewStatus();
        QCOMPARE(view->savedToolType(), 93);
        QCOMPARE(view->cursor().shape(), Qt::CrossCursor);
        // The 7 given to saveViewStatus() comes back as the first argument, and 93 is the tool
        // that was current when the state was saved.
        QVERIFY(host.calls.contains(QStringLiteral("setToolType 7 93 ")));
        // The trailing space matters: it matches customViewZoom(), whereas an entry from
        // customViewZoomPC() starts with "zoomPC". The zoom must also come before the other logged
        // calls.
        QVERIFY(host.calls.first().startsWith(QStringLiteral("zoom ")));
    }

    void infoLabels()
    {
        QLabel position, document;
        view->setInfoLabels(&position, &document);
        CVDRootObject *obj = addObject(3);
        obj->setSize(QSizeF(64, 48), false, false);
        obj->setPos(QPointF(0, 0), false);
        obj->setRotateByCenter(90);
        view->updateInfoLabels(obj, {{QStringLiteral("docName"), QStringLiteral("A")},
                                     {QStringLiteral("docWidth"), 800},
                                     {QStringLiteral("docHeight"), 600}});
        // The size is that of the unrotated object: after a quarter turn it still reads 64 by 48
        // and not 48 by 64. The document map holds no resolution, which shows up as "undefined" in
        // the second label.
        QCOMPARE(position.text(), QStringLiteral("X:0.00 Y:0.00 W:64.00 H:48.00 angle:90.00"));
        QCOMPARE(document.text(), QStringLiteral("A ( 800 * 600 pixel @ undefined dpi )"));
        // A null object is allowed and empties the position label, so values of a former selection
        // do not linger.
        view->updateInfoLabels(nullptr, {});
        QCOMPARE(position.text(), QString());
    }

    void toolTypeWithoutFramework()
    {
        // With the fixture gone, the view falls back to tool type 91. The fixture is then set up
        // again because cleanup() will tear it down once more.
        fx.tearDown();
        QCOMPARE(view->currentToolType(), 91);
        fx.setUp();
        fx.framework->finishConfig(false, 0);
    }

    void placeholderReloadsOnlyOnResize()
    {
        QTemporaryDir dir;
        const QString picture = CVDGraphicsView::placeholderPicturePath(QUrl::fromLocalFile(dir.path() + '/').toString());
        QCOMPARE(picture, dir.path() + QStringLiteral("/pad/draw_large_empty.png"));
        QImage target(1000, 600, QImage::Format_ARGB32);
        target.fill(Qt::black);
        QPainter painter(&target);
        // A missing picture leaves the hint and is tried again on the next paint.
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 1920, 1080), picture);
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 1920, 1080), picture);
        QCOMPARE(view->placeholderLoads(), 2);
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/pad")));
        QImage red(287, 300, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(picture));
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 1920, 1080), picture);
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 1920, 1080), picture);
        // Of the two paints since the file appeared, the first loads the picture and the second
        // reuses it, so the count goes from 2 to 3. The next paint has a different rectangle and
        // loads again, giving 4.
        QCOMPARE(view->placeholderLoads(), 3);
        view->paintEmptyPlaceholder(&painter, QRectF(0, 0, 960, 540), picture);
        QCOMPARE(view->placeholderLoads(), 4);
        painter.end();
        // Half the design size: the picture is half as large, centred in the rectangle.
        const int w = int(int(CVDAppSetting::GetInstance()->getObjectWidthRatio() * 287) * 0.5);
        // With a width ratio of 1, w is int(287 * 0.5) = 143 and the left edge is int((960 - 143)
        // * 0.5) = 408. Pixel 409 must then be red and 406 still black. The offsets of 1 and 2
        // leave room for rounding at the edge. At that ratio the earlier large paints start near x
        // = 816, so the red at 480 comes from the small one.
        QCOMPARE(target.pixelColor(480, 270), QColor(Qt::red));
        QCOMPARE(target.pixelColor(int((960 - w) * 0.5) + 1, 270), QColor(Qt::red));
        QCOMPARE(target.pixelColor(int((960 - w) * 0.5) - 2, 270), QColor(Qt::black));
    }

    void zoomToolClick_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QString>("call");
        // Mode 2 multiplies the scale by 0.9 and mode 1 divides by it. Results close to 1 become
        // exactly 1: 1.1 * 0.9 = 0.99 and 0.93 / 0.9 = 1.033 both snap, while 0.96 / 0.9 = 1.0667
        // is kept.
        QTest::newRow("out at 1.1 snaps to 1") << 2 << 1.1f << "zoomPC 1.0000";
        QTest::newRow("in at 0.5") << 1 << 0.5f << "zoomPC 0.5556";
        QTest::newRow("in at 0.93 snaps to 1") << 1 << 0.93f << "zoomPC 1.0000";
        QTest::newRow("in at 0.96") << 1 << 0.96f << "zoomPC 1.0667";
        // A further step would give 222.2, but the scale is held at 200.
        QTest::newRow("in at 200 stays") << 1 << 200.0f << "zoomPC 200.0000";
    }
    void zoomToolClick()
    {
        QFETCH(int, mode);
        QFETCH(float, scale);
        QFETCH(QString, call);
        PressCounter counter;
        fx.page->getScene()->installEventFilter(&counter);
        host.zoomMode = mode;
        host.scale = scale;
        press();
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        // Press and release together make one zoom step, and the scene sees nothing of the click,
        // so zooming cannot select or move an object.
        QCOMPARE(host.takeCalls(), QStringList{call});
        QCOMPARE(counter.presses, 0);
        // A drag zooms one step per move, whatever the distance.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 50), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // The pointer travels 40 pixels from the press at x = 50 to x = 10, and no release is
        // sent. The log was emptied by the comparison above, so the single entry belongs to this
        // drag.
        press();
        QApplication::sendEvent(view->viewport(), &move);
        QCOMPARE(host.takeCalls().size(), 1);
    }

    void ctrlWheel_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("call");
        // The wheel uses the same factor of 0.9 as the zoom tool: 0.011 * 0.9 = 0.0099 falls below
        // the lower limit and is raised to 0.01.
        QTest::newRow("down at 0.011 stops at 0.01") << 0.011f << -120 << "zoomPC 0.0100";
        QTest::newRow("up at 1.5") << 1.5f << 120 << "zoomPC 1.6667";
        // Zooming in needs a delta above zero; a zero delta takes the other branch, 2.0 * 0.9 =
        // 1.8.
        QTest::newRow("zero delta zooms out") << 2.0f << 0 << "zoomPC 1.8000";
    }
    void ctrlWheel()
    {
        QFETCH(float, scale);
        QFETCH(int, delta);
        QFETCH(QString, call);
        // The new scale is worked out from the host's answer, so the test sets it there and leaves
        // the view's own transform alone.
        host.scale = scale;
        QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(host.takeCalls(), QStringList{call});
        QVERIFY(wheel.isAccepted());
    }

    void pressGuards_data()
    {
        // The columns up to "answer" describe the situation, and the last two the outcome: what
        // the window was asked, and whether the press went on to the scene. A row with 0 scene
        // presses means the guard stopped it.
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("objectType");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("selectIt");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("scenePresses");
        const QString noImage = QStringLiteral("notice This function requires an image object to be selected, please confirm.");
        QTest::newRow("brush on hidden layer object") << 304 << 3 << true << false << 1 << QStringList{"notice "} << 0;
        QTest::newRow("brush on shown layer object") << 304 << 3 << false << false << 1 << QStringList{} << 1;
        QTest::newRow("selection tool, nothing selected") << 302 << 3 << false << false << 1 << QStringList{noImage} << 0;
        // Answer 0 goes ahead: the object is converted and the press still reaches the scene.
        // Answer 1 in the next row ends it, with neither conversion nor press.
        QTest::newRow("selection tool, text answered 0")
            << 302 << 7 << false << true << 0 << QStringList{"msgBox  4 2", "convert 1"} << 1;
        QTest::newRow("selection tool, text answered 1") << 302 << 7 << false << true << 1 << QStringList{"msgBox  4 2"} << 0;
        QTest::newRow("selection tool, image selected") << 302 << 3 << false << true << 1 << QStringList{} << 1;
        QTest::newRow("hidden selected object") << 312 << 3 << true << true << 1 << QStringList{"notice "} << 0;
    }
    void pressGuards()
    {
        QFETCH(int, tool);
        QFETCH(int, objectType);
        QFETCH(bool, hidden);
        QFETCH(bool, selectIt);
        QFETCH(int, answer);
        QFETCH(QStringList, calls);
        QFETCH(int, scenePresses);
        CVDRootObject *obj = addObject(objectType);
        if (hidden)
            obj->setShowContent(false, false, false, false);
        // Both branches state the selection outright, so a row does not depend on what adding an
        // object does to it.
        if (selectIt)
            fx.page->setSelection({obj});
        else
            fx.page->clearSelection();
        // The object is also the layer object when it is not selected; the brush rows rely on
        // that, since the hidden layer stops the press with nothing selected.
        host.layerObject = obj;
        host.answer = answer;
        fx.framework->setCurrentTool(tool, false);
        PressCounter counter;
        fx.page->getScene()->installEventFilter(&counter);
        press();
        QCOMPARE(host.takeCalls(), calls);
        QCOMPARE(counter.presses, scenePresses);
    }

    void handToolRightClickNeitherGrabsNorReachesScene()
    {
        fx.framework->setCurrentTool(ToolCode::Hand, false);
        PressCounter counter;
        fx.page->getScene()->installEventFilter(&counter);
        view->setCursor(Qt::ArrowCursor);
        // The right button comes first, while the cursor is still the arrow, so a grab by the
        // wrong button would show up as a closed hand.
        press(Qt::RightButton);
        QCOMPARE(counter.presses, 0);
        QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
        press(Qt::LeftButton);
        QCOMPARE(view->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
    }

    void guideHoverSetsCursorWithoutSignal()
    {
        const QPoint at(60, 70);
        const QPointF scenePos = view->mapToScene(at);
        // The guide is placed at the scene y that lies under the pointer, so the hover hits it
        // whatever the current scroll and zoom. Direction 0 is a horizontal guide here: it is
        // matched by y and gives the vertical split cursor.
        fx.document->getGuideManager()->addGuide({{QStringLiteral("direction"), 0},
                                                  {QStringLiteral("position"), scenePos.y()}},
                                                 false);
        int moved = 0;
        connect(view, &CVDGraphicsView::eventMouseMove, this, [&moved](QPoint &) { ++moved; });
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QCOMPARE(view->cursor().shape(), Qt::SplitVCursor);
        // Over a guide the view keeps the move to itself. The second move, 130 pixels lower at the
        // same x, is off the guide and is reported once.
        QCOMPARE(moved, 0);
        const QPoint away(60, 200);
        QMouseEvent moveAway(QEvent::MouseMove, away, view->viewport()->mapToGlobal(away), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &moveAway);
        QCOMPARE(moved, 1);
    }

    // Every device comes through one door: the same points leave the same pixels on a real
    // painter engine, a touch stroke included.
    void mouseTabletAndTouchStrokesPaintTheSamePixels()
    {
        // The values double as indices into painted, so the loop must visit the devices in this
        // order.
        enum Device { Mouse, Tablet, Touch };
        view->scale(2.0, 2.0);
        QList<QPointF> points; // in the viewport, over the canvas
        // mapFromScene() gives whole pixels, so all devices receive identical positions and
        // rounding cannot separate them. The view has to be scaled beforehand, or the points would
        // belong to another zoom.
        for (const QPointF &scenePoint : {QPointF(30, 30), QPointF(45, 38), QPointF(65, 35), QPointF(85, 50)})
            points << view->mapFromScene(scenePoint);
        QImage blank(300, 200, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::white);
        QTouchDevice touchScreen;
        touchScreen.setType(QTouchDevice::TouchScreen);
        QList<QImage> painted;
        for (Device device : {Mouse, Tablet, Touch}) {
            // Each device gets its own engine and a new canvas made from the same blank image, so
            // no stroke builds on the one before.
            IVdControllerApi *engine = create_vdcontroller_ex(QString(), QString());
            fx.framework->setPainterEngine(engine);
            fx.framework->setCurrentTool(ToolCode::Brush, false);
            engine->setParams({{QStringLiteral("radius"), 6}, {QStringLiteral("color"), QStringLiteral("#FFFF0000")}},
                              0, QString());
            CVDRootObject *canvas = fx.framework->createObjectFromImage(ObjectType::Image, blank, -1, true, fx.page);
            QVERIFY(canvas);
            fx.page->addObject(canvas, QPointF(0, 0), false, false);
            fx.document->setPainterObject(canvas);
            // Tablet and touch points are the view's; mouse points the viewport's.
            const QPointF offset = view->viewport()->pos();
            for (int i = 0; i < points.size(); ++i) {
                const bool first = i == 0;
                const bool last = i == points.size() - 1;
                const QPointF at = points.at(i);
                if (device == Mouse) {
                    const QEvent::Type type = first ? QEvent::MouseButtonPress : QEvent::MouseMove;
                    QMouseEvent event(type, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(view->viewport(), &event);
                    // The last point is sent as a move and then repeated by the release. All three
                    // devices do this, so each stroke consists of one press, three moves and one
                    // release.
                    if (last) {
                        QMouseEvent release(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, Qt::NoButton,
                                            Qt::NoModifier);
                        QApplication::sendEvent(view->viewport(), &release);
                    }
                } else if (device == Tablet) {
                    auto send = [&](QEvent::Type type) {
                        // The pressure stays at 1.0 for the whole stroke, as a mouse has none to
                        // report and a varying value could change the pixels.
                        QTabletEvent event(type, at + offset, at + offset, QTabletEvent::Stylus, QTabletEvent::Pen, 1.0,
                                           0, 0, 0, 0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton);
                        QApplication::sendEvent(view, &event);
                    };
                    send(first ? QEvent::TabletPress : QEvent::TabletMove);
                    if (last)
                        send(QEvent::TabletRelease);
                } else {
                    QTouchEvent::TouchPoint point(1);
                    point.setPos(at + offset);
                    const QEvent::Type type = first ? QEvent::TouchBegin : QEvent::TouchUpdate;
                    QTouchEvent event(type, &touchScreen, Qt::NoModifier,
                                      first ? Qt::TouchPointPressed : Qt::TouchPointMoved, {point});
                    QApplication::sendEvent(view, &event);
                    if (last) {
                        QTouchEvent end(QEvent::TouchEnd, &touchScreen, Qt::NoModifier, Qt::TouchPointReleased,
                                        {point});
                        QApplication::sendEvent(view, &end);
                    }
                }
            }
            QVERIFY(!engine->isPainting());
            // The image is taken while the canvas is still attached. Document and framework then
            // let go of canvas and engine before release(), so neither is left pointing at a
            // released engine.
            painted << QImage(canvas->getImage());
            fx.document->setPainterObject(nullptr);
            fx.framework->setPainterEngine(nullptr);
            engine->release();
        }
        // Without this check three untouched canvases would be equal too, and the test would pass
        // with nothing painted.
        QVERIFY(painted.first() != blank);
        QCOMPARE(painted.at(Tablet), painted.at(Mouse));
        QCOMPARE(painted.at(Touch), painted.at(Mouse));
    }

    void touchReachesPainterInOrder()
    {
        RecordingPainter painter;
        fx.framework->setPainterEngine(&painter);
        fx.framework->setCurrentTool(ToolCode::Brush, false);
        CVDRootObject *canvas = addObject(3);
        fx.document->setPainterObject(canvas);
        QTouchDevice device;
        device.setType(QTouchDevice::TouchScreen);
        QTouchEvent::TouchPoint point(1);
        point.setPos(QPointF(40, 40));
        QTouchEvent begin(QEvent::TouchBegin, &device, Qt::NoModifier, Qt::TouchPointPressed, {point});
        QVERIFY(QApplication::sendEvent(view, &begin));
        // The touch is accepted but the painter hears nothing yet. The stroke starts with the
        // first move, which delivers begin and strokeTo together and in that order.
        QVERIFY(painter.calls.isEmpty());
        QTouchEvent update(QEvent::TouchUpdate, &device, Qt::NoModifier, Qt::TouchPointMoved, {point});
        QApplication::sendEvent(view, &update);
        QCOMPARE(painter.calls, (QStringList{QStringLiteral("begin"), QStringLiteral("strokeTo")}));
        fx.document->setPainterObject(nullptr);
        // No touch end is sent, so the view is deleted in mid-stroke, while the painter it was
        // using is still alive. The painter is a local object, so the framework must drop it
        // before this function returns.
        delete view;
        view = nullptr;
        fx.framework->setPainterEngine(nullptr);
    }

    void drop_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("calls");
        // The folder is passed over and the one image is opened. Two images are refused with a
        // notice, a missing file is ignored without one, and an existing file of another kind gets
        // a notice.
        QTest::newRow("one image and a folder") << QStringList{"a.png", "folder"} << QStringList{"open a.png"};
        QTest::newRow("two images") << QStringList{"a.png", "b.png"} << QStringList{"notice "};
        QTest::newRow("missing file") << QStringList{"gone.png"} << QStringList{};
        QTest::newRow("unsupported file") << QStringList{"c.xyz"} << QStringList{"notice "};
    }
    void drop()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, calls);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(dir.filePath(QStringLiteral("a.png"))));
        QVERIFY(image.save(dir.filePath(QStringLiteral("b.png"))));
        QFile other(dir.filePath(QStringLiteral("c.xyz")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(dir.filePath(name));
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        view->dropEvent(&event);
        // The drop is accepted in all rows, the ignored and refused ones included.
        QVERIFY(event.isAccepted());
        // The hand-over waits 100 ms; nothing is opened at once.
        QVERIFY(!host.calls.contains(QStringLiteral("open a.png")));
        // The wait leaves a margin over the 100 ms delay. The temporary directory stays in scope
        // throughout, so the files still exist when the view hands them over.
        QTest::qWait(250);
        QCOMPARE(host.takeCalls(), calls);
    }

    void contextMenu_data()
    {
        QTest::addColumn<int>("selectedCount");
        QTest::addColumn<int>("objectType");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("layerCount");
        QTest::addColumn<int>("layerRow");
        QTest::addColumn<QString>("enabled"); // top up down bottom delete lock rasterise replace save-as
        // An empty string means that no menu may open, which is the case unless exactly one object
        // is selected.
        QTest::newRow("two selected") << 2 << 3 << false << 3 << 1 << QString();
        QTest::newRow("none selected") << 0 << 3 << false << 3 << 1 << QString();
        // Row 0 is the top layer, so "top" and "up" are off while "down" and "bottom" are on. In
        // the last row of three it is the other way round, and a single layer has all four off.
        QTest::newRow("top row image") << 1 << 3 << false << 3 << 0 << "001111010";
        QTest::newRow("bottom row text") << 1 << 7 << false << 3 << 2 << "110011100";
        QTest::newRow("single layer") << 1 << 3 << false << 1 << 0 << "000011010";
        // A locked object can still be moved through the layers, here from the middle row in both
        // directions, but deleting, locking and the remaining entries are off.
        QTest::newRow("locked image") << 1 << 3 << true << 3 << 1 << "111100000";
    }
    void contextMenu()
    {
        QFETCH(int, selectedCount);
        QFETCH(int, objectType);
        QFETCH(bool, locked);
        QFETCH(int, layerCount);
        QFETCH(int, layerRow);
        QFETCH(QString, enabled);
        CVDRootObject *obj = addObject(objectType);
        fx.page->setSelection({obj});
        if (locked)
            obj->setLocked(true, false, false);
        host.selected = obj;
        host.selectedCount = selectedCount;
        host.layerCount = layerCount;
        host.layerRow = layerRow;
        view->move(400, 100);
        view->resize(300, 200);
        view->show();
        // The pointer is 5 pixels from the right edge of the 300 pixel wide view, so the menu has
        // to open on its left.
        QCursor::setPos(view->mapToGlobal(QPoint(295, 20)));
        QString seen;
        QString guideSeen;
        int menuX = 0;
        int widths = 0;
        // The menu runs its own event loop inside showContextMenu(), so the inspection is queued
        // beforehand and fires while the menu is open. The comparisons after the call rely on it
        // having run by then.
        QTimer::singleShot(0, this, [&] {
            // In rows without a menu the timer may fire after this function has returned. Leaving
            // here keeps it away from the locals captured by reference.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QMenu *guides = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->menu())
                    guides = action->menu();
                else if (!action->isSeparator())
                    seen += action->isEnabled() ? '1' : '0';
            }
            for (QAction *action : guides->actions())
                guideSeen += action->isEnabled() ? '1' : '0';
            menuX = menu->pos().x();
            widths = menu->width() + guides->width();
            // Entry 5, counted from 0, is the lock entry, the same place it has in the string of
            // digits. It is disabled for a locked object, and triggering a disabled action does
            // nothing.
            if (!locked)
                menu->actions().at(5)->trigger();
            // Triggering an action from code does not close the menu, so it is closed here to let
            // showContextMenu() return.
            menu->close();
        });
        if (!enabled.isEmpty()) {
            // A message announced to ignoreMessage() has to arrive or the test fails, so both are
            // announced only for rows that open a menu. They come from a platform plugin without
            // raise and keyboard grab.
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        }
        view->showContextMenu(QPoint());
        QCOMPARE(seen, enabled);
        // Having shown a menu, the view marks the next press to be skipped; when none opened, the
        // mark stays off.
        QCOMPARE(view->skipNextPress(), !enabled.isEmpty());
        if (enabled.isEmpty())
            return;
        QCOMPARE(guideSeen, QStringLiteral("1000"));
        // The menu leaves room for its submenu as well: its left edge lies both widths to the left
        // of the pointer.
        QCOMPARE(menuX, QCursor::pos().x() - widths);
        // The object is identified to the host by its address, written as a decimal number.
        if (!locked)
            QCOMPARE(host.takeCalls(),
                     QStringList{QStringLiteral("adjust %1 locked true").arg(reinterpret_cast<quintptr>(obj))});
    }

    // The menu opens beside the pointer wherever the click is: below and right of it where
    // it fits, above it near the view's bottom, on its left near the right edge.
    void contextMenuOpensAtThePointer_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("leftOfPointer");
        QTest::addColumn<bool>("abovePointer");
        // The view is 800 by 600, so y = 590 leaves 10 pixels below the pointer and x = 780 leaves
        // 20 to its right. Each flag names the side that has too little room.
        QTest::newRow("top left") << QPoint(20, 20) << false << false;
        QTest::newRow("near the bottom") << QPoint(20, 590) << false << true;
        QTest::newRow("middle") << QPoint(300, 150) << false << false;
        QTest::newRow("bottom right") << QPoint(780, 590) << true << true;
    }
    void contextMenuOpensAtThePointer()
    {
        QFETCH(QPoint, pointer);
        QFETCH(bool, leftOfPointer);
        QFETCH(bool, abovePointer);
        CVDRootObject *obj = addObject(3);
        fx.page->setSelection({obj});
        host.selected = obj;
        host.selectedCount = 1;
        host.layerCount = 3;
        host.layerRow = 1;
        view->move(0, 0);
        view->resize(800, 600);
        view->show();
        const QPoint global = view->mapToGlobal(pointer);
        QCursor::setPos(global);
        QRect placed;
        int submenuWidth = 0;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // The geometry is copied while the menu is open. If no menu appears, placed stays
            // empty and the check after the call reports it.
            placed = menu->geometry();
            for (QAction *action : menu->actions()) {
                if (action->menu())
                    submenuWidth = action->menu()->width();
            }
            menu->close();
        });
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
        view->showContextMenu(QPoint());
        QVERIFY(!placed.isEmpty());
        // The lowest pointers are at y = 590, so a taller menu could not open above them and the
        // positions expected below would make no sense.
        QVERIFY2(placed.height() < 590, "the menu fits above the lowest pointer");
        QCOMPARE(placed.x(), leftOfPointer ? global.x() - placed.width() - submenuWidth : global.x());
        QCOMPARE(placed.y(), abovePointer ? global.y() - placed.height() : global.y());
    }

    void pageStringEncodesValuesOnce()
    {
        // The separators inside a value become %26 and %3D, and its own percent sign becomes %25,
        // so "%d" is not taken for an escape. A second pass would turn %26 into %2526. The pairs
        // keep the order in which they are given.
        QCOMPARE(encodePageString({{QStringLiteral("objType"), QStringLiteral("7")},
                                   {QStringLiteral("defaultText"), QStringLiteral("a&b=c%d e")}}),
                 QStringLiteral("objType=7&defaultText=a%26b%3Dc%25d%20e"));
    }
};

} // namespace

// Widgets, menus and the cursor need a full QApplication, which this macro creates. The class is
// declared in a source file, so its moc output is included after it.
QTEST_MAIN(tst_canvas_view)
#include "tst_canvas_view.moc"
#include "MessageBoxes.h"
