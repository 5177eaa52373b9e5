/*
 * Loads a picture through the panel host when the source changes and paints it stretched over the
 * item or fitted and centred in it. Setters only store state and request a repaint; the scaling
 * happens in paint.
 */
#include "PnImage.h"

#include "IPanelHost.h"
#include "PanelItemHost.h"

#include <QPainter>

PnImage::PnImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

void PnImage::setSource(const QString &source)
{
    if (source == m_source)
        return;
    IPanelHost *host = PanelItemHost::get();
    // Without a host the picture is null, and paint then leaves the item transparent.
    m_image = host ? host->requestAnyImage(source) : QImage();
    m_source = source;
    update();
}

void PnImage::setFillMode(int mode)
{
    m_fillMode = mode;
    update();
}

void PnImage::paint(QPainter *painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF bounds = boundingRect();
    const int width = int(bounds.width());
    const int height = int(bounds.height());
    // Later paints start from the scaled copy, as a cache of the item's size.
    const QSize target = m_image.size().scaled(width, height, Qt::KeepAspectRatio);
    // A null picture is left alone, and one already at the target size is not resampled again.
    if (!m_image.isNull() && target != m_image.size())
        m_image = m_image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int w = m_image.width();
    const int h = m_image.height();
    QRectF destination = bounds;
    if (m_fillMode == PreserveAspectFit && w > 0 && h > 0) {
        int fitWidth = width;
        int fitHeight = height;
        // Compares the aspect ratios by cross-multiplying in 64 bits, without rounding. A 100x50
        // picture in a 100x100 item is the wider one: the height becomes 50 and the top margin 25.
        if (qint64(w) * height > qint64(width) * h)
            fitHeight = qMax(1, int(qint64(width) * h / w));
        else if (qint64(w) * height < qint64(width) * h)
            fitWidth = qMax(1, int(qint64(w) * height / h));
        destination = QRectF(bounds.x() + (width - fitWidth) / 2, bounds.y() + (height - fitHeight) / 2, fitWidth,
                             fitHeight);
    }
    // Source mode overwrites pixels instead of blending, so the transparent fill really erases
    // what was there.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(bounds, Qt::transparent);
    if (!m_image.isNull())
        painter->drawImage(destination, m_image);
}
