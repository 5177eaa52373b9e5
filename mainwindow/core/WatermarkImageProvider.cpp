/*
 * Keeps one picture for QML behind a mutex; requestPixmap goes through requestImage and that
 * through image(), so the lock is taken in one place for reading and no caller shares pixels with
 * the stored picture.
 */
#include "WatermarkImageProvider.h"

#include <QMutexLocker>
#include <QPixmap>

WatermarkImageProvider::WatermarkImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

void WatermarkImageProvider::setImage(const QImage &image)
{
    QMutexLocker locker(&m_mutex);
    m_image = image.copy();
}

QImage WatermarkImageProvider::image() const
{
    QMutexLocker locker(&m_mutex);
    return m_image.copy();
}

QImage WatermarkImageProvider::requestImage(const QString &, QSize *size, const QSize &)
{
    QImage copy = image();
    // The size is that of the whole picture, as the requested size is not applied.
    if (size)
        *size = copy.size();
    return copy;
}

QPixmap WatermarkImageProvider::requestPixmap(const QString &id, QSize *size, const QSize &requestedSize)
{
    return QPixmap::fromImage(requestImage(id, size, requestedSize));
}
