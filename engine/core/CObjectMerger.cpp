/*
 * Draws the chosen objects into one transparent image, makes an image object from it and swaps it
 * for them in a single undo command. The work runs in a fixed order: pick the sources in page
 * order, unite their visible areas, render, create the object, then work out its place from the
 * sources' locations. Nothing is pushed on the undo stack until all of that has succeeded, so an
 * early return leaves the sources where they were.
 */
#include "CObjectMerger.h"

#include "CDocRenderer.h"
#include "CStyledLayer.h"
#include "CUndoRedo.h"
#include "CVDRootObject.h"
#include "CVdPage.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "commands/CTreeChangeCmd.h"

#include <QGraphicsItem>

namespace {

// An image that came from merging strokes counts as a stroke, so merging it again with further
// strokes keeps the MergedStrokes subtype.
bool isStroke(const CVDRootObject *obj)
{
    const int type = obj->GetType();
    return type == ObjectType::BrushStroke || type == ObjectType::BaseScribble || type == ObjectType::FreePaint
        || (type == ObjectType::Image && obj->GetSubType() == ObjectSubType::MergedStrokes);
}

bool hasAncestorIn(const CVDRootObject *obj, const QList<CVDRootObject *> &list)
{
    for (CVDRootObject *parent = obj->parentObject(); parent; parent = parent->parentObject())
        if (list.contains(parent))
            return true;
    return false;
}

} // namespace

// merge() does not check for locks itself, so callers ask here first. A single object qualifies
// unless it is already an image.
bool CObjectMerger::canMerge(const CVdPage *page, const QList<CVDRootObject *> &objs)
{
    if (!page || objs.isEmpty())
        return false;
    for (CVDRootObject *obj : objs)
        if (!page->contains(obj) || obj->isLocked())
            return false;
    return objs.size() > 1 || objs.first()->GetType() != ObjectType::Image;
}

CVDRootObject *CObjectMerger::merge(CVdPage *page, const QList<CVDRootObject *> &objs, bool select)
{
    IFramework *framework = GetFramework();
    if (!framework || !page || objs.isEmpty())
        return nullptr;
    // Bottom first as on the page; members of a merged group go with their group.
    QList<CVDRootObject *> sources;
    for (CVDRootObject *obj : page->getAllObjects())
        if (objs.contains(obj) && !hasAncestorIn(obj, objs))
            sources.append(obj);
    if (sources.isEmpty())
        return nullptr;
    QList<QGraphicsItem *> items;
    QRectF bounds;
    bool strokes = true;
    for (CVDRootObject *obj : qAsConst(sources)) {
        QGraphicsItem *item = obj->GetGraphicsItemPtr();
        if (!item)
            continue;
        items.append(item);
        // A hidden item adds nothing to the area, so sources that are all hidden end in an empty
        // area and no merge.
        if (item->isVisible())
            bounds = bounds.united(CStyledLayer::sceneReach(obj, item->sceneBoundingRect()));
        strokes = strokes && isStroke(obj);
    }
    // Rounds outward to whole pixels, so edges at 10.4 and 20.2 become 10 and 21 and no partly
    // covered pixel is cut off.
    const QRect area = bounds.toAlignedRect();
    if (area.isEmpty())
        return nullptr;
    const QImage pixels = CDocRenderer::renderItems(page, QColor(Qt::transparent), false, items, {}, area);
    const int subType = strokes ? int(ObjectSubType::MergedStrokes) : -1;
    CVDRootObject *merged = framework->createObjectFromImage(ObjectType::Image, pixels, subType, true, page);
    if (!merged)
        return nullptr;
    CVDRootObject *topmost = sources.last();
    const QVariant name = topmost->getOtherParams(QStringLiteral("object_name"));
    if (name.isValid())
        merged->setOtherParams(QStringLiteral("object_name"), name);
    // The image's first pixel shows the area's top-left corner, so the object must sit exactly
    // there for the picture to stay in place.
    merged->setPos(area.topLeft(), false);

    const CVdPage::Location anchor = page->locationOf(topmost);
    CVdPage::Placements placements;
    // The index has to fit the container after the sources have left it. With sources at 1, 2 and
    // 4, the topmost starts at 4 and the two below it lower that to 2. Sources in other containers
    // do not shift it.
    int index = anchor.index;
    for (CVDRootObject *obj : qAsConst(sources)) {
        const CVdPage::Location before = page->locationOf(obj);
        if (before.container == anchor.container && before.index < anchor.index)
            --index;
        placements.append({obj, before, CVdPage::Location()});
    }
    placements.append({merged, CVdPage::Location(), CVdPage::Location{anchor.container, qMax(0, index), true}});
    page->undoStack()->push(new CTreeChangeCmd(page, placements, UndoId::Grouping,
                                               QStringLiteral("IDS_LAYERLIST_MERGE"), CTreeChangeCmd::AddRemove,
                                               sources, {merged}));
    if (select)
        page->setSelection({merged});
    return merged;
}
