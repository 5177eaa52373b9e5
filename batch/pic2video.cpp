/*
 * Makes videos in two ways over one set of codecs: process turns a list of picture files into a
 * whole slide show in a single call, while the export_video functions take frames from the caller
 * one at a time. Both open a VideoStream, write frames to it and end the video with its finish.
 * The context that export_video_start hands out belongs to the caller until export_video_stop
 * deletes it. Without the codecs each of these calls reports failure.
 */
#include "pic2video.h"
#include "ImageUtil.h"
#include "PluginLibrary.h"
#include "VideoCodecs.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <memory>

namespace {

constexpr int kFps = pic2video::kFramesPerSecond;
constexpr int kMaxSide = pic2video::kMaxSide;
constexpr int kFadeFrames = 12;
constexpr int kBitRates[] = {256000, 512000, 1000000, 2000000, 4000000};

// Loaded once and kept for the process.
VideoCodecs *codecs()
{
    return PluginLibrary::kept<VideoCodecs>();
}

QSize targetSize(const QString &resolution, const QString &firstFrame)
{
    if (resolution == QLatin1String("Original") || resolution == QLatin1String("Delay")) {
        QImageReader reader(firstFrame);
        reader.setAutoTransform(true);
        return reader.size();
    }
    const QStringList parts = resolution.split(QLatin1Char('*'));
    // "1280*720" gives 1280 x 720. An invalid size, or a part that is no number and so reads as 0,
    // makes process return Failed.
    if (parts.size() != 2)
        return QSize();
    return QSize(parts[0].toInt(), parts[1].toInt());
}

// The picture letterboxed on black at size.
QImage letterboxed(const QString &path, const QSize &size)
{
    const QImage picture = readImageBounded(path);
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    // A picture that cannot be read leaves the canvas black and still takes its full time in the
    // video.
    if (!picture.isNull()) {
        const QImage scaled = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        // A square picture on 1280 x 720 is scaled to 720 x 720 and drawn at x = 280.
        painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    }
    return canvas;
}

} // namespace

struct export_video_context
{
    std::unique_ptr<VideoStream> stream;
};

// The codecs are our own plug-in; a downloaded plug-in folder is not used.
pic2video::pic2video(const QString &) {}

int pic2video::process(const QVariantMap &p, QStringList &frames, ProgressCallback progress, ContinueCallback goOn,
                       void *user)
{
    if (frames.isEmpty())
        return Failed;
    QSize size = targetSize(p.value(QStringLiteral("resolution")).toString(), frames.first());
    // Tested before rounding, so a side of 4097 is TooBig although it would round down to 4096.
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return TooBig;
    // yuv420p stores colour at half the width and height, so both sides must be even: 1281 x 721
    // becomes 1280 x 720.
    size = QSize(size.width() & ~1, size.height() & ~1);
    if (size.width() < 2 || size.height() < 2)
        return Failed;
    QString name = p.value(QStringLiteral("filename")).toString();
    if (!name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
        name += QStringLiteral(".mp4");
    const QString target = p.value(QStringLiteral("destDir")).toString() + QLatin1Char('/') + name;
    // 2.5 seconds are 62.5 frames, rounded to 63; a time of 0 still gives one frame.
    const int perPicture = qMax(1, qRound(p.value(QStringLiteral("time")).toDouble() * kFps));
    const bool fade = p.value(QStringLiteral("specialEffect")).toInt() == 1;
    const int rateIndex = qBound(0, p.value(QStringLiteral("bitRateIndex")).toInt(), 4);
    const QString musicPath = p.value(QStringLiteral("musicPath")).toString();
    const int total = perPicture * int(frames.size());

    VideoCodecs *video = codecs();
    std::unique_ptr<VideoStream> writer =
        video ? video->open(target, size, kBitRates[rateIndex], kFps, musicPath, double(total) / kFps) : nullptr;
    if (!writer)
        return Failed;
    for (const QString &picture : frames) {
        const QImage canvas = letterboxed(picture, size);
        // At most half the picture's frames, so that fade-in and fade-out cannot overlap: 10
        // frames a picture allow 5.
        const int fadeFrames = fade ? qMin(kFadeFrames, perPicture / 2) : 0;
        for (int k = 0; k < perPicture; ++k) {
            if (goOn && !goOn(user))
                return Stopped;
            // Shares the canvas's pixels until the painter below detaches it, so the fade never
            // darkens the canvas for later frames.
            QImage shown = canvas;
            // Distance to the nearer end of the picture's time. With 12 fade frames the black
            // cover has alpha 236 at edge 0 and 20 at edge 11.
            const int edge = qMin(k, perPicture - 1 - k);
            if (edge < fadeFrames) {
                QPainter painter(&shown);
                painter.fillRect(shown.rect(), QColor(0, 0, 0, 255 - 255 * (edge + 1) / (fadeFrames + 1)));
            }
            if (!writer->write(shown))
                return Failed;
            // The full count is held back until finish has succeeded, so the caller sees total of
            // total only for a completed video.
            if (progress && writer->frameCount() < total)
                progress(user, writer->frameCount(), total);
        }
    }
    if (!writer->finish())
        return Failed;
    if (progress)
        progress(user, total, total);
    return Done;
}

int pic2video::export_video_start(export_video_context *&context, const QVariantMap &parameters,
                                  const QString &outputPath)
{
    context = nullptr;
    const int width = parameters.value(QStringLiteral("videowidth")).toInt();
    const int height = parameters.value(QStringLiteral("videoheight")).toInt();
    if (width < kMinSide || height < kMinSide || width > kMaxSide || height > kMaxSide)
        return Failed;
    VideoCodecs *video = codecs();
    if (!video)
        return Failed;
    auto made = std::make_unique<export_video_context>();
    // The length is not known in advance, and without music there is nothing to cut, so seconds is
    // 0.
    made->stream = video->open(outputPath, QSize(width & ~1, height & ~1), 0, kFps, QString(), 0);
    if (!made->stream)
        return Failed;
    context = made.release();
    return Done;
}

int pic2video::export_video_update(export_video_context *context, const QImage &frame)
{
    if (!context || frame.isNull())
        return Failed;
    return context->stream->write(frame) ? Done : Failed;
}

int pic2video::export_video_stop(export_video_context *&context)
{
    if (!context)
        return Failed;
    const bool written = context->stream->finish();
    // Freed even when finish failed, so a stop cannot be retried: a second call finds null and
    // returns Failed.
    delete context;
    context = nullptr;
    return written ? Done : Failed;
}

bool pic2video::pcmToMP3(const QString &pcmPath, const QString &mp3Path, int sampleRate)
{
    VideoCodecs *video = codecs();
    return video && video->pcmToMP3(pcmPath, mp3Path, sampleRate);
}

bool pic2video::add_music(const QString &videoPath, const QString &musicPath, const QString &outputPath)
{
    VideoCodecs *video = codecs();
    return video && video->addMusic(videoPath, musicPath, outputPath);
}
