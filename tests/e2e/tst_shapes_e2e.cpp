// Vector shapes in the running application: the shape tool draws a rectangle that its tool
// bar restyles (width, and fill through the colour selector, both undone by Ctrl+Z; a stroke
// colour tried and cancelled) and the next rectangle keeps the width; the sign tool draws an
// ellipse and an arrow line; the Bezier pen draws a closed curve that the Properties fill
// through the selector; the layer panel has a row for each. A rectangle turned half round
// and mirrored grows under the pointer by its corner handle.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CBezierPathObject.h"
#include "CLayerController.h"
#include "CShapeToolController.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QQuickItem>
#include <QWindow>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Pages lie at the scene's origin.
QPointF pageOrigin() { return QPointF(0, 0); }

// The result keeps the order of the page's own object list. Tests that have just drawn something
// take last() as the new object and, where mix-ups are possible, check that it is not the old one.
QList<CVDRootObject *> objectsOf(int type)
{
    QList<CVDRootObject *> found;
    for (CVDRootObject *object : E2E::window()->GetCurrentPage()->getObjects())
        if (object->GetType() == type)
            found << object;
    return found;
}

// Each call fills a fresh map from the object, so a record is a snapshot. Inside the QTRY macros
// the call must stand in the tested expression itself, or the loop would poll one stale copy.
QVariantMap recordOf(CVDRootObject *object)
{
    QVariantMap record;
    object->getAllAttributes(record);
    return record;
}

CShapeToolController *tool() { return CVDAppInstance::GetInstance()->getShapeToolController(); }

// Clicks an item once the row it sits in has stopped moving.
bool clickSettled(const QString &objectName)
{
    // A missing item gives false, so a QVERIFY around the call fails there instead of going on to
    // a click that cannot land.
    QQuickItem *item = E2E::waitForItem(objectName);
    if (!item)
        return false;
    // The screen is still once the row has its new layout.
    E2E::grabScreen();
    E2E::shot(QStringLiteral("before-") + objectName);
    return E2E::click(objectName);
}

// Types a text into a field in place of what it held and confirms it with Return.
bool typeInto(const QString &objectName, const QString &text)
{
    if (!E2E::waitForItem(objectName) || !E2E::click(objectName))
        return false;
    // Ctrl+A selects the old text so that the first typed character replaces it. Without it,
    // typing 8 into a field holding 2 would give 28 or 82.
    E2E::key(Qt::Key_A, Qt::ControlModifier);
    E2E::typeText(text);
    E2E::key(Qt::Key_Return);
    // True means only that the field was found and clicked. Whether the value was taken is for the
    // caller to check, on the tool or the object.
    return true;
}

// A dialog that does not exist counts as closed, just like one that is there but hidden. The
// lookup is repeated on each call, so no pointer to a destroyed dialog is held between polls.
bool selectorClosed()
{
    QQuickItem *dialog = E2E::item(QStringLiteral("colorSelectorDialog"));
    return !dialog || !dialog->isVisible();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one application and one
// page. Later slots count on what earlier ones left behind: the chosen tool, the remembered width,
// the objects drawn and the open side tab. A slot that is moved, or that draws one more object,
// therefore changes the counts and row numbers expected further down.
class TestShapes : public QObject
{
    Q_OBJECT

    CVDRootObject *m_rectangle = nullptr;

private slots:
    // Qt Test calls this after every test function, so a QML warning fails the test during which
    // it turned up, even if that test's own checks passed.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Runs once before the tests; if it fails, Qt Test runs none of them. The canvas view is
    // polled because it need not be there as soon as the click returns.
    void initTestCase()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        QVERIFY(window->GetCurrentPage());
    }

    void shapeToolDrawsARectangle()
    {
        QVERIFY(E2E::click(QStringLiteral("toolVectorShapes")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Shape));
        QVERIFY(E2E::waitForItem(QStringLiteral("shapeTypeButton")));
        QVERIFY(E2E::click(QStringLiteral("shapeTypeButton")));
        QVERIFY(E2E::waitForItem(QStringLiteral("shapeType_0")));
        E2E::shot(QStringLiteral("00-shape-types"));
        QVERIFY(E2E::click(QStringLiteral("shapeType_0")));
        // The list of types may be hidden or destroyed once a type is picked, so either counts. It
        // has to be gone before the drag below, which is meant for the canvas.
        QTRY_VERIFY(!E2E::item(QStringLiteral("shapeType_0")) || !E2E::item(QStringLiteral("shapeType_0"))->isVisible());
        QCOMPARE(tool()->getCurrShapeType(), 0);

        const QPointF origin = pageOrigin();
        E2E::drag(E2E::toWindow(origin + QPointF(120, 120)), E2E::toWindow(origin + QPointF(420, 320)));
        // The object is awaited, not read at once, and first() is reached only when the list is
        // known to hold exactly one entry.
        QTRY_COMPARE(objectsOf(int(ObjectType::SvgObject)).size(), 1);
        m_rectangle = objectsOf(ObjectType::SvgObject).first();
        QCOMPARE(m_rectangle->GetSubType(), int(ObjectType::Shape));
        QCOMPARE(recordOf(m_rectangle).value("shape_type").toInt(), 0);
        E2E::shot(QStringLiteral("01-rectangle"));
    }

    void toolBarRestylesTheSelectedRectangle()
    {
        // The pointer is set by the previous slot. If that one failed before its assignment, this
        // test stops here instead of dereferencing null.
        QVERIFY(m_rectangle);
        IVdPage *page = E2E::window()->GetCurrentPage();
        // The rectangle's layer row selects it as the main object.
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        QTRY_VERIFY(tool()->isShapeObjectMainSelected());
        // Kept for the end of the test, where the second undo has to bring back exactly this
        // width.
        const int widthBefore = recordOf(m_rectangle).value("stroke_width").toInt();

        QVERIFY(typeInto(QStringLiteral("shapeStrokeWidthText"), QStringLiteral("8")));
        // The width is checked on both sides: the tool holds it for the next shape, the object's
        // record for this one.
        QTRY_COMPARE(tool()->getCurrStrokeWidth(), 8);
        QCOMPARE(recordOf(m_rectangle).value("stroke_width").toInt(), 8);

        // A stroke colour tried in the selector shows on the rectangle; cancel puts the old
        // one back and leaves no undo step.
        const QString strokeBefore = recordOf(m_rectangle).value("stroke_color").toString();
        QVERIFY(E2E::click(QStringLiteral("colorSwatch_shapeStrokeColor")));
        QVERIFY(clickSettled(QStringLiteral("preset_00c000")));
        // Comparing as QColor makes the spelling irrelevant: #FF00C000 and #00c000 are the same
        // opaque green. The checks after cancelling compare the raw strings instead, since there
        // the very same value has to come back.
        QTRY_COMPARE(QColor(recordOf(m_rectangle).value("stroke_color").toString()), QColor(0, 0xc0, 0));
        E2E::shot(QStringLiteral("02a-stroke-preview"));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorCancel")));
        QTRY_VERIFY(selectorClosed());
        QCOMPARE(recordOf(m_rectangle).value("stroke_color").toString(), strokeBefore);
        QCOMPARE(tool()->getCurrStrokeColor(), strokeBefore);

        // The fill's button takes the open selector over: the stroke's try goes back too.
        QVERIFY(E2E::click(QStringLiteral("colorSwatch_shapeStrokeColor")));
        QVERIFY(clickSettled(QStringLiteral("preset_00c000")));
        QTRY_COMPARE(QColor(recordOf(m_rectangle).value("stroke_color").toString()), QColor(0, 0xc0, 0));
        QVERIFY(E2E::click(QStringLiteral("colorSwatch_shapeFillColor")));
        // Nothing was cancelled by hand here, so the old stroke has to return through the switch
        // to the other swatch alone. Waiting for it also makes sure the switch has happened before
        // the hex is typed.
        QTRY_COMPARE(recordOf(m_rectangle).value("stroke_color").toString(), strokeBefore);

        // The fill's hex typed in the selector and confirmed.
        QVERIFY(typeInto(QStringLiteral("colorSelectorHex"), QStringLiteral("0000ff")));
        QVERIFY(clickSettled(QStringLiteral("colorSelectorConfirm")));
        QTRY_VERIFY(selectorClosed());
        // The colour text puts alpha first: the typed 0000ff becomes FF for opaque, then 00, 00,
        // FF.
        QTRY_COMPARE(tool()->getCurrFillColor(), QStringLiteral("#FF0000FF"));
        const QString fill = recordOf(m_rectangle).value("fillParams").toMap().value("fill_color").toString();
        QCOMPARE(QColor(fill), QColor(Qt::blue));
        // With the selection cleared, the centre pixel is judged without any selection marks. The
        // centre also lies far from the stroke, which is 8 wide on a rectangle of about 300 by
        // 200.
        page->clearSelection();
        const QRectF frame = m_rectangle->GetGraphicsItemPtr()->sceneBoundingRect();
        QVERIFY(E2E::waitForPixel(QStringLiteral("02-restyled"), E2E::toWindow(frame.center()), QColor(Qt::blue)));

        // The width field keeps the keyboard until the layer row is clicked.
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        // The first undo takes back the fill, the second the width. Had either abandoned stroke
        // colour left a step of its own, two undos would not get as far as the width.
        E2E::key(Qt::Key_Z, Qt::ControlModifier);
        E2E::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(recordOf(m_rectangle).value("stroke_width").toInt(), widthBefore);
        // Alpha 0 means the rectangle had a transparent fill to begin with. An empty or unreadable
        // colour would not pass, because an invalid QColor reports alpha 255.
        QCOMPARE(QColor(recordOf(m_rectangle).value("fillParams").toMap().value("fill_color").toString()).alpha(), 0);
        E2E::shot(QStringLiteral("03-undone"));
    }

    // No tool is picked here: the drag counts on the shape tool still being active. The undo gave
    // the first rectangle its old width back, yet the tool still has 8, and that is what the new
    // rectangle must get.
    void nextRectangleKeepsTheWidth()
    {
        const QPointF origin = pageOrigin();
        E2E::drag(E2E::toWindow(origin + QPointF(520, 160)), E2E::toWindow(origin + QPointF(760, 330)));
        QTRY_COMPARE(objectsOf(int(ObjectType::SvgObject)).size(), 2);
        CVDRootObject *second = objectsOf(ObjectType::SvgObject).last();
        QVERIFY(second != m_rectangle);
        QCOMPARE(recordOf(second).value("stroke_width").toInt(), 8);
        E2E::shot(QStringLiteral("04-second-rectangle"));
    }

    void signToolDrawsAnEllipseAndAnArrowLine()
    {
        E2E::window()->GetCurrentPage()->clearSelection();
        QVERIFY(E2E::click(QStringLiteral("toolSign")));
        QVERIFY(E2E::waitForItem(QStringLiteral("signShapeButton")));
        QVERIFY(E2E::click(QStringLiteral("signShapeButton")));
        QVERIFY(clickSettled(QStringLiteral("signShape_3")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Sign));
        // The count is taken before the drag so that the check is for one more object, whatever
        // the page already held.
        const int shapesBefore = objectsOf(ObjectType::MathObject).size();
        const QPointF origin = pageOrigin();
        E2E::drag(E2E::toWindow(origin + QPointF(120, 400)), E2E::toWindow(origin + QPointF(330, 540)));
        QTRY_COMPARE(objectsOf(int(ObjectType::MathObject)).size(), shapesBefore + 1);

        QVERIFY(E2E::click(QStringLiteral("signShapeButton")));
        QVERIFY(clickSettled(QStringLiteral("signShape_2")));
        // Both shapes come from the same button, but this one switches to a tool code of its own.
        // The drag must wait for it, or the previous shape could be drawn again.
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::ArrowLine));
        E2E::drag(E2E::toWindow(origin + QPointF(400, 420)), E2E::toWindow(origin + QPointF(620, 520)));
        QTRY_COMPARE(objectsOf(int(ObjectType::ArrowLine)).size(), 1);
        E2E::shot(QStringLiteral("05-ellipse-and-arrow-line"));

        // The sign pen's colour from a preset of the selector.
        QVERIFY(E2E::click(QStringLiteral("colorSwatch_sign_color")));
        QVERIFY(clickSettled(QStringLiteral("preset_0000ff")));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorConfirm")));
        // The chosen colour has to reach two places: the attributes the window keeps for the sign
        // pen, and the swatch that shows it in the tool bar.
        QTRY_COMPARE(E2E::window()->getShapeAttribute().value("pen_color").value<QColor>(), QColor(Qt::blue));
        QTRY_COMPARE(E2E::item(QStringLiteral("colorSwatch_sign_color"))->property("color").value<QColor>(),
                     QColor(Qt::blue));
    }

    void bezierPenDrawsAClosedCurve()
    {
        E2E::window()->GetCurrentPage()->clearSelection();
        QVERIFY(E2E::click(QStringLiteral("toolBezierPen")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::BezierPen));
        const QPointF origin = pageOrigin();
        // Kept as a window point so that the closing click falls on exactly the pixel of the first
        // anchor.
        const QPoint first = E2E::toWindow(origin + QPointF(820, 400));
        E2E::clickAt(first);
        E2E::clickAt(E2E::toWindow(origin + QPointF(980, 420)));
        E2E::clickAt(E2E::toWindow(origin + QPointF(1000, 560)));
        // The fourth anchor is placed by a drag instead of a click, pressed at (860, 600) and
        // released at (800, 640).
        E2E::drag(E2E::toWindow(origin + QPointF(860, 600)), E2E::toWindow(origin + QPointF(800, 640)));
        E2E::clickAt(first);
        CBezierPathObject *path = nullptr;
        // The search is a lambda so that each poll walks the page again, and the assignment leaves
        // the found path in the variable for the checks below. The path may be on the page before
        // it is closed, hence the separate wait for that.
        QTRY_VERIFY((path = [] () -> CBezierPathObject * {
            for (CVDRootObject *object : E2E::window()->GetCurrentPage()->getObjects())
                if (auto *bezier = dynamic_cast<CBezierPathObject *>(object))
                    return bezier;
            return nullptr;
        }()));
        QTRY_VERIFY(path->isClosed());
        // Three clicks and one drag make four anchors; the click that closes the curve must not
        // add a fifth.
        QCOMPARE(path->anchorCount(), 4);
        E2E::shot(QStringLiteral("06-closed-curve"));
    }

    void propertiesFillTheSelectedPath()
    {
        CBezierPathObject *path = nullptr;
        for (CVDRootObject *object : E2E::window()->GetCurrentPage()->getObjects())
            if (auto *bezier = dynamic_cast<CBezierPathObject *>(object))
                path = bezier;
        QVERIFY(path);
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        // Row 0 was the first rectangle while it was alone; now it has to be the path, drawn last.
        // The selection check that follows proves it before any colour is changed.
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        QTRY_COMPARE(E2E::window()->GetCurrentPage()->getSelectedObjects(), QList<CVDRootObject *>{path});
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForItem(QStringLiteral("elementStrokeFill")));
        QVERIFY(E2E::click(QStringLiteral("colorSwatch_elementFill")));
        QVERIFY(clickSettled(QStringLiteral("preset_ffff00")));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorConfirm")));
        // A path has its fill colour directly in its record, whereas the rectangle's sits inside
        // the fillParams map. Alpha comes first here too, so this is opaque yellow.
        QTRY_COMPARE(recordOf(path).value("fill_color").value<QColor>(), QColor(QStringLiteral("#FFFFFF00")));
        E2E::shot(QStringLiteral("07-path-filled"));
        // Brings the layer rows back, which the next test looks for.
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    }

    void layerPanelHasARowPerShape()
    {
        const int objects = E2E::window()->GetCurrentPage()->getObjects().size();
        // Two rectangles, the ellipse, the arrow line and the path. Their rows count from 0, so
        // the last one is objListItem_4. The next test draws a sixth object, so this one has to
        // run before it.
        QCOMPARE(objects, 5);
        QTRY_COMPARE(E2E::window()->layerController()->getCount(), objects);
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_4")));
        E2E::shot(QStringLiteral("08-layer-rows"));
    }

    // Turned by the Properties' buttons, then its lower right corner on the screen dragged
    // outwards by a person: that corner follows the pointer, the opposite one stays.
    void turnedAndMirroredRectangleGrowsUnderThePointer()
    {
        IVdPage *page = E2E::window()->GetCurrentPage();
        page->clearSelection();
        QVERIFY(E2E::real::click(QStringLiteral("toolVectorShapes")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Shape));
        QCOMPARE(tool()->getCurrShapeType(), 0);
        const int before = objectsOf(ObjectType::SvgObject).size();
        E2E::real::drag(E2E::toWindow(QPointF(880, 80)), E2E::toWindow(QPointF(1120, 220)));
        QTRY_COMPARE(objectsOf(int(ObjectType::SvgObject)).size(), before + 1);
        CVDRootObject *shape = objectsOf(ObjectType::SvgObject).last();
        QTRY_COMPARE(page->getSelectedObjects(), QList<CVDRootObject *>{shape});
        QVERIFY(E2E::real::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
        // The new shape is selected by being drawn, and changing to the select tool must not drop
        // it, since the Properties buttons below are meant to act on it.
        QTRY_COMPARE(page->getSelectedObjects(), QList<CVDRootObject *>{shape});
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForShown(QStringLiteral("attrRotateRight")));
        QVERIFY(E2E::real::click(QStringLiteral("attrRotateRight")));
        // Each turn is awaited before the next click, so the second starts from 90 and ends at
        // 180.
        QTRY_COMPARE(int(shape->getRotate()), 90);
        QVERIFY(E2E::real::click(QStringLiteral("attrRotateRight")));
        QTRY_COMPARE(int(shape->getRotate()), 180);
        QVERIFY(E2E::real::click(QStringLiteral("attrMirror")));
        QTRY_VERIFY(shape->isMirror());
        // Measured after turning and mirroring, so the later difference comes from the drag alone.
        const QSizeF size = shape->getSize();

        // The frame's corners on the page, and the one lowest and furthest right on the screen.
        const auto corners = [shape]() {
            // Worked out anew on each call, so it follows the shape while it is resized. The
            // corners go round the frame in order, which puts the opposite one two places further
            // on, modulo 4: 1 and 3, or 2 and 0.
            const QRectF r = shape->getClientRect();
            const QTransform toScene = shape->GetGraphicsItemPtr()->sceneTransform();
            return QList<QPointF>{toScene.map(r.topLeft()), toScene.map(r.topRight()),
                                  toScene.map(r.bottomRight()), toScene.map(r.bottomLeft())};
        };
        // Turning and mirroring change which of the frame's own corners lies lower right on the
        // screen, so it is found by the largest x + y. For a frame from (880, 80) to (1120, 220)
        // the sums are 960, 1200, 1340 and 1100, and 1340 wins.
        int lowerRight = 0;
        const QList<QPointF> start = corners();
        for (int i = 1; i < start.size(); ++i)
            if (start.at(i).x() + start.at(i).y() > start.at(lowerRight).x() + start.at(lowerRight).y())
                lowerRight = i;
        const QPointF across = start.at((lowerRight + 2) % 4);
        const QPointF target = start.at(lowerRight) + QPointF(90, 60);
        E2E::shot(QStringLiteral("09a-turned-and-mirrored"));
        E2E::real::drag(E2E::toWindow(start.at(lowerRight)), E2E::toWindow(target));
        // A screen pixel at the view's scale, and the pointer's rounding to one.
        const double pixel = 2.0 / qMax(0.01, E2E::window()->getCurrentCanvasView()->transform().m11());
        QTRY_VERIFY2(QLineF(corners().at(lowerRight), target).length() <= pixel,
                     qPrintable(QStringLiteral("size %1 x %2").arg(shape->getSize().width()).arg(shape->getSize().height())));
        QVERIFY(QLineF(corners().at((lowerRight + 2) % 4), across).length() <= pixel);
        // At 180 degrees the frame's sides are still parallel to the page's axes, so 90 across
        // goes wholly into the width and 60 down into the height. At 90 degrees the two would be
        // swapped.
        QVERIFY(qAbs(shape->getSize().width() - (size.width() + 90)) <= pixel);
        QVERIFY(qAbs(shape->getSize().height() - (size.height() + 60)) <= pixel);
        QCOMPARE(int(shape->getRotate()), 180);
        QVERIFY(shape->isMirror());
        E2E::shot(QStringLiteral("09b-grown-under-the-pointer"));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
    }

    // The tablet layout's shape bar (called directly: no control of the desktop opens it)
    // lies along the window's foot and takes a width a person types, down to 0.
    void tabletShapeBarTakesATypedWidth()
    {
        CVDMainWindow *window = E2E::window();
        const QString page = QStringLiteral("./pad/toolbar/VdMeShapeToolBarPad.qml");
        const int widthBefore = tool()->getCurrStrokeWidth();
        // Runs however the test ends, also when a QVERIFY returns early, so the bar does not stay
        // open and the tool gets its width back. It captures by reference, which works because the
        // locals it uses are declared before it and so outlive it.
        const auto restore = qScopeGuard([&] {
            window->closeDialog(page, {});
            tool()->setCurrStrokeWidth(widthBefore, QStringLiteral("confirm"));
        });
        tool()->showShapeToolbar();
        // The bar's place is measured below, so it has to have stopped moving first.
        QQuickItem *bar = E2E::waitForSteadyItem(QStringLiteral("shapeToolBarPad"));
        QVERIFY(bar);
        const QRect place = E2E::windowRect(bar);
        QCOMPARE(place.width(), window->width());
        // QRect::bottom() is top + height - 1, so in a window 800 high a bar flush with the foot
        // gives 799. The check also accepts 798, one pixel short.
        QVERIFY2(place.bottom() >= window->height() - 2, qPrintable(QStringLiteral("%1").arg(place.bottom())));
        // Searched for inside the bar because the desktop tool bar's width field goes by the same
        // object name.
        auto *field = bar->findChild<QQuickItem *>(QStringLiteral("shapeStrokeWidthText"));
        QVERIFY(field);
        E2E::real::click(E2E::windowRect(field).center());
        // Keys go to whatever has the focus, so typing waits until the field has it.
        QTRY_VERIFY(field->hasActiveFocus());
        E2E::real::key(Qt::Key_A, Qt::ControlModifier);
        E2E::real::type(QStringLiteral("0"));
        E2E::real::key(Qt::Key_Return);
        QTRY_COMPARE(tool()->getCurrStrokeWidth(), 0);
        E2E::shot(QStringLiteral("10-tablet-shape-bar"));
    }
};

// The test object is handed over as a factory, so it is created when the lambda is called and not
// before run is entered.
int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestShapes; });
}

#include "tst_shapes_e2e.moc"
