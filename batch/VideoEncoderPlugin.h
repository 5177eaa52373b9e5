#pragma once

#include <QImage>
#include <QString>

// The entry points of the video encoder plug-in (ffmpeg's libraries), which the batch loads
// from the plug-in folder on first use so that start-up does not load them. A failure after
// the target file was created removes it.
namespace VideoEncoderPlugin {

constexpr char FileName[] = "libpic2video.so";

// An MP4 file at target: H.264 (MPEG-4 part 2 without it) at fps, with the music as AAC
// cut at seconds when musicPath opens. Null on failure.
using OpenFunc = void *(*)(const QString &target, int width, int height, int bitRate, int fps,
                           const QString &musicPath, double seconds);
constexpr char OpenName[] = "videoEncoderOpen";
// One frame of the opened size, in QImage::Format_RGB32.
using WriteFunc = bool (*)(void *encoder, const QImage &frame);
constexpr char WriteName[] = "videoEncoderWrite";
// Writes the end of the file and frees the encoder.
using FinishFunc = bool (*)(void *encoder);
constexpr char FinishName[] = "videoEncoderFinish";
// Frees the encoder and removes the unfinished file.
using DiscardFunc = void (*)(void *encoder);
constexpr char DiscardName[] = "videoEncoderDiscard";

} // namespace VideoEncoderPlugin
