/*
 * Drives the canvas's undo commands through the shared undo stack and checks them in two ways: by
 * the calls a recording host has logged, and by the state of objects on a page. Before each test
 * the fixture is set up, the host gets its page and the stack is cleared, since the stack is a
 * shared instance and would carry commands over. Commands are pushed directly, or by
 * CObjectManager when alignment is tested. takeCalls() also empties the log, so each comparison
 * covers only the calls made since the previous one.
 */
#include "CanvasTestSupport.h"

#include "CAttributeCommand.h"
#include "CBaseScribbleObj.h"
#include "CObjectAlignCommand.h"
#include "CObjectManager.h"
#include "COtherParamCommand.h"
#include "CPageAdjustCommand.h"
#include "CRotatecavasCommand.h"
#include "CScribbleStampObj.h"
#include "CUndoRedo.h"
#include "CZorderAdjustCommand.h"
#include "ILocalize.h"
#include "PageAdjustParams.h"

#include <QtTest>

namespace {

// Answers one id with a text of its own and any other with the caller's default, so a test can
// tell a name that was looked up from one that fell back.
class FixedLocalize : public ILocalize
{
public:
    QString getLocalizedString(const QString &id, const QString &def) override
    {
        if (id == QLatin1String("IDS_IMAGE_ADJUST_ATTRIBUTE"))
            return QStringLiteral("Attributes");
        return def;
    }
};

QByteArray pageBlock(PageAdjustParams params)
{
    QByteArray bytes;
    PageAdjustParams::serialize(params, bytes, true);
    return bytes;
}

// The position as text lets several objects be compared in one QStringList, and a failure prints
// readable coordinates. Whole numbers come out without a decimal point: (200, 30) gives "200,30".
QString geometry(CVDRootObject *obj)
{
    const QPointF p = obj->getPos();
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data runs first and fills the rows
// for its namesake, which then runs once per row, with init() and cleanup() around each run.
class tst_canvas_commands : public QObject
{
    Q_OBJECT

private:
    CanvasFixture fx;
    RecordingHost host;
    // Not owned: GetInstance() hands out the shared stack, so tests clear it and never delete it.
    CUndoRedo *stack = nullptr;

    // Type 1031 has to stay one that creates a CScribbleStampObj:
    // attributeCommandRestoresEverything() casts the result with static_cast, which checks nothing
    // at run time.
    CVDRootObject *box(double x, double y, double w, double h)
    {
        CVDRootObject *obj = fx.framework->createObject(1031, 0, true, fx.page);
        obj->setSize(QSizeF(w, h), false, false);
        fx.page->addObject(obj, QPointF(x, y), false, false);
        return obj;
    }

private slots:
    void init()
    {
        fx.setUp();
        host = RecordingHost();
        host.page = fx.page;
        stack = CUndoRedo::GetInstance();
        stack->clear();
    }
    void cleanup() { fx.tearDown(); }

    void pushRunsRedoOnceAndNeverMerges()
    {
        stack->push(new CRotatecavasCommand(&host, false, true, 90, nullptr, "IDS_LABEL_CANVAS_ROTATE"));
        QCOMPARE(host.takeCalls(), QStringList{"rotateCanvasByCommand 0 1 90"});
        // An identical second command is the likeliest to be merged, yet the stack must hold two.
        // An id() of -1 is how a Qt undo command says that it does not merge.
        stack->push(new CRotatecavasCommand(&host, false, true, 90, nullptr, "IDS_LABEL_CANVAS_ROTATE"));
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->command(0)->id(), -1);
        QCOMPARE(stack->command(0)->text(), QString("IDS_LABEL_CANVAS_ROTATE"));
        host.takeCalls();
        // Undo makes the same call with the angle negated, 90 becoming -90, and leaves the two
        // flags as they were.
        stack->undo();
        QCOMPARE(host.takeCalls(), QStringList{"rotateCanvasByCommand 0 1 -90"});
    }

    void pageAdjustCommands_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("redo");
        QTest::addColumn<QStringList>("undo");
        QTest::newRow("image size") << 0 << "IDS_IMAGE_ADJUST_IMAGE_SIZE"
                                    << QStringList{"adjustImageSizeImpl 800 600 400 300 72 150"}
                                    << QStringList{"adjustImageSizeImpl 400 300 800 600 150 72"};
        QTest::newRow("canvas size") << 1 << "IDS_IMAGE_ADJUST_CANVAS_SIZE"
                                     << QStringList{"adjustCanvasPosAndSizeImpl 15 -8 1 1 400 300"}
                                     << QStringList{"adjustCanvasPosAndSizeImpl -15 8 1 1 800 600"};
        // The order matters here: redo scales first and then cuts, so undo has to take back the
        // cut (offset negated, size 800 x 600) before it scales back to 640 x 480.
        QTest::newRow("cut canvas") << 2 << "IDS_IMAGE_CUT_CANVAS"
                                    << QStringList{"doCutCanvasScale 640 480 800 600",
                                                   "doCutCanvasImpl 15 -8 1 1 400 300"}
                                    << QStringList{"doCutCanvasImpl -15 8 1 1 800 600",
                                                   "doCutCanvasScale 800 600 640 480"};
    }

    void pageAdjustCommands()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QStringList, redo);
        QFETCH(QStringList, undo);
        // Each field has a value of its own, so a mixed-up pair shows in the log. In mode 0 redo
        // passes B, A, D, C, giving 800 600 400 300 72 150, and undo passes A, B, C, D.
        PageAdjustParams params;
        params.offsetX = 15;
        params.offsetY = -8;
        params.widthA = 400;
        params.heightA = 300;
        params.widthB = 800;
        params.heightB = 600;
        params.valueC = 150;
        params.valueD = 72;
        params.valueE = 640;
        params.valueF = 480;
        stack->push(new CPageAdjustCommand(&host, mode, pageBlock(params)));
        QCOMPARE(stack->command(0)->text(), text);
        QCOMPARE(host.takeCalls(), redo);
        stack->undo();
        QCOMPARE(host.takeCalls(), undo);
        // A redo after an undo must repeat the calls of the first run exactly, so undoing may not
        // alter the values the command holds.
        stack->redo();
        QCOMPARE(host.takeCalls(), redo);
    }

    void unreadableBlockFallsBackToThePresets()
    {
        stack->push(new CPageAdjustCommand(&host, 1, QByteArray("junk")));
        QCOMPARE(host.takeCalls(), QStringList{"adjustCanvasPosAndSizeImpl 0 0 1 1 100 100"});
    }

    void zorderCommand()
    {
        // The list is the order before the move. Redo needs only the two indices 0 and 1, while
        // undo hands the whole list back, logged as id:zorder pairs.
        const QVariantList saved{QVariantMap{{"objId", "11"}, {"zorder", 12}},
                                 QVariantMap{{"objId", "12"}, {"zorder", 10}}};
        stack->push(new CZorderAdjustCommand(&host, saved, 0, 1));
        QCOMPARE(stack->command(0)->text(), QString("IDS_IMAGE_ADJUST_ZORDER"));
        QCOMPARE(host.takeCalls(), QStringList{"moveObjectItemRedo 0 1"});
        stack->undo();
        QCOMPARE(host.takeCalls(), QStringList{"moveObjectItemUndo 11:12,12:10"});
    }

    void commandsWithoutWindowOrObjectDoNothing()
    {
        stack->push(new CZorderAdjustCommand(nullptr, {}, 0, 1));
        stack->push(new CRotatecavasCommand(nullptr, true, true, 90));
        stack->push(new CPageAdjustCommand(nullptr, 0, QByteArray()));
        stack->push(new CAttributeCommand(nullptr, QVariantMap{{"a", 1}}, QVariantMap{{"a", 2}}));
        stack->push(new COtherParamCommand(nullptr, QVariantMap{{"a", 1}}, QVariantMap{{"a", 2}}));
        // The two undos reach only the last two commands pushed, the COtherParamCommand and the
        // CAttributeCommand. Undone commands stay on the stack for redo, so the count is still 5.
        stack->undo();
        stack->undo();
        QCOMPARE(stack->count(), 5);
        QVERIFY(host.calls.isEmpty());
    }

    void commandsOutliveTheirObjects()
    {
        CVDRootObject *a = box(0, 0, 100, 50);
        CVDRootObject *b = box(120, 90, 100, 50);
        fx.page->setSelection({a, b});
        CObjectManager(&host).alignObjects(a, "left");
        stack->push(new CAttributeCommand(b, QVariantMap{{"stampNum", 5}}));
        stack->push(new COtherParamCommand(b, QVariantMap{{"object_name", "after"}}, QVariantMap{}));
        auto *position = new COtherParamCommand(&host, b, COtherParamCommand::Position);
        position->redoRecord() = block(QRect(1, 2, 3, 4));
        stack->push(position);
        // Drops what the pushes logged, so the check at the end sees only calls made after the
        // object is gone.
        host.takeCalls();
        // Removed without undo and deleted: the history must leave it alone.
        b->destroy();
        // Carries out deletions that were put off until the event loop runs. The test does not
        // return to that loop, so without this the undos could still meet a living object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Four steps for four commands: the alignment, the attributes, the other params and the
        // position.
        for (int i = 0; i < 4; ++i)
            stack->undo();
        for (int i = 0; i < 4; ++i)
            stack->redo();
        QVERIFY(host.calls.isEmpty());
        QCOMPARE(geometry(a), QString("0,0"));
    }

    void positionCommandCallsTheWindow()
    {
        CVDRootObject *obj = box(10, 20, 100, 50);
        auto *cmd = new COtherParamCommand(&host, obj, COtherParamCommand::Position);
        // Both records must be filled before push(), because push() runs redo at once and would
        // otherwise use a record without the rectangle.
        cmd->redoRecord() = block(QRect(30, 40, 100, 50));
        cmd->undoRecord() = block(QRect(10, 20, 100, 50));
        stack->push(cmd);
        QCOMPARE(cmd->text(), QString("IDS_IMAGE_ADJUST_POS"));
        QCOMPARE(host.takeCalls(), QStringList{"setObjectRect 30 40 100 50"});
        stack->undo();
        QCOMPARE(host.takeCalls(), QStringList{"setObjectRect 10 20 100 50"});
    }

    void otherParamsAndOpacity()
    {
        CVDRootObject *obj = box(0, 0, 10, 10);
        obj->setOtherParams("object_name", "before");
        // The first map holds the values for redo, the second those for undo.
        stack->push(new COtherParamCommand(obj, QVariantMap{{"object_name", "after"}},
                                           QVariantMap{{"object_name", "before"}}));
        QCOMPARE(obj->getOtherParams("object_name").toString(), QString("after"));
        stack->undo();
        QCOMPARE(obj->getOtherParams("object_name").toString(), QString("before"));

        auto *opacity = new COtherParamCommand(&host, obj, COtherParamCommand::Opacity);
        // The cast fixes the width of the streamed number at four bytes, whatever int is on the
        // platform. The undo record alone names 90, as the test sets no opacity beforehand.
        QDataStream(&opacity->redoRecord(), QIODevice::WriteOnly) << qint32(40);
        QDataStream(&opacity->undoRecord(), QIODevice::WriteOnly) << qint32(90);
        stack->push(opacity);
        QCOMPARE(obj->getOpacityEx(), 40);
        stack->undo();
        QCOMPARE(obj->getOpacityEx(), 90);
    }

    void actionNames()
    {
        FixedLocalize localize;
        CVDRootObject *obj = box(0, 0, 10, 10);
        // These commands are never pushed, so nothing is applied to the object and empty maps are
        // enough. This kind has no text of its own; its name is built from the object's type name.
        COtherParamCommand layer(obj, {}, {}, nullptr, COtherParamCommand::EffectLayer);
        QCOMPARE(layer.text(), QString());
        QCOMPARE(layer.getActionName(&localize), "Change " + obj->getLocalDisplayInfo("typename", &localize));
        COtherParamCommand params(obj, {}, {}, nullptr, COtherParamCommand::Params);
        QCOMPARE(params.getActionName(&localize), QString("Attributes"));
        COtherParamCommand opacity(obj, {}, {}, nullptr, COtherParamCommand::Opacity);
        QCOMPARE(opacity.text(), QString("IDS_IMAGE_ADJUST_OPCITY"));
    }

    void attributeCommandRestoresEverything()
    {
        auto *stamp = static_cast<CScribbleStampObj *>(box(0, 0, 60, 40));
        stamp->setAllAttributes({{"stampNum", 7}, {"rowSpacing", 3}}, false);
        // Taken while the values are 7 and 3. It serves further down as the redo side of a
        // command, after the stamp has moved on to 2 and 9.
        const QVariantMap before = stamp->getAllAttributes();
        stamp->setAllAttributes({{"stampNum", 2}, {"rowSpacing", 9}}, false);
        // Built before the change with the complete record: undo restores every key.
        auto *shape = new CAttributeCommand(stamp, QVariantMap{{"stampNum", 5}});
        stack->push(shape);
        QCOMPARE(stamp->stampNum(), 5);
        QCOMPARE(shape->text(), QString("IDS_IMAGE_ADJUST_ATTRIBUTE"));
        stack->undo();
        QCOMPARE(stamp->stampNum(), 2);
        QCOMPARE(stamp->rowSpacing(), 9);

        // With both maps given, redo brings back the whole snapshot (7 and 3) and undo applies the
        // second map (2 and 9).
        stack->push(new CAttributeCommand(stamp, before, QVariantMap{{"stampNum", 2}, {"rowSpacing", 9}}));
        QCOMPARE(stamp->getAllAttributes(), before);
        stack->undo();
        QCOMPARE(stamp->stampNum(), 2);
    }

    void alignmentOfThreeObjects_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("after");
        // The boxes are all 100 x 50, so aligning left edges, centres or right edges to the first
        // box gives the same x of 0. The same holds for y in the three vertical modes.
        QTest::newRow("left") << "left" << QStringList{"0,0", "0,30", "0,70"};
        QTest::newRow("hcenter") << "hcenter" << QStringList{"0,0", "0,30", "0,70"};
        QTest::newRow("right") << "right" << QStringList{"0,0", "0,30", "0,70"};
        QTest::newRow("top") << "top" << QStringList{"0,0", "200,0", "400,0"};
        QTest::newRow("vcenter") << "vcenter" << QStringList{"0,0", "200,0", "400,0"};
        QTest::newRow("bottom") << "bottom" << QStringList{"0,0", "200,0", "400,0"};
        QTest::newRow("horizontal") << "horizontal" << QStringList{"0,0", "200,30", "400,70"};
        // The middle box goes halfway between the outer two: y = (0 + 70) / 2 = 35.
        QTest::newRow("vertical") << "vertical" << QStringList{"0,0", "200,35", "400,70"};
    }

    void alignmentOfThreeObjects()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, after);
        CVDRootObject *a = box(0, 0, 100, 50);
        CVDRootObject *b = box(150, 30, 100, 50);
        CVDRootObject *c = box(400, 70, 100, 50);
        // At x = 200 the gaps would already be equal, 100 each, and nothing would move. Starting
        // at 150 the gaps are 50 and 150, so spreading has to move the box to 200.
        if (mode != "horizontal")
            b->setPos(QPointF(200, 30), false);
        fx.page->setSelection({a, b, c});
        CObjectManager manager(&host);
        manager.alignObjects(a, mode);
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->command(0)->text(), "IDS_OBJECT_ALIGN_" + mode);
        QCOMPARE((QStringList{geometry(a), geometry(b), geometry(c)}), after);
        // One undo puts all the objects back, because an alignment is a single command however
        // many it moves.
        stack->undo();
        QCOMPARE(geometry(b), mode == "horizontal" ? QString("150,30") : QString("200,30"));
        QCOMPARE(geometry(c), QString("400,70"));
    }

    void overlappingObjectsSpreadTheirCentres()
    {
        // The selection order (0, 200, 20) differs from the order across the page, so the box at
        // 20 must be recognised as the middle one. The outer centres are 150 and 350, the middle
        // one goes to 250, and with a width of 300 its x is 100.
        CVDRootObject *a = box(0, 0, 300, 20);
        CVDRootObject *c = box(200, 0, 300, 20);
        CVDRootObject *b = box(20, 0, 300, 20);
        fx.page->setSelection({a, c, b});
        CObjectManager(&host).alignObjects(a, "horizontal");
        QCOMPARE(stack->count(), 1);
        QCOMPARE(geometry(b), QString("100,0"));
        QCOMPARE(geometry(a), QString("0,0"));
        QCOMPARE(geometry(c), QString("200,0"));
    }

    void nothingToDoPushesNothing()
    {
        CVDRootObject *a = box(0, 0, 100, 50);
        CVDRootObject *b = box(0, 80, 100, 50);
        fx.page->setSelection({a, b});
        CObjectManager manager(&host);
        manager.alignObjects(a, "left");       // already aligned
        manager.alignObjects(a, "horizontal"); // needs three
        manager.alignObjects(a, "split");
        manager.alignObjects(nullptr, "top");
        QCOMPARE(stack->count(), 0);
        // An alignment that does move something is pushed, which shows that the empty stack above
        // came from the requests and not from the setup.
        manager.alignObjects(a, "top");
        QCOMPARE(stack->count(), 1);
        QCOMPARE(geometry(b), QString("0,0"));
        CObjectManager(nullptr).alignObjects(a, "bottom");
        QCOMPARE(stack->count(), 1);
    }

    void undoingTwoAlignmentsInTurn()
    {
        CVDRootObject *a = box(0, 0, 100, 50);
        CVDRootObject *b = box(120, 90, 100, 50);
        fx.page->setSelection({a, b});
        CObjectManager manager(&host);
        manager.alignObjects(a, "left");
        manager.alignObjects(a, "top");
        QCOMPARE(geometry(b), QString("0,0"));
        // The first alignment took the box from 120,90 to 0,90 and the second to 0,0. Each undo
        // goes back one step, so each command must keep the positions from just before its own
        // move.
        stack->undo();
        QCOMPARE(geometry(b), QString("0,90"));
        stack->undo();
        QCOMPARE(geometry(b), QString("120,90"));
    }

    void shortDataBufferReadsAsZeroPoints()
    {
        CVDRootObject *a = box(30, 30, 10, 10);
        // Two bytes are too few for a point, so both positions must read as 0,0 and not as the
        // object's 30,30. The length is given explicitly because the text starts with a zero byte,
        // which would otherwise end it at once.
        a->getDataPtr() = QByteArray("\x00\x01", 2);
        CObjectAlignCommand cmd(&host, {a}, nullptr, "left");
        QCOMPARE(cmd.positions().first().first, QPointF());
        QCOMPARE(cmd.positions().first().second, QPointF());
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_canvas_commands)
#include "tst_canvas_commands.moc"
