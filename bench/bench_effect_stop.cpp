// How long a preview running on a worker takes to give up after "stopimgprocess" on a
// 4000 × 3000 image (target under 200 ms) beside the same preview left to finish, and what
// a levels preview costs there beside a hue preview.
#include "BenchSupport.h"

#include "CImageKindsCallback.h"
#include "CImageObject.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QDataStream>
#include <QThread>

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

// Each call a little different, so no run reuses an earlier preview.
QByteArray hueBlock()
{
    static int call = 0;
    ++call;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(104) << QStringLiteral("hsl_adjust") << QStringLiteral("preview") << qint32(1);
    for (int v : {0, 0, 0, 0, 30 + call % 50, 20, 10})
        out << qint32(v);
    out << false;
    return bytes;
}

QByteArray levelsBlock()
{
    static int call = 0;
    ++call;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(20) << QStringLiteral("color_scale") << QStringLiteral("preview") << false;
    out << 0.1 << 1.4 + 0.001 * call << 0.9 << 0.0 << 1.0;
    for (int g = 0; g < 4; ++g)
        out << 0.0 << 1.0 << 1.0 << 0.0 << 1.0;
    return bytes;
}

// The time from "stopimgprocess" to the worker's end, the preview well inside its work.
double stopMs(CImageObject *image, const QByteArray &block)
{
    QElapsedTimer timer;
    std::thread worker([&] { image->SetSpecialProperty(202, block, true); });
    while (!image->effectRunning())
        QThread::usleep(100);
    QThread::msleep(20);
    timer.start();
    image->execCommand(QStringLiteral("stopimgprocess"), {true});
    worker.join();
    const double ms = timer.nsecsElapsed() / 1e6;
    image->execCommand(QStringLiteral("stopimgprocess"), {false});
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QApplication app(argc, argv);
    Fixture fixture;
    const bench::Pairs pairs = bench::alternate(
        [&] { return stopMs(fixture.image, hueBlock()); },
        [&] { return bench::timeMs([&] { fixture.image->SetSpecialProperty(202, hueBlock(), true); }); });
    bench::report("effect stop, hue preview 12 MPix", "ms", pairs, "the same preview run to its end");
    const bench::Pairs preview = bench::alternate(
        [&] { return bench::timeMs([&] { fixture.image->SetSpecialProperty(202, levelsBlock(), true); }); },
        [&] { return bench::timeMs([&] { fixture.image->SetSpecialProperty(202, hueBlock(), true); }); });
    bench::report("levels preview 12 MPix", "ms", preview, "hue preview 12 MPix");
    return 0;
}
