// The brush and eraser in the running application: a basic preset paints a red band of its
// size at 100 %, the size slider previews the pen beside the right panel, Undo takes the
// band away, the eraser cuts a gap across a band on its selected layer, a seal preset
// lays separate stamps, and a touch stroke paints like the mouse.
#include "E2EDriver.h"
#include "CObjectListModel.h"
#include "E2ERealInput.h"

#include "CLayerController.h"
#include "CPenSizer.h"
#include "CVDRootObject.h"
#include "IVdPage.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QScopeGuard>
#include <QWindow>
#include <QQmlContext>
#include <QQuickWidget>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int BandSize = 40;
// How long the note over the canvas stays once its picture is kept.
constexpr int BriefNoteMs = 100;

CVDGraphicsView *view() { return E2E::window()->getCurrentCanvasView(); }

// A point of the canvas view, in window coordinates, offset from its centre.
QPoint canvasPoint(int dx, int dy)
{
    QWidget *viewport = view()->viewport();
    return viewport->mapTo(E2E::window(), viewport->rect().center() + QPoint(dx, dy));
}

bool isRed(const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
// Paint at half coverage or more.
bool isPainted(const QColor &c) { return c.red() > 200 && c.green() < 128 && c.blue() < 128; }

// Painted rows across a column of the screen around a point.
int redRun(const QImage &screen, const QPoint &at)
{
    int count = 0;
    for (int dy = -60; dy <= 60; ++dy)
        count += isPainted(E2E::pixelAt(screen, at + QPoint(0, dy)));
    return count;
}

void stroke(const QPoint &from, const QPoint &to)
{
    QWindow *handle = E2E::window()->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 12; ++i)
        QTest::mouseMove(handle, from + (to - from) * i / 12);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
}

void choosePreset(const QString &family, int index)
{
    QVERIFY(E2E::click(QStringLiteral("painterPreset")));
    QVERIFY(E2E::waitForItem(QStringLiteral("brushSelectorPage")));
    QVERIFY(E2E::waitForItem(QStringLiteral("brushFamily_") + family));
    QVERIFY(E2E::click(QStringLiteral("brushFamily_") + family));
    const QString name = QStringLiteral("brushPreset_%1").arg(index);
    QVERIFY(E2E::waitForItem(name));
    QVERIFY(E2E::click(name));
    QTRY_VERIFY(!E2E::item(QStringLiteral("brushSelectorPage")));
}

// The size slider at `size`: a click near it, then the arrow keys, as a person would.
void setSize(int size)
{
    QQuickItem *slider = E2E::item(QStringLiteral("painterSize"));
    QVERIFY(slider);
    const QRect rect = E2E::windowRect(slider);
    const double from = slider->property("from").toDouble();
    const double to = slider->property("to").toDouble();
    const int x = rect.left() + int((size - from) / (to - from) * rect.width());
    E2E::clickAt(QPoint(qBound(rect.left() + 1, x, rect.right() - 1), rect.center().y()));
    for (int i = 0; i < 200 && qRound(slider->property("value").toDouble()) != size; ++i)
        E2E::key(qRound(slider->property("value").toDouble()) < size ? Qt::Key_Right : Qt::Key_Left);
    QTRY_COMPARE(qRound(slider->property("value").toDouble()), size);
}

// Presses, moves through every point and releases: pointer events as far apart as the points.
void strokeThrough(const QVector<QPoint> &points)
{
    QWindow *handle = E2E::window()->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseMove(handle, points.at(i));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, points.last());
}

QString brushColour() { return E2E::window()->getParamForPainter().value(QStringLiteral("color")).toString().toUpper(); }

QVariant sizeShown()
{
    QQuickItem *slider = E2E::item(QStringLiteral("painterSize"));
    return slider ? QVariant(qRound(slider->property("value").toDouble())) : QVariant();
}

// Black on the white page: 0 full coverage, 255 none.
int lightness(const QImage &screen, const QPoint &at)
{
    const QColor c = E2E::pixelAt(screen, at);
    return qMax(c.red(), qMax(c.green(), c.blue()));
}

} // namespace

class TestBrushE2E : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void initTestCase()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(view() && view()->isVisible());
        QVERIFY(E2E::click(QStringLiteral("topZoomNormal")));
        QTRY_COMPARE(E2E::window()->framework()->getViewZoom(), 1.0f);
    }

    // The first stroke on a page brings its layer with it: one step in the history, and one
    // Ctrl+Z leaves the page, its layer list and what a save writes as they were.
    void undoingTheFirstStrokeLeavesNoLayer()
    {
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        IVdPage *page = document ? document->getCurrentPage() : nullptr;
        QVERIFY(page);
        QCOMPARE(page->getAllObjects().size(), 0);
        auto *history = qobject_cast<CObjectListModel *>(E2E::window()->quickWidget()->rootContext()->contextProperty(
            QStringLiteral("historyListModel")).value<QObject *>());
        QVERIFY(history);
        const int steps = history->length();
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        E2E::real::drag(canvasPoint(-200, 160), canvasPoint(200, 160));
        QTRY_COMPARE(page->getAllObjects().size(), 1);
        QTRY_COMPARE(history->length(), steps + 1);
        QCOMPARE(history->get(steps, QStringLiteral("action_name")).toString(), QStringLiteral("Brush stroke"));
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        E2E::shot(QStringLiteral("00-first-stroke"));

        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(page->getAllObjects().size(), 0);
        QTRY_VERIFY(!E2E::item(QStringLiteral("objListItem_0")));
        QCOMPARE(history->get(steps, QStringLiteral("action_done")).toBool(), false);
        QVERIFY(E2E::waitForPixel(QStringLiteral("00b-first-stroke-undone"), canvasPoint(0, 160), QColor(255, 255, 255)));

        const QString saved = QDir::temp().filePath(QStringLiteral("inkvane-first-stroke-undone.pvd"));
        const auto removeSaved = qScopeGuard([saved] { QFile::remove(saved); });
        QVERIFY(document->saveToFile(saved, 0, 0, false, false) > 0);
        IFramework *framework = E2E::window()->framework();
        IDocument *reread = framework->createDocument(1, QString(), false);
        QVERIFY(reread);
        const bool read = reread->loadFile(saved, true);
        const int kept = reread->getCurrentPage() ? reread->getCurrentPage()->getAllObjects().size() : -1;
        framework->setCurrentDocument(document);
        framework->closeDocument(reread);
        QVERIFY(read);
        QCOMPARE(kept, 0);
    }

    void basicPresetPaintsABandOfItsSize()
    {
        QVERIFY(E2E::click(QStringLiteral("toolBrush")));
        QVERIFY(E2E::waitForItem(QStringLiteral("painterToolBar")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        choosePreset(QStringLiteral("basic"), 0);
        setSize(BandSize);
        QVERIFY(E2E::click(QStringLiteral("painterSwatch2")));

        stroke(canvasPoint(-200, -80), canvasPoint(200, -80));
        const QPoint middle = canvasPoint(0, -80);
        QVERIFY(E2E::waitForPixel(QStringLiteral("01-red-band"), middle, QColor(255, 0, 0)));
        const int width = redRun(E2E::grabScreen(), middle);
        QVERIFY2(width >= BandSize - 4 && width <= BandSize + 2, qPrintable(QString::number(width)));
    }

    void clearEmptiesThePageAndUndoBringsTheStrokeBack()
    {
        const QPoint middle = canvasPoint(0, -80);
        QVERIFY(E2E::real::click(QStringLiteral("topClearPage")));
        QVERIFY(E2E::waitForPixel(QStringLiteral("01b-cleared"), middle, QColor(255, 255, 255)));
        // A short note over the canvas says so, and goes by itself.
        QTRY_COMPARE(E2E::itemText(QStringLiteral("pageTipsText")), QStringLiteral("Page cleared"));
        const QRect tips = E2E::windowRect(E2E::item(QStringLiteral("pageTips")));
        QVERIFY(qAbs(tips.center().x() - E2E::window()->width() / 2) <= 1);
        E2E::shot(QStringLiteral("01b-cleared-tips"));
        // It goes by itself, sooner than it would for a person.
        E2E::item(QStringLiteral("pageTips"))->setProperty("shownMs", BriefNoteMs);
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("pageTips")), 10000);
        // The history names the step for the button.
        auto *history = qobject_cast<CObjectListModel *>(E2E::window()->quickWidget()->rootContext()->contextProperty(
            QStringLiteral("historyListModel")).value<QObject *>());
        QVERIFY(history && history->length() > 0);
        QCOMPARE(history->get(history->length() - 1, QStringLiteral("action_name")).toString(), QStringLiteral("Clear"));
        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QVERIFY(E2E::waitForPixel(QStringLiteral("01c-clear-undone"), middle, QColor(255, 0, 0)));
    }

    // The preset pop-up names families and presets in words, dark on its light panel.
    void presetPopUpIsReadable()
    {
        QVERIFY(E2E::real::click(QStringLiteral("painterPreset")));
        QVERIFY(E2E::waitForItem(QStringLiteral("brushSelectorPage")));
        QQuickItem *family = E2E::waitForItem(QStringLiteral("brushFamilyName_oil_painting"));
        QVERIFY(family);
        QCOMPARE(family->property("text").toString(), QStringLiteral("Oil painting"));
        QVERIFY(E2E::real::click(QStringLiteral("brushFamily_sketch")));
        QQuickItem *preset = E2E::waitForItem(QStringLiteral("brushPresetName_1"));
        QVERIFY(preset);
        QTRY_COMPARE(preset->property("text").toString(), QStringLiteral("Pencil 2B"));
        const QColor panel = E2E::item(QStringLiteral("brushSelectorPanel"))->property("color").value<QColor>();
        for (QQuickItem *label : {family, preset}) {
            const QColor text = label->property("color").value<QColor>();
            QVERIFY2(qAbs(text.lightness() - panel.lightness()) > 120,
                     qPrintable(text.name() + QLatin1Char(' ') + panel.name()));
        }
        E2E::shot(QStringLiteral("01d-preset-pop-up"));
        // A click beside the panel closes it.
        E2E::real::click(E2E::windowRect(E2E::item(QStringLiteral("brushSelectorPage"))).bottomRight() - QPoint(40, 40));
        QTRY_VERIFY(!E2E::item(QStringLiteral("brushSelectorPage")));
    }

    void sizeSliderShowsThePreview()
    {
        QQuickItem *slider = E2E::item(QStringLiteral("painterSize"));
        const QRect rect = E2E::windowRect(slider);
        QWindow *handle = E2E::window()->windowHandle();
        const QPoint grip(rect.left() + rect.width() * 3 / 10, rect.center().y());
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(handle, grip + QPoint(6, 0));
        CPenSizer *sizer = CPenSizer::getInstance(nullptr);
        QTRY_VERIFY(sizer && sizer->isVisible());
        // Beside the right panel, halfway down the window.
        QVERIFY(sizer->geometry().right() < E2E::window()->width() - 100);
        QVERIFY(qAbs(sizer->geometry().center().y() - E2E::window()->height() / 2) <= 2);
        E2E::shot(QStringLiteral("02-size-preview"));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(6, 0));
        QTRY_VERIFY(!sizer->isVisible());
        setSize(BandSize);
    }

    void undoTakesTheBandAway()
    {
        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QVERIFY(E2E::waitForPixel(QStringLiteral("03-undone"), canvasPoint(0, -80), QColor(255, 255, 255)));
    }

    void eraserCutsAGapOnTheSelectedLayer()
    {
        stroke(canvasPoint(-200, 60), canvasPoint(200, 60));
        QVERIFY(E2E::waitForPixel(QStringLiteral("04-second-band"), canvasPoint(0, 60), QColor(255, 0, 0)));
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        QVERIFY(E2E::click(QStringLiteral("toolEraser")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Eraser));
        stroke(canvasPoint(0, -10), canvasPoint(0, 130));
        QVERIFY(E2E::waitForPixel(QStringLiteral("05-erased-gap"), canvasPoint(0, 60), QColor(255, 255, 255)));
        // The band stays either side of the gap.
        const QImage screen = E2E::grabScreen();
        QVERIFY(isRed(E2E::pixelAt(screen, canvasPoint(-100, 60))));
        QVERIFY(isRed(E2E::pixelAt(screen, canvasPoint(100, 60))));
    }

    // The history names an eraser stroke for what it did, apart from painted strokes.
    void historyNamesTheEraserStroke()
    {
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Eraser));
        auto *history = qobject_cast<CObjectListModel *>(E2E::window()->quickWidget()->rootContext()->contextProperty(
            QStringLiteral("historyListModel")).value<QObject *>());
        QVERIFY(history);
        const auto last = [history] {
            return history->length() > 0 ? history->get(history->length() - 1, QStringLiteral("action_name")).toString()
                                         : QString();
        };
        const int rows = history->length();
        E2E::real::drag(canvasPoint(-150, 30), canvasPoint(-150, 90));
        QTRY_COMPARE(history->length(), rows + 1);
        QCOMPARE(last(), QStringLiteral("Erase"));
        QVERIFY(E2E::waitForPixel(QStringLiteral("05b-erase-named"), canvasPoint(-150, 60), QColor(255, 255, 255)));
        bool painted = false;
        for (int i = 0; i < history->length(); ++i)
            painted = painted || history->get(i, QStringLiteral("action_name")).toString() == QLatin1String("Brush stroke");
        QVERIFY(painted);
    }

    void sealPresetLaysSeparateStamps()
    {
        QVERIFY(E2E::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        QVERIFY(E2E::waitForItem(QStringLiteral("painterToolBar")));
        choosePreset(QStringLiteral("seal"), 0);
        setSize(BandSize);
        stroke(canvasPoint(-250, 160), canvasPoint(250, 160));
        const QImage screen = E2E::shot(QStringLiteral("06-seal-stamps"));
        // Along the stroke, painted runs alternate with unpainted gaps.
        int runs = 0;
        bool inside = false;
        for (int dx = -260; dx <= 260; ++dx) {
            const bool red = isPainted(E2E::pixelAt(screen, canvasPoint(dx, 160)));
            runs += red && !inside;
            inside = red;
        }
        QVERIFY2(runs >= 4, qPrintable(QString::number(runs)));
    }

    void advancedSettingsChooseAMode()
    {
        QVERIFY(E2E::click(QStringLiteral("painterAdvanced")));
        QVERIFY(E2E::waitForItem(QStringLiteral("brushAdvancePage")));
        QVERIFY(E2E::click(QStringLiteral("brushAdvanceMode")));
        QVERIFY(E2E::waitForItem(QStringLiteral("brushModePage")));
        QVERIFY(E2E::waitForItem(QStringLiteral("brushMode_multiply")));
        E2E::shot(QStringLiteral("07-mode-list"));
        QVERIFY(E2E::click(QStringLiteral("brushMode_multiply")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("brushModePage")));
        QTRY_COMPARE(E2E::window()->getParamForPainter().value(QStringLiteral("compositeOp")).toString(),
                     QStringLiteral("multiply"));
        QTRY_COMPARE(E2E::item(QStringLiteral("brushAdvanceMode"))->property("text").toString(),
                     QStringLiteral("multiply"));
        E2E::shot(QStringLiteral("08-advanced"));
        QVERIFY(E2E::click(QStringLiteral("brushAdvanceCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("brushAdvancePage")));
    }

    // The first preset a new user gets, in black: pointer events 5, 20 and 60 pixels apart
    // make unbroken strokes, straight and zigzag, black in their core and fading outwards.
    void firstPresetStrokesAreContinuous()
    {
        choosePreset(QStringLiteral("recommend"), 0);
        QVERIFY(E2E::click(QStringLiteral("painterSwatch0")));
        setSize(20);
        struct Row {
            int y;
            int gap;
            int zigzag;
        };
        const QVector<Row> rows {{-250, 5, 0}, {-205, 20, 0}, {-160, 60, 0}, {-110, 20, 12}, {230, 60, 12}};
        QVector<QVector<QPoint>> paths;
        for (const Row &row : rows) {
            QVector<QPoint> path;
            for (int i = 0, x = -240; x <= 240; x += row.gap, ++i)
                path << canvasPoint(x, row.y + (i % 2 ? row.zigzag : -row.zigzag));
            strokeThrough(path);
            paths << path;
        }
        const QImage screen = E2E::shot(QStringLiteral("09-continuous-strokes"));
        for (int r = 0; r < rows.size(); ++r) {
            const QVector<QPoint> &path = paths.at(r);
            for (int i = 1; i < path.size(); ++i) {
                const QPoint from = path.at(i - 1), to = path.at(i);
                const int steps = qMax(qAbs(to.x() - from.x()), qAbs(to.y() - from.y()));
                for (int t = 0; t <= steps; ++t) {
                    const QPoint at = from + (to - from) * t / qMax(1, steps);
                    QVERIFY2(lightness(screen, at) <= 128,
                             qPrintable(QStringLiteral("row %1: %2 at %3,%4")
                                            .arg(r).arg(lightness(screen, at)).arg(at.x()).arg(at.y())));
                }
            }
            if (rows.at(r).zigzag)
                continue;
            // Straight rows: black in the core, and lighter only going outwards.
            for (int x = -200; x <= 200; x += 23) {
                const QPoint centre = canvasPoint(x, rows.at(r).y);
                QVERIFY2(lightness(screen, centre) <= 8, qPrintable(QString::number(lightness(screen, centre))));
                for (int side : {-1, 1})
                    for (int d = 0; d < 18; ++d)
                        QVERIFY2(lightness(screen, centre + QPoint(0, side * (d + 1)))
                                     >= lightness(screen, centre + QPoint(0, side * d)) - 2,
                                 qPrintable(QStringLiteral("row %1 darkens %2 px out at x %3").arg(r).arg(d).arg(x)));
            }
        }
    }

    // A finger paints like the mouse: touch events through the window, on the brush's door.
    void touchStrokePaints()
    {
        choosePreset(QStringLiteral("basic"), 0);
        QVERIFY(E2E::click(QStringLiteral("painterSwatch2")));
        setSize(BandSize);
        static QTouchDevice *touchScreen = QTest::createTouchDevice();
        QWindow *handle = E2E::window()->windowHandle();
        const QPoint from = canvasPoint(-200, -30);
        const QPoint to = canvasPoint(200, -30);
        QTest::touchEvent(handle, touchScreen).press(0, from, handle);
        for (int i = 1; i <= 12; ++i)
            QTest::touchEvent(handle, touchScreen).move(0, from + (to - from) * i / 12, handle);
        QTest::touchEvent(handle, touchScreen).release(0, to, handle);
        QVERIFY(E2E::waitForPixel(QStringLiteral("10-touch-band"), canvasPoint(0, -30), QColor(255, 0, 0)));
        const int width = redRun(E2E::grabScreen(), canvasPoint(0, -30));
        QVERIFY2(width >= BandSize - 4 && width <= BandSize + 2, qPrintable(QString::number(width)));
    }

    // The brush keeps the colour a person chose when the brush is chosen again, by key.
    void colourStaysWhenTheBrushIsChosenAgain()
    {
        QVERIFY(E2E::real::click(QStringLiteral("painterSwatch2")));
        QTRY_COMPARE(brushColour(), QStringLiteral("#FFFF0000"));
        E2E::real::key(Qt::Key_V);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Select));
        QTRY_VERIFY(!E2E::item(QStringLiteral("painterToolBar")));
        E2E::real::key(Qt::Key_B);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        QVERIFY(E2E::waitForItem(QStringLiteral("painterHex")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("painterHex")), QStringLiteral("FF0000"));
        QCOMPARE(brushColour(), QStringLiteral("#FFFF0000"));
        E2E::real::drag(canvasPoint(-200, 200), canvasPoint(200, 200));
        QVERIFY(E2E::waitForPixel(QStringLiteral("11-red-after-choosing-again"), canvasPoint(0, 200), QColor(255, 0, 0)));
    }

    // A colour code typed in the bar: Return applies it and gives the keys back to the tools.
    void returnInTheColourCodeGivesTheKeysBack()
    {
        QQuickItem *field = E2E::waitForItem(QStringLiteral("painterHex"));
        QVERIFY(field);
        QVERIFY(E2E::real::click(QStringLiteral("painterHex")));
        QTRY_VERIFY(field->hasActiveFocus());
        E2E::real::key(Qt::Key_A, Qt::ControlModifier);
        E2E::real::type(QStringLiteral("0080FF"));
        E2E::real::key(Qt::Key_Return);
        QTRY_COMPARE(brushColour(), QStringLiteral("#FF0080FF"));
        QTRY_VERIFY(!field->hasActiveFocus());
        const QVariant before = sizeShown();
        E2E::real::key(Qt::Key_BracketRight);
        QTRY_VERIFY(sizeShown().toInt() > before.toInt());
        QCOMPARE(E2E::itemText(QStringLiteral("painterHex")), QStringLiteral("0080FF"));
        E2E::shot(QStringLiteral("12-colour-code-then-bracket"));
        E2E::real::key(Qt::Key_BracketLeft);
        QTRY_COMPARE(sizeShown(), before);
        E2E::real::key(Qt::Key_E);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Eraser));
        E2E::real::key(Qt::Key_B);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
    }

    // V after painting, then a click on the painted layer's row: Properties shows that layer,
    // with its Adjust and Attributes.
    void layerClickedAfterLeavingTheBrushShowsItsProperties()
    {
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        E2E::real::drag(canvasPoint(-200, 100), canvasPoint(200, 100));
        E2E::real::key(Qt::Key_V);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Select));
        E2E::shot(QStringLiteral("15-after-v"));
        // A click beside the page leaves nothing selected: Properties shows the page.
        E2E::real::click(canvasPoint(0, 400));
        QTRY_VERIFY(E2E::window()->GetCurrentPage()->getSelectedObjects().isEmpty());
        E2E::shot(QStringLiteral("15b-nothing-selected"));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        QQuickItem *row = E2E::waitForShown(QStringLiteral("objListItem_0"));
        QVERIFY(row);
        QVERIFY(E2E::real::click(QStringLiteral("objListItem_0")));
        QTRY_VERIFY(E2E::window()->layerController()->getLayerSelected(0));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForShown(QStringLiteral("propertiesShowAttributes")));
        QVERIFY(E2E::real::click(QStringLiteral("propertiesShowAttributes")));
        QVERIFY(E2E::waitForShown(QStringLiteral("attrOpacity")));
        E2E::shot(QStringLiteral("16-layer-attributes-after-v"));
        QVERIFY(E2E::real::click(QStringLiteral("propertiesShowEffects")));
        QVERIFY(E2E::waitForShown(QStringLiteral("objectEffectPanel")));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
    }

    // The round AI button opens the AI bar while the brush is the tool, and closes it again.
    void aiButtonOpensTheBarWithTheBrush()
    {
        E2E::real::key(Qt::Key_B);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        QVERIFY(E2E::waitForItem(QStringLiteral("painterToolBar")));
        // Right after a stroke, as a person reaches for it.
        E2E::real::drag(canvasPoint(-200, 120), canvasPoint(200, 120));
        QVERIFY(E2E::real::click(QStringLiteral("aigcConductButton")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aigcBottomToolBar"), 5000));
        E2E::shot(QStringLiteral("17-ai-bar-with-the-brush"));
        QVERIFY(E2E::real::click(QStringLiteral("aigcConductButton")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("aigcBottomToolBar")));
    }

    // Insert > Blank layer: the highlighted new layer is where B and a stroke paint.
    void brushPaintsIntoTheNewBlankLayer()
    {
        E2E::real::key(Qt::Key_V);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Select));
        IVdPage *page = E2E::window()->GetCurrentPage();
        const int count = page->getObjects().size();
        QVERIFY(E2E::chooseMenuEntry(QStringLiteral("topInsertMenu"), QStringLiteral("Blank layer")));
        QTRY_COMPARE(page->getObjects().size(), count + 1);
        CVDRootObject *blank = page->getObjects().last();
        CLayerController *layers = E2E::window()->layerController();
        const int row = layers->getIndexByObjId(CLayerController::objectId(blank));
        QTRY_VERIFY(row >= 0 && layers->getLayerSelected(row));
        E2E::shot(QStringLiteral("13-blank-layer-highlighted"));
        E2E::real::key(Qt::Key_B);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        E2E::real::drag(canvasPoint(-200, 240), canvasPoint(200, 240));
        QVERIFY(E2E::waitForPixel(QStringLiteral("14-painted-into-blank-layer"), canvasPoint(0, 240),
                                  QColor(0, 128, 255)));
        QCOMPARE(page->getObjects().size(), count + 1);
        QCOMPARE(view()->getPainterObject(), blank);
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestBrushE2E; });
}

#include "tst_brush_e2e.moc"
