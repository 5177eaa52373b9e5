/*
 * Implements an object made of other objects, whose place and size are worked out from its members
 * each time they are asked for. Moving the group shifts each member in page coordinates while the
 * group's own item stays at the origin; m_pos and m_size count only while it is empty. Saving
 * writes the base data and then the members, and loading reads them back in that order, replacing
 * any members held before. Groups can nest, so both loaders share a per-thread depth limit.
 */
#include "CGroupObject.h"

#include "CObjectLoader.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kMaxChildren = 1 << 20;
constexpr int kMaxDepth = 64;
// Kept per thread, so loads running on different threads do not use up each other's depth.
thread_local int loadDepth = 0;

// Bounds the nesting of groups read from a stream or file.
class DepthGuard
{
public:
    // Counts even when the limit is passed, because the destructor always counts down. Callers
    // must test ok(): 64 nested loads pass and the 65th fails.
    DepthGuard() { ++loadDepth; }
    ~DepthGuard() { --loadDepth; }
    bool ok() const { return loadDepth <= kMaxDepth; }
};

} // namespace

CGroupObject::CGroupObject(IVdPage *page, QGraphicsItem *parent) : CBaseObject(kType, true, parent, page)
{
    setFlag(QGraphicsItem::ItemHasNoContents);
}

CGroupObject::~CGroupObject()
{
    // Member items are child items and go with this one.
    m_children.clear();
}

// Ignores a child that fromRoot cannot convert or that is already listed, so repeated calls are
// harmless. The item parent set here is what later destroys the member along with the group.
void CGroupObject::appendChildInternal(CVDRootObject *child)
{
    CBaseObject *obj = fromRoot(child);
    if (!obj || m_children.contains(child))
        return;
    m_children.append(child);
    obj->setParentItem(this);
    obj->setParentObjectInternal(this);
    obj->setBelongPage(m_page);
}

// Mode 0 flattens nested groups, placing a group after its own members: A and G holding B, C give
// A, B, C, G. Other modes return direct members only.
QList<CVDRootObject *> CGroupObject::getChildObjects(int mode) const
{
    if (mode != 0)
        return m_children;
    QList<CVDRootObject *> all;
    for (CVDRootObject *child : m_children) {
        if (child->isGroup())
            all += child->getChildObjects(0);
        all.append(child);
    }
    return all;
}

QRectF CGroupObject::membersBounds() const
{
    // Starts as a null rectangle, which united() ignores, so the page origin is not pulled into
    // the bounds.
    QRectF bounds;
    for (CVDRootObject *child : m_children)
        bounds = bounds.united(child->getRotateObjPos());
    return bounds;
}

QPointF CGroupObject::getPos() const
{
    return m_children.isEmpty() ? m_pos : membersBounds().topLeft();
}

void CGroupObject::setPos(QPointF pos, bool withUndo)
{
    if (withUndo) {
        pushGeometry(getSize(), getPos(), getSize(), pos);
        return;
    }
    // Taken once before the loop, because getPos() follows the members and would change as they
    // move. With bounds at (10, 20) and a target of (15, 20), each member shifts by (5, 0).
    const QPointF delta = pos - getPos();
    for (CVDRootObject *child : qAsConst(m_children))
        child->setPos(child->getPos() + delta, false);
    m_pos = pos;
    // The item stays at the origin: a linked mask moves with the members itself.
    if (m_maskLinked && !m_maskImage.isNull()) {
        m_maskRect.translate(delta);
        maskChanged();
    }
}

QSizeF CGroupObject::getSize() const
{
    return m_children.isEmpty() ? m_size : membersBounds().size();
}

QRectF CGroupObject::getRotateObjPos() const
{
    return m_children.isEmpty() ? QRectF(m_pos, m_size) : membersBounds();
}

QRectF CGroupObject::getClientRect() const
{
    return m_children.isEmpty() ? CBaseObject::getClientRect() : membersBounds();
}

QRectF CGroupObject::boundingRect() const { return QRectF(); }
void CGroupObject::drawContent(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {}

void CGroupObject::setBelongPage(IVdPage *page)
{
    CBaseObject::setBelongPage(page);
    for (CVDRootObject *child : qAsConst(m_children))
        child->setBelongPage(page);
}

void CGroupObject::applyGeometry()
{
    // The item stays at the origin; members carry page coordinates.
    prepareGeometryChange();
    QGraphicsItem::setPos(0, 0);
    setTransform(QTransform());
}

void CGroupObject::clearChildren()
{
    // The list is emptied before anything is deleted, so code reached from a member's destructor
    // finds no dangling entries.
    const QList<CVDRootObject *> children = m_children;
    m_children.clear();
    qDeleteAll(children);
}

bool CGroupObject::save(QDataStream &stream)
{
    SaveBaseData(stream);
    stream << qint32(m_children.size());
    for (CVDRootObject *child : qAsConst(m_children))
        CObjectLoader::writeEnvelope(stream, child);
    return stream.status() == QDataStream::Ok;
}

bool CGroupObject::load(QDataStream &stream)
{
    const DepthGuard depth;
    if (!depth.ok() || !LoadBaseData(stream))
        return false;
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0 || count > kMaxChildren)
        return false;
    clearChildren();
    for (qint32 i = 0; i < count; ++i) {
        bool framed = false;
        CVDRootObject *child = CObjectLoader::readEnvelope(stream, m_page, &framed);
        // An unframed entry ends the load, leaving the members read so far in place. A framed
        // entry without an object is skipped, so the group can end up with fewer members than
        // count.
        if (!framed)
            return false;
        if (child)
            appendChildInternal(child);
    }
    return true;
}

bool CGroupObject::saveJson(QJsonObject &json)
{
    SaveJsonBaseData(json, this);
    QJsonArray children;
    for (CVDRootObject *child : qAsConst(m_children)) {
        QJsonObject childJson;
        if (child->saveJson(childJson))
            children.append(childJson);
    }
    json.insert(QStringLiteral("children"), children);
    return true;
}

bool CGroupObject::loadJson(QJsonObject &json)
{
    const DepthGuard depth;
    if (!depth.ok() || !LoadJsonBaseData(json, this))
        return false;
    clearChildren();
    // A missing or non-array entry reads as an empty array, which gives an empty group and still
    // succeeds.
    for (const QJsonValue &value : json.value(QStringLiteral("children")).toArray()) {
        QJsonObject childJson = value.toObject();
        if (CVDRootObject *child = CObjectLoader::createFromJson(childJson, m_page))
            appendChildInternal(child);
    }
    return true;
}
