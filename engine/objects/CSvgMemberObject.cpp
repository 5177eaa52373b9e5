/*
 * Gives one element of an SVG document a place in the scene, so that it can be picked, while its
 * picture and its stroke and fill changes go back to the owner, which holds the bytes and the
 * renderer; a member must not outlive that owner.
 */
#include "CSvgMemberObject.h"

#include "CSvgObject.h"
#include "ElementRecord.h"
#include "QImageEx.h"

#include <QDataStream>

CSvgMemberObject::CSvgMemberObject(CSvgObject *owner, const QString &elementId)
    : CBaseObject(CSvgObject::kType, true, owner, owner->GetPage()), m_owner(owner), m_elementId(elementId)
{
    m_subType = -1;
    setCreateInfo(CSvgObject::kType, -1);
    setFlag(QGraphicsItem::ItemHasNoContents);
    setParentObjectInternal(owner);
    m_createFinished = true;
}

void CSvgMemberObject::setBounds(const QRectF &bounds)
{
    // Bounds arrive in the owner's coordinates: (30, 40) sized 20x10 gives position (30, 40) and a
    // client rect of 20x10 that starts at zero.
    m_size = bounds.size();
    m_pos = bounds.topLeft();
    setClientRect(QRectF(QPointF(0, 0), m_size));
    applyGeometry();
}

QImageEx CSvgMemberObject::getImage() { return m_owner->imageOf(m_elementId, m_size); }

bool CSvgMemberObject::SetAttribute(int code, QDataStream &stream, bool withUndo)
{
    if (code != ElementRecord::kStrokeCode && code != ElementRecord::kFillCode)
        return CBaseObject::SetAttribute(code, stream, withUndo);
    QVariantMap record;
    if (!ElementRecord::read(stream, record))
        return false;
    m_owner->restyle({m_elementId}, record, code, withUndo);
    return true;
}

bool CSvgMemberObject::save(QDataStream &stream)
{
    // A member travels only inside its document.
    SaveBaseData(stream);
    return false;
}
