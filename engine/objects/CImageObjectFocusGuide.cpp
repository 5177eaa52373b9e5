// The focus blur's guide on the image: the outlines and handles that the window's guide
// record describes, drawn while the blur is previewed, and the centre handle's drag.
#include "CImageObject.h"

#include "CNotifyDispatcher.h"
#include "Framework.h"
#include "IFramework.h"
#include "fx/FxFocusBlur.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cmath>

namespace {

constexpr int kGuideBytes = 66;
constexpr uchar kGuideTag = 100;
constexpr qint16 kNoPoint = 32767;
constexpr int kPointsAt = 2;
constexpr int kShapeAt = 50;
constexpr int kXAt = 52;
constexpr int kYAt = 54;
constexpr int kRotationAt = 64;
constexpr double kValueScale = 5000.0;
constexpr double kHandleRadiusPx = 5.0;
constexpr double kGrabRadiusPx = 10.0;
constexpr int kFocusParasEvent = 151;
constexpr int kFocusMovedEvent = 152;

qint16 int16At(const QByteArray &record, int at) { return qFromLittleEndian<qint16>(record.constData() + at); }

void setInt16At(QByteArray &record, int at, long value)
{
    // 32767 marks a missing point.
    const quint16 v = quint16(qint16(std::clamp(value, -32766L, 32766L)));
    record[at] = char(v & 0xff);
    record[at + 1] = char(v >> 8);
}

} // namespace

std::optional<CImageObject::FocusGuide> CImageObject::focusGuide() const
{
    const QByteArray &record = const_cast<CImageObject *>(this)->getDataPtr();
    if (record.size() < kGuideBytes || uchar(record[0]) != kGuideTag || uchar(record[1]) != kGuideTag)
        return std::nullopt;
    FocusGuide guide;
    for (int i = 0; i < 8; ++i) {
        const qint16 x = int16At(record, kPointsAt + 4 * i), y = int16At(record, kPointsAt + 4 * i + 2);
        guide.points[i] = QPointF(x, y);
        guide.present[i] = !(x == kNoPoint && y == kNoPoint);
    }
    guide.shape = std::clamp(int(uchar(record[kShapeAt])), 0, int(Fx::FocusRegion::VerticalBand));
    guide.centre = QPointF(int16At(record, kXAt) / kValueScale, int16At(record, kYAt) / kValueScale);
    guide.rotation = int16At(record, kRotationAt);
    return guide;
}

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
    int values[5] = {int(2 * outer.x()), int(2 * outer.y()), int(2 * outer.x() * soft), int(2 * outer.y() * soft),
                     m_image.width()};
    CNotifyDispatcher::event(kFocusParasEvent, 0, values);
}

void CImageObject::focusGuideEnded()
{
    if (m_focusGuideShown && scene())
        scene()->removeEventFilter(this);
    m_focusGuideShown = false;
    m_focusDrag = false;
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
    enum { InnerTop, InnerLeft, InnerBottom, InnerRight, OuterTop, OuterLeft, OuterBottom, OuterRight };
    const QPointF origin = m_clientRect.topLeft();
    const QPointF centre(guide->centre.x() * m_clientRect.width(), guide->centre.y() * m_clientRect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(m_clientRect, Qt::IntersectClip);
    painter->translate(origin + centre);
    painter->rotate(guide->rotation);
    // Half-axes from the stored points, measured in the unrotated frame.
    auto reach = [&](int a, int b) {
        if (guide->present[a])
            return QLineF(QPointF(0, 0), guide->points[a] - centre).length();
        if (guide->present[b])
            return QLineF(QPointF(0, 0), guide->points[b] - centre).length();
        return 0.0;
    };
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
    outer.setCosmetic(true);
    outer.setWidthF(1.5);
    QPen inner = outer;
    inner.setStyle(Qt::DashLine);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(outer);
    painter->drawPath(outline(reach(OuterRight, OuterLeft), reach(OuterBottom, OuterTop)));
    painter->setPen(inner);
    painter->drawPath(outline(reach(InnerRight, InnerLeft), reach(InnerBottom, InnerTop)));
    painter->restore();

    // Handles keep their size on screen.
    const double unit = 1.0 / std::max(1e-6, std::sqrt(std::abs(painter->worldTransform().determinant())));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(40, 40, 40, 220), 0));
    painter->setBrush(QColor(255, 255, 255, 230));
    painter->drawEllipse(origin + centre, kHandleRadiusPx * unit, kHandleRadiusPx * unit);
    for (int i = OuterTop; i <= OuterRight; ++i)
        if (guide->present[i])
            painter->drawEllipse(origin + guide->points[i], kHandleRadiusPx * 0.7 * unit, kHandleRadiusPx * 0.7 * unit);
    painter->restore();
}

bool CImageObject::focusDragAllowed() const
{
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
        return m_focusDrag && focusMove(static_cast<QGraphicsSceneMouseEvent *>(event));
    case QEvent::GraphicsSceneMouseRelease:
        if (!m_focusDrag)
            return false;
        m_focusDrag = false;
        return true;
    default:
        return false;
    }
}

bool CImageObject::focusPress(QGraphicsSceneMouseEvent *event)
{
    const std::optional<FocusGuide> guide = focusGuide();
    if (event->button() != Qt::LeftButton || !guide || !focusDragAllowed())
        return false;
    const QPointF centre = m_clientRect.topLeft()
                           + QPointF(guide->centre.x() * m_clientRect.width(), guide->centre.y() * m_clientRect.height());
    const QPointF at = mapFromScene(event->scenePos());
    // The grab radius is on screen: the view's zoom and the item's scale both count.
    double screenScale = std::sqrt(std::abs(sceneTransform().determinant()));
    if (QWidget *viewport = event->widget())
        if (auto *view = qobject_cast<QGraphicsView *>(viewport->parentWidget()))
            screenScale *= std::sqrt(std::abs(view->transform().determinant()));
    if (QLineF(at, centre).length() * (screenScale > 0 ? screenScale : 1.0) > kGrabRadiusPx * 2)
        return false;
    m_focusDrag = true;
    m_focusDragOffset = centre - at;
    event->accept();
    return true;
}

bool CImageObject::focusMove(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    const QPointF at = mapFromScene(event->scenePos()) + m_focusDragOffset - m_clientRect.topLeft();
    const double w = std::max(1.0, m_clientRect.width()), h = std::max(1.0, m_clientRect.height());
    const float fx = float(std::clamp(at.x() / w, 0.0, 1.0)), fy = float(std::clamp(at.y() / h, 0.0, 1.0));
    // Until the next preview rewrites it, the guide follows the handle.
    QByteArray &record = getDataPtr();
    if (const std::optional<FocusGuide> guide = focusGuide()) {
        const QPointF shift(fx * w - guide->centre.x() * w, fy * h - guide->centre.y() * h);
        for (int i = 0; i < 8; ++i) {
            if (!guide->present[i])
                continue;
            const QPointF p = guide->points[i] + shift;
            setInt16At(record, kPointsAt + 4 * i, std::lround(p.x()));
            setInt16At(record, kPointsAt + 4 * i + 2, std::lround(p.y()));
        }
        setInt16At(record, kXAt, long(fx * kValueScale));
        setInt16At(record, kYAt, long(fy * kValueScale));
    }
    update();
    float values[2] = {fx, fy};
    CNotifyDispatcher::event(kFocusMovedEvent, 0, values);
    return true;
}
