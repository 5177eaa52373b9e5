// Frames per second of rendering a 4000 × 3000 page holding 20 image objects, at full
// size and scaled to a quarter (the view at 25 %).
#include "CImageKindsCallback.h"
#include "CVDRootObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage picture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 91) % 360, 160, 120));
    painter.fillRect(image.rect(), gradient);
    return image;
}

struct Fixture {
    CImageKindsCallback callback;
    IFramework *framework = nullptr;
    IVdPage *page = nullptr;

    Fixture()
    {
        framework = CreateFramework(0);
        framework->setCallback(&callback);
        framework->setScreenSize(4000, 3000);
        IDocument *document = framework->createDocument(1, QString(), true);
        page = document->getCurrentPage();
        for (int i = 0; i < 20; ++i) {
            CVDRootObject *obj = framework->createObjectFromImage(3, picture(1200, 900, i), -1, true, page);
            page->addObject(obj, QPointF((i % 5) * 700.0, (i / 5) * 650.0), false, false);
            if (i % 4 == 1)
                obj->rotateObj(15.0 * i, false);
            if (i % 3 == 2)
                obj->setOpacity(60);
        }
    }
    ~Fixture() { ReleaseFramework(); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_RenderPageFull(benchmark::State &state)
{
    IVdPage *page = fixture().page;
    for (auto _ : state) {
        QImage image = page->renderPageImage(true, false);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderPageQuarter(benchmark::State &state)
{
    IVdPage *page = fixture().page;
    for (auto _ : state) {
        QImage image = page->renderPageImage(QSize(1000, 750), false);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RenderPageFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPageQuarter)->Unit(benchmark::kMillisecond);

} // namespace

#include "OffscreenBenchmarkMain.h"
