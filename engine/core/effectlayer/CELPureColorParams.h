#pragma once

#include "CEffectLayerParams.h"
#include <QColor>

// Colour fill (1004); "color" is AARRGGBB hex without "#".
class CELPureColorParams : public CEffectLayerParams
{
public:
    CELPureColorParams();

    QColor color;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
