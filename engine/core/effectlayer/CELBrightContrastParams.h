#pragma once

#include "CEffectLayerParams.h"

// Brightness and contrast (1001), each nominally -127 to 127.
class CELBrightContrastParams : public CEffectLayerParams
{
public:
    CELBrightContrastParams();

    double bright = 0;
    double contrast = 0;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
