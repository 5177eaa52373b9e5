#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// CMYK JPEG and TIFF through libjpeg-turbo and libtiff, converted to and from our RGB
// pixels with lcms2 (CPnLcmsManager). Only the CMYK kinds are handled here; anything else
// answers NotCmyk and is left to Qt's readers.
namespace CmykCodecs {

enum class ReadResult { NotCmyk, Read, Failed };

struct Picture {
    QImage image;       // Format_RGB32
    QByteArray profile; // the embedded profile, empty when none
    QString error;
};

// bytes: a whole JPEG file.
ReadResult readJpeg(const QByteArray &bytes, Picture &out);
ReadResult readTiff(const QString &path, Picture &out);

// profile: the CMYK profile to convert with and embed; not a usable CMYK profile → the default.
bool writeJpeg(QIODevice *device, const QImage &image, const QByteArray &profile, int quality, bool progressive,
               bool optimize);
bool writeTiff(QIODevice *device, const QImage &image, const QByteArray &profile);

} // namespace CmykCodecs
