#pragma once

#include <QImage>
#include <QString>

class QImageReader;

// One picture read from a reader into a cleared buffer, so that a decoder that stops
// early or skips pixels leaves transparency behind, never old memory; PNG kinds Qt
// decodes wrongly go to PngDecoder. The reader's automatic turn goes through
// orientedImage.
class PictureRead
{
public:
    enum State {
        Whole,   // every pixel decoded
        Partial, // the file is cut or damaged; the pixels not reached are transparent
        Failed,  // nothing decoded; image is null
    };

    // start: where the picture begins in the reader's device.
    static PictureRead read(QImageReader &reader, qint64 start = 0);

    QImage image;
    State state = Failed;
    QString error; // the decoder's words when the state is not Whole
};
