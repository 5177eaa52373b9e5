#pragma once

#include "CBaseObject.h"
#include "CWbUndoCmd.h"

#include <QImage>
#include <QPointer>

class CImageObject;

// A change of what lies over an image's pixels without touching them: its frame and its
// layer mask (id 1102), so taking them off gives back exactly what was there.
class CImageOverlayCmd : public CWbUndoCmd
{
public:
    struct Overlays
    {
        QImage frame;
        CBaseObject::MaskState mask;
    };

    // The object already shows `after`; the first redo does nothing.
    CImageOverlayCmd(CImageObject *obj, const Overlays &before, const Overlays &after, const QString &nameId);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Geometry; }

private:
    void show(const Overlays &overlays);

    QPointer<CImageObject> m_obj;
    Overlays m_before;
    Overlays m_after;
    bool m_firstRedo = true;
};
