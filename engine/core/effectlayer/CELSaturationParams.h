/*
 * Two signed percentages, both starting at 0, which the drawing code passes on together in one
 * call.
 */
#pragma once

#include "CEffectLayerParams.h"

// Vibrance (1012).
class CELSaturationParams : public CEffectLayerParams
{
public:
    CELSaturationParams();

    double vibrance = 0;
    double saturation = 0;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
