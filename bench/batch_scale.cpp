// Batch scaling of 40 photo-like 3000 × 2000 JPEGs to 50 %, each side a process that reads
// and writes the same files: the batch controller ("BatchScale_0": nearest pixel, the JPEG
// writer's default quality 75) beside `gm mogrify -filter Point -quality 75`, and the same
// reading and writing with smooth scaling at quality 90 beside gm's default (its Lanczos
// filter, keeping the photos' quality 90). Runs alternate, ours first.
// "run <in> <out> [smooth]" is one run of our side.
#include "BenchSupport.h"

#include "CBatchProcess.h"
#include "CVDMsgBoxQueue.h"
#include "IBatchHost.h"

#include <QImageReader>
#include <QImageWriter>
#include <QThread>
#include <QtConcurrent>

#include <atomic>

namespace {

constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 2000;
constexpr int kPhotoQuality = 90;
constexpr int kPhotoCount = 40;
constexpr int kScalePercent = 50;

// Stands in for the main window: runScale fills the picture list, and the texts of message boxes
// are collected so that a refused batch can give its reason.
class HeadlessHost : public IBatchHost
{
public:
    HeadlessHost()
    {
        QObject::connect(CVDMsgBoxQueue::instance(), &CVDMsgBoxQueue::asked, &m_listening,
                         [this](const CVDMsgBoxQueue::Request &box) { messages << box.text; });
    }
    QStringList images;
    QStringList messages;
    // Context object of the connection. Declared after messages, it is destroyed first, which cuts
    // the connection while the list still exists.
    QObject m_listening;

    void batchProgress(float, int) override {}
    QStringList batchImageList() const override { return images; }
    int batchCurrentIndex() const override { return 0; }
    bool isCropPreviewOpen() const override { return false; }
    bool isLargePreviewOpen() const override { return false; }
    void setBatchPreviewImage(BatchPreviewTarget, const QImage &) override {}
    void refreshBatchPreview() override {}
    bool clearFocusPage() override { return false; }
};

// Smooth gradients under seeded noise, so the encoder sees something like a photo.
bool makePhotos(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int n = 0; n < count; ++n) {
        // A fixed seed for each number makes the same photos on every run, yet each differs from
        // the others.
        QRandomGenerator random(quint32(1000 + n));
        QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
        const int phase = int(random.bounded(256));
        for (int y = 0; y < kPhotoHeight; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < kPhotoWidth; ++x) {
                const int noise = int(random.bounded(24)) - 12;
                // At x = 1500 with phase 200 this is 127 + 200 = 327, wrapped to 71, then shifted
                // by noise of -12 to 11. Noise is added after the wrap and clamped, so it cannot
                // jump from white to black.
                const int r = qBound(0, (x * 255 / kPhotoWidth + phase) % 256 + noise, 255);
                const int g = qBound(0, y * 255 / kPhotoHeight + noise, 255);
                const int b = qBound(0, ((x + y) * 255 / (kPhotoWidth + kPhotoHeight) + 2 * phase) % 256 + noise, 255);
                row[x] = qRgb(r, g, b);
            }
        }
        // The number is padded to two digits, so that photo02 sorts before photo10 in photosOf.
        if (!image.save(QStringLiteral("%1/photo%2.jpg").arg(folder).arg(n, 2, 10, QLatin1Char('0')), "jpeg", kPhotoQuality))
            return false;
    }
    return true;
}

// Bare file names sorted by name. Callers join them to a folder, or run with that folder as
// working directory as gmMs does.
QStringList photosOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    return names;
}

int runScale(const QString &in, const QString &out)
{
    HeadlessHost host;
    for (const QString &name : photosOf(in))
        host.images << QDir(in).filePath(name);
    QDir().mkpath(out);
    CBatchProcess *batch = CBatchProcess::GetInstance();
    batch->setHost(&host);
    const bool started = batch->batchProcess({{QStringLiteral("cmdType"), QStringLiteral("BatchScale_0")},
                                              {QStringLiteral("destDir"), QDir(out).absolutePath()},
                                              {QStringLiteral("width"), kScalePercent},
                                              {QStringLiteral("height"), kScalePercent}});
    // batchProcess returns while the work is still going on, so the process has to wait here. The
    // short sleep keeps the delay it adds to the measured time small.
    while (started && batch->isRunning())
        QThread::msleep(1);
    // The controller is reached through GetInstance and not owned here, so it must let go of the
    // host before this local object is destroyed.
    batch->setHost(nullptr);
    if (!started) {
        std::fprintf(stderr, "batch refused: %s\n", qPrintable(host.messages.join(QLatin1Char(' '))));
        return 1;
    }
    return 0;
}

// The same reading and writing, on every core, with smooth scaling at quality 90.
int runSmooth(const QString &in, const QString &out)
{
    QDir().mkpath(out);
    const QStringList names = photosOf(in);
    // Atomic because the lambda runs on several threads at once.
    std::atomic<int> failed{0};
    QtConcurrent::blockingMap(names, [&](const QString &name) {
        const QImage image = QImageReader(QDir(in).filePath(name)).read();
        const QImage scaled = image.scaled(image.width() * kScalePercent / 100, image.height() * kScalePercent / 100,
                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImageWriter writer(QDir(out).filePath(name));
        writer.setQuality(kPhotoQuality);
        // A photo that cannot be read stays null through the scaling and is counted here, while
        // the other photos are still processed. One failure makes the exit code 1, which selfMs
        // turns into -1, and alternate then drops that pair.
        if (scaled.isNull() || !writer.write(scaled))
            ++failed;
    });
    return failed ? 1 : 0;
}

// gm mogrify over the photos, named relative to their folder so the outputs land flat.
double gmMs(const QString &in, const QString &out, const QStringList &options)
{
    // Old outputs are removed before the timer starts, so each run writes new files and the
    // removal is not measured.
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcess gm;
    // photosOf gives bare names, which gm resolves against this folder.
    gm.setWorkingDirectory(in);
    QElapsedTimer timer;
    timer.start();
    gm.start(QStringLiteral("gm"), QStringList{QStringLiteral("mogrify"), QStringLiteral("-output-directory"), out}
                                       + options + photosOf(in));
    // -1 waits without a time limit, since a run may outlast the default of 30 seconds.
    if (!gm.waitForFinished(-1) || gm.exitStatus() != QProcess::NormalExit || gm.exitCode() != 0) {
        std::fprintf(stderr, "gm failed: %s\n", gm.readAllStandardError().constData());
        return -1.0;
    }
    return timer.nsecsElapsed() / 1e6;
}

// Starts this program again with "run", so that our side pays for process start and exit just as
// gm does. The folder is emptied first, outside the time that selfMs takes.
double oursMs(const QString &in, const QString &out, bool smooth)
{
    QDir(out).removeRecursively();
    QStringList args{QStringLiteral("run"), in, out};
    if (smooth)
        args << QStringLiteral("smooth");
    return bench::selfMs(args);
}

int compare()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gm")).isEmpty())
        qFatal("gm is not installed (tools/bench.sh installs the peers)");
    const QString dir = bench::scratchDir() + QStringLiteral("/batch");
    const QString photos = dir + QStringLiteral("/photos");
    // Photos left by an earlier run are used again when their number is right; otherwise the whole
    // set is written anew.
    if (photosOf(photos).size() != kPhotoCount && !makePhotos(photos, kPhotoCount))
        qFatal("could not write the photos");
    const QString ours = dir + QStringLiteral("/ours"), peer = dir + QStringLiteral("/gm");
    // Only %1 is replaced and the last percent sign stays, giving "50%".
    const QString resize = QStringLiteral("%1%").arg(kScalePercent);
    const bench::Pairs fast = bench::alternate(
        [&] { return oursMs(photos, ours, false); },
        [&] {
            return gmMs(photos, peer, {QStringLiteral("-filter"), QStringLiteral("Point"), QStringLiteral("-quality"),
                                       QStringLiteral("75"), QStringLiteral("-resize"), resize});
        });
    bench::report("batch scale 40 x 6 MPix to 50 %", "ms", fast, "gm mogrify -filter Point -quality 75");
    // Without a -quality or -filter option gm falls back on its own choices, which is why
    // runSmooth sets its quality to that of the photos.
    const bench::Pairs smooth = bench::alternate([&] { return oursMs(photos, ours, true); },
                                                 [&] { return gmMs(photos, peer, {QStringLiteral("-resize"), resize}); });
    bench::report("scale smooth, quality 90", "ms", smooth, "gm mogrify (Lanczos, quality 90; ours: the bench's own Qt scaler)");
    return 0;
}

} // namespace

// With no arguments this process is the one that compares, and it starts copies of itself in the
// "run" modes. The exit code tells them apart: 1 for a failed run, 2 for arguments that fit no
// mode.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The count includes the program's own name, so "run in out" makes 4 and the smooth form 5.
    if (args.size() == 4 && args[1] == QLatin1String("run"))
        return runScale(args[2], args[3]);
    if (args.size() == 5 && args[1] == QLatin1String("run") && args[4] == QLatin1String("smooth"))
        return runSmooth(args[2], args[3]);
    if (args.size() == 1)
        return compare();
    std::fprintf(stderr, "usage: %s | run <in-dir> <out-dir> [smooth]\n", argv[0]);
    return 2;
}
