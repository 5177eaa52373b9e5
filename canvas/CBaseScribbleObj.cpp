/*
 * Turns a mouse drag into a stroke and keeps it drawable, resizable and storable. Press, move and
 * release feed points through addTrackingPoint(), which passes them to the base, the outline
 * polygon and, once there is one, the stamp placer. The release then runs rebuildFromPoints(),
 * which shifts the points to the item's corner and fits the frame, and finishGeometry(), which
 * keeps the copy that setSize() scales from. Loading takes the same two steps, while a transient
 * stroke skips them at release. Stamp images must be set before the rebuild, because their size
 * enters the frame.
 */
#include "CBaseScribbleObj.h"

#include "CJsonUtil.h"
#include "CStampPlacer.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "ObjectImageIo.h"
#include "ScribbleHelpers.h"

#include <QDataStream>
#include <QGraphicsSceneMouseEvent>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPathStroker>

namespace {

// Streamed with its length and terminating zero, so the length in front of it is 8. load() skips
// the tag by that length and does not compare the text.
const char kPointTag[] = "pt list";
constexpr int kMinRepaintMargin = 30;

} // namespace

CBaseScribbleObj::CBaseScribbleObj(int, bool, QGraphicsItem *parent, IVdPage *page)
    : CBaseObject(kType, false, parent, page)
{
    setSubType(ToolCode::PolylinePen);
    if (IFramework *framework = GetFramework()) {
        int a = 0;
        int b = 0;
        framework->getSizeInts(a, b);
        // The bounds reach ten times each value to both sides of the origin: 100 and 50 give -1000
        // to 1000 across and -500 to 500 down.
        setCreationBounds(QRectF(QPointF(-10.0 * a, -10.0 * b), QPointF(10.0 * a, 10.0 * b)));
    }
    for (int code : {2001, 2002, 2003})
        codeList().remove(code);
}

CBaseScribbleObj::~CBaseScribbleObj() = default;

void CBaseScribbleObj::setScribbleSubType(int subType)
{
    setSubType(subType);
    // The placer is made once and stays when the subtype changes again. It gets the stamp size
    // here because the images may have been set before it existed.
    if (subType == ToolCode::ArtPen && !m_stampPlacer) {
        m_stampPlacer = std::make_unique<CStampPlacer>();
        m_stampPlacer->setStampSize(m_stampSize);
    }
    // Only taken away: a later change of subtype does not give these flags back.
    if (subType == ToolCode::TransientPen)
        setFlags(flags() & ~(ItemIsMovable | ItemIsSelectable));
}

void CBaseScribbleObj::setStampImages(const QList<QImage> &images)
{
    // The images are kept in the order makeRandomOrder() gives, and save() writes them in that
    // order.
    m_stampImages.clear();
    for (int index : ScribbleHelpers::makeRandomOrder(images.size()))
        m_stampImages.append(images.at(index));
    int w = 0;
    int h = 0;
    for (const QImage &image : qAsConst(m_stampImages)) {
        w = qMax(w, image.width());
        h = qMax(h, image.height());
    }
    // The stamp size is the largest width and the largest height, not one image's size: 40x20 and
    // 30x50 give 40x50 and margins of 20 and 25. An empty list gives 0x0.
    setBorderMargin(w / 2, h / 2);
    m_stampSize = QSize(w, h);
    if (m_stampPlacer)
        m_stampPlacer->setStampSize(m_stampSize);
}

void CBaseScribbleObj::rebuildFromPoints()
{
    // A copy is needed: the first addTrackingPoint() below clears m_outline.
    const QPolygonF old = m_outline;
    const int halfW = m_stampSize.width() / 2;
    const int halfH = m_stampSize.height() / 2;
    const QRectF r = old.boundingRect().adjusted(-halfW, -halfH, halfW, halfH);
    const int ox = int(r.x());
    const int oy = int(r.y());
    // Moving the item by what the points lose keeps the stroke in place. With a 20x20 stamp,
    // points (0,0), (30,-20) and (60,10) give the offset (-10,-30), become (10,30), (40,10) and
    // (70,40), and get an 80x50 frame. A finished stroke keeps its position here.
    if (!isCreateFinished())
        CBaseObject::setPos(getPos() + QPointF(ox, oy), false);
    clearTrackingPoints();
    if (m_stampPlacer)
        m_stampPlacer->clear();
    m_originX = ox;
    m_originY = oy;
    for (const QPointF &q : old)
        addTrackingPoint(int(q.x() - ox), int(q.y() - oy));
    const QRectF bounds = ScribbleHelpers::pointListToPolygon(trackingPoints()).boundingRect();
    setClientRectAndSize(QRectF(0, 0, bounds.width() + m_stampSize.width(), bounds.height() + m_stampSize.height()));
    // Has to come last, as the path is built from the client rectangle set just above.
    rebuildStampPath();
}

void CBaseScribbleObj::rebuildStampPath()
{
    if (!m_stampPlacer)
        return;
    m_outlinePath = QPainterPath();
    m_outlinePath.setFillRule(Qt::WindingFill);
    m_stampPlacer->buildPath(m_outlinePath, m_stampSize, getClientRect(), isMirror(), isFlip());
}

QRectF CBaseScribbleObj::boundingRect() const
{
    const double half = getMyPen().widthF() / 2.0;
    const QRectF frame = CBaseObject::boundingRect().adjusted(-half, -half, half, half);
    // The frame is fitted only at the release, so until then the area covered by the drag is added
    // to it.
    return isCreateFinished() ? frame : frame.united(m_liveBounds);
}

void CBaseScribbleObj::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    CBaseObject::drawContent(painter, option, widget);
    paintContent(painter);
}

bool CBaseScribbleObj::addTrackingPoint(int x, int y)
{
    // The outline is emptied only when the first point of a new stroke arrives, not when the
    // tracking points are cleared.
    if (trackingPoints().isEmpty())
        m_outline.clear();
    const bool accepted = CBaseObject::addTrackingPoint(x, y);
    if (m_stampPlacer)
        m_stampPlacer->addPoint(QPointF(x, y));
    // Appended whatever the base answered; its answer is only passed on to the caller.
    m_outline.append(QPointF(x, y));
    return accepted;
}

void CBaseScribbleObj::paintContent(QPainter *painter)
{
    painter->save();
    drawStroke(painter, true);
    painter->restore();
}

void CBaseScribbleObj::drawStroke(QPainter *painter, bool antialias)
{
    // The art pen draws nothing but its stamps, so without a placer nothing shows.
    if (GetSubType() == ToolCode::ArtPen) {
        if (m_stampPlacer)
            m_stampPlacer->drawStamps(painter, m_stampImages);
        return;
    }
    if (antialias)
        painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(getMyPen());
    painter->setBrush(getFillProp().createBrushByProp(getClientRect()));
    // The tracking points decide, because the outline can still hold the former stroke after they
    // were cleared.
    if (!trackingPoints().isEmpty())
        painter->drawPolyline(m_outline);
}

// Takes the size and points as the reference for later resizing. Every setSize() starts from these
// and leaves them unchanged, so rounding to whole units does not add up over repeated resizes.
void CBaseScribbleObj::finishGeometry()
{
    updateAfterObjRectChanged(this, true);
    m_referenceSize = getClientRect().size();
    m_referencePoints = ScribbleHelpers::toPointF(trackingPoints());
}

void CBaseScribbleObj::onCreateFinished(bool byUser)
{
    // A transient stroke is only marked as finished: no rebuild, no reference points and no call
    // to the base.
    if (GetSubType() == ToolCode::TransientPen) {
        m_createFinished = true;
        return;
    }
    if (isCreateFinished())
        return;
    // Must run before the base marks the object finished, since the rebuild moves the item only
    // while it is unfinished.
    rebuildFromPoints();
    finishGeometry();
    CBaseObject::onCreateFinished(byUser);
}

bool CBaseScribbleObj::canDo(int op) const
{
    if (op == 33)
        return GetSubType() != ToolCode::TransientPen;
    if (op == 50)
        return true;
    return CBaseObject::canDo(op);
}

void CBaseScribbleObj::destroy() { CBaseObject::destroy(); }

void CBaseScribbleObj::setMirror(bool mirror, bool withUndo)
{
    CBaseObject::setMirror(mirror, withUndo);
    // The base goes first, because the path is built from the mirror state it has just stored.
    rebuildStampPath();
}

void CBaseScribbleObj::setFlip(bool flip, bool withUndo)
{
    CBaseObject::setFlip(flip, withUndo);
    rebuildStampPath();
}

void CBaseScribbleObj::setSize(QSizeF size, bool withUndo, bool scaleContent)
{
    // Without two reference points there is no extent to scale, so the whole call is ignored, the
    // base's part included.
    if (m_referencePoints.size() < 2)
        return;
    // An art-pen stroke does not shrink below one stamp, which keeps the factors below from
    // turning negative.
    const QSize minimum = GetSubType() == ToolCode::ArtPen ? m_stampSize : QSize(0, 0);
    const QSizeF target(qMax(size.width(), double(minimum.width())), qMax(size.height(), double(minimum.height())));
    const int stampW = m_stampSize.width();
    const int stampH = m_stampSize.height();
    // Narrow stamps on a stroke no wider than one stamp would give a zero divisor.
    const int dw = qMax(1, qMax(int(m_referenceSize.width() - stampW), stampW / 10));
    const int dh = qMax(1, qMax(int(m_referenceSize.height() - stampH), stampH / 10));
    // Only the part beyond one stamp is scaled. With a 20x20 stamp and a reference of 120x80, a
    // target of 220x140 gives 200/100 and 120/60, so both factors are 2.
    const double fx = (target.width() - stampW) / dw;
    const double fy = (target.height() - stampH) / dh;
    clearTrackingPoints();
    if (m_stampPlacer)
        m_stampPlacer->clear();
    for (const QPointF &q : qAsConst(m_referencePoints))
        addTrackingPoint(int(fx * q.x()), int(fy * q.y()));
    // The margin of half a stamp was scaled along with the points; the rebuild brings it back to
    // half a stamp.
    rebuildFromPoints();
    CBaseObject::setSize(target, withUndo, scaleContent);
}

bool CBaseScribbleObj::GetSpecialProperty(int code, QDataStream &stream)
{
    if (code == SpecialProperty::PlaybackPending) {
        // Rewinds the device so that the answer is written from its start.
        if (stream.device())
            stream.device()->reset();
        stream << false;
        return true;
    }
    return CBaseObject::GetSpecialProperty(code, stream);
}

bool CBaseScribbleObj::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    switch (code) {
    case SpecialProperty::StampImages: {
        QList<QImage> images;
        // A list that cannot be read leaves the current images in place.
        if (ScribbleHelpers::readImageList(stream, images))
            setStampImages(images);
        return false;
    }
    case SpecialProperty::ScribbleSubType: {
        qint32 subType = 0;
        stream >> subType;
        if (stream.status() != QDataStream::Ok)
            return false;
        // Any negative subtype is taken as 100. The result is false for both codes handled here,
        // whether or not the value was accepted.
        setScribbleSubType(subType < 0 ? 100 : subType);
        return false;
    }
    default:
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    }
}

QPoint CBaseScribbleObj::itemPoint(const QGraphicsSceneMouseEvent *event) const
{
    // Only the position is subtracted, and the fraction is cut off towards zero: 3.8 becomes 3 and
    // -3.8 becomes -3.
    const QPointF p = event->scenePos() - getPos();
    return QPoint(int(p.x()), int(p.y()));
}

void CBaseScribbleObj::recordPoint(const QPoint &p, bool pressed, bool released)
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    // A reader of the record has to take the point, the pressed flag and the released flag in this
    // order. A press sends true and false, a move false twice, a release false and true.
    stream << QPointF(double(p.x()), double(p.y())) << pressed << released;
    RecordAction(50, record);
}

void CBaseScribbleObj::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (isCreateFinished()) {
        CBaseObject::mousePressEvent(event);
        return;
    }
    event->accept();
    // The stroke starts at the item's own origin, whatever position the event carries.
    addTrackingPoint(0, 0);
    m_lastPoint = QPoint(0, 0);
    m_liveBounds = QRectF();
    recordPoint(m_lastPoint, true, false);
}

void CBaseScribbleObj::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (isCreateFinished()) {
        CBaseObject::mouseMoveEvent(event);
        return;
    }
    const QPoint p = itemPoint(event);
    addTrackingPoint(p.x(), p.y());
    recordPoint(p, false, false);
    int marginH = 0;
    int marginV = 0;
    getBorderMargin(marginH, marginV);
    marginH = qMax(marginH, kMinRepaintMargin);
    marginV = qMax(marginV, kMinRepaintMargin);
    // The rectangle is normalized because a drag to the left or upwards gives negative sizes. From
    // (0,0) to (10,5) with margins of 30 it spans (-30,-30) to (40,35).
    const QRectF reach = QRectF(QPointF(m_lastPoint), QPointF(p)).normalized().adjusted(-marginH, -marginV, marginH, marginV);
    if (!m_liveBounds.contains(reach)) {
        // The scene must be told before m_liveBounds changes, as boundingRect() depends on it.
        prepareGeometryChange();
        m_liveBounds = m_liveBounds.isNull() ? reach : m_liveBounds.united(reach);
    }
    update(reach);
    m_lastPoint = p;
}

void CBaseScribbleObj::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (isCreateFinished()) {
        CBaseObject::mouseReleaseEvent(event);
        return;
    }
    QPoint p = itemPoint(event);
    // One tracking point means that no move came between press and release. A release at (3,2)
    // then becomes (10,10), while one at (15,2) stays as it is.
    if (GetSubType() == ToolCode::ArtPen && trackingPoints().size() == 1) {
        // A click still yields two stamp positions.
        const QPoint first = trackingPoints().first();
        if (qAbs(p.x() - first.x()) < 10 && qAbs(p.y() - first.y()) < 10)
            p = first + QPoint(10, 10);
    }
    addTrackingPoint(p.x(), p.y());
    recordPoint(p, false, true);
    // Announced before the finish, which changes both the frame and what boundingRect() adds to
    // it.
    prepareGeometryChange();
    onCreateFinished(true);
    m_liveBounds = QRectF();
    update();
}

void CBaseScribbleObj::mouseDoubleClickEvent_root(QGraphicsSceneMouseEvent *event)
{
    CBaseObject::mouseDoubleClickEvent(event);
}

// These public entries call the virtual handlers, so an override in a derived class is reached
// through them too.
void CBaseScribbleObj::mousePressEvent_root(QGraphicsSceneMouseEvent *event) { mousePressEvent(event); }
void CBaseScribbleObj::mouseMoveEvent_root(QGraphicsSceneMouseEvent *event) { mouseMoveEvent(event); }
void CBaseScribbleObj::mouseReleaseEvent_root(QGraphicsSceneMouseEvent *event) { mouseReleaseEvent(event); }
bool CBaseScribbleObj::contains_root(const QPointF &point) const { return CBaseObject::contains(point); }

bool CBaseScribbleObj::save(QDataStream &stream)
{
    // load() reads in exactly this order: base data, subtype, tag, count, points, then the images,
    // which are there only for the art pen.
    SaveBaseData(stream);
    const QVector<QPoint> &points = trackingPoints();
    stream << qint32(GetSubType()) << kPointTag << qint32(points.size());
    for (const QPoint &p : points)
        stream << QPointF(p);
    if (GetSubType() == ToolCode::ArtPen)
        ScribbleHelpers::writeImageList(stream, m_stampImages);
    return true;
}

// The caller must clear the tracking points first, or the loaded ones are appended to the old
// stroke.
void CBaseScribbleObj::addLoadedPoints(const QVector<QPointF> &points)
{
    for (const QPointF &p : points)
        addTrackingPoint(int(p.x()), int(p.y()));
    rebuildFromPoints();
    finishGeometry();
    // The base is called directly: this class's own override would stop early for a transient
    // stroke and rebuild the others a second time.
    CBaseObject::onCreateFinished(false);
}

bool CBaseScribbleObj::load(QDataStream &stream)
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
    // The length comes from the stream, so it is checked against the bytes left before anything is
    // skipped.
    if (stream.status() != QDataStream::Ok || qint64(tagLength) > ScribbleHelpers::bytesLeft(stream))
        return false;
    stream.skipRawData(int(tagLength));
    QVector<QPointF> points;
    bool complete = ScribbleHelpers::readPoints(stream, points);
    if (complete && subType == ToolCode::ArtPen) {
        QList<QImage> images;
        if (ScribbleHelpers::readImageList(stream, images)) {
            setStampImages(images);
        } else {
            // Unreadable stamp images leave the stroke without them; its points still count.
            setStampImages({});
            // Clears the failure so that the stream can be read further.
            stream.resetStatus();
        }
    }
    clearTrackingPoints();
    // Runs even when the points did not read completely; the result then still tells the caller
    // so.
    addLoadedPoints(points);
    return complete;
}

bool CBaseScribbleObj::saveJson(QJsonObject &json)
{
    SaveJsonBaseData(json, this);
    const QVector<QPoint> &points = trackingPoints();
    json.insert(QStringLiteral("SubType"), GetSubType());
    json.insert(QStringLiteral("Pt_Count"), points.size());
    QJsonArray list;
    for (const QPoint &p : points)
        list.append(GetJsonUtil()->variantToJson(QVariant(QPointF(p))));
    json.insert(QStringLiteral("Pt_List"), list);
    if (GetSubType() == ToolCode::ArtPen)
        ObjectImageIo::saveImageListJson(json, QStringLiteral("image_stamps"), m_stampImages);
    return true;
}

bool CBaseScribbleObj::loadJson(QJsonObject &json)
{
    if (!LoadJsonBaseData(json, this))
        return false;
    const int subType = json.value(QStringLiteral("SubType")).toInt();
    setScribbleSubType(subType);
    const int count = json.value(QStringLiteral("Pt_Count")).toInt();
    if (subType == ToolCode::ArtPen) {
        QList<QImage> images;
        ObjectImageIo::loadImageListJson(json, QStringLiteral("image_stamps"), images);
        setStampImages(images);
    }
    const QJsonArray list = json.value(QStringLiteral("Pt_List")).toArray();
    QVector<QPointF> points;
    // The shorter of the two counts wins: a Pt_Count of 5 with three list entries gives three
    // points, and a missing Pt_Count gives none.
    for (int i = 0; i < count && i < list.size(); ++i) {
        const QVariant v = GetJsonUtil()->jsonToVariant(list.at(i).toObject());
        points.append(v.userType() == QMetaType::QPointF ? v.toPointF() : v.value<QPointF>());
    }
    // Out-of-range points are turned down before the present stroke is cleared, but the base data,
    // subtype and images have already been replaced.
    if (!ScribbleHelpers::pointsInRange(points))
        return false;
    clearTrackingPoints();
    addLoadedPoints(points);
    return true;
}

void CBaseScribbleObj::regenRegionShape(QGraphicsItem *item)
{
    m_regionPath = QPainterPath();
    m_regionPath.setFillRule(Qt::WindingFill);
    // A selected stroke takes its whole frame as region, an art-pen stroke its stamp path, and any
    // other stroke a band along the line.
    if (isSelectedOnPage()) {
        m_regionPath.addRect(getClientRect());
    } else if (GetSubType() == ToolCode::ArtPen) {
        m_regionPath.addPath(m_outlinePath);
    } else {
        QPainterPath line;
        line.addPolygon(m_outline);
        QPainterPathStroker stroker;
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // Ten units wider than the pen, so a thin line is easier to hit: a pen of 4 gives a band
        // of 14, 7 to each side.
        stroker.setWidth(getMyPen().widthF() + 10);
        m_regionPath.addPath(stroker.createStroke(line));
    }
    CBaseObject::regenRegionShape(item);
}
