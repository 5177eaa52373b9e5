/*
 * Drives a page's pointer and key handling with simulated gestures and checks what becomes of the
 * objects, the selection, the guides and the undo history. Before each test, init opens a blank
 * document holding one 50 by 50 object at (10, 10), so it covers 10 to 60 on both axes and the
 * expected values follow from that. Gestures go to m_ui as press, move, release, apart from one
 * test that sends mouse events to the scene; arrow keys go to the page. The undo history starts
 * empty, so canUndo tells whether the gesture itself recorded a step.
 */
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CObjAction.h"
#include "CPageInteraction.h"
#include "Framework.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QtTest>

class TestEngineInteraction : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    // These pointers are set again by init for each test and are stale once cleanup has released
    // the framework. Nothing here deletes them.
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    CPageInteraction *m_ui = nullptr;
    CVDRootObject *m_obj = nullptr;

    // Sends a whole gesture with one move at the halfway point. A failed QVERIFY returns from this
    // helper alone, so the calling test carries on: if the press is refused, neither move nor
    // release is sent and the caller's own comparisons run on an unchanged page.
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QVERIFY(m_ui->press(from, mods));
        m_ui->move((from + to) / 2, mods);
        QVERIFY(m_ui->release(to, mods));
    }

private slots:
    // QTest calls this before each test function and before each data row, so no test sees
    // another's objects, selection or tool.
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        m_ui = CPageInteraction::forPage(m_page);
        m_obj = m_framework->createObjectFromImage(3, solidImage(50, 50, Qt::red), -1, true, m_page);
        m_page->addObject(m_obj, QPointF(10, 10), false, false);
        // Adding the object may leave a step behind; clearing it here lets the tests read canUndo
        // as the result of their own gestures.
        m_document->clearUndo();
        m_framework->setCurrentTool(ToolCode::Select, false);
    }
    void cleanup() { ReleaseFramework(); }

    void moveSelectsAndIsOneUndoStep()
    {
        // Asking again for the same page must give the same interaction object, since the drag
        // state lives across separate calls.
        QVERIFY(CPageInteraction::forPage(m_page) == m_ui);
        QVERIFY(!m_page->isBusy());
        QVERIFY(m_ui->press(QPointF(30, 30)));
        QVERIFY(m_page->isBusy());
        // No move comes in between, so the release has to apply the offset itself: (40, 35) less
        // (30, 30) is (10, 5), which takes the object from (10, 10) to (20, 15).
        QVERIFY(m_ui->release(QPointF(40, 35)));
        QVERIFY(!m_page->isBusy());
        QCOMPARE(m_page->getSelectedObjects(), QList<CVDRootObject *>{m_obj});
        QCOMPARE(m_obj->getPos(), QPointF(20, 15));
        QVERIFY(m_framework->canUndo());
        m_framework->undo();
        QCOMPARE(m_obj->getPos(), QPointF(10, 10));
        // One undo empties the history, which shows that selecting the object by the press added
        // no step of its own.
        QVERIFY(!m_framework->canUndo());
        m_framework->redo();
        QCOMPARE(m_obj->getPos(), QPointF(20, 15));
    }

    void sceneEventsReachTheInteraction()
    {
        QGraphicsScene *scene = m_page->getScene();
        // Builds a left-button event and delivers it synchronously. On release, button() still
        // names the left button while buttons() is empty, as Qt reports it for a real mouse.
        auto send = [&](QEvent::Type type, QPointF pos) {
            QGraphicsSceneMouseEvent event(type);
            event.setScenePos(pos);
            event.setButton(Qt::LeftButton);
            event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
            QCoreApplication::sendEvent(scene, &event);
        };
        send(QEvent::GraphicsSceneMousePress, QPointF(20, 20));
        send(QEvent::GraphicsSceneMouseMove, QPointF(25, 20));
        send(QEvent::GraphicsSceneMouseRelease, QPointF(30, 20));
        // The pointer went from x 20 to x 30, so the object moves by 10 in x. The intermediate
        // move to 25 must not be added on top of that.
        QCOMPARE(m_obj->getPos(), QPointF(20, 10));
    }

    void autoSelectOffKeepsTheActiveLayer()
    {
        CVDRootObject *other = m_framework->createObjectFromImage(3, solidImage(20, 20, Qt::blue), -1, true, m_page);
        m_page->addObject(other, QPointF(100, 10), false, false);
        m_page->setSelection({m_obj});
        // Answers "n" for the one key under test and an invalid QVariant for the others, which
        // leaves those without a value.
        m_framework->setSettingCallback([](const QString &key) {
            return key == QLatin1String("auto_select") ? QVariant(QStringLiteral("n")) : QVariant();
        });
        // (110, 20) is the middle of the second object, which covers 100 to 120 by 10 to 30. With
        // the setting off it must stay put although the press lands on it, because the selection
        // holds m_obj.
        drag(QPointF(110, 20), QPointF(115, 20));
        QCOMPARE(other->getPos(), QPointF(100, 10));
        // Without the callback the same gesture picks the object under the pointer, moves it by 5
        // and makes it the whole selection.
        m_framework->setSettingCallback(nullptr);
        drag(QPointF(110, 20), QPointF(115, 20));
        QCOMPARE(other->getPos(), QPointF(105, 10));
        QCOMPARE(m_page->getSelectedObjects(), QList<CVDRootObject *>{other});
    }

    void resizeAndRotateHandles()
    {
        m_page->setSelection({m_obj});
        QCOMPARE(m_ui->handleAt(m_obj, QPointF(60, 60)), int(CObjAction::ACT_RESIZE_BOTTOMRIGHT));
        // The bottom-right corner goes 20 right and 10 down, so 50 by 50 becomes 70 by 60 while
        // the top-left corner stays.
        drag(QPointF(60, 60), QPointF(80, 70));
        QCOMPARE(m_obj->getSize(), QSizeF(70, 60));
        QCOMPARE(m_obj->getPos(), QPointF(10, 10));
        // Proportional corner drag with Shift.
        drag(QPointF(80, 70), QPointF(115, 75), Qt::ShiftModifier);
        // The pointer's own offset of 35 by 5 would change the proportions; with Shift the ratio
        // of 70 to 60 has to survive.
        QCOMPARE(m_obj->getSize().width() / m_obj->getSize().height(), 70.0 / 60.0);
        // Two drags made two steps, so it takes two undos to get back to 50 by 50.
        m_framework->undo();
        m_framework->undo();
        QCOMPARE(m_obj->getSize(), QSizeF(50, 50));

        // The rotate handle sits above the top edge's middle.
        const QPointF handle(35, 10 - 3 * 8);
        QCOMPARE(m_ui->handleAt(m_obj, handle), int(CObjAction::ACT_ROTATE));
        // The object's centre is (35, 35). The handle starts straight above it and ends straight
        // to its right, a quarter turn clockwise, hence 90 degrees. The position stays (10, 10)
        // because the turn is about the centre.
        drag(handle, QPointF(100, 35));
        QVERIFY(qAbs(m_obj->getRotate() - 90.0) < 0.01);
        QCOMPARE(m_obj->getPos(), QPointF(10, 10));
        m_framework->undo();
        QCOMPARE(m_obj->getRotate(), 0.0);
    }

    // A handle is grabbed anywhere in its square (a small object's squares cover its middle):
    // the grab alone changes nothing, a click adds no step, and the edge moves as far as the
    // pointer does.
    void handleGrabbedBesideItsCorner()
    {
        m_page->setSelection({m_obj});
        const QPointF grab(62, 58);
        QCOMPARE(m_ui->handleAt(m_obj, grab), int(CObjAction::ACT_RESIZE_BOTTOMRIGHT));
        // Neither an unmoved click nor a nudge of (2, 1) may count as a drag: the size stays and
        // no undo step appears.
        for (const QPointF &nudge : {QPointF(0, 0), QPointF(2, 1)}) {
            QVERIFY(m_ui->press(grab));
            m_ui->move(grab + nudge);
            QVERIFY(m_ui->release(grab + nudge));
            QCOMPARE(m_obj->getSize(), QSizeF(50, 50));
            QVERIFY(!m_framework->canUndo());
        }
        // The pointer ends at (82, 68). Snapping the corner to it would give 72 by 58; keeping the
        // offset of the grab gives 70 by 60.
        drag(grab, grab + QPointF(20, 10));
        QCOMPARE(m_obj->getSize(), QSizeF(70, 60));
        QCOMPARE(m_obj->getPos(), QPointF(10, 10));
        QVERIFY(m_framework->canUndo());
    }

    // The handles keep their size on the screen: at 8 times, one that reached 8 page pixels
    // reaches one, whatever zoom the framework last heard of.
    void handlesKeepTheirScreenSizeAtTheViewsScale()
    {
        m_page->setSelection({m_obj});
        QGraphicsView view(m_page->getScene());
        view.setTransform(QTransform::fromScale(8, 8));
        view.show();
        // Reports a zoom of 1 that contradicts the view's scale of 8, so the checks below fail if
        // the reach is taken from the reported zoom.
        m_framework->setViewZoom(1.0f, false, false);
        // Half a page pixel off the corner is 4 pixels on the screen and still hits. Six page
        // pixels off are 48 on the screen, which misses, and the point lies outside the frame, so
        // nothing is hit at all.
        QCOMPARE(m_ui->handleAt(m_obj, QPointF(60.5, 60.5)), int(CObjAction::ACT_RESIZE_BOTTOMRIGHT));
        QCOMPARE(m_ui->handleAt(m_obj, QPointF(66, 66)), int(CObjAction::ACT_NONE));
    }

    void disabledHandlesAreNotGrabbed()
    {
        m_page->setSelection({m_obj});
        m_obj->setHandlesDisable(CObjAction::ACT_ROTATE, true);
        m_obj->setHandlesDisable(CObjAction::ACT_RESIZE_RIGHT, true);
        // The rotate handle's place is outside the frame, so with the handle off there is no body
        // beneath it to fall back on.
        QCOMPARE(m_ui->handleAt(m_obj, QPointF(35, 10 - 3 * 8)), int(CObjAction::ACT_NONE));
        // Inside the frame a switched-off side handle is part of the body.
        QCOMPARE(m_ui->handleAt(m_obj, QPointF(59, 35)), int(CObjAction::ACT_MOVE));
        QCOMPARE(m_ui->handleAt(m_obj, QPointF(60, 60)), int(CObjAction::ACT_RESIZE_BOTTOMRIGHT));
        m_obj->setHandlesDisable(CObjAction::ACT_RESIZE_RIGHT, false);
        QCOMPARE(m_ui->handleAt(m_obj, QPointF(60, 35)), int(CObjAction::ACT_RESIZE_RIGHT));
    }

    // Any turn and mirroring: the dragged handle ends under the pointer and the one across
    // the frame stays where it was.
    void handleDragFollowsThePointer_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("at"); // the handle's place in the frame, 0 to 1 across
        const struct { int act; QPointF at; const char *name; } handles[] = {
            {CObjAction::ACT_RESIZE_TOPLEFT, {0, 0}, "top-left"},
            {CObjAction::ACT_RESIZE_TOPRIGHT, {1, 0}, "top-right"},
            {CObjAction::ACT_RESIZE_BOTTOMLEFT, {0, 1}, "bottom-left"},
            {CObjAction::ACT_RESIZE_BOTTOMRIGHT, {1, 1}, "bottom-right"},
            {CObjAction::ACT_RESIZE_TOP, {0.5, 0}, "top"},
            {CObjAction::ACT_RESIZE_BOTTOM, {0.5, 1}, "bottom"},
            {CObjAction::ACT_RESIZE_LEFT, {0, 0.5}, "left"},
            {CObjAction::ACT_RESIZE_RIGHT, {1, 0.5}, "right"}};
        const struct { bool mirror, flip; const char *name; } mirrorings[] = {
            {false, false, "plain"}, {true, false, "mirrored"}, {false, true, "flipped"}, {true, true, "both"}};
        // Five angles, four mirrorings and eight handles make 160 rows. 37 degrees is there as an
        // angle that doesn't line up with the page's axes.
        for (double angle : {0.0, 90.0, 180.0, 270.0, 37.0})
            for (const auto &m : mirrorings)
                for (const auto &h : handles)
                    QTest::addRow("%g-%s-%s", angle, m.name, h.name) << angle << m.mirror << m.flip << h.act << h.at;
    }

    void handleDragFollowsThePointer()
    {
        QFETCH(double, angle);
        QFETCH(bool, mirror);
        QFETCH(bool, flip);
        QFETCH(int, handle);
        QFETCH(QPointF, at);
        CBaseObject *obj = CBaseObject::fromRoot(m_obj);
        QVERIFY(obj);
        obj->setPos(QPointF(200, 150), false);
        obj->setSize(QSizeF(60, 40), false, true);
        obj->setRotateByCenter(angle);
        obj->setMirror(mirror, false);
        obj->setFlip(flip, false);
        m_page->setSelection({m_obj});
        // Maps a fraction of the object's frame to scene coordinates. It reads the current
        // rectangle and transform on each call, so the same fraction can be compared before and
        // after the drag.
        const auto inFrame = [this](QPointF fraction) {
            const QRectF r = m_obj->getClientRect();
            return m_obj->GetGraphicsItemPtr()->sceneTransform().map(
                r.topLeft() + QPointF(fraction.x() * r.width(), fraction.y() * r.height()));
        };
        const QPointF grabbed = inFrame(at);
        // The opposite handle is the mirrored fraction: top-left (0, 0) pairs with (1, 1), and top
        // (0.5, 0) with (0.5, 1).
        const QPointF across = inFrame(QPointF(1, 1) - at);
        QCOMPARE(m_ui->handleAt(m_obj, grabbed), handle);
        // Outwards by 15 and 10 units of the object's own frame, along the handle's sides.
        const QPointF outwards((at.x() - 0.5) * 30, (at.y() - 0.5) * 20);
        // Worked out before the drag, while the frame is still 60 by 40. Top-left gives an offset
        // of (-15, -10) and so 75 by 50; right gives (15, 0) and so 75 by 40, as a side handle
        // changes one dimension.
        const QPointF pointer = m_obj->GetGraphicsItemPtr()->sceneTransform().map(
            m_obj->getClientRect().topLeft() + QPointF(at.x() * 60, at.y() * 40) + outwards);
        drag(grabbed, pointer);
        QCOMPARE(m_obj->getSize(), QSizeF(60 + qAbs(outwards.x()), 40 + qAbs(outwards.y())));
        // Compared by distance with a small tolerance, since rotated coordinates carry rounding
        // errors.
        QVERIFY2(QLineF(inFrame(at), pointer).length() < 1e-6,
                 qPrintable(QStringLiteral("handle at %1,%2, pointer at %3,%4")
                                .arg(inFrame(at).x()).arg(inFrame(at).y()).arg(pointer.x()).arg(pointer.y())));
        QVERIFY(QLineF(inFrame(QPointF(1, 1) - at), across).length() < 1e-6);
        QCOMPARE(obj->getRotate(), angle);
        QCOMPARE(obj->isMirror(), mirror);
        QCOMPARE(obj->isFlip(), flip);
    }

    void rubberBandSelects()
    {
        CVDRootObject *other = m_framework->createObjectFromImage(3, solidImage(10, 10, Qt::blue), -1, true, m_page);
        m_page->addObject(other, QPointF(150, 70), false, false);
        // The second object covers 150 to 160 by 70 to 80. This band stops at x 140 and misses it;
        // the next reaches (155, 75) and overlaps just a part, which is enough to select.
        drag(QPointF(100, 95), QPointF(140, 65));
        QVERIFY(m_page->getSelectedObjects().isEmpty());
        drag(QPointF(100, 95), QPointF(155, 75));
        QCOMPARE(m_page->getSelectedObjects(), QList<CVDRootObject *>{other});
        // Touches the first object's corner at (10, 10). Shift adds to the selection, so two
        // objects are selected, and selecting leaves the undo history empty.
        drag(QPointF(5, 5), QPointF(12, 12), Qt::ShiftModifier);
        QCOMPARE(m_page->getSelectedObjects().size(), 2);
        QVERIFY(!m_framework->canUndo());
    }

    void drawingToolCreatesTrackedObject()
    {
        m_framework->setCurrentTool(ToolCode::Pen, false);
        const int before = m_page->getObjects().size();
        QVERIFY(m_ui->press(QPointF(100, 20)));
        m_ui->move(QPointF(120, 40));
        m_ui->move(QPointF(140, 50));
        QVERIFY(m_ui->release(QPointF(150, 60)));
        QCOMPARE(m_page->getObjects().size(), before + 1);
        CVDRootObject *stroke = m_page->getObjects().last();
        QCOMPARE(stroke->GetType(), int(ObjectType::BrushStroke));
        // The gesture has four pointer positions; at least three must be kept as tracking points.
        // The frame spans (100, 20) to (150, 60), hence 50 by 40.
        QVERIFY(stroke->trackingPoints().size() >= 3);
        QCOMPARE(stroke->getPos(), QPointF(100, 20));
        QCOMPARE(stroke->getSize(), QSizeF(50, 40));
        m_framework->undo();
        QCOMPARE(m_page->getObjects().size(), before);

        // A click makes nothing, and leaves nothing on the scene.
        const int items = m_page->getScene()->items().size();
        QVERIFY(m_ui->press(QPointF(100, 20)));
        QCOMPARE(m_page->getScene()->items().size(), items + 1); // shows while drawn
        QVERIFY(m_ui->release(QPointF(100, 20)));
        QCOMPARE(m_page->getObjects().size(), before);
        QCOMPARE(m_page->getScene()->items().size(), items);
        QVERIFY(!m_framework->canUndo());

        // A tool without an object kind does nothing.
        m_framework->setCurrentTool(ToolCode::Marker, false);
        QVERIFY(!m_ui->press(QPointF(10, 10)));
    }

    void escapeAbandonsTheDrag()
    {
        // A half-drawn object goes away.
        m_framework->setCurrentTool(ToolCode::Pen, false);
        const int items = m_page->getScene()->items().size();
        QVERIFY(m_ui->press(QPointF(100, 20)));
        m_ui->move(QPointF(130, 40));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        bool handled = false;
        QVERIFY(m_ui->keyPress(&escape, &handled));
        QVERIFY(handled);
        QCOMPARE(m_ui->currentAction(), int(CObjAction::ACT_NONE));
        QCOMPARE(m_page->getScene()->items().size(), items);
        // Escape has already ended the gesture, so the button's later release finds nothing to
        // finish and returns false.
        QVERIFY(!m_ui->release(QPointF(150, 60)));
        QCOMPARE(m_page->getObjects().size(), 1);

        // A move goes back where it started, without an undo step.
        m_framework->setCurrentTool(ToolCode::Select, false);
        QVERIFY(m_ui->press(QPointF(20, 20)));
        m_ui->move(QPointF(60, 50));
        // The object follows the pointer during the drag, by (40, 30) here, so Escape has to put
        // the old position back and not merely drop the gesture.
        QCOMPARE(m_obj->getPos(), QPointF(50, 40));
        QVERIFY(m_ui->keyPress(&escape, &handled));
        QCOMPARE(m_obj->getPos(), QPointF(10, 10));
        QVERIFY(!m_ui->release(QPointF(60, 50)));
        QCOMPARE(m_obj->getPos(), QPointF(10, 10));
        QVERIFY(!m_framework->canUndo());
    }

    void objectRemovedDuringAMove()
    {
        QVERIFY(m_ui->press(QPointF(20, 20)));
        m_ui->move(QPointF(40, 30));
        QPointer<CBaseObject> gone(CBaseObject::fromRoot(m_obj));
        m_obj->destroy();
        // Deferred deletions normally wait for the event loop. Sending them here makes the object
        // really go away in the middle of the drag, which the QPointer confirms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        // Drops whatever the removal recorded, so the last check speaks for the abandoned move
        // alone.
        m_document->clearUndo();
        m_ui->move(QPointF(60, 50));
        // The gesture is still running and its release is accepted, but with its object gone it
        // must leave no undo step.
        QVERIFY(m_ui->release(QPointF(70, 60)));
        QVERIFY(!m_framework->canUndo());
    }

    void arrowNudgesAndGuideDrags()
    {
        m_page->setSelection({m_obj});
        bool handled = false;
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QKeyEvent rightRepeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QVERIFY(m_page->handleArrowKeyPress(&right, &handled) && handled);
        QVERIFY(m_page->handleArrowKeyPress(&rightRepeat, &handled));
        QVERIFY(m_page->handleArrowKeyPress(&down, &handled));
        QVERIFY(m_page->handleArrowKeyRelease(&release, &handled) && handled);
        // Right and its auto-repeat move by 1 each, Shift with Down by 10: (10, 10) becomes (12,
        // 20). The single undo below takes back all three, so the presses up to the key release
        // form one step.
        QCOMPARE(m_obj->getPos(), QPointF(12, 20));
        m_framework->undo();
        QCOMPARE(m_obj->getPos(), QPointF(10, 10));
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        // The flag is still true from the calls above, so this also checks that a refused key
        // resets it.
        QVERIFY(!m_page->handleArrowKeyPress(&letter, &handled) && !handled);

        GuideManager *guides = m_document->getGuideManager();
        const int id = guides->addGuide(
            {{QStringLiteral("direction"), 1}, {QStringLiteral("position"), 120.0}, {QStringLiteral("unit"), 1}}, false);
        struct TipNotify : IFrameworkNotify {
            void GetGuidePositionText(int axis, double *pos, QString *) override { asked.append({axis, *pos}); }
            QList<QPair<int, double>> asked;
        } notify;
        // The notifier is a local object, so it is unregistered right after the drag and the
        // framework keeps no pointer to it.
        m_framework->registerNotify(&notify);
        drag(QPointF(120, 50), QPointF(130, 60));
        m_framework->registerNotify(nullptr);
        QCOMPARE(guides->guides().first().pos, 130.0);
        QVERIFY(!notify.asked.isEmpty());
        // The guide follows the pointer's x from 120 to 130 and ignores the change in y. The last
        // text request must carry the final position, not the halfway one.
        QCOMPARE(notify.asked.last(), qMakePair(1, 130.0));
        m_framework->undo();
        QCOMPARE(guides->guides().first().pos, 120.0);
        guides->setGuideLocked(id, true);
        m_page->clearSelection();
        drag(QPointF(120, 50), QPointF(130, 60)); // a rubber band now
        QCOMPARE(guides->guides().first().pos, 120.0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below the class for the test slots to be found.
QTEST_MAIN(TestEngineInteraction)
#include "tst_engine_interaction.moc"
