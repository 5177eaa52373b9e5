// How long a preview running on a worker takes to give up after "stopimgprocess" on a
// 4000 × 3000 image (target under 200 ms), and what a levels preview costs there.
#include "CImageKindsCallback.h"
#include "CImageObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

struct Fixture {
    CImageKindsCallback callback;
    IFramework *framework = nullptr;
    CImageObject *image = nullptr;

    Fixture()
    {
        framework = CreateFramework(0);
        framework->setCallback(&callback);
        framework->setScreenSize(4000, 3000);
        IVdPage *page = framework->createDocument(1, QString(), true)->getCurrentPage();
        QImage pixels(4000, 3000, QImage::Format_ARGB32);
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                pixels.setPixel(x, y, qRgb(x & 255, y & 255, (x + y) & 255));
        image = dynamic_cast<CImageObject *>(framework->createObjectFromImage(3, pixels, -1, true, page));
        page->addObject(image, QPointF(0, 0), false, false);
    }
    ~Fixture() { ReleaseFramework(); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

QByteArray hueBlock()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(104) << QStringLiteral("hsl_adjust") << QStringLiteral("preview") << qint32(1);
    for (int v : {0, 0, 0, 0, 30, 20, 10})
        out << qint32(v);
    out << false;
    return bytes;
}

QByteArray levelsBlock()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(20) << QStringLiteral("color_scale") << QStringLiteral("preview") << false;
    out << 0.1 << 1.4 << 0.9 << 0.0 << 1.0;
    for (int g = 0; g < 4; ++g)
        out << 0.0 << 1.0 << 1.0 << 0.0 << 1.0;
    return bytes;
}

void BM_StopLatency(benchmark::State &state)
{
    CImageObject *image = fixture().image;
    const QByteArray block = hueBlock();
    for (auto _ : state) {
        QElapsedTimer timer;
        std::thread worker([&] {
            image->SetSpecialProperty(202, block, true);
        });
        while (!image->effectRunning())
            QThread::usleep(100);
        QThread::msleep(20); // well inside the computation
        timer.start();
        image->execCommand(QStringLiteral("stopimgprocess"), {true});
        worker.join();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        image->execCommand(QStringLiteral("stopimgprocess"), {false});
    }
}

void BM_LevelsPreview(benchmark::State &state)
{
    CImageObject *image = fixture().image;
    const QByteArray block = levelsBlock();
    for (auto _ : state)
        benchmark::DoNotOptimize(image->SetSpecialProperty(202, block, true));
}

BENCHMARK(BM_StopLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LevelsPreview)->Unit(benchmark::kMillisecond);

} // namespace

#include "OffscreenBenchmarkMain.h"
