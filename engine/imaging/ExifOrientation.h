#pragma once

#include <QImage>
#include <QImageIOHandler>

// The turn that makes a picture upright for its EXIF orientation (1 to 8; other values
// leave it as stored): 5 is the transpose, 7 the transverse.
QImageIOHandler::Transformations exifOrientationTransform(int orientation);

// The picture under a reader's transformation: mirror and flip first, then the quarter turn.
QImage orientedImage(const QImage &image, QImageIOHandler::Transformations transform);
