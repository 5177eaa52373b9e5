#pragma once

#include "CVDRootObject.h"
#include "EngineCodes.h"

// The one answer to "does this tool have a picture to work on?". Pens and the eraser work
// only on the page's own picture layers; selection tools also take the page's selection
// picture, which is an image that holds the selection's pixels.
namespace ImageLayerRule {

enum class Use { Paint, Select };

inline bool isImageLayer(const CVDRootObject *object, Use use = Use::Paint)
{
    if (!object || object->GetType() != ObjectType::Image)
        return false;
    return use == Use::Select || object->GetSubType() != ObjectSubType::SelectionImage;
}

} // namespace ImageLayerRule
