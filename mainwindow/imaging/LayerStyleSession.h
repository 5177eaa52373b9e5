#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

// How long a layer-style preview waits for the next step of a burst.
inline constexpr int LayerStyleDelayMs = 300;

// The layer-style editing state of the window. It belongs to one object: a pass on
// another object starts from nothing, so one layer's parameters never become another's
// undo state.
struct LayerStyleSession {
    QString objectId;
    // Ids are addresses: a new object may take a deleted one's.
    QPointer<QObject> object;
    // The object's parameters when the pass began, the undo state of its confirm.
    QVariantMap base;
    bool baseTaken = false;
    // The newest map waiting for the delayed preview.
    QVariantMap pending;
    bool previewPending = false;
    // The dialog's settings while its preview is off.
    QVariantMap checkboxes;
    // The object's parameters when the dialog opened, put back by a cancel.
    QVariantMap snapshot;

    // Starts over when the state belonged to another object.
    void follow(const QString &id, QObject *obj)
    {
        if (obj && obj == object && id == objectId)
            return;
        *this = LayerStyleSession();
        objectId = id;
        object = obj;
    }
    bool belongsTo(const QString &id, QObject *obj) const { return obj && obj == object && id == objectId; }
};
