/*
 * Drives the painter engine through whole strokes on a real document and checks the resulting
 * pixels, undo history, busy state, reduced copies and saved file. Each test starts with a fresh
 * framework, document, page and engine, plus a 200 by 100 white canvas set as the document's
 * painter object. Strokes go in as beginStroke, strokeTo and endStroke, and the results are read
 * back from the canvas or page. The engine must be attached to the framework and the painter
 * object set before a stroke can begin.
 */
#include "EngineCodes.h"
#include "FilesTestSupport.h"

#include "CPainterEngine.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"
#include "PainterEngine.h"
#include "QImageEx.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// A failed QVERIFY in here returns from this helper only, so the calling test carries on with its
// next line.
void send(IVdControllerApi *engine, QEvent::Type type, QPointF pos)
{
    switch (type) {
    case QEvent::GraphicsSceneMousePress:
        QVERIFY(engine->beginStroke(pos, 1.0));
        break;
    case QEvent::GraphicsSceneMouseMove:
        QVERIFY(engine->strokeTo(pos, 1.0));
        break;
    default:
        // Any other event type counts as a release: it draws up to the final position, then closes
        // the stroke.
        QVERIFY(engine->isPainting());
        engine->strokeTo(pos, 1.0);
        engine->endStroke();
        break;
    }
}

// Distance from p to the segment a–b.
double distance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    // Projects p onto the line and clamps t to 0..1, so points beyond an end are measured to that
    // end. The points a and b must differ, or the division is by zero.
    const double t = qBound(0.0, QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 1.0);
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, so no stroke or tool setting carries
// over between tests.
class TestEnginePainter : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    IVdControllerApi *m_engine = nullptr;
    CVDRootObject *m_canvas = nullptr;

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        m_engine = create_vdcontroller_ex(QString(), QString());
        m_framework->setPainterEngine(m_engine);
        m_canvas = m_framework->createObjectFromImage(3, solidImage(200, 100, Qt::white), 400, true, m_page);
        // Placed at the page origin, so the tests can use one pair of numbers both as stroke
        // position and as image pixel.
        m_page->addObject(m_canvas, QPointF(0, 0), false, false);
        m_document->setPainterObject(m_canvas);
        m_framework->setCurrentTool(ToolCode::Brush, false);
        m_engine->setParams({{QStringLiteral("radius"), 6}, {QStringLiteral("color"), QStringLiteral("#FFFF0000")}}, 0,
                            QString());
    }
    void cleanup()
    {
        // Detach the engine before releasing it, so the framework is not left pointing at a
        // released object.
        m_framework->setPainterEngine(nullptr);
        m_engine->release();
        ReleaseFramework();
    }

    void strokeChangesThePathOnlyAndUndoRestoresBytes()
    {
        // A deep copy, so later painting cannot alter the reference image.
        const QImage before = m_canvas->getImage().copy();
        const QPointF a(20, 50), b(180, 50);
        send(m_engine, QEvent::GraphicsSceneMousePress, a);
        QVERIFY(m_engine->isPainting());
        QVERIFY(m_page->stateQuery());
        QVERIFY(m_page->isBusy());
        // Steps of 16 pixels: i = 1 gives (36, 50) and i = 10 gives b itself, which the release
        // then sends again.
        for (int i = 1; i <= 10; ++i)
            send(m_engine, QEvent::GraphicsSceneMouseMove, a + (b - a) * (i / 10.0));
        send(m_engine, QEvent::GraphicsSceneMouseRelease, b);
        QVERIFY(!m_engine->isPainting());
        QVERIFY(!m_page->stateQuery());

        const QImage after = m_canvas->getImage().copy();
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ++changed;
                    // Adding 0.5 measures from the pixel's centre. A changed pixel further than
                    // 4.5 from the segment means paint has spilled outside the stroke.
                    QVERIFY2(distance(QPointF(x + 0.5, y + 0.5), a, b) <= 4.5, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
        // The stroke is 160 pixels long, so more than 640 changed pixels means over four rows
        // thick on average.
        QVERIFY(changed > 160 * 4);
        // Samples start and stop 2 pixels inside the ends at 20 and 180, away from the stroke's
        // caps.
        for (int x = 22; x < 178; x += 7)
            QCOMPARE(after.pixelColor(x, 50), QColor(Qt::red));

        QVERIFY(m_framework->canUndo());
        m_framework->undo();
        QCOMPARE(m_canvas->getImage(), QImageEx(before));
        m_framework->redo();
        QCOMPARE(m_canvas->getImage(), QImageEx(after));
    }

    // Deleting the canvas alone leaves it held by the undo history, so the history is cleared too.
    // The next strokeTo must then notice the loss, return false and end the stroke without adding
    // an undo step.
    void objectDestroyedDuringAStroke()
    {
        send(m_engine, QEvent::GraphicsSceneMousePress, QPointF(20, 50));
        QVERIFY(m_engine->isPainting());
        QVERIFY(m_page->deleteObject(m_canvas, false));
        m_document->clearUndo(); // the removed object is destroyed now
        QVERIFY(!m_document->getPainterObject());
        QVERIFY(!m_engine->strokeTo(QPointF(60, 50), 1.0)); // nothing left to paint on
        QVERIFY(!m_engine->isPainting());
        QVERIFY(!m_framework->canUndo());
    }

    void strokeWithoutLayerAsksTheWindow()
    {
        LayerRequestCounter notify;
        m_framework->registerNotify(&notify);
        m_document->setPainterObject(nullptr);
        QVERIFY(!m_engine->beginStroke(QPointF(10, 10), 1.0));
        // The refused stroke must ask exactly once for a layer.
        QCOMPARE(notify.asked, 1);
        // The counter lives on this function's stack, so it is unregistered before it goes out of
        // scope.
        m_framework->registerNotify(nullptr);
    }

    void eraserAndPressure()
    {
        m_framework->setCurrentTool(ToolCode::Eraser, false);
        auto *engine = static_cast<CPainterEngine *>(m_engine);
        m_engine->setParams({{QStringLiteral("radius"), 12}}, 0, QString());
        QVERIFY(engine->beginStroke(QPointF(50, 30), 1.0));
        engine->strokeTo(QPointF(150, 30), 1.0);
        engine->endStroke();
        QCOMPARE(m_canvas->getImage().pixelColor(100, 30).alpha(), 0);
        // Ten pixels below the erased line the canvas must still be opaque.
        QCOMPARE(m_canvas->getImage().pixelColor(100, 40).alpha(), 255);

        // Light pressure draws a thinner line than full pressure.
        m_framework->setCurrentTool(ToolCode::Brush, false);
        // Paints a horizontal line at row y and returns how many of the 21 rows from y - 10 to y +
        // 10 are no longer white at column 100. The canvas must still be white in that window
        // beforehand.
        auto coverage = [&](double pressure, int y) {
            engine->beginStroke(QPointF(20, y), pressure);
            engine->strokeTo(QPointF(180, y), pressure);
            engine->endStroke();
            // Line thickness across column 100.
            int count = 0;
            for (int row = y - 10; row <= y + 10; ++row)
                if (m_canvas->getImage().pixelColor(100, row) != QColor(Qt::white))
                    ++count;
            return count;
        };
        // Both windows lie inside the 100-row canvas and clear of each other and of the erased row.
        const int light = coverage(0.2, 55);
        const int full = coverage(1.0, 80);
        QVERIFY(light > 0);
        // A count below 21 shows that the full-pressure line did not fill its window, so the
        // thickness was not cut off by the counting range.
        QVERIFY2(light < full && full < 21, qPrintable(QStringLiteral("%1 < %2").arg(light).arg(full)));

        m_engine->setParams({{QStringLiteral("disable_pressure"), true}}, 0, QString());
        // The radius was set under the eraser and is read under the brush, after a setParams call
        // that did not mention it, so a partial map must leave other values alone.
        QCOMPARE(m_engine->getParams().value(QStringLiteral("radius")).toInt(), 12);
    }

    // Reduced copies of a large picture are not made in the middle of a stroke (a move would
    // wait for a walk over the whole picture) but on the first paint after it.
    void noReducedCopiesBuiltDuringAStroke()
    {
        auto *engine = static_cast<CPainterEngine *>(m_engine);
        QImage shown;
        QVERIFY(engine->beginStroke(QPointF(20, 20), 1.0));
        engine->strokeTo(QPointF(60, 20), 1.0);
        QVERIFY(m_canvas->getImageCache(shown, QRectF(), 0.1, false, false, 1.0));
        // Mid-stroke, the request at scale 0.1 is answered with the full-size image.
        QCOMPARE(shown.size(), QSize(200, 100));
        engine->endStroke();
        QVERIFY(m_canvas->getImageCache(shown, QRectF(), 0.1, false, false, 1.0));
        // One eighth of 200 by 100, rounded down; this is still larger than the 20 by 10 that
        // scale 0.1 needs.
        QCOMPARE(shown.size(), QSize(25, 12));
        // Made now, they follow the next stroke's dabs as before.
        QVERIFY(engine->beginStroke(QPointF(20, 80), 1.0));
        engine->strokeTo(QPointF(180, 80), 1.0);
        QVERIFY(m_canvas->getImageCache(shown, QRectF(), 0.1, false, false, 1.0));
        QCOMPARE(shown.size(), QSize(25, 12));
        engine->endStroke();
        // At one eighth size, pixel (12, 10) covers columns 96 to 103 and rows 80 to 87, which the
        // stroke at row 80 crosses. Untouched white would have equal red and blue.
        QVERIFY(shown.pixelColor(12, 10).red() > shown.pixelColor(12, 10).blue());
    }

    void paintedDocumentSavesAndReloadsIdentically()
    {
        auto *engine = static_cast<CPainterEngine *>(m_engine);
        QVERIFY(engine->beginStroke(QPointF(10, 10), 1.0));
        engine->strokeTo(QPointF(190, 90), 0.7);
        engine->endStroke();
        CVDRootObject *a = m_framework->createObjectFromImage(3, patternImage(30, 30), -1, true, m_page);
        CVDRootObject *b = m_framework->createObjectFromImage(3, solidImage(20, 20, Qt::blue), -1, true, m_page);
        m_page->addObject(a, QPointF(40, 20), false, false);
        m_page->addObject(b, QPointF(90, 40), false, false);
        QVERIFY(m_page->groupObjects({a, b}));
        // Rendered before saving, with the stroke, both pictures and the group in place, as the
        // reference for the reloaded page.
        const QImage before = m_page->renderPageImage(true, true);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("painted.pvd"));
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        // Compares rendered pixels with the same arguments as before, so it proves equal
        // appearance rather than equal object structure.
        QCOMPARE(loaded->getCurrentPage()->renderPageImage(true, true), before);
    }
};

QTEST_MAIN(TestEnginePainter)
#include "tst_engine_painter.moc"
