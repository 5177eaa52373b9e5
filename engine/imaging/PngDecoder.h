#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Reads PNGs through libpng for the kinds Qt's reader gets wrong: 16-bit colour with a
// transparency chunk comes back squashed and partly unwritten there.
class PngDecoder
{
public:
    // Whether the PNG at the device's start is such a kind; the position is kept.
    static bool wanted(QIODevice *device);
    // False for a PNG at the device's start with a chunk other than picture data that
    // declares more bytes than the device holds: libpng allocates a chunk's declared length
    // before it reads it, so a few bytes could cost gigabytes. True for anything else (a
    // picture cut inside its data is read in part); the position is kept.
    static bool chunksFit(QIODevice *device);
    // The warning for such a file, named by source.
    static QString chunkRefusal(const QString &source);
    // Decodes the PNG at the device's start into ARGB32, the transparency colour keyed on
    // the full samples before they are scaled to 8 bits. A picture cut short keeps the
    // rows it got, the rest transparent, and says so in error; null when nothing came.
    static QImage read(QIODevice *device, QString *error = nullptr);
};
