// The canvas in the running application: a select-tool drag and a right click on an
// empty page.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDCreateGuideDlg.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMenu>
#include <QPainter>
#include <QQuickItem>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// rowHasColour compares pixels with this value for exact equality, so a blended or translucent
// pixel near the edge does not count as the band.
const QColor BandColour(0, 120, 215);

// Whether any pixel of the row between x0 and x1 has the colour.
bool rowHasColour(const QImage &screen, int y, int x0, int x1, const QColor &colour)
{
    // Both ends belong to the range. With x0 greater than x1 no pixel is read and the answer is
    // false, which a negated check would accept, so callers must pass a range at least one pixel
    // wide.
    for (int x = x0; x <= x1; ++x) {
        if (E2E::pixelAt(screen, QPoint(x, y)) == colour)
            return true;
    }
    return false;
}

// Time for the event loop to paint what is pending, with no input in between.
constexpr int SettleMs = 300;
// Largest channel difference, on the scale of 0 to 255, that the canvas checks accept: 2 passes
// and 3 fails.
constexpr int Tolerance = 2;

// The worst channel difference between the screen's canvas and the scene's own picture,
// over a rectangle of scene coordinates at the view's current zoom.
int canvasOffBy(const QRectF &sceneArea, QPoint *where)
{
    CVDMainWindow *window = E2E::window();
    CVDGraphicsView *view = window->getCurrentCanvasView();
    // The area becomes viewport pixels and is cut to what the viewport shows, because the rest has
    // no counterpart on the screen. Callers must pass an area that is in view: with an empty
    // intersection the loops compare nothing and the result is 0.
    const QRect onView = view->mapFromScene(sceneArea).boundingRect().intersected(view->viewport()->rect());
    QImage drawn(onView.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and QGraphicsScene::render does not draw the view's own
    // background brush. The fill supplies that colour wherever the scene paints nothing.
    drawn.fill(view->backgroundBrush().color());
    {
        // The painter is confined to this block, so it has ended its work on the image before
        // pixelColor reads from it.
        QPainter painter(&drawn);
        // The source is onView mapped back to the scene, not sceneArea itself, so the clipping and
        // the rounding to whole pixels apply to both pictures and pixel (x, y) means the same spot
        // in each.
        view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(onView.size())),
                              view->mapToScene(onView).boundingRect());
    }
    const QImage screen = E2E::grabScreen();
    int worst = 0;
    for (int y = 0; y < onView.height(); ++y)
        for (int x = 0; x < onView.width(); ++x) {
            // x and y count from the corner of onView. With that corner at (30, 40), the pair (5,
            // 6) is viewport point (35, 46), which is then shifted by the viewport's place in the
            // window, since the grabbed screen is read in window coordinates.
            const QPoint windowPos = view->viewport()->mapTo(window, onView.topLeft() + QPoint(x, y));
            const QColor a = E2E::pixelAt(screen, windowPos);
            const QColor b = drawn.pixelColor(x, y);
            // Alpha is left out. For (41, 41, 41) against (40, 44, 41) the differences are 1, 3
            // and 0, so the pixel is off by 3 and exceeds Tolerance.
            const int off = qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
            // The strict comparison keeps the first of several equally bad pixels, in row order.
            // When the pictures match exactly, the caller's point is left untouched.
            if (off > worst) {
                worst = off;
                if (where)
                    *where = windowPos;
            }
        }
    return worst;
}

} // namespace

// Qt Test runs the slots in the order they are declared, against one running application, and
// later slots build on earlier ones: the first opens the canvas, and the second adds the two
// pictures that the hand test and the repaint test work on. Moving or removing a slot therefore
// affects those below it.
class TestCanvasView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, so a QML warning is
    // reported next to the test during which it turned up, with the warnings listed one per line.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void selectDragShowsTheRubberBand()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        // The tool change is waited for, because a press sent earlier would go to whichever tool
        // was still active.
        QTRY_COMPARE(E2E::window()->getAction(), 0);
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        // No object has been added yet, so the press starts a band and not a move. The two corners
        // span 200 by 140 pixels around the middle of the canvas.
        const QPoint from = canvas.center() - QPoint(120, 80);
        const QPoint to = canvas.center() + QPoint(80, 60);
        QWindow *handle = E2E::window()->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        // The pointer passes through a point between the corners, here the centre less (20, 10),
        // so the view gets two moves with the button held down.
        QTest::mouseMove(handle, (from + to) / 2);
        QTest::mouseMove(handle, to);
        // The row at to.y() is the band's bottom edge. Leaving out 4 pixels at both ends keeps the
        // band's side edges from matching. The check is retried because painting follows the mouse
        // events.
        QTRY_VERIFY(rowHasColour(E2E::grabScreen(), to.y(), from.x() + 4, to.x() - 4, BandColour));
        const QImage screen = E2E::shot(QStringLiteral("01-rubber-band"));
        // The top edge is looked for in the same image that is kept as the screenshot.
        QVERIFY(rowHasColour(screen, from.y(), from.x() + 4, to.x() - 4, BandColour));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
        // Released: the band is gone.
        QTRY_VERIFY(!rowHasColour(E2E::grabScreen(), to.y(), from.x() + 4, to.x() - 4, BandColour));
    }

    void selectDragMovesTheObjectUnderTheCursor()
    {
        CVDMainWindow *window = E2E::window();
        CVDGraphicsView *view = window->getCurrentCanvasView();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        QImage picture(200, 150, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        CVDRootObject *first = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        CVDRootObject *second = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(first && second);
        // The pictures are 200 by 150, so placed at these corners they cover (100, 100) to (300,
        // 250) and (600, 300) to (800, 450). They do not overlap, and a drag on one cannot catch
        // the other.
        QVERIFY(page->addObject(first, QPointF(100, 100), false, false));
        QVERIFY(page->addObject(second, QPointF(600, 300), false, false));
        const auto toWindow = [&](QPointF scenePos) {
            return view->viewport()->mapTo(window, view->mapFromScene(scenePos));
        };
        // This is the centre of the second picture: 600 + 100 and 300 + 75.
        const QPoint from = toWindow(QPointF(700, 375));
        const QPoint drag(60, 40);
        const QPointF before = second->getPos();
        const QPointF firstBefore = first->getPos();
        E2E::drag(from, from + drag);
        // The drag is measured in window pixels and the position in page units, so the expected
        // move is divided by the zoom. At a zoom of 0.5 a drag of (60, 40) moves the object by
        // (120, 80). Both sides are rounded to whole units before they are compared.
        const double zoom = view->transform().m11();
        QTRY_COMPARE((second->getPos() - before).toPoint(), (QPointF(drag) / zoom).toPoint());
        QCOMPARE(first->getPos(), firstBefore);
        E2E::shot(QStringLiteral("02-moved"));

        // The selection outlives this slot in the shared application, so it is cleared, and the
        // cleared state awaited, before the next test starts dragging.
        page->clearSelection();
        QTRY_COMPARE(window->getSelectedObjectsNumber(), 0);
    }

    // Holding Space and letting go hands the canvas back to the chosen hand tool; its drag
    // scrolls the view by the drag and moves no object.
    void handDragPansTheView()
    {
        CVDMainWindow *window = E2E::window();
        CVDGraphicsView *view = window->getCurrentCanvasView();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(E2E::click(QStringLiteral("toolHand")));
        QTRY_COMPARE(window->getAction(), int(CVDMainWindow::MOVE));
        E2E::key(Qt::Key_Space);
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Hand));

        // These are the pictures from the preceding test. Their positions are stored in the same
        // order as this list, which lets the loop after the drag compare them by index.
        const QList<CVDRootObject *> objects = page->getObjects();
        QVERIFY(!objects.isEmpty());
        QList<QPointF> before;
        for (CVDRootObject *object : objects)
            before << object->getPos();
        const QPoint from = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel"))).center();
        const QPoint drag(-60, -40);
        const int h = view->horizontalScrollBar()->value();
        const int v = view->verticalScrollBar()->value();
        E2E::drag(from, from + drag);
        // Dragging left and up moves the content that way, so both bars must grow: h + 60 and v +
        // 40. A scroll bar stops at its maximum, so the view needs at least that much room left to
        // scroll.
        QTRY_COMPARE(view->horizontalScrollBar()->value(), h - drag.x());
        QCOMPARE(view->verticalScrollBar()->value(), v - drag.y());
        for (int i = 0; i < objects.size(); ++i)
            QCOMPARE(objects.at(i)->getPos(), before.at(i));
        E2E::shot(QStringLiteral("03-hand-panned"));

        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_COMPARE(window->getAction(), int(CVDMainWindow::SELECT));
        // The framework's current tool is put back along with the window's action, because the
        // slots that follow use the same application and expect the select tool.
        window->framework()->setCurrentTool(ToolCode::Select, true);
    }

    // After a text is finished, a guide added and a picture moved, the canvas on the screen is
    // the page's picture at once: nothing else needs to happen for it to repaint.
    void canvasShowsEveryChangeAtOnce()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        CVDGraphicsView *view = window->getCurrentCanvasView();
        QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
        // At zoom 1 a scene unit is one pixel, so the areas and margins given below can be read as
        // pixels.
        QTRY_COMPARE(view->transform().m11(), 1.0);
        page->clearSelection();
        const QPointF origin = page->getPageRect().topLeft();
        QPoint where;

        QVERIFY(E2E::click(QStringLiteral("toolText")));
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Text));
        const int before = page->getObjects().size();
        E2E::clickAt(view->viewport()->mapTo(window, view->mapFromScene(origin + QPointF(120, 420))));
        QTRY_COMPARE(page->getObjects().size(), before + 1);
        // The text just made is taken from the end of the list, after the count has grown by one.
        // The first picture is later taken from the front, so the test relies on objects being
        // listed in the order they were added.
        CVDRootObject *text = page->getObjects().last();
        E2E::typeText(QStringLiteral("Paint"));
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTest::qWait(SettleMs);
        // The margin of 4 on each side brings in the pixels just outside the text, where remains
        // of the editing state would show.
        const QRectF textArea = text->GetGraphicsItemPtr()->sceneBoundingRect().adjusted(-4, -4, 4, 4);
        QVERIFY2(canvasOffBy(textArea, &where) <= Tolerance, qPrintable(QStringLiteral("text at %1,%2").arg(where.x()).arg(where.y())));
        E2E::shot(QStringLiteral("04-text-finished"));

        // The runner receives the dialog and fills it in directly, so no person has to answer it.
        // It is removed right after the menu command, which must therefore have finished with it
        // by the time it returns.
        window->setGuideDialogRunner([](CVDCreateGuideDlg *dialog) {
            dialog->setDirection(1);
            dialog->setUnitIndex(1);
            dialog->setPositionText(QStringLiteral("520"));
            return 0;
        });
        window->doMenuCreateGuide();
        window->setGuideDialogRunner(nullptr);
        QTest::qWait(SettleMs);
        // The strip runs from 510 to 530 across the page, which puts the guide position of 520 in
        // its middle.
        const QRectF guideArea(origin + QPointF(510, 80), QSizeF(20, 300));
        QVERIFY2(canvasOffBy(guideArea, &where) <= Tolerance, qPrintable(QStringLiteral("guide at %1,%2").arg(where.x()).arg(where.y())));
        E2E::shot(QStringLiteral("05-guide-added"));

        CVDRootObject *picture = page->getObjects().first();
        const QRectF from = picture->GetGraphicsItemPtr()->sceneBoundingRect();
        const QPoint grip = view->viewport()->mapTo(window, view->mapFromScene(from.center()));
        E2E::drag(grip, grip + QPoint(45, 35));
        QTRY_VERIFY(picture->GetGraphicsItemPtr()->sceneBoundingRect() != from);
        QTest::qWait(SettleMs);
        // The old and the new place are checked together, so a picture left behind at its old spot
        // counts as much as one missing at the new spot. After a full move of (45, 35) the joined
        // area is that much wider and taller than the picture's bounds, plus 12 on each side.
        const QRectF moved = from.united(picture->GetGraphicsItemPtr()->sceneBoundingRect()).adjusted(-12, -12, 12, 12);
        QVERIFY2(canvasOffBy(moved, &where) <= Tolerance, qPrintable(QStringLiteral("move at %1,%2").arg(where.x()).arg(where.y())));
        E2E::shot(QStringLiteral("06-picture-moved"));
        page->clearSelection();
    }

    void rightClickOnEmptyCanvasOpensNoMenu()
    {
        const QRect canvas = E2E::windowRect(E2E::item(QStringLiteral("widgetPanel")));
        QTest::mouseClick(E2E::window()->windowHandle(), Qt::RightButton, Qt::NoModifier, canvas.center());
        // Absence cannot be polled for: a retried check would succeed at once, before a late menu
        // had time to open. The pause gives it that time.
        QTest::qWait(200);
        QVERIFY(!QApplication::activePopupWidget());
        // This also catches a menu that was created as a child of the view but is hidden at the
        // moment.
        QVERIFY(!E2E::window()->getCurrentCanvasView()->findChild<QMenu *>(QStringLiteral("canvasContextMenu")));
        E2E::shot(QStringLiteral("02-right-click"));
    }

    // A person's right click on the selected object opens its menu at the pointer: below it
    // high on the page, above it low on the page where the menu would run out of the view.
    void rightClickOpensTheObjectMenuAtThePointer_data()
    {
        QTest::addColumn<bool>("low");
        QTest::newRow("high on the page") << false;
        QTest::newRow("low on the page") << true;
    }
    void rightClickOpensTheObjectMenuAtThePointer()
    {
        QFETCH(bool, low);
        CVDMainWindow *window = E2E::window();
        CVDGraphicsView *view = window->getCurrentCanvasView();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        // The picture is as large as the page, so both rows of the test right-click on the object
        // wherever the visible part of the page lies.
        QImage picture(page->getPageSize().toSize(), QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        CVDRootObject *cover = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(cover && page->addObject(cover, QPointF(0, 0), false, false));
        page->setSelection({cover});
        QTRY_COMPARE(window->getSelectedObjectsNumber(), 1);
        const QRect onView = view->mapFromScene(page->getPageRect()).boundingRect() & view->viewport()->rect();
        // The point lies 20 pixels inside the visible part of the page. With rows 0 to 599
        // showing, that is y 20 for the high case and y 579 for the low one, where a menu has
        // little room below it.
        const QPoint inView(onView.center().x(), low ? onView.bottom() - 20 : onView.top() + 20);
        const QPoint pointer = view->viewport()->mapTo(window, inView);
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));

        QRect placed;
        QTimer poll;
        // The menu runs its own loop: it is read, and kept in a screenshot once it is drawn,
        // from inside that loop, then closed.
        constexpr int DrawnPolls = 40;
        int polls = 0;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            placed = menu->geometry();
            // A spot 6 pixels inside the menu's bottom-left corner, converted from global to
            // window coordinates because the grabbed screen is read that way.
            const QPoint corner = window->mapFromGlobal(placed.bottomLeft() + QPoint(6, -6));
            // Until the spot has the menu's colour the menu counts as not drawn yet. The fortieth
            // miss goes on regardless, after about two seconds at 50 ms a poll, so a menu of
            // another colour is still closed and its loop can end.
            if (E2E::pixelAt(E2E::grabScreen(), corner) != QColor(0x29, 0x29, 0x29) && ++polls < DrawnPolls)
                return;
            poll.stop();
            E2E::shotNow(QStringLiteral("07-object-menu-") + row);
            menu->close();
        });
        // The timer has to run before the click: if the click does not return while the menu is
        // open, nothing after it could close the menu.
        poll.start(50);
        E2E::real::click(pointer, Qt::RightButton);
        QTRY_VERIFY(!placed.isEmpty());
        const QPoint global = window->mapToGlobal(pointer);
        constexpr int Slack = 3;
        // The pointer may lie anywhere across the menu's width, so a menu shifted sideways to stay
        // on the screen still passes.
        QVERIFY2(placed.left() <= global.x() + Slack && placed.right() >= global.x() - Slack,
                 qPrintable(QStringLiteral("menu %1..%2, pointer %3").arg(placed.left()).arg(placed.right()).arg(global.x())));
        // QRect::bottom() is the last row inside the rectangle, so the edge is one further: a menu
        // with top 500 and height 100 has bottom 599 and its edge at 600.
        const int edge = low ? placed.bottom() + 1 : placed.top();
        QVERIFY2(qAbs(edge - global.y()) <= Slack,
                 qPrintable(QStringLiteral("menu %1..%2, pointer %3").arg(placed.top()).arg(placed.bottom()).arg(global.y())));
        page->deleteObject(cover, false);
    }

    // Turned, mirrored and flipped from Properties with a person's clicks, a picture sent to
    // the page's top-left corner by the alignment grid lies there as drawn, handles and all.
    void alignGridPutsATurnedPictureInTheCorner()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        // The sides differ on purpose of the last check: after a quarter turn the bounds must read
        // 100 by 300, which a square picture could not show.
        QImage picture(300, 100, QImage::Format_ARGB32);
        picture.fill(Qt::darkMagenta);
        CVDRootObject *obj = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(obj && page->addObject(obj, QPointF(400, 300), false, false));
        page->setSelection({obj});
        QTRY_COMPARE(window->getSelectedObjectsNumber(), 1);
        QQuickItem *panel = E2E::waitForShown(QStringLiteral("rightPanel"));
        QVERIFY(panel);
        const auto press = [panel](const char *name) {
            // The area and the button are looked up anew for each press, so no item pointer is
            // kept from one press to the next. A missing one gives false, which the caller's
            // QVERIFY reports.
            QQuickItem *area = E2E::shownIn(panel, QStringLiteral("rightPanelAttributeSet"));
            QQuickItem *button = area ? E2E::shownIn(area, QLatin1String(name)) : nullptr;
            if (!button)
                return false;
            // Wheeled into the panel's view first, as a person scrolls to it.
            const QRect visible = E2E::windowRect(area);
            // At most 20 wheel steps are made, until the whole button lies inside the area. With
            // the area's top at 200, a button at 150 gets a step of 1 and a button at 900 a step
            // of -1.
            for (int i = 0; i < 20 && !visible.contains(E2E::windowRect(button)); ++i) {
                E2E::real::wheel(visible.center(), E2E::windowRect(button).top() < visible.top() ? 1 : -1);
                QTest::qWait(50);
            }
            // The loop may also have ended by running out of steps, so the button's place is
            // tested again before the click.
            if (!visible.contains(E2E::windowRect(button)))
                return false;
            E2E::real::click(E2E::windowRect(button).center());
            return true;
        };
        E2E::real::click(E2E::windowRect(E2E::shownIn(panel, QStringLiteral("rightTabProperties"))).center());
        QTRY_COMPARE(panel->property("tab").toString(), QStringLiteral("properties"));
        // A picture's Properties open on its adjustments; its attributes are one click away.
        QTRY_VERIFY(E2E::shownIn(panel, QStringLiteral("propertiesShowAttributes")));
        E2E::real::click(E2E::windowRect(E2E::shownIn(panel, QStringLiteral("propertiesShowAttributes"))).center());
        QTRY_VERIFY(E2E::shownIn(panel, QStringLiteral("rightPanelAttributeSet")));
        QVERIFY(press("attrRotateRight"));
        QTRY_COMPARE(int(obj->getRotate()), 90);
        QVERIFY(press("attrMirror"));
        QTRY_VERIFY(obj->isMirror());
        QVERIFY(press("attrFlip"));
        QTRY_VERIFY(obj->isFlip());
        QVERIFY(press("alignGrid_0"));
        // The sum of the two offsets must stay below 1: (0.4, 0.5) passes and (0.6, 0.5) does not.
        QTRY_VERIFY(obj->GetGraphicsItemPtr()->sceneBoundingRect().topLeft().manhattanLength() < 1);
        QCOMPARE(obj->GetGraphicsItemPtr()->sceneBoundingRect().size(), QSizeF(100, 300));
        E2E::shot(QStringLiteral("08-aligned-top-left"));
        page->deleteObject(obj, false);
    }
};

int main(int argc, char **argv)
{
    // The test object is passed as a factory, so it does not exist until run() calls for it.
    return E2E::run(argc, argv, [] { return new TestCanvasView; });
}

#include "tst_canvasview.moc"
