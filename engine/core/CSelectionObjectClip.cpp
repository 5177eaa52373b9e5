// Image clip: the selection is a rectangle kept inside the clipped picture, moved and
// resized by its eight handles until the picture is cropped to it or the clip is cancelled.
#include "CSelectionObject.h"

#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kMoveInside = 8;
constexpr double kMinSide = 1.0;

// Corners and middles of the sides, clockwise from the top left.
std::array<QPointF, 8> handlePoints(const QRectF &r)
{
    return {{r.topLeft(), QPointF(r.center().x(), r.top()), r.topRight(), QPointF(r.right(), r.center().y()),
             r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())}};
}

// Half a handle's side in page units at the scale the page is shown at: the handles keep
// their size on the screen.
double handleReach(double scale)
{
    IFramework *fw = GetFramework();
    return (fw ? fw->getHandleSize() : 16) / std::max(0.01, scale) / 2.0;
}

// The scale of the view that shows the scene; the framework's zoom without one.
double shownScale(const QGraphicsScene *scene)
{
    const QList<QGraphicsView *> views = scene ? scene->views() : QList<QGraphicsView *>();
    for (QGraphicsView *view : views) {
        if (view->isVisible() || views.size() == 1)
            return std::hypot(view->transform().m11(), view->transform().m12());
    }
    IFramework *fw = GetFramework();
    return fw ? fw->getViewZoom() : 1.0;
}

} // namespace

void CSelectionObject::beginClipFrame(const QRectF &bounds)
{
    ensureOnScene();
    m_points.clear();
    m_dragging = false;
    m_clipBounds = bounds;
    m_clipRect = bounds;
    m_clipMode = true;
    m_clipHandle = -1;
    clipRegion();
}

void CSelectionObject::endClipFrame()
{
    if (!isClipFrame())
        return;
    m_clipBounds = QRectF();
    m_clipRect = QRectF();
    m_clipHandle = -1;
    update();
}

bool CSelectionObject::leaveClipMode()
{
    const bool was = m_clipMode;
    m_clipMode = false;
    endClipFrame();
    return was;
}

bool CSelectionObject::clipPress(QPointF pos)
{
    const double reach = handleReach(shownScale(scene()));
    const std::array<QPointF, 8> handles = handlePoints(m_clipRect);
    m_clipHandle = -1;
    for (int i = 0; i < int(handles.size()); ++i)
        if (std::abs(pos.x() - handles[size_t(i)].x()) <= reach && std::abs(pos.y() - handles[size_t(i)].y()) <= reach) {
            m_clipHandle = i;
            break;
        }
    if (m_clipHandle < 0 && m_clipRect.contains(pos))
        m_clipHandle = kMoveInside;
    m_dragStart = pos;
    m_clipStart = m_clipRect;
    return true; // presses outside the frame are swallowed: nothing else takes input now
}

void CSelectionObject::clipMove(QPointF pos)
{
    if (m_clipHandle < 0)
        return;
    const QPointF delta = pos - m_dragStart;
    QRectF r = m_clipStart;
    if (m_clipHandle == kMoveInside) {
        r.translate(delta);
        r.moveLeft(std::clamp(r.left(), m_clipBounds.left(), m_clipBounds.right() - r.width()));
        r.moveTop(std::clamp(r.top(), m_clipBounds.top(), m_clipBounds.bottom() - r.height()));
    } else {
        double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
        const int h = m_clipHandle;
        if (h == 0 || h == 6 || h == 7)
            left = std::clamp(left + delta.x(), m_clipBounds.left(), right - kMinSide);
        if (h == 2 || h == 3 || h == 4)
            right = std::clamp(right + delta.x(), left + kMinSide, m_clipBounds.right());
        if (h == 0 || h == 1 || h == 2)
            top = std::clamp(top + delta.y(), m_clipBounds.top(), bottom - kMinSide);
        if (h == 4 || h == 5 || h == 6)
            bottom = std::clamp(bottom + delta.y(), top + kMinSide, m_clipBounds.bottom());
        r = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    if (r == m_clipRect)
        return;
    m_clipRect = r;
    update();
}

void CSelectionObject::clipRegion()
{
    QImage mask = emptyMask();
    if (mask.isNull())
        return;
    const QPointF origin = m_page ? m_page->getPageRect().topLeft() : QPointF();
    const QRect pixels = m_clipRect.translated(-origin).toAlignedRect().intersected(mask.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        std::fill_n(mask.scanLine(y) + pixels.left(), pixels.width(), uchar(255));
    m_mask = mask;
    regionChanged();
}

void CSelectionObject::paintClipFrame(QPainter *painter) const
{
    painter->save();
    painter->setWorldTransform(sceneTransform().inverted() * painter->worldTransform());
    QPen pen(Qt::white, 0);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_clipRect);
    pen.setColor(Qt::black);
    pen.setDashPattern({4, 4});
    painter->setPen(pen);
    painter->drawRect(m_clipRect);
    const QTransform shown = painter->worldTransform();
    const double reach = handleReach(std::hypot(shown.m11(), shown.m12()));
    painter->setPen(QPen(QColor(0, 120, 215), 0));
    painter->setBrush(Qt::white);
    for (const QPointF &at : handlePoints(m_clipRect))
        painter->drawRect(QRectF(at.x() - reach / 2, at.y() - reach / 2, reach, reach));
    painter->restore();
}
