#pragma once

#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IVdPage.h"

#include <QList>

// The objects a change of the whole page moves one by one: a group's members move by
// themselves, and adjustment layers, which cover the page, only drop their caches.
inline QList<CVDRootObject *> objectsFollowingThePage(IVdPage *page)
{
    constexpr int LayerEffectCacheReason = 2;
    QList<CVDRootObject *> moved;
    const QList<CVDRootObject *> objects = page->getObjects();
    for (CVDRootObject *object : objects) {
        const int type = object->GetType();
        if (type == ObjectType::Group)
            continue;
        if (type == ObjectType::EffectLayer) {
            object->clearLayerEffectCache(LayerEffectCacheReason);
            continue;
        }
        moved.append(object);
    }
    return moved;
}
