#pragma once

#include <QImage>
#include <QString>

class QIODevice;

// Binary 8-bit colour PNM (P6, largest sample 255), the plain form pictures pass between
// tools in, read and written in bands with the rows converted on the global pool. The
// other PNM kinds, and headers this reader does not take, stay with Qt's handler.
class PpmCodec
{
public:
    // Whether the device holds, at its position, a P6 header with samples up to 255 and a
    // size within ImageLimits; the position is kept.
    static bool wanted(QIODevice *device);
    // Decodes the picture at the device's position into RGB32, as Qt's reader does. A file
    // cut short keeps its whole rows, the rest cleared, and says so in error; null when
    // the header is not one wanted() takes or no row came.
    static QImage read(QIODevice *device, QString *error = nullptr);

    // Whether write() takes the picture's format as it is.
    static bool writable(const QImage &image);
    // The bytes Qt's writer gives for "ppm": the header, then each row as red, green and
    // blue, premultiplied colour unpremultiplied. False when the device takes less.
    static bool write(QIODevice *device, const QImage &image);
};
