// The presentation's video export: 250 generated 1280 x 720 frames through
// export_video_start / export_video_update / export_video_stop, beside Debian's ffmpeg
// encoding the same frames from a pipe with the same encoder, preset and pixel format
// (libx264 veryfast, yuv420p, 25 frames a second). Runs alternate, ours first.
#include "BenchSupport.h"

#include "pic2video.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// Width and height are both even, as yuv420p needs: it keeps one colour sample for each 2 x 2
// block of pixels.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 250;
// Distinct pictures; the frames cycle through them, so memory stays small.
constexpr int kPictures = 25;

// RGB32 takes four bytes a pixel, so a row is 5120 bytes with no padding and peerMs can pipe a
// picture's bytes as they lie. The 25 pictures hold about 92 MB, where 250 would hold about 922
// MB.
QVector<QImage> pictures()
{
    QVector<QImage> list;
    for (int i = 0; i < kPictures; ++i)
        list << bench::photoLike(kWidth, kHeight, i + 1).convertToFormat(QImage::Format_RGB32);
    return list;
}

double oursMs(const QVector<QImage> &frames, const QString &path)
{
    QFile::remove(path);
    pic2video encoder;
    // Start and stop are timed along with the updates, as the peer's time takes in its process's
    // start and exit.
    return bench::timeMs([&] {
        export_video_context *context = nullptr;
        const QVariantMap params{{QStringLiteral("videowidth"), kWidth}, {QStringLiteral("videoheight"), kHeight}};
        if (encoder.export_video_start(context, params, path) != 0)
            qFatal("the encoder did not start");
        // The index wraps round: frame 27 shows picture 2, and each picture is used ten times.
        for (int i = 0; i < kFrames; ++i)
            encoder.export_video_update(context, frames.at(i % kPictures));
        encoder.export_video_stop(context);
    });
}

double peerMs(const QVector<QImage> &frames, const QString &path)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg is not installed (tools/bench.sh installs the peers)\n");
        return -1.0;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return bench::timeMs([&] {
        // Raw video has no header, so the options before -i give its pixel format, size and rate;
        // those after it shape the output. -y lets a later run overwrite the file of the one
        // before.
        process.start(ffmpeg, {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                               QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                               QStringLiteral("bgra"), QStringLiteral("-s"),
                               QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), QStringLiteral("-r"),
                               QString::number(pic2video::kFramesPerSecond), QStringLiteral("-i"), QStringLiteral("-"),
                               QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                               QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                               QStringLiteral("-g"), QString::number(pic2video::kFramesPerSecond), path});
        process.waitForStarted(-1);
        for (int i = 0; i < kFrames; ++i) {
            const QImage &frame = frames.at(i % kPictures);
            // write() only queues the bytes; draining them before the next frame keeps at most one
            // frame, 3,686,400 bytes, waiting in this process.
            process.write(reinterpret_cast<const char *>(frame.constBits()), frame.sizeInBytes());
            while (process.bytesToWrite() > 0)
                process.waitForBytesWritten(-1);
        }
        // End of input is how ffmpeg learns that the last frame has come; without it the unlimited
        // wait below would not end.
        process.closeWriteChannel();
        process.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work(bench::scratchDir() + QStringLiteral("/video-XXXXXX"));
    // Made once, before any timing, and shared by both sides.
    const QVector<QImage> frames = pictures();
    const QString ours = work.filePath(QStringLiteral("ours.mp4"));
    const QString peer = work.filePath(QStringLiteral("peer.mp4"));
    const bench::Pairs pairs = bench::alternate([&] { return oursMs(frames, ours); },
                                                [&] { return peerMs(frames, peer); });
    if (pairs.ours.isEmpty())
        return 1;
    bench::report("video export 250 x 1280x720 frames", "ms", pairs, "ffmpeg -c:v libx264 -preset veryfast");
    return 0;
}
