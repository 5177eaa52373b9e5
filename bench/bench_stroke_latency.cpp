// Brush latency against the picture's size: an offscreen 1280 × 800 view on pages of
// 1000 × 1000 and 8000 × 8000, each painting on an opaque image of its size with a dab of
// 40. Per 3-pixel move, the time from sending the move to the end of the paint that shows
// the dab, at fit and at 100 %; medians, 95th percentiles and the 8000/1000 median ratio.
#include "CImageKindsCallback.h"
#include "CPainterEngine.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "PainterEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QMap>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;
constexpr double kStep = 3.0;
constexpr int kDab = 40;

QMap<QString, QVector<double>> &samples()
{
    static QMap<QString, QVector<double>> all;
    return all;
}

double quantile(QVector<double> values, double q)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, int(q * values.size())));
}

void BM_StrokeLatency(benchmark::State &state)
{
    const int side = int(state.range(0));
    const bool fit = state.range(1) == 0;
    CImageKindsCallback callback;
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    framework->setScreenSize(side, side);
    IDocument *document = framework->createDocument(1, QString(), true);
    IVdPage *page = document->getCurrentPage();
    QImage pixels(side, side, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(QColor(230, 220, 200));
    CVDRootObject *layer = framework->createObjectFromImage(3, pixels, 400, true, page);
    pixels = QImage();
    page->addObject(layer, QPointF(0, 0), false, false);
    auto *engine = static_cast<CPainterEngine *>(create_vdcontroller_ex(QString(), QString()));
    framework->setPainterEngine(engine);
    framework->setCurrentTool(304, false);
    document->setPainterObject(layer);
    engine->setParams({{"radius", kDab}, {"color", "#FF2040C0"}, {"spacing", 0.1}}, 0, QString());

    QGraphicsView view(page->getScene());
    view.resize(kViewWidth, kViewHeight);
    view.setSceneRect(0, 0, side, side);
    if (fit)
        view.fitInView(QRectF(0, 0, side, side), Qt::KeepAspectRatio);
    view.show();
    const QRectF visible
        = view.mapToScene(view.viewport()->rect()).boundingRect().intersected(QRectF(0, 0, side, side));
    QPointF at = visible.topLeft() + QPointF(kDab, kDab);
    QImage screen(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
    engine->beginStroke(at, 1.0);
    QVector<double> &times = samples()[QStringLiteral("%1 %2").arg(side).arg(fit ? "fit" : "100%")];
    for (auto _ : state) {
        at.rx() += kStep;
        if (at.x() > visible.right() - kDab) {
            at.setX(visible.left() + kDab);
            at.ry() += kDab;
            if (at.y() > visible.bottom() - kDab)
                at.setY(visible.top() + kDab);
        }
        QElapsedTimer timer;
        timer.start();
        engine->strokeTo(at, 1.0);
        {
            // The paint that shows the dab: the view repaints what the dab exposed.
            const QRect exposed = view.mapFromScene(QRectF(at, at).adjusted(-kDab, -kDab, kDab, kDab))
                                      .boundingRect()
                                      .adjusted(-2, -2, 2, 2)
                                      .intersected(view.viewport()->rect());
            QPainter painter(&screen);
            view.render(&painter, exposed, exposed);
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        times.append(seconds * 1e3);
    }
    engine->endStroke();
    framework->setPainterEngine(nullptr);
    engine->release();
    ReleaseFramework();
}

BENCHMARK(BM_StrokeLatency)
    ->ArgsProduct({{1000, 8000}, {0, 1}})
    ->ArgNames({"side", "at100"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto &all = samples();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        std::printf("%-10s median %.3f ms, 95th percentile %.3f ms\n", qPrintable(it.key()), quantile(it.value(), 0.5),
            quantile(it.value(), 0.95));
    for (const char *mode : {"fit", "100%"}) {
        const double small = quantile(all.value(QStringLiteral("1000 %1").arg(mode)), 0.5);
        const double large = quantile(all.value(QStringLiteral("8000 %1").arg(mode)), 0.5);
        if (small > 0)
            std::printf("median ratio 8000/1000 at %s: %.2f\n", mode, large / small);
    }
    return 0;
}
