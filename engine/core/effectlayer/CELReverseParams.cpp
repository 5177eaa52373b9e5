/*
 * Ties the invert effect to its type and adds no settings.
 */
#include "CELReverseParams.h"

CELReverseParams::CELReverseParams()
    : CEffectLayerParams(EL_Reverse, true)
{
}
