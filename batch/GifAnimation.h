#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

// One image of an animated GIF, its rectangle on the logical screen and its control data.
struct GifFrame
{
    QColor transparentColor;
    int transparentIndex = -1;
    int delayMs = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlace = false;
    int disposal = 2;
    QImage image;
};

struct GifAnimation
{
    QColor backgroundColor;
    int width = 0;
    int height = 0;
    int colorResolution = 0;
    int loopCount = 0;
    int frameCount = 0;
    int backgroundIndex = -1;
    QList<GifFrame> frames;
};

// (progress, total) with total 100; false cancels the write.
using GifProgressCallback = std::function<bool(int, int)>;

// The header fields and every frame without its image.
void copyGifAnimationHeader(GifAnimation &destination, const GifAnimation &source);
// Mode 0 first frame, -1 last, -2 middle, anything else all frames.
bool readGif(const QString &path, int mode, GifAnimation &animation);
bool writeGif(const QString &path, const GifAnimation &animation, int startPercent, const GifProgressCallback &callback);
// Centres every frame on a canvas of size; an empty size writes the animation as it is.
bool writeGifResized(const QString &path, const GifAnimation &animation, const QSize &size,
                     const GifProgressCallback &callback);
