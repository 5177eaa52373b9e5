#include "CBaseObject.h"
#include "CClipMask.h"
#include "CDocRenderer.h"
#include "COtherParamCommand.h"
#include "CPageBgProp.h"
#include "CPageCompositor.h"
#include "CRenderGeneration.h"
#include "CTileBudget.h"
#include "IDocument.h"
#include "CSvgShapeObject.h"
#include "CVDGraphicsView.h"
#include "CVdPageScene.h"
#include "CanvasTestSupport.h"
#include "EngineCodes.h"
#include "ShellImageUtil.h"
#include "effectlayer/CELPureColorParams.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

const QSizeF kPage(320, 200);

// Left of x = 220 a see-through gradient, right of it nothing: a layer over both meets a
// backdrop and a clear page.
QImage underFixture()
{
    QImage image(220, 200, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x, 255 - y, (x + y) / 2, 200));
    return image;
}

QImage disc(const QColor &colour, int side = 120)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2, 2, side - 4, side - 4));
    return image;
}

QVariantMap dropShadow()
{
    return {{"dropshadow_enable", true},        {"dropshadow_distance", 14}, {"dropshadow_size", 3},
            {"dropshadow_fillcolor", "#2040c0"}, {"dropshadow_opacity", 90}, {"dropshadow_angle", 45},
            {"dropshadow_globallight", false}};
}

// A shadow far from its object, set on or off.
QVariantMap shadowAt(int distance, bool on = true)
{
    QVariantMap style = dropShadow();
    style.insert(QStringLiteral("dropshadow_distance"), distance);
    style.insert(QStringLiteral("dropshadow_enable"), on);
    return style;
}

QImage square(int side, const QColor &colour)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The largest difference of one channel between two pictures, and where.
int largestDifference(const QImage &a, const QImage &b, QPoint &where)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)),
                                    qAbs(qAlpha(p) - qAlpha(q))});
            if (d > worst) {
                worst = d;
                where = QPoint(x, y);
            }
        }
    return worst;
}

QString pixelText(const QImage &image, const QPoint &at)
{
    const QColor c = image.pixelColor(at);
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

// What the canvas shows is the page's export over the canvas's checkerboard, whatever the
// layers do, and what a change costs follows what it covers.
class tst_canvas_compose : public QObject
{
    Q_OBJECT

    CanvasFixture fx;
    RecordingHost host;
    CVDGraphicsView *view = nullptr;

    CVDRootObject *picture(const QImage &image, QPointF pos, const QString &mode = QString())
    {
        CVDRootObject *obj = fx.framework->createObjectFromImage(ObjectType::Image, image, -1, true, fx.page);
        if (!obj)
            return nullptr;
        fx.page->addObject(obj, pos, false, false);
        if (!mode.isEmpty())
            obj->setOtherParams(QStringLiteral("org_blendmode"), mode);
        return obj;
    }

    CVDRootObject *shape(const QString &mode)
    {
        auto *obj = new CSvgShapeObject(0, CSvgShapeObject::Rectangle, fx.page);
        obj->setPagePoints({QPointF(150, 30), QPointF(300, 170)});
        obj->setAllAttributes({{"stroke_color", QColor(230, 40, 160).name()}, {"stroke_width", 24}}, false);
        fx.page->addObject(obj, QPointF(150, 30), false, false);
        if (!mode.isEmpty())
            obj->setOtherParams(QStringLiteral("org_blendmode"), mode);
        return obj;
    }

    // A colour fill layer over the whole page, in a mode.
    CVDRootObject* colourFill(const QColor& colour, const QString& mode)
    {
        CVDRootObject* fill = fx.framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
        if (!fill)
            return nullptr;
        CELPureColorParams params;
        params.color = colour;
        fill->setOtherParams(QStringLiteral("effectlayer_params"), params.toJson());
        if (!fx.page->addObject(fill, QPointF(0, 0), false, false))
            return nullptr;
        fill->setOtherParams(QStringLiteral("org_blendmode"), mode);
        return fill;
    }

    CVDRootObject *group(const QList<CVDRootObject *> &members, const QString &mode, int opacity)
    {
        if (!fx.page->groupObjects(members))
            return nullptr;
        CVDRootObject *made = members.first()->parentObject();
        if (made) {
            made->setOtherParams(QStringLiteral("org_blendmode"), mode);
            made->setOpacity(opacity);
        }
        return made;
    }

    // The page as its canvas shows it now.
    QImage shown()
    {
        if (!view->isVisible()) {
            view->show();
            if (!QTest::qWaitForWindowExposed(view))
                return QImage();
        }
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The page's export over the checkerboard the canvas draws under a see-through page.
    QImage exportedOverChecker()
    {
        const QImage exported = fx.page->renderPageImage(true, true);
        QImage out(exported.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::white);
        QPainter painter(&out);
        paintTransparencyChecker(&painter, QRectF(QPointF(0, 0), kPage));
        painter.drawImage(0, 0, exported);
        painter.end();
        return out.convertToFormat(QImage::Format_ARGB32);
    }

    void compareWithExport(const char *when)
    {
        const QImage onCanvas = shown();
        QVERIFY(!onCanvas.isNull());
        const QImage expected = exportedOverChecker();
        QCOMPARE(onCanvas.size(), expected.size());
        QPoint at;
        const int worst = largestDifference(onCanvas, expected, at);
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1: %2 shown, %3 exported at %4,%5")
                                            .arg(QLatin1String(when), pixelText(onCanvas, at),
                                                 pixelText(expected, at))
                                            .arg(at.x())
                                            .arg(at.y())));
    }

    // Every page pixel the canvas shows, at its centre, against the export: the canvas at
    // any zoom shows the page's own pixels.
    void compareSampled(const char *when)
    {
        const QImage onCanvas = shown();
        QVERIFY(!onCanvas.isNull());
        const QImage expected = fx.page->renderPageImage(true, true).convertToFormat(QImage::Format_ARGB32);
        const QTransform toView = view->viewportTransform();
        int compared = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QPointF centre = toView.map(QPointF(x + 0.5, y + 0.5));
                const QPoint at(int(std::floor(centre.x())), int(std::floor(centre.y())));
                if (!onCanvas.rect().contains(at))
                    continue;
                ++compared;
                const QRgb got = onCanvas.pixel(at), want = expected.pixel(x, y);
                const int off = std::max({qAbs(qRed(got) - qRed(want)), qAbs(qGreen(got) - qGreen(want)),
                                          qAbs(qBlue(got) - qBlue(want))});
                QVERIFY2(off <= 2, qPrintable(QStringLiteral("%1, page %2,%3: %4 shown, %5 exported")
                                                  .arg(QLatin1String(when))
                                                  .arg(x)
                                                  .arg(y)
                                                  .arg(pixelText(onCanvas, at), pixelText(expected, QPoint(x, y)))));
            }
        QVERIFY(compared > 0);
    }

    CPageCompositor *compositor() const
    {
        return static_cast<CVdPageScene *>(fx.page->getScene())->compositor();
    }

    // The page the change tables work on: a picture under a disc in Difference and a small
    // square in Multiply (with a shadow for "styled move"), and for "mask" a masked colour fill.
    void layChangePage(const QString &change, CVDRootObject *&under, CVDRootObject *&small, CBaseObject *&masked)
    {
        under = picture(underFixture(), QPointF(0, 0));
        QVERIFY(under);
        QVERIFY(picture(disc(QColor(40, 200, 120, 170)), QPointF(180, 40), QStringLiteral("Difference")));
        small = picture(square(24, QColor(250, 200, 20)), QPointF(100, 100), QStringLiteral("Multiply"));
        QVERIFY(small);
        if (change == QLatin1String("styled move"))
            small->setOtherParams(dropShadow(), false);
        if (change == QLatin1String("mask")) {
            CVDRootObject *fill = colourFill(QColor(0, 200, 255), QStringLiteral("Multiply"));
            QVERIFY(fill);
            fill->setOpacity(70);
            QImage mask(90, 60, QImage::Format_Grayscale8);
            for (int y = 0; y < mask.height(); ++y)
                for (int x = 0; x < mask.width(); ++x)
                    mask.scanLine(y)[x] = uchar((x * 3 + y * 5) % 256);
            masked = CBaseObject::fromRoot(fill);
            QVERIFY(masked->addMaskImage(mask, true, false, QRectF(90, 30, 90, 60), 0, false, false));
        }
    }

private slots:
    void init()
    {
        fx.setUp();
        fx.framework->finishConfig(false, 0);
        fx.page->setPageSize(kPage);
        CPageBgProp clear;
        clear.setFillEnable(false);
        fx.page->setBackground(&clear, true);
        host.page = fx.page;
        view = new CVDGraphicsView(&host, nullptr);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setDocument(fx.document);
        view->setPage(fx.page);
        view->setSceneRect(fx.page->getPageRect());
        view->resize(kPage.toSize());
    }

    void cleanup()
    {
        delete view;
        view = nullptr;
        fx.tearDown();
    }

    void canvasShowsTheExport_data()
    {
        QTest::addColumn<QString>("layers");
        for (const char *mode : {"Multiply", "Screen", "Difference", "ColorBurn", "Overlay", "Dissolve", "LinerBurn",
                                 "DarkenColor", "LighterColor", "LinearLight", "PinLight", "Substraction", "Divide",
                                 "Hue", "Saturation", "Color", "Luminosity"})
            QTest::newRow(mode) << QString::fromLatin1(mode);
        QTest::newRow("opacity") << "opacity";
        QTest::newRow("fill opacity with a shadow") << "fill opacity";
        QTest::newRow("mask") << "mask";
        QTest::newRow("clipping") << "clipping";
        QTest::newRow("pass-through group faded") << "pass-through";
        QTest::newRow("isolated group") << "isolated";
        QTest::newRow("shape in a kernel mode") << "shape";
        QTest::newRow("shadow past the layer's box") << "shadow";
        QTest::newRow("colour fill layer") << "fill layer";
        QTest::newRow("masked colour fill layer") << "masked fill layer";
    }

    void canvasShowsTheExport()
    {
        QFETCH(QString, layers);
        QVERIFY(picture(underFixture(), QPointF(0, 0)));
        const QImage green = disc(QColor(40, 200, 120, 170));
        const QImage blue = disc(QColor(30, 60, 220, 200), 80);
        // Across the tiles' seam at x = 256 and the backdrop's edge at x = 220.
        const QPointF at(180, 40);
        if (layers == QLatin1String("opacity")) {
            picture(green, at, QStringLiteral("Difference"))->setOpacity(40);
        } else if (layers == QLatin1String("fill opacity")) {
            CVDRootObject *top = picture(green, at, QStringLiteral("Screen"));
            QVariantMap style = dropShadow();
            style.insert(QStringLiteral("fill_opacity"), 30);
            top->setOtherParams(style, false);
        } else if (layers == QLatin1String("mask")) {
            CVDRootObject *top = picture(green, at, QStringLiteral("Hue"));
            QImage mask(120, 120, QImage::Format_Grayscale8);
            for (int y = 0; y < mask.height(); ++y)
                memset(mask.scanLine(y), y * 2, size_t(mask.width()));
            QVERIFY(CBaseObject::fromRoot(top)->addMaskImage(mask, true, false, QRectF(0, 0, 120, 120), 0, true,
                                                             false));
        } else if (layers == QLatin1String("clipping")) {
            picture(disc(QColor(220, 60, 30, 200)), at, QStringLiteral("Multiply"));
            CVDRootObject *clipped = picture(green, at + QPointF(30, 20), QStringLiteral("Color"));
            fx.page->setClipMask(clipped, false);
            QVERIFY(CClipMask::isClipped(clipped));
        } else if (layers == QLatin1String("pass-through")) {
            CVDRootObject *a = picture(green, at, QStringLiteral("Difference"));
            CVDRootObject *b = picture(blue, at + QPointF(50, 30), QStringLiteral("Hue"));
            QVERIFY(group({a, b}, QStringLiteral("PassThrough"), 60));
        } else if (layers == QLatin1String("isolated")) {
            CVDRootObject *a = picture(green, at, QStringLiteral("Difference"));
            CVDRootObject *b = picture(blue, at + QPointF(50, 30), QStringLiteral("Color"));
            QVERIFY(group({a, b}, QStringLiteral("Multiply"), 80));
        } else if (layers == QLatin1String("shape")) {
            shape(QStringLiteral("Hue"));
        } else if (layers == QLatin1String("shadow")) {
            shape(QString())->setOtherParams(dropShadow(), false);
        } else if (layers.endsWith(QLatin1String("fill layer"))) {
            CVDRootObject* fill = colourFill(QColor(0, 200, 255), QStringLiteral("Multiply"));
            QVERIFY(fill);
            fill->setOpacity(70);
            if (layers.startsWith(QLatin1String("masked"))) {
                // Across the tiles' seam, part of the page: each tile masks its own part.
                QImage mask(200, 150, QImage::Format_Grayscale8);
                for (int y = 0; y < mask.height(); ++y)
                    for (int x = 0; x < mask.width(); ++x)
                        mask.scanLine(y)[x] = uchar((x + y) * 255 / 350);
                QVERIFY(CBaseObject::fromRoot(fill)->addMaskImage(mask, true, false, QRectF(100, 30, 200, 150), 0,
                                                                  false, false));
            }
        } else {
            picture(green, at, layers);
        }
        compareWithExport("as made");
    }

    // Zoomed in, each pixel of the page shows as a block of its own colour: the page's
    // picture enlarged, not one composed at the larger scale with its masks and pictures
    // resampled.
    void zoomedInShowsThePageEnlarged_data()
    {
        QTest::addColumn<QString>("layers");
        QTest::addColumn<double>("zoom");
        QTest::newRow("fine picture, 270 %") << "picture" << 2.7;
        QTest::newRow("fine mask in a mode, 270 %") << "mask" << 2.7;
        QTest::newRow("fine mask in a mode, 800 %") << "mask" << 8.0;
    }

    void zoomedInShowsThePageEnlarged()
    {
        QFETCH(QString, layers);
        QFETCH(double, zoom);
        // An opaque ground: the canvas's checkerboard is not the page's.
        QImage ground = underFixture().convertToFormat(QImage::Format_RGB32);
        QVERIFY(picture(ground, QPointF(0, 0)));
        // Neighbouring pixels as far apart as they get.
        QImage fine(64, 64, QImage::Format_ARGB32);
        for (int y = 0; y < fine.height(); ++y)
            for (int x = 0; x < fine.width(); ++x)
                fine.setPixel(x, y, (x + y) % 2 ? qRgb(250, 20, 30) : qRgb(20, 40, 240));
        CVDRootObject *top = picture(fine, QPointF(20, 20),
                                    layers == QLatin1String("mask") ? QStringLiteral("Multiply") : QString());
        QVERIFY(top);
        if (layers == QLatin1String("mask")) {
            QImage mask(64, 64, QImage::Format_Grayscale8);
            for (int y = 0; y < mask.height(); ++y)
                memset(mask.scanLine(y), y % 2 ? 255 : 30, size_t(mask.width()));
            QVERIFY(CBaseObject::fromRoot(top)->addMaskImage(mask, true, false, QRectF(0, 0, 64, 64), 0, true,
                                                             false));
        }
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->centerOn(QPointF(52, 52));
        compareSampled("zoomed in");
    }

    // Whatever a change takes away (a style's reach that shrinks or goes, pixels a mask or
    // a clip hides, a mix undone), the canvas shows the page as the export makes it after it.
    void canvasFollowsWhatAChangeTakesAway_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("zoom");
        for (const char *change : {"shadow off", "shadow 60 to 4 px", "style dialog's cancel", "style change undone",
                                   "group's shadow off", "mask hides half", "clipped to a small base",
                                   "mode back to normal", "fill opacity lowered", "moved out of a shadow",
                                   "shadowed layer deleted", "shadowed layer hidden", "group of a shadowed layer moved"})
            for (const double zoom : {1.0, 2.5})
                QTest::addRow("%s, %d %%", change, int(zoom * 100)) << QString::fromLatin1(change) << zoom;
    }

    void canvasFollowsWhatAChangeTakesAway()
    {
        QFETCH(QString, change);
        QFETCH(double, zoom);
        // An opaque ground: what is left of a shadow shows on it.
        QVERIFY(picture(underFixture().convertToFormat(QImage::Format_RGB32).scaled(kPage.toSize()), QPointF(0, 0)));
        CVDRootObject *under = change == QLatin1String("moved out of a shadow")
                                   ? picture(square(30, QColor(250, 200, 20)), QPointF(150, 90))
                                   : nullptr;
        // Below the disc, which is then clipped to it.
        if (change == QLatin1String("clipped to a small base"))
            QVERIFY(picture(square(24, QColor(30, 30, 30)), QPointF(110, 40)));
        CVDRootObject *top = picture(disc(QColor(40, 200, 120, 230), 80), QPointF(100, 30),
                                     change == QLatin1String("mode back to normal") ? QStringLiteral("Difference")
                                                                                    : QString());
        QVERIFY(top);
        CVDRootObject *styled = top;
        CVDRootObject *grouped = nullptr;
        if (change == QLatin1String("group's shadow off") || change == QLatin1String("group of a shadowed layer moved")) {
            CVDRootObject *other = picture(disc(QColor(200, 60, 30, 230), 50), QPointF(60, 60));
            grouped = group({top, other}, QStringLiteral("PassThrough"), 100);
            QVERIFY(grouped);
            if (change.startsWith(QLatin1String("group's")))
                styled = grouped;
        }
        const bool small = change == QLatin1String("style dialog's cancel");
        styled->setOtherParams(shadowAt(small ? 4 : 60), false);
        QVariantMap fillOpacity = shadowAt(60);
        if (change == QLatin1String("fill opacity lowered")) {
            fillOpacity.insert(QStringLiteral("fill_opacity"), 100);
            top->setOtherParams(fillOpacity, false);
        }
        std::unique_ptr<COtherParamCommand> undone;
        if (change == QLatin1String("style change undone")) {
            const QVariantMap before = top->getOtherParams();
            const QVariantMap wider = shadowAt(90);
            top->setOtherParams(wider, false);
            undone = std::make_unique<COtherParamCommand>(top, wider, before);
        }
        if (change == QLatin1String("style dialog's cancel"))
            top->setOtherParams(shadowAt(60), false); // the dialog's preview
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->centerOn(QPointF(160, 110));
        compareSampled("before");

        if (change == QLatin1String("shadow off") || change == QLatin1String("group's shadow off")) {
            styled->setOtherParams(shadowAt(60, false), false);
        } else if (change == QLatin1String("shadow 60 to 4 px")) {
            top->setOtherParams(shadowAt(4), false);
        } else if (change == QLatin1String("style dialog's cancel")) {
            top->setOtherParams(shadowAt(4), true);
        } else if (change == QLatin1String("style change undone")) {
            undone->undo();
        } else if (change == QLatin1String("mask hides half")) {
            QImage mask(80, 80, QImage::Format_Grayscale8);
            mask.fill(255);
            for (int y = 0; y < mask.height(); ++y)
                memset(mask.scanLine(y), 0, 40);
            QVERIFY(CBaseObject::fromRoot(top)->addMaskImage(mask, true, false, QRectF(0, 0, 80, 80), 0, true,
                                                             false));
        } else if (change == QLatin1String("clipped to a small base")) {
            fx.page->setClipMask(top, false);
            QVERIFY(CClipMask::isClipped(top));
        } else if (change == QLatin1String("mode back to normal")) {
            top->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Normal"));
        } else if (change == QLatin1String("fill opacity lowered")) {
            fillOpacity.insert(QStringLiteral("fill_opacity"), 20);
            top->setOtherParams(fillOpacity, false);
        } else if (change == QLatin1String("moved out of a shadow")) {
            under->setPos(QPointF(10, 150), false);
        } else if (change == QLatin1String("shadowed layer deleted")) {
            QVERIFY(fx.page->deleteObject(top, false));
        } else if (change == QLatin1String("shadowed layer hidden")) {
            CBaseObject::fromRoot(top)->setVisible(false, false);
        } else if (change == QLatin1String("group of a shadowed layer moved")) {
            grouped->setPos(grouped->getPos() + QPointF(-70, 50), false);
        }
        compareSampled("after");
    }

    // The compositor keeps where each styled object draws by what the object tells it: a
    // change reads the style of the object it changes alone, if any, and what an object no
    // longer reaches (its style cleared, the object gone) is forgotten.
    void aChangeReadsOnlyItsOwnStyle_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("stylesRead");
        QTest::addColumn<QRectF>("reachAfter");
        // The 24 x 24 picture at 100,100, its box two pixels wider each side, with the shadow
        // reaching 17 px beyond it.
        const QRectF reach(81, 81, 62, 62);
        QTest::newRow("pixels painted below") << "pixels" << 0 << reach;
        QTest::newRow("the other styled layer's shadow changed") << "other" << 1 << reach;
        QTest::newRow("moved") << "move" << 0 << reach.translated(10, 0);
        QTest::newRow("its shadow off") << "off" << 1 << QRectF();
        QTest::newRow("hidden") << "hide" << 0 << QRectF();
        QTest::newRow("deleted") << "delete" << 0 << QRectF();
    }

    void aChangeReadsOnlyItsOwnStyle()
    {
        QFETCH(QString, change);
        QFETCH(int, stylesRead);
        QFETCH(QRectF, reachAfter);
        CVDRootObject *under = picture(underFixture(), QPointF(0, 0));
        QVERIFY(under);
        CVDRootObject *other = picture(disc(QColor(40, 200, 120, 170), 60), QPointF(220, 20));
        CVDRootObject *small = picture(square(24, QColor(250, 200, 20)), QPointF(100, 100), QStringLiteral("Multiply"));
        QVERIFY(other && small);
        if (change == QLatin1String("other"))
            other->setOtherParams(dropShadow(), false);
        small->setOtherParams(dropShadow(), false);
        compareWithExport("before");
        QCOMPARE(compositor()->reachOf(CBaseObject::fromRoot(small)), QRectF(81, 81, 62, 62));
        const qint64 before = compositor()->stylesRead();
        if (change == QLatin1String("pixels")) {
            const QRect dab(100, 60, 10, 10);
            QPainter(under->editablePixels()).fillRect(dab, QColor(200, 30, 60));
            under->pixelsChanged(dab);
        } else if (change == QLatin1String("other")) {
            other->setOtherParams(shadowAt(30), false);
        } else if (change == QLatin1String("move")) {
            small->setPos(QPointF(110, 100), false);
        } else if (change == QLatin1String("off")) {
            small->setOtherParams(shadowAt(14, false), false);
        } else if (change == QLatin1String("hide")) {
            CBaseObject::fromRoot(small)->setVisible(false, false);
        } else {
            QVERIFY(fx.page->deleteObject(small, false));
        }
        compareWithExport("after");
        QCOMPARE(compositor()->stylesRead() - before, qint64(stylesRead));
        QCOMPARE(compositor()->reachOf(CBaseObject::fromRoot(small)), reachAfter);
        if (!reachAfter.isEmpty())
            return;
        // No style reaches anywhere now: the next dab is composed where it lands alone.
        const qint64 composed = compositor()->composedPixels();
        const QRect dab(20, 20, 10, 10);
        QPainter(under->editablePixels()).fillRect(dab, QColor(30, 30, 200));
        under->pixelsChanged(dab);
        compareWithExport("dab after");
        QVERIFY2(compositor()->composedPixels() - composed <= 16 * 16,
                 qPrintable(QString::number(compositor()->composedPixels() - composed)));
    }

    // A change of the page's picture leaves as one message naming its document and the
    // count of that document's changes; one in another document counts for that one alone.
    void changeMessageCarriesItsDocumentsCount()
    {
        CVDRootObject *under = picture(underFixture(), QPointF(0, 0));
        QVERIFY(under);
        compareWithExport("before");
        IDocument *otherDocument = fx.framework->createDocument(1, QString(), true);
        QVERIFY(otherDocument && otherDocument->getDocGuid() != fx.document->getDocGuid());
        CVDRootObject *theirs = fx.framework->createObjectFromImage(ObjectType::Image, square(16, Qt::blue), -1, true,
                                                                   otherDocument->getCurrentPage());
        QVERIFY(theirs);
        QVERIFY(otherDocument->getCurrentPage()->addObject(theirs, QPointF(4, 4), false, false));
        QList<PageChange> messages;
        connect(compositor(), &CPageCompositor::changed, this,
                [&messages](const PageChange &change) { messages << change; });
        const quint64 mine = CRenderGeneration::changedAt(fx.document);
        theirs->pixelsChanged(QRect(0, 0, 4, 4));
        QCOMPARE(CRenderGeneration::changedAt(fx.document), mine);
        QVERIFY(CRenderGeneration::changedAt(otherDocument) > mine);

        const QRect dab(40, 60, 10, 10);
        QPainter(under->editablePixels()).fillRect(dab, QColor(200, 30, 60));
        under->pixelsChanged(dab);
        compareWithExport("after");
        QVERIFY(!messages.isEmpty());
        const PageChange &last = messages.last();
        QCOMPARE(last.document, fx.document->getDocGuid());
        QCOMPARE(last.page, fx.page->getPageGuid());
        QVERIFY(last.generation > CRenderGeneration::changedAt(otherDocument));
        QCOMPARE(last.generation, CRenderGeneration::changedAt(fx.document));
        QVERIFY(std::any_of(last.areas.cbegin(), last.areas.cend(),
                            [&dab](const QRectF &area) { return area.contains(QRectF(dab)); }));
    }

    // What reaches past the page is cut at its edge as the export cuts it: the canvas around
    // the page stays as it was.
    void nothingIsDrawnPastThePage_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("50 %") << 0.5;
        QTest::newRow("250 %") << 2.5;
    }

    void nothingIsDrawnPastThePage()
    {
        QFETCH(double, zoom);
        view->setSceneRect(fx.page->getPageRect().adjusted(-300, -300, 300, 300));
        view->resize(kPage.toSize() + QSize(160, 160));
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->centerOn(QPointF(kPage.width(), kPage.height()));
        const QImage empty = shown();
        QVERIFY(!empty.isNull());
        // A colour layer across the corner, a shadow falling past it, a picture in a mode.
        QVERIFY(colourFill(QColor(0, 200, 255), QStringLiteral("Color")));
        picture(disc(QColor(240, 220, 40)), QPointF(260, 150), QStringLiteral("SoftLight"));
        picture(disc(QColor(40, 200, 120, 230), 60), QPointF(280, 170))->setOtherParams(shadowAt(40), false);
        const QImage onCanvas = shown();
        const QRect page = view->mapFromScene(fx.page->getPageRect()).boundingRect();
        int outside = 0;
        for (int y = 0; y < onCanvas.height(); ++y)
            for (int x = 0; x < onCanvas.width(); ++x) {
                // A pixel of the page's edge may be partly the page.
                if (page.adjusted(-1, -1, 1, 1).contains(x, y))
                    continue;
                ++outside;
                QVERIFY2(onCanvas.pixel(x, y) == empty.pixel(x, y),
                         qPrintable(QStringLiteral("%1,%2: %3 drawn past the page, %4 without the layers")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixelText(onCanvas, QPoint(x, y)), pixelText(empty, QPoint(x, y)))));
            }
        QVERIFY(outside > 0);
    }

    // A page-wide colour fill in a mode of the painter's shows as the same colour put down as a
    // picture in that mode: across the tiles' seam, at the page's edges and over its
    // see-through part.
    void colourFillMixesAsItsPicture_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("zoom");
        const QColor ochre(200, 160, 60);
        for (const char *mode : {"Multiply", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge", "SoftLight",
                                 "HardLight", "Difference", "Exclusion"})
            QTest::newRow(mode) << QString::fromLatin1(mode) << ochre << 1.0;
        QTest::newRow("Multiply, colour with alpha") << "Multiply" << QColor(200, 160, 60, 120) << 1.0;
        QTest::newRow("Screen at 50 %") << "Screen" << ochre << 0.5;
    }

    void colourFillMixesAsItsPicture()
    {
        QFETCH(QString, mode);
        QFETCH(QColor, colour);
        QFETCH(double, zoom);
        view->setSceneRect(fx.page->getPageRect().adjusted(-300, -300, 300, 300));
        view->resize(kPage.toSize() + QSize(160, 160));
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->centerOn(fx.page->getPageRect().center());
        QVERIFY(picture(underFixture(), QPointF(0, 0)));
        // Opaque across the seam to the page's corner: rows the colour mixes with wholly opaque.
        QVERIFY(picture(underFixture().convertToFormat(QImage::Format_RGB32), QPointF(200, 100)));
        QVERIFY(picture(disc(QColor(30, 60, 220, 200), 80), QPointF(kPage.width() - 60, kPage.height() - 50)));
        CVDRootObject *fill = colourFill(colour, mode);
        QVERIFY(fill);
        const QImage asFill = shown();
        QVERIFY(!asFill.isNull());
        QVERIFY(fx.page->deleteObject(fill, false));
        // Coloured as a fill's own picture is: through a buffer without premultiplied alpha.
        QImage sheet(kPage.toSize(), QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        QPainter(&sheet).fillRect(sheet.rect(), colour);
        QVERIFY(picture(sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied), QPointF(0, 0), mode));
        const QImage asPicture = shown();
        QCOMPARE(asFill.size(), asPicture.size());
        QPoint at;
        const int worst = largestDifference(asFill, asPicture, at);
        QVERIFY2(worst == 0, qPrintable(QStringLiteral("%1 as a fill, %2 as a picture at %3,%4")
                                            .arg(pixelText(asFill, at), pixelText(asPicture, at))
                                            .arg(at.x())
                                            .arg(at.y())));
    }

    // A page made larger shows what now lies on it: what was cut at the old edge is composed.
    void aPageMadeLargerShowsWhatItNowHolds()
    {
        QVERIFY(picture(underFixture().convertToFormat(QImage::Format_RGB32).scaled(400, 260), QPointF(0, 0)));
        compareSampled("before");
        fx.page->setPageSize(QSizeF(400, 260));
        view->setSceneRect(fx.page->getPageRect());
        view->resize(400, 260);
        compareSampled("after");
    }

    // Whoever asks gets the page's picture from the compositor: a painter onto a picture of
    // its own, no view painted, gets the export, and after a move the picture moved with it.
    void composesForAPictureOfItsOwn()
    {
        QVERIFY(picture(square(120, QColor(200, 60, 40)), QPointF(40, 40)));
        CVDRootObject *top = picture(disc(QColor(40, 200, 120, 170)), QPointF(100, 60), QStringLiteral("Multiply"));
        QVERIFY(top);
        const auto drawn = [&] {
            QImage out(kPage.toSize(), QImage::Format_ARGB32_Premultiplied);
            out.fill(Qt::transparent);
            QPainter painter(&out);
            compositor()->drawView(&painter, fx.page->getPageRect());
            painter.end();
            return out.convertToFormat(QImage::Format_ARGB32);
        };
        for (const char *when : {"first", "after a move"}) {
            const QImage got = drawn();
            const QImage expected = fx.page->renderPageImage(true, true).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(got.size(), expected.size());
            QPoint at;
            const int worst = largestDifference(got, expected, at);
            QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1: %2 drawn, %3 exported at %4,%5")
                                                .arg(QLatin1String(when), pixelText(got, at), pixelText(expected, at))
                                                .arg(at.x())
                                                .arg(at.y())));
            top->GetGraphicsItemPtr()->moveBy(70, 40);
        }
    }

    // A picture of the page at a scale of its own is the page's render at that size: to the
    // pixel within a tile (a page list's row), a rounding step of an antialiased edge where
    // tiles meet. Asked again it composes nothing, and after a change only around what changed.
    void pictureAtAScaleComposesWhatChanged_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("most");
        for (const QSize size : {QSize(150, 94), QSize(97, 61), QSize(700, 437)}) {
            const QByteArray at = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
            const int most = size.width() > CPageCompositor::TileSide ? 1 : 0;
            QTest::newRow(at + ", picture moved") << size << "move" << most;
            QTest::newRow(at + ", styled picture moved") << size << "styled move" << most;
            QTest::newRow(at + ", pixels painted") << size << "pixels" << most;
        }
        // A quarter of the page: each tile samples a masked layer the page's pixels apart.
        QTest::newRow("80x50, masked colour fill's mask painted") << QSize(80, 50) << "mask" << 0;
    }

    void pictureAtAScaleComposesWhatChanged()
    {
        QFETCH(QSize, size);
        QFETCH(QString, change);
        QFETCH(int, most);
        CVDRootObject *under = nullptr;
        CVDRootObject *small = nullptr;
        CBaseObject *masked = nullptr;
        layChangePage(change, under, small, masked);
        if (QTest::currentTestFailed())
            return;
        const auto sameAsRender = [&](const char *when) {
            // Premultiplied, as composed: a faint edge's colour is no finer than its alpha.
            const QImage got = compositor()->picture(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage expected =
                fx.page->renderPageImage(size, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(got.size(), size);
            QCOMPARE(expected.size(), size);
            QPoint at;
            const int worst = largestDifference(got, expected, at);
            QVERIFY2(worst <= most, qPrintable(QStringLiteral("%1: %2 composed, %3 rendered at %4,%5")
                                                .arg(QLatin1String(when), pixelText(got, at), pixelText(expected, at))
                                                .arg(at.x())
                                                .arg(at.y())));
        };
        sameAsRender("first");
        const qint64 first = compositor()->composedPixels();
        QVERIFY(first >= qint64(size.width()) * size.height());
        sameAsRender("asked again");
        QCOMPARE(compositor()->composedPixels(), first);
        const QImage before = compositor()->picture(size);
        if (change.endsWith(QLatin1String("move"))) {
            small->setPos(QPointF(110, 100), false);
        } else if (masked) {
            CBaseObject::MaskState state = masked->maskState();
            state.image.invertPixels();
            masked->setMaskState(state);
        } else {
            const QRect dab(40, 60, 10, 10);
            QPainter(under->editablePixels()).fillRect(dab, QColor(200, 30, 60));
            under->pixelsChanged(dab);
        }
        sameAsRender("after the change");
        QVERIFY(compositor()->picture(size) != before);
        const qint64 composed = compositor()->composedPixels() - first;
        // A mask's change recomposes the page as a whole.
        QVERIFY2(composed > 0 && (masked || composed < qint64(size.width()) * size.height() / 2),
                 qPrintable(QString::number(composed)));
    }

    // The tiles kept hold a large page at 100 %: panning across it a second time composes
    // nothing, and no tile on screen makes way for another.
    void secondPanComposesNothing()
    {
        const QSizeF large(6000, 4000);
        const QSize screen(1600, 1000);
        fx.page->setPageSize(large);
        QImage ground(large.toSize(), QImage::Format_RGB32);
        ground.fill(QColor(90, 140, 200));
        QVERIFY(picture(ground, QPointF(0, 0)));
        QVERIFY(picture(disc(QColor(40, 200, 120, 170)), QPointF(2980, 1990), QStringLiteral("Multiply")));
        view->setSceneRect(fx.page->getPageRect());
        view->resize(screen);
        const auto pan = [&] {
            for (double y = screen.height() / 2.0; y < large.height() + screen.height() / 2.0; y += screen.height())
                for (double x = screen.width() / 2.0; x < large.width() + screen.width() / 2.0; x += screen.width()) {
                    view->centerOn(QPointF(x, y));
                    if (shown().isNull())
                        return false;
                }
            return true;
        };
        QVERIFY(pan());
        const qint64 first = compositor()->composedPixels();
        QVERIFY(first >= qint64(large.width() * large.height()));
        QVERIFY(pan());
        QCOMPARE(compositor()->composedPixels(), first);
    }

    // With helpers free, a whole repaint over enough layers mixed by mode composes the view's
    // tiles together, in one picture; each tile composed alone shows the same picture, at the
    // page's own scale and below it.
    void tilesComposedTogetherShowThemComposedAlone_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("masked");
        QTest::newRow("100 %") << 1.0 << false;
        QTest::newRow("55 %") << 0.55 << false;
        // Between half and the page's own scale a mask is laid tile by tile.
        QTest::newRow("66 %, a masked fill") << 0.66 << true;
    }

    void tilesComposedTogetherShowThemComposedAlone()
    {
        QFETCH(double, zoom);
        QFETCH(bool, masked);
        // Scaled down, enough tiles to compose together lie wholly inside a larger page.
        const QSizeF large = zoom < 1.0 && masked ? QSizeF(1600, 1000) : QSizeF(900, 600);
        fx.page->setPageSize(large);
        QVERIFY(picture(underFixture().convertToFormat(QImage::Format_RGB32).scaled(large.toSize()), QPointF(0, 0)));
        QVERIFY(picture(disc(QColor(40, 200, 120, 170), 400), QPointF(150, 90), QStringLiteral("Hue")));
        QVERIFY(picture(disc(QColor(220, 60, 30, 200), 300), QPointF(420, 250), QStringLiteral("ColorBurn")));
        const char *modes[] = {"Multiply", "Screen", "Overlay", "Difference"};
        for (int i = 0; i < 4; ++i)
            QVERIFY(picture(disc(QColor(60 * i, 180, 240 - 50 * i, 150), 500), QPointF(60 + 90 * i, 40 + 20 * i),
                            QLatin1String(modes[i])));
        shape(QString())->setOtherParams(dropShadow(), false);
        if (masked) {
            CVDRootObject *fill = colourFill(QColor(0, 200, 255), QStringLiteral("Multiply"));
            QVERIFY(fill);
            QImage mask(large.toSize(), QImage::Format_Grayscale8);
            for (int y = 0; y < mask.height(); ++y)
                for (int x = 0; x < mask.width(); ++x)
                    mask.scanLine(y)[x] = uchar((x + y) * 255 / (mask.width() + mask.height()));
            QVERIFY(CBaseObject::fromRoot(fill)->addMaskImage(mask, true, false, QRectF(QPointF(0, 0), large), 0,
                                                              false, false));
        }
        view->setSceneRect(fx.page->getPageRect());
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->resize((large * zoom).toSize());
        const QImage together = shown();
        QVERIFY(!together.isNull());
        compositor()->invalidateAll();
        const qint64 before = compositor()->composedPixels();
        // A repaint of one pixel within a tile composes that tile alone.
        const int side = CPageCompositor::TileSide;
        const QTransform toView = view->viewportTransform();
        const QRect visible = toView.inverted().mapRect(QRectF(view->viewport()->rect())).toRect();
        const QRect atScale = QTransform::fromScale(zoom, zoom).mapRect(QRectF(visible)).toRect()
                              & QRect(QPoint(0, 0), (large * zoom).toSize());
        int composedAlone = 0;
        for (int row = 0; row * side <= atScale.bottom(); ++row)
            for (int column = 0; column * side <= atScale.right(); ++column) {
                const QRect part = QRect(column * side, row * side, side, side) & atScale;
                const QPoint middle = toView.map(QPointF(part.center()) / zoom).toPoint();
                view->viewport()->repaint(QRect(middle, QSize(1, 1)));
                ++composedAlone;
            }
        QCOMPARE(compositor()->composedPixels() - before, qint64(composedAlone) * side * side);
        const QImage alone = shown();
        QPoint at;
        const int worst = largestDifference(alone, together, at);
        // Scaled down, a tile's edge rounds as its own; within what the canvas and the export differ by.
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1 alone, %2 together at %3,%4")
                                            .arg(pixelText(alone, at), pixelText(together, at))
                                            .arg(at.x())
                                            .arg(at.y())));
    }

    // A tile keeps its buffer and is composed again in place, where the view shows it: after
    // a change what it holds outside its stale part is the page composed afresh, wherever the
    // tile lies and at whatever zoom the change is made. The page's ground is an opaque picture, whose pixels a
    // tile copies, until it moves or hides.
    void keptTilesShowNoStalePixels_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("place");
        for (const char *change : {"ground moved", "ground hidden", "ground moved while panned away",
                                   "ground moved while zoomed out"})
            for (const double zoom : {1.0, 2.0}) {
                QTest::addRow("%s, %d %%, inside", change, int(zoom * 100))
                    << QString::fromLatin1(change) << zoom << QPointF(256, 256);
                QTest::addRow("%s, %d %%, page's corner", change, int(zoom * 100))
                    << QString::fromLatin1(change) << zoom << QPointF(960, 660);
            }
    }

    void keptTilesShowNoStalePixels()
    {
        QFETCH(QString, change);
        QFETCH(double, zoom);
        QFETCH(QPointF, place);
        const QSizeF large(1000, 700);
        fx.page->setPageSize(large);
        CVDRootObject *ground =
            picture(underFixture().convertToFormat(QImage::Format_RGB32).scaled(800, 600).convertToFormat(
                        QImage::Format_ARGB32_Premultiplied),
                    QPointF(0, 0));
        QVERIFY(ground);
        QVERIFY(picture(square(200, QColor(250, 200, 20)), QPointF(180, 200)));
        QVERIFY(picture(disc(QColor(40, 200, 120, 170), 120), QPointF(230, 240), QStringLiteral("Multiply")));
        view->setSceneRect(fx.page->getPageRect().adjusted(-100, -100, 100, 100));
        view->resize(300, 220);
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->centerOn(place);
        QVERIFY(!shown().isNull());
        if (change == QLatin1String("ground moved while panned away"))
            view->centerOn(QPointF(500, 350));
        else if (change == QLatin1String("ground moved while zoomed out"))
            view->setTransform(QTransform::fromScale(0.4, 0.4));
        QVERIFY(!shown().isNull());
        // What the ground covered wholly it now covers in part, or not at all.
        if (change == QLatin1String("ground hidden"))
            CBaseObject::fromRoot(ground)->setVisible(false, false);
        else
            ground->setPos(QPointF(137, 173), false);
        view->setTransform(QTransform::fromScale(zoom, zoom));
        view->centerOn(place);
        QVERIFY(!shown().isNull());
        // Every tile at the page's own scale, where it is not stale, against its square
        // composed afresh.
        const int side = CPageCompositor::TileSide;
        CTileBudget &budget = CTileBudget::instance();
        int tiles = 0;
        constexpr quint32 kPictures = 4096;
        for (quint32 picture = 1; picture < kPictures; ++picture)
            for (const CTileBudget::Key &key : budget.keysOf(picture)) {
                double scale = 0;
                std::memcpy(&scale, &key.scaleBits, sizeof scale);
                const CTileBudget::Tile *tile = budget.find(key);
                if (scale != 1.0 || key.scaleYBits || !tile)
                    continue;
                const QPoint corner(key.column * side, key.row * side);
                const QImage fresh = CDocRenderer::renderView(
                    fx.page, QTransform::fromTranslate(-corner.x(), -corner.y()), QSize(side, side), {});
                const QRegion kept = QRegion(0, 0, side, side) - tile->stale - tile->provisional;
                for (const QRect &part : kept)
                    for (int y = part.top(); y <= part.bottom(); ++y)
                        for (int x = part.left(); x <= part.right(); ++x)
                            QVERIFY2(tile->image.pixel(x, y) == fresh.pixel(x, y),
                                     qPrintable(QStringLiteral("page %1,%2: %3 kept, %4 afresh")
                                                    .arg(corner.x() + x)
                                                    .arg(corner.y() + y)
                                                    .arg(pixelText(tile->image, QPoint(x, y)),
                                                         pixelText(fresh, QPoint(x, y)))));
                ++tiles;
            }
        QVERIFY(tiles > 0);
    }

    // However a whole repaint composes them, each tile kept holds its own square (and the
    // margin it was composed with) alone: a tile kept after its neighbours went keeps no
    // picture of theirs.
    void eachTileKeepsItsOwnSquare()
    {
        const QSizeF large(900, 600);
        fx.page->setPageSize(large);
        QVERIFY(picture(underFixture().convertToFormat(QImage::Format_RGB32).scaled(large.toSize()), QPointF(0, 0)));
        QVERIFY(picture(disc(QColor(40, 200, 120, 170), 400), QPointF(150, 90), QStringLiteral("Multiply")));
        view->setSceneRect(fx.page->getPageRect());
        view->resize(large.toSize());
        QVERIFY(!shown().isNull());
        constexpr int margin = 2;
        const int widest = (CPageCompositor::TileSide + 2 * margin) * 4;
        CTileBudget &budget = CTileBudget::instance();
        int tiles = 0;
        constexpr quint32 kPictures = 4096;
        for (quint32 picture = 1; picture < kPictures; ++picture)
            for (const CTileBudget::Key &key : budget.keysOf(picture)) {
                const CTileBudget::Tile *tile = budget.find(key);
                QVERIFY(tile);
                QVERIFY2(tile->image.bytesPerLine() <= widest,
                         qPrintable(QStringLiteral("tile %1,%2 rows of %3 bytes")
                                        .arg(key.column)
                                        .arg(key.row)
                                        .arg(tile->image.bytesPerLine())));
                ++tiles;
            }
        // Four columns and three rows of tiles cover the page.
        QVERIFY(tiles >= 12);
    }

    // Each change is shown where it lands (its style's reach too), composed again only
    // there: the rest of the canvas comes from the tiles kept.
    void changeRecomposesWhatItCovers_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("mostPixels");
        // A 24 x 24 picture moved by 10 px: the two places with two pixels around each.
        QTest::newRow("picture moved") << "move" << 2 * 28 * 28;
        QTest::newRow("mode changed") << "mode" << 28 * 28;
        // The shadow reaches 17 px beyond each place.
        QTest::newRow("styled picture moved") << "styled move" << 2 * 62 * 62;
        QTest::newRow("page background filled") << "background" << int(kPage.width() * kPage.height()) * 2;
        // A dab of 10 x 10 on the picture below: its pixels with three around them, not the
        // picture's box.
        QTest::newRow("pixels painted") << "pixels" << 16 * 16;
    }

    void changeRecomposesWhatItCovers()
    {
        QFETCH(QString, change);
        QFETCH(int, mostPixels);
        CVDRootObject *under = nullptr;
        CVDRootObject *small = nullptr;
        CBaseObject *masked = nullptr;
        layChangePage(change, under, small, masked);
        if (QTest::currentTestFailed())
            return;
        compareWithExport("before");
        const qint64 before = compositor()->composedPixels();
        if (change.endsWith(QLatin1String("move")))
            small->setPos(QPointF(110, 100), false);
        else if (change == QLatin1String("mode"))
            small->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Luminosity"));
        else if (change == QLatin1String("pixels")) {
            const QRect dab(40, 60, 10, 10);
            QPainter(under->editablePixels()).fillRect(dab, QColor(200, 30, 60));
            under->pixelsChanged(dab);
        } else {
            CPageBgProp filled;
            filled.setFillEnable(true);
            filled.setColor(QColor(240, 230, 200));
            fx.page->setBackground(&filled, true);
        }
        compareWithExport("after");
        const qint64 composed = compositor()->composedPixels() - before;
        QVERIFY2(composed > 0 && composed <= mostPixels, qPrintable(QString::number(composed)));
    }
};

QTEST_MAIN(tst_canvas_compose)
#include "tst_canvas_compose.moc"
