// Adjustment layers and blend modes in the running application: a picture opened from the
// command line, an invert layer made from the layer panel's menu, a brightness layer's
// page previewing on the canvas and committing one undo step, the picture multiplied over
// a filled page, and the document saved and opened again showing the same canvas.
#include "E2EDriver.h"

#include "CLayerController.h"
#include "CPageBgProp.h"
#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The ramps divide by this size and the probes are positions inside it, so a smaller picture would
// move the last probe, (300, 200), off the picture.
const QSize PictureSize(360, 240);
constexpr int EffectLayerType = 8;
// Each kind number serves twice: it ends the object name of the menu entry, as in
// adjustLayerKind1007, and it is the value getEffectLayerType must return for the new layer.
constexpr int InvertKind = 1007;
constexpr int BrightnessKind = 1001;
const QColor PageFill(120, 200, 240);

QString g_picturePath;

// Colour ramps, so that inverting and brightening show everywhere.
QImage generatedPicture()
{
    QImage picture(PictureSize, QImage::Format_RGB32);
    // Red runs from 40 to 189 and green from 60 to 179 while blue stays at 90. No channel comes
    // near 0 or 255, so an inverted or brightened pixel is not flattened by clipping.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x * 150 / PictureSize.width(), 60 + y * 120 / PictureSize.height(), 90));
    return picture;
}

IVdPage *page() { return E2E::window()->GetCurrentPage(); }

// Takes a position measured from the page's top left corner through scene and viewport to window
// coordinates, the ones in which a grabbed screen is sampled. The current view and page are looked
// up on each call, so it still works after another document is opened.
QPoint toWindow(QPointF pagePos)
{
    CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
    return view->viewport()->mapTo(E2E::window(), view->mapFromScene(page()->getPageRect().topLeft() + pagePos));
}

// Page positions whose plain colours are (65, 90, 90), (115, 120, 90) and (165, 160, 90). Index 1
// is the picture's centre, which the tests use where one sample is enough.
const QList<QPointF> Probes{QPointF(60, 60), QPointF(180, 120), QPointF(300, 200)};

QList<QColor> canvasColours()
{
    // One grab serves all the probes, so the colours compared with each other come from the same
    // moment.
    const QImage screen = E2E::grabScreen();
    QList<QColor> out;
    for (const QPointF &p : Probes)
        out << E2E::pixelAt(screen, toWindow(p));
    return out;
}

// Compares channel by channel, with the tolerance included. Alpha is left out.
bool within(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// The end of the object list is the top of the stack, so a layer just made is found here. An empty
// page gives null.
CVDRootObject *topObject() { return page()->getObjects().isEmpty() ? nullptr : page()->getObjects().last(); }

// Makes an adjustment layer the way a user does and leaves it as the top object, where the callers
// fetch it with topObject(). The menu entry is waited for because it exists only once the menu has
// opened.
void makeLayerFromTheMenu(int kind)
{
    QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    QVERIFY(E2E::click(QStringLiteral("objLayerAdjustButton")));
    QVERIFY(E2E::waitForItem(QStringLiteral("adjustLayerKind%1").arg(kind)));
    E2E::shot(QStringLiteral("menu-%1").arg(kind));
    // Counted just before the click, so that the check below means one layer more and not merely
    // some layers.
    const int count = page()->getObjects().size();
    QVERIFY(E2E::click(QStringLiteral("adjustLayerKind%1").arg(kind)));
    // The type checks after this look at the top object, which is still the old one until the
    // count has grown.
    QTRY_COMPARE(page()->getObjects().size(), count + 1);
    QCOMPARE(topObject()->GetType(), EffectLayerType);
    QCOMPARE(E2E::window()->getEffectLayerType(topObject()), kind);
}

} // namespace

// The tests share one running window and run in the order they are declared. The first two delete
// the layer they made, so that the picture is alone again; the multiply test leaves its fill and
// blend mode for the save test, which expects the picture and one new layer. m_picture belongs to
// the document opened first, so the reopening test has to stay last.
class TestAdjustLayers : public QObject
{
    Q_OBJECT

    CVDRootObject *m_picture = nullptr;
    // The untouched picture's colours, in the order of Probes. The expected colours of the later
    // tests are worked out from these screen samples rather than from the generated file.
    QList<QColor> m_plain;

private slots:
    // Runs after each test, so a QML warning fails the test during which it was raised.
    void cleanup()
    {
        // Layer thumbnails come from the window's provider once its notifications are in.
        QStringList warnings = E2E::takeQmlWarnings();
        // remove_if moves the kept warnings to the front and returns where they end; erase then
        // drops the rest.
        warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                      [](const QString &w) {
                                          return w.contains(QLatin1String("Failed to get image from provider"));
                                      }),
                       warnings.end());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void initTestCase()
    {
        // The view is tested before it is asked for its visibility, since there may be none while
        // the window is still coming up.
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_COMPARE(page()->getObjects().size(), 1);
        m_picture = page()->getObjects().first();
        // Samples are taken with nothing selected, so that no selection drawing can reach the
        // probes.
        page()->clearSelection();
        QTRY_VERIFY(page()->getSelectedObjects().isEmpty());
        m_plain = canvasColours();
        E2E::shot(QStringLiteral("00-opened-picture"));
        // The canvas fits the page, so its pixels are sampled.
        QVERIFY(within(m_plain.at(1), QColor(generatedPicture().pixel(180, 120)), 2));
    }

    // Each channel has to become 255 minus itself: the centre probe goes from (115, 120, 90) to
    // (140, 135, 165).
    void invertLayerFromTheLayerMenu()
    {
        makeLayerFromTheMenu(InvertKind);
        // The new layer's row is the top one, above the picture's.
        CLayerController *layers = E2E::window()->layerController();
        // Rows count from the top and objects from the bottom, so row 0 is the last object in the
        // page's list.
        QTRY_COMPARE(layers->getLayerObjId(0), CLayerController::objectId(topObject()));
        QCOMPARE(layers->getLayerObjId(1), CLayerController::objectId(m_picture));
        page()->clearSelection();
        // The canvas may repaint some time after the click, so whole sets of probes are grabbed
        // again until one set matches throughout.
        QTRY_VERIFY(QTest::qWaitFor([this] {
            const QList<QColor> now = canvasColours();
            for (int i = 0; i < now.size(); ++i) {
                const QColor &p = m_plain.at(i);
                if (!within(now.at(i), QColor(255 - p.red(), 255 - p.green(), 255 - p.blue()), 1))
                    return false;
            }
            return true;
        }));
        E2E::shot(QStringLiteral("01-inverted-canvas"));
        // Takes the layer away again, as the next tests compare with the plain picture. The check
        // after it shows that the inversion left no trace in the picture itself.
        page()->deleteObject(topObject(), false);
        QTRY_VERIFY(within(canvasColours().at(1), m_plain.at(1), 1));
    }

    void brightnessPagePreviewsAndCommitsOneStep()
    {
        makeLayerFromTheMenu(BrightnessKind);
        CVDRootObject *layer = topObject();
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QQuickItem *slider = E2E::waitForItem(QStringLiteral("adjustLayer_brightSlider"));
        QVERIFY(slider);
        // A slider without a width would give the drag the same start and end.
        QTRY_VERIFY(slider->isVisible() && slider->width() > 0);
        // Read after the layer was made, so the step for making it is not counted in the
        // comparison below.
        const int steps = CUndoRedo::GetInstance()->count();
        const QRect rect = E2E::windowRect(slider);
        // Ends at seven eighths of the width: on a slider 160 wide that is 140 from its left edge,
        // well up the scale but short of the end.
        E2E::drag(rect.center(), QPoint(rect.left() + rect.width() * 7 / 8, rect.center().y()));
        // The layer keeps its settings as JSON text in one parameter. It is read without waiting,
        // so the value must have reached the layer by the time the drag is over.
        const QJsonObject params =
            QJsonDocument::fromJson(layer->getOtherParams(QStringLiteral("effectlayer_params")).toString().toUtf8())
                .object();
        QVERIFY2(params.value(QStringLiteral("bright")).toDouble() > 20, qPrintable(QJsonDocument(params).toJson()));
        // The centre probe's lightness is the mean of its largest and smallest channel, about 105
        // for (115, 120, 90), so the canvas has to get past 120.
        QTRY_VERIFY2(canvasColours().at(1).lightness() > m_plain.at(1).lightness() + 15,
                     qPrintable(QStringLiteral("%1 from %2").arg(canvasColours().at(1).name(), m_plain.at(1).name())));
        // The whole drag must add a single step, whatever values it passed through on the way.
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        E2E::shot(QStringLiteral("02-brightness-page"));
        // One undo has to bring back both the canvas and the slider. The layer itself stays, since
        // making it was an earlier step, and is deleted at the end.
        CUndoRedo::GetInstance()->undo();
        QTRY_VERIFY(within(canvasColours().at(1), m_plain.at(1), 1));
        QTRY_COMPARE(QQmlProperty::read(slider, "value").toInt(), 0);
        page()->deleteObject(layer, false);
    }

    void pictureMultipliedOverAFilledPage()
    {
        CPageBgProp fill;
        fill.setFillType(CPageBgProp::FillColor);
        fill.setFillEnable(true);
        fill.setColor(PageFill);
        page()->setBackground(&fill, true);
        // Set on the object directly, not through the panel. This and the page fill stay in place
        // and are part of what the next test saves.
        m_picture->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        page()->clearSelection();
        const QColor p = m_plain.at(1);
        // Multiplying takes a * b / 255 per channel: (115, 120, 90) over (120, 200, 240) gives
        // (54, 94, 84). The division drops fractions, which the tolerance of 2 allows for.
        const QColor expected(p.red() * PageFill.red() / 255, p.green() * PageFill.green() / 255,
                              p.blue() * PageFill.blue() / 255);
        QTRY_VERIFY2(within(canvasColours().at(1), expected, 2),
                     qPrintable(QStringLiteral("%1 for %2").arg(canvasColours().at(1).name(), expected.name())));
        E2E::shot(QStringLiteral("03-multiply-over-fill"));
    }

    void savedAndOpenedAgainShowsTheSameCanvas()
    {
        // One adjustment layer goes along.
        makeLayerFromTheMenu(InvertKind);
        page()->clearSelection();
        // No expected colour is known here to poll for, so a short pause lets the new layer reach
        // the screen before the reference is taken.
        QTest::qWait(200);
        const QList<QColor> before = canvasColours();
        E2E::shot(QStringLiteral("04-before-save"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("layers.pvd"));
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->saveToFile(path, 0, 0, false, false), 1);
        E2E::window()->openDocument(path);
        // The path is waited for first. The old document also holds two objects, so the count
        // alone could pass before the new one is there.
        QTRY_COMPARE(E2E::window()->framework()->getCurrentDocument()->getFilePath(), path);
        QTRY_COMPARE(page()->getObjects().size(), 2);
        page()->clearSelection();
        // The colours must match those from before the save at all probes, which takes in the
        // fill, the blend mode and the inversion together.
        QTRY_VERIFY(QTest::qWaitFor([&] {
            const QList<QColor> now = canvasColours();
            for (int i = 0; i < now.size(); ++i)
                if (!within(now.at(i), before.at(i), 1))
                    return false;
            return true;
        }));
        E2E::shot(QStringLiteral("05-opened-again"));
    }
};

int main(int argc, char **argv)
{
    // Lives until E2E::run returns, because the folder and the picture in it are deleted with this
    // object.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The picture has to be on disk before the application starts, as it is handed over as a start
    // argument. If it cannot be written, nothing is run.
    g_picturePath = folder.filePath(QStringLiteral("ramps.png"));
    if (!generatedPicture().save(g_picturePath))
        return 1;
    return E2E::run(argc, argv, [] { return new TestAdjustLayers; }, {g_picturePath});
}

#include "tst_adjust_layers.moc"
