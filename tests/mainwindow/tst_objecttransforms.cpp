// Object commands of the editing page over the real engine: alignment on the page grid,
// rotation and its baking, the size modes, position and size with undo, other
// parameters with preview and confirm, and the parameter block.
#include "MainWindowFixture.h"

#include "CLayerController.h"
#include "CUndoRedo.h"
#include "CVdCallback.h"
#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QDataStream>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QtTest>

// The window is shared by the tests, but each one works on a canvas that init() makes and
// cleanup() closes. Steps are counted as differences from a number taken inside the test, so the
// stack need not be empty at the start.
class TestObjectTransforms : public QObject
{
    Q_OBJECT

    CVdCallback m_objectKinds;
    std::unique_ptr<WindowSession> m_session;
    InspectableWindow *window() const { return m_session->window.get(); }
    IVdPage *page() const { return window()->GetCurrentPage(); }
    IDocument *document() const { return window()->framework()->getCurrentDocument(); }
    CUndoRedo *undoStack() const { return CUndoRedo::GetInstance(); }

    // Gives a picture that is on the page and the only one selected, since the commands under test
    // act on the selection. The object list is brought up to date as well, because opacity is set
    // through the list's row.
    CVDRootObject *selectedPicture(QPointF pos, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        CVDRootObject *obj = window()->framework()->createObjectFromImage(3, image, 0, true, page());
        page()->addObject(obj, pos, false, false);
        page()->setSelection({obj});
        window()->updateObjectList(false, true);
        return obj;
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        // QSignalSpy can record the argument of QGraphicsScene::changed only if its type is
        // registered.
        qRegisterMetaType<QList<QRectF>>();
        m_session = std::make_unique<WindowSession>(true);
        // The object kinds, as start-up installs them.
        GetFramework()->setCallback(&m_objectKinds);
        window()->resize(1280, 800);
    }

    void init()
    {
        window()->setDocInfo({{"docWidth", 1280}, {"docHeight", 720}, {"docRatio", 300}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(page());
        // The expected places and sizes below are worked out for a page of 1280 by 720, so a page
        // of another size stops the test here.
        QCOMPARE(window()->getCurrentPageSize(), QSize(1280, 720));
    }

    void cleanup()
    {
        // Each test makes a canvas of its own; the window keeps only so many open.
        if (IDocument *doc = document())
            doc->setModified(false);
        // The last view in the list is the one init() added. With an empty list the index would be
        // -1, hence the check.
        if (!window()->d->m_viewList.isEmpty())
            window()->closeDocument(window()->d->m_viewList.size() - 1, false);
    }

    void cleanupTestCase()
    {
        GetFramework()->setCallback(nullptr);
        m_session.reset();
    }

    // Each grid cell takes the object's frame as drawn, whatever its turn, mirror and flip:
    // the drawn frame lands in the cell, the size and turn stay, one undo step brings it
    // back, and the area around the old frame (where the handles were) is drawn again.
    void alignOnThePageGrid_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("angle");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<bool>("flipped");
        const QList<int> angles{0, 90, 30, 180, 270};
        const QList<QPair<bool, bool>> reflections{{false, false}, {true, false}, {false, true}, {true, true}};
        // Cells 0, 4 and 8 are the top left, the middle and the bottom right of a grid of three by
        // three. With five angles and four reflections this makes 60 rows.
        for (int mode : {0, 4, 8}) {
            for (int angle : angles) {
                for (const auto &r : reflections)
                    QTest::addRow("cell %d, %d°%s%s", mode, angle, r.first ? ", mirrored" : "",
                                  r.second ? ", flipped" : "")
                        << mode << angle << r.first << r.second;
            }
        }
    }

    void alignOnThePageGrid()
    {
        QFETCH(int, mode);
        QFETCH(int, angle);
        QFETCH(bool, mirrored);
        QFETCH(bool, flipped);
        CVDRootObject *obj = selectedPicture(QPointF(200, 200), QSize(100, 50));
        // The turn, mirror and flip are made without undo, and the steps are counted after them,
        // so the alignment's single step stands out.
        obj->rotateObj(angle, false);
        obj->setMirror(mirrored, false);
        obj->setFlip(flipped, false);
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        const QRectF before = item->sceneBoundingRect();
        document()->setModified(false);
        const int steps = undoStack()->count();
        QSignalSpy moved(window(), &CVDMainWindow::objectPositionChanged);
        // The scene sends this signal from the event loop, not from within the call, which is why
        // the list is waited for further down.
        QSignalSpy drawn(page()->getScene(), &QGraphicsScene::changed);
        window()->alignObject(mode);

        const QSizeF pageSize = window()->getCurrentPageSize();
        const QRectF after = item->sceneBoundingRect();
        // The column is mode % 3 and the row mode / 3, each moving by half of the free space. For
        // a frame of 100 by 50, mode 4 gives (590, 335) and mode 8 gives (1180, 670), flush with
        // the lower right corner.
        const QPointF cell((mode % 3) * (pageSize.width() - after.width()) / 2,
                           (mode / 3) * (pageSize.height() - after.height()) / 2);
        // Half a pixel of tolerance is left, because the frame of a picture turned by 30 degrees
        // has no whole measures.
        QVERIFY2(std::abs(after.x() - cell.x()) < 0.5 && std::abs(after.y() - cell.y()) < 0.5,
                 qPrintable(QStringLiteral("drawn at %1,%2, cell at %3,%4")
                                .arg(after.x())
                                .arg(after.y())
                                .arg(cell.x())
                                .arg(cell.y())));
        QCOMPARE(after.size(), before.size());
        QCOMPARE(obj->getSize(), QSizeF(100, 50));
        QCOMPARE(obj->getRotate(), double(angle));
        QCOMPARE(obj->isMirror(), mirrored);
        QCOMPARE(obj->isFlip(), flipped);
        QVERIFY(document()->isModified());
        QCOMPARE(undoStack()->count(), steps + 1);
        QCOMPARE(moved.count(), 1);
        // The handles reach past the frame, the turn handle well above it.
        constexpr int HandleReach = 48;
        QTRY_VERIFY(!drawn.isEmpty());
        // The repainted areas may come in several signals, so they are joined into one rectangle
        // before the old frame is looked for in it.
        QRectF repainted;
        for (const QList<QVariant> &signal : qAsConst(drawn)) {
            for (const QRectF &rect : signal.first().value<QList<QRectF>>())
                repainted = repainted.united(rect);
        }
        QVERIFY(repainted.contains(before.adjusted(-HandleReach, -HandleReach, HandleReach, HandleReach)));

        // One undo has to bring back both the object's position and the frame as it was drawn.
        undoStack()->undo();
        QCOMPARE(obj->getPos(), QPointF(200, 200));
        QCOMPARE(item->sceneBoundingRect(), before);
    }

    void alignInPlaceChangesNothing()
    {
        CVDRootObject *obj = selectedPicture(QPointF(0, 0), QSize(100, 50));
        document()->setModified(false);
        const int steps = undoStack()->count();
        window()->alignObject(0);
        // The grid ends at cell 8, so 9 is passed over; the call before it finds the picture in
        // its cell already. Neither may mark the document or add a step.
        window()->alignObject(9);
        QVERIFY(!document()->isModified());
        QCOMPARE(undoStack()->count(), steps);
        QCOMPARE(obj->getPos(), QPointF(0, 0));
    }

    void relativeAndAbsoluteRotation()
    {
        CVDRootObject *obj = selectedPicture(QPointF(100, 100), QSize(100, 50));
        const int steps = undoStack()->count();
        // Whole turns and zero leave the picture as it is, so they add no undo step.
        for (int degree : {360, 0, -360})
            window()->rotate(degree);
        QCOMPARE(undoStack()->count(), steps);
        // rotate() adds to the present angle: 0 - 30 gives -30, which is not turned into 330, and
        // -30 + 60 gives 30. setRotate() sets the angle itself.
        window()->rotate(-30);
        QCOMPARE(obj->getRotate(), -30.0);
        window()->rotate(60);
        QCOMPARE(obj->getRotate(), 30.0);
        window()->setRotate(0);
        QCOMPARE(obj->getRotate(), 0.0);
        // At 0.4 degrees the picture counts as upright, so setting 0 adds no step.
        obj->rotateObj(0.4, false);
        const int before = undoStack()->count();
        window()->setRotate(0);
        QCOMPARE(undoStack()->count(), before);
    }

    void bakingTheRotation()
    {
        CVDRootObject *obj = selectedPicture(QPointF(100, 100), QSize(100, 50));
        // Half a degree is too little to bake, so the call refuses. rotateObj() adds to the angle,
        // and the 89.5 that follow make it the 90 degrees seen again after the undo.
        obj->rotateObj(0.5, false);
        QVERIFY(!window()->confirmRotate(obj, false, false));
        obj->rotateObj(89.5, false);
        const int steps = undoStack()->count();
        QVERIFY(window()->confirmRotate(obj, false, false));
        QCOMPARE(undoStack()->count(), steps + 1);
        QCOMPARE(obj->getRotate(), 0.0);
        // Baking moves the turn into the pixels: 100 by 50 becomes 50 by 100 and the angle goes
        // back to 0.
        QCOMPARE(obj->getSize().toSize(), QSize(50, 100));
        QCOMPARE(obj->getImageSize(), QSize(50, 100));
        // The centre stays where it was.
        QCOMPARE(obj->getPos().toPoint(), QPoint(125, 75));
        undoStack()->undo();
        QCOMPARE(obj->getRotate(), 90.0);
        QCOMPARE(obj->getImageSize(), QSize(100, 50));

        CVDRootObject *text = window()->framework()->createObject(7, 0, true, page());
        page()->addObject(text, QPointF(10, 10), false, false);
        text->rotateObj(45, false);
        // A text object is refused, even at 45 degrees.
        QVERIFY(!window()->confirmRotate(text, false, false));
    }

    void fitTheCanvasOnce()
    {
        CVDRootObject *obj = selectedPicture(QPointF(10, 10), QSize(2000, 1000));
        window()->scaleObject(1, 0);
        // The smaller of 1280 / 2000 = 0.64 and 720 / 1000 = 0.72 decides, which gives 1280 by
        // 640. The 80 left in height are split, so the picture starts at y = 40.
        QCOMPARE(obj->getSize(), QSizeF(1280, 640));
        QCOMPARE(obj->getPos(), QPointF(0, 40));
        QCOMPARE(obj->getScaleType(), 2);
        const int steps = undoStack()->count();
        // Another scale type is set to show that the second fit does nothing at all: the picture
        // fits already, so neither a step nor a new type may come.
        obj->setScaleType(4);
        window()->scaleObject(1, 0);
        QCOMPARE(undoStack()->count(), steps);
        QCOMPARE(obj->getScaleType(), 4);
    }

    void percentSizes_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("code");
        QTest::newRow("listed") << 50 << QSizeF(100, 50) << 7;
        QTest::newRow("not listed") << 33 << QSizeF(66, 33) << 2;
        // A percentage below one is refused, so the size and the scale value stay as the test set
        // them beforehand.
        QTest::newRow("below one") << 0 << QSizeF(300, 300) << 2;
    }

    void percentSizes()
    {
        QFETCH(int, percent);
        QFETCH(QSizeF, size);
        QFETCH(int, code);
        CVDRootObject *obj = selectedPicture(QPointF(10, 10), QSize(200, 100));
        // The size is set to 300 by 300 first to show that the percentage is taken of the
        // picture's own 200 by 100: 50 percent gives 100 by 50, not 150 by 150.
        obj->setSize(QSizeF(300, 300), false, true);
        obj->setScaleValue(2);
        window()->scaleObject(3, percent);
        QCOMPARE(obj->getSize(), size);
        QCOMPARE(obj->getScaleValue(), code);
    }

    void sizeModesOfOtherKinds()
    {
        CVDRootObject *text = window()->framework()->createObject(7, 0, true, page());
        page()->addObject(text, QPointF(10, 10), false, false);
        page()->setSelection({text});
        const QSizeF before = text->getSize();
        // Mode 0 leaves a text at its size, while mode 2 stretches it over the whole canvas from
        // (0, 0).
        window()->scaleObject(0, 0);
        QCOMPARE(text->getSize(), before);
        window()->scaleObject(2, 0);
        QCOMPARE(text->getSize(), QSizeF(1280, 720));
        QCOMPARE(text->getPos(), QPointF(0, 0));
        // A picture without pixels has no ratio to fit.
        CVDRootObject *empty = window()->framework()->createObject(3, 0, true, page());
        page()->addObject(empty, QPointF(5, 5), false, false);
        page()->setSelection({empty});
        // The size is noted and must be the same after the fit, which has no width and height to
        // work out a ratio from.
        const QSizeF emptySize = empty->getSize();
        window()->scaleObject(1, 0);
        QCOMPARE(empty->getSize(), emptySize);
    }

    void positionWithUndo()
    {
        CVDRootObject *obj = selectedPicture(QPointF(10, 20), QSize(30, 40));
        const int steps = undoStack()->count();
        // Setting the present rectangle again, or one with a width of 0, adds no step.
        window()->setObjectPosition(10, 20, 30, 40);
        window()->setObjectPosition(10, 20, 0, 40);
        QCOMPARE(undoStack()->count(), steps);
        window()->setObjectPosition(50, 60, 70, 80);
        // Position and size change together in one step, so one undo brings both back, and the
        // window's object info follows.
        QCOMPARE(undoStack()->count(), steps + 1);
        QCOMPARE(QRectF(obj->getPos(), obj->getSize()), QRectF(50, 60, 70, 80));
        QCOMPARE(window()->getObjInfo().value("PosX").toDouble(), 50.0);
        undoStack()->undo();
        QCOMPARE(QRectF(obj->getPos(), obj->getSize()), QRectF(10, 20, 30, 40));
        QCOMPARE(window()->getObjInfo().value("width").toDouble(), 30.0);
    }

    void otherParametersPreviewAndConfirm()
    {
        CVDRootObject *obj = selectedPicture(QPointF(10, 20), QSize(30, 40));
        obj->setOtherParams(QStringLiteral("shadow"), 1);
        const int steps = undoStack()->count();
        // "startview" notes the state before the preview. The preview then changes the object
        // without a step, and "confirm" adds one that leads back to the noted state: the undo
        // gives 1, not the previewed 5.
        window()->setOtherParam({{"action", "startview"}});
        window()->setOtherParam({{"action", "preview"}, {"shadow", 5}});
        QCOMPARE(obj->getOtherParams("shadow").toInt(), 5);
        QCOMPARE(undoStack()->count(), steps);
        window()->setOtherParam({{"action", "confirm"}, {"shadow", 7}});
        QCOMPARE(undoStack()->count(), steps + 1);
        QCOMPARE(obj->getOtherParams("shadow").toInt(), 7);
        undoStack()->undo();
        QCOMPARE(obj->getOtherParams("shadow").toInt(), 1);

        // The snapshot belongs to its object: another object's confirm takes its own state.
        CVDRootObject *other = selectedPicture(QPointF(0, 0), QSize(10, 10));
        other->setOtherParams(QStringLiteral("shadow"), 2);
        window()->setOtherParam({{"action", "confirm"}, {"shadow", 9}});
        undoStack()->undo();
        QCOMPARE(other->getOtherParams("shadow").toInt(), 2);
        // Without an action the call leaves the parameter alone.
        window()->setOtherParam({{"shadow", 3}});
        QCOMPARE(other->getOtherParams("shadow").toInt(), 2);
    }

    void parameterBlockRoundTrip()
    {
        const QVariantMap params{{"type", "erase"}, {"erase_pen_size", 20}};
        const QByteArray block = CVDMainWindow::objectParamBlock(params);
        // The block is first read by hand to pin its layout: a 32-bit count, then the first key.
        // That key is "type", although "erase_pen_size" sorts before it.
        QDataStream raw(block);
        quint32 count = 0;
        QString firstKey;
        raw >> count >> firstKey;
        QCOMPARE(count, 2u);
        QCOMPARE(firstKey, QStringLiteral("type"));
        QDataStream in(block);
        // The version is set before the map is read, because the way a QVariant is stored depends
        // on it.
        in.setVersion(QDataStream::Qt_5_15);
        QVariantMap back;
        in >> back;
        QCOMPARE(back, params);
    }

    void opacityFollowsTheMainRow()
    {
        CVDRootObject *obj = selectedPicture(QPointF(0, 0), QSize(10, 10));
        QCOMPARE(window()->getOpacity(), 100);
        // The row is selected by its id first, since the opacity calls after it go to the main row
        // of the list.
        window()->adjustObjectByObjId(CLayerController::objectId(obj), "select", "");
        window()->setOpacity(40, "preview");
        QCOMPARE(window()->getOpacity(), 40);
        // The preview already shows in getOpacity(); after the confirm the value is read from the
        // object itself.
        window()->setOpacity(60, "confirm");
        QCOMPARE(obj->getOpacityEx(), 60);
    }
};

QTEST_MAIN(TestObjectTransforms)
#include "tst_objecttransforms.moc"
