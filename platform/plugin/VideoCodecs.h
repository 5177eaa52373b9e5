#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// The video and sound codecs (ffmpeg's libraries) live in a plug-in that is loaded on first
// use, so that start-up does not load and link them. Both sides are built from this tree
// with one compiler, so the plug-in hands out C++ objects.

// One MP4 being written. Destroyed before finish() it removes its unfinished file.
class VideoStream
{
public:
    virtual ~VideoStream() = default;
    // One picture, scaled to the stream's size when it differs.
    virtual bool write(const QImage &frame) = 0;
    virtual int frameCount() const = 0;
    // Flushes and writes the trailer; the file is removed when that fails.
    virtual bool finish() = 0;
};

class VideoCodecs
{
public:
    static constexpr char PluginFile[] = "libpic2video.so";
    static constexpr char EntryName[] = "inkvaneVideoCodecs";
    using Entry = VideoCodecs *(*)();

    virtual ~VideoCodecs() = default;

    // An MP4 at path: H.264 (MPEG-4 part 2 without it), yuv420p, at fps; bitRate 0 keeps the
    // encoder's own quality-based rate. With a music file that opens, its sound comes first
    // as AAC cut at musicSeconds. Null on failure.
    virtual std::unique_ptr<VideoStream> open(const QString &path, const QSize &size, int bitRate, int fps,
                                              const QString &musicPath, double musicSeconds) = 0;
    virtual bool pcmToMP3(const QString &pcmPath, const QString &mp3Path, int sampleRate) = 0;
    virtual bool addMusic(const QString &videoPath, const QString &musicPath, const QString &outputPath) = 0;
};
