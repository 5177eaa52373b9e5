/*
 * Implements a free-hand pen stroke as a graphics item, from live mouse input to drawing,
 * resizing, storage and playback. Mouse events and the input codes of SetSpecialProperty() share
 * inputPress(), inputMove() and inputRelease(), which average the raw input and hand it to
 * addTrackingPoint(); that keeps the base class's integer points, the polyline and the Bezier
 * control list in step. rebuildFromPoints() derives the client rectangle and smooth path from
 * them, and finishGeometry() takes the reference copy that setSize() scales. Until creation is
 * finished the polyline and a provisional tail are drawn, afterwards the smooth path where there
 * is one.
 */
#include "CVdScribbleObj.h"

#include "CJsonUtil.h"
#include "CObjAction.h"
#include "CStrokeSmoother.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ScribbleHelpers.h"
#include "StrokeGeometry.h"

#include <QDataStream>
#include <QGraphicsSceneMouseEvent>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

namespace {

const char kPointTag[] = "pt list";
const char kCrossTag[] = "pt list removed cross point";
constexpr double kSmoothingFactor = 0.7;
constexpr int kLargeBoundsAfter = 100;
// Shorter live strokes are simply drawn whole.
constexpr int kIndexedAfter = 64;
// How far (pixels) a stroke's live tail may be drawn from the points it passes.
constexpr double kTailStep = 0.5;

// Distance from p to the segment of the live tail's chord.
double offTailChord(const QLineF &chord, QPointF p)
{
    // Projects p onto the chord and clamps the result to its ends. For the chord (0,0)-(10,0), p =
    // (4,3) gives t = 0.4 and distance 3, while p = (13,4) gives t = 1.3, clamped to 1, and
    // distance 5 from the end point. A chord of zero length would divide by zero, so t is then 0
    // and the distance is taken to p1.
    const QPointF d = chord.p2() - chord.p1();
    const double squared = d.x() * d.x() + d.y() * d.y();
    const QPointF e = p - chord.p1();
    const double t = squared == 0.0 ? 0.0 : qBound(0.0, (e.x() * d.x() + e.y() * d.y()) / squared, 1.0);
    return QLineF(chord.p1() + d * t, p).length();
}

// A stored QPoint is two qint32.
constexpr qint64 kPointBytes = 8;

// Never more points than the bytes left hold; the points read before an error stay.
bool readPointList(QDataStream &stream, QVector<QPoint> &points)
{
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0)
        return false;
    // The stored count is capped by the bytes present, so a damaged count cannot drive a huge
    // loop: with a count of 1000 and 80 bytes left, 10 points are read and the result is false
    // because 10 is not 1000.
    const qint32 readable = qint32(qMin<qint64>(count, ScribbleHelpers::bytesLeft(stream) / kPointBytes));
    for (qint32 i = 0; i < readable; ++i) {
        QPoint p;
        stream >> p;
        if (stream.status() != QDataStream::Ok)
            return false;
        points.append(p);
    }
    return readable == count;
}

} // namespace

// The base class gets neither parent nor page; the page is attached afterwards through
// setBelongPage(). The default pen goes straight into m_pen, so the border margin and handle work
// of setMyPen() does not run here.
CVdScribbleObj::CVdScribbleObj(int, bool, QGraphicsItem *, IVdPage *page)
    : CBaseObject(kType, false, nullptr, nullptr), m_smoother(std::make_unique<CStrokeSmoother>(kSmoothingFactor))
{
    setBelongPage(page);
    QPen pen(QColor(10, 10, 10, 255), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    m_pen = pen;
    for (int code : {2050, 2051})
        codeList().remove(code);
    // The exposed rectangle lets a repaint of the newest segment skip the rest of the line.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

// Defined here because the header only forward-declares CStrokeSmoother, and unique_ptr needs the
// complete type to delete it.
CVdScribbleObj::~CVdScribbleObj() = default;

double CVdScribbleObj::halfPen() const { return getMyPen().widthF() / 2.0; }

// Reports the last averaged and truncated point, not the raw pointer position. Callers must check
// the result, since (-1,-1) can also be a real point of a stroke.
bool CVdScribbleObj::getLastInputPoint(QPointF &point) const
{
    if (m_strokePoints.isEmpty()) {
        point = QPointF(-1, -1);
        return false;
    }
    point = m_strokePoints.last();
    return true;
}

// Empties all the lists that addTrackingPoint() fills, so that a replay starts from nothing.
// Resetting m_finishAppended lets buildSmoothPath() close the new control list again.
// m_smoothPath, m_input and the reference points are left as they are; setSize() relies on the
// last of these while it refills the stroke.
void CVdScribbleObj::clearStroke()
{
    clearTrackingPoints();
    m_outline.clear();
    m_liveIndex.clear();
    m_strokePoints.clear();
    m_controlList.clear();
    m_finishAppended = false;
}

// The order of the three fields must match the reads in DoPlaybackActionEx(), which takes action
// code 50 back.
void CVdScribbleObj::recordPoint(QPointF p, bool pressed, bool released)
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    stream << p << pressed << released;
    RecordAction(50, record);
}

void CVdScribbleObj::inputPress()
{
    if (isCreateFinished())
        return;
    // A stroke starts at the item's own origin, so the press needs no position; later input is
    // made relative to getPos() and therefore to this point.
    m_input.clear();
    m_input.append(QPointF(0, 0));
    const QPointF s = StrokeGeometry::smoothedInputPoint(m_input);
    addTrackingPoint(int(s.x()), int(s.y()));
    recordPoint(s, true, false);
}

void CVdScribbleObj::inputMove(QPointF scenePos)
{
    if (isCreateFinished())
        return;
    const QPointF p = scenePos - getPos();
    m_input.append(QPointF(float(p.x()), float(p.y())));
    const QPointF s = StrokeGeometry::smoothedInputPoint(m_input);
    addTrackingPoint(int(s.x()), int(s.y()));
    recordPoint(s, false, false);
}

void CVdScribbleObj::inputRelease(QPointF scenePos)
{
    if (isCreateFinished())
        return;
    const QPointF p = scenePos - getPos();
    m_input.append(QPointF(float(p.x()), float(p.y())));
    // The average lags behind the pointer, so the release adds the points that releaseTail()
    // yields for the rest of the input. They must be added before onCreateFinished(), which builds
    // the final geometry from the points present.
    for (const QPointF &t : StrokeGeometry::releaseTail(m_input)) {
        addTrackingPoint(int(t.x()), int(t.y()));
        recordPoint(t, false, true);
    }
    onCreateFinished(true);
    update(boundingRect());
}

bool CVdScribbleObj::addTrackingPoint(int x, int y)
{
    // An empty base list means a new stroke is starting, so a polyline or index left from an
    // earlier one must not be continued.
    if (trackingPoints().isEmpty()) {
        m_outline.clear();
        m_liveIndex.clear();
    }
    // A point the base class refuses goes into none of the other lists, otherwise they would no
    // longer match the tracking points.
    if (!CBaseObject::addTrackingPoint(x, y))
        return false;
    m_outline.append(QPointF(x, y));
    appendSmoothPoint(x, y);
    return true;
}

void CVdScribbleObj::appendSmoothPoint(int x, int y)
{
    const QPointF p(x, y);
    m_strokePoints.append(p);
    if (!m_smoothingOn)
        return;
    CStrokeSmoother::Segment segment;
    const int n = m_strokePoints.size();
    // The first point opens the control list, the second adds nothing, and the third starts the
    // smoother with the first two before asking for a segment. Each successful segment adds two
    // controls and an end, so the list holds 1 + 3k entries, the layout that buildSmoothPath() and
    // regenMotionPath() step through.
    if (n == 1) {
        m_controlList.append(p);
    } else if (n == 3) {
        if (m_smoother->begin(m_strokePoints.at(0), m_strokePoints.at(1)) == StrokeGeometry::kSuccess
            && m_smoother->next(p, segment) == StrokeGeometry::kSuccess)
            m_controlList << segment.control1 << segment.control2 << segment.end;
    } else if (n > 3) {
        if (m_smoother->next(p, segment) == StrokeGeometry::kSuccess)
            m_controlList << segment.control1 << segment.control2 << segment.end;
    }
}

void CVdScribbleObj::buildSmoothPath()
{
    if (m_strokePoints.size() <= 3) {
        // A path left from more points would be drawn in place of this polyline.
        m_smoothPath = QPainterPath();
        return;
    }
    // The closing segment is added once per point list, however often the path is rebuilt.
    CStrokeSmoother::Segment segment;
    if (!m_finishAppended && m_smoother->finish(segment) == StrokeGeometry::kSuccess) {
        m_controlList << segment.control1 << segment.control2 << segment.end;
        m_finishAppended = true;
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(m_controlList.first());
    // Takes three entries per curve after the start point. With 7 entries, i = 1 uses entries 1 to
    // 3 and i = 4 uses 4 to 6; at i = 7 the loop ends, so an incomplete triple would not be read.
    for (int i = 1; i + 2 < m_controlList.size(); i += 3)
        path.cubicTo(m_controlList.at(i), m_controlList.at(i + 1), m_controlList.at(i + 2));
    m_smoothPath = path;
}

// Brings the client rectangle and smooth path in line with the current points. The rectangle is at
// least 1 by 1 before the pen is added, so a dot or a straight horizontal line still has an area.
void CVdScribbleObj::rebuildFromPoints()
{
    QRectF r = m_outline.boundingRect();
    if (r.width() <= 0)
        r.setWidth(1);
    if (r.height() <= 0)
        r.setHeight(1);
    const int x = int(r.x());
    const int y = int(r.y());
    const double half = halfPen();
    if (x == 0 && y == 0) {
        setClientRectAndSize(r.adjusted(-half, -half, half, half));
        buildSmoothPath();
        return;
    }
    // A finished stroke keeps its position and the top left of its client rectangle; only the size
    // follows the points. Shifting the item here would make it jump during a resize.
    if (isCreateFinished()) {
        setClientRectAndSize(QRectF(getClientRect().topLeft(), r.size() + QSizeF(2 * half, 2 * half)));
        buildSmoothPath();
        return;
    }
    // Moves the item to the top left of the stroke and shifts the points back by the same amount,
    // so the line stays put on the page. With bounds starting at (-12,7), the position moves by
    // (-12,7) and the point (-12,7) becomes (0,0). The polyline is copied first because
    // clearStroke() empties it.
    const QPolygonF old = m_outline;
    CBaseObject::setPos(getPos() + QPointF(x, y), false);
    clearStroke();
    // Playback subtracts this shift, since the recorded points date from before the item was
    // moved.
    m_originX = x;
    m_originY = y;
    for (const QPointF &q : old)
        addTrackingPoint(int(q.x() - x), int(q.y() - y));
    buildSmoothPath();
    QRectF bounds = ScribbleHelpers::pointListToPolygon(trackingPoints()).boundingRect();
    bounds.setWidth(qMax(1.0, bounds.width()));
    bounds.setHeight(qMax(1.0, bounds.height()));
    setClientRectAndSize(bounds.adjusted(-half, -half, half, half));
}

// The reference size and points must be taken together and after the client rectangle is set,
// because setSize() derives its scale factors from the one and applies them to the other.
void CVdScribbleObj::finishGeometry()
{
    updateAfterObjRectChanged(this, true);
    m_referenceSize = getClientRect().size();
    m_referencePoints = ScribbleHelpers::toPointF(trackingPoints());
}

void CVdScribbleObj::addPointList(const QVector<QPoint> &points, bool finish)
{
    // A finished stroke takes no more points, and a list of one point or none is ignored
    // altogether.
    if (isCreateFinished() || points.size() <= 1)
        return;
    for (const QPoint &p : points)
        addTrackingPoint(p.x(), p.y());
    rebuildFromPoints();
    finishGeometry();
    CBaseObject::onCreateFinished(finish);
}

void CVdScribbleObj::setDotRestrictions(bool dot)
{
    // Works both ways: addLoadedPoints() calls it with false to restore the handles and codes once
    // an object first finished as a dot has received its points.
    for (int handle : {2, 10, 20, 26, 21, 27, 25, 24, 22})
        setHandlesDisable(handle, dot);
    for (int code : {2100, 2003}) {
        if (dot)
            codeList().remove(code);
        else
            codeList().insert(code);
    }
}

void CVdScribbleObj::onCreateFinished(bool byUser)
{
    // Tested before the early return, so a stroke of one point or none gets its restrictions even
    // when creation is already finished.
    if (trackingPoints().size() <= 1)
        setDotRestrictions(true);
    if (isCreateFinished())
        return;
    // The geometry must be rebuilt while the stroke still counts as unfinished, because
    // rebuildFromPoints() no longer moves the item to its top left once it is finished.
    rebuildFromPoints();
    finishGeometry();
    CBaseObject::onCreateFinished(byUser);
}

bool CVdScribbleObj::canDo(int op) const
{
    switch (op) {
    case CObjAction::OP_RESIZE:
    case CObjAction::OP_RESIZE_WIDTH:
    case CObjAction::OP_RESIZE_HEIGHT:
    case CObjAction::OP_POINT_EDIT:
        return m_trackingPoints.size() > 1;
    case CObjAction::OP_TEXT_EDIT:
        return false;
    case CObjAction::OP_COPY:
    case CObjAction::OP_DELETE:
    case CObjAction::OP_LOCK:
    case CObjAction::OP_PLAYBACK_RECORD:
        return true;
    case CObjAction::OP_CONVERT_TO_IMAGE: {
        const int sub = GetSubType();
        return sub != 101 && sub != 103 && sub != 108;
    }
    default:
        return CBaseObject::canDo(op);
    }
}

void CVdScribbleObj::setMyPen(const QPen &pen, bool withUndo)
{
    CBaseObject::setMyPen(pen, withUndo);
    // The margin is the truncated half width: a pen of width 5 gives 2, while halfPen() gives 2.5.
    const int h = int(float(pen.widthF() * 0.5));
    setBorderMargin(h, h);
    recalHandlePosData();
}

void CVdScribbleObj::destroy() { CBaseObject::destroy(); }

// Scales the reference points rather than the current ones, so rounding to whole pixels does not
// build up over repeated resizes. With a reference size of 100 by 50 and a new size of 200 by 50,
// fx is 2 and fy is 1, and the point (30,20) becomes (60,20). Strokes without at least two
// reference points are left unchanged.
void CVdScribbleObj::setSize(QSizeF size, bool withUndo, bool)
{
    if (m_referencePoints.size() < 2 || m_referenceSize.width() <= 0 || m_referenceSize.height() <= 0)
        return;
    const double fx = size.width() / m_referenceSize.width();
    const double fy = size.height() / m_referenceSize.height();
    clearStroke();
    for (const QPointF &q : qAsConst(m_referencePoints))
        addTrackingPoint(int(fx * q.x()), int(fy * q.y()));
    rebuildFromPoints();
    // The rebuilt rectangle includes the pen and the minimum extent, so it can exceed the
    // requested size; the base class gets the larger value in each direction.
    const QSizeF raised(qMax(size.width(), getClientRect().width()), qMax(size.height(), getClientRect().height()));
    CBaseObject::setSize(raised, withUndo, true);
}

void CVdScribbleObj::writePoints(QDataStream &stream) const
{
    const QVector<QPoint> &points = m_trackingPoints;
    // Streaming a C string writes its length, counting the terminating zero, and then its bytes.
    // The loaders skip that many bytes without comparing the text, so the tag's length may change
    // but its place before the count may not.
    stream << kPointTag << qint32(points.size());
    for (const QPoint &p : points)
        stream << QPointF(p);
}

bool CVdScribbleObj::SavePropertyForPlayback(QDataStream &stream)
{
    SaveBaseData(stream);
    writePoints(stream);
    return stream.status() == QDataStream::Ok;
}

bool CVdScribbleObj::LoadPropertyForPlayback(QDataStream &stream)
{
    // A failed base load does not stop the points from being read; it only makes the final answer
    // false. The stroke is emptied before the tag is checked, so a bad tag leaves no old points
    // behind.
    const bool answer = LoadBaseData(stream);
    clearStroke();
    quint32 tagLength = 0;
    stream >> tagLength;
    if (stream.status() != QDataStream::Ok || qint64(tagLength) > ScribbleHelpers::bytesLeft(stream))
        return false;
    stream.skipRawData(int(tagLength));
    QVector<QPointF> points;
    const bool complete = ScribbleHelpers::readPoints(stream, points);
    for (const QPointF &p : qAsConst(points))
        addTrackingPoint(int(p.x()), int(p.y()));
    rebuildFromPoints();
    return answer && complete;
}

bool CVdScribbleObj::isSupportProperty(int code) const
{
    // The range test depends on the numeric order of the two codes in EngineCodes.h.
    if ((code >= SpecialProperty::StrokeAddPointsFinishing && code <= SpecialProperty::StrokeAddPoints)
        || code == SpecialProperty::StrokeKeptRect)
        return true;
    return CBaseObject::isSupportProperty(code);
}

bool CVdScribbleObj::GetSpecialProperty(int code, QDataStream &stream)
{
    switch (code) {
    case SpecialProperty::StrokeReady:
        return true;
    case SpecialProperty::StrokePointList:
        writePoints(stream);
        return true;
    case SpecialProperty::StrokePointsWithoutCrossLoop: {
        const QVector<QPointF> points = ScribbleHelpers::toPointF(m_trackingPoints);
        stream << kCrossTag;
        QPointF cross;
        int k = 0;
        int i = 0;
        if (StrokeGeometry::findCrossPoint(points, cross, k, i)) {
            // Writes only the loop, starting and ending at the crossing. With k = 3 and i = 7
            // these are points 4 to 7 plus the crossing twice, 6 in all, which is 7 - 3 + 2.
            // Positions are in scene coordinates here, whereas StrokePointList writes item
            // coordinates.
            stream << qint32(i - k + 2) << mapToScene(cross);
            for (int j = k + 1; j <= i; ++j)
                stream << mapToScene(points.at(j));
            stream << mapToScene(cross);
        } else {
            stream << qint32(points.size());
            for (const QPointF &p : points)
                stream << mapToScene(p);
        }
        return true;
    }
    case SpecialProperty::PlaybackPending:
        if (stream.device())
            stream.device()->reset();
        stream << false;
        return true;
    default:
        return CBaseObject::GetSpecialProperty(code, stream);
    }
}

bool CVdScribbleObj::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    switch (code) {
    case SpecialProperty::StrokeAddPointsFinishing:
    case SpecialProperty::StrokeAddPoints: {
        QVector<QPoint> points;
        readPointList(stream, points);
        addPointList(points, code == SpecialProperty::StrokeAddPointsFinishing);
        return true;
    }
    case SpecialProperty::StrokeNothing:
        return true;
    case SpecialProperty::StrokeInputPress: {
        // The position is read only to consume it, as inputPress() starts at the item's origin.
        QPointF ignored;
        stream >> ignored;
        inputPress();
        return true;
    }
    case SpecialProperty::StrokeInputMove:
    case SpecialProperty::StrokeInputRelease: {
        QPointF p;
        stream >> p;
        if (stream.status() != QDataStream::Ok)
            return false; // nothing was read, so nothing was done
        if (code == SpecialProperty::StrokeInputMove) {
            inputMove(p);
            updateEx(QRectF());
        } else {
            inputRelease(p);
        }
        return true;
    }
    case SpecialProperty::StrokeKeptRect: {
        QRect rect;
        stream >> rect;
        if (stream.status() == QDataStream::Ok)
            m_keptRect = rect;
        return true;
    }
    case SpecialProperty::ScribbleSubType: {
        qint32 subType = 0;
        stream >> subType;
        // Negative values are stored as subtype 100.
        if (stream.status() == QDataStream::Ok)
            setScribbleSubType(subType < 0 ? 100 : subType);
        return false;
    }
    case SpecialProperty::StrokeOutlineContains: {
        QPointF p;
        stream >> p;
        const QPointF itemPos = mapFromScene(p);
        // The same stream carries question and answer: it is rewound so that the bool overwrites
        // the point, and its status is reset because a failed read would otherwise block the
        // write.
        if (stream.device())
            stream.device()->reset();
        stream.resetStatus();
        stream << m_outline.containsPoint(itemPos, Qt::WindingFill);
        return true;
    }
    default:
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    }
}

bool CVdScribbleObj::DoPlaybackActionEx(int code, QDataStream &stream)
{
    if (code != 50)
        return false;
    m_playbackRunning = true;
    QPointF p;
    bool pressed = false;
    bool released = false;
    stream >> p >> pressed >> released;
    if (stream.status() != QDataStream::Ok) {
        m_playbackRunning = false;
        return false;
    }
    // A press restarts the stroke. With creation marked unfinished, drawStroke() shows the growing
    // polyline; the released flag switches it back to m_smoothPath, which clearStroke() has kept.
    if (pressed) {
        clearStroke();
        m_createFinished = false;
        setVisible(true, false);
        updateEx(QRectF());
    }
    addTrackingPoint(int(p.x() - int(m_originX)), int(p.y() - int(m_originY)));
    if (released) {
        m_createFinished = true;
        m_playbackRunning = false;
    }
    updateEx(QRectF());
    return true;
}

QRectF CVdScribbleObj::boundingRect() const
{
    const double half = halfPen();
    return CBaseObject::boundingRect().adjusted(-half, -half, half, half);
}

QPainterPath CVdScribbleObj::shape() const
{
    QPainterPath path;
    // With winding fill the rectangle and the base shape add up; the default odd-even rule could
    // cut holes where they overlap.
    path.setFillRule(Qt::WindingFill);
    const double half = halfPen();
    path.addRect(getClientRect().adjusted(-half, -half, half, half));
    path.addPath(shape_base());
    return path;
}

void CVdScribbleObj::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    CBaseObject::drawContent(painter, option, widget);
    drawStroke(painter, option ? option->exposedRect : QRectF());
}

void CVdScribbleObj::paintContent(QPainter *painter)
{
    painter->save();
    // No exposed rectangle is passed, so drawLiveNear() declines and the line is drawn whole.
    drawStroke(painter);
    painter->restore();
}

void CVdScribbleObj::drawStroke(QPainter *painter, const QRectF &exposed)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QPen pen = getMyPen();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QVector<QPoint> &points = m_trackingPoints;
    if (points.isEmpty())
        return;
    // A polyline needs two points, so a single one is drawn as a dot with the pen's width.
    // Unfinished strokes, and finished ones whose smooth path is empty, use the polyline.
    if (points.size() == 1)
        painter->drawPoint(points.first());
    else if (!m_smoothPath.isEmpty() && isCreateFinished())
        painter->drawPath(m_smoothPath);
    else if (!drawLiveNear(painter, pen, exposed))
        painter->drawPolyline(m_outline);
    if (!isCreateFinished() && m_tail.size() > 1)
        painter->drawPolyline(m_tail);
}

QPolygonF CVdScribbleObj::liveTail() const
{
    if (isCreateFinished() || m_outline.isEmpty() || m_input.size() < 2)
        return {};
    QPolygonF all;
    // Starts at the last drawn point so that the tail joins the line without a gap.
    all << m_outline.last();
    for (const QPointF &t : StrokeGeometry::releaseTail(m_input))
        all << t;
    // The release's points lie close and nearly in line: a join at every one would cost
    // the stroker more than the rest of the move's repaint. Those within kTailStep of the
    // line through their neighbours kept are left out.
    QPolygonF tail;
    tail << all.first();
    int from = 0;
    // From each point kept, tries the farthest one first and takes the first chord that all points
    // between lie close to. For (0,0), (1,0.2), (2,0), (2,5), the chord to (2,5) misses the second
    // point by about 0.85; the chord to (2,0) misses it by 0.2, so (2,0) is kept and then (2,5).
    // The direct neighbour is accepted untested, which guarantees progress.
    while (from < all.size() - 1) {
        int to = all.size() - 1;
        for (; to > from + 1; --to) {
            const QLineF chord(all.at(from), all.at(to));
            bool straight = true;
            for (int i = from + 1; i < to && straight; ++i)
                straight = offTailChord(chord, all.at(i)) < kTailStep;
            if (straight)
                break;
        }
        tail << all.at(to);
        from = to;
    }
    return tail;
}

bool CVdScribbleObj::drawLiveNear(QPainter *painter, const QPen &pen, const QRectF &exposed)
{
    // A full repaint (the exposed rectangle covers the item) draws the whole line as it always did.
    if (isCreateFinished() || m_outline.size() <= kIndexedAfter || exposed.isEmpty() || pen.isCosmetic()
        || exposed.contains(boundingRect()))
        return false;
    // Round and bevel joins and all caps stay within the pen's width of the line, miter
    // joins within the width times the miter limit; two pixels more for antialiasing.
    const bool mitre = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
    // A round-joined pen of width 5 gives 5 + 2 = 7; a miter join with limit 2 gives 5 * 2 + 2 =
    // 12. A cosmetic pen is excluded above because its width does not scale with item coordinates.
    const double margin = pen.widthF() * (mitre ? qMax(1.0, pen.miterLimit()) : 1.0) + 2.0;
    // The index must take in the newest points before it is queried, or the segment just added
    // could be missing from the repaint.
    m_liveIndex.update(m_outline);
    QPainterPath near;
    if (!m_liveIndex.pathNear(m_outline, exposed, margin, near))
        return false;
    painter->drawPath(near);
    return true;
}

void CVdScribbleObj::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (isCreateFinished()) {
        CBaseObject::mousePressEvent(event);
        return;
    }
    event->accept();
    m_liveBounds = QRectF(event->scenePos() - scenePos(), QSizeF(20, 20));
    m_tail.clear();
    m_tailArea = QRectF();
    inputPress();
}

void CVdScribbleObj::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (isCreateFinished()) {
        CBaseObject::mouseMoveEvent(event);
        return;
    }
    // Comes first because the bounds, the repainted segment and the tail below all depend on the
    // new point.
    inputMove(event->scenePos());
    bool changed = false;
    // From 101 points on, the bounds are fixed at ten times the framework's sizes in each
    // direction and stop following the pointer. For 1920 and 1080 that is (-19200,-10800) to
    // (19200,10800). Later moves then repaint just the newest segment and the tail instead of the
    // whole item.
    if (!m_largeBounds && m_trackingPoints.size() > kLargeBoundsAfter) {
        int a = 0;
        int b = 0;
        if (IFramework *framework = GetFramework())
            framework->getSizeInts(a, b);
        const QRectF large(QPointF(-10.0 * a, -10.0 * b), QPointF(10.0 * a, 10.0 * b));
        setCreationBounds(large);
        m_liveBounds = large;
        m_largeBounds = true;
        changed = true;
    }
    if (!m_largeBounds) {
        const QPointF p = event->scenePos() - getPos();
        const QRectF before = m_liveBounds;
        m_liveBounds.setLeft(qMin(m_liveBounds.left(), p.x()));
        m_liveBounds.setTop(qMin(m_liveBounds.top(), p.y()));
        m_liveBounds.setRight(qMax(m_liveBounds.right(), p.x()));
        m_liveBounds.setBottom(qMax(m_liveBounds.bottom(), p.y()));
        changed = changed || m_liveBounds != before;
    }
    const double half = halfPen();
    setClientRectAndSize(m_liveBounds.adjusted(-half, -half, half, half));
    if (changed) {
        updateAfterObjRectChanged(this, false);
        update();
    } else if (m_outline.size() >= 2) {
        const double margin = half + 10;
        const QRectF segment = QRectF(m_outline.at(m_outline.size() - 2), m_outline.last()).normalized();
        update(segment.adjusted(-margin, -margin, margin, margin));
    }
    const double tailMargin = half + 10;
    m_tail = liveTail();
    const QRectF tailArea = m_tail.boundingRect().adjusted(-tailMargin, -tailMargin, tailMargin, tailMargin);
    // The old tail's area is included so that the previous tail is erased as well as the new one
    // drawn.
    update(m_tailArea.isNull() ? tailArea : m_tailArea.united(tailArea));
    m_tailArea = tailArea;
}

void CVdScribbleObj::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!isCreateFinished())
        inputRelease(event->scenePos());
    else
        CBaseObject::mouseReleaseEvent(event);
    const QStringList followers = motionFollowers();
    if (followers.isEmpty())
        return;
    // The path must be renewed before the followers are told to refresh. Keys that the page does
    // not know are passed over.
    regenMotionPath();
    IVdPage *page = GetPage();
    for (const QString &key : followers)
        if (CVDRootObject *follower = page ? page->objectByKey(key) : nullptr)
            follower->execCommand(QStringLiteral("motionFreshPath"), QVariantList{getObjectGUID()});
}

void CVdScribbleObj::mouseDoubleClickEvent_root(QGraphicsSceneMouseEvent *event)
{
    CBaseObject::mouseDoubleClickEvent(event);
}

void CVdScribbleObj::mousePressEvent_root(QGraphicsSceneMouseEvent *event) { mousePressEvent(event); }
void CVdScribbleObj::mouseMoveEvent_root(QGraphicsSceneMouseEvent *event) { mouseMoveEvent(event); }
void CVdScribbleObj::mouseReleaseEvent_root(QGraphicsSceneMouseEvent *event) { mouseReleaseEvent(event); }
bool CVdScribbleObj::contains_root(const QPointF &point) const { return CBaseObject::contains(point); }

bool CVdScribbleObj::save(QDataStream &stream)
{
    // The order of base data, subtype, tag and points must match load(). Playback data has no
    // subtype, so the two formats are not interchangeable.
    SaveBaseData(stream);
    stream << qint32(GetSubType());
    writePoints(stream);
    return true;
}

void CVdScribbleObj::addLoadedPoints(const QVector<QPointF> &points)
{
    clearStroke();
    for (const QPointF &p : points)
        addTrackingPoint(int(p.x()), int(p.y()));
    // The factory finishes an object read from JSON before its points arrive.
    if (trackingPoints().size() > 1)
        setDotRestrictions(false);
    rebuildFromPoints();
    finishGeometry();
    // Calls the base version because the geometry has just been built; this class's own
    // onCreateFinished() would build it a second time for an unfinished stroke.
    CBaseObject::onCreateFinished(false);
    // Without followers the path is left to getMotionPath(), which builds it on demand.
    if (m_motionPathFlag && !motionFollowers().isEmpty())
        regenMotionPath();
}

bool CVdScribbleObj::load(QDataStream &stream)
{
    if (!LoadBaseData(stream))
        return false;
    qint32 subType = 0;
    stream >> subType;
    if (stream.status() != QDataStream::Ok)
        return false;
    setScribbleSubType(subType);
    quint32 tagLength = 0;
    stream >> tagLength;
    if (stream.status() != QDataStream::Ok || qint64(tagLength) > ScribbleHelpers::bytesLeft(stream))
        return false;
    stream.skipRawData(int(tagLength));
    QVector<QPointF> points;
    const bool complete = ScribbleHelpers::readPoints(stream, points);
    // Points read before an error are still taken over, although the result is then false.
    addLoadedPoints(points);
    return complete;
}

bool CVdScribbleObj::saveJson(QJsonObject &json)
{
    SaveJsonBaseData(json, this);
    json.insert(QStringLiteral("SubType"), GetSubType());
    json.insert(QStringLiteral("Pt_Count"), m_trackingPoints.size());
    QJsonArray list;
    for (const QPoint &p : qAsConst(m_trackingPoints))
        list.append(GetJsonUtil()->variantToJson(QVariant(QPointF(p))));
    json.insert(QStringLiteral("Pt_List"), list);
    return true;
}

bool CVdScribbleObj::loadJson(QJsonObject &json)
{
    if (!LoadJsonBaseData(json, this))
        return false;
    setScribbleSubType(json.value(QStringLiteral("SubType")).toInt());
    const int count = json.value(QStringLiteral("Pt_Count")).toInt();
    const QJsonArray list = json.value(QStringLiteral("Pt_List")).toArray();
    QVector<QPointF> points;
    // Reads the smaller of the stated count and the list's length: a count of 5 with 3 entries
    // gives 3 points, and a missing count gives none.
    for (int i = 0; i < count && i < list.size(); ++i) {
        const QVariant v = GetJsonUtil()->jsonToVariant(list.at(i).toObject());
        points.append(v.userType() == QMetaType::QPointF ? v.toPointF() : v.value<QPointF>());
    }
    // Checked before addLoadedPoints() clears the stroke, so a refused list leaves the existing
    // points in place. The base data and subtype have been set by then.
    if (!ScribbleHelpers::pointsInRange(points))
        return false;
    addLoadedPoints(points);
    return true;
}

QPainterPath CVdScribbleObj::getMotionPath()
{
    // Builds the path on first use and returns the stored one afterwards. A stroke without control
    // points still yields an empty path.
    if (motionPath().isEmpty())
        regenMotionPath();
    return motionPath();
}

void CVdScribbleObj::regenMotionPath()
{
    if (m_controlList.isEmpty())
        return;
    // The item's scene transform already holds its mirror and flip.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(mapToScene(m_controlList.first()));
    for (int i = 1; i + 2 < m_controlList.size(); i += 3)
        path.cubicTo(mapToScene(m_controlList.at(i)), mapToScene(m_controlList.at(i + 1)),
                     mapToScene(m_controlList.at(i + 2)));
    setMotionPath(path);
}

void CVdScribbleObj::regenRegionShape(QGraphicsItem *item)
{
    m_regionPath = QPainterPath();
    m_regionPath.setFillRule(Qt::WindingFill);
    const int penWidth = int(getMyPen().widthF());
    if (m_trackingPoints.size() > 1) {
        QPainterPathStroker stroker;
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // Widens the region by 5 on each side of the line, so a pen of 5 gives a band of 15. A dot
        // gets a circle instead, with radius 5 / 2 + 5 = 7 in integer arithmetic.
        stroker.setWidth(getMyPen().widthF() + 10);
        m_regionPath.addPath(stroker.createStroke(m_smoothPath));
    } else {
        const int radius = penWidth / 2 + 5;
        m_regionPath.addEllipse(QPointF(0, 0), radius, radius);
    }
    CBaseObject::regenRegionShape(item);
}
