/*
 * Drives the image object's pixel pens, liquefy brushes and content move with simulated pointer
 * input, then checks pixels, undo steps and notifications. A test adds a generated image to the
 * blank page that init opened, arms a tool by sending a property map as a ParamBlock record, and
 * drags through CPageInteraction. The framework's current tool matters as well as the armed one:
 * the erase and graffito pens are used under AdjustPen, which init sets, while the liquefy and
 * move tests switch to Select first.
 */
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CImageObject.h"
#include "CPageInteraction.h"
#include "CSelectionObject.h"
#include "CUndoRedo.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"

#include <QtTest>

namespace {

// Ten-pixel vertical stripes of three colours; opaque.
QImage stripes(int w, int h)
{
    // Columns 0 to 9 take the first colour, 10 to 19 the second, and the pattern repeats every 30,
    // so a shift by a multiple of 30 would not show.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const QRgb colours[] = {qRgb(200, 40, 40), qRgb(40, 180, 60), qRgb(30, 50, 210)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, colours[(x / 10) % 3]);
    return image;
}

// White with one black column at x.
QImage verticalLine(int w, int h, int x)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// The first dark column of row y.
int darkColumn(const QImage &image, int y)
{
    // A line smeared by resampling still counts: grey 100 is about 60 per cent black over white.
    // Without such a column the result is -1.
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 100)
            return x;
    return -1;
}

class tst_pixel_tools : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    EventNotify m_notify;

    CImageObject *addImage(const QImage &image)
    {
        // At (0, 0) page points and image pixels coincide, which lets the tests drag along y 40
        // and then look at row 40. The cast gives null for another kind of object, and editing is
        // then not started.
        auto *obj = dynamic_cast<CImageObject *>(addImageObject(m_framework, m_page, image, QPointF(0, 0), true));
        if (obj) {
            // Editing starts as the window starts it: an empty code 101.
            QByteArray empty;
            QDataStream in(&empty, QIODevice::ReadOnly);
            obj->SetSpecialProperty(101, in, false);
        }
        return obj;
    }
    static QImage pixels(CImageObject *image) { return image->getImageByName(QStringLiteral("original_no_property")); }
    static bool arm(CImageObject *image, const QVariantMap &map)
    {
        return image->SetSpecialProperty(SpecialProperty::ParamBlock, recordBlock(map), false);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        CPageInteraction *input = CPageInteraction::forPage(m_page);
        input->press(from, modifiers);
        // The last step lands exactly on the end point. Equal end points make a click: a press,
        // eight moves on the spot and a release.
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
            input->move(from + (to - from) * (double(i) / kSteps), modifiers);
        input->release(to, modifiers);
    }
    static CUndoRedo *stack() { return CUndoRedo::GetInstance(); }

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        m_framework->registerNotify(&m_notify);
        m_framework->setCurrentTool(ToolCode::AdjustPen, false);
        // Cleared last, so that events from the set-up do not count; the clone test expects
        // exactly one.
        m_notify.events.clear();
    }
    void cleanup()
    {
        // Unregistered first, so that closing the framework reports nothing to m_notify.
        m_framework->registerNotify(nullptr);
        ReleaseFramework();
    }

    void eraseRestoreAndClean()
    {
        CImageObject *image = addImage(stripes(120, 80));
        const QImage loaded = pixels(image);
        QVERIFY(arm(image, {{"type", "erase"}, {"erase_type", "erase"}, {"erase_pen_size", 10},
                            {"erase_pen_intensity", 100}}));
        drag(QPointF(0, 40), QPointF(119, 40));
        QImage erased = pixels(image);
        for (int x = 0; x < 120; x += 7) {
            QCOMPARE(qAlpha(erased.pixel(x, 40)), 0);
            QCOMPARE(erased.pixel(x, 20), loaded.pixel(x, 20));
            QCOMPARE(erased.pixel(x, 60), loaded.pixel(x, 60));
        }
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(stack()->text(0), QStringLiteral("IDS_IMAGE_erase"));

        // The restore pen brings back the pixels as loaded.
        QVERIFY(arm(image, {{"type", "erase"}, {"erase_type", "restore"}}));
        // The record names no size, yet this stroke has to cover all that the erase pen took,
        // since the whole image is compared.
        drag(QPointF(0, 40), QPointF(119, 40));
        QCOMPARE(pixels(image), loaded);
        QCOMPARE(stack()->count(), 2);
        stack()->undo();
        QCOMPARE(pixels(image), erased);

        // Editing starts again over the erased stripe: the clean pen goes back to that,
        // pen_width overriding the pen's size.
        image->endEditing();
        QByteArray empty;
        QDataStream in(&empty, QIODevice::ReadOnly);
        image->SetSpecialProperty(101, in, false);
        QVERIFY(arm(image, {{"type", "graffito"}, {"pen_type", "erase"}, {"erase_pen_size", 10},
                            {"erase_pen_intensity", 100}}));
        drag(QPointF(0, 20), QPointF(119, 20));
        QCOMPARE(qAlpha(pixels(image).pixel(50, 20)), 0);
        QVERIFY(arm(image, {{"type", "erase"}, {"erase_type", "clean"}, {"pen_width", 200}}));
        // A 200-pixel pen reaches 100 from its centre and the farthest corner is about 72 away, so
        // this short stroke covers the image. Row 20 must come back while row 40 stays
        // transparent, which sets clean apart from restore.
        drag(QPointF(60, 40), QPointF(61, 40));
        QCOMPARE(pixels(image), erased);
    }

    void halfIntensityErasesOncePerDrag()
    {
        CImageObject *image = addImage(stripes(60, 40));
        QVERIFY(arm(image, {{"type", "erase"}, {"erase_type", "erase"}, {"erase_pen_size", 20},
                            {"erase_pen_intensity", 50}}));
        // Back and forth over one spot in one drag.
        CPageInteraction *input = CPageInteraction::forPage(m_page);
        input->press(QPointF(30, 20));
        for (int i = 0; i < 6; ++i)
            input->move(QPointF(i % 2 ? 25 : 35, 20));
        input->release(QPointF(30, 20));
        // Half of 255, rounded up. Were each pass applied anew, a second one would already leave
        // about 64.
        QCOMPARE(qAlpha(pixels(image).pixel(30, 20)), 128);
    }

    void badRecordsChangeNothing_data()
    {
        QTest::addColumn<QVariantMap>("map");
        // Size 1000 and amplitude 100 are accepted in the liquefy tests, so 1001 and 101 are the
        // first values past the upper bounds.
        QTest::newRow("size 0") << QVariantMap{{"type", "liquefy"}, {"subtype", "push"}, {"size", 0}};
        QTest::newRow("size 1001") << QVariantMap{{"type", "liquefy"}, {"subtype", "push"}, {"size", 1001}};
        QTest::newRow("amplitude 101") << QVariantMap{{"type", "liquefy"}, {"amplitude", 101}};
        QTest::newRow("amplitude -1") << QVariantMap{{"type", "liquefy"}, {"amplitude", -1}};
        QTest::newRow("unknown subtype") << QVariantMap{{"type", "liquefy"}, {"subtype", "spin"}};
        QTest::newRow("unknown pen") << QVariantMap{{"type", "graffito"}, {"pen_type", "spray"}};
        QTest::newRow("painter pen") << QVariantMap{{"type", "graffito"}, {"pen_type", "bright"}};
        QTest::newRow("unknown erase") << QVariantMap{{"type", "erase"}, {"erase_type", "smudge"}};
        QTest::newRow("erase size 0") << QVariantMap{{"type", "erase"}, {"erase_type", "erase"}, {"erase_pen_size", 0}};
        QTest::newRow("pen width 2000") << QVariantMap{{"type", "graffito"}, {"pen_type", "erase"}, {"pen_width", 2000}};
        QTest::newRow("intensity text") << QVariantMap{{"type", "erase"}, {"erase_type", "erase"},
                                                       {"erase_pen_intensity", "much"}};
    }
    void badRecordsChangeNothing()
    {
        QFETCH(QVariantMap, map);
        CImageObject *image = addImage(stripes(60, 40));
        const QImage before = pixels(image);
        QVERIFY(!arm(image, map));
        QCOMPARE(image->pixelTool(), QString());
        // Liquefy works under Select and the pens under AdjustPen, so dragging with both shows
        // that no tool of either sort was armed.
        m_framework->setCurrentTool(ToolCode::Select, false);
        drag(QPointF(10, 20), QPointF(50, 20));
        m_framework->setCurrentTool(ToolCode::AdjustPen, false);
        drag(QPointF(10, 20), QPointF(50, 20));
        QCOMPARE(pixels(image), before);
    }

    void cloneNeedsASourceThenCopiesAlong()
    {
        CImageObject *image = addImage(stripes(120, 80));
        const QImage loaded = pixels(image);
        QVERIFY(arm(image, {{"type", "graffito"}, {"pen_type", "clone"}, {"pen_width", 6}}));
        // No source is set yet: the whole drag gives one event, no pixel change and no undo step.
        drag(QPointF(50, 10), QPointF(60, 10));
        QCOMPARE(m_notify.events.size(), 1);
        QCOMPARE(m_notify.events.first().first, QStringLiteral("cloneSourceMissing"));
        QCOMPARE(pixels(image), loaded);
        QCOMPARE(stack()->count(), 0);

        // An Alt click sets the source at (10, 10) without painting.
        drag(QPointF(10, 10), QPointF(10, 10), Qt::AltModifier);
        QCOMPARE(pixels(image), loaded);
        // The press at x 50 fixes the offset to the source at 40 columns. That is four stripes,
        // one more than the pattern's period, so each copied pixel differs in colour from the one
        // it replaces.
        drag(QPointF(50, 10), QPointF(60, 10));
        const QImage cloned = pixels(image);
        for (int x = 50; x <= 60; ++x)
            QCOMPARE(cloned.pixel(x, 10), loaded.pixel(x - 40, 10));
        QCOMPARE(cloned.pixel(50, 30), loaded.pixel(50, 30));
        QCOMPARE(stack()->count(), 1);

        // The offset holds for the next drag; with clone_interrupt each press starts again.
        drag(QPointF(80, 40), QPointF(80, 40));
        QCOMPARE(pixels(image).pixel(80, 40), loaded.pixel(40, 40));
        QVERIFY(arm(image, {{"type", "graffito"}, {"pen_type", "clone"}, {"clone_interrupt", true}}));
        // Starting again from the source pairs this press with (10, 10); the held offset would
        // have read column 60, which has another colour.
        drag(QPointF(100, 60), QPointF(100, 60));
        QCOMPARE(pixels(image).pixel(100, 60), loaded.pixel(10, 10));
    }

    void liquefyPushesAndRestores()
    {
        m_framework->setCurrentTool(ToolCode::Select, false);
        CImageObject *image = addImage(verticalLine(120, 80, 60));
        const QImage loaded = pixels(image);
        // The brush reaches 30 pixels from its path along row 40, so it takes in the line at
        // column 60 there but not in row 2, which is 38 away.
        QVERIFY(arm(image, {{"type", "liquefy"}, {"subtype", "push"}, {"size", 60}, {"amplitude", 100},
                            {"spacing", 10}}));
        drag(QPointF(50, 40), QPointF(75, 40));
        const QImage pushed = pixels(image);
        QVERIFY2(darkColumn(pushed, 40) > 65, qPrintable(QString::number(darkColumn(pushed, 40))));
        QCOMPARE(darkColumn(pushed, 2), 60); // far from the brush the line stays
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(stack()->text(0), QStringLiteral("IDS_IMAGE_liquefy"));
        stack()->undo();
        QCOMPARE(pixels(image), loaded);
        stack()->redo();
        QCOMPARE(pixels(image), pushed);

        // The size is the largest accepted and covers the image everywhere. The comparison is
        // exact, so no blur from the push may stay behind.
        QVERIFY(arm(image, {{"type", "liquefy"}, {"subtype", "restore"}, {"size", 1000}}));
        drag(QPointF(0, 0), QPointF(120, 80));
        QCOMPARE(pixels(image), loaded);
    }

    void liquefyKindsMoveTheLine_data()
    {
        QTest::addColumn<QString>("subtype");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("side"); // where the line's row 40 ends: -1 left, 1 right
        QTest::newRow("push") << "push" << false << 1;
        QTest::newRow("push reversed") << "push" << true << -1;
        QTest::newRow("pinch") << "pinch" << false << -1;
        QTest::newRow("bloat") << "bloat" << false << 1;
        QTest::newRow("bloat reversed") << "bloat" << true << -1;
    }
    void liquefyKindsMoveTheLine()
    {
        QFETCH(QString, subtype);
        QFETCH(bool, reverse);
        QFETCH(int, side);
        m_framework->setCurrentTool(ToolCode::Select, false);
        // The brush sits left of the line: pinching pulls the line towards it.
        CImageObject *image = addImage(verticalLine(120, 80, 60));
        QVERIFY(arm(image, {{"type", "liquefy"}, {"subtype", subtype}, {"size", 80}, {"amplitude", 100},
                            {"spacing", 5}, {"reverse", reverse}}));
        // The brush centre stays left of column 60 but its reach is 40 pixels, so the line lies
        // inside it all along.
        drag(QPointF(45, 40), QPointF(55, 40));
        // Signed shift: a line found at column 57 gives -3, which times a side of -1 is positive.
        // A line that stays put gives 0 and fails.
        const int moved = darkColumn(pixels(image), 40) - 60;
        QVERIFY2(moved * side > 0, qPrintable(QString::number(moved)));
    }

    void moveShiftsTheContentInItsFrame()
    {
        m_framework->setCurrentTool(ToolCode::Select, false);
        CImageObject *image = addImage(stripes(100, 60));
        const QImage loaded = pixels(image);
        const QPointF pos = image->getPos();
        const QSizeF size = image->getSize();
        QVERIFY(arm(image, {{"action", "move"}}));
        // A drag of 15 to the right shifts the pixels inside the frame, not the object, so
        // position and size must hold.
        drag(QPointF(40, 30), QPointF(55, 30));
        const QImage moved = pixels(image);
        QCOMPARE(moved.size(), loaded.size());
        QCOMPARE(image->getPos(), pos);
        QCOMPARE(image->getSize(), size);
        // Column 15 shows what was in column 0. Columns 0 to 14 have nothing to take and turn
        // transparent, as the check at column 5 shows.
        for (int x = 15; x < 100; x += 3)
            QCOMPARE(moved.pixel(x, 20), loaded.pixel(x - 15, 20));
        QCOMPARE(qAlpha(moved.pixel(5, 20)), 0);
        QCOMPARE(stack()->count(), 1);
        stack()->undo();
        QCOMPARE(pixels(image), loaded);
    }

    void selectionPenPaintsTheRegion()
    {
        CImageObject *image = addImage(stripes(200, 100));
        QVERIFY(arm(image, {{"type", "graffito"}, {"pen_type", "select"}, {"pen_width", 20}}));
        const QImage before = pixels(image);
        // Painting with this pen changes the page's selection mask and leaves the image alone.
        drag(QPointF(40, 50), QPointF(140, 50));
        QCOMPARE(pixels(image), before);
        auto *selection = dynamic_cast<CSelectionObject *>(m_page->getSelectionObject());
        QVERIFY(selection);
        QVERIFY(!m_notify.events.isEmpty());
        QCOMPARE(m_notify.events.last().first, QStringLiteral("selectionInfoChanged"));
        // A 100 by 20 band plus two half discs of radius 10, about 2314 pixels. The 5 per cent
        // margin, about 116, allows for the stepped edge.
        const double area = 100 * 20 + M_PI * 10 * 10;
        const int pixelsReported = m_notify.events.last().second.value(QStringLiteral("pixels")).toInt();
        QVERIFY2(std::abs(pixelsReported - area) <= 0.05 * area, qPrintable(QString::number(pixelsReported)));
        // Row 50 is the middle of the stroke; row 70 is 20 below it, twice the pen's radius.
        QCOMPARE(selection->regionMask().pixelColor(90, 50).value(), 255);
        QCOMPARE(selection->regionMask().pixelColor(90, 70).value(), 0);
        // The stroke is one undo step, and undo reports the region again.
        const QImage painted = selection->regionMask();
        QCOMPARE(stack()->count(), 1);
        stack()->undo();
        QCOMPARE(selection->selectedPixelCount(), 0);
        QCOMPARE(m_notify.events.last().second.value(QStringLiteral("pixels")).toInt(), 0);
        stack()->redo();
        QCOMPARE(selection->regionMask(), painted);
        // A second stroke adds its own step; undoing it keeps the first.
        drag(QPointF(90, 10), QPointF(90, 90));
        QCOMPARE(stack()->count(), 2);
        // The strokes cross at (90, 50), so undoing the second must not clear the pixels it shares
        // with the first.
        stack()->undo();
        QCOMPARE(selection->regionMask(), painted);
    }

    void toolsWaitForTheirTool()
    {
        CImageObject *image = addImage(stripes(60, 40));
        const QImage before = pixels(image);
        QVERIFY(arm(image, {{"type", "erase"}, {"erase_type", "erase"}, {"erase_pen_size", 10}}));
        // The pen was armed under AdjustPen; with the Text tool current the same drag must not
        // erase.
        m_framework->setCurrentTool(ToolCode::Text, false);
        drag(QPointF(10, 20), QPointF(50, 20));
        QCOMPARE(pixels(image), before);
        // Leaving editing disarms the pen.
        m_framework->setCurrentTool(ToolCode::Select, true);
        QCOMPARE(image->pixelTool(), QString());
    }
};

} // namespace

QTEST_MAIN(tst_pixel_tools)
#include "tst_pixel_tools.moc"
