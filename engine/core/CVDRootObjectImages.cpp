#include "CVDRootObject.h"

#include "QImageEx.h"

#include <QVariant>

QImageEx CVDRootObject::getImage() { return QImageEx(); }
QImageEx CVDRootObject::getImageFromPainter() { return getImage(); }
QImageEx CVDRootObject::getImageByName(const QString &name, void *, int)
{
    // Pictures kept for the session under a name, e.g. a layered file's pattern.
    const QVariant kept = getTempValue(name);
    return kept.type() == QVariant::Image ? QImageEx(kept.value<QImage>()) : QImageEx();
}
QImage *CVDRootObject::editablePixels() { return nullptr; }
void CVDRootObject::pixelsChanged(const QRect &) {}
