/*
 * Holds the stamp size and the centres of the running stroke; clear starts a new stroke and leaves
 * the size as it is.
 */
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QVector>

class QPainter;
class QPainterPath;
class QRectF;

// Spaces stamp centres one stamp apart along an art-pen stroke as its points arrive.
class CStampPlacer
{
public:
    // Applies to points added from now on; centres already placed do not move. Without a valid
    // size only the first point is kept.
    void setStampSize(const QSize &size) { m_stampSize = size; }
    QSize stampSize() const { return m_stampSize; }
    const QVector<QPointF> &centres() const { return m_centres; }
    void clear() { m_centres.clear(); }

    void addPoint(QPointF p);
    void drawStamps(QPainter *painter, const QList<QImage> &images) const;
    void buildPath(QPainterPath &path, const QSize &stampSize, const QRectF &clientRect, bool mirror,
                   bool flip) const;

private:
    QVector<QPointF> m_centres;
    QSize m_stampSize;
};
