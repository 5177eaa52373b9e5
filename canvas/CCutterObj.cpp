/*
 * Draws an adjustable frame over a scene: its border, a dark mask over everything outside it,
 * lines at the thirds, and handles at the corners and edges. Two locks, read from the attribute
 * map, decide both which handles are painted and which can be dragged. Painting divides by the
 * zoom rate so that lines and handles keep about the same size on screen. Changes of geometry and
 * double clicks are passed on as signals.
 */
#include "CCutterObj.h"

#include "CObjAction.h"

#include "ScribbleHelpers.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

namespace {
constexpr int DisabledHandle = 2;
const QColor FrameColour(0, 0, 0, 255);
const QColor MaskColour(27, 27, 27, 128);
const QColor HandleColour(255, 255, 255, 255);
constexpr float HandleThickness = 2.0f;
constexpr float HandleArm = 8.0f;
// Below this zoom the scene rectangle no longer covers the view: the mask reaches further.
constexpr float MaskGrowZoom = 0.5f;
constexpr int MaskGrowFactor = 2;
const QString ScaleLockKey = QStringLiteral("objscale");
const QString SizeLockKey = QStringLiteral("objlocksize");

void addClosed(QPainterPath &path, std::initializer_list<QPointF> points)
{
    path.addPolygon(QPolygonF(QVector<QPointF>(points)));
    path.closeSubpath();
}
} // namespace

CCutterObj::CCutterObj(int type, bool flag)
    : CBaseObject(type, flag)
{
    setHandlesDisable(DisabledHandle, true);
}

QRectF CCutterObj::boundingRect() const
{
    return ScribbleHelpers::strokeBoundingRect(*this);
}

// The scene finds the frame by its whole rectangle, not by the empty text it is made from.
QPainterPath CCutterObj::shape() const { return getClientPath(); }

void CCutterObj::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) { paintContent(painter); }

void CCutterObj::paintContent(QPainter *painter)
{
    if (!painter)
        return;
    const float z = float(getCurZoomRate());
    // The widths and handle sizes below are divided by the zoom, so it has to be positive.
    if (z <= 0)
        return;
    const QRectF client = getClientRect();
    const double w = client.width();
    const double h = client.height();

    painter->save();
    // At zoom 4 the pen is 0.25 units wide, which comes out as one pixel.
    painter->setPen(QPen(FrameColour, 1 / z, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(0, 0, w, h));

    if (QGraphicsScene *owner = scene()) {
        QRectF s = owner->sceneRect();
        if (z < MaskGrowZoom) {
            // At zoom 0.25 a scene 1000 wide gets 1000 * 2 / 0.25 = 8000 more on each side. At
            // exactly 0.5 nothing is added.
            const int dx = int(s.width() * MaskGrowFactor / z);
            const int dy = int(s.height() * MaskGrowFactor / z);
            s.adjust(-dx, -dy, dx, dy);
        }
        QPainterPath mask;
        // Cutting the frame out of the region leaves the picture inside it undimmed. Both
        // rectangles are rounded to whole units first.
        mask.addRegion(QRegion(s.toRect()).subtracted(QRegion(client.toRect())));
        painter->fillPath(mask, QBrush(MaskColour));
    }
    paintThirds(painter, w, h);
    paintHandles(painter, z, w, h);
    painter->restore();
}

// One device pixel wide at every zoom: drawn without the world transform.
void CCutterObj::paintThirds(QPainter *painter, double w, double h)
{
    // The end points are mapped through the saved transform by hand, so the lines still land on
    // the frame while the pen stays unscaled.
    const QTransform t = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPen white(Qt::white, 1, Qt::SolidLine);
    const QPen dashed(Qt::black, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    for (int i = 1; i <= 2; ++i) {
        const int y = int(h * i / 3);
        // The black dashes go over a solid white line, so the line shows on dark and on bright
        // pictures alike.
        for (const QPen &pen : {white, dashed}) {
            painter->setPen(pen);
            painter->drawLine(t.map(QPointF(0, y)), t.map(QPointF(int(w), y)));
        }
    }
    for (int i = 1; i <= 2; ++i) {
        const int x = int(w * i / 3);
        for (const QPen &pen : {white, dashed}) {
            painter->setPen(pen);
            painter->drawLine(t.map(QPointF(x, 0)), t.map(QPointF(x, int(h))));
        }
    }
    // The handles are given in item units and need the transform back.
    painter->setWorldTransform(t);
}

void CCutterObj::paintHandles(QPainter *painter, float z, double w, double h)
{
    // Rounded up to whole units, so a handle never becomes thinner than one: zoom 1 gives 2 and 8,
    // zoom 0.5 gives 4 and 16, zoom 3 gives 1 and 3.
    const double t = int(std::ceil(HandleThickness / z));
    const double l = int(std::ceil(HandleArm / z));
    painter->setPen(QPen(HandleColour, 1 / z, Qt::SolidLine));
    painter->setBrush(QBrush(HandleColour));
    QPainterPath path;
    const auto handle = [&](std::initializer_list<QPointF> points) {
        addClosed(path, points);
        painter->drawPath(path);
    };
    // The size lock hides all eight handles, the scale lock only the four at the edges.
    // setAllAttributes() disables dragging by the same rule, and the two have to stay in step.
    if (!m_sizeLocked) {
        // Each corner is an L that lies outside the frame. At zoom 1 this one runs from (-2,-2)
        // along the top to x = 8 and down the left side to y = 8.
        handle({{-t, -t}, {l, -t}, {l, 0}, {0, 0}, {0, l}, {-t, l}});
        handle({{w + t, -t}, {w - l, -t}, {w - l, 0}, {w, 0}, {w, l}, {w + t, l}});
        handle({{-t, h + t}, {-t, h - l}, {0, h - l}, {0, h}, {l, h}, {l, h + t}});
        handle({{w + t, h + t}, {w - l, h + t}, {w - l, h}, {w, h}, {w, h - l}, {w + t, h - l}});
    }
    if (!m_scaleLocked && !m_sizeLocked) {
        handle({{w / 2 - l, 0}, {w / 2 - l, -t}, {w / 2 + l, -t}, {w / 2 + l, 0}});
        handle({{0, h / 2 - l}, {-t, h / 2 - l}, {-t, h / 2 + l}, {0, h / 2 + l}});
        handle({{w, h / 2 - l}, {w + t, h / 2 - l}, {w + t, h / 2 + l}, {w, h / 2 + l}});
        handle({{w / 2 - l, h + t}, {w / 2 - l, h}, {w / 2 + l, h}, {w / 2 + l, h + t}});
    }
}

bool CCutterObj::getAllAttributes(QVariantMap &attributes)
{
    CBaseObject::getAllAttributes(attributes);
    return true;
}

void CCutterObj::applyGeometry()
{
    CBaseObject::applyGeometry();
    // Sent after the base has applied the geometry, so that a directly connected receiver sees the
    // new frame.
    emit frameChanged();
}

QVariantMap CCutterObj::getAllAttributes()
{
    QVariantMap attributes;
    getAllAttributes(attributes);
    return attributes;
}

bool CCutterObj::setAllAttributes(const QVariantMap &attributes, bool commit)
{
    CBaseObject::setAllAttributes(attributes, commit);
    // A key that is absent leaves its lock as it was, so a partial map can change other attributes
    // alone.
    if (attributes.contains(ScaleLockKey))
        m_scaleLocked = attributes.value(ScaleLockKey).toBool();
    if (attributes.contains(SizeLockKey))
        m_sizeLocked = attributes.value(SizeLockKey).toBool();
    // The page's drags grab only the handles that show.
    using namespace CObjAction;
    for (int corner : {ACT_RESIZE_TOPLEFT, ACT_RESIZE_TOPRIGHT, ACT_RESIZE_BOTTOMLEFT, ACT_RESIZE_BOTTOMRIGHT})
        setHandlesDisable(corner, m_sizeLocked);
    for (int edge : {ACT_RESIZE_TOP, ACT_RESIZE_BOTTOM, ACT_RESIZE_LEFT, ACT_RESIZE_RIGHT})
        setHandlesDisable(edge, m_sizeLocked || m_scaleLocked);
    // The locks change which handles are painted, so the frame has to be redrawn.
    update();
    return true;
}

void CCutterObj::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    CBaseObject::mouseDoubleClickEvent(event);
    // Taken, so that the scene keeps no grab for a frame the cut takes away.
    event->accept();
    // Emitted last, since a receiver may take the frame away.
    emit doubleClickEvent();
}
