#pragma once

#include <QList>

class CVDRootObject;
class CVdPage;

// Rasterises page objects into one image object that takes the place of the topmost of
// them; the sources leave the page. One undo step (id 1016).
class CObjectMerger
{
public:
    static bool canMerge(const CVdPage *page, const QList<CVDRootObject *> &objs);
    // The new image object, or null when nothing could be drawn.
    static CVDRootObject *merge(CVdPage *page, const QList<CVDRootObject *> &objs, bool select);
};
