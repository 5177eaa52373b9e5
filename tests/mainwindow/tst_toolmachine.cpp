// The tool-mode machine over the real engine: actions and tool codes, canvas cursors,
// the tool checks with their messages, the switch helpers, the adjust-pen list, the load
// callbacks, the selection queries and undo.
#include "EngineCodes.h"
#include "CVDMainWindow_p.h"
#include "MainWindowFixture.h"

#include "CBaseObject.h"
#include "CEngineCallLog.h"
#include "CLayerController.h"
#include "CObjectData.h"
#include "CObjectListModel.h"
#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "MessageBoxes.h"
#include "CVDTranslator.h"
#include "CVdCallback.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ToolTable.h"

#include <QApplication>
#include <QLabel>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the after-load handling the load callbacks run.
class ToolWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;

    // One entry per handled load, with the five arguments joined by spaces. The flags print as 1
    // or 0, so a failed load of /tmp/a.png with true, false and 7 reads "0 /tmp/a.png 1 0 7".
    QStringList afterLoad;
    void handle_for_afterLoadImage(bool ok, const QString &path, bool a, bool b, int c) override
    {
        afterLoad << QStringLiteral("%1 %2 %3 %4 %5").arg(ok).arg(path).arg(a).arg(b).arg(c);
    }
};

// The handles an object has switched off.
struct CBaseObjectPeek : CBaseObject {
    // Returns a copy of the set, so a result taken before a change does not follow it.
    static QSet<int> disabled(CVDRootObject *object)
    {
        // C++ lets a derived class form a pointer to a protected member only through its own name.
        // The pointer can then be applied to the plain CBaseObject that fromRoot returns, so the
        // object need not be a CBaseObjectPeek.
        constexpr auto handles = &CBaseObjectPeek::m_disabledHandles;
        return CBaseObject::fromRoot(object)->*handles;
    }
};

// Expected messages are looked up by id when they are needed, so the comparisons do not depend on
// the language in use. The fallback is the text passed along with the id.
QString toolText(const char *id, const char *fallback)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

// These texts are the fallbacks handed to toolText. They are not compared with a message directly,
// because a translation may replace them.
const char *const SelectObject = "Please select an object first.";
const char *const OneLayer = "This tool works on one layer at a time. Please select a single layer.";
const char *const Adjustment = "This tool cannot be used on an adjustment or fill layer.";
const char *const FillLayer = "This tool cannot be used on a fill layer. Convert the layer into an image?";
const char *const ToolUnselected = "This function requires an image object to be selected, please confirm.";
const char *const Locked = "The selected layer is locked.";

// One window serves all the cases, while init opens a new document for each and cleanup closes it.
// Whatever a case changes outside its document, such as the framework's tool, the view's painter
// object or a flag on the window, lasts into the next case unless init or the case itself sets it
// back.
class TestToolModes : public QObject
{
    Q_OBJECT

    std::unique_ptr<CVdCallback> m_callback;
    // Owns the window. The accessors below hand out borrowed pointers, and page() asks the window
    // again on each call because the current page changes with every init.
    std::unique_ptr<BasicWindowSession<ToolWindow>> m_session;
    ToolWindow *window() const { return m_session->window.get(); }
    IVdPage *page() const { return window()->GetCurrentPage(); }

    // A picture on the current page, optionally with its layer row.
    CVDRootObject *addPicture(bool withRow = true, const QColor &colour = Qt::red)
    {
        CVDRootObject *object = placePicture(page(), solidPicture(QSize(40, 30), colour), QPointF(10, 10), false, -1);
        if (withRow)
            addRow(object);
        return object;
    }

    // Appends the row at the end, using the current count as its index, and enters the object in
    // the window's map under the same id. Both are filled here because no engine event does it for
    // a picture placed directly on the page.
    void addRow(CVDRootObject *object)
    {
        CLayerController *layers = window()->d->m_layerController;
        layers->addLayerItem(layers->getCount(), object, 0, QString(), false, false);
        window()->d->m_objectMap.insert(CLayerController::objectId(object), object);
    }

    // The row index is found through the object id and used unchecked, so addRow must have run for
    // the object first. No page call is made here, which lets a case keep the canvas selection and
    // the main row on different objects.
    void makeMainRow(CVDRootObject *object)
    {
        CLayerController *layers = window()->d->m_layerController;
        const int row = layers->getIndexByObjId(CLayerController::objectId(object));
        layers->setLayerSelected(row, true);
        layers->setLayerMain(row, true);
    }

    // Gives the pixels, so two cursors built separately can be compared by their picture and not
    // by the identity of their pixmaps.
    QImage cursorImage(const QCursor &cursor) { return cursor.pixmap().toImage(); }

    // The pad check's answer as QML receives it: the callback's value.result.
    QVariant padAnswer(const QString &tool)
    {
        // The engine is declared before the receiver and the script values, so it is destroyed
        // after them.
        QQmlEngine engine;
        QObject receiver;
        // Gives the receiver a QML context, from which qmlEngine(&receiver) can find this engine,
        // as it would for an object created from QML.
        QQmlEngine::setContextForObject(&receiver, engine.rootContext());
        // The script object carries the answer back to C++. The outer function is called once with
        // it and returns the real callback, which keeps it in its closure and writes v.result to
        // its value property.
        QJSValue store = engine.newObject();
        QJSValue callback =
            engine.evaluate(QStringLiteral("(function(store) { return function(v) { store.value = v.result } })"))
                .call({store});
        // The answer is read as soon as this call returns, so the callback has to run inside it.
        // If it does not, the property stays undefined and the returned variant is no bool, which
        // toolChecks tests for.
        window()->adjustLayerWhetherSupportToolsPad(tool, &receiver, callback);
        return store.property(QStringLiteral("value")).toVariant();
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<BasicWindowSession<ToolWindow>>(true);
        // The application's object kinds, as start-up registers them.
        m_callback = std::make_unique<CVdCallback>();
        // The framework gets a bare pointer while m_callback keeps the ownership, so
        // cleanupTestCase has to take the pointer back before the object goes.
        GetFramework()->setCallback(m_callback.get());
        window()->resize(1280, 800);
    }

    // Brings the shared window to a known start: an 800 by 600 document, no layer rows, SELECT as
    // both the current and the recorded action, and zoom 1. The call log is cleared last, so it
    // starts without the calls made by this set-up.
    void init()
    {
        window()->setDocInfo({{"docWidth", 800}, {"docHeight", 600}, {"docRatio", 72}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(page());
        // Rows are added by the cases themselves through addRow, so the list has to start empty.
        window()->d->m_layerController->clearLayer();
        window()->setAction(CVDMainWindow::SELECT);
        // Stores SELECT as the action that resetRecordMode and a refused tool return to. It must
        // follow setAction, since it records whatever action is current.
        window()->recordCurentMode();
        GetFramework()->setViewZoom(1.0f, false, false);
        CEngineCallLog::clear();
        CEngineCallLog::setEnabled(true);
    }

    // Runs after failed cases too. The selection is cleared while the page still exists, and the
    // local Answerer stays in scope through closeDocument so that a question raised by closing is
    // answered with No.
    void cleanup()
    {
        CEngineCallLog::setEnabled(false);
        page()->clearSelection();
        // Each case opens a document; close it so the open-document limit is never reached.
        MessageBoxes::Answerer boxes(CVDMsgBox::ResultNo);
        // The document opened by init is taken to be the last view, hence the index size - 1. A
        // case that opened a further document would have to close it itself.
        window()->closeDocument(window()->d->m_viewList.size() - 1, false);
    }

    void cleanupTestCase()
    {
        // Must come before the session is reset, so the framework no longer holds the callback
        // while the window is torn down.
        GetFramework()->setCallback(nullptr);
        m_session.reset();
    }

    // ---- Actions -------------------------------------------------------------------------

    // The top bar picks its options bar by the tool table's one key.
    void toolTableNamesEachToolsOptionsBar_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("optionBar");
        QTest::addColumn<int>("engineCode");
        QTest::newRow("brush") << int(CVDMainWindow::NEWGRAFFITI) << "painter" << int(ToolCode::Brush);
        QTest::newRow("eraser") << int(CVDMainWindow::ERASEBRUSH) << "painter" << int(ToolCode::Eraser);
        QTest::newRow("pen") << int(CVDMainWindow::GRAFFITI) << "pen" << int(ToolCode::Pen);
        QTest::newRow("sign") << int(CVDMainWindow::SIGN) << "sign" << int(ToolCode::Sign);
        QTest::newRow("bezier pen") << int(CVDMainWindow::BEZIER_PEN) << "sign" << int(ToolCode::BezierPen);
        QTest::newRow("shape") << int(CVDMainWindow::SHAPE) << "shape" << int(ToolCode::Shape);
        QTest::newRow("text") << int(CVDMainWindow::TEXT) << "text" << int(ToolCode::Text);
        // The bucket has its own action and options bar but the Selection tool's engine code, so
        // an engine code does not identify a row.
        QTest::newRow("bucket") << int(CVDMainWindow::BUCKETPEN) << "bucket" << int(ToolCode::Selection);
        QTest::newRow("select keeps the object's bar") << int(CVDMainWindow::SELECT) << "" << int(ToolCode::Select);
        // An action without a row is expected to give a map without these keys. The lookups then
        // fall back to an empty string and to 0, which are the values expected here.
        QTest::newRow("no row") << int(CVDMainWindow::TEXT_FILE_NAME) << "" << 0;
    }
    void toolTableNamesEachToolsOptionsBar()
    {
        QFETCH(int, action);
        QFETCH(QString, optionBar);
        QFETCH(int, engineCode);
        const QVariantMap row = window()->toolRow(action);
        QCOMPARE(row.value(QStringLiteral("optionBar")).toString(), optionBar);
        QCOMPARE(row.value(QStringLiteral("engineCode"), 0).toInt(), engineCode);
    }

    // Lookups by action or by check name are unambiguous only while both are unique. The check
    // name is also the failure message, so a duplicate is reported by name.
    void toolTableHasOneRowPerActionAndCheckName()
    {
        QSet<int> actions;
        QSet<QString> names;
        for (const ToolTable::Row &row : ToolTable::rows()) {
            QVERIFY2(!actions.contains(row.action), row.checkName);
            QVERIFY2(!names.contains(QLatin1String(row.checkName)), row.checkName);
            actions.insert(row.action);
            names.insert(QLatin1String(row.checkName));
            // Compares addresses, not contents: the lookup has to return the very row stored in
            // the table, so a copy with equal fields would fail.
            QCOMPARE(ToolTable::byCheckName(QLatin1String(row.checkName)), &row);
        }
    }

    void resetRightAfterStartRestoresSelect()
    {
        // No record was made since the window began: the recorded action is SELECT.
        window()->setAction(CVDMainWindow::TEXT);
        // Setting TEXT did not touch the record. SELECT was recorded by init, so that is the
        // action that comes back.
        window()->resetRecordMode();
        QCOMPARE(window()->getAction(), int(CVDMainWindow::SELECT));
    }

    // Covers two rules. Setting the action that is already current sends no second signal, and a
    // tool that cannot start puts back the recorded action, not the one just before it.
    void refusedDeformFallsBackToTheRecordedAction()
    {
        QSignalSpy changed(window(), &CVDMainWindow::leftToolBarChanged);
        window()->setAction(CVDMainWindow::TEXT);
        window()->setAction(CVDMainWindow::TEXT);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toInt(), int(CVDMainWindow::TEXT));

        // From here the record is TEXT while the current action becomes DEFORM. With nothing
        // selected the deform tool answers false, shows one message and leaves TEXT as the action.
        window()->recordCurentMode();
        window()->setAction(CVDMainWindow::DEFORM);
        MessageBoxes::Answerer boxes;
        QVERIFY(!window()->doSelectDeformTool(QStringLiteral("deform")));
        QCOMPARE(window()->getAction(), int(CVDMainWindow::TEXT));
        QCOMPARE(boxes.texts, QStringList{toolText("IDS_MSGINFO_SELECTOBJECT_WARNING", SelectObject)});
    }

    void selectWithNothingSelectedShowsTheCanvasSettings()
    {
        QSignalSpy modes(window(), &CVDMainWindow::objectSelectionChanged);
        QSignalSpy tools(window(), &CVDMainWindow::notifySelectTool);
        // An empty selection sends the mode "adjustcanvas", announces the select tool once and
        // sets tool 91 in the engine.
        window()->doSelect();
        QCOMPARE(modes.size(), 1);
        QCOMPARE(modes.first().first().toString(), QStringLiteral("adjustcanvas"));
        QCOMPARE(tools.size(), 1);
        QVERIFY(CEngineCallLog::lines().contains(QStringLiteral("IFramework.setCurrentTool(91, true)")));

        // While the crop frame shows, nothing is announced.
        CBaseObject cutter(3, true);
        // The cutter lives on the stack, so the page must be given nullptr again before the case
        // ends. The signal counts staying at 1 show that the second doSelect announced nothing.
        page()->setCutterObject(&cutter);
        window()->doSelect();
        page()->setCutterObject(nullptr);
        QCOMPARE(modes.size(), 1);
        QCOMPARE(tools.size(), 1);
    }

    void selectObjectOffSelectKeepsTheToolButEndsImageEditing()
    {
        CVDRootObject *picture = addPicture();
        page()->selectObject(picture);
        // Puts the picture into image editing, so there is a state for doSelectObject to end even
        // though the current action is not SELECT.
        page()->setEditingObject(picture, false);
        QCOMPARE(page()->getEditingObject(), picture);
        window()->setAction(CVDMainWindow::TEXT);
        // Drops the calls made while setting up, so the search for setCurrentTool sees only what
        // doSelectObject causes.
        CEngineCallLog::clear();
        // The cross serves as a marker: if it is still there after the call, the cursor was not
        // touched.
        window()->d->m_graphicsView->setCursor(Qt::CrossCursor);
        window()->doSelectObject();
        QVERIFY(!CEngineCallLog::lines().join(QLatin1Char('\n')).contains(QLatin1String("setCurrentTool")));
        QCOMPARE(window()->d->m_graphicsView->cursor().shape(), Qt::CrossCursor);
        // Image editing of the selected picture ended all the same.
        QCOMPARE(page()->getEditingObject(), nullptr);
    }

    void liquefyKeepsImageEditingAndAutoTriggerKeepsTheData()
    {
        CVDRootObject *picture = addPicture();
        page()->selectObject(picture);
        makeMainRow(picture);
        QSignalSpy clicked(window(), &CVDMainWindow::notifyDeformToolClicked);
        QSignalSpy transform(window(), &CVDMainWindow::notifyTransformClicked);
        QSignalSpy tools(window(), &CVDMainWindow::currentToolChanged);
        // Taken by value on purpose. A reference would follow the object's data, and the
        // comparisons after the call would then hold whatever happened.
        const CObjectData before = picture->getObjectData();
        // With true as the second argument the transform panel is told about "liquefy" and the
        // current tool becomes "transform", but the click signal stays silent and the object's
        // transformTool and stretch keep their values.
        QVERIFY(window()->doSelectDeformTool(QStringLiteral("liquefy"), true));
        QCOMPARE(clicked.size(), 0);
        QCOMPARE(transform.size(), 1);
        QCOMPARE(transform.first().first().toString(), QStringLiteral("liquefy"));
        QCOMPARE(tools.first().first().toString(), QStringLiteral("transform"));
        QCOMPARE(picture->getObjectData().transformTool, before.transformTool);
        QCOMPARE(picture->getObjectData().stretch, before.stretch);

        // Chosen by the user, the deform type goes to the framework and the object.
        QVERIFY(window()->doSelectDeformTool(QStringLiteral("deform")));
        // The count goes from 0 to 1 only with this call, which leaves out the second argument.
        // The same call writes "deform" to both the framework and the object's data.
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(GetFramework()->getStringValue(QStringLiteral("transform_tool")), QStringLiteral("deform"));
        QCOMPARE(picture->getObjectData().transformTool, QStringLiteral("deform"));
        QVERIFY(picture->getObjectData().stretch);
    }

    void emptySelectButtonKeyKeepsTheLoupe()
    {
        // Set directly to a non-zero value so that a reset shows. An empty key leaves it at 1 and
        // sends nothing, while the key "rect" sends one signal and brings it to 0.
        window()->d->m_loupeMode = 1;
        QSignalSpy clicked(window(), &CVDMainWindow::notifyLeftToolSelectClicked);
        window()->upLeftToolSelectBotton(QStringLiteral("SELECTION"), QString(), QStringLiteral("n"), QStringLiteral("i"));
        QCOMPARE(clicked.size(), 0);
        QCOMPARE(window()->d->m_loupeMode, 1);
        window()->upLeftToolSelectBotton(QStringLiteral("SELECTION"), QStringLiteral("rect"), QStringLiteral("n"), QStringLiteral("i"));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(window()->d->m_loupeMode, 0);
    }

    // Neither end may pass the other. Moving one end beyond the other takes the other along, and
    // both changes are signalled.
    void playRangeEndsStayInOrder()
    {
        window()->setPlayRangeFrom(1);
        window()->setPlayRangeTo(3);
        QSignalSpy from(window(), &CVDMainWindow::playRangeFromChanged);
        QSignalSpy to(window(), &CVDMainWindow::playRangeToChanged);
        // From the range 1 to 3, setting the end to 0 also pulls the start down to 0, so each
        // signal fires once. Setting the start to 5 afterwards lifts the end from 0 to 5, its
        // second change.
        window()->setPlayRangeTo(0);
        QCOMPARE(window()->playRangeFrom(), 0);
        QCOMPARE(window()->playRangeTo(), 0);
        QCOMPARE(from.size(), 1);
        QCOMPARE(to.size(), 1);
        window()->setPlayRangeFrom(5);
        QCOMPARE(window()->playRangeTo(), 5);
        QCOMPARE(to.size(), 2);
    }

    // The tool code, the framework's state string and the cursor have to change together. The hot
    // spot (25, 25) is the middle of the 50 by 50 picture, so the circle is centred on the
    // pointer.
    void aiMagicPenSelectsItsToolAndCircleCursor()
    {
        CVDRootObject *picture = addPicture();
        page()->selectObject(picture);
        window()->doSelectAiMagicPen();
        QVERIFY(CEngineCallLog::lines().contains(QStringLiteral("IFramework.setCurrentTool(312, false)")));
        QCOMPARE(GetFramework()->getStringValue(QStringLiteral("ai_magic_pen_state")), QStringLiteral("active"));
        const QCursor cursor = window()->d->m_graphicsView->cursor();
        QCOMPARE(cursor.pixmap().size(), QSize(50, 50));
        QCOMPARE(cursor.hotSpot(), QPoint(25, 25));
        // The remembered object goes with the object.
        QVERIFY(window()->d->m_aiMagicPenObject);
        // Called directly, without deleting the picture, to show that this call alone drops the
        // window's reference. Without that the window would keep a pointer to an object that may
        // no longer exist.
        window()->forgetObject(picture);
        QVERIFY(!window()->d->m_aiMagicPenObject);
    }

    // ---- Cursors -------------------------------------------------------------------------

    void rotatedCursorIsRebuiltWhenTheAngleChanges()
    {
        // A square of side 32 turned by 45 degrees needs a bounding box of about 32 × 1.41 = 45
        // pixels, so the pixmap grows. At 90 degrees it fits 32 by 32 again.
        window()->setCustomCursor(QStringLiteral("rotate"), 45);
        const QSize at45 = window()->d->m_cursorMap.value(QStringLiteral("rotate_r")).pixmap().size();
        QVERIFY(at45.width() > 32);
        window()->setCustomCursor(QStringLiteral("rotate"), 90);
        // Both angles share the key "rotate_r", so a cursor cached for 45 degrees and reused for
        // 90 would still have the larger size here.
        QCOMPARE(window()->d->m_cursorMap.value(QStringLiteral("rotate_r")).pixmap().size(), QSize(32, 32));
        QCOMPARE(window()->currentCursorName(), QStringLiteral("rotate_r"));
        // 360 is no rotation: the plain key.
        window()->setCustomCursor(QStringLiteral("rotate"), 360);
        QCOMPARE(window()->currentCursorName(), QStringLiteral("rotate"));

        window()->setCustomCursor(QStringLiteral("select"), 0);
        // The cache key identifies the pixmap's data. An equal key after the second call means
        // that the unrotated cursor came from the map and was not built again.
        const qint64 built = window()->d->m_cursorMap.value(QStringLiteral("select")).pixmap().cacheKey();
        window()->d->m_graphicsView->setCursor(Qt::CrossCursor);
        window()->setCustomCursor(QStringLiteral("select"), 0);
        QCOMPARE(window()->d->m_cursorMap.value(QStringLiteral("select")).pixmap().cacheKey(), built);
        // Although the name did not change, setCustomCursor put its cursor back over the cross.
        // setSelectionCursor behaves differently, as the next case shows.
        QCOMPARE(window()->d->m_graphicsView->cursor().pixmap().cacheKey(), built);
    }

    // The skip goes by the recorded cursor name, not by what the view shows. The cross set behind
    // the window's back therefore survives a second request for "magic".
    void selectionCursorSkipsOnlyTheCursorShown()
    {
        window()->setSelectionCursor(QStringLiteral("magic"));
        window()->d->m_graphicsView->setCursor(Qt::CrossCursor);
        window()->setSelectionCursor(QStringLiteral("magic"));
        QCOMPARE(window()->d->m_graphicsView->cursor().shape(), Qt::CrossCursor);

        // A rotated cursor is recorded as "magic_r", so the following request for plain "magic"
        // counts as a change and is carried out.
        window()->setCustomCursor(QStringLiteral("magic"), 30);
        QCOMPARE(window()->currentCursorName(), QStringLiteral("magic_r"));
        window()->setSelectionCursor(QStringLiteral("magic"));
        QCOMPARE(window()->currentCursorName(), QStringLiteral("magic"));
        QCOMPARE(window()->d->m_graphicsView->cursor().pixmap().size(), QSize(32, 32));
    }

    void builtCursorsHaveTheirHotSpots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("hotSpot");
        // A name without an entry gets the middle of the 32 by 32 picture as its hot spot, while
        // "select" points with its top left corner.
        QTest::newRow("name not in the table") << "eraser" << QPoint(16, 16);
        QTest::newRow("select") << "select" << QPoint(0, 0);
        QTest::newRow("rotate") << "rotate" << QPoint(16, 16);
    }

    void builtCursorsHaveTheirHotSpots()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, hotSpot);
        window()->buildCursor(name, 0);
        const QCursor cursor = window()->d->m_cursorMap.value(name);
        QCOMPARE(cursor.hotSpot(), hotSpot);
        QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    }

    void moveIsTheOpenHand()
    {
        // This cursor is a system shape with no picture of its own, so the shape is compared and
        // not a pixmap.
        window()->buildCursor(QStringLiteral("move"), 0);
        QCOMPARE(window()->d->m_cursorMap.value(QStringLiteral("move")).shape(), Qt::OpenHandCursor);
        // "eraser" uses the select picture.
        QCOMPARE(cursorImage(window()->getCursor(QStringLiteral("eraser"))),
                 cursorImage(window()->getCursor(QStringLiteral("select"))));
    }

    // The side is the pen width times the zoom: 30 × 2 = 60 and 40 × 0.5 = 20. A width of 1000 at
    // zoom 1 does not fit the 800 by 600 view, and the side expected then is the minimum of 18,
    // not the size of the view.
    void penCursorFollowsWidthAndZoom_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("width");
        QTest::addColumn<float>("zoom");
        QTest::addColumn<int>("side"); // 0: no pen cursor
        QTest::newRow("graffiti at zoom 2") << int(CVDMainWindow::GRAFFITI) << 30 << 2.0f << 60;
        QTest::newRow("wider than the view") << int(CVDMainWindow::GRAFFITI) << 1000 << 1.0f << 18;
        QTest::newRow("eraser at zoom 0.5") << int(CVDMainWindow::ERASEBRUSH) << 40 << 0.5f << 20;
        QTest::newRow("select mode") << int(CVDMainWindow::SELECT) << 30 << 1.0f << 0;
    }

    void penCursorFollowsWidthAndZoom()
    {
        QFETCH(int, action);
        QFETCH(int, width);
        QFETCH(float, zoom);
        QFETCH(int, side);
        // Written directly and not through setAction, so that only the field createPenCursor
        // depends on changes and no tool switch comes with it.
        window()->d->m_curAction = action;
        GetFramework()->setViewZoom(zoom, false, false);
        window()->d->m_graphicsView->resize(800, 600);
        // Gives the cursor name a known start, so the select mode row can show that
        // createPenCursor left it alone.
        window()->setCustomCursor(QStringLiteral("select"), 0);
        window()->createPenCursor(width, false);
        // Put back before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave the pen action in the shared window.
        window()->d->m_curAction = CVDMainWindow::SELECT;
        const QCursor cursor = window()->d->m_graphicsView->cursor();
        if (side == 0) {
            QCOMPARE(window()->currentCursorName(), QStringLiteral("select"));
            return;
        }
        QCOMPARE(window()->currentCursorName(), QStringLiteral("pen"));
        QCOMPARE(cursor.pixmap().width(), std::max(side, 18));
        QCOMPARE(cursor.hotSpot(), QPoint(cursor.pixmap().width() / 2, cursor.pixmap().width() / 2));
    }

    void penSizePreviewSitsLeftOfTheRightPanel()
    {
        const CVDAppSetting *setting = CVDAppSetting::GetInstance();
        const int panel = setting->workArea().value(QStringLiteral("rightPanelWidth")).toInt();
        const QRect rect = window()->penSizePreviewRect(30);
        QCOMPARE(rect.size(), QSize(30, 30));
        // The preview's left edge lies 48 pixels plus the scaled panel width in from the window's
        // right edge. With a window 1280 wide, a panel of 300 and a ratio of 1, x would be 1280 -
        // 300 - 48 = 932. The cast cuts off any fraction of the whole result.
        QCOMPARE(rect.x(), int(window()->width() - panel * setting->getObjectWidthRatio() - 48));
        QCOMPARE(rect.y(), window()->height() / 2 - 15);
        // Below the minimum the side is 18.
        GetFramework()->setViewZoom(2.0f, false, false);
        // The width 5 at zoom 2 gives only 10, which is raised to 18.
        QCOMPARE(window()->penSizePreviewRect(5).size(), QSize(18, 18));
    }

    // ---- Tool checks ---------------------------------------------------------------------

    void toolChecks_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("message");
        for (const char *variant : {"base", "pc", "pad"}) {
            // As a QByteArray the variant can be joined to the row names and compared by its
            // characters. The bare char pointer would be compared with "base" by address.
            const QByteArray v(variant);
            QTest::newRow(v + " SHAPE two selected") << QString(v) << "SHAPE" << "two" << true << false
                                                     << toolText("IDS_ADJUST_LAYER_TIP3", OneLayer);
            QTest::newRow(v + " LASSO nothing") << QString(v) << "LASSO" << "none" << true << false
                                                << (v == "base" ? toolText("IDS_MSGINFO_SELECTOBJECT_WARNING", SelectObject)
                                                                : toolText("IDS_LABEL_UNSELECTED_IMAGE", ToolUnselected));
            // These three tools are allowed with no object at all, and without a message.
            for (const char *tool : {"SELECTION", "POLYGON", "DEFORMTOOL"})
                QTest::newRow(v + " " + tool + " nothing") << QString(v) << tool << "none" << true << true << QString();
            // The fill layer is the one set-up here where the answer matters: for BUCKETPEN a Yes
            // lets the tool go on and a No refuses it, with the same question shown. SELECTION on
            // the same layer is refused even though the answer would be Yes.
            QTest::newRow(v + " fill layer BUCKETPEN yes") << QString(v) << "BUCKETPEN" << "fill" << true << true
                                                           << toolText("IDS_ADJUST_LAYER_TIP2", FillLayer);
            QTest::newRow(v + " fill layer BUCKETPEN no") << QString(v) << "BUCKETPEN" << "fill" << false << false
                                                          << toolText("IDS_ADJUST_LAYER_TIP2", FillLayer);
            QTest::newRow(v + " fill layer SELECTION") << QString(v) << "SELECTION" << "fill" << true << false
                                                       << toolText("IDS_ADJUST_LAYER_TIP", Adjustment);
        }
        // The three checks differ on a locked layer: base lets the eraser through in silence, pc
        // asks for an image object, and pad says that the layer is locked.
        QTest::newRow("base locked ERASEBRUSH") << "base" << "ERASEBRUSH" << "locked" << true << true << QString();
        QTest::newRow("pc locked ERASEBRUSH") << "pc" << "ERASEBRUSH" << "locked" << true << false
                                              << toolText("IDS_LABEL_UNSELECTED_IMAGE", ToolUnselected);
        QTest::newRow("pad locked ERASEBRUSH") << "pad" << "ERASEBRUSH" << "locked" << true << false
                                               << toolText("IDS_LAYER_LOCKED", Locked);
        // Two objects are selected, which stops SHAPE in all three checks. Here the pad check goes
        // by the main row alone, and that is a single unlocked picture.
        QTest::newRow("pad NEWGRAFFITI main row decides") << "pad" << "NEWGRAFFITI" << "two" << true << true << QString();
        QTest::newRow("base aiMagicPen nothing") << "base" << "aiMagicPen" << "none" << true << true << QString();
        QTest::newRow("pc aiMagicPen nothing") << "pc" << "aiMagicPen" << "none" << true << false
                                               << toolText("IDS_LABEL_UNSELECTED_IMAGE", ToolUnselected);
    }

    void toolChecks()
    {
        QFETCH(QString, variant);
        QFETCH(QString, tool);
        QFETCH(QString, setup);
        QFETCH(bool, yes);
        QFETCH(bool, allowed);
        QFETCH(QString, message);
        // Both pictures are selected on the canvas, but only the first becomes the main row. The
        // set-up "none" matches no branch and leaves the page without objects.
        if (setup == QLatin1String("two")) {
            CVDRootObject *first = addPicture();
            CVDRootObject *second = addPicture();
            page()->setSelection({first, second});
            makeMainRow(first);
        } else if (setup == QLatin1String("locked") || setup == QLatin1String("fill")) {
            CVDRootObject *object = addPicture();
            if (setup == QLatin1String("locked"))
                object->setLocked(true, false, false);
            else
                object->setOtherParams({{QStringLiteral("effectlayer_params"), QStringLiteral("{\"effecttype\":1005}")}},
                                       false);
            page()->selectObject(object);
            makeMainRow(object);
        }
        MessageBoxes::Answerer boxes(yes ? CVDMsgBox::ResultYes : CVDMsgBox::ResultNo);
        // Starts as the opposite of the expected value, so a path that never assigned it would
        // fail.
        bool result = !allowed;
        // A check that asked says no where it stands; a Yes lets the tool go on after it.
        bool goesOn = false;
        const auto again = [&goesOn] { goesOn = true; };
        if (variant == QLatin1String("base")) {
            // The check may return false while its question is still open and call the
            // continuation later from the event loop. For BUCKETPEN on a fill layer with Yes, the
            // return value is false, processEvents runs the continuation, and goesOn makes the
            // result true. With No both stay false.
            result = window()->adjustLayerWhetherSupportTools(tool, again);
            QCoreApplication::processEvents();
            result = result || goesOn;
        } else if (variant == QLatin1String("pc")) {
            result = window()->adjustLayerWhetherSupportToolsPC(tool, again);
            QCoreApplication::processEvents();
            result = result || goesOn;
        } else {
            QVariant answer = padAnswer(tool);
            // An unanswered callback gives an invalid variant, and toBool would turn that into
            // false. The rows that expect a refusal would then pass without an answer.
            QVERIFY(answer.type() == QVariant::Bool);
            result = answer.toBool();
        }
        QCOMPARE(result, allowed);
        QCOMPARE(boxes.texts, message.isEmpty() ? QStringList() : QStringList{message});
    }

    // With no layer row chosen, a tool takes the one the canvas has selected, else the layer
    // the brush made and paints on; not a picture an adjust pen last worked on.
    void soleLayerIsTaken_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("taken");
        QTest::newRow("selected on the canvas") << "canvas" << true;
        QTest::newRow("the brush's own layer") << "brushLayer" << true;
        QTest::newRow("a picture an adjust pen worked on") << "adjusted" << false;
        QTest::newRow("nothing") << "none" << false;
    }

    void soleLayerIsTaken()
    {
        QFETCH(QString, setup);
        QFETCH(bool, taken);
        // Neither picture is made the main row. The second one is there so that the first cannot
        // be taken merely for being the only layer.
        CVDRootObject *picture = addPicture();
        addPicture(true, Qt::blue);
        if (setup == QLatin1String("canvas")) {
            page()->selectObject(picture);
        } else if (setup != QLatin1String("none")) {
            // Both remaining set-ups hand the same picture to the view as its painter object. Only
            // this flag differs, so it alone decides whether the layer is taken.
            picture->getObjectData().painterLayer = setup == QLatin1String("brushLayer");
            window()->d->m_graphicsView->setPainterObject(picture);
        }
        MessageBoxes::Answerer boxes(CVDMsgBox::ResultNo);
        // Taking a layer has to leave three things in step: the return value, the main row and the
        // canvas selection. With false as the argument no box appears, even when there is nothing
        // to take.
        QCOMPARE(window()->checkSelectObject(false), taken);
        QCOMPARE(window()->mainLayerObject() == picture, taken);
        QCOMPARE(page()->getSelectedObjects() == QList<CVDRootObject *>{picture}, taken);
        QVERIFY(boxes.texts.isEmpty());
        // The view outlives the case, so it must not go on holding a picture whose document
        // cleanup closes.
        window()->d->m_graphicsView->setPainterObject(nullptr);
    }

    // Without a receiver the callback still runs, but its argument is undefined and not an object
    // with a result. The script stores the type and does not read v.result, which would throw on
    // undefined.
    void padCheckWithoutReceiverPassesUndefined()
    {
        QQmlEngine engine;
        QJSValue store = engine.newObject();
        QJSValue callback = engine.evaluate(QStringLiteral("(function(store) { return function(v) { store.kind = typeof v } })"))
                                .call({store});
        window()->adjustLayerWhetherSupportToolsPad(QStringLiteral("SHAPE"), nullptr, callback);
        QCOMPARE(store.property(QStringLiteral("kind")).toString(), QStringLiteral("undefined"));
    }

    // ---- Switch helpers ------------------------------------------------------------------

    void toolChangeSetsTheCursor()
    {
        window()->doAfterToolChanged(93);
        QCOMPARE(window()->d->m_graphicsView->cursor().shape(), Qt::OpenHandCursor);
        window()->doAfterToolChanged(91);
        // Equal cache keys show that the view uses the very cursor kept in the map under "select".
        QCOMPARE(window()->d->m_graphicsView->cursor().pixmap().cacheKey(),
                 window()->d->m_cursorMap.value(QStringLiteral("select")).pixmap().cacheKey());
    }

    // In these rows the flag is set for tool 306 with the path 13001 and for tool 301 with the
    // other subtype. The crossed pairs and the select tool leave it off.
    void signOrBezierFlagFollowsToolAndPath_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("subType");
        QTest::addColumn<bool>("flag");
        QTest::newRow("sign tool, bezier path") << 301 << 13001 << false;
        QTest::newRow("bezier pen, bezier path") << 306 << 13001 << true;
        QTest::newRow("sign tool, shape") << 301 << 13002 << true;
        QTest::newRow("bezier pen, shape") << 306 << 13002 << false;
        QTest::newRow("select tool, shape") << 91 << 13002 << false;
    }

    void signOrBezierFlagFollowsToolAndPath()
    {
        QFETCH(int, tool);
        QFETCH(int, subType);
        QFETCH(bool, flag);
        auto *shape = new CBaseObject(10310, true);
        shape->setSubType(subType);
        page()->addObject(shape, QPointF(0, 0), true, false);
        page()->setSelection({shape});
        // The framework is switched first, so that its current tool agrees with the code passed to
        // doAfterToolChanged. The spy is created afterwards and so counts only the signal from
        // that call.
        GetFramework()->setCurrentTool(tool, true, nullptr);
        QSignalSpy changed(window(), &CVDMainWindow::toolOrObjectChanged);
        window()->doAfterToolChanged(tool);
        QCOMPARE(window()->isSignOrBezierpen(), flag);
        QCOMPARE(changed.size(), 1);
        GetFramework()->setCurrentTool(ToolCode::Select, true, nullptr);
    }

    void deformHandles_data()
    {
        // The list names the handles that stay usable; the others from 20 to 27 must be switched
        // off. For "deform" that means 22, 24, 25 and 27 are disabled.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("enabled"); // of 20 to 27; empty: untouched
        QTest::newRow("deform") << "deform" << QList<int>{20, 21, 23, 26};
        QTest::newRow("horizontal_stretch") << "horizontal_stretch" << QList<int>{22, 27};
        QTest::newRow("vertical_stretch") << "vertical_stretch" << QList<int>{24, 25};
        QTest::newRow("liquefy") << "liquefy" << QList<int>{};
    }

    void deformHandles()
    {
        QFETCH(QString, mode);
        QFETCH(QList<int>, enabled);
        CVDRootObject *picture = addPicture(false);
        // A marker on 22 shows what a mode leaves alone.
        picture->setHandlesDisable(22, true);
        window()->checkAndSetDeformHandles(picture, mode);
        const QSet<int> disabled = CBaseObjectPeek::disabled(picture);
        // Handle 2 is switched off in all four modes, including "liquefy", which otherwise leaves
        // the set as it was.
        QVERIFY(disabled.contains(2));
        if (enabled.isEmpty()) {
            QCOMPARE(disabled, (QSet<int>{2, 22}));
            return;
        }
        // Checking both directions also proves that handles are switched back on:
        // "horizontal_stretch" uses 22, so the marker set on it above has to be gone.
        for (int handle = 20; handle <= 27; ++handle)
            QCOMPARE(disabled.contains(handle), !enabled.contains(handle));
    }

    // ---- Adjust pens ---------------------------------------------------------------------

    void adjustPenListHoldsItsPens()
    {
        CObjectListModel *model = window()->d->m_adjustPenListModel;
        const QStringList keys{"finger", "bright", "dark",  "blur_filter", "sharp_filter",
                               "clone",  "select", "erase", "restore",     "clean"};
        // Clears the first check mark beforehand, so a rebuild has to set it again. The length
        // check then shows that the list is replaced and not extended.
        model->setProperty(0, QStringLiteral("btnChecked"), false);
        window()->buildAdjustPenModel();
        QCOMPARE(model->length(), keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(model->get(i, QStringLiteral("erase_type")).toString(), keys.at(i));
            QCOMPARE(model->get(i, QStringLiteral("btnChecked")).toBool(), i == 0);
        }
        QCOMPARE(model->get(0, QStringLiteral("tooltext")).toString(),
                 toolText("IDS_SELECT_ACUPRESSSUREPEN", "acupressure pen"));
        // Rows 5, 7 and 8 hold the keys "clone", "erase" and "restore". The type does not follow
        // the key: "erase" is of type graffito, while "restore" carries the type erase.
        QCOMPARE(model->get(5, QStringLiteral("type")).toString(), QStringLiteral("graffito"));
        QCOMPARE(model->get(7, QStringLiteral("type")).toString(), QStringLiteral("graffito"));
        QCOMPARE(model->get(8, QStringLiteral("type")).toString(), QStringLiteral("erase"));
        // The icons are in every colour skin.
        const QString skin = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getFullSkinPath());
        for (int i = 0; i < keys.size(); ++i) {
            QVERIFY(QFile::exists(skin + "right_icon/" + model->get(i, QStringLiteral("icon")).toString()));
            QVERIFY(QFile::exists(skin + "right_icon/" + model->get(i, QStringLiteral("activeicon")).toString()));
        }

        QSignalSpy clicked(window(), &CVDMainWindow::notifyLeftToolAdjustPenClicked);
        // With an empty text and icon the click is ignored. Only the second call is announced,
        // which leaves the count at 1.
        window()->upLeftToolAdjustPenBotton(QStringLiteral("bright"), QString(), QString());
        window()->upLeftToolAdjustPenBotton(QStringLiteral("bright"), QStringLiteral("bright pen"), QStringLiteral("i.svg"));
        QCOMPARE(clicked.size(), 1);
    }

    // ---- Load completion -----------------------------------------------------------------

    void failedLoadStillFiresTheAfterOpenCallbackOnce()
    {
        // The window is shared by all cases, so entries from earlier loads have to go first.
        window()->afterLoad.clear();
        QList<bool> fired;
        window()->armAfterOpenCallback([&fired](bool ok) { fired << ok; });
        auto document = window()->makeDocumentLoadCallback(QStringLiteral("/tmp/a.png"), true, false, 7);
        // A failed load uses up the armed callback just as a successful one does. The second call
        // still runs the after-load handling, giving a second entry, but fires nothing, so the
        // list holds a single false.
        document(false);
        document(true);
        QCOMPARE(window()->afterLoad, (QStringList{"0 /tmp/a.png 1 0 7", "1 /tmp/a.png 1 0 7"}));
        QCOMPARE(fired, QList<bool>{false});

        window()->makePictureLoadCallback(QStringLiteral("/tmp/b.png"), false)(true);
        QCOMPARE(window()->afterLoad.last(), QStringLiteral("1 /tmp/b.png 0 1 0"));
    }

    void afterOpenCallbackMayArmAgain()
    {
        int second = 0;
        // Arms a new callback while the first is still running. The pending one therefore has to
        // be released before it is called; clearing it afterwards would wipe out the new one.
        window()->armAfterOpenCallback([this, &second](bool) {
            window()->armAfterOpenCallback([&second](bool) { ++second; });
        });
        auto picture = window()->makePictureLoadCallback(QStringLiteral("/tmp/c.png"), true);
        // The first call runs the outer callback, which arms the inner one. The second call runs
        // the inner one and brings the counter to 1, and the third finds nothing armed.
        picture(true);
        QVERIFY(window()->d->m_afterOpenPending);
        picture(true);
        picture(true);
        QCOMPARE(second, 1);
    }

    // ---- Selection queries and undo ------------------------------------------------------

    void selectionMayBeDeleted_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("one locked") << "locked" << false;
        QTest::newRow("unlocked in a locked group") << "group" << false;
        QTest::newRow("nothing selected") << "none" << false;
        QTest::newRow("two unlocked") << "two" << true;
    }

    void selectionMayBeDeleted()
    {
        QFETCH(QString, setup);
        QFETCH(bool, deletable);
        // Created without rows, because the group case first has to group the pictures and then
        // add the group's row ahead of theirs.
        CVDRootObject *first = addPicture(false);
        CVDRootObject *second = addPicture(false);
        if (setup == QLatin1String("group")) {
            QVERIFY(page()->groupObjects({first, second}));
            CVDRootObject *group = first->parentObject();
            QVERIFY(group);
            addRow(group);
            addRow(first);
            addRow(second);
            const int row = window()->d->m_layerController->getIndexByObjId(CLayerController::objectId(group));
            // The lock is set on the group's row only and the picture itself stays unlocked. The
            // refusal therefore has to come from looking at the parent too.
            window()->d->m_layerController->setLayerLocked(row, true);
            page()->setSelection({first});
        } else {
            addRow(first);
            addRow(second);
            if (setup == QLatin1String("locked")) {
                first->setLocked(true, false, false);
                page()->setSelection({first});
            } else if (setup == QLatin1String("two")) {
                page()->setSelection({first, second});
            }
        }
        QCOMPARE(window()->selectObjCanDelete(), deletable);
    }

    void svgKind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("subType");
        QTest::addColumn<int>("parentType"); // 0: on the page
        QTest::addColumn<bool>("svg");
        // The parent counts as well as the object: type 7 is accepted inside a parent of type
        // 11500, and the path 13001 is accepted on the page but not inside a parent of type 1010.
        QTest::newRow("text inside an SVG-kind object") << 7 << 0 << 11500 << true;
        QTest::newRow("bezier path on the page") << 10310 << 13001 << 0 << true;
        QTest::newRow("image on the page") << 3 << 0 << 0 << false;
        QTest::newRow("bezier path in a plain group") << 10310 << 13001 << 1010 << false;
    }

    void svgKind()
    {
        QFETCH(int, type);
        QFETCH(int, subType);
        QFETCH(int, parentType);
        QFETCH(bool, svg);
        // Built in every row but linked only when a parent type is given; 1010 merely fills the
        // constructor's argument otherwise. It is declared before the object, so it outlives the
        // child that points to it.
        CBaseObject parent(parentType ? parentType : 1010, true);
        CBaseObject object(type, true);
        object.setSubType(subType);
        if (parentType)
            object.setParentObjectInternal(&parent);
        QCOMPARE(window()->isSvgType(&object), svg);
    }

    void imageSelectionFromTheMainRow()
    {
        // Without any row the answer is -1, not 0, so a caller must not treat the result as a
        // plain bool. Making a picture the main row is enough for 1; nothing is selected on the
        // canvas.
        QCOMPARE(window()->isImageObjectSelected(), -1);
        CVDRootObject *picture = addPicture();
        makeMainRow(picture);
        QCOMPARE(window()->isImageObjectSelected(), 1);
        QVERIFY(window()->isImageObjectMainSelected());
    }

    // The two answers are independent. A hidden image allows styles but gives no parameters, while
    // type 1300 gives parameters but allows no styles. Two images give parameters, yet styles are
    // offered for a single object only.
    void layerStyleQueries_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("styleEnabled");
        QTest::addColumn<bool>("parameters");
        QTest::newRow("one image") << 1 << 3 << true << true << true;
        QTest::newRow("one hidden image") << 1 << 3 << false << true << false;
        QTest::newRow("kind without styles") << 1 << 1300 << true << false << true;
        QTest::newRow("two images") << 2 << 3 << true << false << true;
    }

    void layerStyleQueries()
    {
        QFETCH(int, count);
        QFETCH(int, type);
        QFETCH(bool, visible);
        QFETCH(bool, styleEnabled);
        QFETCH(bool, parameters);
        QList<CVDRootObject *> selected;
        for (int i = 0; i < count; ++i) {
            auto *object = new CBaseObject(type, true);
            object->setOtherParams({{QStringLiteral("object_name"), QStringLiteral("o")}}, false);
            page()->addObject(object, QPointF(0, 0), false, false);
            object->setVisible(visible);
            selected << object;
        }
        page()->setSelection(selected);
        QCOMPARE(window()->isEnableLayerStyle(), styleEnabled);
        // The column says whether parameters are expected, hence the negation against isEmpty.
        QCOMPARE(window()->getLayerEffectsParameters().isEmpty(), !parameters);
    }

    void layerStylePreviewSkipsADeletedObject()
    {
        auto *kept = new CBaseObject(3, true);
        auto *gone = new CBaseObject(3, true);
        const QVariantMap style{{QStringLiteral("stroke_enable"), true}};
        // The preview is applied later from the event loop, so the object can be deleted while its
        // step is still waiting. The step must notice this and do nothing.
        window()->scheduleLayerStylePreview(gone, style);
        delete gone;
        // Scheduled second on purpose: once its style shows, the step for the deleted object has
        // already had its turn.
        window()->scheduleLayerStylePreview(kept, style);
        // Both steps have run once the later one shows.
        QTRY_COMPARE(kept->getOtherParams(QStringLiteral("stroke_enable")).toBool(), true);
        // Neither object was added to a page, so the case has to delete them itself.
        delete kept;
    }

    void padYesConvertsTheMainRowObject()
    {
        CVDRootObject *fill = addPicture();
        fill->setOtherParams({{QStringLiteral("effectlayer_params"), QStringLiteral("{\"effecttype\":1004}")}}, false);
        CVDRootObject *other = addPicture();
        // The canvas selection and the main row are set to different objects. The question must
        // concern the main row, and after a Yes the selection has to have moved from the other
        // picture to the fill layer.
        page()->setSelection({other});
        makeMainRow(fill);
        MessageBoxes::Answerer boxes(CVDMsgBox::ResultYes);
        QCOMPARE(padAnswer(QStringLiteral("NEWGRAFFITI")), QVariant(true));
        QCOMPARE(boxes.texts, QStringList{toolText("IDS_ADJUST_LAYER_TIP2", FillLayer)});
        // The layer asked about is the one handed to the conversion.
        QCOMPARE(page()->getSelectedObjects(), QList<CVDRootObject *>{fill});
    }

    void sliderHoverCursor()
    {
        window()->setSliderComboBoxCustomCursor(true);
        // This cursor is set on the window itself, not on the graphics view that the other cursor
        // cases look at.
        QCOMPARE(window()->cursor().pixmap().size(), QSize(32, 32));
        window()->setSliderComboBoxCustomCursor(false);
        QCOMPARE(window()->cursor().shape(), Qt::ArrowCursor);
    }

    void undoUnderTheAiMagicPenRestoresItFirst()
    {
        // Sets only the engine's tool, without going through doSelectAiMagicPen, so undo has to
        // recognise the pen from the framework's current tool.
        GetFramework()->setCurrentTool(ToolCode::AiMagicPen, false, nullptr);
        QSignalSpy status(window(), &CVDMainWindow::undoredoStatusChanged);
        window()->undo();
        QVERIFY(window()->d->m_restoreAiMagicPenTool);
        QCOMPARE(status.size(), 1);
        // The flag and the engine's tool outlive the document. Left as they are, they would carry
        // the pen's restoring into the next case.
        window()->d->m_restoreAiMagicPenTool = false;
        GetFramework()->setCurrentTool(ToolCode::Select, true, nullptr);
    }

    void undoToTheCurrentIndexOnlyMarksModified()
    {
        IDocument *document = GetFramework()->getCurrentDocument();
        // Cleared first, so that the flag seen afterwards can only come from the call under test.
        document->setModified(false);
        const int index = CUndoRedo::GetInstance()->index();
        CEngineCallLog::clear();
        // The target equals the current index, so there is no step to undo or redo: the index
        // stays put and no ToIndex call reaches the log. The document is still marked as modified.
        window()->undoRedoToIndex(true, index);
        QVERIFY(document->isModified());
        QCOMPARE(CUndoRedo::GetInstance()->index(), index);
        QVERIFY(!CEngineCallLog::lines().join(QLatin1Char('\n')).contains(QLatin1String("ToIndex")));
    }
};

} // namespace

// Supplies main() with the application object and runs the private slots. The class with Q_OBJECT
// is defined in this source file, so the generated moc code has to be included below it, where the
// class is already known.
QTEST_MAIN(TestToolModes)
#include "tst_toolmachine.moc"
