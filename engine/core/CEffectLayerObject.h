#pragma once

#include "CBaseObject.h"

// An adjustment layer (type 8). Its parameters are the JSON text kept in the other
// parameter "effectlayer_params"; rendering comes with the compositor.
class CEffectLayerObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = 8;

    explicit CEffectLayerObject(IVdPage *page = nullptr, QGraphicsItem *parent = nullptr);

    QString effectParamsJson() const;
    void setEffectParamsJson(const QString &json);
    // The "effecttype" of the parameters; 0 for empty or unreadable text.
    int effectType() const;

    bool isEmpty() const override { return false; }
};
