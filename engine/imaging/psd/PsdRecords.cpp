#include "PsdRecords.h"

#include "PsdAdjustmentData.h"
#include "PsdLayerEffects.h"
#include "PsdTextData.h"

PSDLayerEffects *PSDLayerRecord::addLayerStyle()
{
    if (!effects)
        effects = std::make_shared<PSDLayerEffects>();
    return effects.get();
}

PSDAdjustmentData *PSDLayerRecord::addAdjustmentData()
{
    if (!adjustment)
        adjustment = std::make_shared<PSDAdjustmentData>();
    return adjustment.get();
}

PSDTextData *PSDLayerRecord::addTextData()
{
    if (!textData)
        textData = std::make_shared<PSDTextData>();
    return textData.get();
}
