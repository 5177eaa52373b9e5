#pragma once

#include <QList>
#include <QMap>

class CVDRootObject;
class IVdPage;

// One object made from a group or layer record, kept while the objects are nested.
struct PsdLayerEntry {
    // The record's id or stacking index: higher lies higher.
    int layerId = 0;
    // 0 or less: the page's top level.
    int parentId = 0;
    // The page owns it.
    CVDRootObject *object = nullptr;
};

// Moves each layer object into its group (the page's top level when it has none), below the
// lowest sibling above it, from the last layer to the first. No undo step is made.
void nestLayerEntries(IVdPage *page, const QList<PsdLayerEntry> &groups, const QList<PsdLayerEntry> &layers,
                      const QMap<int, CVDRootObject *> &groupMap);
