/*
 * Draws the pen's path as one translucent stroke and hands out the area that stroke covers, in
 * page coordinates, as a special property.
 */
#include "CRegionObject.h"

#include "Framework.h"
#include "IFramework.h"
#include "ShapeOutlines.h"

#include <QDataStream>
#include <QPainter>
#include <QPainterPathStroker>

namespace {
constexpr int kRegionAlpha = 128;
} // namespace

CRegionObject::CRegionObject(int createArg, IVdPage *page) : CVectorObject(kType, kSubType, page)
{
    setCreateInfo(kSubType, createArg);
    int width = kDefaultWidth;
    if (IFramework *framework = GetFramework()) {
        bool ok = false;
        // The configured width counts only if it is a positive number; otherwise the default of 50
        // stays. Either is capped at kMaxPenWidth below.
        const int set = framework->getValue(QStringLiteral("ai_magic_pen_width")).toInt(&ok);
        if (ok && set > 0)
            width = set;
    }
    m_pen = QPen(QColor(255, 0, 0, kRegionAlpha), qMin(width, kMaxPenWidth));
}

QPainterPath CRegionObject::outline() const { return ShapeOutlines::polygon(m_points, false); }

void CRegionObject::drawShape(QPainter *painter, bool)
{
    // One path, so the translucent stroke keeps one shade where it crosses itself.
    const QPen pen = sanePen(m_pen);
    if (pen.widthF() > 0.0 && !m_points.isEmpty())
        painter->strokePath(mapped(outline()), pen);
}

QPainterPath CRegionObject::pageOutline() const
{
    QPainterPathStroker stroker(sanePen(m_pen));
    QPainterPath line = mapped(outline());
    // A single tap has no length and would give the stroker nothing to outline, so a tiny step
    // turns it into a dot.
    if (m_points.size() == 1)
        line.lineTo(line.currentPosition() + QPointF(0.01, 0));
    // simplified() merges the overlaps where the stroke crosses itself, leaving the outline of the
    // covered area.
    return sceneTransform().map(stroker.createStroke(line).simplified());
}

bool CRegionObject::GetSpecialProperty(int code, QDataStream &stream)
{
    if (code != kOutlineCode)
        return CVectorObject::GetSpecialProperty(code, stream);
    stream << pageOutline();
    return stream.status() == QDataStream::Ok;
}
