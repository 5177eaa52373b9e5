// Batch scaling without a window: "make <dir> <count>" writes photo-like JPEGs,
// "run <in> <out>" scales every JPEG of <in> to 50 % into <out> through the batch
// controller, as the batch page's "BatchScale_0" does, and prints the seconds taken.
#include "CBatchProcess.h"
#include "IBatchHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 2000;
constexpr int kPhotoQuality = 90;

class HeadlessHost : public IBatchHost
{
public:
    QStringList images;
    QStringList messages;

    int showMessage(const QString &, const QString &text, const QString &, const QString &, bool) override
    {
        messages << text;
        return 0;
    }
    void batchProgress(float, int) override {}
    QStringList batchImageList() const override { return images; }
    int batchCurrentIndex() const override { return 0; }
    bool isCropPreviewOpen() const override { return false; }
    bool isLargePreviewOpen() const override { return false; }
    void refreshBatchPreview() override {}
    bool clearFocusPage() override { return false; }
};

// Smooth gradients under seeded noise, so the encoder sees something like a photo.
bool makePhotos(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int n = 0; n < count; ++n) {
        QRandomGenerator random(quint32(1000 + n));
        QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
        const int phase = int(random.bounded(256));
        for (int y = 0; y < kPhotoHeight; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < kPhotoWidth; ++x) {
                const int noise = int(random.bounded(24)) - 12;
                const int r = qBound(0, (x * 255 / kPhotoWidth + phase) % 256 + noise, 255);
                const int g = qBound(0, y * 255 / kPhotoHeight + noise, 255);
                const int b = qBound(0, ((x + y) * 255 / (kPhotoWidth + kPhotoHeight) + 2 * phase) % 256 + noise, 255);
                row[x] = qRgb(r, g, b);
            }
        }
        if (!image.save(QStringLiteral("%1/photo%2.jpg").arg(folder).arg(n, 2, 10, QLatin1Char('0')), "jpeg", kPhotoQuality))
            return false;
    }
    return true;
}

int runScale(const QString &in, const QString &out)
{
    HeadlessHost host;
    const QFileInfoList files = QDir(in).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files)
        host.images << file.absoluteFilePath();
    QDir().mkpath(out);
    CBatchProcess *batch = CBatchProcess::GetInstance();
    batch->setHost(&host);
    QElapsedTimer timer;
    timer.start();
    const bool started = batch->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("BatchScale_0")},
                                              {QStringLiteral("destDir"), QDir(out).absolutePath()},
                                              {QStringLiteral("width"), 50},
                                              {QStringLiteral("height"), 50}});
    while (started && batch->isRunning())
        QThread::msleep(1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    batch->setHost(nullptr);
    if (!started) {
        std::fprintf(stderr, "batch refused: %s\n", qPrintable(host.messages.join(QLatin1Char(' '))));
        return 1;
    }
    std::printf("%d pictures in %.3f s\n", int(files.size()), seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("make"))
        return makePhotos(args[2], args[3].toInt()) ? 0 : 1;
    if (args.size() == 4 && args[1] == QLatin1String("run"))
        return runScale(args[2], args[3]);
    std::fprintf(stderr, "usage: %s make <dir> <count> | run <in-dir> <out-dir>\n", argv[0]);
    return 2;
}
