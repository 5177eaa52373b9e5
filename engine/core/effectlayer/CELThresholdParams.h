#pragma once

#include "CEffectLayerParams.h"

// Threshold (1011): luminance at or above level turns white.
class CELThresholdParams : public CEffectLayerParams
{
public:
    CELThresholdParams();

    int level = 128;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
