/*
 * Draws and edits a Bezier path through press, move and release, with an incoming and an outgoing
 * control point at each anchor. m_anchors are held in design space, while hit tests, gestures and
 * attributes work on page-coordinate copies from pageAnchors, which go back through setPageAnchors
 * or fitFrame. A press chooses the gesture, moves reshape the anchors, and the release completes
 * the change, refits a finished path and can push an undo step. m_open selects the mapping between
 * design and page, so anchors must be read in page coordinates before that flag changes.
 */
#include "CBezierPathObject.h"

#include "CUndoRedo.h"
#include "ElementRecord.h"
#include "IVdPage.h"
#include "VectorStreams.h"
#include "commands/CAttrCmd.h"

#include <QDataStream>
#include <QLineF>
#include <QPainter>

namespace {

// A press that moves less than this is a click.
constexpr double kClickSlop = 2.0;
// Each segment is tested at the 47 inner parameters 1/48 to 47/48. The ends are left out because
// they are anchors, which have their own test.
constexpr int kSegmentSamples = 48;
const QString kAnchorsKey = QStringLiteral("anchors");
const QString kClosedKey = QStringLiteral("closed");

// Weighs the four control points by the cubic Bernstein terms. At t = 0.5 the weights are 1/8,
// 3/8, 3/8 and 1/8, and they add up to 1 at every t.
QPointF cubicAt(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t)
{
    const double u = 1.0 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

bool near(QPointF a, QPointF b, double tolerance) { return QLineF(a, b).length() <= tolerance; }

} // namespace

CBezierPathObject::CBezierPathObject(int createArg, IVdPage *page) : CMathObject(kSubType, page)
{
    setCreateInfo(kSubType, createArg);
    takePenAndFillDefaults(kSubType);
    // The window frames an open path to the page.
    if (page)
        setClientRectAndSize(QRectF(QPointF(0, 0), page->getPageRect().size()));
    applyGeometry();
}

QTransform CBezierPathObject::designToClient() const
{
    // Open, the anchors are page positions whatever frame the path has.
    return m_open ? sceneTransform().inverted() : CMathObject::designToClient();
}

// Qt applies the left factor first, so this goes from design to client and then to the page. For
// an open path the two factors cancel out, and design and page coordinates are the same.
QTransform CBezierPathObject::designToPage() const { return designToClient() * sceneTransform(); }

QPointF CBezierPathObject::toDesign(QPointF page) const { return designToPage().inverted().map(page); }

QVector<CBezierPathObject::Anchor> CBezierPathObject::pageAnchors() const
{
    const QTransform t = designToPage();
    QVector<Anchor> out;
    for (const Anchor &a : m_anchors)
        out.append({t.map(a.at), t.map(a.in), t.map(a.out)});
    return out;
}

// Converts with the frame as it is at the time of the call, so a new frame has to be fully in
// place before this runs, as in fitFrame.
void CBezierPathObject::setPageAnchors(const QVector<Anchor> &anchors)
{
    const QTransform t = designToPage().inverted();
    m_anchors.clear();
    for (const Anchor &a : anchors)
        m_anchors.append({t.map(a.at), t.map(a.in), t.map(a.out)});
    prepareGeometryChange();
    update();
}

// Each curve leaves by the out handle of one anchor and arrives by the in handle of the next.
// Three anchors give two curves when open and three when closed. It is static and takes the
// anchors as an argument, so fitFrame can measure a path in page coordinates with it.
QPainterPath CBezierPathObject::pathOf(const QVector<Anchor> &anchors, bool closed)
{
    QPainterPath path;
    if (anchors.isEmpty())
        return path;
    path.moveTo(anchors.first().at);
    for (int i = 1; i < anchors.size(); ++i)
        path.cubicTo(anchors.at(i - 1).out, anchors.at(i).in, anchors.at(i).at);
    if (closed && anchors.size() > 1) {
        path.cubicTo(anchors.last().out, anchors.first().in, anchors.first().at);
        path.closeSubpath();
    }
    return path;
}

QPainterPath CBezierPathObject::outline() const { return pathOf(m_anchors, m_closed); }

void CBezierPathObject::drawShape(QPainter *painter, bool onView)
{
    strokeAndFill(painter, mapped(outline()), m_closed);
    if (onView)
        drawViewMarks(painter);
}

void CBezierPathObject::drawViewMarks(QPainter *painter)
{
    // Anchors and handles while the path is being drawn or is selected.
    if (!m_open && !isSelectedOnPage())
        return;
    const QTransform t = designToClient();
    QPen pen(QColor(0, 120, 215), 0);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::white);
    // Dividing by the zoom keeps the marks the same size on screen: at zoom 2 the half size is 1.5
    // units. The lower bound keeps a zoom of zero from dividing.
    const double mark = 3.0 / qMax(0.01, getCurZoomRate());
    for (const Anchor &a : qAsConst(m_anchors)) {
        const QPointF at = t.map(a.at);
        // A handle lying on its anchor counts as absent. It gets no mark here, and handleNear does
        // not offer it for a press either.
        for (const QPointF &handle : {t.map(a.in), t.map(a.out)})
            if (handle != at) {
                painter->drawLine(at, handle);
                painter->drawEllipse(handle, mark, mark);
            }
        painter->drawRect(QRectF(at - QPointF(mark, mark), QSizeF(2 * mark, 2 * mark)));
    }
}

void CBezierPathObject::fitFrame(const QVector<Anchor> &anchors)
{
    if (m_open || anchors.isEmpty())
        return;
    QRectF bounds = pathOf(anchors, m_closed).boundingRect();
    if (m_anchors.size() == 1)
        bounds = QRectF(anchors.first().at, QSizeF(0, 0));
    const QSizeF size = bounds.size().expandedTo(QSizeF(1.0, 1.0));
    prepareGeometryChange();
    // The anchors passed in are page positions and already show any rotation or mirroring.
    // Resetting these leaves the path where it is and makes the frame upright.
    m_rotate = 0.0;
    m_mirror = m_flip = false;
    m_pos = bounds.topLeft();
    m_size = size;
    setClientRect(QRectF(QPointF(0, 0), size));
    m_design = QRectF(QPointF(0, 0), size);
    applyGeometry();
    // Comes last because it converts the page positions through the frame that the lines above
    // have just set up.
    setPageAnchors(anchors);
}

// Where anchors lie on top of each other the lowest index wins, and -1 means none is within reach.
// pathPress relies on index 0 being the first anchor to close the path.
int CBezierPathObject::anchorNear(QPointF page, double tolerance) const
{
    const QVector<Anchor> anchors = pageAnchors();
    for (int i = 0; i < anchors.size(); ++i)
        if (near(anchors.at(i).at, page, tolerance))
            return i;
    return -1;
}

// Tests the out handle before the in handle of each anchor. On failure index and isOut are left as
// they were.
bool CBezierPathObject::handleNear(QPointF page, double tolerance, int &index, bool &isOut) const
{
    const QVector<Anchor> anchors = pageAnchors();
    for (int i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors.at(i);
        if (a.out != a.at && near(a.out, page, tolerance)) {
            index = i;
            isOut = true;
            return true;
        }
        if (a.in != a.at && near(a.in, page, tolerance)) {
            index = i;
            isOut = false;
            return true;
        }
    }
    return false;
}

bool CBezierPathObject::segmentNear(QPointF page, double tolerance, int &segment, double &t) const
{
    const QVector<Anchor> a = pageAnchors();
    // A closed path has one more segment, from the last anchor back to the first. An empty open
    // path gives -1, so the loop does not run.
    const int segments = m_closed ? a.size() : a.size() - 1;
    // Starting at the tolerance rejects points that are too far away, and each hit then narrows
    // the limit to the nearest sample so far. The distance is to the samples, not to the curve
    // between them.
    double best = tolerance;
    bool found = false;
    for (int s = 0; s < segments; ++s) {
        const Anchor &from = a.at(s);
        // The remainder wraps the closing segment: with three anchors, segment 2 runs from anchor
        // 2 to anchor 0.
        const Anchor &to = a.at((s + 1) % a.size());
        for (int k = 1; k < kSegmentSamples; ++k) {
            const double at = double(k) / kSegmentSamples;
            const double d = QLineF(cubicAt(from.at, from.out, to.in, to.at, at), page).length();
            if (d <= best) {
                best = d;
                segment = s;
                t = at;
                found = true;
            }
        }
    }
    return found;
}

void CBezierPathObject::pathPress(QPointF pos, Qt::KeyboardModifiers, double tolerance)
{
    // Taken before the anchor is added, so that the undo step made on release leads back to the
    // path without it.
    m_before = getAllAttributes();
    m_pressPos = pos;
    m_dragged = false;
    // Two anchors are needed before the first can act as the closing point. The path is not closed
    // until pathRelease.
    if (m_anchors.size() >= 2 && anchorNear(pos, tolerance) == 0) {
        m_gesture = CloseOnFirst;
        return;
    }
    const QPointF p = toDesign(pos);
    // With both handles on the anchor, the segment between two such corners is straight. Dragging
    // before the release pulls the handles out.
    m_anchors.append({p, p, p});
    m_gesture = NewAnchor;
    m_index = m_anchors.size() - 1;
    prepareGeometryChange();
    update();
}

bool CBezierPathObject::pathEditPress(QPointF pos, Qt::KeyboardModifiers, double tolerance)
{
    if (m_open)
        return false;
    m_pressPos = pos;
    m_dragged = false;
    bool isOut = false;
    // The order decides what an overlap means: anchor, then handle, then segment, the same as in
    // cursorAt. Each test writes m_index, and segmentNear also stores the clicked parameter in m_t
    // for the split on release.
    if ((m_index = anchorNear(pos, tolerance)) >= 0)
        m_gesture = OnAnchor;
    else if (handleNear(pos, tolerance, m_index, isOut))
        m_gesture = isOut ? OnHandleOut : OnHandleIn;
    else if (segmentNear(pos, tolerance, m_index, m_t))
        m_gesture = OnSegment;
    else
        return false;
    m_before = getAllAttributes();
    return true;
}

void CBezierPathObject::pathMove(QPointF pos, Qt::KeyboardModifiers modifiers)
{
    if (m_gesture == None || m_index < 0 || m_index >= m_anchors.size())
        return;
    // After a press at (10, 10), a move to (11, 11) is about 1.4 away and ignored, while (13, 10)
    // starts a drag. From then on m_dragged stays set, so coming back near the start is still
    // followed.
    if (!m_dragged && QLineF(pos, m_pressPos).length() < kClickSlop)
        return;
    m_dragged = true;
    const bool split = modifiers & Qt::AltModifier;
    QVector<Anchor> anchors = pageAnchors();
    Anchor &a = anchors[m_index];
    switch (m_gesture) {
    case NewAnchor:
    case OnHandleOut:
        a.out = pos;
        // The other handle is mirrored through the anchor, which keeps the curve smooth: with the
        // anchor at (100, 100) and the pointer at (120, 110) it lands on (80, 90). Alt leaves it
        // alone, so the anchor can become a corner.
        if (!split)
            a.in = 2 * a.at - pos;
        break;
    case OnHandleIn:
        a.in = pos;
        if (!split)
            a.out = 2 * a.at - pos;
        break;
    case OnAnchor: {
        // Measured from the anchor, not from the press, so the anchor goes exactly to the pointer.
        // Both handles shift by the same amount and keep their shape around it.
        const QPointF delta = pos - a.at;
        a.at += delta;
        a.in += delta;
        a.out += delta;
        break;
    }
    // Pressing a segment or the closing anchor moves nothing, but m_dragged is already set, so a
    // dragged segment is not split on release.
    default:
        return;
    }
    setPageAnchors(anchors);
}

void CBezierPathObject::pathRelease(QPointF pos, Qt::KeyboardModifiers modifiers, bool recordStep)
{
    // Applies the final position first, which may also turn the press into a drag. It has to run
    // before m_gesture is reset, because pathMove does nothing without a gesture.
    pathMove(pos, modifiers);
    const Gesture gesture = m_gesture;
    m_gesture = None;
    // Read before m_open can change below, while the old mapping still holds.
    QVector<Anchor> anchors = pageAnchors();
    if (gesture == CloseOnFirst) {
        m_closed = true;
        m_open = false;
    } else if (gesture == OnAnchor && !m_dragged && anchors.size() > 2) {
        // A click without a drag deletes the anchor, but a path of two anchors keeps both.
        anchors.remove(m_index);
    } else if (gesture == OnSegment && !m_dragged) {
        // Split the segment where it was clicked; both halves keep the curve's shape.
        Anchor &from = anchors[m_index];
        Anchor &to = anchors[(m_index + 1) % anchors.size()];
        const double t = m_t;
        // Repeated interpolation at t (de Casteljau). On one axis, points 0, 10, 20, 30 at t = 0.5
        // give 5, 15, 25, then 10 and 20, then 15: the new anchor sits at 15 with handles 10 and
        // 20, and the outer handles become 5 and 25.
        const QPointF p01 = from.at + t * (from.out - from.at), p12 = from.out + t * (to.in - from.out),
                      p23 = to.in + t * (to.at - to.in);
        const QPointF p012 = p01 + t * (p12 - p01), p123 = p12 + t * (p23 - p12);
        const Anchor inserted{p012 + t * (p123 - p012), p012, p123};
        from.out = p01;
        to.in = p23;
        // Done after from and to have been written, since inserting may move the vector's storage
        // and leave those references dangling. On the closing segment the new anchor goes to the
        // end of the list.
        anchors.insert(m_index + 1, inserted);
    }
    if (m_open)
        setPageAnchors(anchors);
    else
        fitFrame(anchors);
    // Compared after the refit, so the step holds the final frame, and a click that changed
    // nothing leaves no step.
    if (recordStep && getAllAttributes() != m_before)
        undoStack()->push(new CAttrCmd(this, CAttrCmd::Attributes, m_before, getAllAttributes()));
}

void CBezierPathObject::endPath()
{
    if (!m_open)
        return;
    // Read before m_open is cleared, because afterwards the same stored values would be mapped
    // through the frame instead of being page positions.
    const QVector<Anchor> anchors = pageAnchors();
    m_open = false;
    fitFrame(anchors);
}

int CBezierPathObject::cursorAt(QPointF pos, Qt::KeyboardModifiers modifiers, double tolerance) const
{
    // A drag in progress decides the cursor before anything under the pointer does, and Alt is
    // read live, as in pathMove.
    if (m_dragged && (m_gesture == NewAnchor || m_gesture == OnHandleIn || m_gesture == OnHandleOut))
        return modifiers & Qt::AltModifier ? SplitHandles : DragHandles;
    if (modifiers & Qt::ControlModifier)
        return CtrlHeld;
    if (m_open)
        return m_anchors.size() >= 2 && anchorNear(pos, tolerance) == 0 ? OverFirstAnchor : OpenPath;
    int index = -1;
    double t = 0.0;
    bool isOut = false;
    if (anchorNear(pos, tolerance) >= 0)
        return OverAnchor;
    if (handleNear(pos, tolerance, index, isOut))
        return OverHandle;
    if (segmentNear(pos, tolerance, index, t))
        return OverSegment;
    return NoPath;
}

bool CBezierPathObject::getAllAttributes(QVariantMap &attributes)
{
    CMathObject::getAllAttributes(attributes);
    QVariantList anchors;
    for (const Anchor &a : pageAnchors())
        anchors.append(QVariant(QVariantList{a.at, a.in, a.out}));
    attributes.insert(kAnchorsKey, anchors);
    attributes.insert(kClosedKey, m_closed);
    return true;
}

bool CBezierPathObject::setAllAttributes(const QVariantMap &attributes, bool commit)
{
    QVariantMap rest = attributes;
    rest.remove(QStringLiteral("index"));
    rest.remove(QStringLiteral("shape_type"));
    // The base class goes first. The anchors are page positions, so they are converted through the
    // frame as it stands after its changes.
    bool applied = CMathObject::setAllAttributes(rest, commit);
    if (attributes.contains(kAnchorsKey)) {
        QVector<Anchor> anchors;
        for (const QVariant &v : attributes.value(kAnchorsKey).toList()) {
            const QVariantList a = v.toList();
            if (a.size() == 3)
                anchors.append({a.at(0).toPointF(), a.at(1).toPointF(), a.at(2).toPointF()});
        }
        // Set before fitFrame, which includes the closing curve in the bounds only when this flag
        // is true. Without the key the present state stays.
        m_closed = attributes.value(kClosedKey, m_closed).toBool();
        if (m_open)
            setPageAnchors(anchors);
        else
            fitFrame(anchors);
        applied = true;
    }
    return applied;
}

bool CBezierPathObject::SetAttribute(int code, QDataStream &stream, bool withUndo)
{
    if (code != ElementRecord::kStrokeCode && code != ElementRecord::kFillCode)
        return CMathObject::SetAttribute(code, stream, withUndo);
    QVariantMap record;
    if (!ElementRecord::read(stream, record))
        return false;
    QVariantMap changes;
    const QColor color = ElementRecord::color(record, code);
    if (code == ElementRecord::kStrokeCode) {
        if (color.isValid())
            changes.insert(QStringLiteral("pen_color"), color);
        // A negative width means that the record carries none, so the present width is kept.
        if (ElementRecord::strokeWidth(record) >= 0)
            changes.insert(QStringLiteral("pen_width"), ElementRecord::strokeWidth(record));
    } else if (color.isValid()) {
        // Choosing a fill colour also switches the filling on.
        changes.insert(QStringLiteral("fill_color"), color);
        changes.insert(QStringLiteral("is_fill_enable"), true);
    }
    // The state before the first preview is kept through the whole run. Previews in red and green
    // followed by a final blue give one undo step, from the original colour to blue.
    const QVariantMap before = m_beforePreview.isEmpty() ? getAllAttributes() : m_beforePreview;
    if (!ElementRecord::isFinal(record)) {
        m_beforePreview = before;
        setAllAttributes(changes, false);
        return true;
    }
    m_beforePreview.clear();
    setAllAttributes(changes, false);
    if (withUndo)
        undoStack()->push(new CAttrCmd(this, CAttrCmd::Attributes, before, getAllAttributes()));
    return true;
}

void CBezierPathObject::saveBody(QDataStream &stream) const
{
    CMathObject::saveBody(stream);
    QVector<QPointF> points;
    // Each anchor is written as three points in design space, in the order at, in, out, which
    // loadBody depends on.
    for (const Anchor &a : m_anchors)
        points << a.at << a.in << a.out;
    VectorStreams::writePoints(stream, points);
    stream << m_closed;
}

bool CBezierPathObject::loadBody(QDataStream &stream)
{
    QVector<QPointF> points;
    if (!CMathObject::loadBody(stream) || !VectorStreams::readPoints(stream, points) || points.size() % 3 != 0)
        return false;
    bool closed = false;
    stream >> closed;
    if (stream.status() != QDataStream::Ok)
        return false;
    // The anchors are replaced only once everything has been read, so a broken stream leaves them
    // as they were.
    m_anchors.clear();
    for (int i = 0; i < points.size(); i += 3)
        m_anchors.append({points.at(i), points.at(i + 1), points.at(i + 2)});
    m_closed = closed;
    // The open state is not stored, and a loaded path counts as finished.
    m_open = false;
    return true;
}
