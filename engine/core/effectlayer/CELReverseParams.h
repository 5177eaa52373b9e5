#pragma once

#include "CEffectLayerParams.h"

// Invert (1007): no settings.
class CELReverseParams : public CEffectLayerParams
{
public:
    CELReverseParams();
};
