/*
 * Draws the handles of a filter guide and lets the user drag them, keeping no points of its own:
 * they are read from the framework's values each time, and only the grabbed handle is remembered.
 * press picks the handle, move stores its new place and notifies the dispatcher, and release ends
 * the drag. Stored points count from the frame's top-left corner, so paint, press and move must be
 * given the same frame for a handle to be grabbed where it is drawn.
 */
#include "CGmicGuide.h"

#include "CNotifyDispatcher.h"
#include "Framework.h"
#include "IFramework.h"

#include <QPainter>
#include <QPen>
#include <QtMath>

#include <algorithm>

namespace {

const QString AngularBlur = QStringLiteral("fx_blur_angular");
const QString CircleTransform = QStringLiteral("fx_circle_transform");
// Handle radius and grab distance, in device pixels.
constexpr double HandleRadius = 6.0;
constexpr double GrabDistance = 12.0;

// A value that does not convert to a number reads as 0.
double value(IFramework *framework, const char *key) { return framework->getValue(QLatin1String(key)).toDouble(); }

bool isCircle(IFramework *framework)
{
    return framework->getValue(QStringLiteral("filterName")).toString() == CircleTransform;
}

void drawHandle(QPainter *painter, QPointF at, double pixel)
{
    // Scaling by pixel keeps the handle the same size on screen at any zoom: with pixel 0.5 the
    // circle has radius 3 and each arm of the cross reaches 6 units.
    const double r = HandleRadius * pixel;
    painter->setBrush(QColor(255, 255, 255, 200));
    painter->drawEllipse(at, r, r);
    painter->drawLine(at - QPointF(2 * r, 0), at + QPointF(2 * r, 0));
    painter->drawLine(at - QPointF(0, 2 * r), at + QPointF(0, 2 * r));
}

} // namespace

bool CGmicGuide::shown()
{
    IFramework *framework = GetFramework();
    if (!framework || framework->getValue(QStringLiteral("eventTransparent")).toString() != QLatin1String("disable"))
        return false;
    const QString name = framework->getValue(QStringLiteral("filterName")).toString();
    return name == AngularBlur || name == CircleTransform;
}

// Does not ask shown() itself, so the caller has to decide whether the guide is due.
void CGmicGuide::paint(QPainter *painter, const QRectF &frame, double pixel) const
{
    IFramework *framework = GetFramework();
    if (!painter || !framework)
        return;
    const QPointF centre = frame.topLeft() + QPointF(value(framework, "centerX"), value(framework, "centerY"));
    painter->save();
    QPen pen(QColor(20, 20, 20), 1.5 * pixel);
    // The width already includes pixel; a cosmetic pen ignores the painter's scale and would come
    // out wrong when zoomed.
    pen.setCosmetic(false);
    painter->setPen(pen);
    if (isCircle(framework)) {
        const QPointF rim = frame.topLeft() + QPointF(value(framework, "radiusX"), value(framework, "radiusY"));
        const double r = value(framework, "radiusR");
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(centre, r, r);
        painter->drawLine(centre, rim);
        drawHandle(painter, rim, pixel);
    }
    drawHandle(painter, centre, pixel);
    painter->restore();
}

bool CGmicGuide::press(QPointF at, const QRectF &frame, double pixel)
{
    IFramework *framework = GetFramework();
    if (!framework || !shown())
        return false;
    const auto near = [&](double x, double y) {
        const QPointF d = at - (frame.topLeft() + QPointF(x, y));
        return qSqrt(d.x() * d.x() + d.y() * d.y()) <= GrabDistance * pixel;
    };
    // The rim is tested first, so where both handles overlap it is the rim that can be pulled
    // away.
    if (isCircle(framework) && near(value(framework, "radiusX"), value(framework, "radiusY")))
        m_drag = Handle::Rim;
    else if (near(value(framework, "centerX"), value(framework, "centerY")))
        m_drag = Handle::Centre;
    else
        m_drag = Handle::None;
    return m_drag != Handle::None;
}

bool CGmicGuide::move(QPointF at, const QRectF &frame)
{
    IFramework *framework = GetFramework();
    // An empty frame would break the clamp and the percentages below, so nothing is written, but a
    // running drag still claims the event.
    if (m_drag == Handle::None || !framework || frame.width() <= 0 || frame.height() <= 0)
        return m_drag != Handle::None;
    const QPointF local(std::clamp(at.x() - frame.left(), 0.0, frame.width()),
                        std::clamp(at.y() - frame.top(), 0.0, frame.height()));
    const char *xKey = m_drag == Handle::Rim ? "radiusX" : "centerX";
    const char *yKey = m_drag == Handle::Rim ? "radiusY" : "centerY";
    framework->setValue(QLatin1String(xKey), local.x());
    framework->setValue(QLatin1String(yKey), local.y());
    const double w = frame.width(), h = frame.height();
    // Whichever handle moved, the radius is the distance between the two stored points, so both
    // must be written first. Centre (50, 50) and rim (80, 90) give 50.
    if (isCircle(framework)) {
        const double dx = value(framework, "centerX") - value(framework, "radiusX");
        const double dy = value(framework, "centerY") - value(framework, "radiusY");
        framework->setValue(QStringLiteral("radiusR"), qSqrt(dx * dx + dy * dy));
        CNotifyDispatcher::gmicCircleMoved(value(framework, "centerX") * 100 / w, value(framework, "centerY") * 100 / h,
                                           value(framework, "radiusX") * 100 / w,
                                           value(framework, "radiusY") * 100 / h);
    } else {
        CNotifyDispatcher::gmicBlurCentreMoved(local.x() * 100 / w, local.y() * 100 / h);
    }
    return true;
}

bool CGmicGuide::release()
{
    const bool dragging = m_drag != Handle::None;
    m_drag = Handle::None;
    return dragging;
}
