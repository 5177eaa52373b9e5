/*
 * Translates EXIF orientation numbers into Qt transformation flags and applies such flags to
 * pixels.
 */
#include "ExifOrientation.h"

#include <QTransform>

QImageIOHandler::Transformations exifOrientationTransform(int orientation)
{
    switch (orientation) {
    case 2: return QImageIOHandler::TransformationMirror;
    case 3: return QImageIOHandler::TransformationRotate180;
    case 4: return QImageIOHandler::TransformationFlip;
    // Flip, then a clockwise quarter turn: rows AB, CD become CD, AB and then AC, BD, which is the
    // transpose.
    case 5: return QImageIOHandler::TransformationFlipAndRotate90;
    case 6: return QImageIOHandler::TransformationRotate90;
    case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

QImage orientedImage(const QImage &image, QImageIOHandler::Transformations transform)
{
    if (image.isNull() || transform == QImageIOHandler::TransformationNone)
        return image;
    // Three flag tests cover every case, as Qt composes the rest: a half turn is mirror plus flip,
    // and 270 degrees adds the quarter turn.
    QImage out = image.mirrored(transform.testFlag(QImageIOHandler::TransformationMirror),
                                transform.testFlag(QImageIOHandler::TransformationFlip));
    // A right angle is an exact pixel move: no smoothing, every pixel written.
    if (transform.testFlag(QImageIOHandler::TransformationRotate90))
        out = out.transformed(QTransform().rotate(90));
    return out;
}
