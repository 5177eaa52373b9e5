// The painter engine's brush: dab geometry and spacing, opacity against flow, the composite
// modes, pressure from a tablet through the view, smudging, presets good and bad, and the
// tiles a large stroke keeps for its undo step.
#include "EngineCodes.h"
#include "FilesTestSupport.h"
#include "BlendFormulas.h"

#include "BlendKernels.h"
#include "CPainterEngine.h"
#include "CSelectionObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"
#include "PainterEngine.h"
#include "QImageEx.h"
#include "TestHelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The reference formulas, channel values 0–1, backdrop b under source s.
double burn(double b, double s)
{
    // The white backdrop is tested first, so white under a black source stays white, and the
    // source test then keeps the division away from zero. With b = 0.8 and s = 0.5 the result is 1
    // - 0.2 / 0.5 = 0.6.
    return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
}
double dodge(double b, double s)
{
    // Black stays black even under a white source because the backdrop is tested first; a full
    // source then returns before 1 - s can be a zero divisor. With b = 0.2 and s = 0.5 the result
    // is 0.4.
    return b <= 0 ? 0 : s >= 1 ? 1 : std::min(1.0, b / (1 - s));
}
double softLight(double b, double s)
{
    // The polynomial serves dark backdrops and the square root the rest. Both give 0.5 at b =
    // 0.25, so the curve has no jump where they meet.
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return s <= 0.5 ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * (d - b);
}
double hardLight(double b, double s)
{
    // At s = 0.5 both branches give b, so middle grey leaves the backdrop alone. Overlay calls
    // this with the arguments swapped, which lets the backdrop choose the branch.
    return s <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b);
}

// What one opaque source pixel over one opaque backdrop pixel must give in the named mode. A name
// without a branch falls through with r = s, so a mode added to the engine but not here is
// compared with plain painting.
QColor expected(const QString &mode, Rgb b, Rgb s)
{
    // Runs a formula on red, green and blue apart, backdrop first and source second. The modes
    // that weigh a colour as a whole, such as hue or darker color, do not go through it.
    auto each = [&](auto f) { return Rgb {f(b.r, s.r), f(b.g, s.g), f(b.b, s.b)}; };
    Rgb r = s;
    if (mode == "normal" || mode == "dissolve")
        r = s;
    else if (mode == "darken")
        r = each([](double x, double y) { return std::min(x, y); });
    else if (mode == "multiply")
        r = each([](double x, double y) { return x * y; });
    else if (mode == "burn")
        r = each(burn);
    else if (mode == "linear_burn")
        r = each([](double x, double y) { return std::max(0.0, x + y - 1); });
    else if (mode == "darker color")
        r = lum(s) < lum(b) ? s : b;
    else if (mode == "lighten")
        r = each([](double x, double y) { return std::max(x, y); });
    else if (mode == "screen")
        r = each([](double x, double y) { return x + y - x * y; });
    else if (mode == "dodge")
        r = each(dodge);
    else if (mode == "linear_dodge")
        r = each([](double x, double y) { return std::min(1.0, x + y); });
    else if (mode == "lighter color")
        r = lum(s) > lum(b) ? s : b;
    else if (mode == "overlay")
        r = each([](double x, double y) { return hardLight(y, x); });
    else if (mode == "hard_light")
        r = each(hardLight);
    else if (mode == "soft_light")
        r = each(softLight);
    else if (mode == "linear light")
        r = each([](double x, double y) { return std::clamp(x + 2 * y - 1, 0.0, 1.0); });
    else if (mode == "vivid_light")
        r = each([](double x, double y) {
            // A source of exactly 0 or 1 is returned as it is; below one half burn takes the
            // doubled source, above it dodge takes the doubled remainder. So 0.25 burns with 0.5
            // and 0.75 dodges with 0.5.
            return y <= 0 || y >= 1 ? y : (y < 0.5 ? burn(x, 2 * y) : dodge(x, 2 * (y - 0.5)));
        });
    else if (mode == "pin_light")
        r = each([](double x, double y) { return y < 0.5 ? std::min(x, 2 * y) : std::max(x, 2 * y - 1); });
    else if (mode == "hard mix")
        r = each([](double x, double y) { return x > 0 && x + y >= 1 ? 1.0 : 0.0; });
    else if (mode == "diff")
        r = each([](double x, double y) { return std::abs(x - y); });
    else if (mode == "exclusion")
        r = each([](double x, double y) { return x + y - 2 * x * y; });
    else if (mode == "subtract")
        r = each([](double x, double y) { return std::max(0.0, x - y); });
    else if (mode == "divide")
        r = each([](double x, double y) { return y <= 0 ? (x <= 0 ? 0 : 1) : std::min(1.0, x / y); });
    else if (mode == "hue")
        r = setLum(setSat(s, sat(b)), lum(b));
    else if (mode == "saturation")
        r = setLum(setSat(b, sat(s)), lum(b));
    else if (mode == "color")
        r = setLum(s, lum(b));
    else if (mode == "inc_luminosity")
        r = setLum(b, std::max(lum(b), lum(s)));
    // Clamped so that a value a formula leaves a hair outside 0–1 still makes an ordinary RGB
    // colour.
    return QColor::fromRgbF(std::clamp(r.r, 0.0, 1.0), std::clamp(r.g, 0.0, 1.0), std::clamp(r.b, 0.0, 1.0));
}

} // namespace

// The tests set parameters on the engine, send it a stroke as a pointer would (begin, moves, end)
// and read the result back from m_layer. Parameters persist from one setParams call to the next
// within a test, so a test sends just what differs from init; init and cleanup build and tear down
// the whole framework around every data row.
class TestBrushEngine : public QObject {
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    CPainterEngine *m_engine = nullptr;
    // The layer useLayer made last, which is the one strokes land on and pixels() reads. Earlier
    // layers stay on the page below it.
    CVDRootObject *m_layer = nullptr;

    QString share() const { return TestHelpers::runtimeDir() + QStringLiteral("/share"); }

    // Puts a picture at the page's origin and makes it the target of the strokes. Because it sits
    // at (0, 0), the tests use the same numbers for stroke points and for pixels of the layer.
    void useLayer(const QImage &image)
    {
        m_layer = m_framework->createObjectFromImage(3, image, 400, true, m_page);
        m_page->addObject(m_layer, QPointF(0, 0), false, false);
        // Adding the layer to the page does not redirect the brush; without this call strokes
        // would go on to the layer set before.
        m_document->setPainterObject(m_layer);
    }

    // A straight stroke in equal moves, finished with endStroke so that it forms one undo step.
    void line(QPointF from, QPointF to, double pressure = 1.0, int steps = 10)
    {
        // QVERIFY returns from this helper, not from the test that called it: after a refused
        // press the test is marked failed but its later lines still run.
        QVERIFY(m_engine->beginStroke(from, pressure));
        for (int i = 1; i <= steps; ++i)
            m_engine->strokeTo(from + (to - from) * (double(i) / steps), pressure);
        m_engine->endStroke();
    }

    QImage pixels() const { return m_layer->getImage(); }

    // Painted rows across column x.
    int thickness(int x, int y0, int y1) const
    {
        // Fetched once before the loop, since every pixels() call asks the layer for its whole
        // picture.
        const QImage image = pixels();
        int count = 0;
        // A row counts as soon as it has any alpha, so the faint anti-aliased rim is included and
        // a stroke can measure a row more than its nominal size.
        for (int y = y0; y <= y1; ++y)
            count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    }

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        // The factory's result is cast to the concrete class because the tests read dabCount and
        // tileCount from it.
        m_engine = static_cast<CPainterEngine *>(create_vdcontroller_ex(QString(), TestHelpers::runtimeDir()));
        m_framework->setPainterEngine(m_engine);
        m_framework->setCurrentTool(ToolCode::Brush, false);
        QImage clear(200, 100, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        useLayer(clear);
        // The common starting point, set last so that the engine, the tool and the layer are in
        // place. "radius" is the full width of the dab in pixels, not half of it: 40 paints from
        // 80 to 120 around a centre at 100.
        m_engine->setParams({{"radius", 40}, {"color", "#FFFF0000"}, {"spacing", 0.1}}, 0, QString());
    }

    void cleanup()
    {
        // The framework lets go of the engine before the engine is released, so it is not left
        // holding a pointer to a released object while it shuts down itself.
        m_framework->setPainterEngine(nullptr);
        m_engine->release();
        ReleaseFramework();
    }

    void hardDabCoversItsDiameter()
    {
        // A size of 40 around x = 100 puts the edges at 80 and 120. Pixels 80 and 119 are the last
        // ones inside; 78 and 121 lie clear of the rim on either side.
        m_engine->setParams({{"hardness", 1.0}}, 0, QString());
        QVERIFY(m_engine->beginStroke(QPointF(100, 50), 1.0));
        m_engine->endStroke();
        // The rim is anti-aliased: the last pixels inside are all but opaque.
        QVERIFY(qAlpha(pixels().pixel(119, 50)) > 240);
        QVERIFY(qAlpha(pixels().pixel(80, 50)) > 240);
        QCOMPARE(qAlpha(pixels().pixel(100, 50)), 255);
        QCOMPARE(qAlpha(pixels().pixel(121, 50)), 0);
        QCOMPARE(qAlpha(pixels().pixel(78, 50)), 0);
        // A press with no move makes exactly one dab, and ending the stroke adds none.
        QCOMPARE(m_engine->dabCount(), 1);
    }

    void spacingIsAShareOfTheSize()
    {
        // A quarter of 20 pixels is 5 pixels between dabs; 100 pixels of stroke hold 20 such gaps,
        // so 21 dabs with the one at the press.
        m_engine->setParams({{"radius", 20}, {"spacing", 0.25}}, 0, QString());
        // Seven moves of about 14.3 pixels do not divide by 5, so the count comes out right just
        // when the distance left over from one move is carried into the next.
        line(QPointF(50, 50), QPointF(150, 50), 1.0, 7);
        QCOMPARE(m_engine->dabCount(), 21);
    }

    void opacityCapsAStrokeFlowBuildsIt()
    {
        m_engine->setParams({{"opacity", 0.5}, {"radius", 20}}, 0, QString());
        QVERIFY(m_engine->beginStroke(QPointF(20, 20), 1.0));
        // The path crosses itself and its dabs overlap closely. Were opacity applied to each dab
        // or pass, the crossings would end darker than the rest.
        for (const QPointF &p : {QPointF(180, 80), QPointF(180, 20), QPointF(20, 80), QPointF(100, 50)})
            m_engine->strokeTo(p, 1.0);
        m_engine->endStroke();
        const QImage image = pixels();
        int most = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                most = std::max(most, qAlpha(image.pixel(x, y)));
        // Half of 255 is 127.5; the range allows for rounding either way and one level below.
        QVERIFY2(most <= 128 && most >= 126, qPrintable(QString::number(most)));

        // At a low flow and wide spacing the second pass over a spot adds to the first.
        m_framework->undo();
        // The size of 20 stays from the first part, so a spacing of 1.0 sets dabs 20 pixels apart,
        // edge to edge. A single pass then lays roughly one dab's flow on a spot and leaves room
        // for a second to add to it.
        m_engine->setParams({{"opacity", 1.0}, {"flow", 0.3}, {"spacing", 1.0}}, 0, QString());
        QVERIFY(m_engine->beginStroke(QPointF(20, 50), 1.0));
        m_engine->strokeTo(QPointF(180, 50), 1.0);
        m_engine->strokeTo(QPointF(100, 10), 1.0);
        // This leg runs straight down through (100, 50), which the first leg has already painted;
        // (40, 50) is met by the first leg alone.
        m_engine->strokeTo(QPointF(100, 90), 1.0);
        m_engine->endStroke();
        const int once = qAlpha(pixels().pixel(40, 50));
        const int crossed = qAlpha(pixels().pixel(100, 50));
        QVERIFY2(crossed > once, qPrintable(QStringLiteral("%1 > %2").arg(crossed).arg(once)));
    }

    // Pointer events far apart still make one unbroken stroke: along its centre line every
    // pixel has at least half the stroke's coverage, across it the coverage only falls off
    // from the centre, and black at full opacity is black.
    void strokeIsContinuous_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("zigzag");
        QTest::addColumn<int>("gap");
        // Two presets, three distances and two shapes give twelve rows. At a gap of 60 the events
        // lie more than two brush widths of 24 apart, so nothing but the engine's own
        // interpolation can fill the space between them.
        for (const char *preset : {"1.10.7.Texture_Large_Splat.kpp", "1.2.2.Basic_1.kpp"}) {
            for (int gap : {5, 20, 60}) {
                QTest::addRow("%s straight %d", preset, gap) << preset << false << gap;
                QTest::addRow("%s zigzag %d", preset, gap) << preset << true << gap;
            }
        }
    }

    void strokeIsContinuous()
    {
        QFETCH(QString, preset);
        QFETCH(bool, zigzag);
        QFETCH(int, gap);
        QImage clear(400, 200, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        useLayer(clear);
        m_engine->setParams({{"kpp_file", share() + "/presets/" + preset}}, 0, QString());
        // A second call, so that these values surely come after the preset and replace its own
        // size, opacity and colour.
        m_engine->setParams({{"radius", 24}, {"opacity", 1.0}, {"color", "#FF000000"}}, 0, QString());
        // The centre line, as the pointer went.
        QVector<QPointF> path;
        // The zigzag alternates between y = 60 and y = 140, starting at the top: with a gap of 20
        // it runs (30, 60), (50, 140), (70, 60). The whole-number division counts the points.
        for (int x = 30; x <= 370; x += gap)
            path << QPointF(x, zigzag ? 100 + ((x - 30) / gap % 2 ? 40 : -40) : 100);
        QVERIFY(m_engine->beginStroke(path.first(), 1.0));
        for (int i = 1; i < path.size(); ++i)
            m_engine->strokeTo(path.at(i), 1.0);
        m_engine->endStroke();
        const QImage image = pixels();
        int full = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                full = std::max(full, qAlpha(image.pixel(x, y)));
        // The half-coverage check below is measured against this maximum, so it must first be
        // shown to be full; a stroke faint throughout would otherwise pass.
        QVERIFY2(full == 255, qPrintable(QString::number(full)));
        for (int i = 1; i < path.size(); ++i) {
            const QPointF from = path.at(i - 1), to = path.at(i);
            const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
            // Walks the segment pixel by pixel. The length cannot be zero because x grows by the
            // gap at each point, so dividing by it is sound.
            for (double t = 0; t <= length; t += 1.0) {
                const QPoint at = (from + (to - from) * (t / length)).toPoint();
                const QRgb pixel = image.pixel(at);
                QVERIFY2(qAlpha(pixel) >= full / 2,
                    qPrintable(QStringLiteral("%1 at %2,%3").arg(qAlpha(pixel)).arg(at.x()).arg(at.y())));
                QVERIFY2(qRed(pixel) <= 8 && qGreen(pixel) <= 8 && qBlue(pixel) <= 8,
                    qPrintable(QColor::fromRgba(pixel).name()));
            }
        }
        // Near the bends of a zigzag a neighbouring leg raises the coverage again, so an even fall
        // from the centre line holds for straight strokes alone.
        if (zigzag)
            return;
        // Across the straight stroke, away from its ends.
        for (int x = 60; x <= 340; x += 7) {
            // Compares each pixel with the one further out, first downwards and then upwards. One
            // level of rise is let pass as rounding.
            for (int y = 100; y < 140; ++y)
                QVERIFY2(qAlpha(image.pixel(x, y + 1)) <= qAlpha(image.pixel(x, y)) + 1,
                    qPrintable(QStringLiteral("rises below %1,%2").arg(x).arg(y)));
            for (int y = 100; y > 60; --y)
                QVERIFY2(qAlpha(image.pixel(x, y - 1)) <= qAlpha(image.pixel(x, y)) + 1,
                    qPrintable(QStringLiteral("rises above %1,%2").arg(x).arg(y)));
        }
    }

    // A tip picture scaled up to a large dab changes smoothly from pixel to pixel.
    void largeTipHasNoSteps()
    {
        QImage clear(400, 400, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        useLayer(clear);
        m_engine->setParams({{"kpp_file", share() + "/presets/1.10.7.Texture_Large_Splat.kpp"}}, 0, QString());
        // At 380 pixels the dab stays inside the 400-pixel canvas and each pixel of the 64-pixel
        // tip covers nearly six of the layer.
        m_engine->setParams({{"radius", 380}, {"flow", 0.5}}, 0, QString());
        QVERIFY(m_engine->beginStroke(QPointF(200, 200), 1.0));
        m_engine->endStroke();
        const QImage image = pixels();
        int steepest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 1; x < image.width(); ++x)
                steepest = std::max(steepest, std::abs(qAlpha(image.pixel(x, y)) - qAlpha(image.pixel(x - 1, y))));
        // The tip is 64 pixels wide, so nearest sampling would jump in steps six pixels apart.
        QVERIFY2(steepest <= 6, qPrintable(QString::number(steepest)));
    }

    void compositeModes_data()
    {
        QTest::addColumn<QString>("mode");
        // The rows come from the engine's own list, so a new mode is tested without a change here.
        // Erase is left out because it takes alpha away and has no colour to compare.
        for (const QString &mode : BlendKernels::modeNames()) {
            if (mode != QLatin1String("erase"))
                QTest::newRow(qPrintable(mode)) << mode;
        }
    }

    void compositeModes()
    {
        QFETCH(QString, mode);
        m_layer->getImage(); // the layer as a whole, opaque backdrop
        QImage backdrop(200, 100, QImage::Format_ARGB32);
        // The backdrop must be opaque: the reference formulas know no alpha and describe the
        // result only where both colours cover fully.
        backdrop.fill(QColor(100, 150, 200));
        useLayer(backdrop);
        // The colour is written alpha first, so C8, 64, 32 are the 200, 100, 50 given to expected
        // below. Full hardness makes sure the centre pixel has full coverage.
        m_engine->setParams({{"compositeOp", mode}, {"color", "#FFC86432"}, {"hardness", 1.0}}, 0, QString());
        QVERIFY(m_engine->beginStroke(QPointF(100, 50), 1.0));
        m_engine->endStroke();
        const QColor got = pixels().pixelColor(100, 50);
        const QColor want
            = expected(mode, {100 / 255.0, 150 / 255.0, 200 / 255.0}, {200 / 255.0, 100 / 255.0, 50 / 255.0});
        const QString text = QStringLiteral("%1,%2,%3 against %4,%5,%6")
                                 .arg(got.red())
                                 .arg(got.green())
                                 .arg(got.blue())
                                 .arg(want.red())
                                 .arg(want.green())
                                 .arg(want.blue());
        // One level of difference is rounding. For multiply, red is 100 * 200 / 255 = 78.4, green
        // 58.8 and blue 39.2.
        QVERIFY2(std::abs(got.red() - want.red()) <= 1 && std::abs(got.green() - want.green()) <= 1
                && std::abs(got.blue() - want.blue()) <= 1,
            qPrintable(text));
        QCOMPARE(got.alpha(), 255);
    }

    void eraseModeClearsAndPreserveAlphaKeepsTheShape()
    {
        QImage half(200, 100, QImage::Format_ARGB32);
        half.fill(Qt::transparent);
        // Blue fills the columns below 100 and the rest is clear, so one stroke across x = 100
        // tests both sides of the shape's edge.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                half.setPixel(x, y, qRgba(0, 0, 255, 255));
        useLayer(half);
        m_engine->setParams({{"preserve_alpha", true}}, 0, QString());
        line(QPointF(60, 50), QPointF(140, 50));
        QCOMPARE(pixels().pixelColor(90, 50), QColor(Qt::red));
        QCOMPARE(qAlpha(pixels().pixel(110, 50)), 0);
        // Parameters stay set between strokes, so preserve_alpha has to be switched off again for
        // the eraser to be tested by itself.
        m_engine->setParams({{"preserve_alpha", false}, {"compositeOp", "erase"}}, 0, QString());
        line(QPointF(60, 50), QPointF(80, 50));
        QCOMPARE(qAlpha(pixels().pixel(70, 50)), 0);
    }

    // The page's selection bounds the brush and the eraser: outside it the layer stays.
    void strokesKeepInsideTheSelection_data()
    {
        QTest::addColumn<QString>("compositeOp");
        QTest::addColumn<QRgb>("painted");
        QTest::newRow("brush") << "" << qRgba(255, 0, 0, 255);
        QTest::newRow("eraser") << "erase" << qRgba(0, 0, 0, 0);
    }
    void strokesKeepInsideTheSelection()
    {
        QFETCH(QString, compositeOp);
        QFETCH(QRgb, painted);
        QImage blue(200, 100, QImage::Format_ARGB32);
        blue.fill(qRgba(0, 0, 255, 255));
        useLayer(blue);
        const QRectF page = m_page->getPageRect();
        QImage inside(page.size().toSize(), QImage::Format_Grayscale8);
        inside.fill(0);
        const int half = inside.width() / 2;
        // Filled row by row through scanLine because QImage pads each row to four bytes. 255
        // selects, and 0 leaves the right half unselected.
        for (int y = 0; y < inside.height(); ++y)
            std::fill_n(inside.scanLine(y), half, uchar(255));
        CSelectionObject *selection = CSelectionObject::forPage(m_page);
        QVERIFY(selection);
        selection->combineRegion(inside);
        QVERIFY(selection->hasSelectionRegion());
        m_engine->setParams({{"radius", 10}, {"hardness", 1.0}, {"compositeOp", compositeOp}}, 0, QString());
        // Column 0 of the region belongs to the page's left edge, so the boundary is moved by that
        // much into page coordinates. The samples 20 pixels to either side are well outside the
        // 5-pixel reach of a dab centred on it.
        const double edge = page.left() + half;
        line(QPointF(edge - 40, 50), QPointF(edge + 40, 50));
        QCOMPARE(pixels().pixel(int(edge) - 20, 50), painted);
        QCOMPARE(pixels().pixel(int(edge) + 20, 50), qRgba(0, 0, 255, 255));
        // The page gives up its pointer before the selection is deleted; the other order would
        // leave it pointing at freed memory.
        m_page->setSelectionObject(nullptr);
        delete selection;
    }

    void pressureThinsTheStroke()
    {
        m_engine->setParams({{"radius", 16}}, 0, QString());
        auto stroke = [&](double y, double pressure) {
            QVERIFY(m_engine->beginStroke(QPointF(20, y), pressure));
            for (int x = 30; x <= 180; x += 10)
                QVERIFY(m_engine->strokeTo(QPointF(x, y), pressure));
            m_engine->endStroke();
        };
        // The strokes lie 45 rows apart, so the two row ranges measured below cannot take in each
        // other's paint.
        stroke(25, 0.2);
        stroke(70, 1.0);
        const int light = thickness(100, 5, 45);
        const int full = thickness(100, 50, 95);
        QVERIFY2(light > 0 && light < full, qPrintable(QStringLiteral("%1 < %2").arg(light).arg(full)));
        // Full pressure gives the set size of 16; one row either way is allowed for the
        // anti-aliased rim.
        QVERIFY2(full >= 15 && full <= 17, qPrintable(QString::number(full)));

        // One undo for each stroke brings back the clear layer, so that the next measurement sees
        // no old paint.
        m_framework->undo();
        m_framework->undo();
        m_engine->setParams({{"disable_pressure", true}}, 0, QString());
        stroke(25, 0.2);
        // With pressure off, the light press must come out exactly as thick as the full one did.
        QCOMPARE(thickness(100, 5, 45), full);
    }

    void fingerDragsColour()
    {
        QImage twoTone(200, 100, QImage::Format_ARGB32);
        twoTone.fill(Qt::white);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 60; ++x)
                twoTone.setPixel(x, y, qRgb(255, 0, 0));
        useLayer(twoTone);
        m_engine->setParams(
            {{"kpp_file", share() + "/presets/1.20.1.finger_pressure_blender_blur.kpp"}, {"radius", 30}}, 0, QString());
        line(QPointF(40, 50), QPointF(120, 50), 1.0, 20);
        // This pixel was white and lies 20 pixels past the border. White and red share a full red
        // channel, so falling green is the sign of dragged red while red itself must stay high.
        const QColor dragged = pixels().pixelColor(80, 50);
        QVERIFY2(dragged.green() < 200 && dragged.red() > 200, qPrintable(dragged.name()));
        // The stroke ends at 120 and a dab reaches 15 pixels further, so 150 must be untouched.
        QCOMPARE(pixels().pixelColor(150, 50), QColor(Qt::white));
    }

    void filterPenBlursInsideTheDab()
    {
        QImage stripes(200, 100, QImage::Format_ARGB32);
        // The stripes are two pixels wide: columns 0 and 1 white, 2 and 3 black. Column 100 starts
        // as pure white, so only mixing with its black neighbours can bring it between 60 and 200.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        useLayer(stripes);
        m_engine->setParams(
            {{"kpp_file", share() + "/defaultpresets/filter.kpp"}, {"paintopid", "filter"},
                {"Filter/id", "gaussian blur"}, {"filterconfig", QVariantMap {{"horizRadius", 4}, {"vertRadius", 4}}},
                {"radius", 30}, {"opacity", 1.0}, {"flow", 1.0}},
            0, QString());
        QVERIFY(m_engine->beginStroke(QPointF(100, 50), 1.0));
        m_engine->endStroke();
        const int middle = pixels().pixelColor(100, 50).red();
        QVERIFY2(middle > 60 && middle < 200, qPrintable(QString::number(middle)));
        QCOMPARE(pixels().pixel(10, 10), stripes.pixel(10, 10));
    }

    void everyShippedPresetLoadsQuietly()
    {
        QStringList files;
        for (const QString &folder : {QStringLiteral("presets"), QStringLiteral("defaultpresets")}) {
            const QDir dir(share() + QLatin1Char('/') + folder);
            for (const QString &name : dir.entryList({QStringLiteral("*.kpp")}, QDir::Files))
                files << dir.filePath(name);
        }
        // Without this, a wrong or empty folder would leave the loop below with nothing to do and
        // the test would pass.
        QVERIFY(files.size() > 90);
        for (const QString &file : qAsConst(files)) {
            // Each preset is loaded over the one before it, so a value left behind by an earlier
            // preset is part of what is exercised. The reported path shows that the load took
            // effect.
            m_engine->setParams({{"kpp_file", file}}, 0, QString());
            QCOMPARE(m_engine->getParams().value("current_kpp_file").toString(), file);
            // Each paints something on a clear layer.
            QVERIFY(m_engine->beginStroke(QPointF(100, 50), 1.0));
            m_engine->strokeTo(QPointF(140, 50), 1.0);
            m_engine->endStroke();
        }
    }

    void badPresetsPaintWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<double>("size");
        // Files that cannot be used as a whole, including the one with a single number out of
        // range, expect the default size of 40. The last two are sound apart from their tip, so
        // their own size of 12 is kept and just the tip falls back to round.
        QTest::newRow("not JSON") << QByteArray("{radius: 3") << 40.0;
        QTest::newRow("too large") << QByteArray(70 * 1024, ' ') << 40.0;
        QTest::newRow("out of range") << QByteArray(R"({"radius": 5000, "flow": 0.5})") << 40.0;
        QTest::newRow("tip with a path") << QByteArray(R"({"radius": 12, "tip": "../../secret.png"})") << 12.0;
        QTest::newRow("tip not a picture") << QByteArray(R"({"radius": 12, "tip": "nothing.png"})") << 12.0;
    }

    void badPresetsPaintWithDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(double, size);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("presets"));
        const QString path = dir.filePath("presets/bad.kpp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed before the engine reads it, so that the buffered bytes are on disk.
        file.close();
        // The warning has to be announced before the call that causes it. An announced message
        // that never arrives fails the test.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Brush preset .*bad\\.kpp: default used")));
        m_engine->setParams({{"kpp_file", path}}, 0, QString());
        m_engine->setParams({{"kpp_file", path}}, 0, QString()); // one warning a file
        QCOMPARE(m_engine->getParams().value("radius").toDouble(), size);
        QCOMPARE(m_engine->getParams().value("tip").toString(), QStringLiteral("round"));
        QVERIFY(m_engine->beginStroke(QPointF(100, 50), 1.0));
        m_engine->endStroke();
        QVERIFY(qAlpha(pixels().pixel(100, 50)) > 0);

        // A missing file is one warning as well.
        const QString missing = dir.filePath("presets/none.kpp");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Brush preset .*none\\.kpp")));
        m_engine->setParams({{"kpp_file", missing}}, 0, QString());
        // A picture name the window sends with a path is dropped.
        m_engine->setParams({{"tip", "/etc/passwd"}}, 0, QString());
        QCOMPARE(m_engine->getParams().value("tip").toString(), QStringLiteral("round"));
    }

    void reducedCopiesFollowTheDabs_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<bool>("linked");
        QTest::newRow("plain") << false << false;
        QTest::newRow("mask in pixels") << true << true;
        QTest::newRow("mask on the page, inverted") << true << false;
    }

    // The masked and reduced copies follow the dabs' rectangles and end as a fresh build.
    void reducedCopiesFollowTheDabs()
    {
        QFETCH(bool, masked);
        QFETCH(bool, linked);
        QImage mask(60, 40, QImage::Format_Grayscale8);
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                mask.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
        const QRectF maskRect(30, 20, 240, 160);
        // Both the painted object and the fresh one get their mask from here, so the two differ in
        // nothing but how their copies were built. Inversion is the opposite of linking, which is
        // why the rows name the two together.
        auto addMask = [&](CVDRootObject *obj) {
            if (masked)
                QVERIFY(obj->addMaskImage(mask, true, !linked, maskRect, 20.0, linked, false));
        };
        QImage white(400, 400, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        useLayer(white);
        addMask(m_layer);
        QImage small, whole;
        // This first request comes before the strokes on purpose: it leaves a reduced copy in
        // place for the dabs to update. Without it the later request would simply build one anew
        // and the test would prove nothing.
        QVERIFY(m_layer->getImageCache(small, QRectF(), 0.2, false, false, 0));
        line(QPointF(20, 30), QPointF(180, 90));
        line(QPointF(300, 10), QPointF(60, 200), 0.6);
        QVERIFY(m_layer->getImageCache(small, QRectF(), 0.2, false, false, 0));
        QVERIFY(m_layer->getImageCache(whole, QRectF(), 1.0, false, false, 0));
        // The same pixels and mask in a fresh object give the same pictures.
        CVDRootObject *fresh = m_framework->createObjectFromImage(3, pixels(), 400, true, m_page);
        addMask(fresh);
        QImage expectedSmall, expectedWhole;
        QVERIFY(fresh->getImageCache(expectedSmall, QRectF(), 0.2, false, false, 0));
        QVERIFY(fresh->getImageCache(expectedWhole, QRectF(), 1.0, false, false, 0));
        QCOMPARE(small.size(), expectedSmall.size());
        QCOMPARE(small, expectedSmall);
        QCOMPARE(whole, expectedWhole);
        // The mask shows: the masked picture is not the painted pixels.
        QCOMPARE(whole == pixels(), !masked);
        delete fresh;
    }

    void pressOnAGroupAsksForALayer()
    {
        LayerRequestCounter notify;
        m_framework->registerNotify(&notify);
        CVDRootObject *group = m_page->createGroup(QStringLiteral("g"));
        m_document->setPainterObject(group);
        m_engine->beginStroke(QPointF(10, 10), 1.0);
        // A group has no pixels to paint on, so the press turns into one request for a layer. The
        // count must still be 1 after the press on a real picture.
        QCOMPARE(notify.asked, 1);
        // A picture without pixels yet gets its own canvas instead.
        m_document->setPainterObject(m_layer);
        m_engine->beginStroke(QPointF(10, 10), 1.0);
        QCOMPARE(notify.asked, 1);
        m_engine->endStroke();
        // The counter lives on this test's stack, so it is taken off before it goes out of scope.
        m_framework->registerNotify(nullptr);
    }

    void largeStrokeKeepsFewTilesAndUndoesExactly()
    {
        QImage big(8000, 8000, QImage::Format_ARGB32_Premultiplied);
        big.fill(QColor(20, 40, 60));
        m_framework->setScreenSize(8000, 8000);
        useLayer(big);
        big = QImage(); // only the layer holds the pixels
        // A digest is compared in place of a second copy of the 256,000,000 bytes. fromRawData
        // hashes them where they lie, so the image has to live until the hash is done, and the
        // length still fits an int.
        auto digest = [this] {
            const QImage image = pixels();
            return QCryptographicHash::hash(
                QByteArray::fromRawData(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes())),
                QCryptographicHash::Sha1);
        };
        const QByteArray before = digest();
        const QRectF frame = m_layer->getClientRect();
        QVERIFY(m_engine->beginStroke(frame.topLeft(), 1.0));
        m_engine->strokeTo(frame.bottomRight(), 1.0);
        // Read while the stroke is still open, since the tiles belong to the stroke in progress.
        const int tiles = m_engine->tileCount();
        m_engine->endStroke();
        // The stroke runs corner to corner, so the count stays small only if tiles are kept along
        // the diagonal and not for the whole square.
        QVERIFY2(tiles > 100 && tiles < 400, qPrintable(QString::number(tiles)));
        QVERIFY(digest() != before);
        m_framework->undo();
        QCOMPARE(digest(), before);
    }
};

QTEST_MAIN(TestBrushEngine)
#include "tst_brush_engine.moc"
