#pragma once

#include "CEffectLayerParams.h"

// Posterize (1010).
class CELPosterizeParams : public CEffectLayerParams
{
public:
    CELPosterizeParams();

    int levels = 4;
    // The bits per channel of the document it came from.
    int depth = kByteDepth;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
