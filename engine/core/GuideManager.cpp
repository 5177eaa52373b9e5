/*
 * Holds one document's guide lines as a flat list and answers which of them lie near a point. An
 * edit that changes the picture copies the list first, alters it, then hands the old copy to
 * repaint, which redraws just the differences, and on request to pushChange, which records both
 * lists as one undo command. The copy has to come before the change, or there is no difference to
 * draw or undo. restore puts a whole list back and records nothing.
 */
#include "GuideManager.h"

#include "CUndoRedo.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "commands/CGuideCmd.h"

#include <QGraphicsScene>
#include <QRectF>
#include <QVector>
#include <QMouseEvent>
#include <QtMath>

namespace {

// A guide runs across the whole view, beyond the page on both sides.
constexpr double GuideReach = 1e6;
// Margin on each side of the line, so the repainted strip is 4 units across.
constexpr double GuideHalfWidth = 2.0;

// The strip to redraw for one guide: a horizontal guide at 100 covers y 98 to 102, a vertical one
// x 98 to 102.
QRectF lineRect(const GuideManager::Guide &guide)
{
    return guide.dir == 0
        ? QRectF(-GuideReach, guide.pos - GuideHalfWidth, 2 * GuideReach, 2 * GuideHalfWidth)
        : QRectF(guide.pos - GuideHalfWidth, -GuideReach, 2 * GuideHalfWidth, 2 * GuideReach);
}

} // namespace

GuideManager::GuideManager(IDocument *document, CUndoRedo *stack) : m_document(document), m_stack(stack) {}

int GuideManager::addGuide(const QVariantMap &map, bool withUndo)
{
    const QList<Guide> before = m_guides;
    Guide guide;
    // Ids come from a counter that does not go back when a guide is removed, so an id held
    // elsewhere cannot come to mean a newer guide.
    guide.id = m_nextId++;
    // A direction other than 1, or a missing one, gives a horizontal guide; a missing position
    // gives 0.
    guide.dir = map.value(QStringLiteral("direction")).toInt() == 1 ? 1 : 0;
    guide.pos = map.value(QStringLiteral("position")).toDouble();
    guide.unit = map.value(QStringLiteral("unit"), 1).toInt();
    m_guides.append(guide);
    repaint(before);
    if (withUndo)
        pushChange(before, QStringLiteral("IDS_GUIDE_ADD"));
    return guide.id;
}

// One step of a drag: the guide takes the coordinate across its own direction and the other one is
// ignored. It records no undo step, so a drag does not add one per mouse event.
void GuideManager::moveGuide(int id, QMouseEvent *event)
{
    if (!event)
        return;
    for (const Guide &guide : qAsConst(m_guides)) {
        if (guide.id == id) {
            const QPointF pt = event->localPos();
            moveGuideTo(id, guide.dir == 0 ? pt.y() : pt.x(), false);
            return;
        }
    }
}

bool GuideManager::moveGuideTo(int id, double pos, bool withUndo)
{
    const QList<Guide> before = m_guides;
    for (Guide &guide : m_guides) {
        if (guide.id != id)
            continue;
        // A locked guide gives the same false as an unknown id, and the list stays untouched.
        if (guide.locked)
            return false;
        guide.pos = pos;
        repaint(before);
        if (withUndo)
            pushChange(before, QStringLiteral("IDS_GUIDE_MOVE"));
        return true;
    }
    return false;
}

void GuideManager::removeGuide(int id, bool withUndo)
{
    const QList<Guide> before = m_guides;
    // Id -1 stands for all guides here and in the lock and hide setters, which is free because ids
    // start at 1.
    if (id == -1)
        m_guides.clear();
    else
        m_guides.erase(std::remove_if(m_guides.begin(), m_guides.end(), [id](const Guide &g) { return g.id == id; }),
                       m_guides.end());
    repaint(before);
    // An unknown id leaves the size equal, so no empty undo step is recorded.
    if (withUndo && before.size() != m_guides.size())
        pushChange(before, QStringLiteral("IDS_GUIDE_DELETE"));
}

// Locking changes no pixels and is not an undo step, so the list is neither copied nor repainted.
void GuideManager::setGuideLocked(int id, bool locked)
{
    for (Guide &guide : m_guides)
        if (id == -1 || guide.id == id)
            guide.locked = locked;
}

void GuideManager::setGuideHidden(int id, bool hidden)
{
    const QList<Guide> before = m_guides;
    for (Guide &guide : m_guides)
        if (id == -1 || guide.id == id)
            guide.hidden = hidden;
    repaint(before);
}

QList<QVariantMap> GuideManager::guidesAt(QPointF scenePt, int tolerance) const
{
    // The reach is tolerance plus the framework's snap distance: 3 and 5 accept guides up to 8
    // away, inclusive. A negative tolerance counts as 0. Matches keep list order, not nearness.
    double slack = qMax(0, tolerance);
    if (IFramework *framework = GetFramework())
        slack += framework->getSnapDistance();
    QList<QVariantMap> found;
    for (const Guide &guide : m_guides) {
        if (guide.hidden)
            continue;
        const double d = guide.dir == 0 ? qAbs(scenePt.y() - guide.pos) : qAbs(scenePt.x() - guide.pos);
        if (d <= slack)
            found.append(toMap(guide));
    }
    return found;
}

QList<QVariantMap> GuideManager::getGuides() const
{
    QList<QVariantMap> all;
    for (const Guide &guide : m_guides)
        all.append(toMap(guide));
    return all;
}

bool GuideManager::isAllLocked() const
{
    // all_of is true for an empty list, so the first test makes "no guides" answer false.
    return !m_guides.isEmpty()
        && std::all_of(m_guides.begin(), m_guides.end(), [](const Guide &g) { return g.locked; });
}

bool GuideManager::isAllHidden() const
{
    return !m_guides.isEmpty()
        && std::all_of(m_guides.begin(), m_guides.end(), [](const Guide &g) { return g.hidden; });
}

void GuideManager::restore(const QList<Guide> &guides)
{
    const QList<Guide> before = m_guides;
    m_guides = guides;
    repaint(before);
    // Moves the counter past each restored id but never back: restoring ids 4 and 7 makes the next
    // one at least 8.
    for (const Guide &guide : guides)
        m_nextId = qMax(m_nextId, guide.id + 1);
}

void GuideManager::pushChange(const QList<Guide> &before, const QString &nameId)
{
    // The change is already applied; the command's first redo finds it in place.
    (m_stack ? m_stack : CUndoRedo::GetInstance())->push(new CGuideCmd(this, before, m_guides, nameId));
}

void GuideManager::repaint(const QList<Guide> &before) const
{
    if (!m_document)
        return;
    // The lines that came, went or moved, where they were and where they are.
    QVector<QRectF> touched;
    // Guides are compared by all their fields, so a moved guide appears in both passes. Moving
    // from 100 to 150 redraws the strips around both places; hiding a guide redraws just its old
    // strip.
    for (const Guide &guide : before)
        if (!guide.hidden && !m_guides.contains(guide))
            touched << lineRect(guide);
    for (const Guide &guide : m_guides)
        if (!guide.hidden && !before.contains(guide))
            touched << lineRect(guide);
    if (touched.isEmpty())
        return;
    for (IVdPage *page : m_document->getPages()) {
        QGraphicsScene *scene = page ? page->getScene() : nullptr;
        if (!scene)
            continue;
        for (const QRectF &rect : qAsConst(touched))
            scene->invalidate(rect, QGraphicsScene::ForegroundLayer);
    }
}

// Carries id, direction and position only. The keys differ from those addGuide reads, and unit,
// lock and hidden state are left out; guides() gives the full state.
QVariantMap GuideManager::toMap(const Guide &guide)
{
    return QVariantMap{{QStringLiteral("id"), guide.id}, {QStringLiteral("dir"), guide.dir},
                       {QStringLiteral("pos"), guide.pos}};
}
