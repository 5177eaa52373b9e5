/*
 * Passes image and pixmap requests on unchanged to a delegate that it neither owns nor deletes;
 * without a delegate the answer is a null image or pixmap.
 */
#include "ImageProvider.h"

ImageProvider::ImageProvider(QQuickImageProvider *delegate)
    : QQuickImageProvider(QQmlImageProviderBase::Image)
    , m_delegate(delegate)
{
}

QImage ImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    return m_delegate ? m_delegate->requestImage(id, size, requestedSize) : QImage();
}

QPixmap ImageProvider::requestPixmap(const QString &id, QSize *size, const QSize &requestedSize)
{
    return m_delegate ? m_delegate->requestPixmap(id, size, requestedSize) : QPixmap();
}
