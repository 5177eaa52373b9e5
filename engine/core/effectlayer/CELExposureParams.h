/*
 * Holds three numbers whose defaults are neutral: no exposure, no offset and a gamma of 1.
 */
#pragma once

#include "CEffectLayerParams.h"

// Exposure (1013).
class CELExposureParams : public CEffectLayerParams
{
public:
    CELExposureParams();

    double exposure = 0;
    double offset = 0;
    double gamma = 1;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
