/*
 * Draws pen strokes by sending mouse events to a page's scene, then checks the objects that
 * result, their undo behaviour and a round trip through a saved file. send() builds one event, and
 * drawStroke() strings together a press, the moves and a release. Some tests send the events
 * themselves in order to stop halfway or to look at the scene during the stroke. Each test has its
 * own framework, document and page; the callback and the temporary folder are shared by all of
 * them.
 */
#include "CBaseScribbleObj.h"
#include "CPageInteraction.h"
#include "CVdCallback.h"
#include "CPenSettings.h"
#include "CVdScribbleObj.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A pen stroke drawn on a page through the framework, stored in a native document and read back.
class tst_canvas_pagestroke : public QObject
{
    Q_OBJECT

private:
    // The framework is given the address of this member, so it has to outlive each framework;
    // cleanup() releases the framework first.
    CVdCallback callback;
    QTemporaryDir dir;

    static void send(QGraphicsScene *scene, QEvent::Type type, QPointF pos)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(pos);
        event.setButton(Qt::LeftButton);
        // As in real Qt input, a release names its button but no longer lists it among those held
        // down.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        // sendEvent() returns only after the scene has handled the event, so the effects can be
        // checked straight away.
        QCoreApplication::sendEvent(scene, &event);
    }

    IFramework *framework = nullptr;
    IDocument *document = nullptr;
    IVdPage *page = nullptr;

    void drawStroke(QPointF from, const QList<QPointF> &moves, QPointF to)
    {
        QGraphicsScene *scene = page->getScene();
        send(scene, QEvent::GraphicsSceneMousePress, from);
        for (const QPointF &p : moves)
            send(scene, QEvent::GraphicsSceneMouseMove, p);
        // The end point travels with the release alone; no move to it is sent first.
        send(scene, QEvent::GraphicsSceneMouseRelease, to);
    }

    // Objects of the page's scene that are page objects, whether on the page or not.
    int objectItemsOnScene() const
    {
        // Differs from getObjects() when a stroke is on the scene but not, or no longer, listed by
        // the page. That is how a leftover item is noticed.
        int count = 0;
        for (QGraphicsItem *item : page->getScene()->items())
            count += CBaseObject::rootOfItem(item) ? 1 : 0;
        return count;
    }

private slots:
    void init()
    {
        framework = CreateFramework(0);
        framework->setCallback(&callback);
        framework->setScreenSize(400, 300);
        document = framework->createDocument(1, QStringLiteral("Strokes"), true);
        page = document->getCurrentPage();
    }
    void cleanup() { ReleaseFramework(); }

    void strokeAveragesItsOwnInput()
    {
        // Colour, width and tool are all set before the press, so the stroke starts with them.
        framework->getPenSettings()->setPenColor(Qt::red, 100);
        framework->getPenSettings()->setPenWidth(6, 100);
        framework->setCurrentTool(ToolCode::Pen, false);
        const QPointF from(100, 100), to(260, 170);
        const QList<QPointF> moves{{112, 104}, {130, 118}, {150, 130}, {171, 126}, {195, 140}, {220, 151}, {241, 160}};
        drawStroke(from, moves, to);

        QCOMPARE(page->getObjects().size(), 1);
        auto *stroke = dynamic_cast<CVdScribbleObj *>(page->getObjects().first());
        QVERIFY(stroke);
        QVERIFY(stroke->isCreateFinished());
        QCOMPARE(stroke->GetSubType(), 100);
        QCOMPARE(stroke->getMyPen().color(), QColor(Qt::red));
        QCOMPARE(stroke->getMyPen().widthF(), 6.0);
        QCOMPARE(objectItemsOnScene(), 1);

        // The same input straight into a stroke of its own.
        auto reference = std::make_unique<CVdScribbleObj>(0, false, nullptr, nullptr);
        // inputPress() takes no position, so the start point has to be set beforehand. Moves and
        // release get the same scene positions that the page received.
        reference->setPos(from, false);
        reference->inputPress();
        for (const QPointF &p : moves)
            reference->inputMove(p);
        reference->inputRelease(to);
        QVERIFY(reference->isCreateFinished());
        // Equal results show that the page passes its input on unchanged: no point is lost,
        // doubled or smoothed a second time.
        QCOMPARE(stroke->trackingPoints(), reference->trackingPoints());
        QCOMPARE(stroke->getPos(), reference->getPos());
        QCOMPARE(stroke->strokePoints(), reference->strokePoints());

        // Not the raw pointer positions.
        QVector<QPoint> raw{QPoint(0, 0)};
        // Tracking points are relative to the stroke's position. With the stroke at (100, 100),
        // the move to (112, 104) would be (12, 4).
        for (const QPointF &p : moves)
            raw.append((p - stroke->getPos()).toPoint());
        // Compares the first eight points, the start plus seven moves, so extra points at the end
        // cannot make the lists differ by length alone.
        QVERIFY(stroke->trackingPoints().mid(0, raw.size()) != raw);

        // One undo step takes the stroke away, redo brings it back.
        framework->undo();
        QVERIFY(page->getObjects().isEmpty());
        QCOMPARE(objectItemsOnScene(), 0);
        framework->redo();
        QCOMPARE(page->getObjects().size(), 1);
    }

    void artPenClickGivesTwoStamps()
    {
        QImage stamp(24, 16, QImage::Format_ARGB32);
        stamp.fill(Qt::blue);
        // The stamp's 24 by 16 size comes back from the finished stroke as stampSize().
        framework->getPenSettings()->setStampImages({stamp});
        framework->setCurrentTool(ToolCode::ArtPen, false);
        // Press and release at one spot, with no moves between them, make a click.
        drawStroke(QPointF(50, 60), {}, QPointF(50, 60));
        QCOMPARE(page->getObjects().size(), 1);
        auto *stroke = dynamic_cast<CBaseScribbleObj *>(page->getObjects().first());
        QVERIFY(stroke);
        QCOMPARE(stroke->GetSubType(), 103);
        QCOMPARE(stroke->stampSize(), QSize(24, 16));
        QVERIFY(stroke->isCreateFinished());
        const QVector<QPoint> points = stroke->trackingPoints();
        QCOMPARE(points.size(), 2);
        // The second point is not an input position: it lies 10 right of and 10 below the first,
        // although the pointer did not move.
        QCOMPARE(points.at(1) - points.at(0), QPoint(10, 10));

        // The polyline pen has no such rule: a click leaves a single point.
        framework->setCurrentTool(ToolCode::PolylinePen, false);
        drawStroke(QPointF(150, 60), {}, QPointF(150, 60));
        // The art pen stroke is still on the page, so the new stroke is the second and last one.
        QCOMPARE(page->getObjects().size(), 2);
        QCOMPARE(page->getObjects().last()->GetSubType(), 108);
        QCOMPARE(page->getObjects().last()->trackingPoints().size(), 1);
    }

    void abandonedStrokeLeavesNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("window deactivated") << false;
    }
    void abandonedStrokeLeavesNothing()
    {
        QFETCH(bool, escape);
        framework->setCurrentTool(ToolCode::Pen, false);
        QGraphicsScene *scene = page->getScene();
        send(scene, QEvent::GraphicsSceneMousePress, QPointF(40, 40));
        send(scene, QEvent::GraphicsSceneMouseMove, QPointF(60, 50));
        // Without this check, the later count of 0 would also hold for a stroke that had not
        // begun.
        QCOMPARE(objectItemsOnScene(), 1); // shows while drawn
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            bool handled = false;
            // The return value and the output flag are separate answers, and both must say that
            // the key was used.
            QVERIFY(CPageInteraction::forPage(page)->keyPress(&key, &handled));
            QVERIFY(handled);
        } else {
            QEvent deactivate(QEvent::WindowDeactivate);
            // Losing the window has to abandon the stroke just as Escape does, without any key
            // event.
            QCoreApplication::sendEvent(scene, &deactivate);
        }
        QCOMPARE(objectItemsOnScene(), 0);
        // The pointer may still be down when the stroke is dropped. The late move and release must
        // neither revive it nor add an object.
        send(scene, QEvent::GraphicsSceneMouseMove, QPointF(80, 60));
        send(scene, QEvent::GraphicsSceneMouseRelease, QPointF(90, 70));
        QVERIFY(page->getObjects().isEmpty());
        QCOMPARE(objectItemsOnScene(), 0);
        // The abandoned stroke leaves no undo step either, so undo cannot bring up an empty
        // change.
        QVERIFY(!framework->canUndo());
    }

    void penStrokeSurvivesANativeDocument()
    {
        framework->setCurrentTool(ToolCode::Pen, false);

        QGraphicsScene *scene = page->getScene();
        send(scene, QEvent::GraphicsSceneMousePress, QPointF(100, 100));
        // These positions only need to yield a real stroke of at least two points; the comparison
        // is with the drawn stroke, not with the input.
        for (const QPointF &p : {QPointF(120, 110), QPointF(150, 130), QPointF(180, 120)})
            send(scene, QEvent::GraphicsSceneMouseMove, p);
        send(scene, QEvent::GraphicsSceneMouseRelease, QPointF(200, 140));

        QCOMPARE(page->getObjects().size(), 1);
        auto *stroke = dynamic_cast<CVdScribbleObj *>(page->getObjects().first());
        QVERIFY(stroke);
        QCOMPARE(stroke->GetType(), int(ObjectType::BrushStroke));
        QVERIFY(stroke->isCreateFinished());
        QVERIFY(stroke->trackingPoints().size() >= 2);
        // Points and position are copied before saving, so the comparison does not rely on the
        // first document staying as it is.
        const QVector<QPoint> points = stroke->trackingPoints();
        const QPointF pos = stroke->getPos();

        const QString path = dir.filePath(QStringLiteral("strokes.pvd"));
        QCOMPARE(document->saveToFile(path, 0, 0, false, false), 1);
        // Loading into a second document makes sure that the stroke found there came from the
        // file.
        IDocument *loaded = framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        const QList<CVDRootObject *> objects = loaded->getCurrentPage()->getObjects();
        QCOMPARE(objects.size(), 1);
        auto *back = dynamic_cast<CVdScribbleObj *>(objects.first());
        QVERIFY(back);
        QCOMPARE(back->GetType(), int(ObjectType::BrushStroke));
        // Points and position must match exactly, so saving may not round or shift them. Type and
        // the pen's subtype 100 have to survive as well.
        QCOMPARE(back->trackingPoints(), points);
        QCOMPARE(back->getPos(), pos);
        QCOMPARE(back->GetSubType(), 100);
    }
};

QTEST_MAIN(tst_canvas_pagestroke)
#include "tst_canvas_pagestroke.moc"
