// Tools family: z order, drops into and out of groups, grouping, merging and the
// selected object that every object command starts from.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CUndoRedo.h"
#include "CVDMsgBoxQueue.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CZorderAdjustCommand.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ObjectEditing.h"

#include <QDebug>
#include <QGraphicsItem>

using namespace ObjectEditing;

namespace {

// Levels of the panel: a row's level plus the nesting it brings may not pass this.
constexpr int MaxGroupNesting = 5;
// Highest level a parent may have when a group row is dropped into it. It is tested next to
// MaxGroupNesting, which also counts the levels inside the dragged group.
constexpr int MaxDropParentLevel = 4;
// Z values of a row move: the bottom row gets the base, each row above two more.
constexpr int ZorderBase = 12;
// With three rows the values from the top are 16, 14 and 12.
constexpr int ZorderStep = 2;
// Where the arrange commands send the selected object.
constexpr int ArrangeTop = 0;
constexpr int ArrangeUp = 1;
constexpr int ArrangeDown = 2;
constexpr int ArrangeBottom = 3;

// Page-level rows have level 0 and members of a group one more than the group, as doInitLayerItems
// hands the levels out.
int rowLevel(CLayerController *list, int row)
{
    return list->getModel()->get(row, QStringLiteral("obj_level")).toInt();
}

} // namespace

// Takes the first entry of the page's selection, so with several objects selected the others are
// ignored. Null without a page or a selection.
CVDRootObject *CVDMainWindow::getSelectedObject()
{
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Starts from the panel's main row instead of the page's selection, so the two can name different
// objects.
CVDRootObject *CVDMainWindow::getSelectedLayerObject()
{
    const QString main = d->m_layerController->getLayerMain();
    return main.isEmpty() ? nullptr : getObjectById(main);
}

void CVDMainWindow::setObjLayerListCurrent(CVDRootObject *obj)
{
    d->m_layerController->setLayerSelectByObjId(obj ? CLayerController::objectId(obj) : QString());
}

// Returns the row of the first selected object, and sets group to that object if it is a group,
// otherwise to its parent, which is null at page level. With nothing selected it returns -1 and
// leaves both references untouched, so callers must initialise them.
int CVDMainWindow::getLayerAndParentOfSelection(IVdPage *page, CVDRootObject *&group, CVDRootObject *&object)
{
    const QList<CVDRootObject *> selected = page ? page->getSelectedObjects() : QList<CVDRootObject *>();
    if (selected.isEmpty())
        return -1;
    object = selected.first();
    group = object->isGroup() ? object : object->parentObject();
    return d->m_layerController->getIndexByObjId(CLayerController::objectId(object));
}

// Returns the selected object itself, not an ancestor, and just for certain kinds: an SVG object,
// a direct child of one, or a page-level math object of subtype BezierPen. Other selections give
// null.
CVDRootObject *CVDMainWindow::getRootObject()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return nullptr;
    CVDRootObject *parent = obj->parentObject();
    if (obj->GetType() == ObjectType::SvgObject || (parent && parent->GetType() == ObjectType::SvgObject))
        return obj;
    if (!parent && obj->GetType() == ObjectType::MathObject && obj->GetSubType() == ObjectType::BezierPen)
        return obj;
    return nullptr;
}

// The result contains obj itself, which callers rely on when they look up its index to find the
// next sibling. For a page-level object the siblings are the page's objects without a parent, in
// page order.
QList<CVDRootObject *> CVDMainWindow::getBrotherObjects(CVDRootObject *obj)
{
    if (!obj)
        return {};
    if (CVDRootObject *parent = obj->parentObject())
        return parent->getChildObjects(DirectMembers);
    QList<CVDRootObject *> brothers;
    if (IVdPage *page = GetCurrentPage()) {
        for (CVDRootObject *o : page->getAllObjects()) {
            if (!o->parentObject())
                brothers.append(o);
        }
    }
    return brothers;
}

// Finds the next sibling in stacking order, or null when obj is the topmost of its level. The
// page's list is flat and is read as having a group after its members, so the neighbour may lie
// deeper and has to be lifted to obj's level. In a, m1, m2, G, b, with m1 and m2 in G, the object
// above a is G, the one above G is b, and m2 has none.
CVDRootObject *CVDMainWindow::getObjectAbove(CVDRootObject *obj)
{
    IVdPage *page = GetCurrentPage();
    const QList<CVDRootObject *> all = page ? page->getAllObjects() : QList<CVDRootObject *>();
    const int k = obj ? all.indexOf(obj) : -1;
    // A null object, or one that is not on the page, asks for the bottom of the page: the first
    // listed object, lifted to its outermost group.
    if (k < 0) {
        if (all.isEmpty())
            return nullptr;
        CVDRootObject *bottom = all.first();
        while (bottom->parentObject())
            bottom = bottom->parentObject();
        return bottom;
    }
    if (k == all.size() - 1)
        return nullptr;
    CVDRootObject *next = all.at(k + 1);
    CVDRootObject *parent = obj->parentObject();
    // The parent coming next means obj is the last member of its group.
    if (next == parent)
        return nullptr;
    // Climbs from a nested object to the ancestor that shares obj's parent. If there is none, next
    // ends as null.
    while (next && next->parentObject() != parent)
        next = next->parentObject();
    return next;
}

// Collects members of nested groups too, with a group's members ahead of the group itself. A
// member that is not visible is left out together with its contents. For a group holding a and a
// group H with b, the result is a, b, H.
QList<CVDRootObject *> CVDMainWindow::getChildObjects(CVDRootObject *group)
{
    QList<CVDRootObject *> collected;
    if (!group)
        return collected;
    for (CVDRootObject *member : group->getChildObjects(DirectMembers)) {
        if (!member || !member->isVisible())
            continue;
        if (member->GetType() == ObjectType::Group)
            collected += getChildObjects(member);
        collected.append(member);
    }
    return collected;
}

// Appends to children without clearing it, so results of several groups can be gathered in one
// list.
void CVDMainWindow::getChildObjects(CVDRootObject *group, QList<CVDRootObject *> &children)
{
    children += getChildObjects(group);
}

// Counts group levels from obj downwards, starting at base. With base 0 a stroke gives 0, a group
// of strokes 1, and a group that holds another group 2. The level checks add this to a row's
// level.
int CVDMainWindow::getGroupDepth(CVDRootObject *obj, int base)
{
    if (!obj)
        return base;
    const int depth = obj->GetType() == ObjectType::Group ? base + 1 : base;
    int deepest = depth;
    for (CVDRootObject *member : obj->getChildObjects(DirectMembers)) {
        if (member && member->GetType() == ObjectType::Group)
            deepest = qMax(deepest, getGroupDepth(member, depth));
    }
    return deepest;
}

int CVDMainWindow::getGroupChildCounts(const QString &objId)
{
    CVDRootObject *obj = objId.isEmpty() ? nullptr : getObjectById(objId);
    return obj ? obj->getChildObjects(DirectMembers).size() : 0;
}

// The first direct member is the bottom one, as member lists run from the bottom up. Page-level
// objects and unknown ids give false.
bool CVDMainWindow::isGroupBottom(const QString &objId)
{
    CVDRootObject *obj = objId.isEmpty() ? nullptr : getObjectById(objId);
    CVDRootObject *parent = obj ? obj->parentObject() : nullptr;
    if (!parent)
        return false;
    const QList<CVDRootObject *> members = parent->getChildObjects(DirectMembers);
    return !members.isEmpty() && members.first() == obj;
}

// Returns 0 when the selected object is not a group, 1 for a locked group and 2 for an unlocked
// one. A group without a row counts as unlocked.
int CVDMainWindow::getSelectLayerGroupLockState()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj || obj->GetType() != ObjectType::Group)
        return 0;
    const int row = d->m_layerController->getIndexByObjId(CLayerController::objectId(obj));
    return row >= 0 && d->m_layerController->getLayerLocked(row) ? 1 : 2;
}

bool CVDMainWindow::lockSelectedObject()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return false;
    adjustObjectByObjId(CLayerController::objectId(obj), QStringLiteral("locked"), QStringLiteral("true"));
    d->m_delEnabled = false;
    return true;
}

// ---- Row moves and the z order ----------------------------------------------------------

void CVDMainWindow::moveObjectItem(int from, int to, int)
{
    // The flag is off while the rows are prepared and the command is pushed. Each way out has to
    // switch it on again, the early return included.
    d->m_objectListAutoRefresh = false;
    const int count = d->m_layerController->getCount();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) {
        d->m_objectListAutoRefresh = true;
        return;
    }
    // This is a reference to the panel's own list, so the z values are written into the live rows.
    // They must be stored before the push, because moveObjectItemUndo reads them back from the
    // saved rows.
    QVariantList &rows = d->m_layerController->getList();
    for (QVariant &entry : rows) {
        QVariantMap row = entry.toMap();
        if (CVDRootObject *obj = getObjectById(row.value(QStringLiteral("objId")).toString())) {
            row.insert(QStringLiteral("zorder"), obj->getZorder());
            entry = row;
        }
    }
    CUndoRedo::GetInstance()->push(new CZorderAdjustCommand(this, rows, from, to));
    d->m_objectListAutoRefresh = true;
}

void CVDMainWindow::moveObjectItemRedo(int from, int to)
{
    const int count = d->m_layerController->getCount();
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    // The row moves first, because the z values below are derived from the new row order.
    d->m_layerController->moveLayer(from, to);
    d->m_objectListAutoRefresh = false;
    // Row 0 is the top of the panel and gets the highest value. With four rows the values are 18,
    // 16, 14 and 12.
    for (int i = 0; i < count; ++i) {
        if (CVDRootObject *obj = getObjectById(d->m_layerController->getLayerObjId(i)))
            obj->setZorder(ZorderStep * (count - 1 - i) + ZorderBase, -1, false);
    }
    d->m_objectListAutoRefresh = true;
    if (IVdPage *page = GetCurrentPage())
        page->updateRect(QRectF());
    // The numbering ran straight through the rows, while the panel keeps a group's members right
    // below it. Sorting restores that layout where the move broke it.
    sortLayerRowsByZorder(d->m_layerController);
}

void CVDMainWindow::moveObjectItemUndo(const QVariantList &savedOrder)
{
    d->m_objectListAutoRefresh = false;
    // Z values go back before the rows are refilled, since the sort below reads them from the
    // objects.
    for (const QVariant &entry : savedOrder) {
        const QVariantMap row = entry.toMap();
        // The saved z value goes back as it was, fractions included.
        if (CVDRootObject *obj = getObjectById(row.value(QStringLiteral("objId")).toString()))
            obj->setZorder(row.value(QStringLiteral("zorder"), 0.0).toDouble(), -1, false);
    }
    d->m_layerController->fillLayerList(savedOrder);
    if (IVdPage *page = GetCurrentPage())
        page->updateRect(QRectF());
    d->m_objectListAutoRefresh = true;
    sortLayerRowsByZorder(d->m_layerController);
    // The sort returns without refreshing when the order is already right, so the refresh is asked
    // for here as well.
    d->m_layerController->updateAllLayers();
}

// The engine's z-order request: 0 top, 1 up, 2 down, 3 bottom.
void CVDMainWindow::arrangeSelectedObject(int where)
{
    if (CVDRootObject *obj = getSelectedObject())
        SetObjectZOrder(GetCurrentPage(), obj, where);
    updateGroupRightAdjust();
}

void CVDMainWindow::doMenuFormatLayertop()
{
    arrangeSelectedObject(ArrangeTop);
}

void CVDMainWindow::doMenuFormatLayerup()
{
    arrangeSelectedObject(ArrangeUp);
}

void CVDMainWindow::doMenuFormatLayerdown()
{
    arrangeSelectedObject(ArrangeDown);
}

void CVDMainWindow::doMenuFormatLayerbottom()
{
    arrangeSelectedObject(ArrangeBottom);
}

// Tells the listeners which arrange commands make sense for the selected object. Its direct
// members sit in the rows below it and count as part of its block.
void CVDMainWindow::updateGroupRightAdjust()
{
    CVDRootObject *obj = getSelectedObject();
    if (!obj)
        return;
    const int r = d->m_layerController->getIndexByObjId(CLayerController::objectId(obj));
    const int m = obj->getChildObjects(DirectMembers).size();
    const int n = d->m_layerController->getCount();
    // The object and its direct members fill the whole list, so there is nothing to move past.
    const bool alone = n - m == 1;
    const bool topUp = r != 0 && !alone;
    // Moving down is also off when the block ends the list. For a group in row 1 with two members
    // in a list of four rows, 4 - 2 equals 1 + 1, so down and bottom are off while top and up stay
    // on.
    const bool downBottom = !(alone || (r != 0 && n - m == r + 1));
    emit notifyUpdateAdjustOrder(topUp, topUp, downBottom, downBottom);
}

// ---- Drops into and out of groups --------------------------------------------------------

void CVDMainWindow::doMoveObj2Group(int from, int to, int curMouseIndex, bool bMove2Group)
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    // The selection is put into page order, so the moved objects keep their stacking among
    // themselves however they were picked.
    const QList<CVDRootObject *> all = page->getAllObjects();
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    QList<CVDRootObject *> moved;
    for (CVDRootObject *obj : all) {
        if (selected.contains(obj))
            moved.append(obj);
    }
    CVDRootObject *dragged = getObjectById(d->m_layerController->getLayerObjId(from));

    CVDRootObject *parent = nullptr;
    CVDRootObject *anchor = nullptr;
    // The drop hit no row, so the objects go to page level. Position 0 leaves the anchor null, and
    // a later position takes the bottom page-level object as anchor.
    if (curMouseIndex < 0) {
        if (to < 0)
            return;
        if (to > 0)
            anchor = getObjectAbove(nullptr);
    } else {
        CVDRootObject *target = getObjectById(d->m_layerController->getLayerObjId(curMouseIndex));
        if (!target)
            return;
        if (target->GetType() == ObjectType::Group && bMove2Group) {
            // A group cannot be dropped into its own subtree.
            if (d->m_layerController->checkRowInSubTree(from, to))
                return;
            parent = target;
        } else {
            parent = target->parentObject();
            // Beside a row the target's parent becomes the new parent. The anchor is the target
            // when the drop is below it, and the sibling above the target when the drop is above
            // it.
            anchor = to > curMouseIndex ? target : getObjectAbove(target);
            // An anchor equal to the dragged object under the same parent means that it is already
            // in this place.
            if (dragged && anchor == dragged && parent == dragged->parentObject())
                return;
        }
    }
    if (parent) {
        const int p = d->m_layerController->getIndexByObjId(CLayerController::objectId(parent));
        const bool groupRow = d->m_layerController->getModel()->get(from, QStringLiteral("obj_type")).toInt() == 1;
        const int level = p >= 0 ? rowLevel(d->m_layerController, p) : 0;
        // The parent's level plus the depth of the dragged group may reach 5. A group holding one
        // nested group has depth 2, so it fits into a parent at level 3 and is refused at level 4.
        // Rows that are not groups skip this test.
        if (groupRow && (level > MaxDropParentLevel || level + getGroupDepth(dragged, 0) > MaxGroupNesting)) {
            CVDMsgBoxQueue::instance()->ask(
                {translated("LANG_MSGBOX_INFO", "Message"),
                 translated("IDS_LAYER_LEVEL_MAXIMUM_LIMIT", "layer level maximum limit.")});
            return;
        }
        // Catches a drop beside a member of the dragged group, where the parent lies inside the
        // group being moved.
        if (p >= 0 && d->m_layerController->checkRowInSubTree(from, p))
            return;
    }
    page->moveObjects(parent, anchor, moved, true, QString(), true);
    // The rows are rebuilt from the page, and the selection is marked on them again without being
    // announced.
    updateObjectList(false, true);
    d->m_layerController->updateAllLayers();
}

// ---- Groups --------------------------------------------------------------------------------

void CVDMainWindow::doCreateGroupObject(int selectedCount, bool bShortCut)
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    // By shortcut an empty selection does nothing. Otherwise it leads to an empty group at page
    // level.
    if (!page || (bShortCut && selectedCount == 0))
        return;
    const QList<CVDRootObject *> sel = page->getSelectedObjects();
    // The selected rows go into the new group; without a selection the group starts empty.
    const bool moveIn = !sel.isEmpty();
    const bool collapse = sel.size() > 1;
    CVDRootObject *ref = sel.isEmpty() ? nullptr : sel.first();
    CVDRootObject *before = nullptr;
    // The new group takes its place next to the first selected object: same parent, and before the
    // sibling that follows it. A topmost object leaves before null.
    if (ref) {
        const QList<CVDRootObject *> siblings = getBrotherObjects(ref);
        const int i = siblings.indexOf(ref);
        if (i >= 0 && i < siblings.size() - 1)
            before = siblings.at(i + 1);
    }
    CVDRootObject *parent = ref ? ref->parentObject() : nullptr;
    if (ref && moveIn) {
        const int row = d->m_layerController->getIndexByObjId(CLayerController::objectId(ref));
        const int level = row >= 0 ? rowLevel(d->m_layerController, row) : 0;
        int depth = 0;
        for (CVDRootObject *obj : sel)
            depth = qMax(depth, getGroupDepth(obj, 0));
        // The deepest selected object decides. With the first one at level 4 and a nested depth of
        // 2 the sum is 6, and the command stops. This happens before the undo group is opened, so
        // nothing has to be closed.
        if (level + depth > MaxGroupNesting) {
            CVDMsgBoxQueue::instance()->ask(
                {translated("IDS_SETUP_MSG_TITLE", "Message"),
                 translated("IDS_LAYER_LEVEL_MAXIMUM_LIMIT", "layer level maximum limit.")});
            return;
        }
    }
    // Creating the group and moving the members form one undo step. Nothing between here and
    // endUndoGroup may return early, or the step would stay open.
    d->m_framework->beginUndoGroup(QStringLiteral("IDS_LAYERLIST_NEW_GROUP"));
    CVDRootObject *group = page->createGroup(parent, before, d->m_layerController->genGroupName());
    if (group && moveIn) {
        // In stacking order, bottom first, so the group stacks its members as they were.
        const QList<CVDRootObject *> current = page->getSelectedObjects();
        QList<CVDRootObject *> members;
        for (CVDRootObject *obj : page->getAllObjects()) {
            if (current.contains(obj))
                members.append(obj);
        }
        page->moveObjects(group, nullptr, members, true, QString(), true);
        updateObjectList(false, true);
    }
    if (group) {
        // The rows are rebuilt so the new group has one.
        if (d->m_layerController->getIndexByObjId(CLayerController::objectId(group)) < 0)
            updateObjectList(false, false);
        const int row = d->m_layerController->getIndexByObjId(CLayerController::objectId(group));
        if (collapse) {
            // The folded state goes to the row and to the object, the same pair that doExpandGroup
            // writes.
            d->m_layerController->setLayerExpand(row, false);
            group->setOtherParams(QStringLiteral("obj_expand"), false);
        }
        // The members are deselected before the group is selected below, so that the group alone
        // remains chosen.
        page->clearSelection();
        // The group's row is the one the panel acts on next (its opacity, the brush).
        d->m_layerController->setLayerSelected(row, true);
        d->m_layerController->setLayerMain(row, true);
        group->doSelected(true, false);
    }
    d->m_framework->endUndoGroup();
    // The group was chosen without the page's notice: Properties and the bars hear of it as
    // of a click on it, so they show the group's bounds, not its first member's.
    if (group)
        announceCurrentSelection();
}

// Creates an empty group next to a reference object and moves nothing into it. The first selected
// object is the reference; without a selection it is the object of row curIndex, and with neither
// the group goes to page level.
void CVDMainWindow::doCreateGroupObject(int curIndex)
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    const QList<CVDRootObject *> sel = page->getSelectedObjects();
    CVDRootObject *ref = nullptr;
    if (sel.isEmpty()) {
        if (curIndex >= 0)
            ref = getObjectById(d->m_layerController->getLayerObjId(curIndex));
    } else {
        ref = sel.first();
        curIndex = d->m_layerController->getIndexByObjId(CLayerController::objectId(ref));
    }
    CVDRootObject *before = nullptr;
    if (ref) {
        const QList<CVDRootObject *> siblings = getBrotherObjects(ref);
        const int i = siblings.indexOf(ref);
        if (i >= 0 && i < siblings.size() - 1)
            before = siblings.at(i + 1);
    }
    page->createGroup(ref ? ref->parentObject() : nullptr, before, d->m_layerController->genGroupName());
    if (curIndex >= 0) {
        updateObjectList(false, false);
        d->m_layerController->setLayerSelected(curIndex, true);
        page->clearSelection();
    }
}

// The page does the grouping on its current selection. A refusal is logged and not shown to the
// person.
void CVDMainWindow::doGroupObject()
{
    IVdPage *page = d->m_framework ? GetCurrentPage() : nullptr;
    if (!page)
        return;
    const QList<CVDRootObject *> selected = page->getSelectedObjects();
    if (!page->groupObjects(selected))
        qDebug() << "CVDMainWindow::doGroupObject() error";
}

void CVDMainWindow::doUngroupObject()
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    QList<CVDRootObject *> members;
    if (!page->ungroupObject(members, getSelectedObject()))
        qDebug() << "CVDMainWindow::doUngroupObject() error";
}

bool CVDMainWindow::canMergeSelectObjects()
{
    IVdPage *page = GetCurrentPage();
    return page && page->canMerge(page->getSelectedObjects());
}

bool CVDMainWindow::canSetToBeClipMask()
{
    IVdPage *page = GetCurrentPage();
    CVDRootObject *obj = page ? getSelectedObject() : nullptr;
    return obj && page->canBeClipMask(obj);
}

bool CVDMainWindow::mergerSelectedObjects()
{
    IVdPage *page = GetCurrentPage();
    if (!page)
        return false;
    QList<CVDRootObject *> toMerge;
    QList<QGraphicsItem *> visibleOthers;
    // What to merge is read from the panel's selected rows. The visible graphics items of the
    // remaining rows are collected separately and handed to the page with them.
    for (int i = 0; i < d->m_layerController->getCount(); ++i) {
        CVDRootObject *obj = getObjectById(d->m_layerController->getLayerObjId(i));
        if (d->m_layerController->getLayerSelected(i)) {
            if (obj)
                toMerge.append(obj);
            continue;
        }
        QGraphicsItem *item = obj ? obj->GetGraphicsItemPtr() : nullptr;
        if (item && item->isVisible())
            visibleOthers.append(item);
    }
    // A single picture has nothing to merge with. A single object of another type goes on to
    // mergeObjects.
    if (toMerge.size() == 1 && toMerge.first()->GetType() == ObjectType::Image)
        return false;
    page->mergeObjects(toMerge, visibleOthers, nullptr, false, nullptr, true);
    return true;
}
