#include "CEffectLayerObject.h"

#include "CDocRenderer.h"
#include "CEffectLayerParams.h"
#include "CRenderGeneration.h"
#include "IVdPage.h"
#include "QImageEx.h"
#include "effectlayer/CEffectLayerAdjuster.h"

#include <QPainter>

namespace {
const QString kParamsKey = QStringLiteral("effectlayer_params");
}

CEffectLayerObject::CEffectLayerObject(IVdPage *page, QGraphicsItem *parent) : CBaseObject(kType, true, parent, page)
{
    m_codeList.clear();
}

QString CEffectLayerObject::effectParamsJson() const
{
    return m_otherParams.value(kParamsKey).toString();
}

void CEffectLayerObject::setEffectParamsJson(const QString &json)
{
    setOtherParams(kParamsKey, json);
}

int CEffectLayerObject::effectType() const
{
    return CEffectLayerParams::typeOf(effectParamsJson());
}

void CEffectLayerObject::setOtherParams(const QVariantMap &params, bool fromUndo)
{
    CBaseObject::setOtherParams(params, fromUndo);
    if (params.contains(kParamsKey))
        update();
}

QRectF CEffectLayerObject::pageRect() const { return m_page ? m_page->getPageRect() : QRectF(); }

QRectF CEffectLayerObject::boundingRect() const
{
    const QRectF rect = pageRect();
    return rect.isEmpty() ? CBaseObject::boundingRect() : sceneTransform().inverted().mapRect(rect);
}

QList<CVDRootObject *> CEffectLayerObject::objectsBelow() const
{
    const QList<CVDRootObject *> siblings =
        m_parentObject ? m_parentObject->getChildObjects(3) : (m_page ? m_page->getObjects() : QList<CVDRootObject *>());
    const int self = siblings.indexOf(const_cast<CEffectLayerObject *>(this));
    return self < 0 ? QList<CVDRootObject *>() : siblings.mid(0, self);
}

void CEffectLayerObject::clearLayerEffectCache(int)
{
    m_adjusted = QImage();
    m_generation = 0;
}

QImage CEffectLayerObject::renderBelow(const QList<CVDRootObject *> &below) const
{
    const QRect area = pageRect().toAlignedRect();
    if (area.isEmpty() || !QImageEx::sizeAllowed(area.size()))
        return QImage();
    QImage composite(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (composite.isNull())
        return composite;
    composite.fill(Qt::transparent);
    QPainter painter(&composite);
    painter.translate(-area.topLeft());
    CDocRenderer::drawObjects(below, &painter, painter.worldTransform());
    return composite;
}

void CEffectLayerObject::refresh()
{
    const QList<CVDRootObject *> below = objectsBelow();
    const QString json = effectParamsJson();
    const QRectF rect = pageRect();
    if (m_generation == CRenderGeneration::current() && below == m_belowKey && json == m_jsonKey && rect == m_rectKey)
        return;
    m_generation = CRenderGeneration::current();
    m_belowKey = below;
    m_jsonKey = json;
    m_rectKey = rect;
    m_adjusted = QImage();
    // Converted in place: a page-sized picture is not copied on the way.
    QImage composite = renderBelow(below);
    if (composite.isNull())
        return;
    composite.convertTo(QImage::Format_ARGB32);
    if (!CEffectLayerAdjuster::apply(json, composite))
        return;
    composite.convertTo(QImage::Format_ARGB32_Premultiplied);
    m_adjusted = composite;
}

void CEffectLayerObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!painter || !m_showContent || !m_page)
        return;
    refresh();
    if (m_adjusted.isNull())
        return;
    painter->save();
    // Page pixels, whatever the layer's own frame.
    painter->setWorldTransform(sceneTransform().inverted() * painter->worldTransform());
    painter->drawImage(pageRect().toAlignedRect().topLeft(), m_adjusted);
    painter->restore();
}

QImageEx CEffectLayerObject::getImageByName(const QString &name, void *buffer, int bufSize)
{
    if (name == QLatin1String("original_image"))
        return QImageEx(renderBelow(objectsBelow()));
    return CVDRootObject::getImageByName(name, buffer, bufSize);
}
