/*
 * Declares the geometry undo step together with the state it swaps. Capturing and applying a state
 * are static, so callers can use both without creating a step.
 */
#pragma once

#include "CWbUndoCmd.h"

#include <QPointer>
#include <QPointF>
#include <QSizeF>

class CBaseObject;

// Move, resize, rotate, mirror or flip of one object (id 1102).
class CGeometryCmd : public CWbUndoCmd
{
public:
    // Must hold whatever apply sets: a value added here needs its counterpart in stateOf and in
    // apply.
    struct State {
        QPointF pos;
        QSizeF size;
        double rotate = 0.0;
        bool mirror = false;
        bool flip = false;
    };

    CGeometryCmd(CBaseObject *obj, const State &before, const State &after,
                 const QString &nameId = QStringLiteral("IDS_IMAGE_ADJUST_POS"));

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Geometry; }

    static State stateOf(const CBaseObject *obj);
    static void apply(CBaseObject *obj, const State &state);

private:
    QPointer<CBaseObject> m_obj;
    State m_before;
    State m_after;
};
