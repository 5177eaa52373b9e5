/*
 * Keeps a page's objects as a tree of lists, bottom object first, and mirrors it in a graphics
 * scene. An edit first works out where objects are and where they end up, with TreeSim when
 * several containers may change, and then either pushes a CTreeChangeCmd or applies the placements
 * at once. applyPlacements() works in a fixed order: read places, detach, attach, renumber,
 * refresh clipping. Z-values double as hints to an object's place; a stale one costs a search, not
 * a wrong answer. The selection is an ordered list beside the tree, with m_flagged holding the
 * objects whose flag is set.
 */
#include "CVdPage.h"

#include "ImageUtil.h"
#include "CPageCompositor.h"
#include "CVdPageScene.h"

#include "CDocRenderer.h"
#include "CObjectMerger.h"
#include "CPageInteraction.h"
#include "CPictureObjects.h"
#include "CSelectionObject.h"
#include "IVdControllerApi.h"

#include "CBaseObject.h"
#include "CClipMask.h"
#include "CDocument.h"
#include "CEngineCallLog.h"
#include "CGroupObject.h"
#include "CNotifyDispatcher.h"
#include "CPageBgProp.h"
#include "CRenderGeneration.h"
#include "PageChange.h"
#include "CUndoRedo.h"
#include "Framework.h"
#include "GuideManager.h"
#include "IDocument.h"
#include "IFramework.h"
#include "PsdGroupData.h"
#include "commands/CFlagCmd.h"
#include "commands/CTreeChangeCmd.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

const char kPageIface[] = "IVdPage";
// A show moves its animations on by this much per frame step.
constexpr int kShowFrameMs = 40;
// Between changes a member's z-value names its place in its container: base + step × index.
constexpr double kZBase = 12.0;
// Place 0 gets 12 and place 3 gets 18; zPlace() goes back by (18 - 12) / 2 = 3.
constexpr double kZStep = 2.0;
// From this many objects leaving the tree at once, the scene's index is brought up to date first.
constexpr int kManyLeaving = 64;

// The place obj's z-value names when obj is there, or -1.
int zPlace(const QList<CVDRootObject *> &list, CVDRootObject *obj)
{
    // Checked as a double first: a z-value set from elsewhere may be anything.
    const double place = std::round((obj->getZorder() - kZBase) / kZStep);
    // The value is just a hint, so the list has to hold obj at that very place. The range is
    // checked before the cast, since a huge double does not fit an int; a NaN fails the first
    // comparison.
    return place >= 0 && place < list.size() && list.at(int(place)) == obj ? int(place) : -1;
}

// The place of obj in list; *scanned counts the members a search walked past the hint.
int placeIn(const QList<CVDRootObject *> &list, CVDRootObject *obj, qint64 *scanned)
{
    if (const int place = zPlace(list, obj); place >= 0)
        return place;
    // Reached when the z-value is stale. A miss counts the whole list as scanned.
    const int at = list.indexOf(obj);
    *scanned += at >= 0 ? at + 1 : list.size();
    return at;
}

CGroupObject *asGroup(CVDRootObject *obj)
{
    return dynamic_cast<CGroupObject *>(CBaseObject::fromRoot(obj));
}

// Membership among many objects: one sorted array, not a node per member.
class ObjectSet
{
public:
    explicit ObjectSet(const QList<CVDRootObject *> &objs) : m_sorted(objs.cbegin(), objs.cend())
    {
        // std::less orders unrelated pointers, which a plain < does not promise. Repeats are
        // erased, so size() counts distinct objects.
        std::sort(m_sorted.begin(), m_sorted.end(), std::less<CVDRootObject *>());
        m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
    }

    // The member's slot in [0, size()), or -1.
    int slotOf(CVDRootObject *obj) const
    {
        const auto it = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), obj, std::less<CVDRootObject *>());
        return it != m_sorted.cend() && *it == obj ? int(it - m_sorted.cbegin()) : -1;
    }
    bool contains(CVDRootObject *obj) const { return slotOf(obj) >= 0; }
    int size() const { return int(m_sorted.size()); }

private:
    std::vector<CVDRootObject *> m_sorted;
};

// True when obj lies inside another object of objs; such objects travel with it.
bool insideAnotherOf(const ObjectSet &objs, CVDRootObject *obj)
{
    // Starts at the parent, so obj being in objs itself does not count.
    for (CVDRootObject *p = obj->parentObject(); p; p = p->parentObject())
        if (objs.contains(p))
            return true;
    return false;
}

// The objects of objs that keep passes, each once, in their order; given holds all of objs.
template <typename Keep>
QList<CVDRootObject *> distinctOf(const QList<CVDRootObject *> &objs, const ObjectSet &given, Keep keeps)
{
    QList<CVDRootObject *> out;
    std::vector<bool> taken(size_t(given.size()), false);
    out.reserve(objs.size());
    for (CVDRootObject *obj : objs) {
        // The slot is used as an index unchecked; an object missing from given would answer -1
        // here.
        const int slot = given.slotOf(obj);
        // Once keeps has accepted an object it is not asked about it again, so it may record what
        // it accepts, as deleteObjects() does. Given A, B, A the result is A, B.
        if (taken[size_t(slot)] || !keeps(obj))
            continue;
        taken[size_t(slot)] = true;
        out.append(obj);
    }
    return out;
}

// A copy of the containers an operation touches, to work out where everything ends up.
class TreeSim
{
public:
    // Nothing on the page changes through this class: the operations work on copies, and
    // placements() then says what to do. copies points to a counter that grows by the members
    // copied.
    TreeSim(const QList<CVDRootObject *> &top, qint64 *copies) : m_top(top), m_copies(copies) {}

    QList<CVDRootObject *> &list(CVDRootObject *container)
    {
        QList<CVDRootObject *> &l = copyOf(container);
        // What was taken out since leaves in one pass.
        auto pending = m_pending.find(container);
        if (pending != m_pending.end()) {
            // Copied out first: erasing the entry destroys the set that the pass over the list
            // still needs.
            const QSet<CVDRootObject *> gone = pending.value();
            m_pending.erase(pending);
            l.erase(std::remove_if(l.begin(), l.end(), [&gone](CVDRootObject *o) { return gone.contains(o); }),
                    l.end());
        }
        // The caller may change the list through the reference, so places worked out earlier no
        // longer hold. target() therefore stores its index after calling this.
        m_places.remove(container);
        return l;
    }

    CVDRootObject *containerOf(CVDRootObject *obj) const
    {
        // Asked with contains() because a stored null means the top level, not an object unknown
        // to the simulation.
        return m_container.contains(obj) ? m_container.value(obj) : obj->parentObject();
    }

    // Notes the removal and leaves the list as it is until list() is next called for that
    // container. Taking out a thousand members so costs one pass instead of a thousand.
    void remove(CVDRootObject *obj)
    {
        CVDRootObject *container = containerOf(obj);
        copyOf(container);
        m_pending[container].insert(obj);
        m_places.remove(container);
        m_removed.insert(obj);
        m_touched.append(obj);
    }

    void insert(CVDRootObject *obj, CVDRootObject *container, int index)
    {
        // Carries out pending removals before inserting. Without that, an object removed and put
        // back into the same container would be swept out again later, and index would count
        // members that have gone.
        QList<CVDRootObject *> &l = list(container);
        l.insert(qBound(0, index, int(l.size())), obj);
        m_container.insert(obj, container);
        m_removed.remove(obj);
        m_touched.append(obj);
    }

    // Answers the place an object ends up in. One that was removed and not put back gets a default
    // Location, which stands for being out of the tree.
    CVdPage::Location target(CVDRootObject *obj)
    {
        CVdPage::Location loc;
        if (m_removed.contains(obj))
            return loc;
        loc.container = containerOf(obj);
        auto places = m_places.find(loc.container);
        if (places == m_places.end()) {
            // The places of a container's final list, worked out once for all its members.
            const QList<CVDRootObject *> &l = list(loc.container);
            QHash<CVDRootObject *, int> index;
            index.reserve(l.size());
            for (int i = 0; i < l.size(); ++i)
                index.insert(l.at(i), i);
            places = m_places.insert(loc.container, index);
        }
        // The index in the finished list, so it counts the other arrivals as well.
        loc.index = places.value().value(obj, -1);
        loc.inTree = loc.index >= 0;
        return loc;
    }

    // Lists the touched objects once, in the order they were first touched, with their place on
    // the real page and their simulated one. Siblings that merely shift are not listed:
    // applyPlacements() renumbers those.
    CVdPage::Placements placements(const CVdPage *page)
    {
        CVdPage::Placements out;
        QSet<CVDRootObject *> seen;
        out.reserve(m_touched.size());
        seen.reserve(m_touched.size());
        for (CVDRootObject *obj : qAsConst(m_touched)) {
            if (seen.contains(obj))
                continue;
            seen.insert(obj);
            out.append({obj, page->locationOf(obj), target(obj)});
        }
        return out;
    }

private:
    // A container is copied on first use, so an operation pays for the containers it touches. Null
    // stands for the top level; an object that is not a group gets an empty list.
    QList<CVDRootObject *> &copyOf(CVDRootObject *container)
    {
        auto it = m_lists.find(container);
        if (it == m_lists.end()) {
            QList<CVDRootObject *> initial = m_top;
            if (container) {
                CGroupObject *group = asGroup(container);
                initial = group ? group->childList() : QList<CVDRootObject *>();
            }
            *m_copies += initial.size();
            it = m_lists.insert(container, initial);
        }
        return it.value();
    }

    QList<CVDRootObject *> m_top;
    qint64 *m_copies;
    QHash<CVDRootObject *, QList<CVDRootObject *>> m_lists;
    QHash<CVDRootObject *, QSet<CVDRootObject *>> m_pending;
    QHash<CVDRootObject *, QHash<CVDRootObject *, int>> m_places;
    // Where inserted objects now live, with null for the top level; objects not in here are still
    // where the page has them.
    QHash<CVDRootObject *, CVDRootObject *> m_container;
    QSet<CVDRootObject *> m_removed;
    // Repeats are left in here and dropped by placements().
    QList<CVDRootObject *> m_touched;
};

// Frames and handles of objects that left the selection go from the screen at once, not
// at the next repaint.
void repaintSelection(IVdPage *page)
{
    if (CPageInteraction *interaction = CPageInteraction::existing(page))
        interaction->repaintOverlay();
}

} // namespace

CVdPage::CVdPage(IDocument *document, QSizeF size, int dpi, QObject *parent)
    : QObject(parent),
      m_document(document),
      m_scene(std::make_unique<CVdPageScene>(this)),
      m_guid(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_size(size),
      m_background(std::make_unique<CPageBgProp>(this))
{
    m_background->setForPage(true);
    m_background->setForPageBackground(true);
    m_background->setFillType(CPageBgProp::FillColor);
    m_background->setColor(Qt::white);
    m_background->setFillEnable(false);
    m_values.insert(QStringLiteral("pageDpi"), dpi);
    m_values.insert(QStringLiteral("pageId"), m_guid);
    // The scene reaches one page size beyond the page on each side: a page of 100 × 50 gets a
    // scene from (-100, -50) to (200, 100).
    m_scene->setSceneRect(-size.width(), -size.height(), 3 * size.width(), 3 * size.height());
    CPageInteraction::forPage(this);
}

CVdPage::~CVdPage()
{
    // The interaction filters the scene's events and paints through an item of it: it
    // goes first, or the scene's last events (a view letting go of an active window)
    // would reach it after its item is gone.
    delete CPageInteraction::existing(this);
    // The scene deletes the items of the tree; nothing else here owns objects.
    m_top.clear();
    // The scene is a member and goes after this body, so the lists are emptied while the objects
    // they name still exist.
    m_selection.clear();
    m_flagged.clear();
}

CUndoRedo *CVdPage::undoStack() const
{
    if (auto *document = dynamic_cast<CDocument *>(m_document))
        return document->undoStack();
    // A document that is not a CDocument has no stack to ask for; the current one takes its steps.
    return CUndoRedo::GetInstance();
}

void CVdPage::restorePageGuid(const QString &guid)
{
    // An empty or overlong id is ignored and the page keeps the one made in the constructor.
    if (guid.isEmpty() || guid.size() > 64)
        return;
    m_guid = guid;
    // The id is held twice, in m_guid and among the values; both have to change together.
    m_values.insert(QStringLiteral("pageId"), m_guid);
}

QGraphicsScene *CVdPage::getScene() const { return m_scene.get(); }
QRectF CVdPage::getPageRect() const { return QRectF(QPointF(0, 0), m_size); }

void CVdPage::setPageSize(QSizeF size)
{
    CEngineCallLog::record(kPageIface, "setPageSize", size);
    m_size = size;
    m_scene->setSceneRect(-size.width(), -size.height(), 3 * size.width(), 3 * size.height());
    // The background covers another area.
    m_scene->update();
}

void CVdPage::paint(QPainter *painter, const QRectF &visible)
{
    CPageCompositor::drawComposed(this, painter, visible);
}

void CVdPage::updateRect(const QRectF &rect)
{
    // An empty rectangle stands for the whole page.
    m_scene->update(rect.isEmpty() ? getPageRect() : rect);
}

// Tree primitives

QList<CVDRootObject *> *CVdPage::listOf(CVDRootObject *container)
{
    // Null is the top level. A container that is not a group has no list, and callers have to
    // expect the null answered for it.
    if (!container)
        return &m_top;
    CGroupObject *group = asGroup(container);
    return group ? &group->childList() : nullptr;
}

const QList<CVDRootObject *> *CVdPage::listOf(CVDRootObject *container) const
{
    // Shares the look-up of the other overload, which changes nothing itself, and hands the list
    // out as const.
    return const_cast<CVdPage *>(this)->listOf(container);
}

// Finds an object's container and its index there. An object in no list, like a null one, answers
// inTree false with a null container.
CVdPage::Location CVdPage::locationOf(CVDRootObject *obj) const
{
    Location loc;
    if (!obj)
        return loc;
    ++m_work.placeReads;
    loc.container = obj->parentObject();
    if (!loc.container) {
        // The z-value answers without a look-up when it names the place.
        loc.index = zPlace(m_top, obj);
        loc.inTree = loc.index >= 0;
        // A null parent also fits an object in no tree. When the z-value does not name the place,
        // onTopLevel() decides whether searching the top level is worth it.
        if (loc.inTree || !onTopLevel(obj))
            return loc;
    }
    // Reached by members of a container and by top-level objects whose z-value is stale.
    const QList<CVDRootObject *> *list = listOf(loc.container);
    loc.index = list ? placeIn(*list, obj, &m_work.placeScans) : -1;
    loc.inTree = loc.index >= 0;
    // A parent that does not list the object is no container of it, so it is not reported as one.
    if (!loc.inTree)
        loc.container = nullptr;
    return loc;
}

bool CVdPage::contains(CVDRootObject *obj) const
{
    if (!obj)
        return false;
    // Climbs to the topmost ancestor and checks at each level that the parent really lists the
    // child; a parent pointer alone proves nothing. A member whose group was deleted is thus not
    // on the page either.
    CVDRootObject *root = obj;
    while (CVDRootObject *parent = root->parentObject()) {
        // Members of objects that are not groups (elements of a document) belong to their owner.
        const QList<CVDRootObject *> *list = listOf(parent);
        if (list ? placeIn(*list, root, &m_work.placeScans) < 0 : !parent->getChildObjects(1).contains(root))
            return false;
        root = parent;
    }
    return zPlace(m_top, root) >= 0 || onTopLevel(root);
}

bool CVdPage::onTopLevel(CVDRootObject *obj) const
{
    const CBaseObject *base = CBaseObject::fromRoot(obj);
    // Answers without searching m_top. This rests on attach() and detachAll() setting the tree
    // page and the parent together with the lists.
    return base && base->treePage() == this && !base->parentObject();
}

bool CVdPage::isInside(CVDRootObject *obj, CVDRootObject *container) const
{
    // Starts at the container itself, so an object counts as inside itself. moveObjects() relies
    // on that to refuse moving a group into itself.
    for (CVDRootObject *p = container; p; p = p->parentObject())
        if (p == obj)
            return true;
    return false;
}

// Puts obj into one list and sets its scene item, parent and page to match. The index is clamped
// to the list and the one used is answered; -1 means nothing was changed. The z-value is left
// alone, so the caller has to renumber the container.
int CVdPage::attach(CVDRootObject *obj, CVDRootObject *container, int index)
{
    CBaseObject *base = CBaseObject::fromRoot(obj);
    QList<CVDRootObject *> *list = listOf(container);
    if (!base || !list)
        return -1;
    index = qBound(0, index, int(list->size()));
    list->insert(index, obj);
    // A member's item enters the scene through its parent item; a top-level one has to be added to
    // the scene itself.
    if (CBaseObject *parent = CBaseObject::fromRoot(container))
        base->setParentItem(parent);
    else
        m_scene->addItem(base);
    base->setParentObjectInternal(container);
    base->setTreePage(this);
    obj->setBelongPage(this);
    return index;
}

void CVdPage::detach(CVDRootObject *obj)
{
    // The places have to be taken while the object is still in its list. One that is in no list
    // still has its parent and page cleared.
    const Leaving leaving{{obj, locationOf(obj)}};
    detachAll(leaving, leavingPlaces(leaving));
}

// Marks for each container which of its places are leaving, in a row of flags as long as its list:
// of five members losing the second and the fourth, flags 1 and 3 are set. The flags fit the lists
// as they are now, so nothing may be inserted or removed before detachAll() uses them.
QHash<CVDRootObject *, std::vector<bool>> CVdPage::leavingPlaces(const Leaving &leaving) const
{
    QHash<CVDRootObject *, std::vector<bool>> places;
    for (const auto &l : leaving) {
        if (!l.second.inTree)
            continue;
        CVDRootObject *container = l.second.container;
        auto it = places.find(container);
        if (it == places.end())
            it = places.insert(container, std::vector<bool>(size_t(listOf(container)->size()), false));
        it.value()[size_t(l.second.index)] = true;
    }
    return places;
}

void CVdPage::detachAll(const Leaving &leaving, const QHash<CVDRootObject *, std::vector<bool>> &places)
{
    // Each list loses its leaving members in one pass, by their places.
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        QList<CVDRootObject *> &list = *listOf(it.key());
        const std::vector<bool> &gone = it.value();
        // Members that stay slide down over the gaps in their old order: A B C D E without places
        // 1 and 3 becomes A C E, and the two entries left at the end are erased.
        int kept = 0;
        for (int i = 0; i < list.size(); ++i)
            if (!gone[size_t(i)])
                list[kept++] = list.at(i);
        list.erase(list.begin() + kept, list.end());
    }
    // The scene walks a list to find an item it has not indexed yet (added in this turn, or
    // before any paint): many leaving at once are indexed first (a query brings the index up
    // to date). Its top-level items are kept in z-order once painted, where the first found
    // is the bottom one: they leave bottom first.
    if (leaving.size() > kManyLeaving)
        m_scene->items(QPointF());
    for (const auto &l : leaving) {
        CVDRootObject *obj = l.first;
        CBaseObject *base = CBaseObject::fromRoot(obj);
        if (!base)
            continue;
        // What leaves the tree is no longer selected; its flags must not outlive it here.
        if (!m_flagged.isEmpty())
            unflagSubtree(obj);
        // Without a parent the item is still in the scene, as a top-level one, so it is taken out
        // next. After removeItem() the scene does not delete it; its owner is then someone else.
        base->setParentItem(nullptr);
        if (base->scene())
            base->scene()->removeItem(base);
        base->setParentObjectInternal(nullptr);
        base->setTreePage(nullptr);
    }
}

QVector<CVdPage::Location> CVdPage::applyPlacements(const Placements &placements, bool after, bool fresh)
{
    // Objects made off the page count their changes for no document: placing them is the change.
    CRenderGeneration::bump(PageChange::of(this));
    // Only what follows the first changed slot of each container gets new z-values.
    QHash<CVDRootObject *, int> firstChanged;
    // Keeps the lowest changed index of a container; members below it keep their place and their
    // z-value.
    auto touch = [&firstChanged](CVDRootObject *container, int index) {
        auto it = firstChanged.find(container);
        if (it == firstChanged.end())
            firstChanged.insert(container, index);
        else
            *it = std::min(*it, index);
    };
    // Places are read before anything moves, while the z-values still name them.
    QVector<Location> before;
    Leaving leaving;
    before.reserve(placements.size());
    leaving.reserve(placements.size());
    for (const Placement &p : placements) {
        // Reading each place again would touch every object once more: on a large page
        // that is a cache miss per object.
        before.append(fresh ? p.before : locationOf(p.obj));
        const Location &now = before.constLast();
        if (!now.inTree)
            continue;
        touch(now.container, now.index);
        leaving.append({p.obj, now});
    }
    const QHash<CVDRootObject *, std::vector<bool>> places = leavingPlaces(leaving);
    // The member under a leaving one that itself stays may change its clipping role.
    QList<CVDRootObject *> belowEmptied;
    for (const auto &l : qAsConst(leaving)) {
        // At index 0 there is nothing below. A member below that leaves as well is skipped, as it
        // has no role left here.
        const int under = l.second.index - 1;
        if (under >= 0 && !places.constFind(l.second.container).value().at(size_t(under)))
            belowEmptied.append(listOf(l.second.container)->at(under));
    }
    detachAll(leaving, places);
    // Groups numbered inside as well, sorted for look-up.
    std::vector<CVDRootObject *> freshGroups;
    Placements targets;
    for (const Placement &p : placements)
        if ((after ? p.after : p.before).inTree)
            targets.append(p);
    // The indexes count the finished lists, so lower places are filled first. With X Y in the
    // list, A meant for 0 and B for 2, this gives A X B Y; B first would give A X Y B. Members may
    // arrive before their group does, since its list exists either way.
    std::stable_sort(targets.begin(), targets.end(), [after](const Placement &a, const Placement &b) {
        return (after ? a.after : a.before).index < (after ? b.after : b.before).index;
    });
    QVector<Location> placed;
    for (const Placement &p : qAsConst(targets)) {
        const Location &loc = after ? p.after : p.before;
        const int index = attach(p.obj, loc.container, loc.index);
        if (index >= 0) {
            touch(loc.container, index);
            if (p.obj->isGroup())
                freshGroups.push_back(p.obj);
            // The index stays right, because later arrivals in this container go in above it.
            placed.append({loc.container, index, true});
        }
    }
    // renumber() looks groups up by binary search, with the same ordering as here.
    std::sort(freshGroups.begin(), freshGroups.end(), std::less<CVDRootObject *>());
    // Runs once all have arrived. A container may itself have left the tree in this change, as a
    // dissolved group does, and is then passed over.
    for (auto it = firstChanged.cbegin(); it != firstChanged.cend(); ++it)
        if (!it.key() || contains(it.key()))
            renumber(it.key(), it.value(), &freshGroups);
    // A change of order may give a clipped object a new base: only the neighbours of the
    // changed places can change roles.
    for (const Location &loc : qAsConst(placed))
        if (const QList<CVDRootObject *> *list = listOf(loc.container))
            m_work.clipChecks += CClipMask::refreshAt(*list, loc.index, true);
    for (CVDRootObject *under : qAsConst(belowEmptied)) {
        // Its place is read again, as members below it may have come or gone.
        const Location loc = locationOf(under);
        if (loc.inTree)
            m_work.clipChecks += CClipMask::refreshAt(*listOf(loc.container), loc.index + 1, false);
    }
    return before;
}

void CVdPage::setZ(CVDRootObject *obj, int index)
{
    // No undo step is asked for: the z-value follows from the place, and undoing the placement
    // renumbers it.
    obj->setZorder(kZBase + kZStep * index, 0, false);
    ++m_work.zWrites;
}

// Members of a container from `from` on get their place's z-value; groups placed by
// this change (freshGroups) or a full renumber (none given) are numbered inside as well.
void CVdPage::renumber(CVDRootObject *container, int from, const std::vector<CVDRootObject *> *freshGroups)
{
    QList<CVDRootObject *> *list = listOf(container);
    if (!list)
        return;
    for (int k = std::max(from, 0); k < list->size(); ++k) {
        CVDRootObject *obj = list->at(k);
        setZ(obj, k);
        if (obj->isGroup()
            && (!freshGroups
                || std::binary_search(freshGroups->cbegin(), freshGroups->cend(), obj, std::less<CVDRootObject *>())))
            renumber(obj);
    }
}

void CVdPage::renumberAll() { renumber(nullptr); }

// Clears the flags of obj and, for a group, of what lies inside it. m_selection still names the
// objects afterwards; pruneSelection() drops those.
void CVdPage::unflagSubtree(CVDRootObject *obj)
{
    if (m_flagged.remove(obj)) {
        if (CBaseObject *base = CBaseObject::fromRoot(obj))
            base->setSelectedFlag(false);
        ++m_work.selectionFlags;
    }
    if (obj->isGroup())
        for (CVDRootObject *child : obj->getChildObjects(1))
            unflagSubtree(child);
}

// Makes the page let go of obj without an undo step and without deleting it. It leaves the tree
// first, since pruneSelection() at the end keeps whatever contains() still finds.
void CVdPage::forgetObject(CVDRootObject *obj)
{
    if (!obj)
        return;
    if (locationOf(obj).inTree)
        detach(obj);
    if (m_editing && CBaseObject::fromRoot(obj) == m_editing.data())
        endEditing();
    if (m_selectionObject == obj)
        m_selectionObject = nullptr;
    if (m_cutter == obj)
        m_cutter = nullptr;
    if (m_painterObject == obj)
        m_painterObject = nullptr;
    pruneSelection();
}

// Carries out a worked-out change. The two lists name the objects the command has to look after
// while they are off the page: removed ones while the change is done, added ones while it is
// undone.
void CVdPage::runPlacement(const Placements &placements, UndoId::Code commandId, const QString &nameId, bool withUndo,
                           int notifyMode, const QList<CVDRootObject *> &ownedIfDone,
                           const QList<CVDRootObject *> &ownedIfUndone)
{
    const auto mode = CTreeChangeCmd::NotifyMode(notifyMode);
    if (withUndo) {
        // Pushing runs the command's redo(), so the change itself happens inside this call.
        undoStack()->push(
            new CTreeChangeCmd(this, placements, commandId, nameId, mode, ownedIfDone, ownedIfUndone));
        return;
    }
    // The last argument says the places are fresh: they were read just before, with nothing moved
    // since.
    CTreeChangeCmd::apply(this, placements, true, mode, true);
    // Removed without undo: older commands may still name them, so they stay alive.
    for (CVDRootObject *obj : ownedIfDone)
        if (!contains(obj))
            undoStack()->retire(obj);
}

// Selection

void CVdPage::notifySelection() { notifySelection(QSet<CVDRootObject *>(m_selection.cbegin(), m_selection.cend())); }

// Brings the flags in line with the selection and reports it. now has to hold the same objects as
// m_selection: with A and B flagged and B and C selected, A loses its flag and B and C get theirs.
void CVdPage::notifySelection(const QSet<CVDRootObject *> &now)
{
    // Only the objects whose state changed are touched: a report costs the selection, not the page.
    for (CVDRootObject *obj : qAsConst(m_flagged)) {
        ++m_work.selectionFlags;
        if (!now.contains(obj))
            if (CBaseObject *base = CBaseObject::fromRoot(obj))
                base->setSelectedFlag(false);
    }
    for (CVDRootObject *obj : qAsConst(m_selection)) {
        ++m_work.selectionFlags;
        if (CBaseObject *base = CBaseObject::fromRoot(obj))
            base->setSelectedFlag(true);
    }
    // Set before the report goes out, so a listener that changes the selection again starts from
    // matching sets.
    m_flagged = now;
    repaintSelection(this);
    CNotifyDispatcher::selectionChanged(m_selection);
}

void CVdPage::pruneSelection()
{
    QList<CVDRootObject *> kept;
    for (CVDRootObject *obj : qAsConst(m_selection))
        if (contains(obj))
            kept.append(obj);
    // Nothing was dropped, so nobody is told.
    if (kept.size() == m_selection.size())
        return;
    m_selection = kept;
    notifySelection();
}

// Changes one object's state and leaves the rest of the selection alone, keeping m_selection and
// m_flagged in step. Objects off the page and repeated requests are ignored. Without notify the
// flag and the overlay still change, but listeners are not told.
void CVdPage::setObjectSelected(CVDRootObject *obj, bool select, bool notify)
{
    if (!contains(obj))
        return;
    const bool has = m_selection.contains(obj);
    if (select == has)
        return;
    if (select) {
        m_selection.append(obj);
        m_flagged.insert(obj);
    } else {
        m_selection.removeOne(obj);
        m_flagged.remove(obj);
    }
    if (CBaseObject *base = CBaseObject::fromRoot(obj)) {
        base->setSelectedFlag(select);
        if (!select)
            base->setShowHandles(nullptr, true, false); // hidden handles last one selection
    }
    repaintSelection(this);
    if (notify)
        CNotifyDispatcher::selectionChanged(m_selection);
}

// Replaces the whole selection; null clears it.
void CVdPage::selectObject(CVDRootObject *obj) { setSelection(obj ? QList<CVDRootObject *>{obj} : QList<CVDRootObject *>{}); }

void CVdPage::select(CVDRootObject *obj)
{
    if (!contains(obj))
        return;
    // Adds to the selection, unlike selectObject(). The report goes out even when obj was selected
    // already.
    if (!m_selection.contains(obj))
        m_selection.append(obj);
    notifySelection();
}

void CVdPage::selectAll()
{
    CEngineCallLog::record(kPageIface, "setSelection", m_top.size());
    // The top level is on the page, each once: nothing to filter.
    applySelection(m_top);
}
void CVdPage::clearSelection() { setSelection({}); }

void CVdPage::setSelection(const QList<CVDRootObject *> &objs)
{
    CEngineCallLog::record(kPageIface, "setSelection", objs.size());
    // Repeats and objects not on this page are dropped and the given order is kept, which is what
    // applySelection() expects.
    const ObjectSet given(objs);
    applySelection(distinctOf(objs, given, [this](CVDRootObject *obj) { return contains(obj); }));
}

// Replaces the selection by kept, whose objects have to be distinct and on the page already:
// setSelection() filters them, selectAll() has no need to.
void CVdPage::applySelection(const QList<CVDRootObject *> &kept)
{
    const QSet<CVDRootObject *> now(kept.cbegin(), kept.cend());
    // Each object that leaves is visited once: its flag and its handles go together, as
    // a second walk would miss the cache again per object on a large page.
    for (CVDRootObject *left : qAsConst(m_selection)) {
        CBaseObject *base = now.contains(left) ? nullptr : CBaseObject::fromRoot(left);
        if (!base)
            continue;
        if (m_flagged.remove(left)) {
            base->setSelectedFlag(false);
            ++m_work.selectionFlags;
        }
        // An object may have left the page while still selected; its handles are then left alone.
        if (contains(left))
            base->setShowHandles(nullptr, true, false);
    }
    m_selection = kept;
    // Hands over the set built above, so it is not built a second time.
    notifySelection(now);
}

void CVdPage::setActiveObject(CVDRootObject *obj)
{
    if (!contains(obj))
        return;
    // The active object stands at the front of the selection. One that was not selected joins
    // there, and the others keep their order.
    m_selection.removeOne(obj);
    m_selection.prepend(obj);
    notifySelection();
}

CVDRootObject *CVdPage::getEditingObject() const { return m_editing.data(); }

void CVdPage::endEditing()
{
    // m_editing is cleared before the object is told, so a call back into the page finds nothing
    // being edited and does not end it twice. The QPointer turns null should the object be gone.
    QPointer<CBaseObject> ending = m_editing;
    m_editing = nullptr;
    if (ending)
        ending->endEditing();
}

void CVdPage::setEditingObject(CVDRootObject *obj, bool end)
{
    CBaseObject *next = CBaseObject::fromRoot(obj);
    // Remembers the object being left, and stays null when the same one is set again. It is looked
    // at even when end is false and its endEditing() is not called from here.
    const QPointer<CBaseObject> left = m_editing.data() != next ? m_editing : nullptr;
    if (end && m_editing && m_editing.data() != next)
        endEditing();
    m_editing = next;
    // Once the call that ended its editing has unwound: the text may go then.
    if (left && left->GetType() == ObjectType::Text)
        QTimer::singleShot(0, this, [this, left] { withdrawUntypedText(left.data()); });
}

// Takes back the placing of a text that was left empty, so no step remains for it. By the time
// this runs the text may have been opened again, taken off the page or deleted, so all of that is
// checked anew.
void CVdPage::withdrawUntypedText(CBaseObject *text)
{
    CUndoRedo *stack = undoStack();
    if (!text || !text->isEmpty() || text == m_editing.data() || !contains(text) || !stack || stack->index() == 0)
        return;
    // Typed into, the newest step would be the typing, not the placing.
    const auto *placing = dynamic_cast<const CTreeChangeCmd *>(stack->command(stack->index() - 1));
    // The newest step has to have added this text and nothing else, or withdrawing it would take
    // other changes along.
    if (placing && placing->onlyAdds(text))
        stack->withdrawNewest();
}

void CVdPage::startEditObject(CVDRootObject *obj)
{
    CNotifyDispatcher::startEditObject(this, obj);
}

bool CVdPage::beginImageClip(CVDRootObject *obj, int)
{
    // Only a picture of this page that the user can see and change.
    CBaseObject *image = CBaseObject::fromRoot(obj);
    if (!image || image->GetType() != ObjectType::Image || image->GetSubType() == CSelectionObject::kSubType
        || image->isLocked() || !image->isVisible() || !getObjects().contains(obj))
        return false;
    // The frame covers the part of the picture that lies on the page. A picture wholly beside the
    // page leaves it empty, and the answer is false.
    const QRectF bounds = image->sceneBoundingRect().intersected(getPageRect());
    CSelectionObject *selection = bounds.isEmpty() ? nullptr : CSelectionObject::forPage(this);
    if (!selection)
        return false;
    selection->beginClipFrame(bounds);
    CNotifyDispatcher::pageModeOne(this, 1);
    return true;
}

bool CVdPage::isCutterShown() const
{
    QGraphicsItem *item = m_cutter ? m_cutter->GetGraphicsItemPtr() : nullptr;
    return item && item->isVisible();
}

void CVdPage::setPainterObject(CVDRootObject *obj, bool endEditing)
{
    m_painterObject = obj;
    // Editing ends just when the painter lets go of its object. The parameter hides the method of
    // the same name, hence this->.
    if (!obj && endEditing)
        this->endEditing();
}

// Queries

QList<CVDRootObject *> CVdPage::getAllObjects() const
{
    QList<CVDRootObject *> all;
    // Runs from the bottom up and puts a group after its own contents: with A below a group G, the
    // list is A, the contents of G, then G. groupObjects() relies on this order to find the
    // topmost member.
    for (CVDRootObject *obj : m_top) {
        if (obj->isGroup())
            all += obj->getChildObjects(0);
        all.append(obj);
    }
    return all;
}

CVDRootObject *CVdPage::objectByKey(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    for (CVDRootObject *obj : getAllObjects())
        if (obj->getObjectGUID() == key)
            return obj;
    return nullptr;
}

CVDRootObject *CVdPage::findObjectById(const QString &id) const
{
    // The id is the object's address as decimal text; it is only matched, never cast back.
    if (id.isEmpty())
        return nullptr;
    // Comparing texts means that a stale id simply matches nothing and is not followed to an
    // object that is gone.
    for (CVDRootObject *obj : getAllObjects())
        if (QString::number(reinterpret_cast<quintptr>(obj)) == id)
            return obj;
    return nullptr;
}

QList<CVDRootObject *> CVdPage::objectsPastedFrom(CVDRootObject *, int) const { return {}; }

// Building the tree

bool CVdPage::addObject(CVDRootObject *obj, QPointF pos, bool select, bool withUndo)
{
    CEngineCallLog::record(kPageIface, "addObject", static_cast<void *>(obj), pos, select, withUndo);
    // An object already on the page is refused, as it would end up in two lists.
    if (!CBaseObject::fromRoot(obj) || contains(obj))
        return false;
    // Set outside the undo step: undoing the add takes the object away and leaves its position as
    // set here.
    obj->setPos(pos, false);
    // From no place to the top of the top-level list.
    const Placements placements{{obj, Location(), Location{nullptr, int(m_top.size()), true}}};
    runPlacement(placements, UndoId::AddRemove, QStringLiteral("IDS_ITEM_ADD"), withUndo, CTreeChangeCmd::AddRemove, {},
                 {obj});
    if (select)
        setSelection({obj});
    return true;
}

bool CVdPage::insertObject(CVDRootObject *container, CVDRootObject *anchor, CVDRootObject *obj, bool select,
                           bool withUndo, bool notify)
{
    CEngineCallLog::record(kPageIface, "insertObject", static_cast<void *>(container), static_cast<void *>(anchor),
                           static_cast<void *>(obj), select, withUndo, notify);
    if (!CBaseObject::fromRoot(obj) || contains(obj) || (container && (!contains(container) || !container->isGroup())))
        return false;
    const QList<CVDRootObject *> *list = listOf(container);
    if (!list)
        return false;
    // At the top of the container unless a fitting anchor is given; then just above it, so an
    // anchor at 1 puts obj at 2. An anchor from another container is ignored.
    int index = list->size();
    if (anchor && anchor != container && anchor->parentObject() == container) {
        const int at = list->indexOf(anchor);
        if (at >= 0)
            index = at + 1;
    }
    const Placements placements{{obj, Location(), Location{container, index, true}}};
    // With neither undo nor notice wanted the tree is changed directly, past CTreeChangeCmd. An
    // undo step takes the usual way even when notify is false.
    if (!notify && !withUndo)
        applyPlacements(placements, true);
    else
        runPlacement(placements, UndoId::AddRemove, QStringLiteral("IDS_ITEM_ADD"), withUndo, CTreeChangeCmd::AddRemove,
                     {}, {obj});
    if (select)
        setSelection({obj});
    return true;
}

void CVdPage::activateNewObject(CVDRootObject *obj) { setActiveObject(obj); }

bool CVdPage::deleteObject(CVDRootObject *obj, bool withUndo)
{
    CEngineCallLog::record(kPageIface, "deleteObject", static_cast<void *>(obj), withUndo);
    if (!contains(obj))
        return false;
    return deleteObjects({obj}, withUndo);
}

bool CVdPage::deleteObjects(const QList<CVDRootObject *> &objs, bool withUndo)
{
    CEngineCallLog::record(kPageIface, "deleteObjects", objs.size(), withUndo);
    const ObjectSet given(objs);
    // Nothing moves but what leaves: each keeps the place it had, read in the same pass
    // that checks it is on the page.
    Placements placements;
    placements.reserve(given.size());
    const QList<CVDRootObject *> targets = distinctOf(objs, given, [&](CVDRootObject *obj) {
        const Location loc = locationOf(obj);
        // locationOf() proves only that the container lists the object, so the container is
        // checked as well. A top-level place needs no further check.
        const bool onPage = loc.inTree ? !loc.container || contains(loc.container) : contains(obj);
        // A member of a group that is deleted too goes with its group and keeps its place inside
        // it.
        if (!onPage || insideAnotherOf(given, obj))
            return false;
        // distinctOf() accepts an object once, so placements and targets name the same objects in
        // the same order.
        placements.append({obj, loc, Location()});
        return true;
    });
    if (targets.isEmpty())
        return false;
    for (CVDRootObject *obj : targets) {
        // Removing the edited object ends its editing first.
        if (m_editing && (m_editing.data() == CBaseObject::fromRoot(obj) || isInside(obj, m_editing->parentObject())))
            endEditing();
        // Plain pointers, cleared when the object they name is deleted itself or lies inside a
        // deleted group.
        for (CVDRootObject **slot : {&m_selectionObject, &m_cutter, &m_painterObject})
            if (*slot && (*slot == obj || isInside(obj, (*slot)->parentObject())))
                *slot = nullptr;
    }
    runPlacement(placements, UndoId::AddRemove, QStringLiteral("IDS_ITEM_DELETE"), withUndo, CTreeChangeCmd::AddRemove,
                 targets, {});
    return true;
}

CVDRootObject *CVdPage::createGroup(CVDRootObject *parent, CVDRootObject *before, const QString &name)
{
    CEngineCallLog::record(kPageIface, "createGroup", name);
    // A parent that is off the page or not a group is replaced by the top level; the call still
    // makes a group.
    if (parent && (!contains(parent) || !parent->isGroup()))
        parent = nullptr;
    auto *group = new CGroupObject(this);
    if (!name.isEmpty())
        group->setOtherParams(QStringLiteral("object_name"), name);
    TreeSim sim(m_top, &m_work.treeCopies);
    QList<CVDRootObject *> &list = sim.list(parent);
    int index = list.size();
    // Just under `before` (the lists run bottom first); at the top without it.
    if (before && before->parentObject() == parent && list.contains(before))
        index = list.indexOf(before);
    // Taking the index of before pushes before up by one, which leaves the group right under it.
    sim.insert(group, parent, index);
    // Made inside an open step (New group with its members), the group is part of it: an
    // undo takes the group away with the members' move.
    const bool inStep = undoStack()->groupDepth() > 0;
    // Outside an open step the group is placed without one, so there is then nothing to undo.
    runPlacement(sim.placements(this), UndoId::AddRemove, QString(), inStep, CTreeChangeCmd::AddRemove, {}, {group});
    return group;
}

CVDRootObject *CVdPage::createGroup(const PsdGroupData &data)
{
    CVDRootObject *group = createGroup(nullptr, nullptr, data.name);
    // Set once the group is in the tree.
    if (!data.settings.isEmpty())
        group->setOtherParams(data.settings, false);
    return group;
}

CVDRootObject *CVdPage::createGroup(const QString &name) { return createGroup(nullptr, nullptr, name); }

bool CVdPage::groupObjects(const QList<CVDRootObject *> &objs)
{
    CEngineCallLog::record(kPageIface, "groupObjects", objs.size());
    // The members take their order from the page, not from the caller's list. An object inside
    // another given one is left out and travels with it.
    const QList<CVDRootObject *> order = getAllObjects();
    const ObjectSet given(objs);
    QList<CVDRootObject *> members;
    for (CVDRootObject *obj : order)
        if (given.contains(obj) && !insideAnotherOf(given, obj))
            members.append(obj);
    const ObjectSet joining(members);
    if (members.isEmpty())
        return false;
    // The order runs from the bottom up, so the last member is the topmost; the group takes its
    // place in its container.
    CVDRootObject *topmost = members.last();
    CVDRootObject *container = topmost->parentObject();
    auto *group = new CGroupObject(this);
    TreeSim sim(m_top, &m_work.treeCopies);
    // A copy from before the members are taken out, as the topmost one has to be found in it.
    const QList<CVDRootObject *> original = sim.list(container);
    // Counts the siblings below the topmost member that stay. Grouping A and C of A B C D gives 1,
    // for B, and the container becomes B, group, D.
    int index = 0;
    for (CVDRootObject *sibling : original) {
        if (sibling == topmost)
            break;
        if (!joining.contains(sibling))
            ++index;
    }
    for (CVDRootObject *obj : qAsConst(members))
        sim.remove(obj);
    // The group goes in first and the members then fill its empty list from 0, bottom first.
    sim.insert(group, container, index);
    for (int i = 0; i < members.size(); ++i)
        sim.insert(members.at(i), group, i);
    runPlacement(sim.placements(this), UndoId::Grouping, QStringLiteral("IDS_LAYERLIST_NEW_GROUP"), true,
                 CTreeChangeCmd::Structure, {}, {group});
    return true;
}

bool CVdPage::ungroupObject(QList<CVDRootObject *> &outMembers, CVDRootObject *group)
{
    CEngineCallLog::record(kPageIface, "ungroupObject", static_cast<void *>(group));
    // Emptied first, so the caller finds no members after a false answer.
    outMembers.clear();
    CGroupObject *g = asGroup(group);
    if (!g || !contains(group))
        return false;
    const QList<CVDRootObject *> members = g->childList();
    CVDRootObject *container = group->parentObject();
    TreeSim sim(m_top, &m_work.treeCopies);
    // The members take the group's place in their own order: A G B, with X and Y in G, becomes A X
    // Y B. The index is read before the group is removed and holds for the first member, as the
    // group leaves that very slot.
    const int index = sim.list(container).indexOf(group);
    sim.remove(group);
    for (int i = 0; i < members.size(); ++i) {
        // Taken out of the group's own list before it goes to the container; insert() then forgets
        // the removal.
        sim.remove(members.at(i));
        sim.insert(members.at(i), container, index + i);
    }
    runPlacement(sim.placements(this), UndoId::Grouping, QStringLiteral("IDS_UNGROUP"), true, CTreeChangeCmd::Structure,
                 {group}, {});
    outMembers = members;
    return true;
}

bool CVdPage::moveObjects(CVDRootObject *parent, CVDRootObject *anchor, const QList<CVDRootObject *> &objs,
                          bool withUndo, const QString &undoNameId, bool notify)
{
    CEngineCallLog::record(kPageIface, "moveObjects", static_cast<void *>(parent), static_cast<void *>(anchor),
                           objs.size(), withUndo, undoNameId, notify);
    // The checks come before the first change, so a refused move leaves the tree as it was.
    if (objs.isEmpty() || (parent && (!contains(parent) || !parent->isGroup())))
        return false;
    // The anchor has to be a member of the target container and must not move itself, or it would
    // not mark a place.
    if (anchor && (objs.contains(anchor) || anchor->parentObject() != parent || !contains(anchor)))
        return false;
    for (CVDRootObject *obj : objs)
        if (!contains(obj) || isInside(obj, parent))
            return false;
    const ObjectSet given(objs);
    const QList<CVDRootObject *> moving =
        distinctOf(objs, given, [&given](CVDRootObject *obj) { return !insideAnotherOf(given, obj); });
    TreeSim sim(m_top, &m_work.treeCopies);
    for (CVDRootObject *obj : qAsConst(moving))
        sim.remove(obj);
    // Read after the removals, so the index counts what stays. Moving A of A B C with anchor C
    // finds C at 1 in B C, and the result is B A C: moved objects land just below the anchor, or
    // on top without one.
    QList<CVDRootObject *> &list = sim.list(parent);
    const int index = anchor ? list.indexOf(anchor) : list.size();
    for (int i = 0; i < moving.size(); ++i)
        sim.insert(moving.at(i), parent, index + i);
    const Placements placements = sim.placements(this);
    // A name alone asks for an undo step, even when withUndo is false.
    const bool useUndo = withUndo || !undoNameId.isEmpty();
    if (!useUndo && !notify) {
        applyPlacements(placements, true);
        return true;
    }
    // A move without a name of its own is still a named step in the history.
    const QString name = undoNameId.isEmpty() ? QStringLiteral("IDS_IMAGE_ADJUST_ZORDER") : undoNameId;
    runPlacement(placements, UndoId::Restacking, name, useUndo, CTreeChangeCmd::Structure, {}, {});
    return true;
}

bool CVdPage::mergeObjects(const QList<CVDRootObject *> &objs, const QList<QGraphicsItem *> &, void *, bool, void *,
                           bool)
{
    CEngineCallLog::record(kPageIface, "mergeObjects", objs.size());
    // The unnamed parameters have no effect. The last argument is the one convertToImageObject()
    // fills with select, so a merge asks for its result to be selected.
    return CObjectMerger::merge(this, objs, true) != nullptr;
}

CVDRootObject *CVdPage::convertToImageObject(const QList<CVDRootObject *> &objs, void *, bool select)
{
    CEngineCallLog::record(kPageIface, "convertToImageObject", objs.size());
    return CObjectMerger::merge(this, objs, select);
}
bool CVdPage::canMerge(const QList<CVDRootObject *> &objs) const { return CObjectMerger::canMerge(this, objs); }

// An object can be clipped when some member below it in the same container is not clipped and can
// serve as its base. The bottom member has nothing below it and answers false.
bool CVdPage::canBeClipMask(CVDRootObject *obj) const
{
    const Location loc = locationOf(obj);
    if (!loc.inTree || loc.index == 0)
        return false;
    const QList<CVDRootObject *> *list = listOf(loc.container);
    for (int i = loc.index - 1; i >= 0; --i)
        if (!list->at(i)->getOtherParams(QStringLiteral("clipmask_enable")).toBool())
            return true;
    return false;
}

// True for the uppermost of a run of clipped members: it is clipped, and the next one up either is
// not or does not exist.
bool CVdPage::isClipMaskTop(CVDRootObject *obj) const
{
    const Location loc = locationOf(obj);
    if (!loc.inTree || !obj->getOtherParams(QStringLiteral("clipmask_enable")).toBool())
        return false;
    const QList<CVDRootObject *> *list = listOf(loc.container);
    return loc.index + 1 >= list->size()
        || !list->at(loc.index + 1)->getOtherParams(QStringLiteral("clipmask_enable")).toBool();
}

void CVdPage::setClipMask(CVDRootObject *obj, bool withUndo)
{
    if (canBeClipMask(obj))
        changeClipMask(obj, true, withUndo);
}

void CVdPage::releaseClipMask(CVDRootObject *obj, bool withUndo)
{
    // Asks just for the object to be on the page, not for a base below it, so a clipped object
    // that has lost its base can still be released.
    if (contains(obj))
        changeClipMask(obj, false, withUndo);
}

void CVdPage::changeClipMask(CVDRootObject *obj, bool on, bool withUndo)
{
    CBaseObject *base = CBaseObject::fromRoot(obj);
    const bool before = CClipMask::isClipped(obj);
    // An object already in the wanted state pushes no step, so the history gets no entry without
    // effect.
    if (!base || before == on)
        return;
    if (withUndo)
        undoStack()->push(new CFlagCmd({base}, CFlagCmd::ClipMask, {before}, on));
    else
        base->setOtherParams(QStringLiteral("clipmask_enable"), on);
}

void CVdPage::commitLayerOrder()
{
    CEngineCallLog::record(kPageIface, "commitLayerOrder");
    renumberAll();
}

// Renumbers like commitLayerOrder() and then has the list of objects updated.
void CVdPage::commitLayerTree()
{
    CEngineCallLog::record(kPageIface, "commitLayerTree");
    renumberAll();
    CNotifyDispatcher::updateObjectList();
}

QImage CVdPage::renderPageImage(bool withBackground, bool highQuality)
{
    return CDocRenderer::renderPage(this, withBackground, highQuality);
}
bool CVdPage::renderPageImage(QImage &out, bool withBackground, bool highQuality)
{
    // out is overwritten in either case; false means that the picture came back null.
    out = CDocRenderer::renderPage(this, withBackground, highQuality);
    return !out.isNull();
}
QImage CVdPage::renderPageImage(const QSize &size, bool highQuality)
{
    return CDocRenderer::renderPageScaled(this, size, true, highQuality);
}
QImage CVdPage::renderAreaToImage(const QRectF &rect, const QColor &background)
{
    // One pixel per page unit, with the size rounded: an area of 10.6 × 4.2 gives a picture of 11
    // × 4.
    return CDocRenderer::renderArea(this, rect, rect.size().toSize(), background, true, true);
}

void CVdPage::getRenderLists(QList<QGraphicsItem *> &include, QList<QGraphicsItem *> &exclude)
{
    include.clear();
    exclude.clear();
    // Without a selection the whole page counts. Hidden objects are left out by not being
    // included; exclude comes back empty.
    const QList<CVDRootObject *> source = m_selection.isEmpty() ? getAllObjects() : m_selection;
    for (CVDRootObject *obj : source)
        if (obj->isVisible())
            include.append(obj->GetGraphicsItemPtr());
}

QImage CVdPage::renderToImage(const QColor &background, int withBackground, const QList<QGraphicsItem *> &include,
                              const QList<QGraphicsItem *> &exclude, const QRect &rect, bool)
{
    return CDocRenderer::renderItems(this, background, withBackground != 0, include, exclude, rect);
}

QImage CVdPage::renderObject(CVDRootObject *obj, bool withEffects) { return CDocRenderer::renderObject(obj, withEffects); }
QImage CVdPage::getThumbnail(const QSize &size, bool withBackground)
{
    return CDocRenderer::renderPageScaled(this, size, withBackground, true);
}

CPageBgProp *CVdPage::getBackground() const { return m_background.get(); }

QImage CVdPage::getBackgroundImage() const
{
    const QRectF rect = getPageRect();
    const QBrush brush = m_background->createBrushByProp(rect);
    // A null picture stands for a background that shows nothing: no brush, a fully transparent
    // colour or a page without area.
    if (brush.style() == Qt::NoBrush || (brush.style() == Qt::SolidPattern && brush.color().alpha() == 0)
        || rect.isEmpty())
        return QImage();
    QImage image(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and a translucent brush would blend with them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(0, 0), rect.size()), brush);
    return image;
}

void CVdPage::setBackground(CPageBgProp *prop, bool refresh)
{
    if (!prop)
        return;
    m_background->CopyData(prop);
    // Without refresh nothing asks for a repaint here; that is left to the caller.
    if (refresh)
        updateRect(QRectF());
}

void CVdPage::setBackgroundPicture(const QString &path)
{
    // The picture comes from outside: its declared size is checked before decoding.
    const QPixmap picture = QPixmap::fromImage(readImageBounded(path));
    if (picture.isNull())
        return;
    // Works on a copy, so the page keeps its background until the framework applies the new one.
    // Without a framework the copy is set directly, with no step in the history.
    CPageBgProp after(this);
    after.CopyData(m_background.get());
    after.setPicture(picture);
    after.setPicturePath(path);
    after.setFillType(CPageBgProp::FillPicture);
    after.setFillEnable(true);
    // A page change a person makes is one step of History, as a fill from Properties is.
    if (IFramework *framework = GetFramework())
        framework->applyPageBackground(this, &after, true);
    else
        setBackground(&after, true);
}

// Null drops the reference picture.
void CVdPage::setReferenceImage(const QImage *image) { m_reference = image ? *image : QImage(); }

CVDRootObject *CVdPage::createBlankImage(const QString &name, const QColor &color, bool addUndo, bool select,
                                         bool emptyImage)
{
    return CPictureObjects::blankImage(GetFramework(), this, name, color, addUndo, select, emptyImage);
}
bool CVdPage::isBusy() const
{
    // forPage() wants a page it may change, hence the cast. The page is busy with either a gesture
    // of its own or a stroke on one of its layers.
    return CPageInteraction::forPage(const_cast<CVdPage *>(this))->isBusy() || stateQuery();
}

bool CVdPage::stateQuery() const
{
    // The one engine paints for whichever document is in front: only a stroke on this
    // page's own layer makes it busy.
    IFramework *framework = GetFramework();
    IVdControllerApi *engine = framework ? framework->getPainterEngine() : nullptr;
    // Without a framework or an engine nothing can be painting, so the answer is false.
    return engine && engine->isPaintingOn(this);
}

bool CVdPage::handleArrowKeyPress(QKeyEvent *event, bool *handled)
{
    return CPageInteraction::forPage(this)->keyPress(event, handled);
}
bool CVdPage::handleArrowKeyRelease(QKeyEvent *event, bool *handled)
{
    return CPageInteraction::forPage(this)->keyRelease(event, handled);
}
void CVdPage::setMode(int which, bool on) { CEngineCallLog::record(kPageIface, "setMode", which, on); }

void CVdPage::onClosing()
{
    CEngineCallLog::record(kPageIface, "onClosing");
    // Goes through endEditing() so that the edited object is told and not merely forgotten.
    endEditing();
    m_painterObject = nullptr;
}

void CVdPage::preparePage() { CEngineCallLog::record(kPageIface, "preparePage"); }
void CVdPage::enterPage(bool forward)
{
    CEngineCallLog::record(kPageIface, "enterPage", forward);
    // Groups are entered as well, so animated objects inside them start too; forward is just
    // recorded.
    CBaseObject::forEachInTree(m_top, [](CBaseObject *obj) { obj->showStart(); });
}

void CVdPage::setPageInactive(bool inactive)
{
    CEngineCallLog::record(kPageIface, "setPageInactive", inactive);
    m_inactive = inactive;
}

void CVdPage::stepFrame()
{
    CEngineCallLog::record(kPageIface, "stepFrame");
    // An inactive page keeps its moving objects where they are.
    if (m_inactive)
        return;
    // A step counts as 40 ms however long it really took, so 25 calls move the animations on by
    // one second.
    CBaseObject::forEachInTree(m_top, [](CBaseObject *obj) { obj->showStep(kShowFrameMs); });
}
