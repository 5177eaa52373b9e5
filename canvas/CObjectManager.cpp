/*
 * Works out where each selected object should go and hands the result to one CObjectAlignCommand.
 * Alignment shifts each object against the reference rectangle; distribution sorts the objects
 * along one axis and spreads gaps or centres evenly. Nothing is moved here: old and new positions
 * go into the objects' data buffers, from which the command's constructor reads them. Every object
 * in the list therefore needs its record before the command is made.
 */
#include "CObjectManager.h"

#include "CObjectAlignCommand.h"
#include "CUndoRedo.h"
#include "CVDRootObject.h"
#include "ICanvasHost.h"
#include "IVdPage.h"

#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

// alignObjects refuses modes outside these two lists. A mode added here also needs its own case in
// alignedPosition, which treats an unmatched mode as "bottom".
const QStringList kAlignModes = {QStringLiteral("left"), QStringLiteral("hcenter"), QStringLiteral("right"),
                                 QStringLiteral("top"), QStringLiteral("vcenter"), QStringLiteral("bottom")};
const QStringList kDistributeModes = {QStringLiteral("horizontal"), QStringLiteral("vertical")};

// Shifts the position by the distance between the two rectangles' edges or centres, because an
// object's position need not be its rectangle's corner. With the reference's left at 10, the
// object's left at 30 and x at 35, "left" gives x = 15.
QPointF alignedPosition(const QString &mode, const QRectF &reference, const QRectF &r, const QPointF &pos)
{
    const double x = pos.x();
    const double y = pos.y();
    if (mode == QLatin1String("left"))
        return QPointF(x + reference.left() - r.left(), y);
    if (mode == QLatin1String("hcenter"))
        return QPointF(x + reference.center().x() - r.center().x(), y);
    if (mode == QLatin1String("right"))
        return QPointF(x + reference.right() - r.right(), y);
    if (mode == QLatin1String("top"))
        return QPointF(x, y + reference.top() - r.top());
    if (mode == QLatin1String("vcenter"))
        return QPointF(x, y + reference.center().y() - r.center().y());
    return QPointF(x, y + reference.bottom() - r.bottom());
}

} // namespace

CObjectManager::CObjectManager(ICanvasHost *host) : QObject(nullptr), m_host(host) {}

void CObjectManager::alignObjects(CVDRootObject *reference, const QString &mode)
{
    IVdPage *page = m_host ? m_host->GetCurrentPage() : nullptr;
    if (!page)
        return;
    QList<CVDRootObject *> list = page->getSelectedObjects();
    const bool distribute = kDistributeModes.contains(mode);
    // Distribution keeps the outer objects as anchors, so it needs at least a third one to place
    // between them.
    if (!reference || list.size() < 2 || (distribute && list.size() < 3))
        return;
    if (!distribute && !kAlignModes.contains(mode))
        return;

    const QRectF referenceRect = reference->getRotateObjPos();
    bool changed = false;
    // Writes a record even for an object that stays put, since the command reads all the buffers.
    // Only a change in whole pixels counts as movement: 10.2 to 10.4 rounds to 10 both times.
    auto record = [&changed](CVDRootObject *object, const QPointF &oldPos, const QPointF &newPos) {
        CObjectAlignCommand::writeRecord(object, oldPos, newPos);
        if (oldPos.toPoint() != newPos.toPoint())
            changed = true;
    };

    if (!distribute) {
        for (CVDRootObject *object : qAsConst(list)) {
            const QPointF pos = object->getPos();
            record(object, pos,
                   object == reference ? pos : alignedPosition(mode, referenceRect, object->getRotateObjPos(), pos));
        }
    } else {
        const bool horizontal = mode == QLatin1String("horizontal");
        auto centre = [horizontal](CVDRootObject *o) {
            const QRectF r = o->getRotateObjPos();
            return horizontal ? r.center().x() : r.center().y();
        };
        // The span starts from the reference, which may lie outside the selection; its own size
        // enters the sum below only if it is selected too.
        QRectF united = referenceRect;
        double extentSum = 0.0;
        for (CVDRootObject *object : qAsConst(list)) {
            const QRectF r = object->getRotateObjPos();
            united = united.united(r);
            extentSum += horizontal ? r.width() : r.height();
        }
        // Each centre is computed once; equal centres keep the selection's order.
        QVector<QPair<double, CVDRootObject *>> keyed;
        keyed.reserve(list.size());
        for (CVDRootObject *object : qAsConst(list))
            keyed.append({centre(object), object});
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // The sorted order goes back into the list, which the placing below and the command both
        // use.
        for (int i = 0; i < keyed.size(); ++i)
            list[i] = keyed.at(i).second;
        const int n = list.size();
        // Widths 20, 30 and 10 in a span from 0 to 100 leave 40 for two gaps, so the gap is 20 and
        // the left edges become 0, 40 and 90.
        const double gap = ((horizontal ? united.width() : united.height()) - extentSum) / (n - 1);
        if (gap >= 0) {
            double edge = horizontal ? united.left() : united.top();
            for (CVDRootObject *object : qAsConst(list)) {
                const QRectF r = object->getRotateObjPos();
                const QPointF pos = object->getPos();
                if (horizontal) {
                    record(object, pos, QPointF(pos.x() + edge - r.left(), pos.y()));
                    edge += r.width() + gap;
                } else {
                    record(object, pos, QPointF(pos.x(), pos.y() + edge - r.top()));
                    edge += r.height() + gap;
                }
            }
        } else {
            // The objects together are longer than the span, so equal gaps would be negative.
            // Their centres are spaced evenly instead, with the first and last staying: centres
            // 10, 14 and 30 become 10, 20 and 30.
            const double first = centre(list.first());
            const double step = (centre(list.last()) - first) / (n - 1);
            double target = first;
            for (CVDRootObject *object : qAsConst(list)) {
                const QPointF pos = object->getPos();
                const double shift = target - centre(object);
                record(object, pos, horizontal ? QPointF(pos.x() + shift, pos.y()) : QPointF(pos.x(), pos.y() + shift));
                target += step;
            }
        }
    }

    // Without a visible move no command is made, so the history gets no empty step.
    if (changed)
        CUndoRedo::GetInstance()->push(new CObjectAlignCommand(m_host, list, nullptr, mode));
}
