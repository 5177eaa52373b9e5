#pragma once

#include <QString>

// The argument text the platform's video encoder runs for a pictures-to-video export: the
// frames 0.jpg … (count − 1).jpg of frameFolder, one after the other, faded or as a
// slideshow. It holds the encoder's arguments only; frame paths stay unquoted because only
// the encoder reads them.
namespace Pict2VideoCommand {

struct Request {
    int count = 0;           // frames
    QString frameFolder;     // ends with "/"
    QString output;          // the video file
    bool fade = false;       // cross-fades, else a slideshow
    QString bitRate;         // "1000k"
    QString size;            // "800x600"
    double seconds = 1;      // per picture
    QString music;           // a file, or empty
    QString sizeOption;      // "Original", "Delay" or "Custom"
    bool hardware = false;   // the device's encoder rather than the software one
};

// "" when there is no frame.
QString build(const Request &request);

// A time in seconds as its shortest text of at most 6 significant digits.
QString seconds(double value);

} // namespace Pict2VideoCommand
