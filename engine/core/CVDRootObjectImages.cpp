#include "CVDRootObject.h"

#include "QImageEx.h"

QImageEx CVDRootObject::getImage() { return QImageEx(); }
QImageEx CVDRootObject::getImageFromPainter() { return getImage(); }
QImageEx CVDRootObject::getImageByName(const QString &, void *, int) { return QImageEx(); }
QImage *CVDRootObject::editablePixels() { return nullptr; }
void CVDRootObject::pixelsChanged(const QRect &) {}
