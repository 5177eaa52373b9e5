/*
 * Declares an undo step that holds an object's values from before and after a change as two maps.
 * The object is held by a guarded pointer, since it can be destroyed while the step exists.
 */
#pragma once

#include "CWbUndoCmd.h"

#include <QPointer>
#include <QVariantMap>

class CBaseObject;

// Attribute or parameter change made by an engine interaction (id 1103).
class CAttrCmd : public CWbUndoCmd
{
public:
    // Selects the setter that apply hands the maps to.
    enum Kind { Attributes, OtherParams };

    CAttrCmd(CBaseObject *obj, Kind kind, const QVariantMap &before, const QVariantMap &after,
             const QString &nameId = QStringLiteral("IDS_IMAGE_ADJUST_ATTRIBUTE"));

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Attributes; }

private:
    void apply(const QVariantMap &values);

    QPointer<CBaseObject> m_obj;
    Kind m_kind;
    QVariantMap m_before;
    QVariantMap m_after;
};
