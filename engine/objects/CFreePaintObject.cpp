/*
 * Paints a freehand stroke through its points in one of three brush styles, each derived from the
 * base pen at paint time. The points are mapped to client coordinates first and the pen is applied
 * afterwards, so its width is not stretched with the frame. The style is changed through
 * setBrushStyle alone, also on loading, which keeps it within the known range.
 */
#include "CFreePaintObject.h"

#include "ShapeOutlines.h"
#include "VectorStreams.h"

#include <QDataStream>
#include <QLineF>
#include <QPainter>

namespace {

constexpr int kMarkerAlpha = 128;
constexpr int kWashAlpha = 48;
constexpr double kWashWidthFactor = 1.5;
// Hair: a segment this many widths long (a fast move) draws at the thinnest.
constexpr double kFastSegmentWidths = 4.0;
constexpr double kThinnest = 0.3;

} // namespace

CFreePaintObject::CFreePaintObject(int createArg, IVdPage *page) : CVectorObject(kType, createArg, page)
{
    setCreateInfo(kType, createArg);
    // Starts from the present style, which stays if no default is found.
    int style = m_style;
    if (VectorStreams::defaultInt(kType, kStyleCode, style))
        setBrushStyle(style);
}

void CFreePaintObject::setBrushStyle(int style)
{
    // An unknown number, for example from a loaded stream, becomes Hair.
    m_style = style >= Hair && style <= ColourWash ? style : Hair;
    update();
}

QPainterPath CFreePaintObject::outline() const { return ShapeOutlines::polygon(m_points, false); }

void CFreePaintObject::drawShape(QPainter *painter, bool)
{
    const QPen base = sanePen(m_pen);
    if (base.widthF() <= 0.0 || m_points.isEmpty())
        return;
    const QTransform t = designToClient();
    const QPainterPath path = t.map(outline());
    QPen pen = base;
    QColor color = base.color();
    switch (m_style) {
    case Marker:
        // Scales the pen's own alpha: 255 becomes 128 and 100 becomes 50.
        color.setAlpha(color.alpha() * kMarkerAlpha / 255);
        pen.setColor(color);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        // Stroked as one path, so a crossing does not darken.
        painter->strokePath(path, pen);
        return;
    case ColourWash:
        // Each segment on its own, so where the stroke crosses itself the colour deepens.
        color.setAlpha(color.alpha() * kWashAlpha / 255);
        pen.setColor(color);
        pen.setWidthF(base.widthF() * kWashWidthFactor);
        painter->setPen(pen);
        // One point makes no segment, so it is drawn as a dot.
        if (m_points.size() == 1)
            painter->drawPoint(t.map(m_points.first()));
        for (int i = 1; i < m_points.size(); ++i)
            painter->drawLine(t.map(m_points.at(i - 1)), t.map(m_points.at(i)));
        return;
    default:
        if (m_points.size() == 1) {
            painter->setPen(pen);
            painter->drawPoint(t.map(m_points.first()));
            return;
        }
        for (int i = 1; i < m_points.size(); ++i) {
            const QLineF segment(t.map(m_points.at(i - 1)), t.map(m_points.at(i)));
            // With a pen width of 2, a segment of 4 units gives speed 0.5 and width 1.3; from 8
            // units on the width stays at 0.6.
            const double speed = segment.length() / (kFastSegmentWidths * base.widthF());
            pen.setWidthF(base.widthF() * qBound(kThinnest, 1.0 - speed * (1.0 - kThinnest), 1.0));
            painter->setPen(pen);
            painter->drawLine(segment);
        }
        return;
    }
}

void CFreePaintObject::saveBody(QDataStream &stream) const { stream << qint32(m_style); }

bool CFreePaintObject::loadBody(QDataStream &stream)
{
    qint32 style = 0;
    stream >> style;
    if (stream.status() != QDataStream::Ok)
        return false;
    setBrushStyle(style);
    return true;
}
