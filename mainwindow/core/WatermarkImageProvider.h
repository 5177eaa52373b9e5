#pragma once

#include <QImage>
#include <QMutex>
#include <QQuickImageProvider>

// Hands out one stored image, whatever the id. The image is set on the GUI thread and read
// by the scene graph's loader thread, so both sides copy under the lock.
class WatermarkImageProvider : public QQuickImageProvider
{
public:
    WatermarkImageProvider();

    void setImage(const QImage &image);
    QImage image() const;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    mutable QMutex m_mutex;
    QImage m_image;
};
