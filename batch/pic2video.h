#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QImage;
// A video being written frame by frame; made by export_video_start, ended by export_video_stop.
struct export_video_context;

// Turns pictures into an MP4 video (H.264, else MPEG-4 part 2; yuv420p; 25 frames a second).
// Safe on a worker thread: it uses QImage only.
class pic2video
{
public:
    using ProgressCallback = void (*)(void *user, int current, int total);
    using ContinueCallback = bool (*)(void *user);

    enum Result { Done = 0, Failed = 1, TooBig = 2, Stopped = 3 };

    static constexpr int kFramesPerSecond = 25;
    static constexpr int kMinSide = 16;
    static constexpr int kMaxSide = 4096;

    // The codecs come from the application's plug-in folder; the folder given is not used.
    explicit pic2video(const QString &pluginFolder = QString());

    int process(const QVariantMap &parameters, QStringList &frames, ProgressCallback progress,
                ContinueCallback goOn, void *user);

    // Opens outputPath for a video of "videowidth" x "videoheight" (rounded down to even);
    // Done with context set, else Failed with context null (sizes outside 16..4096 too).
    int export_video_start(export_video_context *&context, const QVariantMap &parameters, const QString &outputPath);
    // One frame, scaled to the video size when it differs.
    int export_video_update(export_video_context *context, const QImage &frame);
    // Flushes, writes the trailer and frees the context (null afterwards).
    int export_video_stop(export_video_context *&context);

    // Headerless 16-bit little-endian stereo PCM at sampleRate to MP3; false for an empty
    // or unreadable input or a failed encode (nothing is left at mp3Path then).
    bool pcmToMP3(const QString &pcmPath, const QString &mp3Path, int sampleRate);
    // The video's picture with the music cut at the video's length, written under a
    // temporary name and renamed over outputPath; true only when both streams were written.
    bool add_music(const QString &videoPath, const QString &musicPath, const QString &outputPath);
};
