// What layers in blend modes cost the canvas and the export: a 1600 × 1000 view at 100 % of
// a 6000 × 4000 page. Whole repaints (the page's picture composed afresh) with one full-page
// picture in Multiply, and with ten pictures in ten modes; brush dabs of 40 on the picture
// below the Multiply one, each shown before the next; the page rendered for export with the
// ten modes. Each beside the same page with every layer in Normal, runs alternated. Then a
// masked fill layer's view (at 100 % and at 25 %) and export beside the same page with its
// mask off.
#include "BenchEngine.h"
#include "BenchSupport.h"
#include "BenchView.h"

#include "CBaseObject.h"
#include "CPageCompositor.h"
#include "CPainterEngine.h"
#include "CVdPageScene.h"
#include "EngineCodes.h"
#include "PainterEngine.h"
#include "effectlayer/CELPureColorParams.h"

#include <QApplication>
#include <QGraphicsView>

namespace {

const QSize kPage(6000, 4000);
const QSize kView(1600, 1000);
constexpr int kRepaints = 5;
constexpr int kDabs = 60;
constexpr int kDab = 40;
const QStringList kTenModes{QStringLiteral("Multiply"),   QStringLiteral("Screen"),     QStringLiteral("Overlay"),
                            QStringLiteral("Difference"), QStringLiteral("ColorBurn"),  QStringLiteral("SoftLight"),
                            QStringLiteral("Hue"),        QStringLiteral("Color"),      QStringLiteral("LinearLight"),
                            QStringLiteral("Luminosity")};

void setModes(const QList<CVDRootObject *> &layers, const QStringList &modes)
{
    for (int i = 0; i < layers.size(); ++i)
        layers.at(i)->setOtherParams(QStringLiteral("org_blendmode"), modes.isEmpty() ? QString() : modes.at(i));
}

struct Page
{
    bench::Engine engine{kPage};
    CVDRootObject *base = nullptr;
    QList<CVDRootObject *> layers;
    std::unique_ptr<QGraphicsView> view;

    explicit Page(int layerCount)
    {
        base = engine.addImage(bench::photoLike(kPage.width(), kPage.height(), 3));
        if (layerCount == 1) {
            layers << engine.addImage(bench::photoLike(kPage.width(), kPage.height(), 8));
        } else {
            // Ten pictures over the middle of the page, each across the view.
            for (int i = 0; i < layerCount; ++i)
                layers << engine.addImage(bench::photoLike(2400, 1600, 10 + i), QPointF(1600 + i * 120, 1000 + i * 80));
        }
        view = std::make_unique<QGraphicsView>(engine.page->getScene());
        bench::frameView(*view, kView, QSizeF(kPage));
    }

    double wholeRepaintsMs()
    {
        auto *compositor = static_cast<CVdPageScene *>(engine.page->getScene())->compositor();
        bench::settle();
        return bench::timeMs([&] {
            for (int i = 0; i < kRepaints; ++i) {
                compositor->invalidateAll();
                view->viewport()->repaint();
            }
        });
    }
};

void benchRepaints(int layerCount, const QStringList &modes, const char *row, const char *peer)
{
    Page page(layerCount);
    const bench::Pairs pairs = bench::alternate(
        [&] {
            setModes(page.layers, modes);
            return page.wholeRepaintsMs() / kRepaints;
        },
        [&] {
            setModes(page.layers, {});
            return page.wholeRepaintsMs() / kRepaints;
        });
    bench::report(row, "ms", pairs, peer);
}

void benchDabs()
{
    Page page(1);
    auto *engine = static_cast<CPainterEngine *>(create_vdcontroller_ex(QString(), QString()));
    IFramework *framework = page.engine.framework;
    framework->setPainterEngine(engine);
    framework->setCurrentTool(ToolCode::Brush, false);
    page.engine.document->setPainterObject(page.base);
    engine->setParams({{"radius", kDab}, {"color", "#FF2040C0"}, {"spacing", 0.1}}, 0, QString());
    const QRectF visible = page.view->mapToScene(page.view->viewport()->rect()).boundingRect();
    const auto stroke = [&] { return bench::dabStrokeMs(engine, visible.topLeft() + QPointF(2 * kDab, 2 * kDab), kDabs, kDab); };
    const bench::Pairs pairs = bench::alternate(
        [&] {
            setModes(page.layers, {QStringLiteral("Multiply")});
            return stroke();
        },
        [&] {
            setModes(page.layers, {});
            return stroke();
        });
    bench::report("brush dab 40 at 100 %, below Multiply", "ms", pairs, "the same, the picture in Normal");
    framework->setPainterEngine(nullptr);
    engine->release();
}

void benchExport()
{
    Page page(kTenModes.size());
    const auto render = [&] {
        return bench::timeMs([&] {
            if (page.engine.page->renderPageImage(false, true).isNull())
                qFatal("nothing rendered");
        });
    };
    const bench::Pairs pairs = bench::alternate(
        [&] {
            setModes(page.layers, kTenModes);
            return render();
        },
        [&] {
            setModes(page.layers, {});
            return render();
        });
    bench::report("page render 6000x4000, ten modes", "ms", pairs, "the same, every layer in Normal");
}

// A colour fill layer over a photograph, masked by a soft gradient across the whole page, as
// each shape layer of a PSD file is: its view repainted whole and the page rendered for
// export, beside the same page with the mask off. Each masked run begins with a new mask.
void benchMaskedFill()
{
    const QSize size(4000, 3000);
    bench::Engine engine(size);
    engine.addImage(bench::photoLike(size.width(), size.height(), 5));
    CVDRootObject *fill = engine.framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
    CELPureColorParams params;
    params.color = QColor(200, 60, 40);
    fill->setOtherParams(QStringLiteral("effectlayer_params"), params.toJson());
    engine.page->addObject(fill, QPointF(0, 0), false, false);
    QImage mask(size, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.scanLine(y)[x] = uchar((x * 255 / size.width() + y * 255 / size.height()) / 2);
    CBaseObject *masked = CBaseObject::fromRoot(fill);
    if (!masked->addMaskImage(mask, true, false, QRectF(QPointF(0, 0), QSizeF(size)), 0, true, false))
        qFatal("no mask");
    const auto setMask = [&](bool on) {
        CBaseObject::MaskState state = masked->maskState();
        state.enabled = on;
        state.image = mask.copy();
        masked->setMaskState(state);
        bench::settle();
    };
    QGraphicsView view(engine.page->getScene());
    auto *compositor = static_cast<CVdPageScene *>(engine.page->getScene())->compositor();
    const auto repaint = [&] {
        return bench::timeMs([&] {
            compositor->invalidateAll();
            view.viewport()->repaint();
        });
    };
    for (const double scale : {1.0, 0.25}) {
        bench::frameView(view, kView, QSizeF(size), scale);
        const bench::Pairs shown = bench::alternate(
            [&] {
                setMask(true);
                return repaint();
            },
            [&] {
                setMask(false);
                return repaint();
            });
        const QByteArray row = "view repaint 1600x1000 at " + QByteArray::number(qRound(scale * 100)) + " %, masked fill";
        bench::report(row.constData(), "ms", shown, "the same, its mask off");
    }
    const auto render = [&] {
        return bench::timeMs([&] {
            if (engine.page->renderPageImage(false, true).isNull())
                qFatal("nothing rendered");
        });
    };
    const bench::Pairs exported = bench::alternate(
        [&] {
            setMask(true);
            return render();
        },
        [&] {
            setMask(false);
            return render();
        });
    bench::report("page render 4000x3000, masked fill", "ms", exported, "the same, its mask off");
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    // "masked" runs the masked fill rows alone, "repaints" the whole repaints alone: for a profiler.
    if (app.arguments().contains(QStringLiteral("masked"))) {
        benchMaskedFill();
        return 0;
    }
    benchRepaints(1, {QStringLiteral("Multiply")}, "view repaint 1600x1000 at 100 %, Multiply", "the same, in Normal");
    benchRepaints(kTenModes.size(), kTenModes, "view repaint 1600x1000 at 100 %, ten modes",
                  "the same, every layer in Normal");
    if (app.arguments().contains(QStringLiteral("repaints")))
        return 0;
    benchDabs();
    benchExport();
    benchMaskedFill();
    return 0;
}
