/*
 * Drives the page's selection object the way a user and the interface would: records go in through
 * SetSpecialProperty, mouse gestures through CPageInteraction, and the results are read back as
 * pixel counts, masks, image pixels, undo steps and notifications. Each case starts from a fresh
 * blank document with the selection spread over the whole page, so page points and mask pixels
 * share coordinates. A typical case sends a record to set shape, mode or action, drags, then
 * checks the region or the picture it acted on. Tests that apply an action to a picture send the
 * record to the image, which takes its region from the page's selection.
 */
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CImageObject.h"
#include "CPageInteraction.h"
#include "CSelectionObject.h"
#include "CUndoRedo.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"
#include "fx/FxMask.h"

#include <QtTest>

#include <thread>

namespace {

// Builds a record of type "select". The extra keys are inserted last, so an entry in them with the
// same name would replace the one set here.
QVariantMap select(const QVariantMap &extra)
{
    QVariantMap map{{QStringLiteral("type"), QStringLiteral("select")}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Red on the left 60 columns, blue on the rest.
QImage twoColours()
{
    // The split is sharp and both fields are opaque: 60 × 100 = 6000 red pixels and 140 × 100 =
    // 14000 blue ones. Red and blue differ by 190 and 180 between the fields, far more than the
    // allowance of 30 the tests use.
    QImage image(200, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x, y, x < 60 ? qRgb(220, 30, 30) : qRgb(30, 40, 210));
    return image;
}

// The members are shared by all cases but rebuilt by init and torn down by cleanup around each
// test function and each data row, so no region or undo step carries over from one row to the
// next.
class tst_selection : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    // Lives as long as the test class, longer than a single framework. init resets its events and
    // count but not its sources, so a reader of sources takes the last entry.
    EventNotify m_notify;
    CSelectionObject *m_selection = nullptr;

    // Gives null if the object made is not a CImageObject. Adding a picture this way leaves no
    // undo step: after a single bucket fill the stack holds exactly one.
    CImageObject *addImage(const QImage &image, QPointF pos)
    {
        return dynamic_cast<CImageObject *>(addImageObject(m_framework, m_page, image, pos, true));
    }

    // Sends the record to the selection object, not to a picture, and returns its answer: false
    // means the record was refused, as feathering is when there is no region.
    bool send(const QVariantMap &map) { return m_selection->SetSpecialProperty(203, recordBlock(map), false); }

    // One press, one move to the halfway point and one release. With equal points it serves as a
    // click, since the move then covers no distance; the magic, polygon and bucket cases use it
    // so.
    void drag(QPointF from, QPointF to)
    {
        CPageInteraction *input = CPageInteraction::forPage(m_page);
        input->press(from);
        input->move((from + to) / 2);
        input->release(to);
    }

private slots:
    void init()
    {
        // Has to come first: it fills m_framework, which the next lines use, and returns the page
        // that everything else is placed on.
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        m_framework->registerNotify(&m_notify);
        m_selection = dynamic_cast<CSelectionObject *>(m_framework->createObject(3, 100, false, m_page));
        QVERIFY(m_selection);
        // Size and position are taken from the page so that the region can cover all of it;
        // reversing a selection counts against this full area.
        m_selection->setSize(m_page->getPageRect().size(), false, true);
        m_selection->setPos(m_page->getPageRect().topLeft(), false);
        m_page->setSelectionObject(m_selection);
        m_framework->setCurrentTool(ToolCode::Selection, true);
        // Cleared at the very end, so that notifications raised by the setup itself are not
        // counted by a test.
        m_notify.events.clear();
        m_notify.created = 0;
    }
    // Takes things down in reverse: the listener is removed first so that it hears nothing of the
    // teardown, and the page lets go of the selection before it is deleted, so it holds no
    // dangling pointer when the framework is released.
    void cleanup()
    {
        m_framework->registerNotify(nullptr);
        m_page->setSelectionObject(nullptr);
        delete m_selection;
        ReleaseFramework();
    }

    void magicClickSelectsTheClickedColour()
    {
        addImage(twoColours(), QPointF(0, 0));
        QVERIFY(send(select({{"shape", "magic"}, {"allowance", 30}})));
        drag(QPointF(10, 10), QPointF(10, 10));
        QVERIFY(m_selection->hasSelectionRegion());
        QCOMPARE(m_selection->selectedPixelCount(), 60 * 100);
        // The region change is announced with its pixel count, and must be the last event of the
        // click.
        QCOMPARE(m_notify.events.last().first, QStringLiteral("selectionInfoChanged"));
        QCOMPARE(m_notify.events.last().second.value(QStringLiteral("pixels")).toInt(), 60 * 100);
        const QImage mask = m_selection->regionMask();
        // Column 59 is the last red one and column 60 the first blue one, so the mask must go from
        // full to nothing between neighbours, with no soft edge.
        QCOMPARE(mask.pixelColor(59, 50).value(), 255);
        QCOMPARE(mask.pixelColor(60, 50).value(), 0);
    }

    void pressFollowsTheChosenShapeBeforeItsRecord()
    {
        addImage(twoColours(), QPointF(0, 0));
        QVERIFY(send(select({{"shape", "rectangle"}})));
        // The interface's value is set after the record said "rectangle", and no new record
        // follows. The press must take up "magic" by itself, otherwise the click would draw an
        // empty rectangle.
        m_framework->setStringValue(QStringLiteral("key_selection"), QStringLiteral("magic"));
        drag(QPointF(10, 10), QPointF(10, 10));
        QCOMPARE(m_selection->selectionShape(), QStringLiteral("magic"));
        QCOMPARE(m_selection->selectedPixelCount(), 60 * 100);

        // "move" is no shape; a record repeating the shape keeps the drag going.
        QVERIFY(send(select({{"shape", "rectangle"}, {"mode", "new"}})));
        m_framework->setStringValue(QStringLiteral("key_selection"), QStringLiteral("move"));
        CPageInteraction *input = CPageInteraction::forPage(m_page);
        // The same shape is sent again between press and move. If that restarted the tool, the
        // start point would be lost; kept, the drag runs from (100, 10) to (150, 60) and gives 50
        // × 50 pixels.
        input->press(QPointF(100, 10));
        QVERIFY(send(select({{"shape", "rectangle"}})));
        input->move(QPointF(120, 30));
        input->release(QPointF(150, 60));
        QCOMPARE(m_selection->selectionShape(), QStringLiteral("rectangle"));
        QCOMPARE(m_selection->selectedPixelCount(), 50 * 50);
        m_framework->setStringValue(QStringLiteral("key_selection"), QString());
    }

    void shapes_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("slack");
        // All rows use a drag of 100 × 50. Square and circular take the longer side for both
        // directions, hence 100 × 100 rather than 50 × 50.
        QTest::newRow("rectangle") << "rectangle" << 100 * 50 << 0;
        QTest::newRow("square") << "square" << 100 * 100 << 0;
        // The expected areas follow from geometry: π · 50 · 25 ≈ 3927 for the ellipse, π · 50² ≈
        // 7854 for the circle, half of that for the semicircle, and 100 · 50 / 2 = 2500 for the
        // diamond. The slack allows for pixels on slanted or curved edges.
        QTest::newRow("ellipse") << "ellipse" << 3927 << 80;
        QTest::newRow("circular") << "circular" << 7854 << 150;
        QTest::newRow("diamond") << "diamond" << 2500 << 80;
        QTest::newRow("semicircle") << "semicircle" << 3927 << 120;
        // Star and heart are checked only roughly, 900 to 1900 and 1800 to 4200 pixels, so their
        // outlines may change a little without breaking the test.
        QTest::newRow("star") << "star" << 1400 << 500;
        QTest::newRow("heart") << "heart" << 3000 << 1200;
    }

    void shapes()
    {
        QFETCH(QString, shape);
        QFETCH(int, expected);
        QFETCH(int, slack);
        QVERIFY(send(select({{"shape", shape}})));
        drag(QPointF(0, 0), QPointF(100, 50));
        QVERIFY2(qAbs(m_selection->selectedPixelCount() - expected) <= slack,
                 qPrintable(QString::number(m_selection->selectedPixelCount())));
    }

    // The marching ants go round the region: one closed loop per edge, never a line across
    // its inside.
    void outlineFollowsTheRegionsEdge_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("loops");
        QTest::newRow("rectangle") << "rectangle" << 1;
        QTest::newRow("lasso triangle") << "triangle" << 1;
        QTest::newRow("ring with a hole") << "ring" << 2;
        QTest::newRow("two parts") << "two" << 2;
        QTest::newRow("nothing") << "" << 0;
    }
    void outlineFollowsTheRegionsEdge()
    {
        QFETCH(QString, shape);
        QFETCH(int, loops);
        QPainterPath path;
        if (shape == "rectangle") {
            path.addRect(10, 10, 40, 20);
        } else if (shape == "triangle") {
            path.addPolygon(QPolygonF(QVector<QPointF>{QPointF(5, 5), QPointF(55, 5), QPointF(5, 45)}));
        } else if (shape == "ring") {
            // A painter path fills by the odd-even rule by default, so the second, inner ellipse
            // becomes a hole. That is why the ring expects two loops although it is one part.
            path.addEllipse(QPointF(30, 25), 20, 18);
            path.addEllipse(QPointF(30, 25), 8, 8);
        } else if (shape == "two") {
            path.addEllipse(QPointF(12, 12), 8, 8);
            path.addRect(35, 20, 20, 25);
        }
        QImage mask(64, 50, QImage::Format_Grayscale8);
        mask.fill(0);
        {
            // The braces end the painter before the mask is read. It draws without antialiasing,
            // so the mask holds only 0 and 255.
            QPainter painter(&mask);
            painter.fillPath(path, Qt::white);
        }
        const QPainterPath outline = Fx::maskOutline(mask);
        // Every closed loop begins with one move element, so counting the moves counts the loops.
        int moves = 0;
        for (int i = 0; i < outline.elementCount(); ++i)
            moves += outline.elementAt(i).isMoveTo() ? 1 : 0;
        QCOMPARE(moves, loops);
        // Each pixel is tested at its centre, half a pixel away from an outline that runs along
        // pixel edges, so no probe falls on the line itself. The outline must contain exactly the
        // pixels of the mask that are 128 or more.
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                QCOMPARE(outline.contains(QPointF(x + 0.5, y + 0.5)), mask.constScanLine(y)[x] >= 128);
        // A move and four lines make five elements, so each straight side must be one line, not
        // one piece for each pixel along it.
        if (shape == "rectangle")
            QCOMPARE(outline.elementCount(), 5); // four corners and the close
    }

    // The two shapes collect corners differently: the lasso takes them from a single drag, the
    // polygon from separate clicks.
    void lassoAndPolygon()
    {
        QVERIFY(send(select({{"shape", "lasso"}})));
        CPageInteraction *input = CPageInteraction::forPage(m_page);
        // The release point counts as a corner and the lasso closes itself back to the press,
        // giving the rectangle from (10, 10) to (60, 40).
        input->press(QPointF(10, 10));
        input->move(QPointF(60, 10));
        input->move(QPointF(60, 40));
        input->release(QPointF(10, 40));
        QCOMPARE(m_selection->selectedPixelCount(), 50 * 30);

        QVERIFY(send(select({{"shape", "polygon"}})));
        // Four clicks set the corners. The fifth, one pixel off the first in each direction,
        // closes the polygon instead of adding a corner. The count of 4000 also shows that the
        // lasso's 1500 pixels were replaced.
        for (QPointF corner : {QPointF(100, 10), QPointF(150, 10), QPointF(150, 90), QPointF(100, 90), QPointF(101, 11)})
            drag(corner, corner);
        QCOMPARE(m_selection->selectedPixelCount(), 50 * 80);
        // Must stand before the record is sent. The test fails if this warning never arrives, so
        // the text has to match the engine's message exactly. The record is accepted, but the
        // press that follows is refused.
        QTest::ignoreMessage(QtWarningMsg, "Not supported yet: selection shape magnetic");
        QVERIFY(send(select({{"shape", "magnetic"}})));
        QVERIFY(!CPageInteraction::forPage(m_page)->press(QPointF(5, 5)));
    }

    // The bucket paints the picture and leaves no region behind. The colour is written with alpha
    // first, so it is opaque green; the red field must keep its colour, and the fill must be one
    // undo step.
    void bucketFillsTheClickedRegion()
    {
        CImageObject *image = addImage(twoColours(), QPointF(0, 0));
        QVERIFY(send(select({{"shape", "bucket"}, {"allowance", 30}, {"color", "#ff00ff00"}})));
        drag(QPointF(100, 50), QPointF(100, 50));
        const QImage after = image->getImageByName(QStringLiteral("original_no_property"));
        QCOMPARE(after.pixel(150, 50), qRgb(0, 255, 0));
        QCOMPARE(after.pixel(10, 50), qRgb(220, 30, 30));
        QVERIFY(!m_selection->hasSelectionRegion());
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
    }

    // A region drawn first limits the bucket: the blue field is filled inside it only, and a
    // click outside it fills nothing. The region stays for the next click.
    void bucketKeepsToTheSelection_data()
    {
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<bool>("fills");
        QTest::newRow("inside") << QPointF(120, 50) << true;
        QTest::newRow("outside, same colour") << QPointF(180, 50) << false;
    }
    void bucketKeepsToTheSelection()
    {
        QFETCH(QPointF, click);
        QFETCH(bool, fills);
        CImageObject *image = addImage(twoColours(), QPointF(0, 0));
        QVERIFY(send(select({{"shape", "rectangle"}, {"mode", "new"}})));
        // The region spans columns 40 to 139 and rows 20 to 79, so it covers 20 red columns as
        // well as blue ones. That lets the test tell the limit set by colour from the limit set by
        // the region.
        drag(QPointF(40, 20), QPointF(140, 80));
        const int selected = m_selection->selectedPixelCount();
        QCOMPARE(selected, 100 * 60);
        // Counted after the region is drawn, so the difference below comes from the click alone:
        // one step for a fill, none for a click that does nothing.
        const int steps = CUndoRedo::GetInstance()->count();
        QVERIFY(send(select({{"shape", "bucket"}, {"allowance", 30}, {"color", "#ff00ff00"}})));
        drag(click, click);
        const QImage after = image->getImageByName(QStringLiteral("original_no_property"));
        const QRgb blue = qRgb(30, 40, 210);
        QCOMPARE(after.pixel(100, 50), fills ? qRgb(0, 255, 0) : blue);
        // The last selected pixel in both directions; it catches a fill that stops one row or
        // column short.
        QCOMPARE(after.pixel(139, 79), fills ? qRgb(0, 255, 0) : blue);
        // Outside the region: the field's colour, and the red beside it inside the region.
        QCOMPARE(after.pixel(150, 50), blue);
        QCOMPARE(after.pixel(100, 10), blue);
        QCOMPARE(after.pixel(50, 50), qRgb(220, 30, 30));
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + (fills ? 1 : 0));
        QCOMPARE(m_selection->selectedPixelCount(), selected);
    }

    // An effect preview asked for on another thread must respect the region just as one asked for
    // on the main thread.
    void workerPreviewKeepsToTheRegion()
    {
        CImageObject *image = addImage(patternImage(200, 100), QPointF(0, 0));
        QVERIFY(send(select({{"shape", "rectangle"}})));
        drag(QPointF(0, 0), QPointF(100, 100));
        QByteArray grey;
        QDataStream out(&grey, QIODevice::WriteOnly);
        out << qint32(0) << QStringLiteral("grey") << QStringLiteral("preview");
        bool answer = false;
        // The lambda writes to a local by reference. This holds because the thread is joined
        // before the value is read and before the function can return.
        std::thread worker([&] { answer = image->SetSpecialProperty(202, grey, true); });
        worker.join();
        QVERIFY(answer);
        // Waits while running the event loop, so a preview that is handed over to this thread
        // after the worker has ended still gets its chance to appear.
        QTRY_VERIFY(image->isPreview());
        const QImage shown = image->getPreviewImage(QSize(200, 100), false, 1).convertToFormat(QImage::Format_ARGB32);
        const QImage before = patternImage(200, 100);
        QCOMPARE(shown.pixel(150, 40), before.pixel(150, 40));
        // Column 40 lies inside the region and must be grey, with all three channels equal, while
        // column 150 above lies outside and must be untouched.
        const QRgb left = shown.pixel(40, 40);
        QVERIFY(qRed(left) == qGreen(left) && qGreen(left) == qBlue(left));
    }

    // The first rectangle covers columns 0 to 99 and the second 50 to 149, both 50 high, so they
    // share 50 × 50 pixels. Increase gives the union, 7500; decrease keeps the 2500 only the first
    // has; intersection keeps the shared 2500; difference keeps what exactly one of them has, 2500
    // + 2500.
    void combineModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("pixels");
        QTest::newRow("new") << "new" << 100 * 50;
        QTest::newRow("increase") << "increase" << 150 * 50;
        QTest::newRow("decrease") << "decrease" << 50 * 50;
        QTest::newRow("intersection") << "intersection" << 50 * 50;
        QTest::newRow("difference") << "difference" << 100 * 50;
    }

    void combineModes()
    {
        QFETCH(QString, mode);
        QFETCH(int, pixels);
        QVERIFY(send(select({{"shape", "rectangle"}, {"mode", "new"}})));
        drag(QPointF(0, 0), QPointF(100, 50));
        QCOMPARE(m_selection->selectedPixelCount(), 100 * 50);
        // Names only the mode, so the rectangle shape from the record before has to stay in force.
        QVERIFY(send(select({{"mode", mode}})));
        drag(QPointF(50, 0), QPointF(150, 50));
        QCOMPARE(m_selection->selectedPixelCount(), pixels);
    }

    void regionActions()
    {
        QVERIFY(send(select({{"shape", "rectangle"}})));
        drag(QPointF(20, 10), QPointF(70, 60));
        QCOMPARE(m_selection->selectedPixelCount(), 2500);
        QVERIFY(send(select({{"action", "reverse"}})));
        QCOMPARE(m_selection->selectedPixelCount(), 200 * 100 - 2500);
        // Reversing twice restores the 2500 pixels, which is what the size comparisons below start
        // from.
        QVERIFY(send(select({{"action", "reverse"}})));
        QVERIFY(send(select({{"action", "inflate_selection"}, {"radius", 4}})));
        QVERIFY(m_selection->selectedPixelCount() > 2500);
        // A negative radius shrinks. The side of 50 first grew to about 58, then loses about 8 at
        // each end and comes to about 42, so the region ends up smaller than it began.
        QVERIFY(send(select({{"action", "inflate_selection"}, {"radius", -8}})));
        QVERIFY(m_selection->selectedPixelCount() < 2500);
        QVERIFY(send(select({{"action", "feather_selection"}, {"radius", 3}})));
        QVERIFY(send(select({{"action", "cancel"}})));
        QVERIFY(!m_selection->hasSelectionRegion());
        // With the region cancelled there is nothing to feather, so the same record that was
        // accepted above is now refused.
        QVERIFY(!send(select({{"action", "feather_selection"}, {"radius", 3}})));

        // This record has a type of its own, so it is built without the select helper. Its four
        // points are corners on the page and enclose 40 × 20 pixels.
        QVERIFY(m_selection->SetSpecialProperty(
            203,
            recordBlock({{"type", "create_selection"},
                    {"points", QVariantList{QPointF(10, 10), QPointF(50, 10), QPointF(50, 30), QPointF(10, 30)}}}),
            false));
        QCOMPARE(m_selection->selectedPixelCount(), 40 * 20);
        QImage mask;
        QRect rect;
        QVERIFY(m_selection->getObjectSelectionBouding(mask, rect));
        QCOMPARE(rect, QRect(10, 10, 40, 20));
        // The created mask is cut to the region's bounds, so its pixel (0, 0) stands for the page
        // point (10, 10) and must be fully selected.
        const QImage created = m_selection->getImageByName(QStringLiteral("create_mask"));
        QCOMPARE(created.size(), QSize(40, 20));
        QCOMPARE(created.pixelColor(0, 0).value(), 255);
    }

    // The steps build on one another: each action is undone before the next so that the picture is
    // back to its first state, and the undo stack is read along the way.
    void regionLimitsEffectsAndImageActions()
    {
        CImageObject *image = addImage(patternImage(200, 100), QPointF(0, 0));
        const QImage before = image->getImageByName(QStringLiteral("original_no_property"));
        QVERIFY(send(select({{"shape", "rectangle"}})));
        drag(QPointF(0, 0), QPointF(100, 100));

        QByteArray grey;
        QDataStream out(&grey, QIODevice::WriteOnly);
        out << qint32(0) << QStringLiteral("grey") << QStringLiteral("");
        QVERIFY(image->SetSpecialProperty(202, grey, true));
        const QImage after = image->getImageByName(QStringLiteral("original_no_property"));
        // Every third row is enough here. The right half is compared pixel by pixel, the left half
        // sampled in one column.
        for (int y = 0; y < 100; y += 3) {
            for (int x = 100; x < 200; ++x)
                QCOMPARE(after.pixel(x, y), before.pixel(x, y));
            const QRgb p = after.pixel(30, y);
            QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        }
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(image->getImageByName(QStringLiteral("original_no_property")), before);

        // Sent to the image, not the selection. Deleting clears the alpha inside the region and
        // keeps the picture's size; pixels outside stay as they were.
        QVERIFY(image->SetSpecialProperty(203, recordBlock(select({{"action", "delete"}})), false));
        const QImage deleted = image->getImageByName(QStringLiteral("original_no_property"));
        QCOMPARE(qAlpha(deleted.pixel(50, 50)), 0);
        QCOMPARE(deleted.pixel(150, 50), before.pixel(150, 50));
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1); // the undone grey step is gone
        QCOMPARE(CUndoRedo::GetInstance()->text(0), QStringLiteral("IDS_IMAGE_delete"));
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(image->getImageByName(QStringLiteral("original_no_property")), before);

        // Cleared so that the counts below belong to the duplicate alone: one object created and
        // one event, with nothing about it announced twice.
        m_notify.events.clear();
        m_notify.created = 0;
        const int objects = m_page->getObjects().size();
        QVERIFY(image->SetSpecialProperty(203, recordBlock(select({{"action", "duplicate"}})), false));
        QCOMPARE(m_page->getObjects().size(), objects + 1);
        QCOMPARE(m_notify.created, 1);
        QCOMPARE(m_notify.events.size(), 1);
        QCOMPARE(m_notify.events.first().first, QStringLiteral("selectionCopiedToImage"));
        CVDRootObject *copy = m_notify.sources.last();
        // The copy is only as large as the region and lies exactly over its source, at the
        // region's corner.
        QCOMPARE(copy->getImageSize(), QSize(100, 100));
        QCOMPARE(copy->getPos(), QPointF(0, 0));
        QCOMPARE(copy->getImageByName(QStringLiteral("original_no_property")), before.copy(0, 0, 100, 100));
        // The copy is a step of its own.
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(m_page->getObjects().size(), objects);
        CUndoRedo::GetInstance()->redo();
        QCOMPARE(m_page->getObjects().size(), objects + 1);

        // Drops the left-half region first, then draws a new one of 50 × 50 at (20, 10). The shape
        // is still rectangle, as cancelling does not change it.
        QVERIFY(send(select({{"action", "cancel"}})));
        drag(QPointF(20, 10), QPointF(70, 60));
        CUndoRedo *stack = CUndoRedo::GetInstance();
        QVERIFY(image->SetSpecialProperty(203, recordBlock(select({{"action", "crop"}})), false));
        // The stack's index points behind the last applied step, so the step just done is at index
        // minus one.
        QCOMPARE(stack->text(stack->index() - 1), QStringLiteral("IDS_IMAGE_crop"));
        QCOMPARE(image->getImageSize(), QSize(50, 50));
        // The picture moves to the region's corner, so the pixels that are kept stay where they
        // were on the page. Undo and redo must therefore carry position and size along with the
        // pixels.
        QCOMPARE(image->getPos(), QPointF(20, 10));
        QCOMPARE(image->getSize(), QSizeF(50, 50));
        QCOMPARE(image->getImageByName(QStringLiteral("original_no_property")), before.copy(20, 10, 50, 50));
        stack->undo();
        QCOMPARE(image->getImageByName(QStringLiteral("original_no_property")), before);
        QCOMPARE(image->getPos(), QPointF(0, 0));
        QCOMPARE(image->getSize(), QSizeF(200, 100));
        stack->redo();
        QCOMPARE(image->getImageSize(), QSize(50, 50));
        QCOMPARE(image->getPos(), QPointF(20, 10));

        // Actions the image does not handle must answer false rather than pass quietly.
        QVERIFY(!image->SetSpecialProperty(203, recordBlock(select({{"action", "move"}})), false));
        QVERIFY(!image->SetSpecialProperty(203, recordBlock(select({{"action", "canvs_crop"}})), false));
    }

    void imageClipRefusesAndAccepts_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("visible") << "visible" << true;
        QTest::newRow("locked") << "locked" << false;
        QTest::newRow("hidden") << "hidden" << false;
        QTest::newRow("not on the page") << "off page" << false;
        QTest::newRow("the selection itself") << "selection" << false;
    }
    void imageClipRefusesAndAccepts()
    {
        QFETCH(QString, state);
        QFETCH(bool, accepted);
        CImageObject *image = addImage(twoColours(), QPointF(0, 0));
        CVDRootObject *target = image;
        // Owns the picture that was never put on the page, so it is freed when the test function
        // returns, before cleanup releases the framework. In the other rows it stays empty, and
        // the target belongs to someone else.
        std::unique_ptr<CVDRootObject> stray;
        if (state == QLatin1String("locked"))
            image->setLocked(true, false, false);
        else if (state == QLatin1String("hidden"))
            image->setVisible(false);
        else if (state == QLatin1String("off page"))
            stray.reset(target = m_framework->createObjectFromImage(3, twoColours(), -1, true, m_page));
        else if (state == QLatin1String("selection"))
            target = m_selection;
        // The answer and the state must agree: a refused target leaves no clip frame behind.
        QCOMPARE(m_page->beginImageClip(target, 0), accepted);
        QCOMPARE(m_selection->isClipFrame(), accepted);
    }

    void imageClipFrameStaysInsideThePicture()
    {
        // The picture covers x from 40 to 140 and y from 10 to 90 on the page; the frame starts
        // out exactly on these bounds.
        CImageObject *image = addImage(patternImage(100, 80), QPointF(40, 10));
        const QImage before = image->getImageByName(QStringLiteral("original_no_property"));
        QVERIFY(m_page->beginImageClip(image, 0));
        QCOMPARE(m_selection->clipRect(), QRectF(40, 10, 100, 80));
        QCOMPARE(m_selection->selectedPixelCount(), 100 * 80);
        // Top-left handle inwards, then the frame dragged past the picture's right edge.
        drag(QPointF(40, 10), QPointF(60, 30));
        QCOMPARE(m_selection->clipRect(), QRectF(60, 30, 80, 60));
        // The press is inside the frame, so this moves it instead of resizing. Its right edge is
        // already at 60 + 80 = 140, the picture's own edge, so a pull of 200 to the right changes
        // nothing.
        drag(QPointF(100, 60), QPointF(300, 60));
        QCOMPARE(m_selection->clipRect(), QRectF(60, 30, 80, 60));
        // Bottom-right handle inwards to 40 × 30, past the other corner it stops.
        drag(QPointF(140, 90), QPointF(100, 60));
        QCOMPARE(m_selection->clipRect(), QRectF(60, 30, 40, 30));
        QCOMPARE(m_selection->selectedPixelCount(), 40 * 30);
        QVERIFY(image->SetSpecialProperty(203, recordBlock(select({{"action", "crop"}})), false));
        QCOMPARE(image->getImageSize(), QSize(40, 30));
        QCOMPARE(image->getPos(), QPointF(60, 30));
        // The frame is in page coordinates and the pixels in the picture's own, so the cut begins
        // at (60 − 40, 30 − 10) = (20, 20).
        QCOMPARE(image->getImageByName(QStringLiteral("original_no_property")), before.copy(20, 20, 40, 30));
        QVERIFY(send(select({{"action", "cancel"}})));
        QVERIFY(!m_selection->isClipFrame());
        QVERIFY(!m_selection->hasSelectionRegion());

        // Leaving the selection tool ends the clip too; the page's mode ends then, once,
        // even when the frame ended before.
        QVERIFY(m_page->beginImageClip(image, 0));
        m_framework->setCurrentTool(ToolCode::Select, false);
        QVERIFY(!m_selection->isClipFrame());
        // The tool change has already ended the page's clip mode, so there is nothing left to
        // leave.
        QVERIFY(!m_selection->leaveClipMode());
        m_framework->setCurrentTool(ToolCode::Selection, false);
        QVERIFY(m_page->beginImageClip(image, 0));
        QVERIFY(send(select({{"action", "cancel"}})));
        // Cancelling ends only the frame; the mode is still open, so this call is the one that
        // ends it and answers true.
        QVERIFY(m_selection->leaveClipMode());
    }
};

} // namespace

// Supplies main. The generated moc code has to be included after it because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(tst_selection)
#include "tst_selection.moc"
