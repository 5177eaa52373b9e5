#include "CEffectLayerObject.h"

#include "CEffectLayerParams.h"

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
