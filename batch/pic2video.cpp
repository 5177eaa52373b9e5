#include "pic2video.h"
#include "ImageUtil.h"
#include "PlatformPaths.h"
#include "VideoEncoderPlugin.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLibrary>
#include <QPainter>
#include <QtDebug>

namespace {

constexpr int kFps = 25;
constexpr int kMaxSide = 4096;
constexpr int kFadeFrames = 12;
constexpr int kBitRates[] = {256000, 512000, 1000000, 2000000, 4000000};

// The encoder's entry points from the plug-in, loaded once by absolute path.
struct EncoderEntries
{
    VideoEncoderPlugin::OpenFunc open = nullptr;
    VideoEncoderPlugin::WriteFunc write = nullptr;
    VideoEncoderPlugin::FinishFunc finish = nullptr;
    VideoEncoderPlugin::DiscardFunc discard = nullptr;

    bool load(const QString &path)
    {
        QLibrary library(path);
        if (!library.load()) {
            qDebug() << "Load video plug-in failed:" << library.errorString();
            return false;
        }
        open = reinterpret_cast<VideoEncoderPlugin::OpenFunc>(library.resolve(VideoEncoderPlugin::OpenName));
        write = reinterpret_cast<VideoEncoderPlugin::WriteFunc>(library.resolve(VideoEncoderPlugin::WriteName));
        finish = reinterpret_cast<VideoEncoderPlugin::FinishFunc>(library.resolve(VideoEncoderPlugin::FinishName));
        discard = reinterpret_cast<VideoEncoderPlugin::DiscardFunc>(library.resolve(VideoEncoderPlugin::DiscardName));
        if (!open || !write || !finish || !discard) {
            qDebug() << "Resolve video plug-in failed:" << path;
            return false;
        }
        return true;
    }
};

QSize targetSize(const QString &resolution, const QString &firstFrame)
{
    if (resolution == QLatin1String("Original") || resolution == QLatin1String("Delay")) {
        QImageReader reader(firstFrame);
        reader.setAutoTransform(true);
        return reader.size();
    }
    const QStringList parts = resolution.split(QLatin1Char('*'));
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
    if (!picture.isNull()) {
        const QImage scaled = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    }
    return canvas;
}

} // namespace

pic2video::pic2video(const QString &pluginFolder)
    : m_pluginFolder(pluginFolder.isEmpty() ? PlatformPaths::applicationDir() + QStringLiteral("/plugins")
                                            : pluginFolder)
{
}

int pic2video::process(const QVariantMap &p, QStringList &frames, ProgressCallback progress, ContinueCallback goOn,
                       void *user)
{
    if (frames.isEmpty())
        return Failed;
    QSize size = targetSize(p.value(QStringLiteral("resolution")).toString(), frames.first());
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return TooBig;
    size = QSize(size.width() & ~1, size.height() & ~1);
    if (size.width() < 2 || size.height() < 2)
        return Failed;
    QString name = p.value(QStringLiteral("filename")).toString();
    if (!name.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
        name += QStringLiteral(".mp4");
    const QString target = p.value(QStringLiteral("destDir")).toString() + QLatin1Char('/') + name;
    const int perPicture = qMax(1, qRound(p.value(QStringLiteral("time")).toDouble() * kFps));
    const bool fade = p.value(QStringLiteral("specialEffect")).toInt() == 1;
    const int rateIndex = qBound(0, p.value(QStringLiteral("bitRateIndex")).toInt(), 4);
    const QString musicPath = p.value(QStringLiteral("musicPath")).toString();
    const int total = perPicture * int(frames.size());

    EncoderEntries encoder;
    if (!encoder.load(QDir(m_pluginFolder).filePath(QString::fromLatin1(VideoEncoderPlugin::FileName))))
        return Failed;
    void *video = encoder.open(target, size.width(), size.height(), kBitRates[rateIndex], kFps, musicPath,
                               double(total) / kFps);
    if (!video)
        return Failed;
    auto fail = [&](int result) {
        encoder.discard(video);
        return result;
    };
    int index = 0;
    for (const QString &picture : frames) {
        const QImage canvas = letterboxed(picture, size);
        const int fadeFrames = fade ? qMin(kFadeFrames, perPicture / 2) : 0;
        for (int k = 0; k < perPicture; ++k) {
            if (goOn && !goOn(user))
                return fail(Stopped);
            QImage shown = canvas;
            const int edge = qMin(k, perPicture - 1 - k);
            if (edge < fadeFrames) {
                QPainter painter(&shown);
                painter.fillRect(shown.rect(), QColor(0, 0, 0, 255 - 255 * (edge + 1) / (fadeFrames + 1)));
            }
            if (!encoder.write(video, shown))
                return fail(Failed);
            ++index;
            if (progress && index < total)
                progress(user, index, total);
        }
    }
    if (!encoder.finish(video))
        return Failed;
    if (progress)
        progress(user, total, total);
    return Done;
}

int pic2video::export_video_start(const QVariantMap &) { return Failed; }
int pic2video::export_video_frame(const QImage &) { return Failed; }
int pic2video::export_video_end() { return Failed; }
int pic2video::pcmToMP3(const QString &, const QString &) { return Failed; }
int pic2video::add_music(const QString &, const QString &) { return Failed; }
