// The sign tool's record and defaults, the Bezier pen and the element records, over the
// real engine on a new canvas.
#include "CanvasSession.h"

#include "CPageBgProp.h"
#include "CSvgObject.h"
#include "CUndoRedo.h"
#include "CVDMainWindow_p.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QColor>
#include <QDataStream>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Makes the window's private data reachable, so rows can put values into m_shapeAttribute or
// m_curAction without running the setters that would also write defaults or change the tool.
class ShapesWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
};

// An SVG object that keeps what the window hands it.
class RecordingSvg : public CSvgObject
{
public:
    using CSvgObject::CSvgObject;
    // Keeps the code and the raw bytes for comparison. readAll() consumes the stream, so the base
    // class then runs on a stream already at its end; rows can check what was handed over here,
    // not what the base made of it.
    bool SetAttribute(int code, QDataStream &stream, bool withUndo) override
    {
        codes << code;
        received = stream.device()->readAll();
        return CSvgObject::SetAttribute(code, stream, withUndo);
    }
    // Counts the call and passes it on, so the handles still follow the object.
    void updataHandlePosition() override
    {
        ++handleUpdates;
        CSvgObject::updataHandlePosition();
    }
    QList<int> codes;
    QByteArray received;
    int handleUpdates = 0;
};

// QDataStream writes each value as four bytes, high byte first: {7} gives 00 00 00 07, and {2, 5}
// gives eight bytes with 2 in front.
QByteArray int32Bytes(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (qint32 value : values)
        out << value;
    return bytes;
}

// For values with their own stream format, such as QColor and QVariantMap. The stream keeps Qt's
// default version, so the result equals only bytes written in that same format.
template<typename T>
QByteArray streamBytes(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

using Codes = QList<QPair<int, int>>;

// Reads one stored default of the engine by object type and property code. A missing default comes
// back as the word "absent"; its six bytes cannot equal a record of four-byte integers, so a row
// can expect a value or its absence with the same comparison.
QByteArray defaultBytes(int type, int code)
{
    QByteArray bytes;
    if (!GetFramework()->getDefaultSpecialProperty(type, code, bytes))
        return "absent";
    return bytes;
}

using ShapeToolSession = CanvasSession<ShapesWindow>;

// Checks how the sign tool's choices travel between the window's record, the engine's defaults and
// the selected object, and how the Bezier pen and the element records treat the selection. A row
// usually calls a window setter and then compares the engine's default bytes, the current tool or
// the object on the page. Defaults stay in the engine from row to row, so rows that expect one to
// be absent are listed in init(), which drops the session for them first.
class TestShapesTool : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ShapeToolSession> m_session;
    ShapesWindow *window() const { return m_session->window(); }
    IVdPage *page() const { return m_session->page(); }

    // Gives nullptr when the object cannot be created or placed. Selection is optional because
    // several window calls act differently once something is selected.
    CVDRootObject *addObject(int type, bool select)
    {
        CVDRootObject *object = GetFramework()->createObject(type, 0, true, page());
        if (object && !page()->addObject(object, QPointF(20, 20), false, false))
            return nullptr;
        if (object && select)
            page()->setSelection({object});
        return object;
    }

private slots:
    void init()
    {
        // The fill map is a plain function: a window for each of its rows would be most of
        // its time.
        if (QTest::currentTestFunction() == QByteArrayLiteral("bezierPenFillMapFollowsTheStoredFillType"))
            return;
        // One window serves every row, each on a new canvas; these read the engine's and the
        // window's stored shape choices before any row changed them.
        static const QSet<QByteArray> firstChoices{"arrowLineChoiceRaisesTheStoredWidth",
                                                   "oneLineSymbolReachesOnlyTheSelectedObject",
                                                   "shapeListEntrySelectsToolAndDefaults"};
        // Qt Test calls init() for each data row, so every row of a listed function starts without
        // a session, not just the first. The names are compared as text and must follow a renamed
        // test.
        if (firstChoices.contains(QTest::currentTestFunction()))
            m_session.reset();
        reuseSession(m_session);
    }
    void cleanupTestCase() { m_session.reset(); }

    void recordFromStoredChoicesWithoutSelection()
    {
        QSignalSpy updates(window(), &CVDMainWindow::updateShapeAttribute);
        // With nothing selected the record comes from the stored choices, and sign_init tells that
        // apart from a record read off an object. Reading it also emits updateShapeAttribute once.
        const QVariantMap record = window()->getShapeParam();
        QCOMPARE(record.value("index").toInt(), 0);
        QCOMPARE(record.value("pen_width").toInt(), 2);
        QCOMPARE(record.value("pen_style").toInt(), 1);
        QCOMPARE(record.value("fill_type").toInt(), 0);
        QCOMPARE(record.value("sign_init").toBool(), true);
        QCOMPARE(record.value("is_fill_enable").toBool(), false);
        QCOMPARE(record.value("pen_color"), window()->getToolColor("sign_color"));
        QColor fill = window()->getToolColor("sign_fillcolor").value<QColor>();
        // The record carries the fill colour at full opacity whatever the tool colour's alpha is;
        // whether the shape is filled is told separately by is_fill_enable.
        fill.setAlpha(255);
        QCOMPARE(record.value("fill_color").value<QColor>(), fill);
        QCOMPARE(updates.count(), 1);
    }

    void storedChoicesThatAreNotAMapCountAsEmpty()
    {
        // A plain text stands where a map is expected. It converts to an empty map, so the pen
        // width falls back to 2, as if nothing had been stored.
        window()->setUserOperRecord({{"signparam", QStringLiteral("garbage")}});
        QCOMPARE(window()->getShapeParam().value("pen_width").toInt(), 2);
    }

    void arrowLineChoiceRaisesTheStoredWidth()
    {
        window()->setUserOperRecord({{"signparam", QVariantMap{{"sign_shape_index", 2}, {"pen_width", 4}}}});
        // Index 2 is the arrow line, for which a width of 4 is raised to 10. The getter also
        // writes the raised width back, as the next check on the stored record shows.
        QCOMPARE(window()->getShapeParam().value("pen_width").toInt(), 10);
        QCOMPARE(window()->getUserOperRecord().value("signparam").toMap().value("pen_width").toInt(), 10);
    }

    void recordKeysOfTheSelectedSignObject_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("linesymbol");
        QTest::addColumn<bool>("penstyle");
        QTest::newRow("simple line") << 1150 << true << true;
        QTest::newRow("arrow line") << 1151 << false << false;
        QTest::newRow("shape") << 10310 << false << true;
    }
    void recordKeysOfTheSelectedSignObject()
    {
        QFETCH(int, type);
        QFETCH(bool, linesymbol);
        QFETCH(bool, penstyle);
        QVERIFY(addObject(type, true));
        // Put in by hand so that the key exists for all three types. Its absence from the record
        // of an arrow line or shape then shows that it is left out for them, not that it was never
        // set.
        window()->d->m_shapeAttribute.insert("linesymbol", true);
        const QVariantMap record = window()->getShapeParam();
        QCOMPARE(record.contains("linesymbol"), linesymbol);
        QCOMPARE(record.contains("penstyle"), penstyle);
        QCOMPARE(record.value("sign_init").toBool(), false);
    }

    void shapeListEntrySelectsToolAndDefaults_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("recordWidth");
        QTest::addColumn<int>("tool");
        QTest::addColumn<Codes>("codes");
        QTest::addColumn<QByteArray>("bytes");
        // The list index is not the stored value: entry 3 selects tool 301 and stores 4 under
        // 10310/5002.
        QTest::newRow("ellipse") << 3 << 2 << 301 << Codes{{10310, 5002}} << int32Bytes({4});
        QTest::newRow("line") << 1 << 2 << 202 << Codes{{1150, 101}, {1100, 101}} << int32Bytes({0});
        // Index 21 has no entry of its own, yet still selects tool 301 and stores 1 as the shape.
        QTest::newRow("no list entry") << 21 << 2 << 301 << Codes{{10310, 5002}} << int32Bytes({1});
        // A width of 12 is enough for an arrow line, so no width default is written and both codes
        // stay absent. Compare the stored 4 that is raised to 10 above.
        QTest::newRow("arrow line keeps a wide pen") << 2 << 12 << 203 << Codes{{10310, 5007}, {1150, 103}}
                                                     << QByteArray("absent");
    }
    void shapeListEntrySelectsToolAndDefaults()
    {
        QFETCH(int, index);
        QFETCH(int, recordWidth);
        QFETCH(int, tool);
        QFETCH(Codes, codes);
        QFETCH(QByteArray, bytes);
        // Written straight into the window's map: passing pen_width to setShapeParam() would store
        // width defaults itself and spoil the "absent" row.
        window()->d->m_shapeAttribute.insert("pen_width", recordWidth);
        window()->setShapeParam({{"index", index}});
        QCOMPARE(GetFramework()->getCurrentTool(), tool);
        QCOMPARE(window()->d->m_shapeAttribute.value("index").toInt(), index);
        QCOMPARE(window()->d->m_shapeAttribute.value("pen_width").toInt(), recordWidth);
        for (const auto &code : codes)
            QCOMPARE(defaultBytes(code.first, code.second), bytes);
    }

    void outOfRangeIndexIsStoredAndSelectsNothing()
    {
        const int before = GetFramework()->getCurrentTool();
        // Unlike 21, index 30 selects no tool, but the window still remembers the number.
        window()->setShapeParam({{"index", 30}});
        QCOMPARE(window()->d->m_shapeAttribute.value("index").toInt(), 30);
        QCOMPARE(GetFramework()->getCurrentTool(), before);
    }

    void fillColourSwitchesTheFillOn_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("on");
        QTest::newRow("transparent") << "transparent" << 0;
        QTest::newRow("green") << "#FF00FF00" << 1;
    }
    void fillColourSwitchesTheFillOn()
    {
        QFETCH(QString, color);
        QFETCH(int, on);
        window()->setShapeParam({{"fill_color", color}});
        // The colour decides the switch: transparent stores 0 and green stores 1. The colour
        // itself is stored in both cases, under the next code.
        QCOMPARE(defaultBytes(10310, 5009), int32Bytes({on}));
        QCOMPARE(defaultBytes(10310, 5010), streamBytes(QColor(color)));
    }

    void widthColourAndStyleBecomeDefaults()
    {
        window()->setShapeParam({{"pen_width", 7}, {"pen_style", 3}, {"pen_color", "#FF0000FF"}});
        // One width goes to three object types, each under a code of its own; the colour below
        // goes to two. A new type that shares the pen needs its own entry.
        QCOMPARE(defaultBytes(10310, 5007), int32Bytes({7}));
        QCOMPARE(defaultBytes(1210, 102), int32Bytes({7}));
        QCOMPARE(defaultBytes(1100, 103), int32Bytes({7}));
        QCOMPARE(defaultBytes(1150, 104), int32Bytes({3}));
        const QByteArray blue = streamBytes(QColor("#FF0000FF"));
        QCOMPARE(defaultBytes(10310, 5006), blue);
        QCOMPARE(defaultBytes(1150, 102), blue);
        // Both ends are passed in one call and end up in a single record of two integers, begin
        // first.
        window()->setShapeParam({{"symbolbegin", 2}, {"symbolend", 5}});
        QCOMPARE(defaultBytes(1150, 105), int32Bytes({2, 5}));
    }

    void oneLineSymbolReachesOnlyTheSelectedObject()
    {
        CVDRootObject *shape = addObject(10310, true);
        QVERIFY(shape);
        QSignalSpy updates(window(), &CVDMainWindow::updateShapeAttribute);
        window()->setShapeParam({{"symbolbegin", 3}});
        // One end alone does not make the default for lines, which holds begin and end together.
        // The row needs a new session, because the row before has already stored the pair 2 and 5.
        QCOMPARE(defaultBytes(1150, 105), QByteArray("absent"));
        QCOMPARE(shape->getOtherParams("self_json").toString(), QStringLiteral("{\"width\":100,\"height\":200}"));
        QCOMPARE(updates.count(), 1);
    }

    // Taking the tool shows the selected shape's own style: no step, however often; a colour
    // chosen then is one step.
    void signToolWithAShapeSelectedAddsNoStep()
    {
        CVDRootObject *shape = addObject(10310, true);
        QVERIFY(shape);
        const QVariantMap attributes = shape->getAllAttributes();
        const CPageBgProp fill = shape->getFillProp();
        const int steps = CUndoRedo::GetInstance()->count();
        // Repeated because a restyle on each click would add a step each time; one click could not
        // show that it stays at none.
        for (int click = 0; click < 3; ++click)
            window()->doSelectSign();
        QCOMPARE(page()->getSelectedObjects(), QList<CVDRootObject *>{shape});
        QVERIFY(window()->isSignOrBezierpen());
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps);
        QVERIFY(shape->getAllAttributes() == attributes);
        QVERIFY(shape->getFillProp() == fill);
        // Colour and fill type come in one map and must end up in one undo step, not one for each
        // key.
        window()->setShapeParam({{"fill_color", "#ff0000ff"}, {"fill_type", 1}});
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        QCOMPARE(shape->getFillProp().color(), QColor(Qt::blue));
        QVERIFY(shape->getFillProp().isFillEnable());
    }

    void signToolWithAnImageSelectedClearsTheSelection()
    {
        QVERIFY(m_session->addImage(QPointF(10, 10), true));
        // As the left tool bar selects it: the emptied selection's report must not re-enter.
        window()->setAction(CVDMainWindow::SIGN);
        // Attached after setAction(), so only the reports caused by doSelectSign() are counted.
        // The last one is read because clearing the selection may report more than once.
        QSignalSpy selection(window(), &CVDMainWindow::objectSelectionChanged);
        window()->doSelectSign();
        QVERIFY(page()->getSelectedObjects().isEmpty());
        QVERIFY(!selection.isEmpty());
        QCOMPARE(selection.last().first().toString(), QStringLiteral("sign"));
    }

    void bezierPenKeepsASelectedPath()
    {
        CVDRootObject *path = addObject(13001, true);
        QVERIFY(path);
        QCOMPARE(path->GetSubType(), 13001);
        // Sets the action field directly, so that only selectBezierPen() can affect the selection
        // here. The next row goes through setAction() instead.
        window()->d->m_curAction = CVDMainWindow::BEZIER_PEN;
        window()->selectBezierPen();
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::BezierPen));
        QCOMPARE(page()->getSelectedObjects(), QList<CVDRootObject *>{path});
        // The cursor for creating a path belongs to a new path; with a path kept for editing it
        // must not appear.
        QVERIFY(window()->currentCursorName() != QLatin1String("bezier_pen_create"));
    }

    void bezierPenStartsANewPathOverAnImage()
    {
        QVERIFY(m_session->addImage(QPointF(10, 10), true));
        window()->setAction(CVDMainWindow::BEZIER_PEN);
        window()->selectBezierPen();
        QVERIFY(page()->getSelectedObjects().isEmpty());
        QCOMPARE(window()->currentCursorName(), QStringLiteral("bezier_pen_create"));
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::BezierPen));
        // Called while the pen is still the chosen action, so the tool has to stay.
        window()->quitBezierPenIfNeeded();
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::BezierPen));
    }

    void bezierPenFillMapFollowsTheStoredFillType_data()
    {
        QTest::addColumn<QVariantMap>("signparam");
        QTest::addColumn<QVariantMap>("expected");
        // Without a stored fill type the map holds just a transparent colour. The maps are
        // compared whole, so an unexpected key fails a row as well.
        QTest::newRow("none") << QVariantMap{} << QVariantMap{{"color", "transparent"}};
        // A colour fill without a stored colour becomes opaque black rather than an invalid
        // colour.
        QTest::newRow("colour without colour")
            << QVariantMap{{"fill_type", 1}}
            << QVariantMap{{"action", "preview"}, {"alpha", 255}, {"color", QColor(0, 0, 0, 255)}, {"fill_type", 1}};
        // A gradient without its keys still gets both positions and an empty list of stops, so a
        // reader finds every key present.
        QTest::newRow("gradient without keys")
            << QVariantMap{{"fill_type", 2}}
            << QVariantMap{{"beginPos", "0,0"}, {"endPos", "0,0"}, {"stops", QVariantList()},
                           {"type", 3},         {"alpha", 255},    {"action", "preview"}};
        QTest::newRow("picture") << QVariantMap{{"fill_type", 4}, {"image", "a.png"}}
                                 << QVariantMap{{"image", "a.png"}};
        // A fill type outside the handled ones gives an empty map, not the transparent one of the
        // first row.
        QTest::newRow("unknown") << QVariantMap{{"fill_type", 9}} << QVariantMap{};
    }
    void bezierPenFillMapFollowsTheStoredFillType()
    {
        QFETCH(QVariantMap, signparam);
        QFETCH(QVariantMap, expected);
        QCOMPARE(CVDMainWindow::bezierPenFillMap(signparam), expected);
    }

    void elementRecordReachesTheSelectedSvgObject_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("handleUpdates");
        QTest::newRow("fill") << 10003 << 1;
        QTest::newRow("keep handles") << 5 << 0;
    }
    void elementRecordReachesTheSelectedSvgObject()
    {
        QFETCH(int, code);
        QFETCH(int, handleUpdates);
        auto *svg = new RecordingSvg(0, page());
        QVERIFY(page()->addObject(svg, QPointF(5, 5), false, false));
        page()->setSelection({svg});
        // Adding and selecting the object may already have moved its handles, so the count
        // restarts just before the call being measured.
        svg->handleUpdates = 0;
        const QVariantMap params{{"fill_color", "#ff00ff00"}, {"record_type", 77}, {"action", "confirm"}};
        window()->setElementAttribute(params, code);
        QVariantMap expected = params;
        // The caller's record_type of 77 is replaced by the code passed beside it; the other
        // entries go through unchanged.
        expected.insert("record_type", code);
        QCOMPARE(svg->codes, QList<int>{code});
        QCOMPARE(svg->received, streamBytes(expected));
        // Code 10003 refreshes the handles once, while code 5 leaves them alone.
        QCOMPARE(svg->handleUpdates, handleUpdates);
    }

    void elementRecordWithoutTargetSendsNothing()
    {
        // The selected object is an image, not an SVG object, and both setters below have to
        // return normally with it.
        QVERIFY(m_session->addImage(QPointF(10, 10), true));
        window()->setElementStroke({{"stroke_width", 3}});
        window()->setElementFillAttributes({{"fill_color", "#ffffffff"}});
    }

    void defaultPenWidthOfShapes()
    {
        // Fills two of the three width defaults that pen_width sets through setShapeParam().
        window()->setShapeDefaultPenWidth(6);
        QCOMPARE(defaultBytes(10310, 5007), int32Bytes({6}));
        QCOMPARE(defaultBytes(1210, 102), int32Bytes({6}));
    }
};

} // namespace

// The test class is declared in this source file, so its generated meta-object code has to be
// included below it; without that its Q_OBJECT functions stay undefined.
QTEST_MAIN(TestShapesTool)
#include "tst_shapes_tool.moc"
