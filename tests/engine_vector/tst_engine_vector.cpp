/*
 * Drives the vector drawing tools through a fixture that simulates pointer and key input on a
 * page, then inspects the objects that result. Most tests follow one path: set a default or tool
 * parameter, pick a tool by number, draw, and read back geometry, pen, record or rendered pixels.
 * Attributes and records travel as QDataStream bytes, so the helpers at the top serialise and
 * parse them. Tests that count undo steps first clear the history, because drawing itself leaves a
 * step. The Bezier tests send single clicks and drags, since such a path stays open across several
 * gestures.
 */
#include "EngineCodes.h"
#include "VectorTestSupport.h"

#include "CPenSettings.h"
#include "QImageEx.h"

#include "CBezierPathObject.h"
#include "CFreePaintObject.h"
#include "CLineObject.h"
#include "CMathObject.h"
#include "CRegionObject.h"
#include "CSmartPenObject.h"
#include "CSvgShapeObject.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QtMath>
#include <QtTest>

namespace {

// Gives the data-driven test one way to read any property. Four keys come from the pen or the
// brush, and other keys are looked up in the attribute map. Width and style are cast to int so
// that they compare equal to the int variants in the table. The brush key is meant for free paint
// objects only.
QVariant probe(CVDRootObject *obj, const QString &key)
{
    if (key == QLatin1String("width"))
        return int(obj->getMyPen().widthF());
    if (key == QLatin1String("color"))
        return obj->getMyPen().color();
    if (key == QLatin1String("style"))
        return int(obj->getMyPen().style());
    if (key == QLatin1String("brush"))
        return dynamic_cast<CFreePaintObject *>(obj)->brushStyle();
    return obj->getAllAttributes().value(key);
}

// Writes the fields in the order the polygon property is read: a number, the frame's two corners,
// a double, a number, the count, the points and a bool. The count is passed separately from the
// points so that a test can claim more points than the bytes hold.
QByteArray polygonBlock(QSizeF size, const QVector<QPointF> &points, int claimedCount)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(2) << QPointF(0, 0) << QPointF(size.width(), size.height()) << 0.0 << qint32(50)
        << qint32(claimedCount);
    for (const QPointF &p : points)
        out << p;
    out << false;
    return bytes;
}

// The object writes its record into a byte array, and a second stream reads the same bytes from
// the start. The returned map is therefore what a receiver of the record would see.
QVariantMap readRecord(CVDRootObject *obj)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    obj->GetAttribute(CSvgShapeObject::kRecordCode, out);
    QDataStream in(bytes);
    QVariantMap record;
    in >> record;
    return record;
}

// Sends the map in serialised form, as the object expects a stream. A failed QVERIFY here marks
// the test as failed but returns only from this helper, so the caller goes on.
void sendRecord(CVDRootObject *obj, int code, const QVariantMap &record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << record;
    QDataStream in(bytes);
    QVERIFY(obj->SetAttribute(code, in, true));
}

// Takes raw bytes, not a map, so a mode without a payload can be sent as an empty array.
void sendMode(CVDRootObject *obj, int code, const QByteArray &bytes)
{
    QDataStream in(bytes);
    QVERIFY(obj->SetAttribute(code, in, true));
}

// Spans a 60 by 40 frame with its corner at (20, 20). The middle point gives the tools a move
// between press and release. Many expected sizes below depend on these numbers.
const QVector<QPointF> kDrag{{20, 20}, {50, 40}, {80, 60}};

} // namespace

class TestEngineVector : public QObject
{
    Q_OBJECT

    VectorFixture fx;

private slots:
    // Qt Test runs init and cleanup around every test function and every data row. The tests rely
    // on this, for instance when they compare the notification lists from their first entry.
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // The type and code say where the default is stored, the tool says what is drawn afterwards,
    // and the key is what probe looks up. The type that holds the default need not be the type of
    // the object drawn.
    void defaultsReachTheNextObject_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("sign width") << 301 << 10310 << 5007 << QVariant(12) << "width" << QVariant(12);
        QTest::newRow("sign colour") << 301 << 10310 << 5006 << QVariant(QColor(Qt::blue)) << "color"
                                     << QVariant(QColor(Qt::blue));
        QTest::newRow("sign style") << 301 << 10310 << 5008 << QVariant(3) << "style" << QVariant(3);
        QTest::newRow("sign kind") << 301 << 10310 << 5002 << QVariant(9) << "shape_type" << QVariant(9);
        QTest::newRow("sign fill on") << 301 << 10310 << 5009 << QVariant(1) << "is_fill_enable" << QVariant(true);
        QTest::newRow("sign fill colour") << 301 << 10310 << 5010 << QVariant(QColor(Qt::green)) << "fill_color"
                                          << QVariant(QColor(Qt::green));
        QTest::newRow("line colour") << 201 << 1100 << 102 << QVariant(QColor(Qt::red)) << "color"
                                     << QVariant(QColor(Qt::red));
        QTest::newRow("line width") << 201 << 1100 << 103 << QVariant(7) << "width" << QVariant(7);
        QTest::newRow("line style") << 201 << 1100 << 104 << QVariant(2) << "style" << QVariant(2);
        // Code 105 carries both line heads in one list, begin first. The same value is therefore
        // sent in two rows and checked at a different end in each.
        QTest::newRow("line begin head") << 201 << 1100 << 105 << QVariant(QVariantList{3, 4}) << "symbolbegin"
                                         << QVariant(3);
        QTest::newRow("line end head") << 201 << 1100 << 105 << QVariant(QVariantList{3, 4}) << "symbolend"
                                       << QVariant(4);
        QTest::newRow("simple line width") << 202 << 1150 << 103 << QVariant(6) << "width" << QVariant(6);
        QTest::newRow("simple line heads") << 202 << 1150 << 105 << QVariant(QVariantList{5, 2}) << "symbolend"
                                           << QVariant(2);
        // Tool 203 draws type 1151, yet the default is stored under 1150, so the two line tools
        // share one width.
        QTest::newRow("arrow line takes the simple line's") << 203 << 1150 << 103 << QVariant(9) << "width"
                                                            << QVariant(9);
        QTest::newRow("free paint style") << 104 << 2230 << 101 << QVariant(3) << "brush" << QVariant(3);
        // The default is stored under 1210, although the object this tool draws reports type 1040.
        QTest::newRow("smart pen style") << 106 << 1210 << 103 << QVariant(3) << "style" << QVariant(3);
    }

    void defaultsReachTheNextObject()
    {
        QFETCH(int, tool);
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        // The default has to be in place before drawing, because it is the next object that picks
        // it up.
        fx.setDefault(type, code, value);
        CVDRootObject *obj = fx.draw(tool, kDrag);
        QVERIFY(obj);
        QCOMPARE(probe(obj, key), expected);
    }

    // The answer depends on the type and code pair, not on the data: the stream is empty, and
    // supported pairs still return true. Type 2230 shows the difference, as it accepts 101 and
    // refuses 102.
    void kindsAnswerWhetherTheyReadADefault()
    {
        QByteArray none;
        QDataStream in(none);
        QVERIFY(fx.callback.setDefaultSpecialProperty(10310, 5007, in));
        QVERIFY(fx.callback.setDefaultSpecialProperty(13001, 5010, in));
        QVERIFY(fx.callback.setDefaultSpecialProperty(1100, 105, in));
        QVERIFY(fx.callback.setDefaultSpecialProperty(2230, 101, in));
        QVERIFY(!fx.callback.setDefaultSpecialProperty(2230, 102, in));
        QVERIFY(!fx.callback.setDefaultSpecialProperty(1210, 101, in));
        QVERIFY(!fx.callback.setDefaultSpecialProperty(10210, 101, in));
    }

    // Shape and region share type 11500 and differ by subtype, and their create type equals that
    // subtype. For the other kinds the subtype is 0 and the create type equals the type.
    void toolsDrawTheirKinds_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("subType");
        QTest::addColumn<int>("createType");
        QTest::newRow("line") << 201 << 1100 << 0 << 1100;
        QTest::newRow("simple line") << 202 << 1150 << 0 << 1150;
        QTest::newRow("arrow line") << 203 << 1151 << 0 << 1151;
        QTest::newRow("sign") << 301 << 10310 << 0 << 10310;
        QTest::newRow("shape") << 307 << 11500 << 13002 << 13002;
        QTest::newRow("region") << 312 << 11500 << 13003 << 13003;
        QTest::newRow("free paint") << 104 << 2230 << 0 << 2230;
        QTest::newRow("smart pen") << 106 << 1040 << 0 << 1040;
    }

    void toolsDrawTheirKinds()
    {
        QFETCH(int, tool);
        QFETCH(int, type);
        QFETCH(int, subType);
        QFETCH(int, createType);
        QVERIFY(!fx.draw(tool, {{40, 40}, {40, 40}})); // a click makes nothing
        CVDRootObject *obj = fx.draw(tool, kDrag);
        QVERIFY(obj);
        QCOMPARE(obj->GetType(), type);
        QCOMPARE(obj->GetSubType(), subType);
        QCOMPARE(obj->getCreateType(), createType);
        // The frame is the box of the drag alone. The pen's width does not enlarge it, so the
        // position is exactly the press point here.
        QCOMPARE(obj->getPos(), QPointF(20, 20));
        QCOMPARE(obj->getSize(), QSizeF(60, 40));
        const QImageEx image = obj->getImage();
        QVERIFY(!image.isNull());
        // Something is drawn where the drag went.
        const QImage page = fx.page->renderPageImage(false, true);
        // Counts pixels that are not fully transparent in a window reaching about 5 pixels past
        // the drag on each side. The threshold only proves that something visible was drawn,
        // whatever the kind, and does not fix its look.
        int inked = 0;
        for (int y = 15; y < 65; ++y)
            for (int x = 15; x < 85; ++x)
                inked += qAlpha(page.pixel(x, y)) > 0;
        QVERIFY(inked > 20);
        QVERIFY(fx.framework->canUndo());
    }

    // Before the release, the object being drawn already spans the drag so far.
    void kindsFollowTheDragBeforeTheRelease_data() { toolsDrawTheirKinds_data(); }

    // Sends press and moves one by one instead of calling draw, which would also release. That
    // leaves a moment in which the unfinished object can be inspected.
    void kindsFollowTheDragBeforeTheRelease()
    {
        QFETCH(int, tool);
        fx.framework->setCurrentTool(tool, false);
        fx.ui->press(QPointF(20, 20));
        fx.ui->move(QPointF(50, 40));
        fx.ui->move(QPointF(80, 60));
        CBaseObject *drawn = nullptr;
        // The unfinished object is looked up among the scene's items by its isBeingDrawn flag.
        for (QGraphicsItem *item : fx.page->getScene()->items())
            if (auto *obj = dynamic_cast<CBaseObject *>(item); obj && obj->isBeingDrawn())
                drawn = obj;
        QVERIFY(drawn);
        QCOMPARE(drawn->getPos(), QPointF(20, 20));
        QCOMPARE(drawn->getSize(), QSizeF(60, 40));
        // Cancelling instead of releasing must leave no object on the page.
        fx.ui->cancel();
        QVERIFY(fx.page->getObjects().isEmpty());
    }

    // The longer side wins: a drag of 60 by 40 becomes 60 by 60, for signs and lines alike.
    void shiftKeepsOneToOne()
    {
        CVDRootObject *sign = fx.draw(301, kDrag, Qt::ShiftModifier);
        QCOMPARE(sign->getSize(), QSizeF(60, 60));
        QCOMPARE(fx.draw(201, kDrag, Qt::ShiftModifier)->getSize(), QSizeF(60, 60));
        // The tool's standard flag has the same effect as Shift, without a modifier key.
        fx.shapeTool.standard = true;
        CVDRootObject *shape = fx.draw(307, kDrag);
        QCOMPARE(shape->getSize(), QSizeF(60, 60));
        // A parallelogram is exempt from the flag and keeps the dragged 60 by 40.
        fx.shapeTool.params.insert(QStringLiteral("shape_type"), int(CSvgShapeObject::Parallelogram));
        QCOMPARE(fx.draw(307, kDrag)->getSize(), QSizeF(60, 40));
    }

    void linesRunFromPressToRelease()
    {
        auto *line = dynamic_cast<CLineObject *>(fx.draw(201, {{80, 20}, {20, 60}}));
        QVERIFY(line);
        // Points are relative to the frame's top left corner and keep the drawing order. Press
        // (80, 20) and release (20, 60) give a frame at (20, 20), hence (60, 0) first and (0, 40)
        // second. Sorting them would swap the line's two heads.
        QCOMPARE(line->points(), (QVector<QPointF>{{60, 0}, {0, 40}}));
        auto *arrow = dynamic_cast<CLineObject *>(fx.draw(203, kDrag));
        QCOMPARE(arrow->endHead(), int(CLineObject::FilledTriangle));
        // The call succeeds and the begin head changes, but an arrow line keeps its filled
        // triangle at the end even when asked for 0.
        QVERIFY(arrow->setAllAttributes({{QStringLiteral("symbolbegin"), 4}, {QStringLiteral("symbolend"), 0}}, false));
        QCOMPARE(arrow->beginHead(), int(CLineObject::Square));
        QCOMPARE(arrow->endHead(), int(CLineObject::FilledTriangle));
        // The frame scales the line.
        arrow->setSize(QSizeF(120, 80), false, true);
        // The frame doubles from 60 by 40 to 120 by 80, and the line's outline has to fill it
        // exactly.
        QCOMPARE(arrow->shapeClient().boundingRect(), QRectF(0, 0, 120, 80));
    }

    void polygonFromPoints_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("triangle") << QVector<QPointF>{{20, 0}, {40, 30}, {0, 30}} << QSizeF(40, 30);
        QTest::newRow("no points") << QVector<QPointF>() << QSizeF(0, 0);
    }

    // The object is created and added directly, without a drag, so its geometry comes from the
    // block alone. An empty list is valid input: the object still turns into a polygon, but it
    // reports itself empty and has a zero size.
    void polygonFromPoints()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(QSizeF, size);
        CVDRootObject *obj = fx.framework->createObject(10310, -1, true, fx.page);
        fx.page->addObject(obj, QPointF(10, 10), false, false);
        QVERIFY(obj->SetSpecialProperty(CMathObject::kPolygonCode, polygonBlock(size, points, points.size()), false));
        QCOMPARE(dynamic_cast<CMathObject *>(obj)->kind(), int(CMathObject::kPolygonKind));
        QCOMPARE(obj->isEmpty(), points.isEmpty());
        QCOMPARE(obj->shapeClient().boundingRect(), points.isEmpty() ? QRectF() : QRectF(QPointF(0, 0), size));
        if (points.isEmpty()) {
            QCOMPARE(obj->getSize(), QSizeF(0, 0));
            fx.page->renderPageImage(false, true); // draws nothing and divides by nothing
            return;
        }
        const QPainterPath outline = obj->shapeClient();
        // A path element is one move or line: a move to the first point, lines to the other two,
        // and a line back to the start.
        QCOMPARE(outline.elementCount(), 4); // three points, closed
        // At height 20 the triangle spans roughly x = 6.7 to 33.3, so this point is well inside.
        QVERIFY(outline.contains(QPointF(20, 20)));
    }

    // Both a count of 4000 with three points behind it and a NaN coordinate must be refused as a
    // whole. Kind and outline are compared afterwards to show that no part of the block was
    // applied before the refusal.
    void polygonCountPastItsBytesChangesNothing()
    {
        CVDRootObject *obj = fx.framework->createObject(10310, -1, true, fx.page);
        const QRectF before = obj->shapeClient().boundingRect();
        const QByteArray block = polygonBlock(QSizeF(40, 30), {{20, 0}, {40, 30}, {0, 30}}, 4000);
        QVERIFY(!obj->SetSpecialProperty(CMathObject::kPolygonCode, block, false));
        QVERIFY(!obj->SetSpecialProperty(CMathObject::kPolygonCode, polygonBlock(QSizeF(40, 30), {{qQNaN(), 0}}, 1), false));
        QCOMPARE(dynamic_cast<CMathObject *>(obj)->kind(), int(CMathObject::kRectangleKind));
        QCOMPARE(obj->shapeClient().boundingRect(), before);
        // The object was never added to the page, so the test deletes it itself.
        delete obj;
    }

    // Index and shape_type number the kinds differently: index 8 stands for shape_type 9. Setting
    // one must show up in the other, and a refused index must leave both as they were.
    void signKindsByIndex()
    {
        CVDRootObject *obj = fx.draw(301, kDrag);
        QVERIFY(obj->setAllAttributes({{QStringLiteral("index"), 8}}, false));
        QCOMPARE(obj->getAllAttributes().value(QStringLiteral("shape_type")).toInt(), 9);
        // A place that names a tool, not a kind, leaves the kind.
        QVERIFY(!obj->setAllAttributes({{QStringLiteral("index"), 1}}, false));
        QCOMPARE(obj->getAllAttributes().value(QStringLiteral("shape_type")).toInt(), 9);
        QCOMPARE(obj->getAllAttributes().value(QStringLiteral("index")).toInt(), 8);
    }

    // Follows one edit from preview to confirmation, then through undo and redo. Previews change
    // the shape at once but leave no history, and confirming adds a single step that covers the
    // whole edit. The fill record is then changed and undone in the same manner.
    void shapeRecordAndOneUndoStep()
    {
        CVDRootObject *shape = fx.draw(307, kDrag);
        const QVariantMap record = readRecord(shape);
        QCOMPARE(record.value(QStringLiteral("shape_type")).toInt(), 0);
        // Colours are written as text with alpha first, so this is opaque blue.
        QCOMPARE(record.value(QStringLiteral("stroke_color")).toString(), QStringLiteral("#ff0000ff"));
        QCOMPARE(record.value(QStringLiteral("stroke_width")).toInt(), 4);
        QCOMPARE(record.value(QStringLiteral("stroke_style")).toInt(), 0);
        QCOMPARE(record.value(QStringLiteral("fillParams")).toMap().value(QStringLiteral("fill_color")).toString(),
                 QStringLiteral("#ff00ff00"));
        QCOMPARE(record.value(QStringLiteral("shapeClosed")).toBool(), true);
        QCOMPARE(record.value(QStringLiteral("sides")).toInt(), 5); // geometry keys are kept

        // Drops the step left by drawing, so that canUndo speaks only of the changes made below.
        fx.document->clearUndo();
        // Each change carries the full parameters plus the attribute being edited, its old value,
        // its new value and the action. The old value stays 4 through preview and confirmation.
        QVariantMap change = fx.shapeTool.params;
        change.insert(QStringLiteral("current_attribute"), 27);
        change.insert(QStringLiteral("lastValue"), 4);
        change.insert(QStringLiteral("curValue"), 9);
        change.insert(QStringLiteral("action"), QStringLiteral("preview"));
        sendRecord(shape, CSvgShapeObject::kStrokeRecordCode, change);
        QCOMPARE(readRecord(shape).value(QStringLiteral("stroke_width")).toInt(), 9);
        QVERIFY(!fx.framework->canUndo());
        change.insert(QStringLiteral("curValue"), 11);
        change.insert(QStringLiteral("action"), QStringLiteral("confirm"));
        sendRecord(shape, CSvgShapeObject::kStrokeRecordCode, change);
        QCOMPARE(readRecord(shape).value(QStringLiteral("stroke_width")).toInt(), 11);
        fx.framework->undo();
        // Nothing is left after one undo, so the preview added no step. The width returns to 4,
        // the value before the edit, and not to the previewed 9.
        QVERIFY(!fx.framework->canUndo());
        QCOMPARE(readRecord(shape).value(QStringLiteral("stroke_width")).toInt(), 4);
        fx.framework->redo();
        QCOMPARE(readRecord(shape).value(QStringLiteral("stroke_width")).toInt(), 11);

        QVariantMap fill = fx.shapeTool.params;
        fill.insert(QStringLiteral("current_attribute"), 34);
        // For the fill, the old and new values are whole parameter maps, not single numbers.
        fill.insert(QStringLiteral("lastValue"), fill.value(QStringLiteral("fillParams")));
        // Starts from the current fill parameters and replaces only the colour, so the other fill
        // keys go along unchanged.
        QVariantMap red = fill.value(QStringLiteral("fillParams")).toMap();
        red.insert(QStringLiteral("fill_color"), QStringLiteral("#ffff0000"));
        fill.insert(QStringLiteral("curValue"), red);
        sendRecord(shape, CSvgShapeObject::kFillRecordCode, fill);
        QCOMPARE(readRecord(shape).value(QStringLiteral("fillParams")).toMap().value(QStringLiteral("fill_color")).toString(),
                 QStringLiteral("#ffff0000"));
        fx.framework->undo();
        QCOMPARE(readRecord(shape).value(QStringLiteral("fillParams")).toMap().value(QStringLiteral("fill_color")).toString(),
                 QStringLiteral("#ff00ff00"));
    }

    // Record styles count from 0 while Qt's drawn styles count from solid at 1, so record style 1
    // becomes Qt's 2 (dash) and 4 becomes 5 (dash dot dot). Widths are limited to 0 through 1000,
    // and an unknown style falls back to solid.
    void shapeStrokesAreSane_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("drawnWidth");
        QTest::addColumn<int>("drawnStyle");
        QTest::newRow("dash dot dot") << 3 << 4 << 3.0 << int(Qt::DashDotDotLine);
        QTest::newRow("too wide") << 50000 << 1 << 1000.0 << int(Qt::DashLine);
        QTest::newRow("negative, unknown style") << -5 << 9 << 0.0 << int(Qt::SolidLine);
    }

    void shapeStrokesAreSane()
    {
        QFETCH(int, width);
        QFETCH(int, style);
        QFETCH(double, drawnWidth);
        QFETCH(int, drawnStyle);
        // The pen is built from a map alone, so no object or page takes part.
        const QPen pen = CSvgShapeObject::strokePen({{QStringLiteral("stroke_width"), width},
                                                     {QStringLiteral("stroke_style"), style}});
        QCOMPARE(pen.widthF(), drawnWidth);
        QCOMPARE(int(pen.style()), drawnStyle);
    }

    // A type above the list is stored as given, so it survives being saved again, and only the
    // drawing falls back to ArrowEx. A negative type is already replaced by 0 when stored. The
    // tool parameters are read at drawing time, so each case sets them first and then draws a new
    // shape.
    void shapeTypesOutsideTheListAreKeptAndDrawnClamped()
    {
        fx.shapeTool.params.insert(QStringLiteral("shape_type"), 40);
        auto *shape = dynamic_cast<CSvgShapeObject *>(fx.draw(307, kDrag));
        QCOMPARE(shape->shapeType(), 40);
        QCOMPARE(shape->drawnType(), int(CSvgShapeObject::ArrowEx));
        fx.shapeTool.params.insert(QStringLiteral("shape_type"), -1);
        shape = dynamic_cast<CSvgShapeObject *>(fx.draw(307, kDrag));
        QCOMPARE(shape->shapeType(), 0);
        fx.shapeTool.params.insert(QStringLiteral("shape_type"), int(CSvgShapeObject::Pencil));
        // A pencil shape keeps the points of the drag instead of only its frame, and its record
        // says that it is not closed.
        shape = dynamic_cast<CSvgShapeObject *>(fx.draw(307, {{20, 20}, {30, 50}, {60, 25}, {80, 60}}));
        QCOMPARE(shape->points().size(), 4);
        QCOMPARE(readRecord(shape).value(QStringLiteral("shapeClosed")).toBool(), false);
    }

    // Modes switch the editing outline on screen without touching the content. The rendered page
    // must therefore stay identical while the outline shows, and no undo step may appear.
    void toolModesChangeOnlyViews()
    {
        auto *shape = dynamic_cast<CSvgShapeObject *>(fx.draw(307, kDrag));
        const QImage before = fx.page->renderPageImage(false, true);
        fx.document->clearUndo();
        // The first mode needs a number as payload, while the hide and show codes work with no
        // bytes at all.
        QByteArray four;
        QDataStream(&four, QIODevice::WriteOnly) << qint32(4);
        sendMode(shape, CSvgShapeObject::kModeAttributeCode, four);
        QVERIFY(shape->showsEditingOutline());
        sendMode(shape, CSvgShapeObject::kHideOutlineCode, QByteArray());
        QVERIFY(!shape->showsEditingOutline());
        sendMode(shape, CSvgShapeObject::kShowOutlineCode, QByteArray());
        QVERIFY(shape->showsEditingOutline());
        QCOMPARE(fx.page->renderPageImage(false, true), before);
        QVERIFY(!fx.framework->canUndo());
    }

    // A rough rectangle must be replaced by five clean points that end where they start, while a
    // stroke that is not recognised stays as drawn. The listener is told in both cases.
    void smartPenBecomesTheCleanShape()
    {
        QVector<QPointF> scribbled;
        const QVector<QPointF> corners{{20, 20}, {120, 22}, {118, 90}, {22, 88}, {21, 24}};
        // Ten samples per side alternate between a shift down and a shift right by one unit, which
        // imitates an unsteady hand. With the last corner this makes 41 points, and the end stops
        // just short of the start.
        for (int i = 0; i + 1 < corners.size(); ++i)
            for (int k = 0; k < 10; ++k)
                scribbled.append(corners.at(i) + (corners.at(i + 1) - corners.at(i)) * (k / 10.0)
                                 + QPointF(k % 2, (k + 1) % 2));
        scribbled.append(corners.last());
        // Colour and width are kept per tool, here 106, and must carry over to the cleaned shape.
        fx.framework->getPenSettings()->setPenColor(Qt::darkGreen, 106);
        fx.framework->getPenSettings()->setPenWidth(6, 106);
        auto *pen = dynamic_cast<CSmartPenObject *>(fx.draw(106, scribbled));
        QVERIFY(pen);
        QCOMPARE(pen->recognizedKind(), 2);
        QCOMPARE(pen->points().size(), 5);
        QCOMPARE(pen->points().first(), pen->points().last());
        QCOMPARE(pen->getMyPen().color(), QColor(Qt::darkGreen));
        QCOMPARE(pen->getMyPen().widthF(), 6.0);
        QCOMPARE(fx.notify.recognised, QList<CVDRootObject *>{pen});
        QCOMPARE(fx.notify.flags, QList<int>{0});
        // The listener receives the raw stroke with all its points, not the five of the result.
        QCOMPARE(fx.notify.strokes.first().size(), scribbled.size());

        QVector<QPointF> zigzag;
        for (int i = 0; i < 20; ++i)
            zigzag.append(QPointF(20 + i * 5, 20 + (i % 2) * 40));
        pen = dynamic_cast<CSmartPenObject *>(fx.draw(106, zigzag));
        // Kind 0 means no shape was found, so all 20 points are kept.
        QCOMPARE(pen->recognizedKind(), 0);
        QCOMPARE(pen->points().size(), zigzag.size());
        QCOMPARE(fx.notify.recognised.size(), 2);
    }

    // The outline covers the width of the stroke, not just its centre line. A pen 20 wide on a
    // line at y = 50 reaches from 40 to 60, so a point at 58 lies inside and one at 62 outside.
    // The probes use page coordinates although the region has its own position.
    void regionOutlineInPageCoordinates()
    {
        fx.framework->setValue(QStringLiteral("ai_magic_pen_width"), 20);
        CVDRootObject *region = fx.draw(312, {{50, 50}, {100, 50}, {150, 50}});
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QVERIFY(region->GetSpecialProperty(CRegionObject::kOutlineCode, out));
        QDataStream in(bytes);
        QPainterPath outline;
        in >> outline;
        QVERIFY(outline.contains(QPointF(100, 58)));
        QVERIFY(!outline.contains(QPointF(100, 62)));
        QCOMPARE(region->getMyPen().widthF(), 20.0);
        // An invalid variant clears the setting, and the next region falls back to a width of 50.
        fx.framework->setValue(QStringLiteral("ai_magic_pen_width"), QVariant());
        QCOMPARE(fx.draw(312, kDrag)->getMyPen().widthF(), 50.0);
    }

    // Builds a four-anchor path by clicks and drags, checks it while it is open, then closes it on
    // its first anchor. The object is on the page from the first click, and later gestures extend
    // it instead of adding objects.
    void bezierPenClicksDragsAndCloses()
    {
        fx.framework->setCurrentTool(ToolCode::BezierPen, false);
        fx.click({20, 20});
        QCOMPARE(fx.page->getObjects().size(), 1);
        auto *path = dynamic_cast<CBezierPathObject *>(fx.page->getObjects().first());
        QVERIFY(path);
        QCOMPARE(path->GetType(), int(ObjectType::MathObject));
        QCOMPARE(path->GetSubType(), 13001);
        QVERIFY(path->isPathOpen());
        QCOMPARE(fx.notify.cursors, QList<int>{1});
        fx.click({80, 20});
        fx.drag({80, 80}, {100, 80});
        fx.drag({20, 80}, {20, 100}, Qt::AltModifier);
        // The whole list is compared, so a cursor that is reported twice or in the wrong order
        // fails as well.
        QCOMPARE(fx.notify.cursors, (QList<int>{1, 2, 1, 3, 1}));
        QCOMPARE(fx.page->getObjects().size(), 1);
        // One unit away from the first anchor is near enough to count as over it, and the cursor
        // announces that a click would close the path.
        fx.ui->move({21, 21});
        QCOMPARE(fx.notify.cursors.last(), 8);
        // A frame given to an open path leaves its anchors where they are.
        path->setSize(QSizeF(40, 40), false, true);
        QVector<CBezierPathObject::Anchor> anchors = path->pageAnchors();
        QCOMPARE(anchors.size(), 4);
        QCOMPARE(anchors.at(1).at, QPointF(80, 20));
        // A plain click leaves the handles lying on the anchor itself.
        QCOMPARE(anchors.at(1).in, QPointF(80, 20));
        QCOMPARE(anchors.at(2).out, QPointF(100, 80));
        // A drag puts the outgoing handle at the release point and mirrors the incoming one
        // through the anchor: 80 - (100 - 80) = 60.
        QCOMPARE(anchors.at(2).in, QPointF(60, 80));
        QCOMPARE(anchors.at(3).out, QPointF(20, 100));
        QCOMPARE(anchors.at(3).in, QPointF(20, 80)); // Alt split the handles
        fx.click({20, 20});
        QVERIFY(!path->isPathOpen());
        QVERIFY(path->isClosed());
        // The closing click joins the ends and adds no fifth anchor.
        QCOMPARE(path->pageAnchors().size(), 4);
        const QRectF frame(path->getPos(), path->getSize());
        // The frame must hold the square of the anchors. It may be larger because the curved sides
        // bulge out, but 90 is the limit.
        QVERIFY(frame.contains(QRectF(20, 20, 60, 60)));
        QVERIFY(frame.width() < 90 && frame.height() < 90);
        // The finished path follows its frame.
        path->setPos(path->getPos() + QPointF(10, 5), false);
        // Once finished, the path moves with its frame: (80, 20) shifted by (10, 5) gives (90,
        // 25).
        QCOMPARE(path->pageAnchors().at(1).at, QPointF(90, 25));
    }

    void bezierPathEndsOpen_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("enter") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("tool change") << 2;
        QTest::newRow("double click") << 3;
    }

    // Each way of ending is applied twice: to a path of two anchors, which stays on the page, and
    // to a path of one, which is removed.
    void bezierPathEndsOpen()
    {
        QFETCH(int, how);
        // A failed check inside this lambda ends only the lambda, so the test body carries on
        // after it.
        auto end = [&]() {
            if (how == 2) {
                // Leaving the tool is what ends the path. Going back to it lets the clicks that
                // follow draw again.
                fx.framework->setCurrentTool(ToolCode::Select, false);
                fx.framework->setCurrentTool(ToolCode::BezierPen, false);
                return;
            }
            if (how == 3) {
                // The event goes straight to the scene, and its position away from both anchors
                // shows that the place does not matter.
                QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
                event.setScenePos(QPointF(50, 50));
                event.setButton(Qt::LeftButton);
                QCoreApplication::sendEvent(fx.page->getScene(), &event);
                return;
            }
            QKeyEvent key(QEvent::KeyPress, how == 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
            bool handled = false;
            QVERIFY(fx.ui->keyPress(&key, &handled));
            QVERIFY(handled);
        };
        fx.framework->setCurrentTool(ToolCode::BezierPen, false);
        fx.click({20, 20});
        fx.click({60, 40});
        end();
        auto *path = dynamic_cast<CBezierPathObject *>(fx.page->getObjects().first());
        // isPathOpen tells whether the path still takes anchors, while isClosed tells whether its
        // ends are joined. A path ended this way is neither.
        QVERIFY(!path->isPathOpen());
        QVERIFY(!path->isClosed());
        QCOMPARE(fx.notify.cursors.last(), 0);
        // With straight segments the frame is exactly the box of the two anchors.
        QCOMPARE(QRectF(path->getPos(), path->getSize()), QRectF(20, 20, 40, 20));
        // A path of one anchor goes.
        fx.page->clearSelection();
        // With the selection cleared, this click starts a second path instead of editing the
        // first, so the page briefly holds two objects.
        fx.click({100, 100});
        QCOMPARE(fx.page->getObjects().size(), 2);
        end();
        QCOMPARE(fx.page->getObjects().size(), 1);
    }

    // Each click on an open path is its own undo step, and undoing the first one removes the
    // object. The tool must then let go of it: the next click has to start a path with one anchor
    // at its own position, not extend the removed one.
    void undoingAnOpenPathAwayStartsANewOne()
    {
        fx.framework->setCurrentTool(ToolCode::BezierPen, false);
        fx.document->clearUndo();
        fx.click({20, 20});
        fx.click({60, 40});
        fx.framework->undo();
        QCOMPARE(dynamic_cast<CBezierPathObject *>(fx.page->getObjects().first())->anchorCount(), 1);
        fx.framework->undo();
        QVERIFY(fx.page->getObjects().isEmpty());
        fx.click({100, 100});
        QCOMPARE(fx.page->getObjects().size(), 1);
        auto *path = dynamic_cast<CBezierPathObject *>(fx.page->getObjects().first());
        QCOMPARE(path->anchorCount(), 1);
        QCOMPARE(path->pageAnchors().first().at, QPointF(100, 100));
        QVERIFY(path->isPathOpen());
    }

    // A finished path that is selected can still be edited with the pen. Three edits are made, an
    // insertion, a move and a removal, and then undone in reverse order, with one undo for each.
    void finishedBezierPathEditsAreOneStepEach()
    {
        fx.framework->setCurrentTool(ToolCode::BezierPen, false);
        fx.click({20, 20});
        fx.click({100, 20});
        fx.click({100, 80});
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
        fx.ui->keyPress(&enter, nullptr);
        auto *path = dynamic_cast<CBezierPathObject *>(fx.page->getObjects().first());
        QCOMPARE(fx.page->getSelectedObjects(), QList<CVDRootObject *>{path});
        fx.document->clearUndo();
        fx.ui->move({60, 20});
        // Hovering over a segment reports its own cursor before anything is clicked.
        QCOMPARE(fx.notify.cursors.last(), 5);
        fx.click({60, 20}); // on a segment: a new anchor
        QCOMPARE(path->pageAnchors().size(), 4);
        // The new anchor goes between the ends of the segment that was hit, so it gets index 1 and
        // is not appended.
        QCOMPARE(path->pageAnchors().at(1).at, QPointF(60, 20));
        fx.drag({100, 80}, {120, 90}); // an anchor moves
        QCOMPARE(path->pageAnchors().last().at, QPointF(120, 90));
        // The frame follows the moved anchor at once, growing from 80 by 60 to 100 by 70.
        QCOMPARE(QRectF(path->getPos(), path->getSize()), QRectF(20, 20, 100, 70));
        fx.click({60, 20}); // on an anchor: it goes
        QCOMPARE(path->pageAnchors().size(), 3);
        fx.framework->undo();
        QCOMPARE(path->pageAnchors().size(), 4);
        fx.framework->undo();
        // The removal is already undone here, so this undo takes back the move and the anchor
        // returns to (100, 80).
        QCOMPARE(path->pageAnchors().last().at, QPointF(100, 80));
        fx.framework->undo();
        QCOMPARE(path->pageAnchors().size(), 3);
        QVERIFY(!fx.framework->canUndo());
    }

    // The last click lands on the first anchor and closes the path into a triangle that can be
    // filled. Stroke records may name only some keys, and a preview followed by a confirmation
    // counts as one edit.
    void bezierPathTakesStrokeAndFillRecords()
    {
        fx.framework->setCurrentTool(ToolCode::BezierPen, false);
        fx.click({20, 20});
        fx.click({100, 20});
        fx.click({60, 80});
        fx.click({20, 20});
        CVDRootObject *path = fx.page->getObjects().first();
        // A copy of the pen from before the first preview, which is the state that undo has to
        // restore.
        const QPen pen = path->getMyPen();
        fx.document->clearUndo();
        auto send = [&](int code, const QVariantMap &record) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << record;
            QDataStream in(bytes);
            QVERIFY(path->SetAttribute(code, in, true));
        };
        send(10002, {{QStringLiteral("stroke_color"), QStringLiteral("#ff00ff00")}, {QStringLiteral("stroke_width"), 7},
                     {QStringLiteral("action"), QStringLiteral("preview")}});
        QCOMPARE(path->getMyPen().widthF(), 7.0);
        QVERIFY(!fx.framework->canUndo());
        // The confirmation names only the width, so the green colour from the preview has to stay.
        send(10002, {{QStringLiteral("stroke_width"), 9}, {QStringLiteral("action"), QStringLiteral("confirm")}});
        QCOMPARE(path->getMyPen().widthF(), 9.0);
        QCOMPARE(path->getMyPen().color(), QColor(Qt::green));
        fx.framework->undo();
        QVERIFY(!fx.framework->canUndo());
        // Width and colour both go back, although the confirming record carried no colour.
        QCOMPARE(path->getMyPen().widthF(), pen.widthF());
        QCOMPARE(path->getMyPen().color(), pen.color());
        send(10003, {{QStringLiteral("fill_color"), QStringLiteral("#ffff0000")}});
        // At height 40 the triangle spans roughly x = 33 to 87, so this pixel shows the fill and
        // not the stroke.
        QCOMPARE(fx.page->renderPageImage(false, true).pixelColor(60, 40), QColor(Qt::red));
    }

    // The same stroke and width are used for all three styles, so a difference between the images
    // can come only from the style.
    void freePaintStylesDrawDifferently()
    {
        QVector<QPointF> stroke;
        for (int i = 0; i <= 30; ++i)
            stroke.append(QPointF(20 + i * 6, 50 + 20 * std::sin(i / 3.0)));
        fx.framework->getPenSettings()->setPenWidth(8, 104);
        QList<QImage> images;
        for (int style = 1; style <= 3; ++style) {
            fx.setDefault(2230, 101, style);
            CVDRootObject *obj = fx.draw(104, stroke);
            QCOMPARE(dynamic_cast<CFreePaintObject *>(obj)->brushStyle(), style);
            QCOMPARE(obj->getMyPen().widthF(), 8.0);
            images.append(obj->getImage());
        }
        QVERIFY(images.at(0) != images.at(1));
        QVERIFY(images.at(1) != images.at(2));
        // The marker is translucent.
        const QImage marker = images.at(1);
        // Looks for the strongest pixel, because faint edge pixels alone would prove nothing.
        // Staying under 200 means that even the middle of the stroke lets the page show through,
        // and being above 0 rules out an empty image.
        int maxAlpha = 0;
        for (int y = 0; y < marker.height(); ++y)
            for (int x = 0; x < marker.width(); ++x)
                maxAlpha = qMax(maxAlpha, qAlpha(marker.pixel(x, y)));
        QVERIFY(maxAlpha > 0 && maxAlpha < 200);
    }
};

// Unlike a guiless main, this starts a full application object, which the scene, the rendering and
// the input events rely on.
QTEST_MAIN(TestEngineVector)
#include "tst_engine_vector.moc"
