/*
 * Builds small pages of pictures, groups and effect layers, renders them, and compares the pixels
 * with formulas, recorded digests or a second way of reaching the same picture. Helpers at the top
 * make repeatable test pictures, state the blend formulas and grab a page as a view shows it. Most
 * page tests follow one path: add objects from the bottom up, set a mode, mask or opacity, render,
 * and often check that the view agrees. The adjuster tests skip the page and run one pixel or a
 * gradient through an effect's JSON. The framework, document, page and notifier are shared members
 * that init makes ready before each data row and cleanup takes down.
 */
#include "FilesTestSupport.h"
#include "BlendFormulas.h"

#include "CEffectLayerObject.h"
#include "CEffectLayerParams.h"
#include "CImageObject.h"
#include "CLayerMask.h"
#include "CUndoRedo.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"
#include "CMaskItem.h"
#include "CPageBgProp.h"
#include "commands/CAttrCmd.h"
#include "effectlayer/CELBrightContrastParams.h"
#include "effectlayer/CELPureColorParams.h"
#include "effectlayer/CEffectLayerAdjuster.h"
#include "fx/FxBlend.h"
#include "fx/FxTone.h"

#include <QGraphicsView>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Supplies the effect layers that addLayer asks the framework for and passes the other types on to
// the base callback.
class LayerCallback : public ImageCallback
{
public:
    CVDRootObject *createObject(int type, int createArg, bool flag, IVdPage *page) override
    {
        if (type == CEffectLayerObject::kType)
            return createObject_EffectLayer(type, createArg, flag, page);
        return ImageCallback::createObject(type, createArg, flag, page);
    }
};

// Writes down which objects reported a style change, so that a test can count notifications and
// see who sent them. Other state codes are ignored.
class StateNotify : public IFrameworkNotify
{
public:
    void OnObjectStateChanged(CBaseObject *obj, ObjectState::Code code, const QString &) override
    {
        if (code == ObjectState::Style)
            paramChanges.append(obj);
    }
    // One entry for each notification, repeats included, so the size is the number of
    // notifications. The pointers are borrowed.
    QList<CBaseObject *> paramChanges;
};

// Tells whether two pictures agree to within one level in every channel, for comparing a view with
// a render. Two null images have the same size and no pixels, so they count as alike.
bool withinOne(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    // Both are brought to straight alpha first, so that the comparison does not depend on the
    // formats. This is strict for faint pixels: one level of premultiplied colour at alpha 10 is
    // about 25 levels here.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            if (qAbs(qRed(p) - qRed(q)) > 1 || qAbs(qGreen(p) - qGreen(q)) > 1 || qAbs(qBlue(p) - qBlue(q)) > 1
                || qAbs(qAlpha(p) - qAlpha(q)) > 1)
                return false;
        }
    return true;
}

// The colour an opaque source gives over an opaque backdrop in a layer mode. The source comes
// first in this signature, while the formulas inside take the backdrop first; swapping them would
// turn hard light into overlay.
Rgb expectedBlend(const QString &name, const Rgb &s, const Rgb &b)
{
    using Sep = std::function<double(double, double)>;
    const auto screen = [](double b, double s) { return b + s - b * s; };
    // Doubles the source and multiplies in the lower half, screens in the upper one. At s = 0.75
    // it screens with 0.5.
    const auto hard = [&](double b, double s) { return s <= 0.5 ? b * 2 * s : screen(b, 2 * s - 1); };
    const auto burn = [](double b, double s) { return b >= 1 ? 1 : (s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s)); };
    const auto dodge = [](double b, double s) { return b <= 0 ? 0 : (s >= 1 ? 1 : std::min(1.0, b / (1 - s))); };
    // The modes that treat each channel by itself. Some entries hold references to the lambdas
    // above, so the table must not outlive this call.
    const QHash<QString, Sep> separable{
        {"SourceOver", [](double, double s) { return s; }},
        {"PassThrough", [](double, double s) { return s; }},
        {"Dissolve", [](double, double s) { return s; }},
        {"Darken", [](double b, double s) { return std::min(b, s); }},
        {"Multiply", [](double b, double s) { return b * s; }},
        {"ColorBurn", burn},
        {"LinerBurn", [](double b, double s) { return std::max(0.0, b + s - 1); }},
        {"Lighten", [](double b, double s) { return std::max(b, s); }},
        {"Screen", screen},
        {"ColorDodge", dodge},
        {"LinearDodge", [](double b, double s) { return std::min(1.0, b + s); }},
        {"Overlay", [&](double b, double s) { return hard(s, b); }},
        {"SoftLight",
         [](double b, double s) {
             const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
             return s <= 0.5 ? b - (1 - 2 * s) * b * (1 - b) : b + (2 * s - 1) * (d - b);
         }},
        {"HardLight", hard},
        {"VividLight",
         [&](double b, double s) { return s <= 0 || s >= 1 ? s : (s < 0.5 ? burn(b, 2 * s) : dodge(b, 2 * (s - 0.5))); }},
        {"LinearLight", [](double b, double s) { return std::clamp(b + 2 * s - 1, 0.0, 1.0); }},
        {"PinLight", [](double b, double s) { return s < 0.5 ? std::min(b, 2 * s) : std::max(b, 2 * s - 1); }},
        {"HardMix", [](double b, double s) { return b > 0 && b + s >= 1 ? 1.0 : 0.0; }},
        {"Difference", [](double b, double s) { return std::abs(b - s); }},
        {"Exclusion", [](double b, double s) { return b + s - 2 * b * s; }},
        {"Substraction", [](double b, double s) { return std::max(0.0, b - s); }},
        {"Divide", [](double b, double s) { return s <= 0 ? 1.0 : std::min(1.0, b / s); }},
    };
    // Separable modes are looked up first; those that need the luminosity or saturation of the
    // whole colour follow by name.
    if (separable.contains(name)) {
        const Sep f = separable.value(name);
        return {f(b.r, s.r), f(b.g, s.g), f(b.b, s.b)};
    }
    if (name == "DarkenColor")
        return lum(s) < lum(b) ? s : b;
    if (name == "LighterColor")
        return lum(s) > lum(b) ? s : b;
    // Hue takes the source's hue and gives it the backdrop's saturation, then its luminosity. The
    // saturation has to be set first because setting it shifts the luminosity.
    if (name == "Hue")
        return setLum(setSat(s, sat(b)), lum(b));
    if (name == "Saturation")
        return setLum(setSat(b, sat(s)), lum(b));
    if (name == "Color")
        return setLum(s, lum(b));
    if (name == "Luminosity")
        return setLum(b, lum(s));
    // A name known nowhere above draws as the plain source. The lower-case "multiply" row ends
    // here.
    return s;
}

// An effect's default parameters with one member set or replaced. Going through the real defaults
// lets a row name just the value it is about.
QString withMember(CEffectLayerParams::EffectLayer_Type type, const QString &key, const QJsonValue &value)
{
    QJsonObject obj = QJsonDocument::fromJson(CEffectLayerParams::create(type)->toJson().toUtf8()).object();
    obj.insert(key, value);
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

QImage gradientFixture()
{
    QImage image(256, 8, QImage::Format_ARGB32);
    // Each row holds every red level once, rising, and every green level once, falling. Blue steps
    // by 7 and wraps; as 7 is odd, it too meets all 256 levels in a row.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x, 255 - x, (x * 7 + y * 31) & 255, 255));
    return image;
}

// A fixed spread of colours, as a hash of the position gives them.
QRgb scattered(int x, int y, quint32 seed)
{
    // Unsigned arithmetic wraps, so the overflow is well defined and the same position and seed
    // give the same colour on any machine.
    quint32 h = (quint32(x) * 73856093u) ^ (quint32(y) * 19349663u) ^ (seed * 83492791u);
    h *= 2654435761u;
    // The channels come from the upper 24 bits, where the multiplication mixes best; the lowest
    // eight are dropped.
    return qRgb(int(h >> 24), int((h >> 16) & 255), int((h >> 8) & 255));
}

// Opaque pixels, see-through runs of every alpha and a clear block, as photographs with soft
// edges and cut-outs hold them.
QImage modeFixture(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = scattered(x, y, seed);
            int alpha = 255;
            // Three rows in sixteen carry a running alpha: at y = 1 it is 251 for x = 50 and wraps
            // to 0 for x = 51. These rows win over the clear blocks, which therefore show only
            // from the fourth row on.
            if (y % 16 < 3)
                alpha = (x * 5 + y) & 255;
            else if (x % 40 < 6 && y % 40 < 6)
                alpha = 0;
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
        }
    return image;
}

// FNV-1a over the premultiplied pixels, row by row.
QString pixelDigest(const QImage &image)
{
    // Premultiplying first makes the digest a matter of what is seen: pictures in different
    // formats hash alike, and colour hidden under alpha 0 does not count.
    const QImage pm = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    quint64 h = 14695981039346656037ull;
    for (int y = 0; y < pm.height(); ++y) {
        const uchar *line = pm.constScanLine(y);
        // Just the pixel bytes are hashed, not any padding after them. The bytes are taken in
        // memory order, so the recorded digests hold for little-endian machines.
        for (int i = 0; i < pm.width() * 4; ++i)
            h = (h ^ line[i]) * 1099511628211ull;
    }
    // Written without leading zeros, which is why some recorded digests are a digit shorter.
    return QString::number(h, 16);
}

// The page as a 200 x 100 view shows it; null when the view never appeared.
QImage shownInView(IVdPage *page)
{
    QGraphicsView view(page->getScene());
    // A frame or scroll bars would take room from the 200 x 100 viewport and shift the page in it.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scene rectangle is pinned to the page so that, with the view at the page's size, a pixel
    // of the grab is the same pixel of a render.
    view.setSceneRect(page->getPageRect());
    view.resize(200, 100);
    view.show();
    // A window that is not exposed may not have painted yet. The null image tells the caller so,
    // and the tests check for it before comparing.
    if (!QTest::qWaitForWindowExposed(&view))
        return QImage();
    // The viewport is grabbed, not the view around it, so the result holds nothing but the drawn
    // scene.
    return view.viewport()->grab().toImage();
}

class tst_effect_layers : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    LayerCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    // One notifier serves all tests, so init empties its list for each of them.
    StateNotify m_notify;

    CImageObject *addImage(const QImage &image, QPointF pos)
    {
        // Null when the object made is not a picture object.
        return dynamic_cast<CImageObject *>(addImageObject(m_framework, m_page, image, pos));
    }

    // Adds an effect layer on top of what the page holds. When JSON is given, it alone decides the
    // effect and the type is not looked at; renderOverAnOpaquePage relies on this and passes 0.
    CEffectLayerObject *addLayer(int type, const QString &json = QString())
    {
        auto *layer = dynamic_cast<CEffectLayerObject *>(m_framework->createObject(8, -1, true, nullptr));
        if (!layer)
            return nullptr;
        // The parameters are in place before the layer joins the page, so the page does not meet
        // it half set up.
        layer->setEffectParamsJson(json.isEmpty() ? CEffectLayerParams::create(type)->toJson() : json);
        m_page->addObject(layer, QPointF(0, 0), false, false);
        return layer;
    }

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        m_framework->registerNotify(&m_notify);
        // Cleared after registering, so that nothing an earlier test caused is counted here.
        m_notify.paramChanges.clear();
    }
    void cleanup()
    {
        // The notifier is taken off first, so tearing down the framework reports nothing to it.
        m_framework->registerNotify(nullptr);
        ReleaseFramework();
    }

    void invertLayerChangesOnlyTheRender()
    {
        CImageObject *image = addImage(patternImage(200, 100), QPointF(0, 0));
        // The picture's own pixels, taken before the layer exists, to show later that the effect
        // is applied while rendering and not written into the picture.
        const QImage pixels = image->getImageByName(QStringLiteral("original_no_property"));
        const QImage plain = m_page->renderPageImage(false, false);
        CEffectLayerObject *layer = addLayer(CEffectLayerParams::EL_Reverse);
        QVERIFY(layer);
        const QImage inverted = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(QColor(inverted.pixel(13, 7)).red(), 255 - QColor(plain.pixel(13, 7)).red());
        QCOMPARE(image->getImageByName(QStringLiteral("original_no_property")), pixels);
        // Asked for its original image, the layer returns what lies beneath it, which here is the
        // page as rendered before the layer was added.
        QCOMPARE(layer->getImageByName(QStringLiteral("original_image")).convertToFormat(plain.format()), plain);

        // Half of a value plus half of its inverse is 127.5 whatever the value was, so the pattern
        // must vanish into 127 or 128 in each channel.
        layer->setOpacity(50);
        const QImage half = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < half.height(); y += 7)
            for (int x = 0; x < half.width(); x += 3) {
                const QRgb p = half.pixel(x, y);
                for (int c : {qRed(p), qGreen(p), qBlue(p)})
                    QVERIFY2(c == 127 || c == 128, qPrintable(QStringLiteral("%1 at %2,%3").arg(c).arg(x).arg(y)));
            }

        // Parameters that do not parse turn the layer into one that changes nothing, and the page
        // must match its plain render exactly.
        layer->setEffectParamsJson(QStringLiteral("{not json"));
        QCOMPARE(m_page->renderPageImage(false, false), plain);
        layer->setEffectParamsJson(CEffectLayerParams::create(CEffectLayerParams::EL_Reverse)->toJson());
        // With the picture hidden there is nothing below to invert, and the layer must not make
        // colour out of clear pixels.
        image->setVisible(false, false);
        QCOMPARE(m_page->renderPageImage(false, false).pixelColor(50, 50).alpha(), 0);
    }

    void parameterChangeAndUndoNotify()
    {
        addImage(patternImage(50, 50), QPointF(0, 0));
        CEffectLayerObject *layer = addLayer(CEffectLayerParams::EL_Level);
        // Adding the layer and its parameters may have notified already; counting starts here.
        m_notify.paramChanges.clear();
        const QVariantMap before = layer->getOtherParams();
        QVariantMap after = before;
        after.insert(QStringLiteral("effectlayer_params"), curveJson());
        // The push itself applies the new parameters, which is why one notification is expected
        // before anything is undone. Undo then applies the old ones and adds the second.
        CUndoRedo::GetInstance()->push(new CAttrCmd(layer, CAttrCmd::OtherParams, before, after));
        QCOMPARE(m_notify.paramChanges.size(), 1);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(m_notify.paramChanges.size(), 2);
        QCOMPARE(m_notify.paramChanges.last(), static_cast<CBaseObject *>(layer));
    }

    void blendModeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        // Names the painter has a mode for map to it, two of them to Plus. The last rows show that
        // unknown names, other capitals, an empty name and a mode the painter lacks, such as Hue,
        // come back as SourceOver.
        const QList<QPair<const char *, QPainter::CompositionMode>> modes{
            {"SourceOver", QPainter::CompositionMode_SourceOver}, {"Darken", QPainter::CompositionMode_Darken},
            {"Multiply", QPainter::CompositionMode_Multiply},     {"ColorBurn", QPainter::CompositionMode_ColorBurn},
            {"Lighten", QPainter::CompositionMode_Lighten},       {"Screen", QPainter::CompositionMode_Screen},
            {"ColorDodge", QPainter::CompositionMode_ColorDodge}, {"Plus", QPainter::CompositionMode_Plus},
            {"Overlay", QPainter::CompositionMode_Overlay},       {"SoftLight", QPainter::CompositionMode_SoftLight},
            {"HardLight", QPainter::CompositionMode_HardLight},   {"Difference", QPainter::CompositionMode_Difference},
            {"Exclusion", QPainter::CompositionMode_Exclusion},   {"NoSuchMode", QPainter::CompositionMode_SourceOver},
            {"LinearDodge", QPainter::CompositionMode_Plus},      {"multiply", QPainter::CompositionMode_SourceOver},
            {"Hue", QPainter::CompositionMode_SourceOver},        {"", QPainter::CompositionMode_SourceOver}};
        // QtTest needs a row name to show, so the empty string is listed as "empty".
        for (const auto &m : modes)
            QTest::newRow(m.first[0] ? m.first : "empty") << QString::fromLatin1(m.first) << int(m.second);
    }

    void blendModeNames()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QCOMPARE(int(Fx::compositionModeByName(name)), mode);
        CImageObject *image = addImage(solidImage(10, 10, Qt::red), QPointF(0, 0));
        image->setOtherParams(QStringLiteral("org_blendmode"), name);
        // The object must arrive at the same mode from its stored name as the lookup function
        // does.
        QCOMPARE(int(image->blendMode()), mode);
    }

    void blendFormulas_data()
    {
        QTest::addColumn<QString>("name");
        // Taken from the product's own list of names, so a newly listed mode is tested at once,
        // against the plain source until expectedBlend knows it.
        for (const QString &name : Fx::layerBlendNames())
            QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("lower case draws plainly") << QStringLiteral("multiply");
    }

    // One colour over another: the view and the render meet the mode's formula.
    void blendFormulas()
    {
        QFETCH(QString, name);
        const QColor under(100, 150, 200), over(200, 100, 50);
        addImage(solidImage(60, 60, under), QPointF(0, 0));
        // The top picture covers 15 to 44 both ways. The sample points are its first pixel, its
        // middle and its last, so a mode that misses an edge is caught.
        CImageObject *top = addImage(solidImage(30, 30, over), QPointF(15, 15));
        top->setOtherParams(QStringLiteral("org_blendmode"), name);
        auto unit = [](const QColor &c) { return Rgb{c.redF(), c.greenF(), c.blueF()}; };
        const Rgb want = expectedBlend(name, unit(over), unit(under));

        const QImage render = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        const QImage shown = shownInView(m_page).convertToFormat(QImage::Format_ARGB32);
        // Converting a null image gives a null image, so the check works here as well.
        QVERIFY(!shown.isNull());
        for (const QImage &image : {render, shown})
            for (const QPoint at : {QPoint(15, 15), QPoint(30, 30), QPoint(44, 44)}) {
                const QColor got = image.pixelColor(at);
                const QString where = QStringLiteral("%1 at %2,%3: %4 %5 %6 for %7 %8 %9")
                                          .arg(name).arg(at.x()).arg(at.y())
                                          .arg(got.red()).arg(got.green()).arg(got.blue())
                                          .arg(want.r * 255).arg(want.g * 255).arg(want.b * 255);
                // The wanted value is not rounded: half a level goes to rounding and one more to
                // the drawing. Multiply wants 78.4, 58.8 and 39.2 here.
                QVERIFY2(std::abs(got.red() - want.r * 255) <= 1.5 && std::abs(got.green() - want.g * 255) <= 1.5
                             && std::abs(got.blue() - want.b * 255) <= 1.5,
                         qPrintable(where));
            }
        // This pixel lies outside the top picture, so the mode must leave it exactly as it was.
        QCOMPARE(render.pixelColor(5, 5), under);
        QCOMPARE(shown.pixelColor(5, 5), under);
    }

    // Half green over half blue, as layered files mix them where the backdrop shows through:
    // the mode's colour weighed by the backdrop's alpha, then laid over it.
    void seeThroughModesAsFilesMixThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("want");
        // Burning green into blue gives blue. Weighed by the backdrop's half alpha that is an even
        // mix of green and blue, (0, 127.5, 127.5). Laid at half alpha over half blue it makes
        // alpha 0.75 and colour (0, 85, 170).
        QTest::newRow("colour burn") << QStringLiteral("ColorBurn") << QColor(0, 85, 170, 192);
        QTest::newRow("hard mix") << QStringLiteral("HardMix") << QColor(0, 85, 170, 192);
        // Adding green to blue gives (0, 255, 255), weighed with green (0, 255, 127.5), and over
        // half blue (0, 170, 170). A painter's plain Plus mode would also add the alphas, so the
        // alpha of 192 tells the two apart.
        QTest::newRow("linear dodge") << QStringLiteral("LinearDodge") << QColor(0, 170, 170, 192);
    }

    void seeThroughModesAsFilesMixThem()
    {
        QFETCH(QString, name);
        QFETCH(QColor, want);
        QImage below(1, 1, QImage::Format_ARGB32_Premultiplied);
        below.fill(QColor(0, 0, 255, 128));
        QImage above(1, 1, QImage::Format_ARGB32_Premultiplied);
        above.fill(QColor(0, 255, 0, 128));
        // The kernel mixes into its first picture, so the result is read from below.
        QVERIFY(Fx::blendKernel(below, above, Fx::layerBlendByName(name).kernel, QPoint()));
        const QColor got = below.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0);
        QVERIFY2(std::abs(got.red() - want.red()) <= 1 && std::abs(got.green() - want.green()) <= 1
                     && std::abs(got.blue() - want.blue()) <= 1 && std::abs(got.alpha() - want.alpha()) <= 1,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got.red()).arg(got.green()).arg(got.blue()).arg(got.alpha())));
    }

    void kernelPicturesMatchEachPixel_data()
    {
        QTest::addColumn<int>("kernel");
        for (const QString &name : Fx::layerBlendNames()) {
            const BlendKernels::Kernel kernel = Fx::layerBlendByName(name).kernel;
            // None has no kernel to run, and dissolve decides by position, so one of its pixels
            // worked out alone need not match the same pixel in a picture.
            if (kernel != BlendKernels::Kernel::None && kernel != BlendKernels::Kernel::Dissolve)
                QTest::newRow(qPrintable(name)) << int(kernel);
        }
    }

    // A whole picture through a kernel gives, pixel for pixel, what the kernel gives each
    // pair alone: opaque pairs (greys and equal channels among them), see-through ones on
    // either side, and a clear source that leaves the backdrop.
    void kernelPicturesMatchEachPixel()
    {
        QFETCH(int, kernel);
        const auto k = BlendKernels::Kernel(kernel);
        QList<QRgb> colours;
        // These loops give 8 * 4 * 4 = 128 colours and the line after them 4 more, with two or
        // three equal channels: cases where finding the largest and smallest channel meets a tie.
        for (int r : {0, 1, 64, 127, 128, 200, 254, 255})
            for (int g : {0, 37, 128, 255})
                for (int b : {0, 128, 201, 255})
                    colours << qRgb(r, g, b);
        colours << qRgb(90, 90, 90) << qRgb(90, 90, 30) << qRgb(30, 90, 90) << qRgb(90, 30, 90);
        const QList<int> alphas{255, 0, 1, 128, 254};
        // With 132 colours and 5 alphas the side is 660, and each pixel of the square is one
        // pairing of a backdrop with a source.
        const int side = colours.size() * alphas.size();
        QImage backdrop(side, side, QImage::Format_ARGB32_Premultiplied);
        QImage source(side, side, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb b = colours.at(y % colours.size()), s = colours.at(x % colours.size());
                // The row picks the backdrop and the column the source, colour by remainder and
                // alpha by quotient: row 200 has colour 68 and the second alpha, 0. setPixel
                // stores the value as given, so it has to be premultiplied here.
                backdrop.setPixel(x, y, qPremultiply(qRgba(qRed(b), qGreen(b), qBlue(b), alphas.at(y / colours.size()))));
                source.setPixel(x, y, qPremultiply(qRgba(qRed(s), qGreen(s), qBlue(s), alphas.at(x / colours.size()))));
            }
        // The kernel overwrites its target, and the untouched backdrop is needed again for the
        // check.
        QImage mixed = backdrop.copy();
        QVERIFY(Fx::blendKernel(mixed, source, k));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const QRgb b = backdrop.pixel(x, y), s = source.pixel(x, y);
                // compose takes the backdrop premultiplied, as the picture holds it, but the
                // source with straight colour. A clear source has no colour to recover, so there
                // the backdrop itself is expected.
                const QRgb want = qAlpha(s) ? BlendKernels::compose(k, b, qUnpremultiply(s), 1.0f, 0.0f) : b;
                // The comparison is exact: a faster path for whole rows may not differ from the
                // single pixel even by rounding.
                if (mixed.pixel(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("%1 over %2: %3, one by one %4")
                                         .arg(s, 8, 16, QLatin1Char('0'))
                                         .arg(b, 8, 16, QLatin1Char('0'))
                                         .arg(mixed.pixel(x, y), 8, 16, QLatin1Char('0'))
                                         .arg(want, 8, 16, QLatin1Char('0'))));
            }
    }

    void kernelPictureMixesItsOwnPixels_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QPointF>("at");
        // One mode that weighs whole colours, one that works by channel, and dissolve, which
        // depends on where a pixel lies. Each is tried inside the page and hanging over its top
        // left corner.
        for (const char *mode : {"Hue", "LinearLight", "Dissolve"}) {
            QTest::newRow(mode) << QString::fromLatin1(mode) << QPointF(20, 10);
            QTest::newRow(qPrintable(QStringLiteral("%1, partly off the page").arg(QLatin1String(mode))))
                << QString::fromLatin1(mode) << QPointF(-15, -7);
        }
    }

    // A picture in a kernel mode, drawn 1:1, changes the render as the kernel over its own
    // pixels does: nothing beyond them, its see-through edge mixed by its alpha.
    void kernelPictureMixesItsOwnPixels()
    {
        QFETCH(QString, mode);
        QFETCH(QPointF, at);
        const QSize page = m_page->getPageRect().size().toSize();
        const QImage under = patternImage(page.width(), page.height());
        addImage(under, QPointF(0, 0));
        // Mirrored so that the two pictures differ where they overlap.
        QImage over = patternImage(60, 40).mirrored(true, false);
        // The top row fades in from alpha 0 to 236 in steps of 4, so that its edge tests mixing by
        // alpha.
        for (int x = 0; x < over.width(); ++x)
            over.setPixel(x, 0, qRgba(200, 40, 90, x * 4));
        addImage(over, at)->setOtherParams(QStringLiteral("org_blendmode"), mode);

        QImage want = under.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The part of the picture on the page. At (-15, -7) a 60 x 40 picture leaves 45 x 33
        // pixels at the page's origin, and they come from (15, 7) in the picture itself.
        const QRect covered = QRect(at.toPoint(), over.size()) & want.rect();
        QImage mixed = want.copy(covered);
        const QImage own = over.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(covered.translated(-at.toPoint()));
        // The page position goes along, since dissolve would otherwise start its pattern at the
        // corner of the cut-out and not where the page has it.
        QVERIFY(Fx::blendKernel(mixed, own, Fx::layerBlendByName(mode).kernel, covered.topLeft()));
        QPainter painter(&want);
        // The mixed pixels are finished and replace those below. Painted over them in the default
        // mode, see-through ones would be mixed a second time.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(covered.topLeft(), mixed);
        painter.end();
        QCOMPARE(m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32_Premultiplied), want);
    }

    void everyModeMixesAsBefore_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QString>("rendered");
        QTest::addColumn<QString>("shown");
        // Recorded from the modes' code as it stood before their loops were made faster.
        const QHash<QString, QStringList> digests{
            {"PassThrough 100", {"135bcc9c7305e4ea", "a29f1df8fa74394c"}},
            {"PassThrough 60", {"ca60fb2db664b65e", "7520087be69122b0"}},
            {"SourceOver 100", {"135bcc9c7305e4ea", "a29f1df8fa74394c"}},
            {"SourceOver 60", {"ca60fb2db664b65e", "7520087be69122b0"}},
            {"Dissolve 100", {"2f0896f7ba09fb60", "d6f427f212efea20"}},
            {"Dissolve 60", {"a8eb285f40f28147", "fd7239dc2d25db29"}},
            {"Darken 100", {"af4cc6662798746a", "4e7a6d8e7518cc00"}},
            {"Darken 60", {"9457648e5889ee32", "4d7fd5832aa9b7ea"}},
            {"Multiply 100", {"143d06d105e6638a", "d4817dc590250ce8"}},
            {"Multiply 60", {"cd1e1fa72bf61b4a", "ef75c9d7cf99e2bc"}},
            {"ColorBurn 100", {"e6e90628b2e03d6b", "8c9033b08667eb5d"}},
            {"ColorBurn 60", {"ac8281572be0049e", "aaba2e496985b10a"}},
            {"LinerBurn 100", {"99ba4fddd696961b", "f015da016989cba5"}},
            {"LinerBurn 60", {"3d9effe28192c7ee", "d3900d300dadfcda"}},
            {"DarkenColor 100", {"e53a1d6fb8fbf123", "c2813f7036f13535"}},
            {"DarkenColor 60", {"654a9f582740dd60", "acf14907539d6820"}},
            {"Lighten 100", {"979b6ca5cbfc9cf4", "d17643935481504a"}},
            {"Lighten 60", {"b42289c2be6f263b", "b69eb3cea43375b7"}},
            {"Screen 100", {"9dcf49eafbf00876", "363958c4260b7b74"}},
            {"Screen 60", {"8947e699d9023d7d", "31ab1e0964d66ec5"}},
            {"ColorDodge 100", {"b264ff6ada8716eb", "127f288e4c77fc15"}},
            {"ColorDodge 60", {"9780dc84d101d6a1", "32af4bf9c72aa81d"}},
            {"LinearDodge 100", {"756d474f54fe92cf", "9697f7ceabbc4a55"}},
            {"LinearDodge 60", {"d2c5e0dca907f04c", "8d10830a45310ca6"}},
            {"LighterColor 100", {"f97e7cdd4fa61b5a", "37abc0aa73167260"}},
            {"LighterColor 60", {"3e2435be2428d101", "db69b8ab0b55dd01"}},
            {"Overlay 100", {"dbe0988b03341961", "7da7e5324dbe0a07"}},
            {"Overlay 60", {"5f2b624e86d8a977", "e54d19217f25b3eb"}},
            {"SoftLight 100", {"ffdb970720db3de1", "7e040cf9c740c10f"}},
            {"SoftLight 60", {"37ddc8d615084488", "cf842d7bb6c4b00c"}},
            {"HardLight 100", {"6e1c32346982f54", "a96bcbb151a30466"}},
            {"HardLight 60", {"45d1eaeb8044210b", "1ebb22048228b7e5"}},
            {"VividLight 100", {"ea14ed68ec6469e5", "481451e49503bcf"}},
            {"VividLight 60", {"2347bd3c2685edb", "b1c62e0d84a00cff"}},
            {"LinearLight 100", {"6e3b5063b60b6491", "c7f85c805707e043"}},
            {"LinearLight 60", {"252cec3c3f9e3a68", "9bf61b415ffd64c2"}},
            {"PinLight 100", {"d90650206eb61a75", "28541b5fd1a86f5b"}},
            {"PinLight 60", {"651da391e2912af7", "8629175c47c69a49"}},
            {"HardMix 100", {"4b9f204117455998", "dbbc0c2433cf3336"}},
            {"HardMix 60", {"e9078c8ed0ae3d22", "c5ccce6a04f8250a"}},
            {"Difference 100", {"3d9bfa45a345c780", "c6766392760168ae"}},
            {"Difference 60", {"e1751dc0525b4d13", "9a5c0b6dffdf0f47"}},
            {"Exclusion 100", {"4938ee9c031d499e", "20a55c239e1a66c8"}},
            {"Exclusion 60", {"89838662b8ce901c", "8b2d489dbedc1f30"}},
            {"Substraction 100", {"ad3c7df6c1e1ea91", "b16c3db1dbe2dcb7"}},
            {"Substraction 60", {"557b153d31167c98", "37846cce517df08a"}},
            {"Divide 100", {"47627d7091e17d57", "2567910fb93caae5"}},
            {"Divide 60", {"11d7c00fbecf0e9b", "89776780331c5f4b"}},
            {"Hue 100", {"8b8e53d10e6f39d8", "70b107c1113282ca"}},
            {"Hue 60", {"57a75ce96909930c", "6894343aa41f0efa"}},
            {"Saturation 100", {"3c1d6c799d08da3c", "1eac762792e437da"}},
            {"Saturation 60", {"a0bf6bfa010e4ecc", "e1eddaa4bdc5e7be"}},
            {"Color 100", {"c94ec2d7c9980c80", "f5d263e2b153ae46"}},
            {"Color 60", {"1704b46e0ccf795d", "1ae7a8892ff19b57"}},
            {"Luminosity 100", {"40c86014409babf8", "4981b3c0cf4467e2"}},
            {"Luminosity 60", {"6b5594269392ca66", "a224d2495105fe5e"}},
        };
        for (const QString &mode : Fx::layerBlendNames())
            for (int opacity : {100, 60}) {
                // A mode with no recorded digests gets question marks, which no digest equals, so
                // it fails and prints what it drew.
                const QStringList d = digests.value(QStringLiteral("%1 %2").arg(mode).arg(opacity), {"?", "?"});
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2 %").arg(mode).arg(opacity)))
                    << mode << opacity << d.at(0) << d.at(1);
            }
    }

    // Every mode over a backdrop with see-through and clear parts, the picture reaching past
    // the page's edge, rendered and shown in a view: the pixels the modes have always given.
    void everyModeMixesAsBefore()
    {
        QFETCH(QString, mode);
        QFETCH(int, opacity);
        QFETCH(QString, rendered);
        QFETCH(QString, shown);
        addImage(modeFixture(200, 100, 1), QPointF(0, 0));
        // The picture spans x = 90 to 219 and so reaches 20 pixels past the right edge. Its seed
        // differs from the backdrop's, so the colours are unrelated.
        CImageObject *top = addImage(modeFixture(130, 70, 2), QPointF(90, 20));
        QVERIFY(top);
        top->setOtherParams(QStringLiteral("org_blendmode"), mode);
        top->setOpacity(opacity);
        const QString gotRendered = pixelDigest(m_page->renderPageImage(false, false));
        const QImage view = shownInView(m_page);
        // Checked before hashing, so that a window that never appeared is not reported as a wrong
        // digest.
        QVERIFY(!view.isNull());
        const QString gotShown = pixelDigest(view);
        // The message has the form of a row in the table above, which makes it easy to compare
        // with the recorded one.
        QVERIFY2(gotRendered == rendered && gotShown == shown,
                 qPrintable(QStringLiteral("digest {\"%1 %2\", {\"%3\", \"%4\"}},")
                                .arg(mode).arg(opacity).arg(gotRendered, gotShown)));
    }

    void bandedDrawMatchesOnePainter_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QRectF>("clip"); // empty: none
        QTest::addColumn<bool>("banded");
        // Most pixels opaque, with see-through runs between: what a photograph with soft
        // edges holds, and what the modes' tables serve.
        QTest::addColumn<bool>("mostlyOpaque");
        const QRectF none;
        // Source is in this list beside the blend modes: it replaces alpha as well, so a band that
        // draws a row too many or too few shows at once.
        const QList<QPair<const char *, QPainter::CompositionMode>> modes{
            {"SourceOver", QPainter::CompositionMode_SourceOver}, {"Source", QPainter::CompositionMode_Source},
            {"Multiply", QPainter::CompositionMode_Multiply},     {"Screen", QPainter::CompositionMode_Screen},
            {"Overlay", QPainter::CompositionMode_Overlay},       {"Darken", QPainter::CompositionMode_Darken},
            {"Lighten", QPainter::CompositionMode_Lighten},       {"ColorBurn", QPainter::CompositionMode_ColorBurn},
            {"HardLight", QPainter::CompositionMode_HardLight},   {"Exclusion", QPainter::CompositionMode_Exclusion},
            {"SoftLight", QPainter::CompositionMode_SoftLight},   {"Difference", QPainter::CompositionMode_Difference},
            {"ColorDodge", QPainter::CompositionMode_ColorDodge}, {"Plus", QPainter::CompositionMode_Plus}};
        // Each mode runs twice, over pixels of random alpha and over mostly opaque ones, because
        // the two can take different paths through the drawing.
        for (const auto &m : modes) {
            QTest::newRow(m.first) << int(m.second) << 1.0 << QPointF(0, 0) << none << true << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, mostly opaque").arg(QLatin1String(m.first))))
                << int(m.second) << 1.0 << QPointF(0, 0) << none << true << true;
        }
        // The negative offset starts the picture above the canvas, so the bands have to be cut
        // from its visible part.
        QTest::newRow("half opacity, offset into the canvas")
            << int(QPainter::CompositionMode_Multiply) << 0.5 << QPointF(37, -91) << none << true << true;
        // A clip on whole pixels can be handed to each band unchanged, so this case must still be
        // drawn in bands.
        QTest::newRow("whole-pixel clip") << int(QPainter::CompositionMode_Screen) << 1.0 << QPointF(5, 3)
                                          << QRectF(40, 70, 500, 333) << true << true;
        // Opaque rows of an odd width: the modes that mix pixels in pairs end on a single one.
        QTest::newRow("whole-pixel clip of an odd width") << int(QPainter::CompositionMode_Overlay) << 1.0
                                                          << QPointF(5, 3) << QRectF(40, 70, 501, 333) << true << true;
        // A view's tile: rows cut short of the formulas' eight-pixel steps, and narrower than one.
        for (const auto &m : modes)
            QTest::newRow(qPrintable(QStringLiteral("%1, a tile's edge").arg(QLatin1String(m.first))))
                << int(m.second) << 1.0 << QPointF(-13, -7) << QRectF(250, 60, 263, 256) << true << true;
        // Too narrow for even one step of eight, so each row is the remainder alone. The 263-wide
        // clip above is 32 such steps and 7 pixels more.
        QTest::newRow("rows of seven") << int(QPainter::CompositionMode_Difference) << 1.0 << QPointF(-13, -7)
                                       << QRectF(250, 60, 7, 256) << true << true;
        // A clip edge through the middle of a pixel, like a picture set half a pixel off, needs
        // the painter's own treatment. These rows expect the banded path to decline.
        QTest::newRow("half-pixel clip draws plainly") << int(QPainter::CompositionMode_Screen) << 1.0 << QPointF(0, 0)
                                                       << QRectF(40.5, 70, 500, 333) << false << false;
        QTest::newRow("half-pixel offset draws plainly")
            << int(QPainter::CompositionMode_SourceOver) << 1.0 << QPointF(0.5, 0) << none << false << false;
    }

    // Bands drawn by painters of their own give the very bytes one painter gives.
    void bandedDrawMatchesOnePainter()
    {
        QFETCH(int, mode);
        QFETCH(double, opacity);
        QFETCH(QPointF, offset);
        QFETCH(QRectF, clip);
        QFETCH(bool, banded);
        QFETCH(bool, mostlyOpaque);
        // Repeatable noise: the seed fixes both the random colours and where the see-through runs
        // fall, so both drawings start from the same pixels.
        const auto noisy = [&](int w, int h, quint32 seed) {
            QImage image(w, h, QImage::Format_ARGB32);
            QRandomGenerator random(seed);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Two rows in five hold see-through runs, every third of them wholly clear;
                    // the others are wholly opaque.
                    const int run = x / 7 + int(seed);
                    // In the mostly opaque pictures columns form runs of seven, and in two rows of
                    // five each eleventh run is see-through. The seed shifts the runs, so those of
                    // the canvas and of the picture do not line up.
                    const bool seeThrough = !mostlyOpaque || (y % 5 < 2 && run % 11 == 0);
                    const bool clear = mostlyOpaque && seeThrough && run % 3 == 0;
                    // Random bits serve as colour and alpha together; setting the top byte makes
                    // the pixel opaque.
                    image.setPixel(x, y, clear ? 0u : random.generate() | (seeThrough ? 0u : 0xff000000u));
                }
            // Filled as straight colour and then converted, because random bytes read as
            // premultiplied could hold colours brighter than their alpha allows.
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage canvas = noisy(720, 560, 1), picture = noisy(700, 540, 2);
        // Exactly the picture's size, so it is drawn without scaling.
        const QRectF target(offset, QSizeF(picture.size()));
        // Draws the scene once, in bands or by one painter, on a fresh copy of the canvas. Both
        // runs share the same painter state, which leaves the way of drawing as the only
        // difference.
        auto drawn = [&](bool inBands, bool *used) {
            QImage out = canvas.copy();
            QPainter painter(&out);
            // A shift already on the painter, which the banded path has to take over together with
            // clip, mode and opacity.
            painter.translate(2, 1);
            if (!clip.isEmpty())
                painter.setClipRect(clip);
            painter.setCompositionMode(QPainter::CompositionMode(mode));
            painter.setOpacity(opacity);
            *used = inBands && Fx::drawImageInBands(&painter, target, picture);
            // A declined banded draw must have left the canvas untouched, as the plain draw
            // follows on the same image.
            if (!*used)
                painter.drawImage(target, picture, QRectF(picture.rect()));
            return out;
        };
        bool used = false, plain = false;
        const QImage inBands = drawn(true, &used), whole = drawn(false, &plain);
        // Comparing the pictures alone would pass even if the banded path always declined, so
        // whether it ran is checked as well.
        QCOMPARE(used, banded);
        QVERIFY(inBands == whole);
    }

    // A pass-through group lets its multiply member see the layers below; a group of its
    // own first composes the member on clear pixels.
    void passThroughGroup()
    {
        // The square covers 0 to 39 both ways and the member 20 to 79 by 10 to 29, so they overlap
        // in columns 20 to 39 of rows 10 to 29.
        addImage(solidImage(40, 40, QColor(100, 150, 200)), QPointF(0, 0));
        CImageObject *member = addImage(solidImage(60, 20, QColor(200, 100, 50)), QPointF(20, 10));
        member->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        QVERIFY(m_page->groupObjects({member}));
        CVDRootObject *group = member->parentObject();
        QVERIFY(group && group->isGroup());
        group->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("PassThrough"));
        const QImage through = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        group->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("SourceOver"));
        const QImage own = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < through.height(); ++y)
            for (int x = 0; x < through.width(); ++x) {
                const bool coversOthers = x >= 20 && x < 40 && y >= 10 && y < 30;
                // Checks both directions: inside the overlap the two settings must differ, and
                // elsewhere they must not, since multiplying over clear pixels leaves the member's
                // own colour.
                QVERIFY2((through.pixel(x, y) != own.pixel(x, y)) == coversOthers,
                         qPrintable(QStringLiteral("%1,%2 %3 %4").arg(x).arg(y).arg(through.pixel(x, y), 0, 16).arg(own.pixel(x, y), 0, 16)));
            }
        QCOMPARE(own.pixelColor(30, 20), QColor(200, 100, 50));
        // Adding 127 before the whole-number division rounds to the nearest level, giving 78, 59
        // and 39.
        QCOMPARE(through.pixelColor(30, 20), QColor((100 * 200 + 127) / 255, (150 * 100 + 127) / 255, (200 * 50 + 127) / 255));
    }

    // Posterize splits the levels as layered files do: evenly, each showing its lowest
    // level's share of white, rounded down.
    void posterizeAsFilesDo_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // The level is in * levels / 256, rounded down: 85 * 3 gives 255 and level 0, 86 * 3 gives
        // 258 and level 1. The middle of three shows 255 / 2, cut to 127.
        QTest::newRow("3 levels: black up to a third") << 3 << 85 << 0;
        QTest::newRow("3 levels: the middle from a third") << 3 << 86 << 127;
        QTest::newRow("3 levels: the middle up to two thirds") << 3 << 170 << 127;
        QTest::newRow("3 levels: white from two thirds") << 3 << 171 << 255;
        // 60 * 13 / 256 is just over 3, and level 3 of the twelve steps is 3 * 255 / 12 = 63.75,
        // shown as 63.
        QTest::newRow("13 levels, rounded down") << 13 << 60 << 63;
        QTest::newRow("13 levels, white stays") << 13 << 255 << 255;
        QTest::newRow("2 levels, black stays") << 2 << 0 << 0;
    }

    void posterizeAsFilesDo()
    {
        QFETCH(int, levels);
        QFETCH(int, in);
        QFETCH(int, out);
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(qRgb(in, in, in));
        // Just the number of levels is set; a grey input lets one value stand for all three
        // channels.
        QVERIFY(CEffectLayerAdjuster::apply(withMember(CEffectLayerParams::EL_Posterize, "levels", levels), image));
        QCOMPARE(image.pixel(0, 0), qRgb(out, out, out));
    }

    // Hue and saturation without colourising, as the editors that write layered files draw it:
    // each row a master row and a few ranges (four bounds, then hue, saturation, lightness),
    // one colour in and the colour such an editor shows for it.
    void hueSaturationAsFilesDo_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        // Master greys almost all, a red-to-blue range gives saturation back, one over it takes
        // a little, a green range has the full amount.
        const QString regain = QStringLiteral(
            R"("param_data_0":[0,0,0,0,0,-97,0],"param_data_1":[207,239,351,37,32,93,0],)"
            R"("param_data_3":[267,315,343,27,-38,-83,0],"param_data_4":[279,46,107,147,0,-61,0],)"
            R"("param_data_6":[82,133,151,171,0,100,0])");
        // The bounds are degrees on the colour circle and may pass through 0, as 207 to 37 does in
        // the second row. This blue has a hue near 248, between the inner bounds 239 and 351.
        QTest::newRow("range gives back what the master took") << regain << qRgb(20, 0, 157) << qRgb(88, 45, 111);
        QTest::newRow("overlapping ranges add their gains") << regain << qRgb(255, 98, 187) << qRgb(206, 146, 186);
        // This colour's hue is near 87 degrees, barely past the green range's first bound of 82
        // and far from the second at 133, so it tests the part where the range is just setting in.
        QTest::newRow("full saturation inside a ramp") << regain << qRgb(137, 246, 0) << qRgb(128, 167, 79);
        // A range darkens and turns reds, the master lightens after it.
        const QString shade = QStringLiteral(
            R"("param_data_0":[0,0,0,0,66,0,28],"param_data_1":[262,322,40,133,180,0,-59],)"
            R"("param_data_2":[15,45,75,105,16,0,100],"param_data_6":[255,285,315,67,26,0,46])");
        // The hue is about 1 degree, inside the first range, whose inner bounds 322 and 40 lie on
        // either side of zero. Applying the master's lightening first would give another colour.
        QTest::newRow("range lightness before the master's") << shade << qRgb(255, 13, 8) << qRgb(123, 77, 199);
        // A range's darkening leaves a colour's grey floor where it is.
        const QString floor = QStringLiteral(
            R"("param_data_0":[0,0,0,0,-27,0,10],"param_data_4":[135,165,195,225,-17,20,-91])");
        // Hues near 190 and 167 both lie between the inner bounds 165 and 195, so the two rows get
        // the same range in full and differ only in how much colour there is to darken.
        QTest::newRow("darkening a saturated colour") << floor << qRgb(0, 206, 247) << qRgb(22, 47, 33);
        QTest::newRow("darkening a pale colour") << floor << qRgb(240, 254, 251) << qRgb(241, 242, 241);
        // The master alone: a near grey's hue comes from its levels after the master darkened it.
        const QString master = QStringLiteral(R"("param_data_0":[0,0,0,0,122,100,-37])");
        // The channels of this grey are 5 levels apart at most, so a change of one level from
        // rounding moves its hue by many degrees. The order of darkening and reading the hue
        // therefore decides the result.
        QTest::newRow("master on a near grey") << master << qRgb(145, 143, 148) << qRgb(183, 128, 0);
        QTest::newRow("master on a colour") << master << qRgb(70, 8, 255) << qRgb(166, 47, 0);
        QTest::newRow("master on a dark colour") << master << qRgb(76, 48, 41) << qRgb(0, 74, 16);
    }

    void hueSaturationAsFilesDo()
    {
        QFETCH(QString, rows);
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        // Within 3 levels a channel: the editors' own rounding differs a little from ours.
        constexpr int kTolerance = 3;
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(in);
        // The ranges are pasted in as ready JSON members, so each row of data must be a
        // comma-separated list without braces.
        const QString json = QStringLiteral(R"({"effecttype":%1,"colorize":false,%2})")
                                 .arg(int(CEffectLayerParams::EL_HslAdjust))
                                 .arg(rows);
        QVERIFY(CEffectLayerAdjuster::apply(json, image));
        const QRgb got = image.pixel(0, 0);
        const QString seen = QStringLiteral("got %1,%2,%3").arg(qRed(got)).arg(qGreen(got)).arg(qBlue(got));
        // Each channel is held to the tolerance by itself, so an error in one cannot be evened out
        // by another.
        QVERIFY2(qAbs(qRed(got) - qRed(out)) <= kTolerance && qAbs(qGreen(got) - qGreen(out)) <= kTolerance
                     && qAbs(qBlue(got) - qBlue(out)) <= kTolerance,
                 qPrintable(seen));
    }

    // The newer brightness and contrast of files keeps black and white and bends the tones
    // between: a grey in, and the grey an editor that writes such files shows for it.
    void brightnessContrastAsFilesDo_data()
    {
        QTest::addColumn<int>("bright");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        // The first three rows follow one curve through shadows, middle and light: 32 gains 55
        // levels, 104 gains 115 and 176 gains 75. A plain shift by a fixed amount could not meet
        // all three.
        QTest::newRow("much brighter, flatter: shadows") << 150 << -21 << 32 << 87;
        QTest::newRow("much brighter, flatter: middle") << 150 << -21 << 104 << 219;
        QTest::newRow("much brighter, flatter: light") << 150 << -21 << 176 << 251;
        // With brightness at -95 a plain subtraction would push 8 far below zero; the expected 6
        // shows that the curve is held at its dark end.
        QTest::newRow("darker, flatter: black stays near black") << -95 << -50 << 8 << 6;
        QTest::newRow("darker, flatter: shadows") << -95 << -50 << 56 << 40;
        QTest::newRow("darker, flatter: middle") << -95 << -50 << 104 << 69;
        QTest::newRow("brighter, steeper: middle") << 23 << 70 << 128 << 157;
        QTest::newRow("darker, steeper: shadows") << -31 << 47 << 56 << 36;
    }

    void brightnessContrastAsFilesDo()
    {
        QFETCH(int, bright);
        QFETCH(int, contrast);
        QFETCH(int, in);
        QFETCH(int, out);
        // Within 15 levels: the curves are fitted to what such editors show, well inside the
        // tenth of the range by which a page is held to differ from its file's picture.
        constexpr int kTolerance = 15;
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(qRgb(in, in, in));
        // The formula member picks the newer curve by name, so the test does not depend on which
        // formula is the default.
        const QString json = QStringLiteral(R"({"effecttype":%1,"bright":%2,"contrast":%3,"formula":%4})")
                                 .arg(int(CEffectLayerParams::EL_BrightContrast))
                                 .arg(bright)
                                 .arg(contrast)
                                 .arg(int(CELBrightContrastParams::FileCurrentFormula));
        QVERIFY(CEffectLayerAdjuster::apply(json, image));
        // The input is grey, so a single channel stands for the pixel.
        const int got = qGreen(image.pixel(0, 0));
        QVERIFY2(qAbs(got - out) <= kTolerance, qPrintable(QStringLiteral("got %1").arg(got)));
    }

    // A photo filter as the editors that write layered files draw it: the filter's colour
    // multiplied into the light, its luminance kept where asked; one colour in and the colour
    // such an editor shows for it.
    void photoFilterAsFilesDo_data()
    {
        QTest::addColumn<QColor>("filter");
        QTest::addColumn<int>("density");
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<QRgb>("out");
        QTest::newRow("warm filter on a pale grey, luminosity kept")
            << QColor(236, 138, 0) << 25 << qRgb(216, 205, 204) << qRgb(230, 207, 200);
    }

    void photoFilterAsFilesDo()
    {
        QFETCH(QColor, filter);
        QFETCH(int, density);
        QFETCH(QRgb, in);
        QFETCH(QRgb, out);
        // Within 8 levels: the colour such an editor showed came through other adjustments
        // first, whose rounding differs a little from ours.
        constexpr int kTolerance = 8;
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(in);
        // The colour is written as alpha, red, green, blue in hexadecimal. The density stays a
        // plain number, without quotes, for the parser to read as one.
        const QString json = QStringLiteral(R"({"effecttype":%1,"color":"%2","density":%3,"preserve_luminosity":true})")
                                 .arg(int(CEffectLayerParams::EL_PhotoFilter))
                                 .arg(filter.name(QColor::HexArgb))
                                 .arg(density);
        QVERIFY(CEffectLayerAdjuster::apply(json, image));
        const QRgb got = image.pixel(0, 0);
        const QString seen = QStringLiteral("got %1,%2,%3").arg(qRed(got)).arg(qGreen(got)).arg(qBlue(got));
        // The pale grey turns warm: red goes up by 14 and blue down by 4 although the filter has
        // no blue at all, which is the kept luminosity at work.
        QVERIFY2(qAbs(qRed(got) - qRed(out)) <= kTolerance && qAbs(qGreen(got) - qGreen(out)) <= kTolerance
                     && qAbs(qBlue(got) - qBlue(out)) <= kTolerance,
                 qPrintable(seen));
    }

    // A file's colourising hue runs from -180 to 180: a negative one turns the other way round.
    void colouriseTakesNegativeHues()
    {
        // Tints the gradient at one hue. A refused effect comes back as a null image, so the check
        // for null below tells a failure from a picture.
        const auto colourised = [](int hue) {
            QImage image = gradientFixture();
            const QString json = QStringLiteral(R"({"effecttype":%1,"colorize":true,"param_data_colorize":[0,0,0,0,%2,45,14]})")
                                     .arg(int(CEffectLayerParams::EL_HslAdjust))
                                     .arg(hue);
            return CEffectLayerAdjuster::apply(json, image) ? image : QImage();
        };
        const QImage negative = colourised(-118);
        QVERIFY(!negative.isNull());
        // -118 and 242 are the same angle, 360 degrees apart, so the pictures must be equal to the
        // bit.
        QCOMPARE(negative, colourised(242));
        // Guards against a negative hue being cut to 0, and against the hue being ignored
        // altogether, when the comparison above would pass as well.
        QVERIFY(negative != colourised(0));
    }

    void furtherKinds_data()
    {
        QTest::addColumn<QString>("json");
        // The outcomes are words that furtherKinds turns into checks. A word it does not know
        // would check just that the effect applied and kept alpha, so new ones need a branch
        // there.
        QTest::addColumn<QString>("expect");
        using P = CEffectLayerParams;
        QTest::newRow("posterize 4") << withMember(P::EL_Posterize, "levels", 4) << "four values";
        QTest::newRow("threshold 128") << withMember(P::EL_Threshold, "level", 128) << "split at 128";
        // A gamma of 1 with the other exposure members at their defaults must leave the picture
        // bit for bit as it was, without rounding.
        QTest::newRow("exposure neutral") << withMember(P::EL_Exposure, "gamma", 1) << "identical";
        QTest::newRow("vibrance 0") << withMember(P::EL_Saturation, "vibrance", 0) << "identical";
        QTest::newRow("selective colour zero") << withMember(P::EL_SelectiveColor, "method", 0) << "identical";
        QTest::newRow("black and white") << withMember(P::EL_BlackWhite, "tint", false) << "grey";
        QTest::newRow("exposure +1") << withMember(P::EL_Exposure, "exposure", 1) << "brighter";
        QTest::newRow("vibrance 80") << withMember(P::EL_Saturation, "vibrance", 80) << "changed";
        QTest::newRow("selective colour reds") << QStringLiteral(
            R"({"effecttype":1014,"method":1,"colors":[{"c":-50,"m":20,"y":0,"k":10}]})") << "changed";
        // The text breaks off in the middle of the object, so it does not parse and nothing may be
        // applied.
        QTest::newRow("not json") << QStringLiteral("{\"effecttype\":1010,") << "no change";
        // Text where a number belongs is not an error: the effect still runs, with the level at
        // its default of 128.
        QTest::newRow("wrong member types") << QStringLiteral(R"({"effecttype":1011,"level":"high"})")
                                            << "split at 128";
    }

    void furtherKinds()
    {
        QFETCH(QString, json);
        QFETCH(QString, expect);
        const QImage before = gradientFixture();
        QImage image = before;
        const bool applied = CEffectLayerAdjuster::apply(json, image);
        // A refused effect must report it and leave the picture as it was. The test returns here
        // because the checks below are about applied effects.
        if (expect == "no change") {
            QVERIFY(!applied);
            QCOMPARE(image, before);
            return;
        }
        QVERIFY(applied);
        if (expect == "identical")
            QCOMPARE(image, before);
        if (expect == "changed")
            QVERIFY(image != before);
        // The levels seen in each channel, for the outcomes that concern the whole picture and not
        // one pixel.
        QSet<int> values[3];
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y), q = before.pixel(x, y);
                // These kinds work on colour and must not touch alpha, so it is checked for each
                // outcome that gets this far.
                QCOMPARE(qAlpha(p), qAlpha(q));
                values[0].insert(qRed(p));
                values[1].insert(qGreen(p));
                values[2].insert(qBlue(p));
                // The split goes by the brightness of the pixel as it was before, with 128 itself
                // on the white side.
                if (expect == "split at 128")
                    QCOMPARE(qRed(p), Fx::thresholdLuma(q) < 128 ? 0 : 255);
                if (expect == "grey")
                    QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
                // Equality is allowed because black cannot get brighter by exposure and white is
                // already at the limit.
                if (expect == "brighter")
                    QVERIFY(qRed(p) >= qRed(q) && qGreen(p) >= qGreen(q));
            }
        // The gradient meets each of the 256 levels in each channel, so four levels asked for must
        // all turn up, and no fifth.
        if (expect == "four values")
            for (const QSet<int> &channel : values)
                QCOMPARE(channel.size(), 4);
        // Both sides must occur; a picture gone wholly black or white would not be a split.
        if (expect == "split at 128")
            QCOMPARE(values[0], (QSet<int>{0, 255}));
    }

    void maskedFillMatchesOneMaskedPicture_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("rotate");
        // The first rows lay the mask on whole pixels without scaling, the next scales and shifts
        // it by half a pixel, and the last turns it by 15 degrees, so both direct copying and
        // resampling are covered.
        QTest::newRow("over the whole page") << QRectF(0, 0, 300, 200) << 0.0;
        QTest::newRow("whole pixels in") << QRectF(37, 11, 300, 200) << 0.0;
        QTest::newRow("scaled, half a pixel in") << QRectF(10.5, 20, 520, 410) << 0.0;
        QTest::newRow("turned") << QRectF(60, 40, 300, 200) << 15.0;
    }

    // A fill layer's mask, laid band by band on a large page, leaves the very bytes that
    // masking its whole picture at once and drawing it over the rest leaves.
    void maskedFillMatchesOneMaskedPicture()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, rotate);
        const QSize page(700, 500);
        // The page is enlarged before anything is added, so that the fill covers the whole of it
        // and there is enough height for several bands.
        m_page->setPageSize(QSizeF(page));
        QVERIFY(addImage(patternImage(page.width(), page.height()), QPointF(0, 0)));
        CEffectLayerObject *fill = addLayer(CEffectLayerParams::EL_PureColor);
        QVERIFY(fill);
        QImage mask(300, 200, QImage::Format_Grayscale8);
        // The mask is the mean of a ramp to the right and one downwards: at (150, 100) both are
        // 127 and so is the mask. A shift in either direction therefore changes the picture.
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                mask.scanLine(y)[x] = uchar((x * 255 / mask.width() + y * 255 / mask.height()) / 2);
        QVERIFY(fill->addMaskImage(mask, true, false, rect, rotate, true, false));
        const QImage masked = m_page->renderPageImage(false, true);
        // The wanted picture is put together by hand from two renders: the page without the fill,
        // and the fill without its mask.
        fill->setVisible(false, false);
        QImage want = m_page->renderPageImage(false, true);
        fill->setVisible(true, false);
        // maskState returns a copy, so a change takes effect once it is set back.
        CBaseObject::MaskState off = fill->maskState();
        off.enabled = false;
        fill->setMaskState(off);
        QImage picture = m_page->renderPageImage(false, true);
        off.enabled = true;
        // The mask is switched on again before CLayerMask::apply reads it from the layer; left
        // off, the picture would stay unmasked.
        fill->setMaskState(off);
        // The unmasked fill covers the page: its picture is the fill alone.
        CLayerMask::apply(fill, picture, QTransform());
        // The painter is a temporary that ends with this statement, so the image is finished when
        // it is compared.
        QPainter(&want).drawImage(0, 0, picture);
        QCOMPARE(masked.size(), page);
        QVERIFY(masked == want);
    }

    void maskedFillScaledDownAsItsMaskedPicture_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("drawn again") << "none";
        QTest::newRow("mask painted") << "mask painted";
        QTest::newRow("mask moved") << "mask moved";
        QTest::newRow("fill recoloured") << "recoloured";
        QTest::newRow("zoomed in to a third") << "zoom";
    }

    // Scaled down, a masked fill shows as its masked picture drawn at that scale, also when
    // drawn again after its mask, its colour or the scale changed.
    void maskedFillScaledDownAsItsMaskedPicture()
    {
        QFETCH(QString, change);
        // Both sizes divide by 4 and by 3, so the reduced pages, 240 x 120 and 320 x 160, have
        // whole pixels and an exact scale.
        const QSize page(960, 480);
        m_page->setPageSize(QSizeF(page));
        QVERIFY(addImage(patternImage(page.width(), page.height()), QPointF(0, 0)));
        const auto shown = [&](int shrink) {
            return m_page->renderPageImage(page / shrink, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        // The page at both scales before the fill exists, as the ground on which expected lays the
        // masked fill.
        const QMap<int, QImage> under{{4, shown(4)}, {3, shown(3)}};
        CEffectLayerObject *fill = addLayer(CEffectLayerParams::EL_PureColor);
        QVERIFY(fill);
        const auto setColour = [&](const QColor &c) {
            CELPureColorParams params;
            params.color = c;
            fill->setEffectParamsJson(params.toJson());
        };
        // Unmasked, the fill covers the page: its picture is the fill alone.
        setColour(QColor(30, 160, 90));
        // Taken before the mask is added, since afterwards the fill could not be rendered bare
        // without changing the state under test.
        const QImage recoloured = m_page->renderPageImage(false, true);
        setColour(QColor(200, 60, 40));
        QImage unmasked = m_page->renderPageImage(false, true);
        QImage mask(300, 200, QImage::Format_Grayscale8);
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                mask.scanLine(y)[x] = uchar((x * 255 / mask.width() + y * 255 / mask.height()) / 2);
        QVERIFY(fill->addMaskImage(mask, true, false, QRectF(37, 11, 300, 200), 0, false, false));
        // Worked out apart from the layer's drawing, which is left as it is.
        const auto expected = [&](int shrink) {
            // A copy, so that masking it leaves the unmasked picture for the next call.
            QImage picture = unmasked;
            CLayerMask::apply(fill, picture, QTransform());
            QImage want = under.value(shrink);
            QPainter painter(&want);
            // The smoothing is part of the expected result: with other hints the reduced pixels
            // would not be equal to the bit.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.scale(1.0 / shrink, 1.0 / shrink);
            painter.drawImage(0, 0, picture);
            return want;
        };
        const QImage before = shown(4);
        // Checked before the change as well, so that a failure further down belongs to the drawing
        // after it.
        QVERIFY(before == expected(4));
        int shrink = 4;
        CBaseObject::MaskState state = fill->maskState();
        if (change == QLatin1String("mask painted")) {
            // Inverting swaps shown and hidden parts without changing the mask's size or place, so
            // nothing but its content can tell the layer to draw anew.
            state.image.invertPixels();
            fill->setMaskState(state);
        } else if (change == QLatin1String("mask moved")) {
            state.rect.translate(64, 42);
            fill->setMaskState(state);
        } else if (change == QLatin1String("recoloured")) {
            setColour(QColor(30, 160, 90));
            // The reference follows the new colour with the picture rendered earlier; expected
            // reads this variable by reference.
            unmasked = recoloured;
        } else if (change == QLatin1String("zoom")) {
            shrink = 3;
        }
        const QImage got = shown(shrink);
        QVERIFY(got == expected(shrink));
        // Each change shows: a picture kept from before it would be seen.
        QVERIFY(shrink != 4 || (change == QLatin1String("none")) == (got == before));
    }

    // A mask hides what is black in it, on every kind: here a group and a plain object.
    void masksOnEveryKind()
    {
        CImageObject *left = addImage(solidImage(40, 40, QColor(200, 30, 30)), QPointF(0, 0));
        CImageObject *right = addImage(solidImage(40, 40, QColor(30, 200, 30)), QPointF(60, 0));
        QVERIFY(m_page->groupObjects({left, right}));
        CVDRootObject *group = left->parentObject();
        QVERIFY(group);
        // Asking for a mask that was never added gives null.
        QCOMPARE(group->getMaskItem(0), static_cast<CMaskItem *>(nullptr));
        // Black on the left half of each member, white on the right.
        QImage mask(100, 40, QImage::Format_ARGB32);
        // Columns 0 to 19 and 60 to 79 are black, the left halves of members that start at 0 and
        // at 60.
        for (int x = 0; x < mask.width(); ++x)
            for (int y = 0; y < mask.height(); ++y)
                mask.setPixel(x, y, (x % 60) < 20 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        QVERIFY(group->addMaskImage(mask, true, false, QRectF(0, 0, 100, 40), 0, false, false));
        CMaskItem *item = group->getMaskItem(0);
        QVERIFY(item && item->object && item->enabled && !item->inverted);
        // The mask came in as a colour picture and is kept as 8-bit grey.
        QCOMPARE(item->object->getImage().format(), QImage::Format_Grayscale8);

        auto shown = [this](QPoint at) { return m_page->renderPageImage(false, false).pixelColor(at).alpha(); };
        QCOMPARE(shown({10, 20}), 0);
        QCOMPARE(shown({30, 20}), 255);
        QCOMPARE(shown({70, 20}), 0);
        QCOMPARE(shown({90, 20}), 255);
        // Adding a mask again replaces the first. This one is inverted, so the same two points
        // change places.
        QVERIFY(group->addMaskImage(mask, true, true, QRectF(0, 0, 100, 40), 0, false, false));
        QCOMPARE(shown({10, 20}), 255);
        QCOMPARE(shown({30, 20}), 0);
        // A mask that is switched off hides nothing but stays on the group.
        QVERIFY(group->addMaskImage(mask, false, false, QRectF(0, 0, 100, 40), 0, false, false));
        QCOMPARE(shown({10, 20}), 255);
        QCOMPARE(shown({30, 20}), 255);

        // Refused beyond the picture limits; the mask before stays.
        QVERIFY(!group->addMaskImage(QImage(40000, 1, QImage::Format_Grayscale8), true, false, QRectF(), 0, false,
                                     false));
        // The mask that is left is the one switched off just before. Had the refused call, which
        // asks for an enabled mask, put anything in its place, this would show.
        QVERIFY(group->getMaskItem(0) && !group->getMaskItem(0)->enabled);

        // A view shows what the render shows.
        QVERIFY(group->addMaskImage(mask, true, false, QRectF(0, 0, 100, 40), 0, false, false));
        // A white page background makes the comparison fair: a window has no transparency of its
        // own to show, so both pictures have to be opaque.
        CPageBgProp bg;
        bg.setFillType(CPageBgProp::FillColor);
        bg.setFillEnable(true);
        bg.setColor(Qt::white);
        m_page->setBackground(&bg, true);
        const QImage inView = shownInView(m_page);
        QVERIFY(!inView.isNull());
        QVERIFY(withinOne(inView, m_page->renderPageImage(true, false)));
    }

    void maskFollowsOnlyWhenLinked_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("unlinked stays") << false;
        QTest::newRow("linked follows") << true;
    }

    void maskFollowsOnlyWhenLinked()
    {
        QFETCH(bool, linked);
        CVDRootObject *text = m_framework->createObject(7, 0, true, m_page);
        QVERIFY(text);
        CPageBgProp &fill = text->getFillProp();
        fill.setFillType(CPageBgProp::FillColor);
        fill.setFillEnable(true);
        fill.setColor(QColor(20, 20, 160));
        text->setClientRect(QRectF(0, 0, 40, 40));
        QVERIFY(m_page->addObject(text, QPointF(10, 10), false, false));
        // All black, so it hides whatever it covers and where it lies is all that matters.
        QImage mask(20, 40, QImage::Format_Grayscale8);
        mask.fill(0);
        // Linked: the object's own left half; unlinked: the same place on the page.
        QVERIFY(text->addMaskImage(mask, true, false, linked ? QRectF(0, 0, 20, 40) : QRectF(10, 10, 20, 40), 0,
                                   linked, false));
        auto alphaAt = [this](int x) { return m_page->renderPageImage(false, false).pixelColor(x, 30).alpha(); };
        // The object covers columns 10 to 49 and the mask 10 to 29, so 15 is hidden and 40 is
        // shown whether the mask is linked or not.
        QCOMPARE(alphaAt(15), 0);
        QCOMPARE(alphaAt(40), 255);
        text->setPos(QPointF(30, 10), false);
        // The object now covers 30 to 69. A linked mask has moved to 30 to 49 and hides 35; an
        // unlinked one still lies at 10 to 29 and no longer touches the object.
        QCOMPARE(alphaAt(35), linked ? 0 : 255);
        QCOMPARE(alphaAt(15), 0); // uncovered, or masked
        QCOMPARE(alphaAt(60), 255);
    }

    // A group's mask goes along when the group is copied, and comes back with an undone delete.
    void maskSurvivesCopyAndDeleteUndo()
    {
        CImageObject *member = addImage(solidImage(40, 40, QColor(200, 30, 30)), QPointF(0, 0));
        QVERIFY(m_page->groupObjects({member}));
        CVDRootObject *group = member->parentObject();
        QImage mask(20, 40, QImage::Format_Grayscale8);
        mask.fill(0);
        QVERIFY(group->addMaskImage(mask, true, false, QRectF(0, 0, 20, 40), 0, true, false));
        // Kept to compare with the page after the undone delete, which must come back to the bit.
        const QImage masked = m_page->renderPageImage(false, false);
        QCOMPARE(masked.pixelColor(10, 20).alpha(), 0);
        QCOMPARE(masked.pixelColor(30, 20).alpha(), 255);

        m_framework->copy({group});
        QList<CVDRootObject *> pasted;
        QVERIFY(m_framework->pasteObjects(m_page, QPoint(100, 20), pasted));
        QCOMPARE(pasted.size(), 1);
        CMaskItem *copied = pasted.first()->getMaskItem(0);
        QVERIFY(copied && copied->enabled && !copied->inverted);
        QCOMPARE(copied->object->getImage().size(), mask.size());
        // The pasted copy is taken away again, without an undo step, so the delete below is the
        // step that undo takes back and the final render holds the group alone.
        m_page->deleteObject(pasted.first(), false);

        QVERIFY(m_page->deleteObject(group, true));
        QCOMPARE(m_page->renderPageImage(false, false).pixelColor(30, 20).alpha(), 0);
        CUndoRedo::GetInstance()->undo();
        // The very same object is back on the page, not a rebuilt one, so pointers held elsewhere
        // remain good.
        QVERIFY(m_page->getObjects().contains(group));
        QVERIFY(group->getMaskItem(0));
        QCOMPARE(m_page->renderPageImage(false, false), masked);
    }

    // An invert layer clipped to a half-transparent picture inverts that picture's own
    // colours, not the picture seen through it; masks and clipping survive save and load.
    void clippedAdjustmentChangesOnlyItsBase()
    {
        QTemporaryDir dir;
        addImage(solidImage(80, 80, QColor(100, 150, 200)), QPointF(0, 0));
        QImage half(40, 40, QImage::Format_ARGB32);
        half.fill(qRgba(200, 100, 50, 128));
        CImageObject *base = addImage(half, QPointF(20, 20));
        CEffectLayerObject *layer = addLayer(CEffectLayerParams::EL_Reverse);
        // Clips the layer to the object directly beneath it, here the half-transparent picture,
        // and away from the opaque one at the bottom.
        layer->setOtherParams(QStringLiteral("clipmask_enable"), true);
        const QImage clipped = m_page->renderPageImage(false, false);

        layer->setVisible(false, false);
        QImage invertedHalf(40, 40, QImage::Format_ARGB32);
        // The reference is made by hand: 255 minus 200, 100 and 50, with the alpha of 128 kept.
        // Shown in place of the base it must look like the clipped layer.
        invertedHalf.fill(qRgba(55, 155, 205, 128));
        addImage(invertedHalf, QPointF(20, 20));
        base->setVisible(false, false);
        QVERIFY(withinOne(clipped, m_page->renderPageImage(false, false)));
        // The hand-made picture was added last, so it is the last in the list. It goes before the
        // saving part, which needs just the three objects under test.
        m_page->deleteObject(m_page->getObjects().last(), false);
        base->setVisible(true, false);
        layer->setVisible(true, false);

        QImage mask(80, 80, QImage::Format_Grayscale8);
        mask.fill(0);
        CVDRootObject *bottom = m_page->getObjects().first();
        // Two masks on different kinds: the bottom picture loses its first 20 columns and the
        // clipped layer has no effect on the left quarter of its base.
        QVERIFY(bottom->addMaskImage(mask.copy(0, 0, 20, 80), true, false, QRectF(0, 0, 20, 80), 0, false, false));
        QVERIFY(layer->addMaskImage(mask.copy(0, 0, 10, 40), true, false, QRectF(20, 20, 10, 40), 0, false, false));
        const QImage before = m_page->renderPageImage(true, false);
        // Shows that the mask works before saving; otherwise a lost mask could go unnoticed in the
        // comparison after loading.
        QCOMPARE(before.pixelColor(10, 10).alpha(), 0);
        const QString path = dir.filePath(QStringLiteral("masks.pvd"));
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        // Exact equality covers the pixels, both masks and the clipping in one check.
        QCOMPARE(loaded->getCurrentPage()->renderPageImage(true, false), before);
    }

    // An unclipped layer over see-through content swaps that content for its adjusted form:
    // alpha kept, not mixed with its unadjusted self; over a filled page alike in the view.
    void unclippedLayerOverSeeThroughContent()
    {
        QImage half(40, 40, QImage::Format_ARGB32);
        half.fill(qRgba(200, 100, 50, 128));
        addImage(half, QPointF(20, 20));
        addLayer(CEffectLayerParams::EL_Reverse);
        const QColor shown = m_page->renderPageImage(false, false).pixelColor(30, 30);
        // The inverse of (200, 100, 50) at the alpha it had. Laid over the unadjusted picture
        // instead, the result would be more opaque than 128 and tinted with the old colours.
        QVERIFY2(qAbs(shown.alpha() - 128) <= 1 && qAbs(shown.red() - 55) <= 2 && qAbs(shown.green() - 155) <= 2
                     && qAbs(shown.blue() - 205) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(shown.name(QColor::HexArgb)).arg(shown.alpha())));
        // Where the page is clear the layer must leave it clear.
        QCOMPARE(m_page->renderPageImage(false, false).pixelColor(5, 5).alpha(), 0);

        CPageBgProp bg;
        bg.setFillType(CPageBgProp::FillColor);
        bg.setFillEnable(true);
        bg.setColor(Qt::white);
        m_page->setBackground(&bg, true);
        const QImage render = m_page->renderPageImage(true, false);
        // White under the inverted half: (55, 155, 205) over white at alpha 128.
        const QColor over = render.pixelColor(30, 30);
        // At alpha 128 about half of each side is taken: 55 and 255 give 155, 155 and 255 give
        // 205, 205 and 255 give 230. White itself is not inverted, as the background is not part
        // of the content.
        QVERIFY2(qAbs(over.red() - 155) <= 2 && qAbs(over.green() - 205) <= 2 && qAbs(over.blue() - 230) <= 2,
                 qPrintable(over.name()));
        QCOMPARE(render.pixelColor(5, 5), QColor(Qt::white));
        const QImage inView = shownInView(m_page);
        QVERIFY(!inView.isNull());
        QVERIFY(withinOne(inView, render));
    }

    // A group with its own buffer takes its opacity once, for the whole: members that
    // overlap inside it do not show through each other; the view agrees.
    void groupOpacityAppliesOnce()
    {
        CImageObject *red = addImage(solidImage(40, 40, QColor(255, 0, 0)), QPointF(0, 0));
        CImageObject *blue = addImage(solidImage(40, 40, QColor(0, 0, 255)), QPointF(20, 0));
        QVERIFY(m_page->groupObjects({red, blue}));
        CVDRootObject *group = red->parentObject();
        QVERIFY(group);
        // This mode gives the group a buffer in which the members are composed first, at full
        // strength.
        group->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("SourceOver"));
        group->setOpacity(50);
        const QImage render = m_page->renderPageImage(false, false);
        const QColor overlap = render.pixelColor(30, 20);
        // In the overlap blue hides red inside the buffer, so half opacity gives pure blue at
        // alpha 128. Opacity applied to each member would let red through and bring the alpha near
        // 191.
        QVERIFY2(qAbs(overlap.alpha() - 128) <= 1 && overlap.red() == 0 && overlap.blue() == 255,
                 qPrintable(overlap.name(QColor::HexArgb)));
        QVERIFY(qAbs(render.pixelColor(10, 20).alpha() - 128) <= 1);

        CPageBgProp bg;
        bg.setFillType(CPageBgProp::FillColor);
        bg.setFillEnable(true);
        bg.setColor(Qt::white);
        m_page->setBackground(&bg, true);
        const QImage inView = shownInView(m_page);
        QVERIFY(!inView.isNull());
        QVERIFY(withinOne(inView, m_page->renderPageImage(true, false)));
    }

    // A pass-through group below full opacity fades its members' picture as one: overlapping
    // members do not show through each other, a multiply member still darkens what lies
    // below, and the result sits between the page without the group and with it at full
    // opacity; the view agrees.
    void passThroughGroupOpacityFadesTheWhole()
    {
        CPageBgProp bg;
        bg.setFillType(CPageBgProp::FillColor);
        bg.setFillEnable(true);
        bg.setColor(Qt::white);
        m_page->setBackground(&bg, true);
        addImage(solidImage(20, 60, QColor(255, 255, 0)), QPointF(100, 0));
        CImageObject *red = addImage(solidImage(40, 40, QColor(255, 0, 0)), QPointF(0, 0));
        CImageObject *blue = addImage(solidImage(40, 40, QColor(0, 0, 255)), QPointF(20, 0));
        CImageObject *cyan = addImage(solidImage(40, 20, QColor(0, 255, 255)), QPointF(90, 20));
        cyan->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        QVERIFY(m_page->groupObjects({red, blue, cyan}));
        CVDRootObject *group = red->parentObject();
        QVERIFY(group && group->isGroup());
        // A new group has no blend mode stored, and that is the state under test: the next line
        // shows it passing its multiply member through.
        QVERIFY(group->getOtherParams(QStringLiteral("org_blendmode")).toString().isEmpty());
        // Cyan multiplied onto yellow leaves green alone, which proves that the member reaches the
        // picture below the group.
        QCOMPARE(m_page->renderPageImage(true, false).pixelColor(105, 25), QColor(0, 255, 0));
        group->setOpacity(50);
        const QImage render = m_page->renderPageImage(true, false);
        auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1;
        };
        const QColor overlap = render.pixelColor(30, 20);
        // Half blue over white. Were each member faded by itself, red would show through the blue
        // and lower the green and blue of this pixel.
        QVERIFY2(near(overlap, QColor(127, 127, 255)), qPrintable(overlap.name()));
        QVERIFY(near(render.pixelColor(10, 20), QColor(255, 127, 127)));
        const QColor darkened = render.pixelColor(105, 25);
        // Halfway between the yellow without the group and the green it makes at full opacity.
        QVERIFY2(near(darkened, QColor(127, 255, 0)), qPrintable(darkened.name()));
        // Here the cyan member multiplies onto the white background, which gives cyan, and half of
        // that over white is (127, 255, 255).
        QVERIFY(near(render.pixelColor(95, 25), QColor(127, 255, 255)));
        const QImage inView = shownInView(m_page);
        QVERIFY(!inView.isNull());
        QVERIFY(withinOne(inView, render));
        group->setOpacity(100);
        // Back at full opacity the blue must be exact, so no fading from before may linger.
        QCOMPARE(m_page->renderPageImage(true, false).pixelColor(30, 20), QColor(0, 0, 255));
        QVERIFY(withinOne(shownInView(m_page), m_page->renderPageImage(true, false)));
    }

    // A masked base with a blend mode and a clipped picture above it shows its mask, its
    // clipping and its blend together in the view, as the render does.
    void maskedClippingBaseInTheView()
    {
        addImage(solidImage(100, 60, QColor(100, 150, 200)), QPointF(0, 0));
        CImageObject *base = addImage(solidImage(60, 40, QColor(200, 200, 200)), QPointF(20, 10));
        CImageObject *clipped = addImage(solidImage(100, 20, QColor(200, 30, 30)), QPointF(0, 20));
        clipped->setOtherParams(QStringLiteral("clipmask_enable"), true);
        QImage mask(60, 40, QImage::Format_Grayscale8);
        mask.fill(255);
        // Blackens the first 30 columns of the mask, which lie over columns 20 to 49 of the page;
        // the base shows from 50 to 79.
        for (int y = 0; y < mask.height(); ++y)
            std::fill_n(mask.scanLine(y), 30, uchar(0));
        QVERIFY(base->addMaskImage(mask, true, false, QRectF(20, 10, 60, 40), 0, false, false));
        base->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Substraction"));
        CPageBgProp bg;
        bg.setFillType(CPageBgProp::FillColor);
        bg.setFillEnable(true);
        bg.setColor(Qt::white);
        m_page->setBackground(&bg, true);
        const QImage render = m_page->renderPageImage(true, false);
        // Masked half: the page below; the shown half and its clipped stripe subtracted from it.
        QCOMPARE(render.pixelColor(30, 30), QColor(100, 150, 200));
        // The base's 200 is subtracted from 100, 150 and 200, and results below zero stop at
        // black.
        QCOMPARE(render.pixelColor(70, 15), QColor(0, 0, 0));
        // In the stripe the clipped picture has replaced the base's colour, so (200, 30, 30) is
        // what is subtracted: 0, 120 and 170.
        QCOMPARE(render.pixelColor(70, 30), QColor(0, 120, 170));
        // The stripe reaches this column but its base does not, so clipping leaves nothing of it
        // here.
        QCOMPARE(render.pixelColor(10, 30), QColor(100, 150, 200));
        const QImage inView = shownInView(m_page);
        QVERIFY(!inView.isNull());
        QVERIFY(withinOne(inView, render));
    }

    void renderOverAnOpaquePage_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("opacity");
        using P = CEffectLayerParams;
        QTest::newRow("posterize 4") << withMember(P::EL_Posterize, "levels", 4) << 100;
        QTest::newRow("threshold 128") << withMember(P::EL_Threshold, "level", 128) << 100;
        QTest::newRow("invert") << P::create(P::EL_Reverse)->toJson() << 100;
        QTest::newRow("curve") << curveJson() << 100;
        QTest::newRow("invert at half opacity") << P::create(P::EL_Reverse)->toJson() << 50;
        QTest::newRow("colour fill") << withMember(P::EL_PureColor, "color", "#80ff0000") << 100;
        QTest::newRow("not json") << QStringLiteral("{\"effecttype\":1010,") << 100;
    }

    // Over a page an opaque picture covers, a render without background, one with a white
    // background and one after a view has painted all show the layer's own adjustment of
    // the picture; the picture keeps its pixels.
    void renderOverAnOpaquePage()
    {
        QFETCH(QString, json);
        QFETCH(int, opacity);
        const QImage pattern = patternImage(200, 100);
        CImageObject *picture = addImage(pattern, QPointF(0, 0));
        const QImage pixels = picture->getImageByName(QStringLiteral("original_no_property"));
        // The type plays no part when JSON is passed, so 0 stands in for it.
        CEffectLayerObject *layer = addLayer(0, json);
        layer->setOpacity(opacity);
        const QImage bare = m_page->renderPageImage(false, false);
        QCOMPARE(bare.size(), pattern.size());
        // An exact prediction is possible where the layer keeps alpha and acts in full: the page
        // must equal the adjuster run directly on the pattern. The other rows rely on the
        // comparisons between renders below.
        if (opacity == 100 && CEffectLayerAdjuster::keepsAlpha(json)) {
            QImage expected = pattern.convertToFormat(QImage::Format_ARGB32);
            CEffectLayerAdjuster::apply(json, expected);
            QCOMPARE(bare, expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        QCOMPARE(picture->getImageByName(QStringLiteral("original_no_property")), pixels);

        CPageBgProp bg;
        bg.setFillType(CPageBgProp::FillColor);
        bg.setFillEnable(true);
        bg.setColor(Qt::white);
        m_page->setBackground(&bg, true);
        // The picture covers the whole page, so a background beneath it must make no visible
        // difference.
        QVERIFY(withinOne(m_page->renderPageImage(true, false), bare));
        QVERIFY(!shownInView(m_page).isNull());
        // The view has painted in between; anything it left behind for the next drawing must not
        // change the render.
        QCOMPARE(m_page->renderPageImage(false, false), bare);
    }

    void multiplyAndLayersViewMatchesRender()
    {
        addImage(patternImage(200, 100), QPointF(0, 0));
        CImageObject *top = addImage(solidImage(80, 60, QColor(200, 100, 50)), QPointF(30, 20));
        top->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        const QImage render = m_page->renderPageImage(false, false).convertToFormat(QImage::Format_ARGB32);
        const QRgb under = patternImage(200, 100).pixel(50, 40);
        // Multiply in whole numbers, rounded to the nearest by the 127, checked before the curve
        // layer above changes the result.
        QCOMPARE(qRed(render.pixel(50, 40)), (qRed(under) * 200 + 127) / 255);
        addLayer(CEffectLayerParams::EL_Curve, curveJson());

        CPageBgProp bg;
        bg.setFillType(CPageBgProp::FillColor);
        bg.setFillEnable(true);
        bg.setColor(Qt::white);
        m_page->setBackground(&bg, true);
        const QImage expected = m_page->renderPageImage(true, false);
        const QImage shown = shownInView(m_page);
        QVERIFY(!shown.isNull());
        QVERIFY(withinOne(shown, expected));
    }

    // A fill covers its rectangle, clipped to the page; anything else in that place, or a
    // rectangle past the bounds of a page, leaves it covering the page.
    void fillCoversItsRectangle_data()
    {
        QTest::addColumn<QVariant>("rect");
        QTest::addColumn<QRect>("covered");
        // The expected rectangle is given in whole page pixels; anything the fill does not accept
        // as a rectangle expects the full 200 x 100 page.
        QTest::newRow("inside the page") << QVariant(QRectF(20, 10, 30, 40)) << QRect(20, 10, 30, 40);
        QTest::newRow("over the page's edge") << QVariant(QRectF(180, 80, 50, 50)) << QRect(180, 80, 20, 20);
        // A negative width and height describe the same area from its far corner: from 50 back by
        // 30 and 40 gives 20 and 10.
        QTest::newRow("turned inside out") << QVariant(QRectF(50, 50, -30, -40)) << QRect(20, 10, 30, 40);
        QTest::newRow("text") << QVariant(QStringLiteral("20,10,30,40")) << QRect(0, 0, 200, 100);
        QTest::newRow("empty") << QVariant(QRectF(20, 10, 0, 40)) << QRect(0, 0, 200, 100);
        QTest::newRow("out of range") << QVariant(QRectF(0, 0, 1e300, 1e300)) << QRect(0, 0, 200, 100);
    }
    void fillCoversItsRectangle()
    {
        QFETCH(QVariant, rect);
        QFETCH(QRect, covered);
        addImage(solidImage(200, 100, QColor(10, 20, 30)), QPointF(0, 0));
        CEffectLayerObject *fill = addLayer(CEffectLayerParams::EL_PureColor);
        QVERIFY(fill);
        fill->setOtherParams(CEffectLayerObject::fillRectKey(), rect);
        const QImage render = m_page->renderPageImage(false, false);
        // The fill's default colour is read from the middle of the covered part and not assumed.
        // The check that follows makes sure it differs from the picture, or the grid below could
        // not tell them apart.
        const QColor colour = render.pixelColor(covered.center());
        QVERIFY(colour != QColor(10, 20, 30));
        // Samples each fifth pixel both ways, which puts points on the first covered row and
        // column and on those just outside.
        for (int y = 0; y < render.height(); y += 5)
            for (int x = 0; x < render.width(); x += 5)
                QCOMPARE(render.pixelColor(x, y), covered.contains(x, y) ? colour : QColor(10, 20, 30));
    }

    void savedDocumentRendersAlike()
    {
        QTemporaryDir dir;
        CImageObject *image = addImage(patternImage(150, 80), QPointF(10, 10));
        // An adjustment held by the picture itself, beside the effect layers, so that saving both
        // kinds is covered.
        QVERIFY(image->SetSpecialProperty(202, levelsBlock(), true));
        addLayer(CEffectLayerParams::EL_Curve, curveJson());
        CImageObject *top = addImage(solidImage(60, 40, QColor(90, 200, 120)), QPointF(100, 50));
        top->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        addLayer(CEffectLayerParams::EL_PureColor)->setOtherParams(CEffectLayerObject::fillRectKey(), QRectF(5, 5, 20, 20));
        const QImage before = m_page->renderPageImage(true, false);

        const QString path = dir.filePath(QStringLiteral("effects.pvd"));
        QCOMPARE(m_document->saveToFile(path, 0, 0, false, false), 1);
        IDocument *loaded = m_framework->createDocument(1, QString(), true);
        QVERIFY(loaded->loadFile(path, true));
        // The picture, the curve, the multiplied picture and the fill: each must have come back as
        // an object of its own before the renders are compared.
        QCOMPARE(loaded->getCurrentPage()->getObjects().size(), 4);
        QCOMPARE(loaded->getCurrentPage()->renderPageImage(true, false), before);
    }
};

} // namespace

// Starts a widget application for the tests, which shownInView needs for its window.
QTEST_MAIN(tst_effect_layers)
#include "tst_effect_layers.moc"
