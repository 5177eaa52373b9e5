// Image adjustments, adjustment layers, filters and G'MIC dialogs in the running application,
// offline. Each group works on a generated picture of its own: the first is opened from the
// command line, the others through the window's open request that the command line uses.
// - Adjustment layers: an invert layer from the layer panel's menu, a brightness layer's
//   page previewing and committing one undo step, the picture multiplied over a filled
//   page, and the document saved and opened again showing the same canvas.
// - Filters: the effect panel's thumbnails, mosaic applied from its sliders, and the focus
//   blur with its guide on the canvas, sized, softened, turned and moved there with a
//   person's drags, and confirmed.
// - G'MIC: "Add noise" previewing and applied as one undo step, the radial blur's centre
//   dragged on the canvas, a preset style in one step and the custom stylize dialog.
// - Adjustments: the brightness dialog previewing, cancelling and confirming as one undo
//   step, the levels dialog's histogram and a curve node previewing on the canvas.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CLayerController.h"
#include "CEffectPreviewThrottle.h"
#include "CPageBgProp.h"
#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PlatformPaths.h"
#include "fx/FxFocusGuide.h"
#include "../support/lib/PrivateInstallation.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

// How long a filter dialog's slider rests before its preview is made.
constexpr int PreviewRestMs = 100;

struct Pictures
{
    QString ramps;   // adjustment layers
    QString stripes; // filters
    QString fields;  // G'MIC
    QString greys;   // adjustments
    QString style;   // the custom stylize dialog's own picture
    QString sticker; // G'MIC on a picture with clear parts
};
Pictures g_pictures;

IVdPage *page() { return E2E::window()->GetCurrentPage(); }

QQuickItem *shown(const QString &name) { return E2E::waitForShown(name); }

void clickShown(QQuickItem *item) { E2E::clickAt(E2E::windowRect(item).center()); }

QQuickItem *childNamed(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = childNamed(child, name))
            return found;
    return nullptr;
}

// The item's rectangle once it has stayed in place over a few frames: a list that has
// stopped moving may still shift while its thumbnails arrive.
QRect restingRect(QQuickItem *item)
{
    constexpr int kFrameMs = 20;
    constexpr int kStillSamples = 3;
    constexpr int kTimeoutMs = 10000;
    QRect last = E2E::windowRect(item);
    int still = 0;
    QElapsedTimer timer;
    timer.start();
    while (still < kStillSamples && timer.elapsed() < kTimeoutMs) {
        QTest::qWait(kFrameMs);
        const QRect now = E2E::windowRect(item);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last;
}

// Drags a slider's handle from its middle to the fraction `to` of its width.
void dragSlider(const QString &name, double to)
{
    QQuickItem *slider = E2E::waitForItem(name);
    QVERIFY(slider);
    const QRect rect = E2E::windowRect(slider);
    E2E::drag(rect.center(), QPoint(rect.left() + int(rect.width() * to), rect.center().y()));
}

namespace layers {

const QSize PictureSize(360, 240);
constexpr int EffectLayerType = 8;
constexpr int InvertKind = 1007;
constexpr int BrightnessKind = 1001;
const QColor PageFill(120, 200, 240);

// Colour ramps, so that inverting and brightening show everywhere.
QImage picture()
{
    QImage picture(PictureSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x * 150 / PictureSize.width(), 60 + y * 120 / PictureSize.height(), 90));
    return picture;
}

QPoint toWindow(QPointF pagePos)
{
    CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
    return view->viewport()->mapTo(E2E::window(), view->mapFromScene(page()->getPageRect().topLeft() + pagePos));
}

const QList<QPointF> Probes{QPointF(60, 60), QPointF(180, 120), QPointF(300, 200)};

QList<QColor> canvasColours()
{
    const QImage screen = E2E::grabScreen();
    QList<QColor> out;
    for (const QPointF &p : Probes)
        out << E2E::pixelAt(screen, toWindow(p));
    return out;
}

bool within(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

CVDRootObject *topObject() { return page()->getObjects().isEmpty() ? nullptr : page()->getObjects().last(); }

void makeLayerFromTheMenu(int kind)
{
    QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    QVERIFY(E2E::click(QStringLiteral("objLayerAdjustButton")));
    QVERIFY(E2E::waitForItem(QStringLiteral("adjustLayerKind%1").arg(kind)));
    E2E::shot(QStringLiteral("menu-%1").arg(kind));
    const int count = page()->getObjects().size();
    QVERIFY(E2E::click(QStringLiteral("adjustLayerKind%1").arg(kind)));
    QTRY_COMPARE(page()->getObjects().size(), count + 1);
    QCOMPARE(topObject()->GetType(), EffectLayerType);
    QCOMPARE(E2E::window()->getEffectLayerType(topObject()), kind);
}

} // namespace layers

namespace filters {

const QSize PictureSize(480, 360);
constexpr int StripeHeight = 6;

// Horizontal black and white stripes under a colour ramp: blur shows as grey.
QImage picture()
{
    QImage picture(PictureSize, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const bool dark = (y / StripeHeight) % 2 == 0;
        for (int x = 0; x < picture.width(); ++x)
            row[x] = dark ? qRgb(x * 120 / picture.width(), 20, 60) : qRgb(250, 250, 235);
    }
    return picture;
}

// How far a row band is from two colours: 0 when the stripes are crisp.
double stripeContrast(const QImage &pixels, int top, int bottom)
{
    double sum = 0;
    int n = 0;
    for (int y = top; y + 1 < bottom; ++y) {
        sum += std::abs(qGray(pixels.pixel(pixels.width() / 2, y)) - qGray(pixels.pixel(pixels.width() / 2, y + 1)));
        ++n;
    }
    return n ? sum / n : 0;
}

// The panels of every open document share one place; the one shown is the one a person's
// wheel scrolls.
QQuickItem *scrolledPanel()
{
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (!item)
            return;
        if (item->objectName() == QLatin1String("objectEffectPanel"))
            found << item;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(E2E::window()->quickWidget()->rootObject());
    for (QQuickItem *panel : found)
        if (panel->property("contentY").toDouble() > 0)
            return panel;
    return nullptr;
}

} // namespace filters

namespace gmic {

const QSize PictureSize(400, 300);

// Soft colour fields with a few hard edges: every filter shows on it.
QImage picture()
{
    QImage picture(PictureSize, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const bool band = (x / 50 + y / 50) % 2 == 0;
            picture.setPixel(x, y, qRgb(60 + x * 150 / PictureSize.width(), band ? 170 : 90,
                                        200 - y * 120 / PictureSize.height()));
        }
    return picture;
}

QImage stylePicture()
{
    QImage style(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < style.height(); ++y)
        for (int x = 0; x < style.width(); ++x)
            style.setPixel(x, y, qRgb(220, 60 + x * 2, 40 + y));
    return style;
}

} // namespace gmic

namespace adjust {

const QSize PictureSize(400, 300);

// A horizontal grey ramp with a blue band: a histogram with many columns.
QImage picture()
{
    QImage picture(PictureSize, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int level = 40 + x * 160 / picture.width();
            row[x] = y < 100 ? qRgb(level / 2, level / 2, 200) : qRgb(level, level, level);
        }
    }
    return picture;
}

} // namespace adjust

} // namespace

class TestAdjust : public QObject
{
    Q_OBJECT

    // A person's input returns once the window has taken it rather than after fixed pauses.
    std::unique_ptr<E2E::real::AwaitDelivery> m_brisk;

    CVDRootObject *m_picture = nullptr;
    QImage m_original;
    QList<QColor> m_plain;

    QImage pixels() const { return m_picture->getImageByName(QStringLiteral("original")); }
    QImage plainPixels() const
    {
        return m_picture->getImageByName(QStringLiteral("original_no_property")).convertToFormat(QImage::Format_ARGB32);
    }
    // A point of the picture (fractions of its size) in window coordinates.
    QPoint onPicture(double fx, double fy) const
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        const QSizeF size = m_picture->getSize();
        const QPointF scene = m_picture->getPos() + QPointF(size.width() * fx, size.height() * fy);
        return view->viewport()->mapTo(E2E::window(), view->mapFromScene(scene));
    }
    QColor canvasColour() const { return E2E::pixelAt(E2E::grabScreen(), onPicture(0.5, 0.75)); }
    // The picture as the canvas shows it.
    QImage canvasPicture() const
    {
        const QRect rect(onPicture(0, 0), onPicture(1, 1));
        return E2E::grabScreen().copy(rect.adjusted(2, 2, -2, -2));
    }

    // Opens a picture the way a file named on the command line opens, leaving the document
    // before it unchanged on disk, and selects the picture.
    void openPicture(const QString &path, const QSize &size)
    {
        CVDMainWindow *window = E2E::window();
        if (IDocument *document = window->framework()->getCurrentDocument())
            document->setModified(false);
        IVdPage *before = page();
        window->openDocument(path);
        QTRY_VERIFY_WITH_TIMEOUT(page() && page() != before && !page()->getObjects().isEmpty(), 20000);
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        m_picture = page()->getObjects().first();
        QCOMPARE(m_picture->GetType(), 3);
        QCOMPARE(m_picture->getImageSize(), size);
        page()->setSelection({m_picture});
    }

    // Scrolls the effect panel so that the item is in view.
    void reveal(const QString &name)
    {
        QQuickItem *panel = shown(QStringLiteral("objectEffectPanel"));
        QQuickItem *target = childNamed(panel, name);
        QVERIFY(target && panel);
        QQuickItem *content = panel->property("contentItem").value<QQuickItem *>();
        const double y = target->mapToItem(content, QPointF(0, 0)).y();
        const double limit = qMax(0.0, content->height() - panel->height());
        panel->setProperty("contentY", qBound(0.0, y - 20, limit));
        QTRY_VERIFY(E2E::windowRect(target).bottom() < E2E::windowRect(panel).bottom());
    }

private slots:
    void cleanupTestCase()
    {
        m_brisk.reset();
        CEffectPreviewThrottle::instance().setIntervalMs(CEffectPreviewThrottle::DefaultIntervalMs);
    }

    void initTestCase()
    {
        m_brisk = std::make_unique<E2E::real::AwaitDelivery>();
        // The filter dialogs' previews wait for the sliders to rest; a short rest here.
        CEffectPreviewThrottle::instance().setIntervalMs(PreviewRestMs);
    }

    void cleanup()
    {
        // A function that failed may leave its dialog over the window, taking the clicks of
        // every later one: each starts without it.
        if (QTest::currentTestFailed())
            E2E::window()->closeDialog(QString());
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // --- Adjustment layers, on the picture named on the command line.

    void layersStartOnTheOpenedPicture()
    {
        using namespace layers;
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_COMPARE(page()->getObjects().size(), 1);
        m_picture = page()->getObjects().first();
        page()->clearSelection();
        QTRY_VERIFY(page()->getSelectedObjects().isEmpty());
        // The canvas fits the page, so its pixels are sampled once the opened page is drawn.
        const bool drawn = QTest::qWaitFor([this] {
            m_plain = canvasColours();
            return within(m_plain.at(1), QColor(picture().pixel(180, 120)), 2);
        });
        E2E::shot(QStringLiteral("00-opened-picture"));
        QVERIFY2(drawn, qPrintable(m_plain.at(1).name()));
    }

    void layersInvertFromTheLayerMenu()
    {
        using namespace layers;
        makeLayerFromTheMenu(InvertKind);
        // The new layer's row is the top one, above the picture's.
        CLayerController *layerList = E2E::window()->layerController();
        QTRY_COMPARE(layerList->getLayerObjId(0), CLayerController::objectId(topObject()));
        QCOMPARE(layerList->getLayerObjId(1), CLayerController::objectId(m_picture));
        page()->clearSelection();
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
        page()->deleteObject(topObject(), false);
        QTRY_VERIFY(within(canvasColours().at(1), m_plain.at(1), 1));
    }

    // The adjustment menu and the save dialog use the corrected words; an inverting layer
    // is named by them.
    void layersWordsReadRight()
    {
        using namespace layers;
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::real::click(QStringLiteral("objLayerAdjustButton")));
        QQuickItem *gradient = E2E::waitForItem(QStringLiteral("adjustLayerKind1005"));
        QQuickItem *invert = E2E::waitForItem(QStringLiteral("adjustLayerKind%1").arg(InvertKind));
        QVERIFY(gradient && invert);
        const auto labelOf = [](QQuickItem *row) {
            for (QQuickItem *child : row->childItems().value(0)->childItems())
                if (!child->property("text").toString().isEmpty())
                    return child->property("text").toString();
            return QString();
        };
        QCOMPARE(labelOf(gradient), QStringLiteral("Gradient colour fill"));
        QCOMPARE(labelOf(invert), QStringLiteral("Invert"));
        E2E::shot(QStringLiteral("01a-adjust-menu-words"));
        const int count = page()->getObjects().size();
        E2E::real::click(E2E::windowRect(invert).center());
        QTRY_COMPARE(page()->getObjects().size(), count + 1);
        QVERIFY2(topObject()->getOtherParams(QStringLiteral("object_name")).toString().startsWith(QStringLiteral("Invert ")),
                 qPrintable(topObject()->getOtherParams(QStringLiteral("object_name")).toString()));

        FileDialogs::Request asked;
        FileDialogs::setAnswerer([&asked](const FileDialogs::Request &request) {
            asked = request;
            return FileDialogs::Answer{};
        });
        const auto forget = qScopeGuard([] { FileDialogs::setAnswerer({}); });
        QVERIFY(E2E::real::click(QStringLiteral("headerFileSaveAs")));
        QTRY_VERIFY(!asked.filters.isEmpty());
        QVERIFY2(asked.filters.contains(QStringLiteral("Pelloryn Template (*.pvt)")), qPrintable(asked.filters));
        QVERIFY(!asked.filters.contains(QStringLiteral("Templete")));
        // The fit zoom says what it does.
        QVERIFY(E2E::real::click(QStringLiteral("topZoomFit")));
        QTRY_COMPARE(E2E::itemText(QStringLiteral("statusZoom")), QStringLiteral("Fit on screen"));
        page()->deleteObject(topObject(), false);
        QTRY_VERIFY(within(canvasColours().at(1), m_plain.at(1), 1));
    }

    // A hue/saturation layer's Colorize caption stands out from the dark panel as the
    // sliders' captions do.
    void layersHueColorizeIsReadable()
    {
        using namespace layers;
        constexpr int HueKind = 1006;
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::real::click(QStringLiteral("objLayerAdjustButton")));
        QQuickItem *kind = E2E::waitForItem(QStringLiteral("adjustLayerKind%1").arg(HueKind));
        QVERIFY(kind);
        const int count = page()->getObjects().size();
        E2E::real::click(E2E::windowRect(kind).center());
        QTRY_COMPARE(page()->getObjects().size(), count + 1);
        CVDRootObject *layer = topObject();
        auto remove = qScopeGuard([layer] { page()->deleteObject(layer, false); });
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QQuickItem *colorize = E2E::waitForItem(QStringLiteral("adjustLayerColorize"));
        QVERIFY(colorize);
        QQuickItem *caption = colorize->property("contentItem").value<QQuickItem *>();
        QVERIFY(caption);
        E2E::shot(QStringLiteral("01b-hue-layer-colorize"));
        const QRect box = E2E::windowRect(caption);
        // The panel behind: just right of the caption's text.
        const QImage screen = E2E::grabScreen();
        const int background = E2E::pixelAt(screen, QPoint(box.right() + 8, box.center().y())).lightness();
        const int text = caption->property("color").value<QColor>().lightness();
        QVERIFY2(qAbs(text - background) > 100, qPrintable(QStringLiteral("%1 on %2").arg(text).arg(background)));
        bool stands = false;
        for (int y = box.top(); y <= box.bottom() && !stands; ++y)
            for (int x = box.left(); x <= box.right() && !stands; ++x)
                stands = qAbs(E2E::pixelAt(screen, QPoint(x, y)).lightness() - background) > 100;
        QVERIFY(stands);
        remove.dismiss();
        page()->deleteObject(layer, false);
        QTRY_VERIFY(within(canvasColours().at(1), m_plain.at(1), 1));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
    }

    void layersBrightnessPagePreviewsAndCommitsOneStep()
    {
        using namespace layers;
        makeLayerFromTheMenu(BrightnessKind);
        CVDRootObject *layer = topObject();
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QQuickItem *slider = E2E::waitForItem(QStringLiteral("adjustLayer_brightSlider"));
        QVERIFY(slider);
        QTRY_VERIFY(slider->isVisible() && slider->width() > 0);
        const int steps = CUndoRedo::GetInstance()->count();
        const QRect rect = E2E::windowRect(slider);
        E2E::drag(rect.center(), QPoint(rect.left() + rect.width() * 7 / 8, rect.center().y()));
        const QJsonObject params =
            QJsonDocument::fromJson(layer->getOtherParams(QStringLiteral("effectlayer_params")).toString().toUtf8())
                .object();
        QVERIFY2(params.value(QStringLiteral("bright")).toDouble() > 20, qPrintable(QJsonDocument(params).toJson()));
        QTRY_VERIFY2(canvasColours().at(1).lightness() > m_plain.at(1).lightness() + 15,
                     qPrintable(QStringLiteral("%1 from %2").arg(canvasColours().at(1).name(), m_plain.at(1).name())));
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        E2E::shot(QStringLiteral("02-brightness-page"));
        CUndoRedo::GetInstance()->undo();
        QTRY_VERIFY(within(canvasColours().at(1), m_plain.at(1), 1));
        QTRY_COMPARE(QQmlProperty::read(slider, "value").toInt(), 0);
        page()->deleteObject(layer, false);
    }

    void layersPictureMultipliedOverAFilledPage()
    {
        using namespace layers;
        CPageBgProp fill;
        fill.setFillType(CPageBgProp::FillColor);
        fill.setFillEnable(true);
        fill.setColor(PageFill);
        page()->setBackground(&fill, true);
        m_picture->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        page()->clearSelection();
        const QColor p = m_plain.at(1);
        const QColor expected(p.red() * PageFill.red() / 255, p.green() * PageFill.green() / 255,
                              p.blue() * PageFill.blue() / 255);
        QTRY_VERIFY2(within(canvasColours().at(1), expected, 2),
                     qPrintable(QStringLiteral("%1 for %2").arg(canvasColours().at(1).name(), expected.name())));
        E2E::shot(QStringLiteral("03-multiply-over-fill"));
    }

    void layersSavedAndOpenedAgainShowTheSameCanvas()
    {
        using namespace layers;
        // One adjustment layer goes along.
        makeLayerFromTheMenu(InvertKind);
        page()->clearSelection();
        QTest::qWait(200);
        const QList<QColor> before = canvasColours();
        E2E::shot(QStringLiteral("04-before-save"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("layers.pvd"));
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->saveToFile(path, 0, 0, false, false), 1);
        E2E::window()->openDocument(path);
        QTRY_COMPARE(E2E::window()->framework()->getCurrentDocument()->getFilePath(), path);
        QTRY_COMPARE(page()->getObjects().size(), 2);
        page()->clearSelection();
        QTRY_VERIFY(QTest::qWaitFor([&] {
            const QList<QColor> now = canvasColours();
            for (int i = 0; i < now.size(); ++i)
                if (!within(now.at(i), before.at(i), 1))
                    return false;
            return true;
        }));
        E2E::shot(QStringLiteral("05-opened-again"));
    }

    // --- Filters, on a striped picture.

    void filtersOpenedPictureShowsThumbnails()
    {
        openPicture(g_pictures.stripes, filters::PictureSize);
        m_original = plainPixels();
        QCOMPARE(m_original.size(), filters::PictureSize);

        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(shown(QStringLiteral("objectFilterPanel")));
        for (const char *name : {"effect_mosaic_thumb", "effect_spiral_thumb", "effect_Image_Effect_3DGray_thumb"}) {
            QQuickItem *thumb = shown(QLatin1String(name));
            QVERIFY(thumb);
            QTRY_COMPARE(thumb->property("status").toInt(), 1); // Image.Ready
        }
        E2E::shot(QStringLiteral("10-effect-thumbnails"));
    }

    void filtersMosaicFromItsSliders()
    {
        using namespace filters;
        QVERIFY(m_picture);
        const int steps = CUndoRedo::GetInstance()->count();
        // The filters sit below the effects: scroll down with the wheel, as a person would.
        QQuickItem *histogram = shown(QStringLiteral("attributeHistogram"));
        QVERIFY(histogram);
        const QPoint over = E2E::windowRect(histogram).center();
        E2E::real::wheel(over, -10);
        QTRY_VERIFY(scrolledPanel());
        QQuickItem *panel = scrolledPanel();
        QQuickItem *mosaic = childNamed(panel, QStringLiteral("effect_mosaic"));
        QVERIFY(mosaic);
        // The list's length depends on the effect groups shown: wheel on until the entry rests
        // inside the shown part.
        constexpr int MaxWheelTurns = 12;
        QRect entry;
        QRect shownPart;
        for (int turn = 0; turn < MaxWheelTurns; ++turn) {
            QTRY_VERIFY(!panel->property("moving").toBool());
            entry = restingRect(mosaic);
            shownPart = E2E::windowRect(panel);
            if (shownPart.contains(entry.center()))
                break;
            E2E::real::wheel(over, entry.center().y() > shownPart.center().y() ? -5 : 5);
        }
        QVERIFY2(shownPart.contains(entry.center()), qPrintable(QStringLiteral("entry %1,%2 %3x%4 panel %5,%6 %7x%8")
                     .arg(entry.x()).arg(entry.y()).arg(entry.width()).arg(entry.height())
                     .arg(shownPart.x()).arg(shownPart.y()).arg(shownPart.width()).arg(shownPart.height())));
        E2E::shot(QStringLiteral("11-mosaic-before-click"));
        E2E::real::click(entry.center());
        QTRY_VERIFY(mosaic->property("checked").toBool());
        QQuickItem *apply = childNamed(panel, QStringLiteral("effectSlidersApply"));
        QVERIFY(apply);
        // The sliders opened below: show the end of the list.
        QTRY_VERIFY(apply->isVisible());
        const double end = panel->property("contentHeight").toDouble() - panel->height();
        panel->setProperty("contentY", std::max(0.0, end));
        QTRY_VERIFY(E2E::windowRect(apply).bottom() <= E2E::windowRect(panel).bottom() + 1);
        E2E::shot(QStringLiteral("11-mosaic-sliders"));
        QVERIFY(QMetaObject::invokeMethod(apply, "clicked"));
        QTRY_VERIFY(plainPixels() != m_original);
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        // Cells of 8 × 8 pixels are flat.
        const QImage after = plainPixels();
        QCOMPARE(after.pixel(0, 0), after.pixel(7, 7));
        QCOMPARE(after.pixel(8, 8), after.pixel(15, 15));
        E2E::shot(QStringLiteral("12-mosaic-applied"));
        panel->setProperty("contentY", 0.0);
        QTRY_VERIFY(!scrolledPanel());
        CUndoRedo::GetInstance()->undo();
        QTRY_COMPARE(plainPixels(), m_original);
    }

    void filtersFocusBlurKeepsTheBandSharp()
    {
        using namespace filters;
        QVERIFY(m_picture);
        clickShown(shown(QStringLiteral("effectDialog_e-d-3")));
        QQuickItem *dialog = E2E::waitForItem(QStringLiteral("focusBlurPage"));
        QVERIFY(dialog);
        // Every slider, the last one too, shows without scrolling; the preview box too.
        QQuickItem *controls = E2E::item(QStringLiteral("focusBlurControls"));
        QVERIFY(controls);
        QTRY_VERIFY(controls->height() > 0);
        QVERIFY2(controls->property("contentHeight").toDouble() <= controls->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(controls->property("contentHeight").toDouble()).arg(controls->height())));
        QQuickItem *previewBox = E2E::item(QStringLiteral("focusBlurPreview"));
        QVERIFY(previewBox && previewBox->isVisible());
        QVERIFY(dialog->boundingRect().contains(previewBox->mapRectToItem(dialog, previewBox->boundingRect())));
        QVERIFY(E2E::click(QStringLiteral("focusBlurShape3")));
        // The preview: the middle band crisp, the top and bottom blurred.
        QTRY_VERIFY(m_picture->isPreview() && m_picture->getDataPtr().size() == 66);
        QTRY_COMPARE(int(m_picture->getDataPtr().at(50)), 3);
        const QImage preview = m_picture->getPreviewImage(PictureSize, true, 1).convertToFormat(QImage::Format_ARGB32);
        const int h = PictureSize.height();
        QVERIFY(stripeContrast(preview, h * 45 / 100, h * 55 / 100) > 3 * stripeContrast(preview, 0, h / 10));
        QCOMPARE(plainPixels(), m_original);
        E2E::shot(QStringLiteral("13-focus-blur-band"));

        // The handles, dragged with the select tool (the brush paints): the outer outline
        // sizes the band, the inner one its sharp core, the stick turns it and the centre
        // moves it; each time the dialog's slider follows.
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        const auto value = [](const char *slider) {
            QQuickItem *item = E2E::waitForItem(QLatin1String(slider));
            return item ? item->property("value").toDouble() : qQNaN();
        };
        // Where a point of the guide is on the screen, once the last preview rewrote it: the
        // dialog holds back a change that comes within its interval, then sends it.
        const auto handle = [&](Fx::FocusGuide::Point which) {
            if (!QTest::qWaitFor([dialog] { return !dialog->property("pending").toBool(); }))
                return QPoint();
            const std::optional<QPointF> at = Fx::FocusGuide::point(m_picture->getDataPtr(), which);
            const QSizeF size = m_picture->getSize();
            return at ? onPicture(at->x() / size.width(), at->y() / size.height()) : QPoint();
        };
        const double sizeBefore = value("focusBlurSizeSlider");
        QPoint from = handle(Fx::FocusGuide::OuterBottom);
        E2E::real::drag(from, from + QPoint(0, 80));
        QTRY_VERIFY(value("focusBlurSizeSlider") > sizeBefore + 4);

        const double softBefore = value("focusBlurSoftnessSlider");
        from = handle(Fx::FocusGuide::InnerBottom);
        const QPoint centre = onPicture(0.5, 0.5);
        E2E::real::drag(from, centre + (from - centre) / 2);
        QTRY_VERIFY(value("focusBlurSoftnessSlider") < softBefore - 10);

        // The stick stands 28 screen pixels above the outer outline; turned to 30°.
        from = handle(Fx::FocusGuide::OuterTop) - QPoint(0, 28);
        E2E::real::drag(from, centre + QPoint(60, -104));
        QTRY_VERIFY(qAbs(value("focusBlurRotationSlider") - 30) <= 3);
        QTRY_COMPARE(int(qint16(uchar(m_picture->getDataPtr().at(64)) | uchar(m_picture->getDataPtr().at(65)) << 8)),
                     int(value("focusBlurRotationSlider")));
        E2E::shot(QStringLiteral("14-focus-blur-turned"));

        const double yBefore = value("focusBlurYSlider");
        E2E::real::drag(centre, onPicture(0.5, 0.75));
        QTRY_VERIFY(value("focusBlurYSlider") > yBefore + 10);
        QTRY_VERIFY(int(m_picture->getDataPtr().size()) == 66);
        E2E::shot(QStringLiteral("15-focus-blur-moved"));

        // The mosaic was undone: the new step takes its place on the stack.
        const int steps = CUndoRedo::GetInstance()->index();
        QVERIFY(E2E::click(QStringLiteral("focusBlurOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("focusBlurPage")));
        QTRY_VERIFY(plainPixels() != m_original);
        QCOMPARE(CUndoRedo::GetInstance()->index(), steps + 1);
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        QVERIFY(m_picture->getDataPtr().isEmpty());
        QCOMPARE(E2E::window()->framework()->getValue(QStringLiteral("eventTransparent")).toString(),
                 QStringLiteral("enable"));
        E2E::shot(QStringLiteral("16-focus-blur-confirmed"));

        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QTRY_COMPARE(plainPixels(), m_original);
        E2E::shot(QStringLiteral("17-undone"));
    }

    // --- G'MIC dialogs and styles, on colour fields.

    void gmicPictureOpensWithItsEffectPanel()
    {
        openPicture(g_pictures.fields, gmic::PictureSize);
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(shown(QStringLiteral("objectEffectPanel")));
        reveal(QStringLiteral("effectGmic_addNoise"));
        E2E::shot(QStringLiteral("20-effect-panel"));
    }

    void gmicAddNoisePreviewsThenAppliesAsOneStep()
    {
        QVERIFY(m_picture);
        const QImage original = pixels();
        const QImage shownBefore = canvasPicture();
        const int steps = CUndoRedo::GetInstance()->index();
        QVERIFY(E2E::click(QStringLiteral("effectGmic_addNoise")));
        QVERIFY(E2E::waitForItem(QStringLiteral("addNoisePage")));
        dragSlider(QStringLiteral("addNoise_amountSlider"), 0.6);
        // The throttle lets the preview through once the slider has rested.
        QTRY_VERIFY_WITH_TIMEOUT(canvasPicture() != shownBefore, 10000);
        QCOMPARE(pixels(), original);
        E2E::shot(QStringLiteral("21-add-noise-preview"));

        QVERIFY(E2E::click(QStringLiteral("addNoiseOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("addNoisePage")));
        QTRY_VERIFY_WITH_TIMEOUT(pixels() != original, 10000);
        QCOMPARE(CUndoRedo::GetInstance()->index(), steps + 1);
        E2E::shot(QStringLiteral("22-add-noise-applied"));

        E2E::window()->undo();
        QTRY_VERIFY(pixels() == original);
    }

    void gmicRadialBlurCentreIsDraggedOnTheCanvas()
    {
        QVERIFY(m_picture);
        reveal(QStringLiteral("effectGmic_radialBlur"));
        QVERIFY(E2E::click(QStringLiteral("effectGmic_radialBlur")));
        QQuickItem *points = E2E::waitForItem(QStringLiteral("radialBlurPoints"));
        QVERIFY(points);
        QTRY_VERIFY(points->property("text").toString().contains(QLatin1String("50 %, 50 %")));
        E2E::shot(QStringLiteral("23-radial-blur-guide"));
        // The centre handle sits at the middle of the picture.
        E2E::drag(onPicture(0.5, 0.5), onPicture(0.25, 0.4));
        QQuickItem *dialog = E2E::item(QStringLiteral("radialBlurPage"));
        const auto centre = [dialog] {
            const QVariantMap values = dialog->property("values").toMap();
            return QPointF(values.value(QStringLiteral("cx")).toDouble(), values.value(QStringLiteral("cy")).toDouble());
        };
        // Within a screen pixel of where the handle was let go.
        QTRY_VERIFY2(qAbs(centre().x() - 25) < 1 && qAbs(centre().y() - 40) < 1,
                     qPrintable(points->property("text").toString()));
        E2E::shot(QStringLiteral("24-radial-blur-dragged"));
        const QImage original = pixels();
        QVERIFY(E2E::click(QStringLiteral("radialBlurCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("radialBlurPage")));
        QCOMPARE(pixels(), original);
    }

    void gmicPresetStyleAppliesInOneStep()
    {
        QVERIFY(m_picture);
        const QImage original = pixels();
        const int steps = CUndoRedo::GetInstance()->index();
        reveal(QStringLiteral("effectStyle_e-c-4"));
        QVERIFY(E2E::click(QStringLiteral("effectStyle_e-c-4")));
        QTRY_VERIFY_WITH_TIMEOUT(pixels() != original, 10000);
        QCOMPARE(CUndoRedo::GetInstance()->index(), steps + 1);
        E2E::shot(QStringLiteral("25-mosaic-style"));
        E2E::window()->undo();
        QTRY_VERIFY(pixels() == original);
    }

    void gmicCustomStyleDialogPreviewsAPicture()
    {
        QVERIFY(m_picture);
        const QImage original = pixels();
        const QImage shownBefore = canvasPicture();
        reveal(QStringLiteral("effectStyle_e-c-9"));
        QVERIFY(E2E::click(QStringLiteral("effectStyle_e-c-9")));
        QVERIFY(E2E::waitForItem(QStringLiteral("customStylizePage")));
        QQuickItem *styles = E2E::waitForItem(QStringLiteral("customStylizeStyles"));
        QVERIFY(styles);
        QCOMPARE(styles->property("count").toInt(), 10);
        // The picture picker hands the chosen file back through the window.
        styles->setProperty("currentIndex", 9);
        E2E::window()->notifyPickedCustomStylizePicture(g_pictures.style, QStringLiteral("picStylize"));
        QTRY_COMPARE(E2E::item(QStringLiteral("customStylizePath"))->property("text").toString(), g_pictures.style);
        QTRY_VERIFY_WITH_TIMEOUT(canvasPicture() != shownBefore, 10000);
        QQuickItem *picture = E2E::item(QStringLiteral("customStylizePicture"));
        QTRY_COMPARE(picture->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(pixels(), original);
        E2E::shot(QStringLiteral("26-custom-style-preview"));
        QVERIFY(E2E::click(QStringLiteral("customStylizeCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("customStylizePage")));
        QTRY_VERIFY(!m_picture->isPreview());
        QCOMPARE(pixels(), original);
        E2E::shot(QStringLiteral("27-custom-style-cancelled"));
    }

    // Add noise on a sticker: the clear part beside it stays clear, on the canvas too.
    void gmicAddNoiseLeavesAStickersClearPartClear()
    {
        openPicture(g_pictures.sticker, gmic::PictureSize);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QVERIFY(shown(QStringLiteral("objectEffectPanel")));
        reveal(QStringLiteral("effectGmic_addNoise"));
        const QImage original = pixels();
        // A point of the clear part, as the canvas shows it (the transparency grid).
        const QPoint clear = onPicture(0.15, 0.5);
        const QColor clearShown = E2E::pixelAt(E2E::grabScreen(), clear);
        QVERIFY(E2E::real::click(QStringLiteral("effectGmic_addNoise")));
        QVERIFY(E2E::waitForItem(QStringLiteral("addNoisePage")));
        dragSlider(QStringLiteral("addNoise_amountSlider"), 0.8);
        QVERIFY(E2E::real::click(QStringLiteral("addNoiseOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("addNoisePage")));
        QTRY_VERIFY_WITH_TIMEOUT(pixels() != original, 10000);
        const QImage after = pixels().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < after.height(); y += 3)
            for (int x = 0; x < after.width(); x += 3)
                QVERIFY2(qAlpha(after.pixel(x, y)) == qAlpha(original.pixel(x, y)),
                         qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(qAlpha(after.pixel(x, y))).arg(x).arg(y)));
        // The clear part shows as before, unspeckled.
        QTRY_COMPARE(E2E::pixelAt(E2E::grabScreen(), clear), clearShown);
        E2E::shot(QStringLiteral("28-noise-on-a-sticker"));
    }

    // --- Adjustments, on a grey ramp with a blue band.

    void adjustSelectedPictureShowsTheEffectPanel()
    {
        openPicture(g_pictures.greys, adjust::PictureSize);
        m_original = pixels();
        QCOMPARE(m_original.size(), adjust::PictureSize);

        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QQuickItem *panel = shown(QStringLiteral("objectEffectPanel"));
        QVERIFY(panel);
        // The G'MIC entries left the list scrolled.
        panel->setProperty("contentY", 0.0);
        QQuickItem *histogram = shown(QStringLiteral("attributeHistogram"));
        QVERIFY(histogram);
        QTRY_COMPARE(histogram->property("status").toInt(), 1); // Image.Ready
        E2E::shot(QStringLiteral("30-effect-panel"));
    }

    void adjustBrightnessPreviewsAndCancelRestores()
    {
        QVERIFY(m_picture);
        const QColor before = canvasColour();
        const int undoSteps = CUndoRedo::GetInstance()->count();
        clickShown(shown(QStringLiteral("effectDialog_brightness")));
        QVERIFY(E2E::waitForItem(QStringLiteral("photoBrightness")));
        dragSlider(QStringLiteral("brightnessSlider"), 0.75);
        QTRY_VERIFY(canvasColour().lightness() > before.lightness() + 10);
        QCOMPARE(pixels(), m_original); // only the preview changed
        E2E::shot(QStringLiteral("31-brightness-preview"));

        QVERIFY(E2E::click(QStringLiteral("photoBrightnessCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("photoBrightness")));
        QTRY_COMPARE(canvasColour(), before);
        QCOMPARE(pixels(), m_original);
        QCOMPARE(CUndoRedo::GetInstance()->count(), undoSteps);
        E2E::shot(QStringLiteral("32-brightness-cancelled"));
    }

    void adjustBrightnessConfirmIsOneUndoStep()
    {
        QVERIFY(m_picture);
        const int undoSteps = CUndoRedo::GetInstance()->count();
        clickShown(shown(QStringLiteral("effectDialog_brightness")));
        QVERIFY(E2E::waitForItem(QStringLiteral("photoBrightness")));
        dragSlider(QStringLiteral("brightnessSlider"), 0.75);
        QVERIFY(E2E::click(QStringLiteral("photoBrightnessOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("photoBrightness")));
        QTRY_VERIFY(pixels() != m_original);
        QCOMPARE(CUndoRedo::GetInstance()->count(), undoSteps + 1);
        E2E::shot(QStringLiteral("33-brightness-confirmed"));

        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QTRY_VERIFY(pixels() == m_original);
        E2E::shot(QStringLiteral("34-undone"));
    }

    void adjustLevelsShowTheHistogram()
    {
        clickShown(shown(QStringLiteral("effectDialog_levels")));
        QQuickItem *histogram = E2E::waitForItem(QStringLiteral("colorLevelHistogram"));
        QVERIFY(histogram);
        QTRY_COMPARE(histogram->property("status").toInt(), 1); // Image.Ready
        QVERIFY(!histogram->property("sourceSize").toSize().isEmpty());
        E2E::shot(QStringLiteral("35-levels"));
        QVERIFY(E2E::click(QStringLiteral("colorLevelCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("colorLevel")));
    }

    void adjustCurveNodePreviewsOnTheCanvas()
    {
        QVERIFY(m_picture);
        const QColor before = canvasColour();
        const QImage start = pixels();
        clickShown(shown(QStringLiteral("effectDialog_curve")));
        QQuickItem *editor = E2E::waitForItem(QStringLiteral("curveEditor"));
        QVERIFY(editor);
        const QRect plot = E2E::windowRect(editor);
        // A node at the middle of the curve, dragged up: every level brightens.
        E2E::drag(plot.center(), QPoint(plot.center().x(), plot.top() + plot.height() / 5));
        QTRY_VERIFY(canvasColour().lightness() > before.lightness() + 10);
        QCOMPARE(pixels(), start);
        E2E::shot(QStringLiteral("36-curve-preview"));
        QVERIFY(E2E::click(QStringLiteral("photoCurveCancel")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("curveEditor")));
        QTRY_COMPARE(canvasColour(), before);
        QCOMPARE(pixels(), start);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    g_pictures.ramps = folder.filePath(QStringLiteral("ramps.png"));
    g_pictures.stripes = folder.filePath(QStringLiteral("stripes.png"));
    g_pictures.fields = folder.filePath(QStringLiteral("fields.png"));
    g_pictures.greys = folder.filePath(QStringLiteral("greys.png"));
    g_pictures.style = folder.filePath(QStringLiteral("style.png"));
    g_pictures.sticker = folder.filePath(QStringLiteral("sticker.png"));
    // The fields with their left third clear.
    QImage sticker = gmic::picture().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < sticker.height(); ++y)
        for (int x = 0; x < sticker.width() / 3; ++x)
            sticker.setPixel(x, y, qRgba(0, 0, 0, 0));
    if (!layers::picture().save(g_pictures.ramps) || !filters::picture().save(g_pictures.stripes)
        || !gmic::picture().save(g_pictures.fields) || !adjust::picture().save(g_pictures.greys)
        || !gmic::stylePicture().save(g_pictures.style) || !sticker.save(g_pictures.sticker))
        return 1;

    // The installation beside the binary, with "OnlineMode" off in its settings.
    const QString app = folder.filePath(QStringLiteral("app"));
    // No application object yet to ask for the binary's folder.
    const QString real = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    if (!PrivateInstallation::make(real, app) || !PrivateInstallation::setOnlineMode(app, false))
        return 1;
    PlatformPaths::setApplicationDirForTesting(app);
    return E2E::run(argc, argv, [] { return new TestAdjust; }, {g_pictures.ramps});
}

#include "tst_adjust.moc"
