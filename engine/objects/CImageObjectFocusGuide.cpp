// The focus blur's guide on the image: the outlines and handles that the window's guide
// record describes, drawn while the blur is previewed, and the drags of its handles: the
// centre moves the region, an outer handle sizes it, an inner one sets the sharp core
// and the handle on the stick turns it.
#include "CImageObject.h"

#include "CNotifyDispatcher.h"
#include "Framework.h"
#include "IFramework.h"
#include "fx/FxFocusBlur.h"
#include "fx/FxFocusGuide.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

namespace Record = Fx::FocusGuide;

constexpr double kHandleRadiusPx = 5.0;
// In screen pixels and twice the drawn radius, so a press just beside a handle still takes it.
constexpr double kGrabRadiusPx = 10.0;
// The rotation handle's stick beyond the outline, on screen.
constexpr double kRotateStickPx = 28.0;
constexpr double kMaxFocusSize = 5.0;
constexpr double kHalfTurn = 180.0;
constexpr double kTiny = 1e-6;
constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / kHalfTurn; }

// How far the first present of two outline points of a guide lies from its centre.
template <class Guide>
double reach(const Guide &g, int a, int b)
{
    // Opposite points are expected to lie equally far out, so either one gives the half axis. The
    // result is 0 when the record holds neither, which shrinks that axis of the outline to
    // nothing.
    for (int i : {a, b})
        if (g.present[i])
            return QLineF(g.centre, g.points[i]).length();
    return 0.0;
}

// The outer outline's diameters (horizontal, vertical) as the window's formula gives them.
QPointF outerDiameters(const Fx::FocusRegion &r, double width)
{
    // The aspect ratio shortens one axis and its sign says which. For a width of 800 and a radius
    // of 0.5, a ratio of 0.25 gives 400 x 300 and -0.25 gives 300 x 400.
    const double full = width * r.radius;
    return r.aspectRatio >= 0 ? QPointF(full, full * (1 - r.aspectRatio)) : QPointF(full * (1 + r.aspectRatio), full);
}

} // namespace

// Decodes the guide from the object's data record on each call; nothing is cached, so drawing and
// dragging follow whatever was written last. Empty when the record doesn't read as a region.
// Centre and points are relative to the client rect's top left corner, so callers add or subtract
// that corner.
std::optional<CImageObject::FocusGuide> CImageObject::focusGuide() const
{
    const QByteArray &record = const_cast<CImageObject *>(this)->getDataPtr();
    const std::optional<Fx::FocusRegion> region = Record::read(record);
    if (!region)
        return std::nullopt;
    FocusGuide guide;
    for (int i = 0; i < Record::kPointCount; ++i) {
        const std::optional<QPointF> p = Record::point(record, Record::Point(i));
        guide.points[i] = p.value_or(QPointF());
        guide.present[i] = p.has_value();
    }
    guide.shape = region->shape;
    guide.x = region->x;
    guide.y = region->y;
    guide.radius = region->radius;
    guide.softness = region->softness;
    guide.midpoint = region->midpoint;
    guide.aspectRatio = region->aspectRatio;
    guide.rotation = region->rotation;
    guide.centre = QPointF(region->x * m_clientRect.width(), region->y * m_clientRect.height());
    return guide;
}

// Where the turning handle sits, relative to the client rect like the guide's points. The stick is
// in item units, so callers divide the screen length by the scale first. At rotation 0 the handle
// is straight above the centre and at 90 to its right; for a vertical band it starts on the right
// and is below at 90. focusMove() inverts exactly these directions.
QPointF CImageObject::focusRotationHandle(const FocusGuide &g, double stick)
{
    // On the region's own vertical axis above it; a vertical band has none, so to its right.
    const double a = radians(g.rotation);
    if (g.shape == Fx::FocusRegion::VerticalBand)
        return g.centre + QPointF(std::cos(a), std::sin(a)) * (reach(g, Record::OuterRight, Record::OuterLeft) + stick);
    return g.centre + QPointF(std::sin(a), -std::cos(a)) * (reach(g, Record::OuterTop, Record::OuterBottom) + stick);
}

// Called after each successful focus blur preview on the object's thread. The first call of a
// session starts watching the scene and reports the sizes; later ones only repaint, so the filter
// isn't installed again and the dialog isn't told twice.
void CImageObject::focusGuideShown(const Fx::FocusRegion &region)
{
    const bool first = !m_focusGuideShown;
    m_focusGuideShown = true;
    if (first && scene())
        scene()->installEventFilter(this);
    update();
    if (!first)
        return;
    // The dialog learns the region's sizes in pixels: outer, inner, and the picture's width.
    const QPointF outer = region.sanitized().outerHalfAxes(m_image.width());
    const double soft = region.sanitized().softness;
    CNotifyDispatcher::focusBlurSizes(int(2 * outer.x()), int(2 * outer.y()), int(2 * outer.x() * soft),
                                      int(2 * outer.y() * soft), m_image.width());
}

// Ends the guide on confirm, cancel or a one-shot focus blur. It may be called when no guide is
// shown; the filter is then left alone and the rest is a plain reset.
void CImageObject::focusGuideEnded()
{
    if (m_focusGuideShown && scene())
        scene()->removeEventFilter(this);
    m_focusGuideShown = false;
    // A drag still in progress ends as well; otherwise the next guide would start with a handle
    // already held.
    m_focusDrag = FocusHandle::None;
    // The levels belong to the dialog's session; a preview still running keeps its own copy.
    {
        QMutexLocker lock(&m_pixelsMutex);
        m_focusLevels.reset();
    }
    update();
}

void CImageObject::drawFocusGuide(QPainter *painter) const
{
    const std::optional<FocusGuide> guide = focusGuide();
    if (!m_focusGuideShown || !guide)
        return;
    const QPointF origin = m_clientRect.topLeft();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The clip is set before translating and rotating, so it stays aligned with the picture while
    // the outline turns.
    painter->setClipRect(m_clientRect, Qt::IntersectClip);
    painter->translate(origin + guide->centre);
    painter->rotate(guide->rotation);
    // Bands have no ends, so their lines run twice the picture's longer side in both directions.
    // That covers the picture at any angle with the centre inside it, and the clip cuts off the
    // rest.
    const double far = std::max(m_clientRect.width(), m_clientRect.height()) * 2;
    auto outline = [&](double h, double v) {
        QPainterPath path;
        switch (guide->shape) {
        case Fx::FocusRegion::Circle:
            path.addEllipse(QPointF(0, 0), h, v);
            break;
        case Fx::FocusRegion::Square:
            path.addRect(QRectF(-h, -v, 2 * h, 2 * v));
            break;
        case Fx::FocusRegion::Diamond:
            path.moveTo(0, -v);
            path.lineTo(h, 0);
            path.lineTo(0, v);
            path.lineTo(-h, 0);
            path.closeSubpath();
            break;
        case Fx::FocusRegion::HorizontalBand:
            path.moveTo(-far, -v);
            path.lineTo(far, -v);
            path.moveTo(-far, v);
            path.lineTo(far, v);
            break;
        default:
            path.moveTo(-h, -far);
            path.lineTo(-h, far);
            path.moveTo(h, -far);
            path.lineTo(h, far);
            break;
        }
        return path;
    };
    QPen outer(QColor(255, 255, 255, 230), 0);
    // A cosmetic pen keeps its 1.5 pixel width at every zoom.
    outer.setCosmetic(true);
    outer.setWidthF(1.5);
    QPen inner = outer;
    inner.setStyle(Qt::DashLine);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(outer);
    // Only distances from the centre are used here, because the painter is already rotated. The
    // points themselves include the rotation and are drawn further down, after the restore.
    painter->drawPath(outline(reach(*guide, Record::OuterRight, Record::OuterLeft),
                              reach(*guide, Record::OuterBottom, Record::OuterTop)));
    painter->setPen(inner);
    painter->drawPath(outline(reach(*guide, Record::InnerRight, Record::InnerLeft),
                              reach(*guide, Record::InnerBottom, Record::InnerTop)));
    painter->restore();

    // Handles keep their size on screen.
    const double unit = 1.0 / std::max(kTiny, std::sqrt(std::abs(painter->worldTransform().determinant())));
    const double r = kHandleRadiusPx * unit;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(40, 40, 40, 220), 0));
    const QPointF knob = origin + focusRotationHandle(*guide, kRotateStickPx * unit);
    // The stick starts at the outline point on the side where focusRotationHandle() puts the knob,
    // or at the centre if the record lacks that point.
    const int stickFrom = guide->shape == Fx::FocusRegion::VerticalBand ? Record::OuterRight : Record::OuterTop;
    painter->drawLine(guide->present[stickFrom] ? origin + guide->points[stickFrom] : origin + guide->centre, knob);
    painter->setBrush(QColor(255, 255, 255, 230));
    painter->drawEllipse(origin + guide->centre, r, r);
    painter->drawRect(QRectF(knob - QPointF(r * 0.8, r * 0.8), QSizeF(r * 1.6, r * 1.6)));
    for (int i = Record::OuterTop; i <= Record::OuterRight; ++i)
        if (guide->present[i])
            painter->drawEllipse(origin + guide->points[i], r * 0.7, r * 0.7);
    // The sharp core's handles are hollow.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(255, 255, 255, 230), 1.5 * unit));
    // Inner handles closer to the centre than two handle radii are left out, since they would be
    // drawn over the centre handle.
    for (int i = Record::InnerTop; i <= Record::InnerRight; ++i)
        if (guide->present[i] && QLineF(guide->points[i], guide->centre).length() > 2 * r)
            painter->drawEllipse(origin + guide->points[i], r * 0.6, r * 0.6);
    painter->restore();
}

bool CImageObject::focusDragAllowed() const
{
    // The picture takes drags only while the framework's value reads "disable"; without a
    // framework, drags are off. A drag already begun isn't checked again.
    IFramework *framework = GetFramework();
    return m_focusGuideShown && focusGuide() && framework
           && framework->getValue(QStringLiteral("eventTransparent")).toString() == QLatin1String("disable");
}

bool CImageObject::eventFilter(QObject *watched, QEvent *event)
{
    // Watching the scene while the guide is shown: the handle takes a press before the
    // selection frame or a tool above the picture would.
    if (watched != scene() || !m_focusGuideShown)
        return CBaseObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        return focusPress(static_cast<QGraphicsSceneMouseEvent *>(event));
    case QEvent::GraphicsSceneMouseMove:
        // Returning true keeps the event from the scene. Moves are therefore swallowed only during
        // a drag, and hovering reaches the scene as usual.
        return m_focusDrag != FocusHandle::None && focusMove(static_cast<QGraphicsSceneMouseEvent *>(event));
    case QEvent::GraphicsSceneMouseRelease:
        if (m_focusDrag == FocusHandle::None)
            return false;
        m_focusDrag = FocusHandle::None;
        // The press never reached the scene, so its release is withheld too.
        return true;
    default:
        return false;
    }
}

// Chooses the handle under the pointer and starts a drag. False lets the press go on to the scene,
// which happens for other buttons, a missing guide, drags that aren't allowed, or a press away
// from every handle.
bool CImageObject::focusPress(QGraphicsSceneMouseEvent *event)
{
    const std::optional<FocusGuide> guide = focusGuide();
    if (event->button() != Qt::LeftButton || !guide || !focusDragAllowed())
        return false;
    const QPointF at = mapFromScene(event->scenePos()) - m_clientRect.topLeft();
    // The grab radius is on screen: the view's zoom and the item's scale both count.
    double screenScale = std::sqrt(std::abs(sceneTransform().determinant()));
    if (QWidget *viewport = event->widget())
        if (auto *view = qobject_cast<QGraphicsView *>(viewport->parentWidget()))
            screenScale *= std::sqrt(std::abs(view->transform().determinant()));
    if (screenScale <= 0)
        screenScale = 1.0;
    // The nearest handle within its reach; the centre reaches twice as far.
    struct Candidate
    {
        FocusHandle handle;
        int point;
        QPointF where;
        double reachPx;
    };
    // All handles compete, including inner ones too near the centre to be drawn.
    QVector<Candidate> candidates{{FocusHandle::Centre, 0, guide->centre, 2 * kGrabRadiusPx},
                                  {FocusHandle::Rotation, 0, focusRotationHandle(*guide, kRotateStickPx / screenScale),
                                   kGrabRadiusPx}};
    for (int i = 0; i < Record::kPointCount; ++i)
        if (guide->present[i])
            candidates.append({i >= Record::OuterTop ? FocusHandle::Outer : FocusHandle::Inner, i, guide->points[i],
                               kGrabRadiusPx});
    const Candidate *best = nullptr;
    double bestShare = 1.0;
    for (const Candidate &c : candidates) {
        // Distance as a share of the handle's own reach; above 1 is out of range. A press 15
        // pixels from the centre gives 15 / 20 = 0.75 and beats an outer handle 8 pixels away with
        // 0.8. On a tie the later candidate wins, so a point of the record goes before the centre.
        const double share = QLineF(at, c.where).length() * screenScale / c.reachPx;
        if (share <= bestShare) {
            bestShare = share;
            best = &c;
        }
    }
    if (!best)
        return false;
    m_focusDrag = best->handle;
    m_focusDragPoint = best->point;
    // Keeps the gap between pointer and centre, so the region doesn't jump when the centre is
    // grabbed off its middle. The other handles are computed from the pointer's position directly.
    m_focusDragOffset = best->handle == FocusHandle::Centre ? guide->centre - at : QPointF();
    event->accept();
    return true;
}

// Turns the pointer's position into a new region, one property per handle, and writes it back to
// the record. Nothing is blurred here; the dispatcher is told the centre after each move. The move
// counts as handled even if the record no longer reads.
bool CImageObject::focusMove(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    const std::optional<FocusGuide> guide = focusGuide();
    if (!guide)
        return true;
    const QPointF at = mapFromScene(event->scenePos()) - m_clientRect.topLeft();
    // At least 1, because both are divisors below and an empty client rect would give zero.
    const double w = std::max(1.0, m_clientRect.width()), h = std::max(1.0, m_clientRect.height());
    // Every field is copied from the guide first, since the record is rewritten whole and the
    // properties not being dragged have to survive.
    Fx::FocusRegion r;
    r.shape = guide->shape;
    r.x = guide->x;
    r.y = guide->y;
    r.radius = guide->radius;
    r.softness = guide->softness;
    r.midpoint = guide->midpoint;
    r.aspectRatio = guide->aspectRatio;
    r.rotation = guide->rotation;
    // The pointer in the region's own unrotated frame.
    const QPointF v = at - guide->centre;
    const double a = radians(guide->rotation);
    // Turning back by the rotation makes sizes independent of the angle: at 90 degrees a pointer
    // 50 below the centre has an along value of 50 and an across value of 0.
    const double along = v.x() * std::cos(a) + v.y() * std::sin(a);
    const double across = -v.x() * std::sin(a) + v.y() * std::cos(a);
    // Relies on the order of the record's points, where odd indexes are measured on the horizontal
    // axis and even ones on the vertical.
    const bool horizontal = m_focusDragPoint % 2 == 1; // left and right
    // The handle's distance from the centre is half the diameter. The absolute value lets a handle
    // be dragged across the centre without a negative size.
    const double reachNow = 2 * std::abs(horizontal ? along : across);
    const QPointF diameters = outerDiameters(r, w);
    switch (m_focusDrag) {
    case FocusHandle::Centre: {
        const QPointF c = at + m_focusDragOffset;
        r.x = std::clamp(c.x() / w, 0.0, 1.0);
        r.y = std::clamp(c.y() / h, 0.0, 1.0);
        break;
    }
    case FocusHandle::Outer: {
        // The aspect ratio stays: the dragged diameter sets the size.
        const double share = !horizontal ? (r.aspectRatio >= 0 ? 1 - r.aspectRatio : 1.0)
                                         : (r.aspectRatio >= 0 ? 1.0 : 1 + r.aspectRatio);
        if (share > kTiny)
            r.radius = std::clamp(reachNow / (w * share), 0.0, kMaxFocusSize);
        break;
    }
    case FocusHandle::Inner: {
        // The softness is the core's share of the outer diameter on the same axis: a handle 100
        // from the centre with an outer diameter of 400 gives 0.5. Clamping to 1 keeps the core
        // inside the outline.
        const double outer = horizontal ? diameters.x() : diameters.y();
        if (outer > kTiny)
            r.softness = std::clamp(reachNow / outer, 0.0, 1.0);
        break;
    }
    case FocusHandle::Rotation: {
        // Uses the unturned offset, since the angle itself is wanted. A pointer straight right of
        // the centre gives 90, or 0 for a vertical band. The result is in whole degrees from -180
        // to 180.
        const double turned = r.shape == Fx::FocusRegion::VerticalBand ? std::atan2(v.y(), v.x())
                                                                        : std::atan2(v.x(), -v.y());
        r.rotation = std::round(turned * kHalfTurn / kPi);
        break;
    }
    // eventFilter() passes moves on only while a handle is held, so this case just completes the
    // switch.
    case FocusHandle::None:
        return false;
    }
    // Until the next preview rewrites it, the guide follows the handle.
    getDataPtr() = Record::write(r, m_clientRect.size());
    update();
    CNotifyDispatcher::focusBlurOffset(float(r.x), float(r.y));
    return true;
}
