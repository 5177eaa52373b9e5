// What the window makes of the engine's reports: selections, typed and named events,
// progress, the undo history, the image provider and the text layer's name.
#include "MainWindowFixture.h"

#include "CEngineCallLog.h"
#include "CLayerController.h"
#include "CMathObject.h"
#include "CNotifyDispatcher.h"
#include "CObjectListModel.h"
#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVdCallback.h"
#include "CVDMainWindow_p.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A sign shape that keeps the bytes of its polygon block.
class RecordingShape : public CMathObject
{
public:
    using CMathObject::CMathObject;
    // Holds the bytes of the last polygon block and stays empty until one arrives, so
    // polygonEvent() can compare it byte for byte with a block it writes itself.
    QByteArray polygonBlock;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override
    {
        // The bytes are peeked, not read: the base class below still has to read the same block,
        // and a read here would leave it a stream at its end. A QDataStream can be without a
        // device, hence the check before the peek.
        if (code == kPolygonCode && stream.device())
            polygonBlock = stream.device()->peek(stream.device()->bytesAvailable());
        return CMathObject::SetSpecialProperty(code, stream, flag);
    }
    using CMathObject::SetSpecialProperty;
};

// Stands in for the education kind, which this engine does not make.
class EducationStandIn : public RecordingShape
{
public:
    using RecordingShape::RecordingShape;
    // Answers with the education number although the object is built on the sign shape.
    int GetType() const override { return EducationType; }
    static constexpr int EducationType = ObjectType::EducationObject;
};

// Swaps in recording objects for two kinds and leaves the other kinds to CVdCallback. Both of its
// own kinds derive from RecordingShape, so the cast in polygonEvent() holds whichever of them the
// engine asks for.
class RecordingCallback : public CVdCallback
{
public:
    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override
    {
        if (type == CMathObject::kType)
            return new RecordingShape(createArg, page);
        if (type == EducationStandIn::EducationType)
            return new EducationStandIn(createArg, page);
        return CVdCallback::createObject(type, createArg, flag, page);
    }
};

// The window with the neighbouring families' steps it calls recorded.
class NotifyWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;

    // Cursor names in the order they were set. A test that checks them empties the list just
    // before the step it measures, since selecting and changing the action can set cursors too.
    QStringList cursors;
    // The answer the next painter layer request gets; typedEvents() tries both values.
    bool painterAnswer = false;

    // The base version is not called, so name and angle are written to the private data here. The
    // hover steps in objectEvents() depend on that: leaving a text has to bring back the cursor
    // noted in these two fields.
    void setCustomCursor(const QString &name, int angle) override
    {
        cursors << name;
        d->m_cursorName = name;
        d->m_cursorAngle = angle;
    }
    bool createPainterObject(bool) override { return painterAnswer; }
};

// The fill is needed because a QImage made from a size and a format starts with undefined pixels.
QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The same id names the layer row, the key in the window's object map and the objId of a preview
// request, so the tests use it for all three.
QString notifyIdOf(const CVDRootObject *obj)
{
    return CLayerController::objectId(obj);
}

// The tests share one window and one page. What a test leaves behind is taken away in cleanup(),
// so a new test can count undo steps, history rows and objects from zero. State that cleanup()
// does not touch, such as m_asyncImageProcessing, has to be put back by the test that changes it.
class TestNotify : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<NotifyWindow>> m_session;
    // The framework is given the address of this member, so it must be withdrawn before the test
    // object goes; cleanupTestCase() does that.
    RecordingCallback m_callback;
    NotifyWindow *window() const { return m_session->window.get(); }
    IVdPage *page() const { return window()->GetCurrentPage(); }
    IFramework *framework() const { return GetFramework(); }

    // Puts an object on the page and gives null when the engine makes none or the page refuses it.
    // Kind 3 is made from a filled picture of 120 by 80, so it has pixels to preview, and its
    // subtype is ignored. Adding leaves no undo step: undoHistory() finds three rows after three
    // moves.
    CVDRootObject *addObject(int type, int subtype = 0, const QPointF &pos = QPointF(10, 10))
    {
        CVDRootObject *obj = type == 3
            ? framework()->createObjectFromImage(3, filled(QSize(120, 80), Qt::darkCyan), 0, true, page())
            : framework()->createObject(type, subtype, true, page());
        if (obj && !page()->addObject(obj, pos, false, false))
            return nullptr;
        return obj;
    }

    // The changed mark of the tab in front.
    QString tabMark() const
    {
        // Without a tab list or a current tab the answer is "?", which differs from both the empty
        // mark and "*". A missing tab can therefore not pass for an unmarked one.
        CObjectListModel *tabs = window()->d->m_documentListModel;
        const int row = window()->currentDocumentIndex();
        return tabs && row >= 0 ? tabs->get(row, QStringLiteral("modify")).toString() : QStringLiteral("?");
    }

    // Takes the first argument of each recorded signal in the order of sending, so a report of two
    // keys can be compared as a list, order included.
    QStringList announced(const QSignalSpy &spy) const
    {
        QStringList keys;
        for (const QList<QVariant> &args : spy)
            keys << args.first().toString();
        return keys;
    }

private slots:
    // The callback is in place before any test makes an object; otherwise the shapes would not be
    // recording ones. The document's size is handed over by setDocInfo() before doNewDocument()
    // makes the page.
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<NotifyWindow>>(true);
        framework()->setCallback(&m_callback);
        window()->resize(1280, 800);
        window()->setDocInfo({{"docWidth", 1280}, {"docHeight", 720}, {"docRatio", 300}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(page());
    }

    // The callback is taken back first, while the session still stands, and the window goes after
    // it.
    void cleanupTestCase()
    {
        framework()->setCallback(nullptr);
        m_session.reset();
    }

    // Runs after each test, failed ones included, so a check that returned early does not leave
    // its objects, tool or log to the next test.
    void cleanup()
    {
        page()->clearSelection();
        page()->deleteObjects(page()->getObjects(), false);
        // The stack is emptied after the objects are gone, so no step is left that refers to a
        // removed object. The history model is then rebuilt from the empty stack, which lets
        // undoHistory() count its rows from 0.
        CUndoRedo::GetInstance()->clear();
        window()->updateUndoHistoryModel();
        window()->setAction(CVDMainWindow::SELECT);
        window()->d->m_focusBlurOpen = false;
        framework()->setCurrentTool(ToolCode::Select, true, nullptr);
        // Comes after the action and the tool are put back, because those steps may set cursors
        // themselves.
        window()->cursors.clear();
        window()->layerController()->clearLayer();
        CEngineCallLog::setEnabled(false);
        CEngineCallLog::clear();
    }

    // A negative type means a hidden object of that kind, so -3 is a picture whose content is not
    // shown. The key column lists the expected keys in order, separated by commas, and tail tells
    // whether the can-delete signal follows them.
    void selectionReports_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("tail");
        // Type 0: the report after the only object was deselected. Under SELECT the canvas
        // adjustments come up ("adjustcanvas") before "clicknull".
        QTest::newRow("nothing, select") << 0 << int(CVDMainWindow::SELECT) << "adjustcanvas,clicknull" << true;
        QTest::newRow("nothing, selection") << 0 << int(CVDMainWindow::SELECTION) << "selection" << true;
        // A hidden picture still counts as one selected item, but it brings up the canvas
        // adjustments instead of its own panel, and no can-delete signal comes.
        QTest::newRow("hidden image") << -3 << int(CVDMainWindow::SELECT) << "adjustcanvas" << false;
        QTest::newRow("image") << 3 << int(CVDMainWindow::SELECT) << "image" << true;
        QTest::newRow("text") << 7 << int(CVDMainWindow::SELECT) << "text" << true;
        QTest::newRow("art text") << 10211 << int(CVDMainWindow::SELECT) << "arttext" << true;
        QTest::newRow("shape") << 10310 << int(CVDMainWindow::SELECT) << "signset" << true;
        QTest::newRow("stamp stroke") << 1031 << int(CVDMainWindow::SELECT) << "phantom" << true;
        QTest::newRow("free stroke") << 1030 << int(CVDMainWindow::SELECT) << "object" << true;
    }

    void selectionReports()
    {
        QFETCH(int, type);
        QFETCH(int, action);
        QFETCH(QString, key);
        QFETCH(bool, tail);
        // Type 0 needs something to deselect, so it makes a picture as well; for -3 the sign is
        // dropped and kind 3 is made.
        CVDRootObject *obj = addObject(type == 0 ? 3 : qAbs(type));
        QVERIFY(obj);
        if (type < 0)
            obj->setShowContent(false, false, false, false);
        // The action has to be set before the selection changes, because the report of an empty
        // selection depends on it: SELECT and SELECTION give different keys for the same step.
        window()->setAction(action);
        if (type == 0)
            page()->setSelection({obj});
        // The spies are connected after the first selection of type 0, so that one is not counted
        // and the deselection alone is measured.
        QSignalSpy keys(window(), &CVDMainWindow::objectSelectionChanged);
        QSignalSpy canDelete(window(), &CVDMainWindow::selectObjCanDeleteChanged);
        QSignalSpy count(window(), &CVDMainWindow::selectionCountChanged);
        // Selecting the object first sets cursors of its own; only the empty report's count.
        window()->cursors.clear();
        if (type == 0)
            page()->clearSelection();
        else
            page()->setSelection({obj});
        QCOMPARE(announced(keys), key.split(QLatin1Char(',')));
        // The can-delete signal comes once or not at all, while the count signal below comes
        // exactly once in every row, also for the hidden picture.
        QCOMPARE(canDelete.size(), tail ? 1 : 0);
        QCOMPARE(count.size(), 1);
        QCOMPARE(window()->getSelectedItemCount(), type == 0 ? 0 : 1);
        // An empty selection under SELECT sets one cursor, "select". Under SELECTION the check is
        // on the engine's tool instead, which has to be the selection tool after the report.
        if (type == 0 && action == CVDMainWindow::SELECT)
            QCOMPARE(window()->cursors, QStringList{"select"});
        if (type == 0 && action == CVDMainWindow::SELECTION)
            QCOMPARE(framework()->getCurrentTool(), int(ToolCode::Selection));
        // Selecting also enters the object in the window's map under its id; this holds for the
        // hidden picture too.
        if (type != 0)
            QCOMPARE(window()->d->m_objectMap.value(notifyIdOf(obj)), obj);
        // The stamp stroke's attributes are filled by the selection itself; the test asks for them
        // without any further call.
        if (type == 1031)
            QVERIFY(!window()->getPhantomAttribute().isEmpty());
    }

    // Two states hold the window back from selection reports: the open focus blur and a busy page.
    // After each of them the same selection is made again or the state is lifted, to show that the
    // block does not last.
    void selectionIgnoredWhileFocusBlurOrBusy()
    {
        CVDRootObject *obj = addObject(3);
        window()->d->m_focusBlurOpen = true;
        QSignalSpy keys(window(), &CVDMainWindow::objectSelectionChanged);
        page()->setSelection({obj});
        // The page was told to select the picture, yet the window's count stays 0, because the
        // report was dropped before the window took note of it.
        QCOMPARE(window()->getSelectedItemCount(), 0);
        QVERIFY(keys.isEmpty());
        window()->d->m_focusBlurOpen = false;

        // A press on the page holds it busy until the release.
        window()->show();
        page()->clearSelection();
        CVDGraphicsView *view = window()->getCurrentCanvasView();
        // The picture lies at (10, 10) and is 120 by 80, so it ends at (130, 90) and the scene
        // point (900, 600) is clear of it. The point is mapped to the view because mouse events
        // take viewport coordinates.
        const QPoint empty = view->mapFromScene(QPointF(900, 600));
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
        QVERIFY(page()->isBusy());
        // Clearing the selection and pressing on the page may have sent keys already. They are
        // dropped so that the check covers the two calls made while the page is busy, one
        // selecting and one deselecting.
        keys.clear();
        page()->setSelection({obj});
        page()->clearSelection();
        QVERIFY(keys.isEmpty());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
        // The release may send a key of its own, so the list is emptied again before the selection
        // that has to be heard.
        keys.clear();
        page()->setSelection({obj});
        QCOMPARE(announced(keys), QStringList{"image"});
        QCOMPARE(window()->getSelectedItemCount(), 1);
        window()->hide();
    }

    // Sends engine events one after another and checks what each changes in the window: the undo
    // buttons' state, the tab mark, the flags of a layer row, the cursor and the answer of the
    // painter layer.
    void typedEvents()
    {
        // The engine's undo answers after a step.
        CVDRootObject *obj = addObject(3);
        QSignalSpy undoRedo(window(), &CVDMainWindow::undoredoStatusChanged);
        // The move is recorded as an undo step. The signal's two values say whether undo and redo
        // are possible: after the step they are true and false, and after undoing the only step on
        // the stack false and true.
        obj->setPos(QPointF(40, 40), true);
        QVERIFY(!undoRedo.isEmpty());
        QCOMPARE(undoRedo.last(), (QList<QVariant>{true, false}));
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(undoRedo.last(), (QList<QVariant>{false, true}));

        // The tab's changed mark is the document's own flag.
        framework()->getCurrentDocument()->setModified(false);
        QCOMPARE(tabMark(), QString());
        framework()->getCurrentDocument()->setModified(true);
        QCOMPARE(tabMark(), QStringLiteral("*"));

        // The row's locked and shown flags.
        CLayerController *layers = window()->layerController();
        // The object becomes row 0 of the layer list; the checks below read the flags from that
        // row.
        layers->addLayerItem(0, obj, 0, QString(), false, false);
        // The engine reports the flags of an undo and a redo (the first change is the caller's).
        CUndoRedo *stack = CUndoRedo::GetInstance();
        // The lock itself is not what is tested. Undo takes it off and redo sets it again, and the
        // row has to end up locked through the engine's reports alone.
        obj->setLocked(true, true, false);
        stack->undo();
        stack->redo();
        QVERIFY(layers->getLayerLocked(0));
        obj->setShowContent(false, true, false, true);
        // Here the flag is checked on both ways: undoing the hiding shows the row again, and
        // redoing it hides the row.
        stack->undo();
        QCOMPARE(layers->getModel()->get(0, "obj_show").toBool(), true);
        stack->redo();
        QCOMPARE(layers->getModel()->get(0, "obj_show").toBool(), false);

        // The Bezier pen's cursors by number; 9 and -1 set none.
        for (int cursor = -1; cursor <= 9; ++cursor)
            CNotifyDispatcher::bezierCursorChanged(cursor);
        // The place in the list is the cursor number, from 0 for "bezier_pen_create" to 8 for
        // "bezier_pen_close". Eleven numbers are sent and nine names arrive, which shows that the
        // two outer ones are passed over without a cursor.
        QCOMPARE(window()->cursors,
                 (QStringList{"bezier_pen_create", "bezier_pen_normal", "bezier_pen_drag_1", "bezier_pen_drag_2",
                              "bezier_pen_drag_line", "bezier_pen_add", "bezier_pen_delete", "bezier_pen_arrow",
                              "bezier_pen_close"}));

        // The painter layer's answer reaches the engine.
        window()->painterAnswer = false;
        // Both answers are tried, since a fixed reply would pass one of the two checks.
        QCOMPARE(CNotifyDispatcher::painterLayerRequested(), false);
        window()->painterAnswer = true;
        QCOMPARE(CNotifyDispatcher::painterLayerRequested(), true);
    }

    // Place 1 puts an object on top and place 2 at the bottom, as the checks show. The page lists
    // its objects from the lowest to the topmost, so the picture added last stands last.
    void zOrderAndMovable()
    {
        CVDRootObject *bottom = addObject(3);
        CVDRootObject *top = addObject(3, 0, QPointF(50, 50));
        CUndoRedo *stack = CUndoRedo::GetInstance();
        const int before = stack->count();
        // The picture is on top already, so place 1 adds no step to the undo stack and leaves the
        // order alone.
        window()->SetObjectZOrder(nullptr, top, 1);
        QCOMPARE(stack->count(), before);
        QCOMPARE(page()->getObjects(), (QList<CVDRootObject *>{bottom, top}));
        window()->SetObjectZOrder(nullptr, top, 2);
        QCOMPARE(stack->count(), before + 1);
        QCOMPARE(page()->getObjects(), (QList<CVDRootObject *>{top, bottom}));
        // A place the window does not know changes nothing, not even the row's selection.
        CLayerController *layers = window()->layerController();
        layers->addLayerItem(0, top, 0, QString(), false, false);
        const int row = layers->getIndexByObjId(notifyIdOf(top));
        // The row is deselected first, because a call that selected it again would otherwise go
        // unnoticed.
        layers->setLayerSelected(row, false);
        window()->SetObjectZOrder(nullptr, top, 7);
        QVERIFY(!layers->getLayerSelected(row));
        QCOMPARE(page()->getObjects(), (QList<CVDRootObject *>{top, bottom}));

        // The call is a toggle. On an object without the parameter the first call gives false, so
        // an unset parameter counts as movable, and the second gives true.
        window()->UpdateObjectMovable(nullptr, bottom);
        QCOMPARE(bottom->getOtherParams(QStringLiteral("movable")), QVariant(false));
        window()->UpdateObjectMovable(nullptr, bottom);
        QCOMPARE(bottom->getOtherParams(QStringLiteral("movable")), QVariant(true));
    }

    // A drawn polygon has to become one shape on the page, placed at the corner of the polygon's
    // area, with a red pen of width 5 and the polygon block written out below.
    void polygonEvent()
    {
        CNotifyDispatcher::polygonDrawn(QPolygon({QPoint(40, 100), QPoint(100, 20), QPoint(160, 100)}), 0.0);
        QCOMPARE(page()->getObjects().size(), 1);
        auto *shape = dynamic_cast<RecordingShape *>(page()->getObjects().first());
        QVERIFY(shape);
        // The bounds come from the filled region, not from the polygon. QPolygon::boundingRect()
        // counts the last point in and would give 121 by 81 for these points, which need not match
        // the region's rectangle.
        const QRect bounds = QRegion(QPolygon({QPoint(40, 100), QPoint(100, 20), QPoint(160, 100)}), Qt::OddEvenFill)
                                 .boundingRect();
        QCOMPARE(shape->getPos(), QPointF(bounds.topLeft()));
        QCOMPARE(shape->getMyPen().color(), QColor(Qt::red));
        QCOMPARE(shape->getMyPen().width(), 5);
        QByteArray reference;
        QDataStream out(&reference, QIODevice::WriteOnly);
        // Order and types matter because the blocks are compared as bytes: a qint32 takes four
        // bytes and a double eight, so a changed type shifts all that follows. The 3 before the
        // loop matches the number of points written after it.
        out << qint32(2) << QPointF(0, 0) << QPointF(bounds.width(), bounds.height()) << 0.0 << qint32(50)
            << qint32(3);
        // The points are stored relative to the top left corner of the bounds. With a corner at
        // (40, 20), the point (100, 20) would be written as (60, 0).
        for (const QPoint &p : {QPoint(40, 100), QPoint(100, 20), QPoint(160, 100)})
            out << QPointF(p - bounds.topLeft());
        out << false;
        QCOMPARE(shape->polygonBlock, reference);
    }

    // The engine's object events arrive as typed calls, each logged on its way; besides the
    // end of text editing, none of them ends the editing of the picture in front.
    void objectEvents()
    {
        // Logging is switched on before the first event, since the check at the end looks for all
        // of the calls; cleanup() switches it off and empties the log.
        CEngineCallLog::setEnabled(true);
        CVDRootObject *text = addObject(7);
        CNotifyDispatcher::textEditingChanged(text, true);
        // The shortcuts are off from the start of text editing until its end is reported.
        QVERIFY(!window()->d->m_shortcutEnabled);
        CNotifyDispatcher::textEditingChanged(text, false);
        QVERIFY(window()->d->m_shortcutEnabled);
        CNotifyDispatcher::textEditFinished(text);

        CVDRootObject *image = addObject(3);
        page()->setSelection({image});
        // The picture goes into editing after the text events above, because the end of text
        // editing is the one event that may end it. From here on the events must leave it alone.
        page()->setEditingObject(image, false);
        QSignalSpy textRecord(window(), &CVDMainWindow::updateTextAttribute);
        CNotifyDispatcher::textSelectionChanged(text, 2, 5);
        // The cursor places 2 and 5 arrive as start and end in the text record, with one signal
        // for the pair.
        QCOMPARE(textRecord.size(), 1);
        QCOMPARE(window()->getTextAttribute().value("textcursor_start"), QVariant(2));
        QCOMPARE(window()->getTextAttribute().value("textcursor_end"), QVariant(5));

        // Over the text the typing cursor of its direction; leaving gives the cursor back.
        window()->setCustomCursor(QStringLiteral("select"), 90);
        window()->cursors.clear();
        CNotifyDispatcher::textHover(text, true, false);
        CNotifyDispatcher::textHover(text, false, false);
        CNotifyDispatcher::textHover(text, true, true);
        // The last argument of textHover() picks the cursor: false gives the vertical one, true
        // the horizontal one. The "select" in the middle is the cursor noted before the text was
        // entered.
        QCOMPARE(window()->cursors, (QStringList{"text-vertical-in", "select", "text-horizontal-in"}));
        CNotifyDispatcher::textHover(text, false, true);
        QCOMPARE(window()->d->m_cursorAngle, 90);

        QSignalSpy info(window(), &CVDMainWindow::selectionInfoChanged);
        CNotifyDispatcher::selectionInfoChanged({{"pixels", 42}, {"size", "6x7"}});
        QCOMPARE(info.size(), 1);
        QCOMPARE(window()->getSelectionInfo().value("pixels"), QVariant(42));
        QCOMPARE(window()->getSelectionInfo().value("size"), QVariant("6x7"));

        // The picture made from the selection gets its layer row.
        CVDRootObject *copy = addObject(3, 0, QPointF(30, 30));
        CLayerController *layers = window()->layerController();
        // The rows are cleared first, so the row found below can only come from the report.
        layers->clearLayer();
        CNotifyDispatcher::selectionCopiedToImage(copy);
        QVERIFY(layers->getIndexByObjId(notifyIdOf(copy)) >= 0);

        CNotifyDispatcher::cloneSourceMissing();
        QCOMPARE(MessageBoxes::lastRaised().icon, int(CVDMsgBox::IconWarning));
        QVERIFY(MessageBoxes::lastRaised().text.contains("clone brush"));
        // The box is closed here so that it does not stay open for the following tests.
        MessageBoxes::dismissAll();

        // The picture must still be in editing after the selection, hover, info, copy and clone
        // events sent since it was put there.
        QCOMPARE(page()->getEditingObject(), image);
        const QString log = CEngineCallLog::lines().join('\n');
        // The opening bracket is part of the search text, so a longer name that begins the same
        // way is no match. The name also serves as the failure message and tells which call is
        // missing.
        for (const char *call : {"onTextEditingChanged", "onTextEditFinished", "onTextSelectionChanged", "onTextHover",
                                 "onSelectionInfoChanged", "onSelectionCopiedToImage", "onCloneSourceMissing"})
            QVERIFY2(log.contains(QStringLiteral("IFrameworkNotify.%1(").arg(QLatin1String(call))), call);
        // Editing ends before cleanup() deletes the picture.
        page()->setEditingObject(nullptr, false);
    }

    // The row starts out as "Layer" and the object's own name is "Text object". An expected
    // "Layer" therefore means that the row was left alone, while "Text object" means that the text
    // was empty and the object's name took its place.
    void textLayerName_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << 7 << "Hello" << false << false << "Hello";
        QTest::newRow("emptied text") << 7 << "" << false << false << "Text object";
        QTest::newRow("named by hand") << 7 << "Hello" << true << false << "Layer";
        QTest::newRow("still editing") << 7 << "Hello" << false << true << "Layer";
        QTest::newRow("art text") << 10211 << "Hello" << false << false << "Layer";
    }

    void textLayerName()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, byHand);
        QFETCH(bool, editing);
        QFETCH(QString, expected);
        CVDRootObject *obj = addObject(type);
        obj->setAllAttributes({{"text", text}}, false);
        obj->setOtherParams(QStringLiteral("object_name"), QStringLiteral("Text object"));
        // This mark stands for a name the user typed. With it set, the end of editing must not
        // replace the row's name by the text.
        if (byHand)
            obj->setOtherParams(QStringLiteral("TEXT_LAYERNAME_MANUALCHANGED_KEY"), true);
        CLayerController *layers = window()->layerController();
        layers->addLayerItem(0, obj, 0, QString(), false, false);
        layers->setLayerName(notifyIdOf(obj), QStringLiteral("Layer"));
        // The event carries the editing state of the data row: false is the end of editing, when
        // the name may follow the text, and true means that editing is still going on.
        CNotifyDispatcher::textEditingChanged(obj, editing);
        QCOMPARE(layers->getModel()->get(0, "name").toString(), expected);
    }

    // The second argument is the phase: 0 starts, 1 reports a percentage and 2 finishes. A
    // percentage below the highest one so far is dropped, and both a start and a finish set that
    // mark back.
    void progressHighWaterMark()
    {
        window()->d->m_asyncImageProcessing = false;
        QSignalSpy progress(window(), &CVDMainWindow::notifyImageProcessProgress);
        for (int percent : {10, 5, 30})
            window()->notifyProgressChanged(percent, 1);
        // Of 10, 5 and 30 the 5 is dropped, which leaves two signals.
        QCOMPARE(progress.size(), 2);
        QSignalSpy finished(window(), &CVDMainWindow::notifyImageProcessFinished);
        window()->notifyProgressChanged(0, 2);
        QCOMPARE(finished.size(), 1);
        // The mark stood at 30 before the finish, so 5 gets through only because the finish set it
        // back.
        window()->notifyProgressChanged(5, 1);
        QCOMPARE(progress.last().first().toInt(), 5);

        window()->show();
        // A start with the progress dialog resets the mark too.
        window()->notifyProgressChanged(0, 0);
        QVERIFY(window()->d->m_dialogMap.contains(QStringLiteral("VdProgressDialog.qml")));
        // The mark was at 5 from the step above; without the reset by the start, 3 would be
        // dropped.
        window()->notifyProgressChanged(3, 1);
        QCOMPARE(progress.last().first().toInt(), 3);
        // No finish is sent for this run, so the dialog is closed by hand before the second kind
        // of start is tried.
        window()->closeDialog(QStringLiteral("VdProgressDialog.qml"));
        // With this flag set, a start opens the progress bar instead of the dialog, and the finish
        // closes the bar again.
        window()->d->m_asyncImageProcessing = true;
        window()->notifyProgressChanged(0, 0);
        QVERIFY(window()->d->m_dialogMap.contains(QStringLiteral("VdProgressBar.qml")));
        window()->notifyProgressChanged(0, 2);
        QVERIFY(!window()->d->m_dialogMap.contains(QStringLiteral("VdProgressBar.qml")));
        // Put back here because cleanup() does not reset this flag.
        window()->d->m_asyncImageProcessing = false;
        window()->hide();
    }

    // The history list shows one row for each undo step, oldest first, with a flag for done or
    // undone. The test follows the list through moves, undos, a new step on top of undone ones,
    // jumps and a rebuild.
    void undoHistory()
    {
        CObjectListModel *history = window()->d->m_historyListModel;
        CVDRootObject *obj = addObject(3);
        // Reads the flags by row, so the result shows the length of the list as well as the state
        // of each step.
        const auto done = [history] {
            QList<bool> flags;
            for (int row = 0; row < history->length(); ++row)
                flags << history->get(row, "action_done").toBool();
            return flags;
        };
        for (int x : {20, 30, 40})
            obj->setPos(QPointF(x, x), true);
        QCOMPARE(done(), (QList<bool>{true, true, true}));
        // The index counts from 1 while the rows count from 0: row 2 carries index 3.
        QCOMPARE(history->get(2, "action_index").toInt(), 3);
        CUndoRedo *stack = CUndoRedo::GetInstance();
        IDocument *document = framework()->getCurrentDocument();
        // The flag is taken off so that the check below can show that undoing counts as a change
        // to the document.
        document->setModified(false);
        stack->undo();
        stack->undo();
        QCOMPARE(done(), (QList<bool>{true, false, false}));
        QVERIFY(document->isModified());
        QCOMPARE(tabMark(), QStringLiteral("*"));
        // A new step drops the undone ones. One done step was left, so the list shrinks from three
        // rows to two, and the new row takes index 2.
        obj->setPos(QPointF(70, 70), true);
        QCOMPARE(done(), (QList<bool>{true, true}));
        QCOMPARE(history->get(1, "action_index").toInt(), 2);

        // Jumps: down to 0 and up again.
        window()->undoRedoToIndex(true, 0);
        QCOMPARE(done(), (QList<bool>{false, false}));
        // With no step done the picture is back at (10, 10), where addObject() put it; after the
        // jump to 2 it stands at (70, 70), the target of the last step.
        QCOMPARE(obj->getPos(), QPointF(10, 10));
        window()->undoRedoToIndex(false, 2);
        QCOMPARE(done(), (QList<bool>{true, true}));
        QCOMPARE(obj->getPos(), QPointF(70, 70));
        // The history's notice marks no row of its own: the mark stays the document's flag.
        document->setModified(false);
        window()->notifyUndoRedoChanged(UndoHistory::Redone, 0, 0);
        QCOMPARE(done(), (QList<bool>{true, true}));
        QCOMPARE(tabMark(), QString());

        // The rebuild follows the stack and moves the current row.
        stack->undo();
        // The rows are removed by hand, so whatever the checks below find was put there by the
        // rebuild.
        history->clear();
        QSignalSpy current(window(), &CVDMainWindow::notifySwitchDocUpHistorySelect);
        window()->updateUndoHistoryModel();
        QCOMPARE(done(), (QList<bool>{true, false}));
        // One of the two steps is done, and the signal for the current row carries 1.
        QCOMPARE(current.last().first().toInt(), 1);
    }

    // Walks through the ids the image provider knows: object previews, Base64 data, the mask, the
    // portrait frames and the layer snapshot. Objects that cannot be found give a transparent tile
    // of one pixel, while the other failed requests give a null image.
    void providers()
    {
        // A row asking for an object that is not there gets an empty tile, which the page
        // shows as nothing, not a null picture it reports.
        const auto emptyTile = [](const QImage &tile) {
            return tile.size() == QSize(1, 1) && qAlpha(tile.pixel(0, 0)) == 0;
        };
        QVERIFY(emptyTile(window()->requestImage(QStringLiteral("objectList?objId=0"), nullptr, QSize())));
        CVDRootObject *image = addObject(3);
        page()->setSelection({image});
        const QString imageId = QStringLiteral("objectList?objId=") + notifyIdOf(image) + QStringLiteral("&prviewId=4");
        // The picture is 120 by 80, yet its preview is a square of 100 by 100.
        QCOMPARE(window()->requestImage(imageId, nullptr, QSize()).size(), QSize(100, 100));

        CVDRootObject *stroke = addObject(1020);
        QVERIFY(stroke);
        // The stroke is far wider than the preview box. Its preview has to fit into 100 by 100 and
        // reach that size on one side at least; with the ratio kept, 1000 by 300 would become 100
        // by 30.
        stroke->setSize(QSizeF(1000, 300), false, false);
        page()->setSelection({stroke});
        const QImage strokePreview = window()->requestImage(
            QStringLiteral("objectList?objId=") + notifyIdOf(stroke), nullptr, QSize());
        QVERIFY(!strokePreview.isNull());
        QVERIFY(strokePreview.width() <= 100 && strokePreview.height() <= 100);
        QVERIFY(strokePreview.width() == 100 || strokePreview.height() == 100);

        // Selected and then deleted: the id names nothing.
        page()->deleteObject(stroke, false);
        QVERIFY(emptyTile(
            window()->requestImage(QStringLiteral("objectList?objId=") + notifyIdOf(stroke), nullptr, QSize())));

        // Base64 with its padding, which the query split cuts off.
        QImage small;
        QByteArray base64;
        // The width grows until the PNG's length is no multiple of three, because only then does
        // Base64 end in "=". The text starts empty, so the loop runs at least once.
        for (int width = 7; !base64.endsWith('='); ++width) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // Comparing two images takes their format into account, so this one and the decoded
            // one are both brought to RGB32.
            small = filled(QSize(width, 5), Qt::red).convertToFormat(QImage::Format_RGB32);
            small.save(&buffer, "PNG");
            base64 = png.toBase64();
        }
        QCOMPARE(window()->requestImage(QStringLiteral("base64?data=") + QString::fromLatin1(base64), nullptr, QSize())
                     .convertToFormat(QImage::Format_RGB32),
                 small);
        QCOMPARE(window()->requestImage(QStringLiteral("base64?data=!!notbase64"), nullptr, QSize()), QImage());

        page()->setSelection({image});
        const QImage mask = window()->requestImage(QStringLiteral("masksetup"), nullptr, QSize());
        QCOMPARE(mask.depth(), 8);
        QVERIFY(mask.isGrayscale());
        // The mask handed out is also kept in the window, pixel for pixel the same.
        QCOMPARE(window()->d->m_maskSetupImage, mask);

        // The two frames differ in size, so 4 by 4 proves that index 1 is the second frame. Index
        // 2 lies past the end and gives a null image.
        window()->d->m_portraitExportFrames = {filled(QSize(3, 3), Qt::blue), filled(QSize(4, 4), Qt::green)};
        QCOMPARE(window()->requestImage(QStringLiteral("portraitexport?index=1"), nullptr, QSize()).size(), QSize(4, 4));
        QCOMPARE(window()->requestImage(QStringLiteral("portraitexport?index=2"), nullptr, QSize()), QImage());
        window()->d->m_portraitExportFrames.clear();
        QCOMPARE(window()->requestImage(QStringLiteral("layersnapshot"), nullptr, QSize()), QImage());
        // The same provider gives no pixmap for this id; the previews come as images.
        QVERIFY(window()->requestPixmap(QStringLiteral("objectList"), nullptr, QSize()).isNull());
    }

    // A file may be named by its URL or by its plain path, and a provider address is answered as
    // well. What cannot be read gives a null image.
    void anyImageReadsFilesWithinBounds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.png"));
        QVERIFY(filled(QSize(9, 6), Qt::yellow).save(path));
        QCOMPARE(window()->requestAnyImage(QUrl::fromLocalFile(path).toString()).size(), QSize(9, 6));
        QCOMPARE(window()->requestAnyImage(path).size(), QSize(9, 6));
        QCOMPARE(window()->requestAnyImage(dir.filePath(QStringLiteral("missing.png"))), QImage());

        const QString huge = TestHelpers::dataDir() + QStringLiteral("/hostile/huge-declared.png");
        // Checked first because a missing file gives a null image too, and the comparison below
        // would then pass without the picture having been tried.
        QVERIFY(QFile::exists(huge));
        QCOMPARE(window()->requestAnyImage(QUrl::fromLocalFile(huge).toString()), QImage());

        CVDRootObject *image = addObject(3);
        page()->setSelection({image});
        // The address leads to the object preview, hence 100 by 100 and not the picture's 120 by
        // 80.
        QCOMPARE(window()->requestAnyImage(QStringLiteral("image://CodeImg/objectList?objId=") + notifyIdOf(image)).size(),
                 QSize(100, 100));
    }

    // Loads a preview through a QML Image, as a page would, where the other tests call the
    // provider directly.
    void realWindowPreviewAndHistory()
    {
        CVDRootObject *obj = addObject(3);
        QSignalSpy keys(window(), &CVDMainWindow::objectSelectionChanged);
        page()->setSelection({obj});
        QCOMPARE(announced(keys), QStringList{"image"});

        // The window's own QML engine is used, because an image provider is known only to the
        // engine it was added to.
        QQmlComponent component(window()->quickWidget()->engine());
        component.setData(QByteArray("import QtQuick 2.15\nImage { source: \"image://CodeImg/objectList?objId=")
                              + notifyIdOf(obj).toLatin1() + QByteArray("&prviewId=1\" }"),
                          QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        // The status is polled, since the picture may arrive after create() has returned.
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        // An Image without a set size takes its implicit size from the loaded picture, so this is
        // the size of the preview itself.
        QCOMPARE(image->property("implicitWidth").toInt(), 100);
        QCOMPARE(image->property("implicitHeight").toInt(), 100);

        CObjectListModel *history = window()->d->m_historyListModel;
        // The number of rows before the move is also the number of the row the move adds, which
        // the later checks use.
        const int rows = history->length();
        obj->setPos(QPointF(300, 200), true);
        QCOMPARE(history->length(), rows + 1);
        QCOMPARE(history->get(rows, "action_done").toBool(), true);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(history->get(rows, "action_done").toBool(), false);
    }

    // The window keeps plain pointers to objects, and they have to be cleared when the page
    // deletes the object, or they would point at freed memory.
    void removalClearsRawPointers()
    {
        CVDRootObject *obj = addObject(3);
        page()->setSelection({obj});
        QCOMPARE(window()->d->m_currentObject, obj);
        // Set by hand so that there is a pointer to clear, whatever the selection itself notes
        // here.
        window()->d->m_lastSelectedItem = obj;
        window()->d->m_pageIndex = 3; // picture browsing: the rows stay, the pointers still go
        page()->deleteObject(obj, false);
        // Put back before the checks, because a failing QCOMPARE returns from the test at once.
        window()->d->m_pageIndex = 1;
        QCOMPARE(window()->d->m_currentObject, nullptr);
        QCOMPARE(window()->d->m_lastSelectedItem, nullptr);
        QVERIFY(!window()->d->m_objectMap.contains(notifyIdOf(obj)));
    }
};

} // namespace

// The test class is declared in a .cpp file, so the moc output for it has to be included below;
// without it the class would lack its meta-object code.
QTEST_MAIN(TestNotify)
#include "tst_notifications.moc"
