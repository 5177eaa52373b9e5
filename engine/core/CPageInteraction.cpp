/*
 * Turns the mouse and key events of a page's scene into gestures on its objects, guides, texts,
 * paths, crop frame and selection region. The scene's events reach eventFilter, where press picks
 * one gesture and notes it as a code in m_action; move and release then branch on that code, and
 * cancel ends it early. Gestures that change geometry share one cycle: beginGeometry records the
 * starting states, move works from those states, and the end either commits undo steps, puts the
 * states back or just forgets them. Objects and paths being drawn live in the scene alone until
 * their release adds them to the page. An overlay item draws frames, handles and the band from the
 * same state.
 */
#include "CPageInteraction.h"

#include "CBaseObject.h"
#include "CObjAction.h"
#include "CPenSettings.h"
#include "CSelectionObject.h"
#include "CToolSettings.h"
#include "EngineCodes.h"
#include "CUndoRedo.h"
#include "CVdPage.h"
#include "Framework.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdCallback.h"
#include "IPathEditing.h"
#include "IVdPage.h"
#include "CNotifyDispatcher.h"

#include <array>
#include <cmath>
#include <utility>
#include <QDataStream>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>
#include <QWidget>

using namespace CObjAction;

namespace {

// Pairs a handle's position, in the coordinates of the rectangle it was made from, with the action
// code a press on it starts. Drawing and hit testing both take their handles from this table, so
// they agree on places and codes.
struct ResizeHandle {
    QPointF at;
    int act;
};

// The eight resize handles of a frame: corners, then the middles of the sides.
std::array<ResizeHandle, 8> resizeHandles(const QRectF &r)
{
    // The order settles overlaps, because the hit tests take the first match. With 16 pixel
    // handles at zoom 1, a press at (5, 5) on a 10 by 10 object lies within 8 of all eight points
    // and gets the top left corner, if that one is enabled.
    return {{{r.topLeft(), ACT_RESIZE_TOPLEFT},
             {r.topRight(), ACT_RESIZE_TOPRIGHT},
             {r.bottomLeft(), ACT_RESIZE_BOTTOMLEFT},
             {r.bottomRight(), ACT_RESIZE_BOTTOMRIGHT},
             {QPointF(r.center().x(), r.top()), ACT_RESIZE_TOP},
             {QPointF(r.center().x(), r.bottom()), ACT_RESIZE_BOTTOM},
             {QPointF(r.left(), r.center().y()), ACT_RESIZE_LEFT},
             {QPointF(r.right(), r.center().y()), ACT_RESIZE_RIGHT}}};
}

// Drags of the page itself, beside the object handles.
constexpr int ACT_MOVE_GUIDE = 50;
// These codes share m_action with the handle codes of CObjAction, so their values must stay
// distinct from those. move and release treat a code without a case of its own as a resize, and
// cancel treats it as targets to restore.
constexpr int ACT_RUBBER_BAND = 51;
// The object in m_creating is fed the drag as scene mouse events and shapes itself from them.
constexpr int ACT_CREATE = 52;
constexpr int ACT_SELECTION = 53;
constexpr int ACT_PATH = 54;
constexpr int ACT_EDIT_TEXT = 55;
// Uses the same m_band rectangle as the rubber band, so the overlay draws the text's frame with no
// code of its own.
constexpr int ACT_PLACE_TEXT = 56;
// Moves an object that already exists through the geometry targets, but ends without an undo step.
constexpr int ACT_PLACE_WAITING = 57;

// A press and release this close together are a click.
constexpr double kClickSlop = 3.0;
constexpr double kOverlayZ = 1e12;

IFramework *framework() { return GetFramework(); }

// Passes the record in the serialized form SetSpecialProperty reads, and returns that call's
// result.
bool sendSelectionRecord(CSelectionObject *selection, const QVariantMap &record)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << record;
    // A second stream is needed to read from the start of the block, since the first one stands at
    // its end after writing.
    QDataStream in(block);
    return selection->SetSpecialProperty(SpecialProperty::ParamBlock, in, false);
}

// The window names the chosen shape at once and sends its record a moment later; a press in
// between follows the chosen shape, not the one before it. "move" names no shape.
void followChosenShape(CSelectionObject *selection)
{
    // framework() is not tested here because press, the caller, has already returned when there is
    // none.
    const QString chosen = framework()->getStringValue(QStringLiteral("key_selection"));
    if (chosen.isEmpty() || chosen == QLatin1String("move") || chosen == selection->selectionShape())
        return;
    sendSelectionRecord(selection, {{QStringLiteral("type"), QStringLiteral("select")},
                                    {QStringLiteral("shape"), chosen}});
}

// Without a framework the page behaves as under the select tool.
int tool() { return framework() ? framework()->getCurrentTool(1) : ToolCode::Select; }

// A CVdPage brings its own undo stack; for another kind of page, or a null one, the cast fails and
// the shared stack is used.
CUndoRedo *stackOf(IVdPage *page)
{
    auto *cpage = dynamic_cast<CVdPage *>(page);
    return cpage ? cpage->undoStack() : CUndoRedo::GetInstance();
}

// Draws selection frames, handles and the rubber band over the page's objects; never
// part of a render of the page's content.
class OverlayItem : public QGraphicsItem
{
public:
    explicit OverlayItem(CPageInteraction *interaction, IVdPage *page) : m_interaction(interaction), m_page(page)
    {
        setZValue(kOverlayZ);
        // The overlay covers the page and lies on top, so it must take no mouse buttons: events
        // that the filter lets through can then reach the items beneath.
        setAcceptedMouseButtons(Qt::NoButton);
    }
    // Three times the page's width and height around the page, so that frames and handles of
    // objects hanging off it are still painted. A page of 800 by 600 at the origin gives a
    // rectangle from (-800, -600) to (1600, 1200).
    QRectF boundingRect() const override
    {
        const QRectF page = m_page->getPageRect();
        return page.adjusted(-page.width(), -page.height(), page.width(), page.height());
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget) override
    {
        // Nothing is drawn while the framework's flag is off or into a view marked as content
        // only. With no framework at all the overlay does draw.
        if ((framework() && !framework()->frameworkFlag()) || CPageInteraction::isContentOnly(widget))
            return;
        QPen pen(QColor(0, 120, 215));
        // A cosmetic pen keeps its width in device pixels, so the frames do not thicken as the
        // view zooms in.
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        for (CVDRootObject *obj : m_page->getSelectedObjects()) {
            QGraphicsItem *item = obj->GetGraphicsItemPtr();
            const CBaseObject *base = CBaseObject::fromRoot(obj);
            // An object for which fromRoot gives null cannot switch its handles off, so its frame
            // is drawn.
            if (!item || (base && !base->handlesShown()))
                continue;
            // Mapped as a polygon, not a rectangle, so that a turned object gets a turned frame
            // and not the upright box around it.
            const QPolygonF frame = item->sceneTransform().map(QPolygonF(obj->getClientRect()));
            painter->drawPolygon(frame);
        }
        const QList<CVDRootObject *> selected = m_page->getSelectedObjects();
        const CBaseObject *single = selected.size() == 1 ? CBaseObject::fromRoot(selected.first()) : nullptr;
        // Several selected objects show frames without handles, matching press, which looks for a
        // handle just when one object is selected.
        if (selected.size() == 1 && !selected.first()->isLocked() && (!single || single->handlesShown()))
            drawHandles(painter, selected.first());
        // A band without width or height counts as empty, so a plain click draws nothing.
        if (!m_interaction->rubberBand().isEmpty()) {
            pen.setStyle(Qt::DashLine);
            painter->setPen(pen);
            painter->drawRect(m_interaction->rubberBand());
        }
    }

private:
    // Places the handles in the object's own coordinates, maps those points to the scene and draws
    // there, so the squares stay upright and equally large on turned or scaled objects.
    void drawHandles(QPainter *painter, CVDRootObject *obj)
    {
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        if (!item)
            return;
        const QTransform toScene = item->sceneTransform();
        const QRectF r = obj->getClientRect();
        // The handles keep their size on the screen whatever the view's scale.
        const QTransform device = painter->worldTransform();
        // The length of the mapped x unit vector is the zoom even in a turned view, and the floor
        // keeps the division below finite. A 16 pixel handle at zoom 2 gives h = 16 / 2 / 2 = 4
        // scene units.
        const double zoom = qMax(0.01, std::hypot(device.m11(), device.m12()));
        const double h = (framework() ? framework()->getHandleSize() : 16) / zoom / 2.0;
        // The root of the determinant is the object's mean scale: an object scaled by 2 both ways
        // has determinant 4 and scale 2. The floor guards the division for an object squashed to
        // nothing.
        const double scale = qMax(1e-6, std::sqrt(std::abs(toScene.determinant())));
        painter->setBrush(Qt::white);
        const CBaseObject *base = CBaseObject::fromRoot(obj);
        const auto shown = [base](int act) { return !base || !base->isHandleDisabled(act); };
        // The codes tested here and below must match those in handleAt, or handles would be drawn
        // that cannot be grabbed, or the reverse.
        if (obj->codeList().contains(2002))
            for (const ResizeHandle &p : resizeHandles(r)) {
                if (!shown(p.act))
                    continue;
                const QPointF at = toScene.map(p.at);
                // The drawn square is h wide, while handleAt accepts a press up to h away on
                // either side, so the area that can be grabbed is twice as wide as what is seen.
                painter->drawRect(QRectF(at.x() - h / 2, at.y() - h / 2, h, h));
            }
        if (obj->codeList().contains(2003) && shown(ACT_ROTATE)) {
            // h is in scene units, so the offset is divided by the object's scale before mapping.
            // With h = 8 and scale 2 the point lies 12 own units above the top, which is 24 in the
            // scene.
            const QPointF at = toScene.map(QPointF(r.center().x(), r.top() - 3.0 * h / scale));
            painter->drawEllipse(at, h / 2, h / 2);
        }
        // The rubber band is drawn after the handles with the same painter and would otherwise be
        // filled white.
        painter->setBrush(Qt::NoBrush);
    }

    // Not owned; asked for the current band at each paint.
    CPageInteraction *m_interaction;
    IVdPage *m_page;
};

// Pen tools hand their own code (the stroke's subtype), the pen settings and, for the art
// pen, the stamps to the stroke they create.
void prepareStroke(CBaseObject *obj, int tool)
{
    constexpr int kSubTypeCode = 501, kStampsCode = 150;
    // The range test relies on the pen tools having consecutive codes from Pen to ChinaHair. A pen
    // code outside that range would leave the stroke without subtype, pen or stamps.
    if (tool < ToolCode::Pen || tool > ToolCode::ChinaHair)
        return;
    QByteArray subType;
    // The temporary stream has written its four bytes into subType by the end of this statement;
    // the explicit qint32 fixes that width whatever the size of int.
    QDataStream(&subType, QIODevice::WriteOnly) << qint32(tool);
    obj->SetSpecialProperty(kSubTypeCode, subType, false);
    CPenSettings *settings = framework() ? framework()->getPenSettings() : nullptr;
    if (!settings)
        return;
    // Starts from the object's own pen so that only colour and width change and its other
    // attributes stay.
    QPen pen = obj->getMyPen();
    pen.setColor(settings->penColor(tool));
    pen.setWidthF(settings->penWidth(tool));
    obj->setMyPen(pen, false);
    if (tool == ToolCode::ArtPen && !settings->stampImages().isEmpty()) {
        QByteArray stamps;
        QDataStream out(&stamps, QIODevice::WriteOnly);
        out << settings->stampImages();
        obj->SetSpecialProperty(kStampsCode, stamps, false);
    }
}

// Holds one interaction per page, keyed by the page's address. An entry has to go with its
// interaction, or a lookup would return a dangling pointer.
QHash<IVdPage *, CPageInteraction *> &registry()
{
    static QHash<IVdPage *, CPageInteraction *> interactions;
    return interactions;
}

} // namespace

// Makes the interaction the first time a page is asked for and returns the same one afterwards.
// Use existing where a lookup must not install the event filter and overlay.
CPageInteraction *CPageInteraction::forPage(IVdPage *page)
{
    if (!page)
        return nullptr;
    if (CPageInteraction *existing = registry().value(page))
        return existing;
    // IVdPage is cast across to QObject to find a parent. A page that is a QObject deletes its
    // interaction with itself; otherwise the parent is null and nothing here deletes it.
    auto *owner = dynamic_cast<QObject *>(page);
    auto *interaction = new CPageInteraction(page, owner);
    registry().insert(page, interaction);
    return interaction;
}

// Gives null for a page that has no interaction, without making one.
CPageInteraction *CPageInteraction::existing(IVdPage *page) { return registry().value(page); }

bool CPageInteraction::isContentOnly(const QWidget *viewport)
{
    // The mark is a dynamic property of the viewport widget; a null viewport, as when painting
    // without a widget, counts as an ordinary view.
    return viewport && viewport->property(ContentOnlyViewProperty).toBool();
}

void CPageInteraction::repaintOverlay()
{
    // The overlay is missing when the page had no scene at construction.
    if (m_overlay)
        m_overlay->update();
}

CPageInteraction::CPageInteraction(IVdPage *page, QObject *parent) : QObject(parent), m_page(page)
{
    if (QGraphicsScene *scene = page->getScene()) {
        // The filter sees the scene's events before the scene does, which lets eventFilter keep
        // them from the items.
        scene->installEventFilter(this);
        m_overlay = new OverlayItem(this, page);
        // The scene owns the overlay from here on.
        scene->addItem(m_overlay);
    }
    // The lambda captures the page's address and not this, because destroyed is emitted when the
    // derived part is already gone. The address serves just as a key and is not followed.
    connect(this, &QObject::destroyed, [page]() { registry().remove(page); });
}

// Gives a handle's full side in scene units, so hit testing fits what the user sees: 16 device
// pixels at zoom 0.5 are 32 units.
double CPageInteraction::handleSize() const
{
    // The scale the page is shown at, as the handles are drawn; the framework's zoom without a view.
    double zoom = framework() ? qMax(0.01f, framework()->getViewZoom()) : 1.0;
    const QList<QGraphicsView *> views = m_page && m_page->getScene() ? m_page->getScene()->views() : QList<QGraphicsView *>();
    for (QGraphicsView *view : views) {
        // The first visible view sets the scale; a sole view counts even while hidden.
        if (view->isVisible() || views.size() == 1) {
            zoom = qMax(0.01, std::hypot(view->transform().m11(), view->transform().m12()));
            break;
        }
    }
    const int device = framework() ? framework()->getHandleSize() : 16;
    return qMax(1, device) / zoom;
}

// The object's outline in scene coordinates, turned with it. Null objects and those without an
// item give an empty polygon, which contains no point.
QPolygonF CPageInteraction::frameOf(CVDRootObject *obj) const
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    return item ? item->sceneTransform().map(QPolygonF(obj->getClientRect())) : QPolygonF();
}

// Takes pos back into the object's own coordinates, where its frame is upright, and tests the
// rotate handle, then the resize handles, then the inside. A locked object answers ACT_NONE.
int CPageInteraction::handleAt(CVDRootObject *obj, QPointF pos) const
{
    QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
    if (!item || obj->isLocked())
        return ACT_NONE;
    bool invertible = false;
    const QTransform toLocal = item->sceneTransform().inverted(&invertible);
    // An object squashed to zero width or height has no way back from scene to own coordinates, so
    // it cannot be hit.
    if (!invertible)
        return ACT_NONE;
    const QPointF p = toLocal.map(pos);
    const QRectF r = obj->getClientRect();
    // Handle size in the object's own units (the frame may be scaled).
    const double scale = qMax(1e-6, std::sqrt(std::abs(item->sceneTransform().determinant())));
    // Half a handle in own units: with a 16 unit handle and an object scaled by 2 this is 4, which
    // covers 8 scene units on the screen side.
    const double h = handleSize() / scale / 2.0;
    // A handle the object switched off is neither drawn nor grabbed.
    const CBaseObject *base = CBaseObject::fromRoot(obj);
    const auto enabled = [base](int act) { return !base || !base->isHandleDisabled(act); };
    const QPointF rotateHandle(r.center().x(), r.top() - 3.0 * h);
    // The circle to grab has a radius of 1.5 h around a point 3 h above the top, so it ends 1.5 h
    // above the frame and stays clear of the top handle's square.
    if (QLineF(p, rotateHandle).length() <= h * 1.5 && obj->codeList().contains(2003) && enabled(ACT_ROTATE))
        return ACT_ROTATE;
    if (obj->codeList().contains(2002)) {
        for (const ResizeHandle &handle : resizeHandles(r))
            if (enabled(handle.act) && qAbs(p.x() - handle.at.x()) <= h && qAbs(p.y() - handle.at.y()) <= h)
                return handle.act;
    }
    return r.contains(p) ? ACT_MOVE : ACT_NONE;
}

// Finds which part of the crop frame lies under pos: a resize handle, the inside as ACT_MOVE, or
// nothing while the frame is hidden. The frame offers no rotation.
int CPageInteraction::frameHandleAt(QPointF pos, bool *keepsRatio) const
{
    CVDRootObject *frame = m_page->isCutterShown() ? m_page->getCutterObject() : nullptr;
    QGraphicsItem *item = frame ? frame->GetGraphicsItemPtr() : nullptr;
    if (!item)
        return ACT_NONE;
    // The frame's locks switch its handles off: with only the corners left its ratio stays.
    const CBaseObject *base = CBaseObject::fromRoot(frame);
    // Stricter than in handleAt: a frame that is no CBaseObject has no enabled handles at all.
    const auto enabled = [base](int act) { return base && !base->isHandleDisabled(act); };
    // Written just when there is a frame item to ask; otherwise the caller's value stays as it
    // was.
    if (keepsRatio)
        *keepsRatio = enabled(ACT_RESIZE_BOTTOMRIGHT) && !enabled(ACT_RESIZE_RIGHT);
    const QPointF p = item->mapFromScene(pos);
    const QRectF r = frame->getClientRect();
    // The frame's handles are drawn at one screen size, as the objects' are.
    const double h = handleSize() / 2.0;
    for (const ResizeHandle &handle : resizeHandles(r))
        if (enabled(handle.act) && qAbs(p.x() - handle.at.x()) <= h && qAbs(p.y() - handle.at.y()) <= h)
            return handle.act;
    return r.contains(p) ? ACT_MOVE : ACT_NONE;
}

// Leaves the inside out, so that painting tools can paint within the frame and still let its
// handles be dragged.
bool CPageInteraction::isFrameHandleAt(QPointF pos) const
{
    const int part = frameHandleAt(pos, nullptr);
    return part != ACT_NONE && part != ACT_MOVE;
}

// Finds the object a click at pos takes hold of, or null. Elements of the selected objects come
// first, then the page's objects from the end of the list, where the topmost ones are.
CVDRootObject *CPageInteraction::objectAt(QPointF pos) const
{
    // Within a selected object made of elements (not a group), a click picks the element.
    for (CVDRootObject *selected : m_page->getSelectedObjects()) {
        // The selection may be the compound object or one of its elements. Going up to the parent
        // lets a click move from one selected element to its sibling; a group is not entered.
        CVDRootObject *owner = selected->parentObject() && !selected->parentObject()->isGroup()
            ? selected->parentObject()
            : selected;
        if (owner->isGroup())
            continue;
        const QList<CVDRootObject *> members = owner->getChildObjects(1);
        for (int i = members.size() - 1; i >= 0; --i) {
            QGraphicsItem *item = members.at(i)->GetGraphicsItemPtr();
            if (item && item->boundingRect().contains(item->mapFromScene(pos)))
                return members.at(i);
        }
    }
    const QList<CVDRootObject *> objs = m_page->getObjects();
    for (int i = objs.size() - 1; i >= 0; --i) {
        CVDRootObject *obj = objs.at(i);
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        if (!item || !item->isVisible() || obj->isLocked())
            continue;
        if (obj->isGroup()) {
            // A group is hit where one of its visible members is, not in its whole frame, so a
            // click in the gap between members reaches what lies behind.
            for (CVDRootObject *member : obj->getChildObjects(0)) {
                QGraphicsItem *memberItem = member->GetGraphicsItemPtr();
                if (memberItem && memberItem->isVisible()
                    && memberItem->contains(memberItem->mapFromScene(pos)))
                    return obj;
            }
            continue;
        }
        // The turned frame decides, not the drawn shape, so a click in a hollow part of an object
        // still takes it.
        if (frameOf(obj).containsPoint(pos, Qt::OddEvenFill))
            return obj;
    }
    return nullptr;
}

// Records the objects a gesture may change with their starting states. m_targets and m_before run
// in parallel, one index for both. Locked objects are left out, so the lists can end up empty even
// when objects were given.
void CPageInteraction::beginGeometry(const QList<CVDRootObject *> &objs)
{
    m_targets.clear();
    m_before.clear();
    for (CVDRootObject *obj : objs)
        if (CBaseObject *base = CBaseObject::fromRoot(obj); base && !base->isLocked()) {
            m_targets.append(base);
            m_before.append(CGeometryCmd::stateOf(base));
        }
}

// What a gesture changed goes back as it was, with no step.
void CPageInteraction::restoreTargets()
{
    // Entries that became null during the gesture must go before the states are applied.
    pruneTargets();
    for (int i = 0; i < m_targets.size(); ++i)
        CGeometryCmd::apply(m_targets.at(i), m_before.at(i));
    m_targets.clear();
    m_before.clear();
}

void CPageInteraction::pruneTargets()
{
    // Runs backwards so that a removal does not shift the entries still to be visited, and removes
    // from both lists to keep the pairs matched.
    for (int i = m_targets.size() - 1; i >= 0; --i)
        if (!m_targets.at(i)) {
            m_targets.removeAt(i);
            m_before.removeAt(i);
        }
}

// Compares each target with its recorded state and pushes an undo command for those that differ in
// position, size or rotation. A click that moved nothing therefore leaves no step.
void CPageInteraction::commitGeometry(const QString &nameId)
{
    pruneTargets();
    CUndoRedo *stack = stackOf(m_page);
    QList<int> changed;
    for (int i = 0; i < m_targets.size(); ++i) {
        const CGeometryCmd::State now = CGeometryCmd::stateOf(m_targets.at(i));
        const CGeometryCmd::State &was = m_before.at(i);
        if (now.pos != was.pos || now.size != was.size || now.rotate != was.rotate)
            changed.append(i);
    }
    // Several changed objects are grouped so that a single undo takes them all back; one command
    // needs no group.
    if (changed.size() > 1)
        stack->beginUndoGroup(nameId);
    for (int i : qAsConst(changed))
        stack->push(new CGeometryCmd(m_targets.at(i), m_before.at(i), CGeometryCmd::stateOf(m_targets.at(i)), nameId));
    if (changed.size() > 1)
        stack->endUndoGroup();
    m_targets.clear();
    m_before.clear();
}

// Computes the size and position for a dragged handle from the state at the press and applies them
// to the first target. Since it starts over from that state at each move, rounding does not add up
// and dragging back restores the original size.
void CPageInteraction::applyResize(QPointF pos, bool keepAspect)
{
    if (m_targets.isEmpty())
        return;
    CBaseObject *base = m_targets.first();
    const CGeometryCmd::State start = m_before.first();
    // Work in the object's own frame around its starting centre: unturned and unmirrored, as
    // its handles are, so the dragged one follows the pointer whatever the turn and mirroring.
    const QPointF centre = start.pos + QPointF(start.size.width() / 2.0, start.size.height() / 2.0);
    QTransform toScene;
    toScene.rotate(start.rotate);
    // With QTransform the operation added last acts first, so a point is mirrored in the object's
    // own frame and then turned. The inverse below undoes the turn first.
    toScene.scale(start.mirror ? -1.0 : 1.0, start.flip ? -1.0 : 1.0);
    // The edge moves as far as the pointer since the press: a handle is grabbed anywhere in
    // its square (on a small object, the squares cover its middle), and the grab alone resizes nothing.
    const QPointF moved = toScene.inverted().map(pos - m_pressPos);
    // Edges are measured from the starting centre, so an object 100 wide runs from -50 to 50. For
    // one turned by 90 degrees, a pointer moved 10 down in the scene becomes 10 to the right here
    // and widens it at the right handle.
    double left = -start.size.width() / 2.0, right = start.size.width() / 2.0;
    double top = -start.size.height() / 2.0, bottom = start.size.height() / 2.0;
    switch (m_action) {
    case ACT_RESIZE_TOPLEFT: left += moved.x(); top += moved.y(); break;
    case ACT_RESIZE_TOPRIGHT: right += moved.x(); top += moved.y(); break;
    case ACT_RESIZE_BOTTOMLEFT: left += moved.x(); bottom += moved.y(); break;
    case ACT_RESIZE_BOTTOMRIGHT: right += moved.x(); bottom += moved.y(); break;
    case ACT_RESIZE_TOP: top += moved.y(); break;
    case ACT_RESIZE_BOTTOM: bottom += moved.y(); break;
    case ACT_RESIZE_LEFT: left += moved.x(); break;
    case ACT_RESIZE_RIGHT: right += moved.x(); break;
    default: return;
    }
    // Neither side falls below 1, so dragging a handle past the opposite edge does not turn the
    // object inside out.
    double w = qMax(1.0, right - left), h = qMax(1.0, bottom - top);
    const bool corner = m_action == ACT_RESIZE_TOPLEFT || m_action == ACT_RESIZE_TOPRIGHT
        || m_action == ACT_RESIZE_BOTTOMLEFT || m_action == ACT_RESIZE_BOTTOMRIGHT;
    // The ratio applies to corner handles alone, as a side handle changes one dimension. The
    // height test keeps the division defined.
    if (keepAspect && corner && start.size.height() > 0) {
        const double ratio = start.size.width() / start.size.height();
        // The side that grew more sets the size and the other follows. From 100 by 50 (ratio 2), a
        // drag to 140 by 60 gives 140 by 70, and one to 110 by 80 gives 160 by 80.
        if (w / h > ratio)
            h = w / ratio;
        else
            w = h * ratio;
        // The corrected size is laid off from the edge opposite the handle, so the far corner
        // stays where it was.
        if (m_action == ACT_RESIZE_TOPLEFT || m_action == ACT_RESIZE_BOTTOMLEFT)
            left = right - w;
        else
            right = left + w;
        if (m_action == ACT_RESIZE_TOPLEFT || m_action == ACT_RESIZE_TOPRIGHT)
            top = bottom - h;
        else
            bottom = top + h;
    } else {
        right = left + w;
        bottom = top + h;
    }
    // The new middle is turned back into the scene before it is added, which keeps the opposite
    // edge still on a turned object. Unturned, 100 wide and dragged 20 at the right: the edges are
    // -50 and 70, the centre moves by 10, and the left edge stays.
    const QPointF newCentre = centre + toScene.map(QPointF((left + right) / 2.0, (top + bottom) / 2.0));
    CGeometryCmd::State state = start;
    state.size = QSizeF(w, h);
    state.pos = newCentre - QPointF(w / 2.0, h / 2.0);
    CGeometryCmd::apply(base, state);
}

// Makes or fetches the page's selection object and arms it with the tool's settings. Null without
// a framework or when forPage gives none.
CSelectionObject *CPageInteraction::createSelectionObject()
{
    IFramework *fw = framework();
    CSelectionObject *selection = fw ? CSelectionObject::forPage(m_page) : nullptr;
    if (!selection)
        return nullptr;
    if (CToolSettings *settings = fw->getToolSettings()) {
        QVariantMap record = settings->imageSelectParams();
        record.insert(QStringLiteral("type"), QStringLiteral("select"));
        // Arming only: an action here would run on a region that does not exist yet.
        record.remove(QStringLiteral("action"));
        sendSelectionRecord(selection, record);
    }
    return selection;
}

// Chooses the gesture for this press by precedence: a waiting object, the text being edited, the
// crop frame, then whatever the current tool does. True means the press is used up; the gesture
// then goes on through m_action, where one was started.
bool CPageInteraction::press(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    IFramework *fw = framework();
    if (!fw)
        return false;
    // A press while a drag runs means its release never came.
    if (m_action != ACT_NONE)
        cancel();
    // Both positions start at the press, so the first event delivered to an object reports no
    // earlier pointer position.
    m_pressPos = m_lastPos = pos;
    // The object waiting for its place takes this press, whatever lies under it.
    CBaseObject *waiting = std::exchange(m_waitingPlace, nullptr);
    // The waiting object gets this one chance. If editing has moved on or text has been typed into
    // it, the press is handled as an ordinary one.
    if (waiting && m_page->getEditingObject() == waiting
        && waiting->getAllAttributes().value(QStringLiteral("text")).toString().isEmpty()) {
        beginGeometry({waiting});
        if (!m_targets.isEmpty()) {
            m_action = ACT_PLACE_WAITING;
            moveWaitingObject(pos);
            return true;
        }
    }
    // While a text is edited, presses in its frame are its own; one outside ends editing.
    if (CBaseObject *edited = CBaseObject::fromRoot(m_page->getEditingObject())) {
        // This is the upright box around the text, so for a turned text presses slightly outside
        // its frame also count as inside.
        if (edited->sceneBoundingRect().contains(pos)) {
            m_editTarget = edited;
            m_action = ACT_EDIT_TEXT;
            deliver(QEvent::GraphicsSceneMousePress, pos, modifiers, edited);
            return true;
        }
        const bool wasText = edited->GetType() == ObjectType::Text;
        m_page->setEditingObject(nullptr, true);
        // The click that leaves a text is all it is, unless it lands on another text: the
        // text tool places no new one there.
        if (wasText && tool() == ToolCode::Text && !textAt(pos))
            return true;
    }
    const int current = tool();
    // The crop frame lies over everything while it shows: its handles under any tool, its
    // inside under the select tool.
    const int framePart = frameHandleAt(pos, &m_frameKeepsRatio);
    // A press inside the frame under another tool falls through, so that tool still works within
    // the cut area.
    if (framePart != ACT_NONE && (framePart != ACT_MOVE || current == ToolCode::Select)) {
        beginGeometry({m_page->getCutterObject()});
        if (!m_targets.isEmpty()) {
            // Marks the targets as the crop frame's: release then leaves it in place without a
            // geometry step.
            m_framing = true;
            m_action = framePart;
            return true;
        }
    }
    if (current == ToolCode::Text)
        return pressText(pos, modifiers);
    if (current == ToolCode::Selection) {
        // The selection object takes the whole drag.
        auto *selection = dynamic_cast<CSelectionObject *>(m_page->getSelectionObject());
        if (!selection)
            selection = createSelectionObject();
        if (!selection)
            return false;
        followChosenShape(selection);
        m_selection = selection;
        m_action = ACT_SELECTION;
        return selection->pressAt(pos);
    }
    // Returns before endOpenPath below, because the next press of this tool continues the open
    // path.
    if (current == ToolCode::BezierPen)
        return pressPath(pos, modifiers);
    endOpenPath();
    if (current == ToolCode::Select) {
        // Guides next: they lie over every object.
        if (IDocument *document = m_page->getDocument()) {
            const QList<QVariantMap> guides = document->getGuideManager()->guidesAt(pos, 0);
            for (const QVariantMap &guide : guides) {
                const int id = guide.value(QStringLiteral("id")).toInt();
                bool locked = false;
                // The hit list is matched by id against the guides themselves to learn which are
                // locked. A locked guide is passed over, and the press can still reach another
                // guide or an object.
                for (const GuideManager::Guide &g : document->getGuideManager()->guides())
                    if (g.id == id)
                        locked = g.locked;
                if (locked)
                    continue;
                m_guideId = id;
                // Kept for cancel, which puts the guide back, and for release, which replays the
                // move from here.
                m_guideStart = guide.value(QStringLiteral("pos")).toDouble();
                m_action = ACT_MOVE_GUIDE;
                return true;
            }
        }
        const QList<CVDRootObject *> selected = m_page->getSelectedObjects();
        if (selected.size() == 1) {
            const int handle = handleAt(selected.first(), pos);
            // Handles of the selected object win over objects lying above it, but its inside is
            // left to objectAt, so a click there can still pick an object on top.
            if (handle != ACT_NONE && handle != ACT_MOVE) {
                beginGeometry(selected);
                m_action = handle;
                return true;
            }
        }
        CVDRootObject *hit = objectAt(pos);
        // With automatic selection off, a click only takes hold of what is already selected.
        if (hit && fw->callSetting(QStringLiteral("auto_select")).toString() == QLatin1String("n")
            && !selected.contains(hit))
            hit = nullptr;
        if (!hit) {
            // A plain press on empty ground clears the selection at once; with Shift it stays, and
            // the band adds to it on release.
            if (!(modifiers & Qt::ShiftModifier))
                m_page->clearSelection();
            m_bandAdds = modifiers & Qt::ShiftModifier;
            m_band = QRectF(pos, QSizeF(0, 0));
            m_action = ACT_RUBBER_BAND;
            return true;
        }
        // Shift toggles the hit object, and the drag that follows moves whatever is selected
        // afterwards.
        if (modifiers & Qt::ShiftModifier) {
            QList<CVDRootObject *> now = selected;
            if (now.contains(hit))
                now.removeAll(hit);
            else
                now.append(hit);
            // Pressing an already selected object without Shift changes nothing in the selection,
            // which lets several objects be dragged together.
            m_page->setSelection(now);
        } else if (!selected.contains(hit)) {
            m_page->setSelection({hit});

        }
        // Has to follow the selection change, as the targets are taken from the selection as it
        // now stands.
        beginGeometry(m_page->getSelectedObjects());
        m_action = ACT_MOVE;
        return true;
    }
    return startCreation(current, pos, modifiers);
}

// Unlike objectAt this does not look into compound objects or groups: the frame of the topmost
// visible, unlocked object decides.
CBaseObject *CPageInteraction::textAt(QPointF pos) const
{
    const QList<CVDRootObject *> objs = m_page->getObjects();
    for (int i = objs.size() - 1; i >= 0; --i) {
        CVDRootObject *obj = objs.at(i);
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        if (!item || !item->isVisible() || obj->isLocked() || !frameOf(obj).containsPoint(pos, Qt::OddEvenFill))
            continue;
        // The topmost object there decides: a text under a picture is out of reach.
        const int type = obj->GetType();
        return type == ObjectType::Text || type == ObjectType::ArtText ? CBaseObject::fromRoot(obj) : nullptr;
    }
    return nullptr;
}

// Starts typing in a text under the press, or else begins a frame for a new one, which release
// places through placeText.
bool CPageInteraction::pressText(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    // A text under the press is typed into, its caret where it was pressed.
    if (CBaseObject *text = textAt(pos)) {
        constexpr int kStartEditing = 101;
        m_page->setSelection({text});
        text->SetSpecialProperty(kStartEditing, QByteArray(), false);
        // Checks that editing really began. If it did not, the press goes on to placing a new
        // text.
        if (m_page->getEditingObject() == text) {
            // A Text object gets the press and the drag that follows. An ArtText is put into
            // editing, but the press is used up without starting a gesture.
            if (text->GetType() == ObjectType::Text) {
                m_editTarget = text;
                m_action = ACT_EDIT_TEXT;
                deliver(QEvent::GraphicsSceneMousePress, pos, modifiers, text);
            }
            return true;
        }
    }
    // Elsewhere a click places a text and a drag frames one; the drawn frame shows meanwhile.
    m_band = QRectF();
    m_action = ACT_PLACE_TEXT;
    return true;
}

// Within the click distance the object keeps its size and goes to the press point; beyond it, it
// fills the rectangle dragged. Working from the recorded state brings the original size back when
// the pointer returns to the press point.
void CPageInteraction::moveWaitingObject(QPointF pos)
{
    pruneTargets();
    if (m_targets.isEmpty())
        return;
    CGeometryCmd::State state = m_before.first();
    if (QLineF(m_pressPos, pos).length() <= kClickSlop) {
        state.pos = m_pressPos;
    } else {
        const QRectF frame = QRectF(m_pressPos, pos).normalized();
        state.pos = frame.topLeft();
        state.size = QSizeF(qMax(1.0, frame.width()), qMax(1.0, frame.height()));
    }
    CGeometryCmd::apply(m_targets.first(), state);
}

// Only notes the object. The next press takes it up, if it is then still being edited and empty.
void CPageInteraction::placeOnNextPress(CVDRootObject *obj)
{
    m_waitingPlace = CBaseObject::fromRoot(obj);
}

// Creates the object that belongs to the tool and hands it the press, so that it draws itself.
// Returns false, leaving the press unused, when the tool has no object type or the page no scene.
bool CPageInteraction::startCreation(int tool, QPointF pos, Qt::KeyboardModifiers modifiers)
{
    IFramework *fw = framework();
    IVdCallback *callback = fw->getCallback();
    const int type = callback ? callback->getObjectTypeByTool(tool) : 0;
    QGraphicsScene *scene = m_page->getScene();
    if (type <= 0 || !scene)
        return false;
    CVDRootObject *created = fw->createObject(type, 0, true, m_page);
    CBaseObject *obj = CBaseObject::fromRoot(created);
    if (!obj) {
        delete created;
        return false;
    }
    prepareStroke(obj, tool);
    // The object takes its input in its own coordinates, starting at the press.
    obj->setPos(pos, false);
    // The object goes straight into the scene for the drag, not onto the page; finishCreation adds
    // it to the page once it is complete.
    obj->setBeingDrawn(true);
    scene->addItem(obj);
    // Must be set before deliver, which sends to m_creating when no receiver is given.
    m_creating = obj;
    m_action = ACT_CREATE;
    deliver(QEvent::GraphicsSceneMousePress, pos, modifiers);
    return true;
}

// Builds a left button mouse event in scene and item coordinates and sends it to one object: the
// given one, or the one being drawn. An object that is in no scene receives nothing.
void CPageInteraction::deliver(QEvent::Type type, QPointF pos, Qt::KeyboardModifiers modifiers, CBaseObject *to)
{
    CBaseObject *obj = to ? to : m_creating.data();
    QGraphicsScene *scene = obj ? obj->scene() : nullptr;
    if (!scene)
        return;
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(pos);
    event.setPos(obj->mapFromScene(pos));
    // Relies on move updating m_lastPos after the delivery and not before it.
    event.setLastScenePos(m_lastPos);
    event.setLastPos(obj->mapFromScene(m_lastPos));
    event.setButtonDownScenePos(Qt::LeftButton, m_pressPos);
    event.setButtonDownPos(Qt::LeftButton, obj->mapFromScene(m_pressPos));
    // Follows Qt's convention: a move names no button but has the left one held, while a release
    // names the left one and has none held.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setModifiers(modifiers);
    event.setAccepted(false);
    // Goes directly to the item. The scene's event filters are not run for it, so it does not come
    // back into eventFilter.
    scene->sendEvent(obj, &event);
}

// Carries the running gesture on to pos. Without one it just updates the path cursor and returns
// false, so the scene handles the move as usual.
bool CPageInteraction::move(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    if (m_action == ACT_NONE) {
        if (tool() == ToolCode::BezierPen)
            hoverPath(pos, modifiers);
        return false;
    }
    if (m_action == ACT_SELECTION)
        return m_selection && m_selection->moveTo(pos);
    if (m_action == ACT_EDIT_TEXT) {
        if (m_editTarget)
            deliver(QEvent::GraphicsSceneMouseMove, pos, modifiers, m_editTarget);
        m_lastPos = pos;
        return true;
    }
    pruneTargets();
    switch (m_action) {
    case ACT_MOVE_GUIDE:
        if (IDocument *document = m_page->getDocument()) {
            const QList<GuideManager::Guide> guides = document->getGuideManager()->guides();
            for (const GuideManager::Guide &g : guides) {
                if (g.id != m_guideId)
                    continue;
                // A guide with dir 0 follows the pointer's y, the others its x.
                double at = g.dir == 0 ? pos.y() : pos.x();
                document->getGuideManager()->moveGuideTo(m_guideId, at, false);
                // The window shows the position as a tooltip.
                QString text;
                CNotifyDispatcher::guidePositionText(g.dir, &at, &text);
            }
        }
        break;
    case ACT_RUBBER_BAND:
    case ACT_PLACE_TEXT:
        m_band = QRectF(m_pressPos, pos).normalized();
        if (m_overlay)
            m_overlay->update();
        break;
    case ACT_PLACE_WAITING:
        moveWaitingObject(pos);
        break;
    case ACT_MOVE: {
        // The whole distance since the press is added to the recorded positions, so the objects
        // keep their spacing and no error builds up over many small moves.
        const QPointF delta = pos - m_pressPos;
        for (int i = 0; i < m_targets.size(); ++i) {
            CGeometryCmd::State state = m_before.at(i);
            state.pos += delta;
            CGeometryCmd::apply(m_targets.at(i), state);
        }
        break;
    }
    case ACT_ROTATE:
        if (!m_targets.isEmpty()) {
            const CGeometryCmd::State start = m_before.first();
            const QPointF centre = start.pos + QPointF(start.size.width() / 2.0, start.size.height() / 2.0);
            const double from = qRadiansToDegrees(std::atan2(m_pressPos.y() - centre.y(), m_pressPos.x() - centre.x()));
            const double to = qRadiansToDegrees(std::atan2(pos.y() - centre.y(), pos.x() - centre.x()));
            // The turn is the angle the pointer has swept around the centre. From straight above
            // (-90 degrees) to the right of it (0 degrees) adds 90 to the starting angle,
            // clockwise as y points down.
            double angle = start.rotate + (to - from);
            // Shift rounds the resulting angle, not the amount turned: starting at 10 degrees, a
            // turn of 25 gives 35 and snaps to 30.
            if (modifiers & Qt::ShiftModifier)
                angle = std::round(angle / 15.0) * 15.0;
            CGeometryCmd::State state = start;
            // Brings the result into the range from 0 up to 360, as std::fmod alone keeps the
            // sign: -30 becomes 330.
            state.rotate = std::fmod(angle + 360.0, 360.0);
            CGeometryCmd::apply(m_targets.first(), state);
        }
        break;
    case ACT_PATH:
        if (auto *path = dynamic_cast<IPathEditing *>(m_pathTarget.data())) {
            path->pathMove(pos, modifiers);
            reportPathCursor(path->cursorAt(pos, modifiers, handleSize()));
        }
        break;
    case ACT_CREATE:
        if (!m_creating) {
            m_action = ACT_NONE; // removed under the drag
            return false;
        }
        deliver(QEvent::GraphicsSceneMouseMove, pos, modifiers);
        break;
    default:
        // The ratio is kept with Shift, for a crop frame with just its corner handles enabled, or
        // when the object's scale type is 2.
        applyResize(pos, modifiers & Qt::ShiftModifier || (m_framing && m_frameKeepsRatio)
                             || (!m_targets.isEmpty() && m_targets.first()->getScaleType() == 2));
        break;
    }
    m_lastPos = pos;
    if (m_overlay)
        m_overlay->update();
    return true;
}

// The release is delivered first, since the object settles its final shape with it and can then
// say whether it is finished.
void CPageInteraction::finishCreation(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    deliver(QEvent::GraphicsSceneMouseRelease, pos, modifiers);
    CBaseObject *obj = m_creating;
    if (!obj)
        return;
    if (!obj->isCreateFinished() || obj->isEmpty()) {
        dropCreation(); // a click creates nothing
        return;
    }
    m_creating = nullptr;
    obj->setBeingDrawn(false);
    // Taken out of the scene, where it was placed just for the drag, before addObject brings it
    // onto the page.
    if (QGraphicsScene *scene = obj->scene())
        scene->removeItem(obj);
    m_page->addObject(obj, obj->getPos(), true, true);
}

// Puts a new text at pos for an empty frame, or into the part of the frame that lies on the page.
// Nothing is created when pos is off the page.
void CPageInteraction::placeText(QPointF pos, const QRectF &frame)
{
    // Beside the page there is nothing to write on.
    const QRectF sheet = m_page->getPageRect();
    if (!sheet.contains(pos))
        return;
    const QRectF box = frame.intersected(sheet);
    IFramework *fw = framework();
    CVDRootObject *text = fw ? fw->createObject(ObjectType::Text, 0, true, m_page) : nullptr;
    if (!text)
        return;
    // A text the page did not accept still belongs to this method and has to be deleted here.
    if (!m_page->addObject(text, box.isEmpty() ? pos : box.topLeft(), true, true)) {
        delete text;
        return;
    }
    if (box.isEmpty())
        return;
    // The frame holds at least the line the text's settings give an empty text.
    const QSizeF line = text->getSize();
    // A drag of 40 by 5 with a line of 12 by 20 gives 40 by 20: width and height are each raised
    // to the line's where they fall short.
    text->setSize(QSizeF(qMax(box.width(), line.width()), qMax(box.height(), line.height())), false, false);
}

// The object was never added to the page, so leaving the scene and being deleted is enough; no
// undo step is involved.
void CPageInteraction::dropCreation()
{
    CBaseObject *obj = m_creating;
    m_creating = nullptr;
    if (!obj)
        return;
    if (QGraphicsScene *scene = obj->scene())
        scene->removeItem(obj);
    delete obj;
}

// Ends the running gesture without waiting for its release. Moves, turns and resizes go back to
// their recorded states, an object being drawn is deleted, and arrow key steps already taken are
// committed.
void CPageInteraction::cancel()
{
    // The action is remembered and cleared first, so code called from here on finds no gesture
    // running.
    const int action = m_action;
    m_action = ACT_NONE;
    m_framing = false;
    // The key's release will not come: the steps it took stand as one.
    if (std::exchange(m_nudging, false))
        commitGeometry(QStringLiteral("IDS_IMAGE_ADJUST_POS"));
    switch (action) {
    case ACT_NONE:
        break;
    case ACT_MOVE_GUIDE:
        if (IDocument *document = m_page->getDocument())
            document->getGuideManager()->moveGuideTo(m_guideId, m_guideStart, false);
        m_guideId = 0;
        break;
    case ACT_RUBBER_BAND:
    case ACT_PLACE_TEXT:
        m_band = QRectF();
        break;
    case ACT_CREATE:
        dropCreation();
        break;
    case ACT_PATH:
        // A path is not rolled back: the gesture ends at the last known position, as if the button
        // had been released there.
        releasePath(m_lastPos, Qt::NoModifier);
        break;
    default:
        // Also covers an object waiting for its place and the crop frame, which use the same
        // recorded states.
        restoreTargets();
        break;
    }
    if (m_overlay)
        m_overlay->update();
}

// Ends the gesture: most kinds take one last move to the release position, then the result is
// committed, placed or selected. False without a running gesture.
bool CPageInteraction::release(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    if (m_action == ACT_NONE)
        return false;
    if (m_action == ACT_SELECTION) {
        m_action = ACT_NONE;
        return m_selection && m_selection->releaseAt(pos);
    }
    if (m_action == ACT_EDIT_TEXT) {
        m_action = ACT_NONE;
        if (m_editTarget)
            deliver(QEvent::GraphicsSceneMouseRelease, pos, modifiers, m_editTarget);
        m_editTarget = nullptr;
        return true;
    }
    // The object being drawn takes the release position with the release itself.
    if (m_action != ACT_CREATE && m_action != ACT_PATH)
        move(pos, modifiers);
    // Read after the last move and cleared before the result is processed, so calls that come back
    // here meanwhile see no drag.
    const int action = m_action;
    m_action = ACT_NONE;
    if (m_framing) {
        // The frame stays where the drag left it; the cut is the undo step.
        m_framing = false;
        m_targets.clear();
        m_before.clear();
        return true;
    }
    switch (action) {
    case ACT_MOVE_GUIDE:
        if (IDocument *document = m_page->getDocument()) {
            GuideManager *guides = document->getGuideManager();
            double now = m_guideStart;
            for (const GuideManager::Guide &g : guides->guides())
                if (g.id == m_guideId)
                    now = g.pos;
            if (now != m_guideStart) {
                // The guide goes back to its start first, so the move made with true spans the
                // whole drag: from 100 to 140, not from the last pointer position to 140.
                guides->moveGuideTo(m_guideId, m_guideStart, false);
                guides->moveGuideTo(m_guideId, now, true);
            }
        }
        m_guideId = 0;
        break;
    case ACT_RUBBER_BAND: {
        QList<CVDRootObject *> picked = m_bandAdds ? m_page->getSelectedObjects() : QList<CVDRootObject *>();
        for (CVDRootObject *obj : m_page->getObjects()) {
            QGraphicsItem *item = obj->GetGraphicsItemPtr();
            // Touching the object's upright scene box is enough; it need not lie inside the band.
            // A band of zero width or height intersects nothing, so a click on empty ground picks
            // no object.
            if (item && item->isVisible() && !obj->isLocked() && m_band.intersects(item->sceneBoundingRect())
                && !picked.contains(obj))
                picked.append(obj);
        }
        m_band = QRectF();
        // Without Shift an empty result is set too, which leaves nothing selected. With Shift an
        // empty result means that nothing was selected before either.
        if (!picked.isEmpty() || !m_bandAdds)
            m_page->setSelection(picked);
        break;
    }
    case ACT_MOVE:
        commitGeometry(QStringLiteral("IDS_IMAGE_ADJUST_POS"));
        break;
    case ACT_ROTATE:
        commitGeometry(QStringLiteral("IDS_IMAGE_ROTATE"));
        break;
    case ACT_CREATE:
        finishCreation(pos, modifiers);
        break;
    case ACT_PLACE_TEXT: {
        m_band = QRectF();
        const bool click = QLineF(m_pressPos, pos).length() <= kClickSlop;
        // An empty rectangle tells placeText that this was a click, so the text keeps its own
        // size.
        placeText(m_pressPos, click ? QRectF() : QRectF(m_pressPos, pos).normalized());
        break;
    }
    case ACT_PLACE_WAITING:
        // Part of the step that added it.
        m_targets.clear();
        m_before.clear();
        break;
    case ACT_PATH:
        releasePath(pos, modifiers);
        break;
    default:
        // A click on a handle is no resize: whatever it nudged goes back, and no step.
        if (QLineF(m_pressPos, pos).length() <= kClickSlop) {
            restoreTargets();
            break;
        }
        commitGeometry(QStringLiteral("IDS_IMAGE_RESIZE"));
        break;
    }
    if (m_overlay)
        m_overlay->update();
    return true;
}

// Runs a move of the selection through the same path as the mouse. By 30 in 3 steps it moves to 10
// and 20, and the release does the last part to 30 and commits it.
void CPageInteraction::dragSelectionBy(QPointF by, int steps)
{
    if (m_action != ACT_NONE)
        cancel();
    beginGeometry(m_page->getSelectedObjects());
    if (m_targets.isEmpty())
        return;
    // The starting point is arbitrary, since a move uses just the distance from it.
    m_pressPos = m_lastPos = m_before.first().pos;
    m_action = ACT_MOVE;
    for (int step = 1; step < steps; ++step)
        move(m_pressPos + by * step / steps);
    release(m_pressPos + by);
}

// Escape, Return or Enter end an open path, Escape cancels a running drag, and the arrow keys
// shift the selection by 1, or by 10 with Shift. Other keys are refused, and during a drag the
// arrow keys are too.
bool CPageInteraction::keyPress(QKeyEvent *event, bool *handled)
{
    if (handled)
        *handled = false;
    const bool ends = event && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return
                                || event->key() == Qt::Key_Enter);
    if (ends && m_action == ACT_NONE && m_openPath) {
        endOpenPath();
        if (handled)
            *handled = true;
        return true;
    }
    if (event && event->key() == Qt::Key_Escape && m_action != ACT_NONE) {
        cancel();
        if (handled)
            *handled = true;
        return true;
    }
    if (!event || m_action != ACT_NONE)
        return false;
    QPointF step;
    const double amount = event->modifiers() & Qt::ShiftModifier ? 10.0 : 1.0;
    switch (event->key()) {
    case Qt::Key_Left: step = QPointF(-amount, 0); break;
    case Qt::Key_Right: step = QPointF(amount, 0); break;
    case Qt::Key_Up: step = QPointF(0, -amount); break;
    case Qt::Key_Down: step = QPointF(0, amount); break;
    default: return false;
    }
    const QList<CVDRootObject *> selected = m_page->getSelectedObjects();
    if (selected.isEmpty())
        return false;
    // The starting states are recorded at the first arrow press alone. Repeated presses build on
    // them, so the release can commit the whole run as one step.
    if (!m_nudging) {
        beginGeometry(selected);
        m_nudging = true;
    }
    pruneTargets();
    for (CBaseObject *base : qAsConst(m_targets)) {
        // Unlike a drag, this adds to the present state, as each key press is one more step from
        // where the object is now.
        CGeometryCmd::State state = CGeometryCmd::stateOf(base);
        state.pos += step;
        CGeometryCmd::apply(base, state);
    }
    if (handled)
        *handled = true;
    return true;
}

bool CPageInteraction::keyRelease(QKeyEvent *event, bool *handled)
{
    if (handled)
        *handled = false;
    // Qt reports a held key as repeated releases and presses. Skipping the repeats keeps a long
    // hold from being split into many undo steps.
    if (!event || !m_nudging || event->isAutoRepeat())
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return false;
    }
    m_nudging = false;
    commitGeometry(QStringLiteral("IDS_IMAGE_ADJUST_POS"));
    if (handled)
        *handled = true;
    return true;
}

// Returning true keeps an event from the scene. When it returns false the scene goes on to handle
// the event in its own way.
bool CPageInteraction::eventFilter(QObject *, QEvent *event)
{
    const int current = tool();
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // The release of a running drag will not come back to us.
        cancel();
        return false;
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMouseRelease: {
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        const QList<CVDRootObject *> selected = m_page->getSelectedObjects();
        // The first selected object is offered the mouse event before any gesture is considered,
        // and can take it for itself.
        if (CBaseObject *guided = selected.isEmpty() ? nullptr : CBaseObject::fromRoot(selected.first()))
            if (guided->guideMouseEvent(mouse))
                return true;
        // The canvas view hands painter input to the painter engine itself, but for a drag
        // of the crop frame's handle.
        const bool framePress = event->type() == QEvent::GraphicsSceneMousePress && isFrameHandleAt(mouse->scenePos());
        // m_framing keeps the moves and the release of a crop frame drag coming here under a
        // painting tool, after its press was let through by framePress.
        if ((current == ToolCode::Brush || current == ToolCode::Eraser) && !m_framing && !framePress)
            return false;
        // Presses of other buttons return false and stay with the scene.
        if (event->type() == QEvent::GraphicsSceneMousePress)
            return mouse->button() == Qt::LeftButton && press(mouse->scenePos(), mouse->modifiers());
        if (event->type() == QEvent::GraphicsSceneMouseMove)
            return move(mouse->scenePos(), mouse->modifiers());
        return release(mouse->scenePos(), mouse->modifiers());
    }
    case QEvent::GraphicsSceneMouseDoubleClick: {
        // A double click ends an open path.
        if (m_openPath) {
            endOpenPath();
            return true;
        }
        auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        // While the page is cut, a double click inside the frame is the frame's: it cuts.
        if (CVDRootObject *frame = m_page->isCutterShown() ? m_page->getCutterObject() : nullptr) {
            const QGraphicsItem *item = frame->GetGraphicsItemPtr();
            const QPolygonF place = item ? item->sceneTransform().map(QPolygonF(frame->getClientRect())) : QPolygonF();
            if (place.containsPoint(mouse->scenePos(), Qt::OddEvenFill))
                return false;
        }
        // The window decides how the object is edited (a text starts typing).
        CVDRootObject *hit = current == ToolCode::Select ? objectAt(mouse->scenePos()) : nullptr;
        // An object already being edited gets its double click itself, for its own use within the
        // text, say.
        if (!hit || m_page->getEditingObject() == hit)
            return false;
        m_page->startEditObject(hit);
        return true;
    }
    default:
        return false;
    }
}

// The Bezier pen

void CPageInteraction::reportPathCursor(int cursor)
{
    // Reports changes alone, so moving the pointer over the same part does not notify repeatedly.
    if (cursor == m_pathCursor)
        return;
    m_pathCursor = cursor;
    CNotifyDispatcher::bezierCursorChanged(cursor);
}

// Tries three things in turn: going on with the open path, editing the single selected path, and
// starting a new one. m_pathOnPage records for releasePath whether the path still has to be added
// to the page.
bool CPageInteraction::pressPath(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    const double tolerance = handleSize();
    // An undo may have taken the open path off the page.
    if (m_openPath && !m_page->getAllObjects().contains(m_openPath.data()))
        m_openPath = nullptr;
    if (auto *open = dynamic_cast<IPathEditing *>(m_openPath.data())) {
        m_pathTarget = m_openPath;
        m_pathOnPage = true;
        open->pathPress(pos, modifiers, tolerance);
        m_action = ACT_PATH;
        reportPathCursor(open->cursorAt(pos, modifiers, tolerance));
        return true;
    }
    const QList<CVDRootObject *> selected = m_page->getSelectedObjects();
    if (selected.size() == 1) {
        CBaseObject *base = CBaseObject::fromRoot(selected.first());
        auto *edit = dynamic_cast<IPathEditing *>(base);
        if (edit && !base->isLocked() && edit->pathEditPress(pos, modifiers, tolerance)) {
            m_pathTarget = base;
            m_pathOnPage = true;
            m_action = ACT_PATH;
            return true;
        }
    }
    IFramework *fw = framework();
    IVdCallback *callback = fw->getCallback();
    const int type = callback ? callback->getObjectTypeByTool(ToolCode::BezierPen) : 0;
    QGraphicsScene *scene = m_page->getScene();
    CVDRootObject *created = type > 0 && scene ? fw->createObject(type, 0, true, m_page) : nullptr;
    CBaseObject *base = CBaseObject::fromRoot(created);
    auto *edit = dynamic_cast<IPathEditing *>(base);
    // The tool's object may not support path editing; it is then dropped and the drag creates an
    // object in the ordinary way.
    if (!edit) {
        delete created;
        return startCreation(ToolCode::BezierPen, pos, modifiers);
    }
    // Framed to the page while open; the anchors keep their page positions whatever the frame.
    const QRectF pageRect = m_page->getPageRect();
    base->setPos(pageRect.topLeft(), false);
    base->setSize(pageRect.size(), false, false);
    // In the scene alone for now, so it shows while its first point is dragged; releasePath adds
    // it to the page.
    scene->addItem(base);
    m_pathTarget = base;
    m_pathOnPage = false;
    edit->pathPress(pos, modifiers, tolerance);
    m_action = ACT_PATH;
    reportPathCursor(edit->cursorAt(pos, modifiers, tolerance));
    return true;
}

// Ends one gesture on a path, which can stay open for the next press. Does nothing when the target
// is gone.
void CPageInteraction::releasePath(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    CBaseObject *obj = m_pathTarget;
    m_pathTarget = nullptr;
    auto *edit = dynamic_cast<IPathEditing *>(obj);
    if (!edit)
        return;
    // The first gesture's step is the path's arrival on the page.
    edit->pathRelease(pos, modifiers, m_pathOnPage);
    if (!m_pathOnPage) {
        if (QGraphicsScene *scene = obj->scene())
            scene->removeItem(obj);
        m_page->addObject(obj, obj->getPos(), true, true);
    }
    // Asked anew after each release: once the path has been closed, the next press no longer
    // continues it.
    m_openPath = edit->isPathOpen() ? obj : nullptr;
    reportPathCursor(edit->cursorAt(pos, modifiers, handleSize()));
}

// The open path decides the cursor; without one, a single selected path does, as pressPath would
// take them in the same order.
void CPageInteraction::hoverPath(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    IPathEditing *edit = dynamic_cast<IPathEditing *>(m_openPath.data());
    const QList<CVDRootObject *> selected = m_page->getSelectedObjects();
    if (!edit && selected.size() == 1)
        edit = dynamic_cast<IPathEditing *>(CBaseObject::fromRoot(selected.first()));
    reportPathCursor(edit ? edit->cursorAt(pos, modifiers, handleSize()) : int(IPathEditing::NoPath));
}

// Finishes the path being extended, if there is one. The pointer is cleared first, so a second
// call does nothing.
void CPageInteraction::endOpenPath()
{
    CBaseObject *obj = m_openPath;
    m_openPath = nullptr;
    auto *edit = dynamic_cast<IPathEditing *>(obj);
    if (!edit)
        return;
    edit->endPath();
    // With fewer than two anchors there is no segment to show, so the path is deleted. The page is
    // asked first, as the path may no longer be on it after an undo.
    if (edit->anchorCount() < 2 && m_page->getObjects().contains(obj))
        m_page->deleteObject(obj, true);
    reportPathCursor(IPathEditing::NoPath);
}
