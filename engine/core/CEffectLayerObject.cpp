#include "CEffectLayerObject.h"

#include <QJsonDocument>
#include <QJsonObject>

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
    const QJsonDocument doc = QJsonDocument::fromJson(effectParamsJson().toUtf8());
    return doc.isObject() ? doc.object().value(QStringLiteral("effecttype")).toInt() : 0;
}
