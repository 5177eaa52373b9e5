/*
 * Turns incoming stroke points into a list of stamp centres, then uses that list for painting the
 * stamps or for building a path of stamp-sized rectangles. The list only grows here, so drawStamps
 * and buildPath cover the whole stroke on each call.
 */
#include "CStampPlacer.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <cmath>

void CStampPlacer::addPoint(QPointF p)
{
    if (m_centres.isEmpty()) {
        m_centres.append(p);
        return;
    }
    const double w = m_stampSize.width();
    const double h = m_stampSize.height();
    // Without a usable stamp size no further centre can be spaced.
    if (!m_stampSize.isValid() || w <= 0.0 || h <= 0.0)
        return;
    QPointF c = m_centres.last();
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    const double rx = std::fabs(dx) / w;
    const double ry = std::fabs(dy) / h;
    // With a 10 × 20 stamp, going from (0, 0) to (35, 20) gives rx 3.5, ry 1 and n 3. The x steps
    // are 10, the y steps 20 / 3.5. The last 5 units of x are not lost, because the next point is
    // measured from the last centre.
    const int n = int(qMax(rx, ry));
    if ((rx < 1.0 && ry < 1.0) || n < 1)
        return;
    const double sx = dx > 0 ? 1.0 : -1.0;
    const double sy = dy > 0 ? 1.0 : -1.0;
    for (int i = 0; i < n; ++i) {
        if (rx > ry)
            c = QPointF(c.x() + sx * w, c.y() + sy * h * ry / rx);
        else
            c = QPointF(c.x() + sx * w * rx / ry, c.y() + sy * h);
        m_centres.append(c);
    }
}

void CStampPlacer::drawStamps(QPainter *painter, const QList<QImage> &images) const
{
    if (!painter || images.isEmpty())
        return;
    for (int i = 0; i < m_centres.size(); ++i) {
        // Images repeat in list order, so centre 4 of 3 images takes image 1 on each redraw.
        const QImage &image = images.at(i % images.size());
        const QPointF &c = m_centres.at(i);
        painter->drawImage(QPointF(c.x() - image.width() / 2, c.y() - image.height() / 2), image);
    }
}

void CStampPlacer::buildPath(QPainterPath &path, const QSize &stampSize, const QRectF &clientRect, bool mirror,
                             bool flip) const
{
    const QPointF k = clientRect.center();
    for (const QPointF &centre : m_centres) {
        int x = int(centre.x());
        int y = int(centre.y());
        if (mirror)
            x = int(k.x() - int(x - k.x()));
        // With the centre at 50, 30 becomes 70.
        if (flip)
            y = int(k.y() - int(y - k.y()));
        path.addRect(QRectF(x - stampSize.width() / 2, y - stampSize.height() / 2, stampSize.width(),
                            stampSize.height()));
    }
}
