#pragma once

class CVDRootObject;

// One object made from a group or layer record, kept while the objects are nested.
struct PsdLayerEntry {
    int layerId = 0;
    // 0 or less: the page's top level.
    int parentId = 0;
    // The page owns it.
    CVDRootObject *object = nullptr;
};
