/*
 * Nests imported layers among their groups by stacking number, keeping a merged list that mirrors
 * the order built on the page.
 */
#include "PsdLayerEntry.h"

#include "IVdPage.h"

#include <QString>

void nestLayerEntries(IVdPage *page, const QList<PsdLayerEntry> &groups, const QList<PsdLayerEntry> &layers,
                      const QMap<int, CVDRootObject *> &groupMap)
{
    if (!page)
        return;
    QList<PsdLayerEntry> merged = groups;
    for (int i = layers.size() - 1; i >= 0; --i) {
        const PsdLayerEntry &entry = layers.at(i);
        int position = merged.size();
        CVDRootObject *anchor = nullptr;
        // The first match is the nearest sibling above only if `groups` ascends by layerId. With
        // group 5 and layers 2 and 4, layer 4 goes below 5, then 2 below 4.
        for (int j = 0; j < merged.size(); ++j) {
            if (merged.at(j).layerId > entry.layerId && merged.at(j).parentId == entry.parentId) {
                position = j;
                anchor = merged.at(j).object;
                break;
            }
        }
        merged.insert(position, entry);
        CVDRootObject *parent = entry.parentId > 0 ? groupMap.value(entry.parentId, nullptr) : nullptr;
        page->moveObjects(parent, anchor, {entry.object}, false, QString(), true);
    }
}
